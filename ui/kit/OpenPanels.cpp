/*
 * Describes the panels for adding files and folders and passes the descriptions to FileDialogs.
 * Each panel is opened with the very request its function returns, so a change there reaches both.
 * Titles are translated at each call, in the language installed by then.
 */
#include "ui/kit/OpenPanels.h"

#include <QCoreApplication>

namespace quorvelle::ui {

// Leaves kind and choosesFolders at their defaults, which the folder request overrides.
OpenPanelRequest filesToAddRequest() {
    OpenPanelRequest request;
    request.title = QCoreApplication::translate("OpenPanels", "Add Files");
    request.prompt = QCoreApplication::translate("OpenPanels", "Add");
    request.allowsMultiple = true;
    return request;
}

OpenPanelRequest folderToAddRequest() {
    OpenPanelRequest request;
    request.kind = FilePanelKind::addFolder;
    request.title = QCoreApplication::translate("OpenPanels", "Add Folder");
    request.prompt = QCoreApplication::translate("OpenPanels", "Add");
    request.choosesFolders = true;
    request.allowsMultiple = true;
    return request;
}

QStringList chooseFilesToAdd(FileDialogs& dialogs, QWidget* parent) {
    return dialogs.open(parent, filesToAddRequest());
}

QStringList chooseFolderToAdd(FileDialogs& dialogs, QWidget* parent) {
    return dialogs.open(parent, folderToAddRequest());
}

} // namespace quorvelle::ui
