#pragma once

#include "core/files/ImageFormat.h"
#include "core/steps/ToolID.h"
#include "state/tools/ToolDisplayState.h"
#include "ui/kit/Style.h"

#include <QString>
#include <QStringList>
#include <set>
#include <vector>

namespace quorvelle::ui {

// How a tool's state badge looks: its word, its tone and whether a spinner turns beside it.
struct StatusBadgeLook {
    QString word;
    Tone tone = Tone::secondary;
    bool spins = false;

    friend bool operator==(const StatusBadgeLook&, const StatusBadgeLook&) = default;
};

StatusBadgeLook statusBadgeLook(ToolDisplayState::Kind state);

// The buttons of a tool's header, left to right, by its state. A tool in use from the system has no
// Update or Remove (its own package manager owns it), and Install only while Homebrew could put its own
// in its place.
enum class ToolRowButton { whyBlocked, install, update, remove };

std::vector<ToolRowButton> toolRowButtons(ToolDisplayState::Kind state, bool fromSystem = false,
                                          bool offersHomebrewInstall = false);

// The "Installed" row of a tool in use: its version, and where it came from when that is the system.
QString installedText(const QString& version, bool fromSystem);

// The one line under a system tool's header: who updates and removes it, and what Install would do.
QString systemOwnershipLine(bool offersHomebrewInstall);

// The step kinds whose fixed tool sets include the tool, in registry order, joined by ", "; an em
// dash when none does.
QString unlocksText(ToolID tool);

// The formats' names, sorted as text ("JPEG" before "JPEG XL" before "PNG").
QStringList writableFormatNames(const std::set<ImageFormat>& formats);

} // namespace quorvelle::ui
