/*
 * Stacks a symbol, a title and a description in one column, built once, and afterwards only swaps
 * their contents. setContent writes all three together, and the getters read the child widgets
 * back, so no second copy has to be kept in step.
 */
#include "ui/kit/EmptyStateView.h"

#include "ui/kit/Style.h"
#include "ui/kit/SymbolLabel.h"

#include <QLabel>
#include <QVBoxLayout>

namespace quorvelle::ui {
namespace {

constexpr int symbolSide = 44;

} // namespace

// The children are made without a parent; the layout installed on this view gives them to it as
// they are added.
EmptyStateView::EmptyStateView(QWidget* parent)
    : QWidget(parent), m_symbol(new SymbolLabel(symbolSide)), m_title(new QLabel), m_description(new QLabel) {
    m_symbol->setObjectName(QStringLiteral("emptyStateSymbol"));
    m_title->setObjectName(QStringLiteral("emptyStateTitle"));
    m_description->setObjectName(QStringLiteral("emptyStateDescription"));
    for (QLabel* label : {m_title, m_description}) {
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignHCenter);
        label->setWordWrap(true);
    }
    applyTextStyle(*m_title, TextStyle::title, Tone::primary, QFont::DemiBold);
    applyTextStyle(*m_description, TextStyle::body, Tone::secondary);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(8);
    // This stretch and the equal one at the end share the spare height, which centres the group
    // vertically.
    layout->addStretch(1);
    layout->addWidget(m_symbol, 0, Qt::AlignHCenter);
    layout->addSpacing(4);
    layout->addWidget(m_title);
    layout->addWidget(m_description);
    layout->addStretch(1);
}

void EmptyStateView::setContent(const QString& title, const QString& symbolName, const QString& description) {
    m_symbol->setSymbol(symbolName, Tone::secondary);
    m_title->setText(title);
    m_description->setText(description);
    // Hidden when empty, so the layout reserves neither a line nor the spacing before it.
    m_description->setVisible(!description.isEmpty());
    setAccessibleName(title);
    setAccessibleDescription(description);
}

QString EmptyStateView::title() const {
    return m_title->text();
}

QString EmptyStateView::symbolName() const {
    return m_symbol->symbolName();
}

QString EmptyStateView::description() const {
    return m_description->text();
}

} // namespace quorvelle::ui
