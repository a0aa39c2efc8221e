#pragma once

#include <QStringList>
#include <QUrl>

class QWidget;

namespace quorvelle::ui {

class FileManager;
class WebLinks;

// The desktop opens these for the user; where it cannot (no file manager, no browser), an alert over
// `parent` says so, with the path or the address selectable, so a click never just does nothing.
void revealInFileManager(FileManager& fileManager, const QStringList& paths, QWidget& parent);
void openWebAddress(WebLinks& webLinks, const QUrl& address, QWidget& parent);

} // namespace quorvelle::ui
