#pragma once

#include "ui/kit/FileDialogs.h"

#include <QStringList>

class QWidget;

namespace quorvelle::ui {

// The two panels through which files and folders are added. They only choose: the callers hand the
// paths on. Any file may be chosen (unsupported ones are classified once queued). Cancelled: empty.
QStringList chooseFilesToAdd(FileDialogs& dialogs, QWidget* parent);
QStringList chooseFolderToAdd(FileDialogs& dialogs, QWidget* parent);

// What the two panels ask for; tests compare requests with these.
OpenPanelRequest filesToAddRequest();
OpenPanelRequest folderToAddRequest();

} // namespace quorvelle::ui
