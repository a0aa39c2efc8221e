#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace quorvelle::ui {

// What decides where a top-level window goes on its screen.
struct WindowRoom {
    QSize size;      // the window's own size, without the frame
    QMargins frame;  // what the window system draws around it
    QRect available; // the screen's available geometry
};

// The window's geometry (without the frame): its size shrunk to what the room leaves, its frame centred
// on the point and then moved inside the room, its top-left corner last so a title bar never leaves
// the screen. A window is never smaller than its least size, so only a screen smaller than that takes
// it below it.
QRect fittedWindowGeometry(const WindowRoom& room, QPoint centre);

// At a window's first showing: its first size and place lie inside its screen's available geometry,
// centred on the anchor (the window it belongs to) when there is one, else on the screen; once shown
// and framed, fitted again with the frame the window system drew, title bar or decorations included.
void fitWindowIntoScreen(QWidget& window, const QWidget* anchor);

// After a stored geometry was restored: brought back inside the screen, which may be smaller than the
// one it was stored on, and again once framed.
void bringWindowInsideScreen(QWidget& window);

} // namespace quorvelle::ui
