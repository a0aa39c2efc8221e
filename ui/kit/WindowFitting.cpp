#include "ui/kit/WindowFitting.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace quorvelle::ui {

namespace {

QMargins frameAround(const QWidget& window) {
    const QRect frame = window.frameGeometry();
    const QRect inner = window.geometry();
    return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
            frame.bottom() - inner.bottom()};
}

// The frame a window will get: what the window system says for its window once made (one that adds
// its frame only when the window maps says nothing yet), else the one around the anchor, which the same
// window system drew.
QMargins expectedFrame(QWidget& window, const QWidget* anchor) {
    window.winId(); // makes the window system's window, which knows its frame
    if (const QWindow* handle = window.windowHandle(); handle && !handle->frameMargins().isNull())
        return handle->frameMargins();
    if (anchor && anchor->isVisible())
        return frameAround(*anchor->window());
    return {};
}

void place(QWidget& window, const QScreen& screen, const QMargins& frame, QPoint centre) {
    const WindowRoom room{window.size(), frame, screen.availableGeometry()};
    const QRect fitted = fittedWindowGeometry(room, centre);
    // Only a screen smaller than the least size takes the window below it.
    if (fitted.width() < window.minimumWidth() || fitted.height() < window.minimumHeight())
        window.setMinimumSize(window.minimumSize().boundedTo(fitted.size()));
    window.setGeometry(fitted);
}

} // namespace

QRect fittedWindowGeometry(const WindowRoom& room, QPoint centre) {
    const QSize frameSize(room.frame.left() + room.frame.right(), room.frame.top() + room.frame.bottom());
    const QSize inside = (room.available.size() - frameSize).expandedTo(QSize(1, 1));
    QRect framed(QPoint(), room.size.boundedTo(inside).grownBy(room.frame));
    framed.moveCenter(centre);
    const QRect& available = room.available;
    framed.moveLeft(
        std::max(std::min(framed.left(), available.right() + 1 - framed.width()), available.left()));
    framed.moveTop(
        std::max(std::min(framed.top(), available.bottom() + 1 - framed.height()), available.top()));
    return framed.marginsRemoved(room.frame);
}

void fitWindowIntoScreen(QWidget& window, const QWidget* anchor) {
    const QWidget* over = anchor && anchor->isVisible() ? anchor->window() : nullptr;
    QScreen* screen = over ? over->screen() : window.screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The size it would show at: the one it was given, else what its content asks for.
    window.ensurePolished();
    if (QLayout* layout = window.layout())
        layout->activate();
    if (!window.testAttribute(Qt::WA_Resized))
        window.adjustSize();
    const QMargins frame = expectedFrame(window, over);
    const QPoint centre = over ? over->frameGeometry().center() : screen->availableGeometry().center();
    place(window, *screen, frame, centre);
}

void bringWindowInsideScreen(QWidget& window) {
    QScreen* screen = QGuiApplication::screenAt(window.geometry().center());
    if (!screen)
        screen = window.screen();
    if (!screen)
        return;
    const QMargins frame = expectedFrame(window, nullptr);
    place(window, *screen, frame, window.geometry().marginsAdded(frame).center());
}

} // namespace quorvelle::ui
