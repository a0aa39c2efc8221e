#pragma once

#include "ui/workbench/StyledText.h"

#include <QWidget>
#include <functional>
#include <optional>

class QPainter;

namespace quorvelle::ui {

// Draws a line of styled runs side by side, each in its tone and weight, on one line; the run that
// reaches the edge is cut short with an ellipsis. Tones follow the palette it is drawn with and the
// surface it is drawn on.
void drawStyledText(QPainter& painter, const StyledText& text, const QRect& rect, const QPalette& palette,
                    Qt::Alignment alignment = Qt::AlignLeft, Surface surface = Surface::window);
// The width the runs take in full.
int styledTextWidth(const StyledText& text);
// The runs as drawn into that width: those that fit whole, then the one cut short, ending in "…".
StyledText shownRuns(const StyledText& text, int width);
// The link of the run drawn at the point, as drawStyledText lays the runs out; none elsewhere.
std::optional<QString> linkAt(const StyledText& text, const QRect& rect, QPoint point,
                              Qt::Alignment alignment = Qt::AlignLeft);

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
    // Called with a link run's address when it is clicked.
    void setLinkOpener(std::function<void(const QString&)> opener) { m_opener = std::move(opener); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    StyledText m_text;
    StyledText m_shorter;
    std::function<void(const QString&)> m_opener;
};

} // namespace quorvelle::ui
