#include "ui/kit/WindowFitting.h"

#include <QGuiApplication>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cmath>

namespace quorvelle::ui {

namespace {

using namespace std::chrono_literals;

QMargins frameAround(const QWidget& window) {
    const QRect frame = window.frameGeometry();
    const QRect inner = window.geometry();
    return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
            frame.bottom() - inner.bottom()};
}

// On Wayland the compositor places every window and the client draws its decorations: only the size is
// the program's to choose.
bool compositorPlacesWindows() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

// The frame the window system drew around a shown window; none before (one that adds its frame only
// when the window maps says nothing yet either). Never read by making the window's native window
// early: for a window with a parent, Qt then makes every child widget of that parent native.
QMargins drawnFrame(const QWidget& window) {
    if (const QWindow* handle = window.windowHandle(); handle && handle->isVisible())
        return handle->frameMargins();
    return {};
}

// The frame a window will get: its own once drawn, else the one around the anchor, which the same window
// system drew.
QMargins expectedFrame(const QWidget& window, const QWidget* anchor) {
    if (const QMargins own = drawnFrame(window); !own.isNull())
        return own;
    if (anchor && anchor->isVisible())
        return frameAround(*anchor->window());
    return {};
}

// The room in logical pixels. At a fractional scale the window system rounds the frame and the window
// to whole device pixels, which can take them a pixel past a room computed in logical ones.
WindowRoom roomFor(const QWidget& window, const QScreen& screen, QMargins frame) {
    QRect available = screen.availableGeometry();
    const qreal ratio = screen.devicePixelRatio();
    if (ratio != std::floor(ratio)) {
        available.adjust(0, 0, -1, -1);
        const auto grown = [](int margin) { return margin > 0 ? margin + 1 : 0; };
        frame =
            QMargins(grown(frame.left()), grown(frame.top()), grown(frame.right()), grown(frame.bottom()));
    }
    return {window.size(), frame, available};
}

void place(QWidget& window, const QScreen& screen, const QMargins& frame, QPoint centre) {
    const QRect fitted = fittedWindowGeometry(roomFor(window, screen, frame), centre);
    // Only a screen smaller than the least size takes the window below it.
    if (fitted.width() < window.minimumWidth() || fitted.height() < window.minimumHeight())
        window.setMinimumSize(window.minimumSize().boundedTo(fitted.size()));
    if (compositorPlacesWindows() && window.isVisible())
        window.resize(fitted.size());
    else
        window.setGeometry(fitted);
}

QScreen* screenOf(const QWidget& window) {
    if (QScreen* screen = window.screen())
        return screen;
    return QGuiApplication::primaryScreen();
}

// Whether the window with its frame lies inside its screen's available geometry; on Wayland, where the
// compositor places it, whether it fits there.
bool liesInside(const QWidget& window, const QScreen& screen, const QMargins& frame) {
    const WindowRoom room = roomFor(window, screen, frame);
    const QRect framed = window.geometry().marginsAdded(room.frame);
    if (compositorPlacesWindows())
        return framed.width() <= room.available.width() && framed.height() <= room.available.height();
    return room.available.contains(framed);
}

// Once the window system has framed a fitted window (the frame is known only some time after the
// window first shows: a window manager reparents it, Qt's Wayland decorations are made as it maps),
// fits it again with that frame, title bar included, where the frame takes it past the screen. Looks
// at each change of the window and on a short timer, and stops at the first frame it sees or a few
// seconds after the showing: a window system that draws no frame leaves nothing to refit, and a window
// is never moved again once the user has it.
class FrameRefit final : public QObject {
public:
    explicit FrameRefit(QWidget& window) : QObject(&window), m_window(&window) {
        window.installEventFilter(this);
        m_poll.setInterval(50ms);
        connect(&m_poll, &QTimer::timeout, this, &FrameRefit::look);
        if (window.isVisible())
            started();
    }

    static void arm(QWidget& window) {
        for (QObject* child : window.children())
            if (auto* refit = dynamic_cast<FrameRefit*>(child))
                refit->deleteLater();
        new FrameRefit(window);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_window) {
            switch (event->type()) {
            case QEvent::Show:
                started();
                break;
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::WindowActivate:
                if (m_started)
                    QTimer::singleShot(0, this, &FrameRefit::look);
                break;
            default:
                break;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void started() {
        if (m_started)
            return;
        m_started = true;
        m_poll.start();
        QTimer::singleShot(3s, this, &QObject::deleteLater);
        QTimer::singleShot(0, this, &FrameRefit::look);
    }

    void look() {
        if (!m_window || !m_window->isVisible() || m_done)
            return;
        if (m_window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)) {
            finish();
            return;
        }
        const QMargins frame = drawnFrame(*m_window);
        if (frame.isNull())
            return;
        finish();
        QScreen* screen = screenOf(*m_window);
        if (!screen || liesInside(*m_window, *screen, frame))
            return;
        place(*m_window, *screen, frame, m_window->geometry().marginsAdded(frame).center());
    }

    void finish() {
        m_done = true;
        m_poll.stop();
        if (m_window)
            m_window->removeEventFilter(this);
        deleteLater();
    }

    QPointer<QWidget> m_window;
    QTimer m_poll;
    bool m_started = false;
    bool m_done = false;
};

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
    QScreen* screen = over ? over->screen() : screenOf(window);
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
    FrameRefit::arm(window);
}

void bringWindowInsideScreen(QWidget& window) {
    QScreen* screen = QGuiApplication::screenAt(window.geometry().center());
    if (!screen)
        screen = screenOf(window);
    if (!screen)
        return;
    const QMargins frame = expectedFrame(window, nullptr);
    place(window, *screen, frame, window.geometry().marginsAdded(frame).center());
    FrameRefit::arm(window);
}

} // namespace quorvelle::ui
