/*
 * Draws a capsule-shaped button and keeps it in the top right corner of a main window's menu bar
 * while a version is set. Setting a version on the controller stores it and runs sync, which
 * builds the button, updates the one already there or deletes it. A press runs the action stored
 * in the controller at that moment, so the action may be set before or after the button appears.
 */
#include "ui/mainwindow/UpdateTitlebarButton.h"

#include "ui/kit/Style.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QStyleOption>
#include <algorithm>

namespace quorvelle::ui {
namespace {

constexpr int dotSide = 7;
constexpr int dotSpacing = 5;
constexpr int horizontalPadding = 9;
constexpr int verticalPadding = 3;
constexpr int trailingMargin = 10;

} // namespace

UpdateButton::UpdateButton(QWidget* parent) : QAbstractButton(parent) {
    setObjectName(QStringLiteral("updateButton"));
    setText(QCoreApplication::translate("UpdateButton", "Update Available"));
    setFont(textFont(TextStyle::callout));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void UpdateButton::setVersion(const QString& version) {
    m_version = version;
    setToolTip(QCoreApplication::translate("UpdateButton", "Quorvelle %1 is available.").arg(version));
    setAccessibleName(
        QCoreApplication::translate("UpdateButton", "Update available: Quorvelle %1").arg(version));
}

// The sum uses the same constants as paintEvent, so both must change together or the text is cut
// off. Beside the text it takes 9 + 9 + 7 + 5 = 30 pixels of width, and the Fixed size policy
// makes the hint the size a layout gives.
QSize UpdateButton::sizeHint() const {
    const QFontMetrics metrics(font());
    return {horizontalPadding * 2 + dotSide + dotSpacing + metrics.horizontalAdvance(text()),
            verticalPadding * 2 + std::max(metrics.height(), dotSide)};
}

void UpdateButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the 1-pixel outline on pixel centres and inside the widget; half
    // the height as radius makes the ends round.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = frame.height() / 2;
    QColor fill = palette().color(QPalette::Button);
    if (isDown())
        fill = fill.darker(115);
    else if (underMouse())
        fill = fill.lighter(105);
    painter.setPen(QPen(palette().color(QPalette::Mid), 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(frame, radius, radius);
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(frame.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
    }
    const qreal dotY = (height() - dotSide) / 2.0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(toneColour(Tone::warning, palette()));
    painter.drawEllipse(QRectF(horizontalPadding, dotY, dotSide, dotSide));
    painter.setPen(palette().color(QPalette::ButtonText));
    // The text starts at 9 + 7 + 5 = 21 and leaves 9 pixels free on the right.
    const QRect textRect(horizontalPadding + dotSide + dotSpacing, 0,
                         width() - horizontalPadding * 2 - dotSide - dotSpacing, height());
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, text());
}

UpdateTitlebarButton::UpdateTitlebarButton(QMainWindow& window) : QObject(&window), m_window(window) {}

void UpdateTitlebarButton::setVersion(const std::optional<QString>& version) {
    m_version = version;
    sync();
}

void UpdateTitlebarButton::setAction(std::function<void()> action) {
    // An empty function becomes one that does nothing, because calling an empty std::function on a
    // press would throw.
    m_action = action ? std::move(action) : [] {};
}

UpdateButton* UpdateTitlebarButton::button() const {
    return m_accessory ? m_accessory->findChild<UpdateButton*>() : nullptr;
}

void UpdateTitlebarButton::sync() {
    QMenuBar* bar = m_window.menuBar();
    if (!m_version) {
        if (m_accessory) {
            // The corner is cleared only if it still holds this accessory, so another widget put
            // there stays. Deleting the accessory resets the guarded pointer, and the next version
            // builds a new one.
            if (bar->cornerWidget(Qt::TopRightCorner) == m_accessory)
                bar->setCornerWidget(nullptr, Qt::TopRightCorner);
            delete m_accessory;
        }
        return;
    }
    if (UpdateButton* existing = button()) {
        existing->setVersion(*m_version);
        return;
    }
    auto* accessory = new QWidget(bar);
    accessory->setObjectName(QStringLiteral("updateAccessory"));
    auto* layout = new QHBoxLayout(accessory);
    layout->setContentsMargins(0, 0, trailingMargin, 0);
    auto* updateButton = new UpdateButton(accessory);
    updateButton->setVersion(*m_version);
    layout->addWidget(updateButton, 0, Qt::AlignVCenter);
    // Through a guarded pointer, so the action set last runs and a press after the window is gone
    // does nothing.
    QPointer<UpdateTitlebarButton> self(this);
    connect(updateButton, &QAbstractButton::clicked, this, [self] {
        if (self)
            self->m_action();
    });
    bar->setCornerWidget(accessory, Qt::TopRightCorner);
    // A child added to a bar that is already visible stays hidden until it is shown.
    accessory->show();
    m_accessory = accessory;
}

} // namespace quorvelle::ui
