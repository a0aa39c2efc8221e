#pragma once

#include <QString>
#include <QStringList>
#include <map>

namespace quorvelle::ui {

// The kinds of file panel, each remembering its own folder: adding files and adding folders, Recipe
// files (imported and exported alike), diagnostic reports, and choosing Homebrew.
enum class FilePanelKind { addFiles, addFolder, recipes, report, homebrew };

// Where a file panel opens: the folder in which a panel of its kind was last accepted, as long as it is
// still a folder, else the user's home folder, never the folder the program was started from.
class FilePanelFolders final {
public:
    QString startFolder(FilePanelKind kind) const;
    // An accepted panel's choice: the panel of that kind opens next where the first chosen item is.
    void remember(FilePanelKind kind, const QStringList& chosen);

private:
    std::map<FilePanelKind, QString> m_last;
};

} // namespace quorvelle::ui
