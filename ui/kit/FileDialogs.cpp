/*
 * Runs a modal file dialog set up from a request and returns what was chosen. Both methods open in
 * the folder m_folders gives for the request's kind and report the choice back to it only after
 * acceptance, so a cancelled dialog leaves the next starting folder as it was.
 */
#include "ui/kit/FileDialogs.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFileDialog>
#include <QListView>
#include <QTreeView>

namespace quorvelle::ui {

QStringList SystemFileDialogs::open(QWidget* parent, const OpenPanelRequest& request) {
    QFileDialog dialog(parent, request.title, m_folders.startFolder(request.kind));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setLabelText(QFileDialog::Accept, request.prompt);
    if (!request.nameFilters.isEmpty())
        dialog.setNameFilters(request.nameFilters);
    // Added to the filter bits already set; Hidden alone would drop the entry types the dialog
    // lists.
    if (request.showsHiddenFiles)
        dialog.setFilter(dialog.filter() | QDir::Hidden);
    if (request.keepsLinks)
        dialog.setOption(QFileDialog::DontResolveSymlinks);
    if (request.choosesFolders) {
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        if (request.allowsMultiple) {
            // The desktop's own folder chooser takes one folder; Qt's dialog takes several once its
            // views allow an extended selection.
            dialog.setOption(QFileDialog::DontUseNativeDialog);
            // These views belong to Qt's own dialog, so the option above has to be set before they
            // are searched for.
            for (auto* view : dialog.findChildren<QAbstractItemView*>())
                if (qobject_cast<QListView*>(view) || qobject_cast<QTreeView*>(view))
                    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        }
    } else {
        dialog.setFileMode(request.allowsMultiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    }
    if (dialog.exec() != QDialog::Accepted)
        return {};
    const QStringList chosen = dialog.selectedFiles();
    // Reached only with an accepted choice; the first path decides the folder for this kind.
    m_folders.remember(request.kind, chosen);
    return chosen;
}

std::optional<QString> SystemFileDialogs::save(QWidget* parent, const SavePanelRequest& request) {
    QFileDialog dialog(parent, request.title, m_folders.startFolder(request.kind));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setLabelText(QFileDialog::Accept, request.prompt);
    dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.nameFilters.isEmpty())
        dialog.setNameFilters(request.nameFilters);
    dialog.selectFile(request.suggestedName);
    // Acceptance without a file counts as a cancel, which also keeps constFirst below from reading
    // an empty list.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    m_folders.remember(request.kind, chosen);
    return chosen.constFirst();
}

} // namespace quorvelle::ui
