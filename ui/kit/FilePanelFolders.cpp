#include "ui/kit/FilePanelFolders.h"

#include <QDir>
#include <QFileInfo>

namespace quorvelle::ui {

QString FilePanelFolders::startFolder(FilePanelKind kind) const {
    if (const auto last = m_last.find(kind); last != m_last.end() && QFileInfo(last->second).isDir())
        return last->second;
    return QDir::homePath();
}

void FilePanelFolders::remember(FilePanelKind kind, const QStringList& chosen) {
    if (chosen.isEmpty())
        return;
    // The folder holding the choice, a chosen folder's too, so that its siblings are at hand next time.
    const QString folder = QFileInfo(chosen.constFirst()).absolutePath();
    if (!folder.isEmpty())
        m_last[kind] = folder;
}

} // namespace quorvelle::ui
