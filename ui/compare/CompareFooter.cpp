/*
 * Shows a text column for each picture with a status line below. Values flow one way: signals of
 * the ComparePreview call refresh(), which rebuilds the texts with the static helpers and hands
 * them to the columns, and these paint their two lines themselves. Each column gets a visible text
 * and a spoken one, the latter as its accessible name. refresh() also decides which of the two
 * status widgets is shown.
 */
#include "ui/compare/CompareFooter.h"

#include "state/compare/ComparePreview.h"
#include "ui/compare/CompareAccessibility.h"
#include "ui/kit/OneLineLabel.h"
#include "ui/kit/Spinner.h"
#include "ui/kit/Style.h"
#include "ui/workbench/StyledTextLabel.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

namespace quorvelle::ui {
namespace {

// Counted in both sizeHint and paintEvent, which must agree or the second line is cut off.
constexpr int columnSpacing = 1;

// Taken from the font rather than the text, so a column keeps its height while its detail is still
// empty.
int lineHeight(QFont::Weight weight) {
    return QFontMetrics(textFont(TextStyle::body, weight)).height();
}

StyledText headingText(const QString& heading) {
    return {TextRun{heading, Tone::primary, QFont::DemiBold}};
}

} // namespace

CompareFooterColumn::CompareFooterColumn(QString heading, Qt::Alignment alignment, QWidget* parent)
    : QWidget(parent), m_heading(std::move(heading)), m_alignment(alignment) {
    installCompareAccessibility();
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Reads the member, because the heading parameter has been moved from by now.
    setAccessibleName(m_heading);
}

void CompareFooterColumn::setDetail(StyledText detail, const QString& spokenLabel) {
    // Set before the comparison below, since the spoken text can change while the visible one
    // stays the same.
    setAccessibleName(spokenLabel);
    if (detail == m_detail)
        return;
    m_detail = std::move(detail);
    // The width hint depends on the detail, so the layout has to ask for it again; update() alone
    // would only repaint at the old size.
    updateGeometry();
    update();
}

QSize CompareFooterColumn::sizeHint() const {
    // The wider of the two lines decides, so neither is cut while there is room.
    const int width = std::max(styledTextWidth(headingText(m_heading)), styledTextWidth(m_detail));
    return {width, lineHeight(QFont::DemiBold) + columnSpacing + lineHeight(QFont::Normal)};
}

QSize CompareFooterColumn::minimumSizeHint() const {
    // Either line is cut short rather than widening the window.
    return {0, sizeHint().height()};
}

void CompareFooterColumn::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int headingHeight = lineHeight(QFont::DemiBold);
    drawStyledText(painter, headingText(m_heading), QRect(0, 0, width(), headingHeight), palette(),
                   m_alignment);
    drawStyledText(painter, m_detail,
                   QRect(0, headingHeight + columnSpacing, width(), lineHeight(QFont::Normal)), palette(),
                   m_alignment);
}

// A summary "A" with a comparison "B" reads "A · B". With no comparison the summary stands alone,
// without a separator, and isSmaller has no effect.
StyledText CompareFooter::resultDetail(const QString& summary, const QString& comparison, bool isSmaller) {
    StyledText detail{TextRun{summary, Tone::secondary}};
    if (!comparison.isEmpty()) {
        detail.push_back(TextRun{QStringLiteral(" \u00B7 "), Tone::secondary});
        detail.push_back(TextRun{comparison, isSmaller ? Tone::completed : Tone::secondary, QFont::DemiBold});
    }
    return detail;
}

// The spoken counterpart of resultDetail, joined with commas: "Result, A, B", or "Result, A" when
// there is nothing to compare.
QString CompareFooter::resultLabel(const QString& spoken, const QString& comparison) {
    QString label = QStringLiteral("Result, ") + spoken;
    if (!comparison.isEmpty())
        label += QStringLiteral(", ") + comparison;
    return label;
}

QString CompareFooter::originalLabel(const QString& spoken) {
    return QStringLiteral("Original, ") + spoken;
}

