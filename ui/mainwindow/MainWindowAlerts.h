#pragma once

#include "core/services/UserDefaults.h"
#include "state/recipes/RecipeImport.h"

#include <QString>
#include <vector>

class QMessageBox;
class QWidget;

namespace quorvelle::ui {

// Shown on the first launch after a run that never finished; its one button has no action of its own.
QMessageBox* makeInterruptedRunNotice(QWidget* parent);

// Shown on the launch that found the settings file unreadable and started over; names where the old
// file is now.
QMessageBox* makeSettingsResetNotice(const QString& keptAt, QWidget* parent);

// Shown on the launch that found the settings file unopenable or its folder unwritable: the program
// runs on what it has and says why nothing will be kept.
QMessageBox* makeSettingsUnsavedNotice(const UserDefaults::Unsaved& unsaved, QWidget* parent);

// A Recipe operation that failed anywhere in the program; the message is shown as it is.
QMessageBox* makeRecipeErrorAlert(const QString& message, QWidget* parent);

// Recipe files opened from outside that could not be read: one file is named in the title with its
// reason as the message; several are counted in the title and listed each with its reason.
QMessageBox* makeRecipeRejectionAlert(const std::vector<RejectedRecipeFile>& files, QWidget* parent);

} // namespace quorvelle::ui
