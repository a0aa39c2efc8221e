#include "ui/inspectors/ActionSettingsView.h"

#include "core/steps/AnyActionDefinition.h"
#include "ui/kit/Style.h"

#include <QLabel>
#include <QVBoxLayout>

namespace quorvelle::ui {

ActionSettingsView::ActionSettingsView(AppState&, const ActionInstance& instance, QWidget* parent)
    : QWidget(parent), m_summary(new QLabel(this)) {
    setObjectName(QStringLiteral("actionSettingsView"));
    m_summary->setTextFormat(Qt::PlainText);
    m_summary->setWordWrap(true);
    applyTextStyle(*m_summary, TextStyle::caption, Tone::secondary);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_summary);
    setInstance(instance);
}

void ActionSettingsView::setInstance(const ActionInstance& instance) {
    const AnyActionDefinition* definition = AnyActionDefinition::lookup(instance.definitionID);
    m_summary->setText(definition ? definition->summaryText(instance.parameterData) : QString());
}

} // namespace quorvelle::ui
