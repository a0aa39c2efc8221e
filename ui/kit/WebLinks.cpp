#include "ui/kit/WebLinks.h"

#include <QDesktopServices>

namespace quorvelle::ui {

void SystemWebLinks::open(const QUrl& address) {
    QDesktopServices::openUrl(address);
}

} // namespace quorvelle::ui
