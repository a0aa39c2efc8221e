/*
 * Shows one step of the pipeline as an inspector above its tool lines and keeps both current. An
 * edit leaves through the push callback to the pipeline state, addressed by the step's id; when
 * the pipeline reports a change, followPipeline() finds the step by that id and passes a differing
 * copy to setInstance(). The inspector is rebuilt only when the step's definition changes, and is
 * otherwise handed the new copy. Tool signals refresh just the lines.
 */
#include "ui/inspectors/ActionSettingsView.h"

#include "state/AppState.h"
#include "state/steps/PipelineState.h"
#include "state/tools/ToolState.h"
#include "ui/inspectors/StepInspectors.h"
#include "ui/inspectors/ToolStatusLines.h"
#include "ui/kit/LinkedText.h"
#include "ui/kit/Style.h"
#include "ui/kit/WheelNeedsFocus.h"
#include "ui/tools/SystemRoute.h"

#include <QLabel>
#include <QVBoxLayout>

namespace quorvelle::ui {

ActionSettingsView::ActionSettingsView(AppState& appState, const ActionInstance& instance, WebLinks& webLinks,
                                       QWidget* parent)
    : QWidget(parent)
    , m_appState(appState)
    , m_webLinks(webLinks)
    , m_instance(instance)
    , m_layout(new QVBoxLayout(this))
    , m_toolLinesView(new QWidget(this))
    , m_toolLinesLayout(new QVBoxLayout(m_toolLinesView)) {
    setObjectName(QStringLiteral("actionSettingsView"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(8);
    m_toolLinesView->setObjectName(QStringLiteral("toolStatusLines"));
    m_toolLinesLayout->setContentsMargins(0, 2, 0, 0);
    m_toolLinesLayout->setSpacing(2);
    // Added first but shown last: rebuild() inserts the body at index 0, above it.
    m_layout->addWidget(m_toolLinesView);
    rebuild();

    ToolState& tools = m_appState.toolState();
    connect(&tools, &ToolState::homebrewCheckedChanged, this, &ActionSettingsView::updateToolLines);
    connect(&tools, &ToolState::toolsCheckedChanged, this, &ActionSettingsView::updateToolLines);
    connect(&tools, &ToolState::statusesChanged, this, &ActionSettingsView::updateToolLines);
    connect(&tools, &ToolState::displayStatesChanged, this, &ActionSettingsView::updateToolLines);
    connect(&m_appState.pipelineState(), &PipelineState::pipelineChanged, this,
            &ActionSettingsView::followPipeline);
}

// The kinds are compared before m_instance is overwritten, and m_instance is overwritten before
// rebuild(), which reads it. For an unknown kind there is no inspector to update, so only the copy
// is kept.
void ActionSettingsView::setInstance(const ActionInstance& instance) {
    const bool otherKind = instance.definitionID != m_instance.definitionID;
    m_instance = instance;
    if (otherKind)
        rebuild();
    else if (m_inspector)
        m_inspector->setInstance(instance);
    updateToolLines();
}

// An equal copy is skipped, so edits to other steps leave these controls alone. If the step is no
// longer in the pipeline, the view keeps its last copy.
void ActionSettingsView::followPipeline() {
    for (const ActionInstance& action : m_appState.pipelineState().pipeline().actions)
        if (action.id == m_instance.id) {
            if (action != m_instance)
                setInstance(action);
            return;
        }
}

void ActionSettingsView::rebuild() {
    // With an inspector present, m_body and m_inspector are the same widget, so both pointers must
    // be renewed together. On the first call m_body is null and the delete does nothing.
    delete m_body;
    m_inspector = nullptr;
    // The push always names the step this view shows, whatever copy the inspector holds.
    const StepInspector::Push push = [this](const QByteArray& data) {
        m_appState.pipelineState().updateParameterData(m_instance.id, data);
    };
    m_inspector = makeStepInspector(m_appState, m_instance.definitionID, push, this);
    if (m_inspector) {
        m_body = m_inspector;
        m_inspector->setInstance(m_instance);
        // Settings sit in the step panel's scroll area, which the wheel scrolls past them.
        takeWheelOnlyWithFocusWithin(*m_inspector);
    } else {
        auto* unavailable = new QLabel(tr("This step isn't available in this version of Quorvelle."), this);
        unavailable->setObjectName(QStringLiteral("stepUnavailable"));
        unavailable->setTextFormat(Qt::PlainText);
        unavailable->setWordWrap(true);
        applyTone(*unavailable, Tone::secondary);
        m_body = unavailable;
    }
    m_layout->insertWidget(0, m_body);
    updateToolLines();
}

// Worked out afresh from the current copy and tool state on each call, which gives
// updateToolLines() something to compare its labels with.
QStringList ActionSettingsView::toolLines() const {
    const ToolState& tools = m_appState.toolState();
    return toolStatusLines(m_instance, tools.toolsChecked(), tools.statuses(), [&tools](ToolID tool) {
        return toolStatusLine(tool, tools.displayState(tool), systemRouteHint(tools, tool));
    });
}

// Labels are replaced only when the lines differ, so unchanged ones keep any keyboard focus. The
// comparison needs showLinkedText() to leave the line as the label's accessible name; otherwise
// the labels would be rebuilt on each call.
void ActionSettingsView::updateToolLines() {
    const QStringList lines = toolLines();
    QStringList shown;
    for (QLabel* label : m_toolLinesView->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        shown.push_back(label->accessibleName());
    if (shown != lines) {
        // Deleted at once rather than later, so the old labels cannot be found again as children
        // by the next call.
        qDeleteAll(m_toolLinesView->findChildren<QLabel*>(Qt::FindDirectChildrenOnly));
        for (const QString& line : lines) {
            auto* label = new QLabel(m_toolLinesView);
            label->setObjectName(QStringLiteral("toolStatusLine"));
            showLinkedText(*label, line, m_webLinks);
            label->setWordWrap(true);
            applyTextStyle(*label, TextStyle::caption, Tone::secondary);
            m_toolLinesLayout->addWidget(label);
        }
    }
    // A hidden widget takes no room in the layout, so an empty list leaves no gap.
    m_toolLinesView->setVisible(!lines.isEmpty());
}

} // namespace quorvelle::ui
