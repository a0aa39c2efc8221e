#include "ui/kit/LinkButton.h"

#include <QPalette>

namespace quorvelle::ui {

LinkButton::LinkButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
    setFlat(true);
    setAutoDefault(false);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    // Flat Fusion buttons still pad their text; a link starts where its text starts.
    setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0px; text-align: left; }"));
    QPalette linkPalette = palette();
    linkPalette.setColor(QPalette::ButtonText, linkPalette.color(QPalette::Link));
    setPalette(linkPalette);
}

} // namespace quorvelle::ui
