/*
 * Puts plain text on the system clipboard, replacing what it held.
 */
#include "ui/kit/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace quorvelle::ui {

void SystemClipboard::setText(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
}

} // namespace quorvelle::ui
