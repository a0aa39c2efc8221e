#include "ui/kit/WindowRaising.h"

#include <QWidget>

namespace quorvelle::ui {

void raiseWindow(QWidget& window) {
    // Only the minimized flag goes; showNormal() would also drop maximized and full screen.
    if (window.isMinimized())
        window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.show();
    window.raise();
    window.activateWindow();
}

} // namespace quorvelle::ui
