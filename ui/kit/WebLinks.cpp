/*
 * Hands addresses to the desktop's URL handler and returns its result.
 */
#include "ui/kit/WebLinks.h"

#include <QDesktopServices>

namespace quorvelle::ui {

bool SystemWebLinks::open(const QUrl& address) {
    return QDesktopServices::openUrl(address);
}

} // namespace quorvelle::ui
