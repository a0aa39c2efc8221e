#include "ui/kit/OpeningFailures.h"

#include "core/text/PathNames.h"
#include "ui/kit/Alerts.h"
#include "ui/kit/FileManager.h"
#include "ui/kit/WebLinks.h"

#include <QPointer>
#include <QWidget>
#include <filesystem>

namespace quorvelle::ui {
namespace {

void showFailure(const QString& objectName, const QString& title, const QString& message, QWidget& parent) {
    QMessageBox* alert = makeAlert(objectName, title, message, &parent);
    alert->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    addAlertButton(*alert, QStringLiteral("OK"), QMessageBox::AcceptRole, QStringLiteral("ok"));
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::WindowModal);
    alert->open();
}

QString nameOf(const QString& path) {
    return displayText(pathFromKeyText(path).filename());
}

QString noFileManagerTitle(const QStringList& paths) {
    const QString first = paths.isEmpty() ? QString() : nameOf(paths.front());
    if (paths.size() <= 1)
        return QStringLiteral("No file manager could be opened to show \u201C%1\u201D.").arg(first);
    return QStringLiteral("No file manager could be opened to show \u201C%1\u201D and %2 more.")
        .arg(first)
        .arg(paths.size() - 1);
}

// Where the items are, for finding them by other means; a long batch lists its first few.
QString locationsOf(const QStringList& paths) {
    constexpr qsizetype listed = 5;
    QStringList lines;
    for (const QString& path : paths.mid(0, listed))
        lines << displayTextOfKey(path);
    if (paths.size() > listed)
        lines << QStringLiteral("\u2026");
    return lines.join(u'\n');
}

} // namespace

void revealInFileManager(FileManager& fileManager, const QStringList& paths, QWidget& parent) {
    if (paths.isEmpty())
        return;
    // The answer can come after the view is gone. It names only what was not shown: the items of a
    // folder that opened are in front of the user.
    fileManager.reveal(paths, [guard = QPointer<QWidget>(&parent)](const QStringList& unshown) {
        if (!guard || unshown.isEmpty())
            return;
        showFailure(QStringLiteral("noFileManagerAlert"), noFileManagerTitle(unshown), locationsOf(unshown),
                    *guard);
    });
}

void openWebAddress(WebLinks& webLinks, const QUrl& address, QWidget& parent) {
    if (!webLinks.open(address))
        showFailure(QStringLiteral("noWebBrowserAlert"),
                    QStringLiteral("No web browser could be opened for %1.").arg(address.toDisplayString()),
                    QStringLiteral("Copy the address to open it elsewhere."), parent);
}

} // namespace quorvelle::ui