// The child widgets are made without a parent; adding them to layouts that belong to this footer
// makes it their parent, and so their owner.
CompareFooter::CompareFooter(ComparePreview& preview, QWidget* parent)
    : QWidget(parent)
    , m_preview(preview)
    , m_original(new CompareFooterColumn(QStringLiteral("Original"), Qt::AlignLeft))
    , m_result(new CompareFooterColumn(QStringLiteral("Result"), Qt::AlignRight))
    , m_updating(new QWidget)
    , m_madeBy(new OneLineLabel) {
    setObjectName(QStringLiteral("compareFooter"));
    m_original->setObjectName(QStringLiteral("originalDescription"));
    m_result->setObjectName(QStringLiteral("resultDescription"));
    m_updating->setObjectName(QStringLiteral("updatingStatus"));
    m_madeBy->setObjectName(QStringLiteral("madeByStatus"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(4);

    auto* descriptions = new QHBoxLayout;
    descriptions->setContentsMargins(0, 0, 0, 0);
    descriptions->setSpacing(0);
    descriptions->addWidget(m_original, 0, Qt::AlignTop);
    // The fixed 16 points remain as the smallest gap when the footer is narrow; the stretch after
    // it takes spare width and pushes the result to the right edge.
    descriptions->addSpacing(16);
    descriptions->addStretch(1);
    descriptions->addWidget(m_result, 0, Qt::AlignTop);
    layout->addLayout(descriptions);

    auto* status = new QHBoxLayout;
    status->setContentsMargins(0, 0, 0, 0);
    auto* updatingLayout = new QHBoxLayout(m_updating);
    updatingLayout->setContentsMargins(0, 0, 0, 0);
    updatingLayout->setSpacing(5);
    updatingLayout->addWidget(new Spinner(Spinner::Size::mini), 0, Qt::AlignVCenter);
    auto* updatingText = new QLabel(QStringLiteral("Updating…"));
    updatingText->setObjectName(QStringLiteral("updatingText"));
    updatingText->setTextFormat(Qt::PlainText);
    applyTextStyle(*updatingText, TextStyle::callout, Tone::tertiary);
    updatingLayout->addWidget(updatingText, 0, Qt::AlignVCenter);
    updatingLayout->addStretch(1);
    m_madeBy->setText(QStringLiteral(
        "Made by running your steps on a temporary copy of this file. Updates when you change a step."));
    applyTextStyle(*m_madeBy, TextStyle::callout, Tone::tertiary);
    // A hidden widget takes no room in a layout, so with equal stretch whichever of the two is
    // visible gets the whole row.
    status->addWidget(m_updating, 1);
    status->addWidget(m_madeBy, 1);
    layout->addLayout(status);

    // The list deduces a single type, so a signal added here must have the same signature as the
    // others. One update may fire several of them; the repeats cost little, as setDetail skips an
    // unchanged text.
    for (auto changed : {&ComparePreview::originalSummaryChanged, &ComparePreview::resultSummaryChanged,
                         &ComparePreview::originalSpokenChanged, &ComparePreview::resultSpokenChanged,
                         &ComparePreview::comparisonChanged, &ComparePreview::isSmallerChanged,
                         &ComparePreview::isUpdatingChanged})
        connect(&m_preview, changed, this, &CompareFooter::refresh);
    // Fills the columns and picks the status line before the first signal arrives.
    refresh();
}

void CompareFooter::refresh() {
    m_original->setDetail({TextRun{m_preview.originalSummary(), Tone::secondary}},
                          originalLabel(m_preview.originalSpoken()));
    m_result->setDetail(
        resultDetail(m_preview.resultSummary(), m_preview.comparison(), m_preview.isSmaller()),
        resultLabel(m_preview.resultSpoken(), m_preview.comparison()));
    // The two calls use opposite conditions, so the status row shows one of the widgets and not
    // both.
    m_updating->setVisible(m_preview.isUpdating());
    m_madeBy->setVisible(!m_preview.isUpdating());
}

} // namespace quorvelle::ui
