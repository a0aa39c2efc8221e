#pragma once

#include "ui/workbench/StyledText.h"

#include <QWidget>

class QPainter;

namespace quorvelle::ui {

// Draws a line of styled runs side by side, each in its tone and weight, on one line; the run that
// reaches the edge is cut short with an ellipsis. Tones follow the palette it is drawn with and the
// surface it is drawn on.
void drawStyledText(QPainter& painter, const StyledText& text, const QRect& rect, const QPalette& palette,
                    Qt::Alignment alignment = Qt::AlignLeft, Surface surface = Surface::window);
// The width the runs take in full.
int styledTextWidth(const StyledText& text);

// One line of styled runs as a widget; assistive technology reads its plain text.
class StyledTextLabel final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StyledTextLabel)

public:
    explicit StyledTextLabel(QWidget* parent = nullptr);

    const StyledText& text() const { return m_text; }
    QString plainText() const { return ui::plainText(m_text); }
    // `shorter` is shown instead where the text would be cut; assistive technology still reads the text.
    void setText(StyledText text, StyledText shorter = {});
    // What the label shows at its width.
    const StyledText& shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    StyledText m_text;
    StyledText m_shorter;
};

} // namespace quorvelle::ui
