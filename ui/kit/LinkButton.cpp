#include "ui/kit/LinkButton.h"

#include "ui/kit/Style.h"

#include <QPalette>

namespace quorvelle::ui {

LinkButton::LinkButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
    setFlat(true);
    setAutoDefault(false);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    // Flat Fusion buttons still pad their text; a link starts where its text starts.
    setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0px; text-align: left; }"));
    // The theme's link colour, made readable where it may fall short (a dark theme's blue on grey).
    QPalette linkPalette = palette();
    linkPalette.setColor(QPalette::ButtonText, readableLinkColour(linkPalette));
    setPalette(linkPalette);
}

} // namespace quorvelle::ui
