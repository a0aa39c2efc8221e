/*
 * Sounds the desktop's alert through Qt's application-wide beep call.
 */
#include "ui/kit/Beep.h"

#include <QApplication>

namespace quorvelle::ui {

void SystemBeep::beep() {
    QApplication::beep();
}

} // namespace quorvelle::ui
