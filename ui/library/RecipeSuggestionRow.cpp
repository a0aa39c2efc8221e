/*
 * Draws one suggested Recipe as a button made of child widgets. The constructor fills the labels
 * and the icon from the summary once, so a changed Recipe needs a new row. The children let mouse
 * events through, which leaves hover and clicks to the row itself, and a click passes the Recipe's
 * ID to AppState. The layout answers the size questions, while paintEvent adds just the hover tint
 * and the focus ring behind the children.
 */
#include "ui/library/RecipeSuggestionRow.h"

#include "core/text/ShownNames.h"
#include "state/AppState.h"
#include "ui/kit/FocusChain.h"
#include "ui/kit/Icons.h"
#include "ui/kit/LineClampedLabel.h"
#include "ui/kit/OneLineLabel.h"
#include "ui/kit/Style.h"
#include "ui/library/LibraryModel.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace quorvelle::ui {
namespace {

// The symbol on its tile, 26 points square.
class SuggestionIcon final : public QWidget {
public:
    SuggestionIcon(QString symbolName, QWidget* parent)
        : QWidget(parent), m_symbolName(std::move(symbolName)) {
        setFixedSize(26, 26);
        // Without this the tile would take the press, and a click on the icon would not reach the
        // button.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = toneColour(Tone::quaternary, palette());
        // Scales the alpha the tone already has instead of replacing it, so a tone of alpha 0.5 is
        // drawn at 0.3.
        fill.setAlphaF(fill.alphaF() * 0.6);
        QPainterPath tile;
        tile.addRoundedRect(QRectF(rect()), 6, 6);
        painter.fillPath(tile, fill);
        // Three quarters of the body font's height, rounded down, so the symbol grows with the
        // text while the tile stays fixed. A height of 17 gives 12, and (26 - 12) / 2 places it 7
        // points from each edge.
        const int side = QFontMetrics(textFont(TextStyle::body)).height() * 12 / 16;
        const QRect symbol((width() - side) / 2, (height() - side) / 2, side, side);
        symbolIcon(m_symbolName, toneColour(Tone::secondary, palette())).paint(&painter, symbol);
    }

private:
    QString m_symbolName;
};

} // namespace

RecipeSuggestionRow::RecipeSuggestionRow(AppState& appState, RecipeSummary summary, QWidget* parent)
    : QAbstractButton(parent)
    , m_summary(std::move(summary))
    , m_name(new OneLineLabel(this))
    , m_description(new LineClampedLabel(2, this)) {
    setObjectName(QStringLiteral("recipeSuggestionRow"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setAttribute(Qt::WA_Hover);
    setToolTip(helpText());
    const QString description = m_summary.summary.value_or(QString());
    const QString name = shownName(m_summary.name);
    // The labels are separate widgets, so the button repeats their text as one name for screen
    // readers. Without a description the comma is dropped too.
    setAccessibleName(description.isEmpty() ? name : name + QStringLiteral(", ") + description);
    setAccessibleDescription(
        QCoreApplication::translate("RecipeSuggestionRow", "Fills in this Recipe's steps"));

    m_name->setText(name);
    m_name->setFont(textFont(TextStyle::body, QFont::Medium));
    m_name->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_description->setObjectName(QStringLiteral("recipeSuggestionDescription"));
    m_description->setAttribute(Qt::WA_TransparentForMouseEvents);
    applyTextStyle(*m_description, TextStyle::caption, Tone::secondary);
    m_description->setText(description);
    // A hidden label takes no room in the layout, so a Recipe without a description gets a shorter
    // row. An absent summary and an empty one are treated alike.
    m_description->setVisible(!description.isEmpty());

    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(1);
    texts->addWidget(m_name);
    texts->addWidget(m_description);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 5, 6, 5);
    layout->setSpacing(8);
    layout->addWidget(new SuggestionIcon(iconName(), this), 0, Qt::AlignTop);
    layout->addLayout(texts, 1);

    // The handler holds its own copy of the ID but only a reference to appState, which must
    // outlive the row.
    const QUuid id = m_summary.id;
    connect(this, &QAbstractButton::clicked, this,
            [&appState, id] { appState.requestRecipeSwitch(RecipeSwitchDestination::recipe(id)); });
}

QString RecipeSuggestionRow::iconName() const {
    return LibraryEntry::recipe(m_summary).symbolName();
}

QString RecipeSuggestionRow::helpText() const {
    if (m_summary.requiredToolNames.isEmpty())
        return QCoreApplication::translate("RecipeSuggestionRow", "Use this Recipe");
    return QStringLiteral("Uses ") + QLocale().createSeparatedList(m_summary.requiredToolNames);
}

QSize RecipeSuggestionRow::sizeHint() const {
    // This and the three size methods below rely on the layout set in the constructor and would
    // fail without one.
    return layout()->sizeHint();
}

QSize RecipeSuggestionRow::minimumSizeHint() const {
    return layout()->minimumSize();
}

bool RecipeSuggestionRow::hasHeightForWidth() const {
    return layout()->hasHeightForWidth();
}

int RecipeSuggestionRow::heightForWidth(int width) const {
    return layout()->totalHeightForWidth(width);
}

void RecipeSuggestionRow::enterEvent(QEnterEvent* event) {
    m_isHovered = true;
    // The flag changes nothing on screen by itself; the repaint asked for here lets paintEvent
    // read it.
    update();
    QAbstractButton::enterEvent(event);
}

void RecipeSuggestionRow::leaveEvent(QEvent* event) {
    m_isHovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

// The base class leaves painting to its subclasses, so with neither hover nor focus nothing is
// drawn here and the parent shows through.
void RecipeSuggestionRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_isHovered) {
        QColor fill = toneColour(Tone::quaternary, palette());
        fill.setAlphaF(fill.alphaF() * 0.7);
        QPainterPath background;
        background.addRoundedRect(QRectF(rect()), 6, 6);
        painter.fillPath(background, fill);
    }
    if (hasFocus())
        drawFocusRing(painter, *this, rect(), 6);
}

} // namespace quorvelle::ui
