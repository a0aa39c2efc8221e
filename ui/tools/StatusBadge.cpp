/*
 * Shows a tool state as a tinted capsule with a word and an optional spinner; setState takes the
 * whole look from statusBadgeLook, so word, colour and spinner change together.
 */
#include "ui/tools/StatusBadge.h"

#include "ui/kit/Spinner.h"
#include "ui/tools/ToolRowContent.h"

#include <QHBoxLayout>
#include <QLabel>

namespace quorvelle::ui {

StatusBadge::StatusBadge(QWidget* parent)
    : TintedPanel(Tone::warning, 0.12, Shape::capsule, 0, parent)
    , m_spinner(new Spinner(Spinner::Size::mini, this))
    , m_word(new QLabel(this)) {
    setObjectName(QStringLiteral("statusBadge"));
    m_word->setObjectName(QStringLiteral("statusWord"));
    m_word->setTextFormat(Qt::PlainText);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 2, 6, 2);
    layout->setSpacing(4);
    layout->addWidget(m_spinner);
    layout->addWidget(m_word);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    // Gives the badge a word and a tone before its owner first calls setState.
    setState(ToolDisplayState::Kind::homebrewMissing);
}

void StatusBadge::setState(ToolDisplayState::Kind state) {
    const StatusBadgeLook look = statusBadgeLook(state);
    m_word->setText(look.word);
    applyTextStyle(*m_word, TextStyle::caption, look.tone, QFont::Medium);
    m_spinner->setVisible(look.spins);
    setTone(look.tone);
    setAccessibleName(look.word);
}

QString StatusBadge::word() const {
    return m_word->text();
}

// Asks isHidden rather than isVisible, which would also be false while the badge's window is not
// on screen.
bool StatusBadge::isSpinning() const {
    return !m_spinner->isHidden();
}

} // namespace quorvelle::ui
