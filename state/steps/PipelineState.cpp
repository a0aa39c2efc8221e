/*
 * Holds the list of working steps and turns each user edit into a whole new list that replaces the
 * old one. An edit copies the current steps, changes the copy and hands it to commit, which
 * stores, saves and records it for undo; StepEditCommand later brings a recorded list back through
 * restoreFromUndo. Loading and outside replacements go straight to store, so they bypass the lock
 * and the history. m_undoIndex remembers which stack position matches the steps, which lets a move
 * made while locked be reversed.
 */
#include "state/steps/PipelineState.h"

#include "core/services/AppLog.h"
#include "core/services/UserDefaults.h"
#include "core/steps/AnyActionDefinition.h"
#include "recipes/OpenedRecipe.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUndoCommand>
#include <algorithm>
#include <utility>

namespace quorvelle {

namespace {

QString turnOnStepName() {
    return QStringLiteral("Turn On Step");
}

} // namespace

// One edit of the steps: the lists before and after it. The edit is already applied when the command
// is pushed, so its first redo does nothing.
class StepEditCommand : public QUndoCommand {
public:
    StepEditCommand(PipelineState* state, std::vector<ActionInstance> before,
                    std::vector<ActionInstance> after, const QString& actionName)
        : QUndoCommand(actionName), m_state(state), m_before(std::move(before)), m_after(std::move(after)) {}

    void undo() override {
        if (m_state)
            m_state->restoreFromUndo(m_before);
    }

    void redo() override {
        if (std::exchange(m_pushing, false))
            return;
        if (m_state)
            m_state->restoreFromUndo(m_after);
    }

private:
    // The undo stack owns the command and may outlive the state; the weak pointer then turns undo
    // and redo into no-ops.
    QPointer<PipelineState> m_state;
    const std::vector<ActionInstance> m_before;
    const std::vector<ActionInstance> m_after;
    bool m_pushing = true;
};

PipelineState::PipelineState(std::shared_ptr<UserDefaults> defaults, QObject* parent)
    : QObject(parent), m_defaults(std::move(defaults)) {
    load();
}

PipelineState::~PipelineState() {
    // QObject drops its connections only in its own destructor, when this class's members are
    // already gone, so this one is cut while they still exist.
    QObject::disconnect(m_undoIndexConnection);
}

void PipelineState::setPipeline(Pipeline pipeline) {
    store(std::move(pipeline.actions));
}

void PipelineState::startFreshHistory() {
    if (!m_undoStack)
        return;
    m_undoStack->clear();
    // Clearing moves the stack to 0, and while locked undoIndexChanged treats that as an undo and
    // returns without recording it. Reading the position again here keeps m_undoIndex right in
    // both cases.
    m_undoIndex = m_undoStack->index();
}

void PipelineState::setSelectedActionID(std::optional<QUuid> id) {
    if (id == m_selectedActionID)
        return;
    m_selectedActionID = std::move(id);
    Q_EMIT selectedActionIDChanged();
}

void PipelineState::setUndoStack(QUndoStack* stack) {
    if (stack == m_undoStack)
        return;
    // Left connected, the former stack would keep reporting positions that have nothing to do with
    // the new one.
    QObject::disconnect(m_undoIndexConnection);
    m_undoStack = stack;
    if (!stack)
        return;
    // The steps as they are now are taken to match the stack's current position, whatever it is.
    m_undoIndex = stack->index();
    m_undoIndexConnection = connect(stack, &QUndoStack::indexChanged, this, &PipelineState::undoIndexChanged);
    updateUndoAvailability();
}

void PipelineState::setLockTest(LockTest isLocked) {
    m_isLocked = std::move(isLocked);
    updateUndoAvailability();
}

void PipelineState::updateUndoAvailability() {
    if (m_undoStack)
        m_undoStack->setActive(!isLocked());
}

// An undo or redo while locked cannot be refused by the stack, so its move is turned back at once;
// the commands it runs on the way are refused by the lock and change nothing.
void PipelineState::undoIndexChanged(int index) {
    // The setIndex call below makes the stack emit indexChanged again; the flag stops that nested
    // call from starting another reversal.
    if (m_revertingUndo)
        return;
    // With m_undoIndex at 3, an undo while locked takes the stack to 2. setIndex(3) then runs that
    // command's redo, restoreFromUndo refuses it because of the lock, and both the position and
    // the steps end where they began.
    if (index != m_undoIndex && isLocked() && m_undoStack) {
        m_revertingUndo = true;
        m_undoStack->setIndex(m_undoIndex);
        m_revertingUndo = false;
        return;
    }
    m_undoIndex = index;
}

std::optional<std::size_t> PipelineState::indexOf(const QUuid& id) const {
    const auto& actions = m_pipeline.actions;
    const auto found = std::find_if(actions.begin(), actions.end(),
                                    [&](const ActionInstance& action) { return action.id == id; });
    if (found == actions.end())
        return std::nullopt;
    return static_cast<std::size_t>(found - actions.begin());
}

bool PipelineState::store(std::vector<ActionInstance> actions) {
    // An equal list emits no pipelineChanged, so observers are not told of a replacement that
    // changes nothing.
    if (actions == m_pipeline.actions)
        return false;
    m_pipeline.actions = std::move(actions);
    Q_EMIT pipelineChanged();
    return true;
}

void PipelineState::commit(std::vector<ActionInstance> actions, const QString& actionName) {
    if (actions == m_pipeline.actions || isLocked())
        return;
    // Both lists are copied before store runs, because it replaces the current steps and moves
    // from `actions`.
    std::vector<ActionInstance> before = m_pipeline.actions;
    std::vector<ActionInstance> after = actions;
    store(std::move(actions));
    save();
    // The push hands ownership of the command to the stack, discards entries that could still be
    // redone and calls redo at once, which m_pushing swallows. It also emits indexChanged, and
    // that is how m_undoIndex follows a normal edit.
    if (m_undoStack)
        m_undoStack->push(new StepEditCommand(this, std::move(before), std::move(after), actionName));
}

void PipelineState::restoreFromUndo(std::vector<ActionInstance> actions) {
    if (actions == m_pipeline.actions || isLocked())
        return;
    store(std::move(actions));
    save();
}

void PipelineState::addStep(const QString& definitionID) {
    const auto& actions = m_pipeline.actions;
    const auto existing = std::find_if(actions.begin(), actions.end(), [&](const ActionInstance& action) {
        return action.definitionID == definitionID;
    });
    // Adding a kind of step that is already in the list never makes a second one: a disabled step
    // is turned on with its settings kept, and an enabled one is left alone.
    if (existing != actions.end()) {
        if (existing->isEnabled)
            return;
        std::vector<ActionInstance> edited = actions;
        edited[existing - actions.begin()].isEnabled = true;
        return commit(std::move(edited), turnOnStepName());
    }
    const AnyActionDefinition* definition = AnyActionDefinition::lookup(definitionID);
    if (!definition)
        return;
    ActionInstance step{QUuid::createUuid(), definitionID, true, definition->parameterVersion,
                        definition->defaultParameterData()};
    std::vector<ActionInstance> edited = actions;
    // The position is worked out from the list without the new step, which is the same list it is
    // then inserted into.
    edited.insert(edited.begin() +
                      static_cast<std::ptrdiff_t>(Pipeline::insertionIndex(definitionID, actions)),
                  std::move(step));
    commit(std::move(edited), QStringLiteral("Add ") + definition->displayName);
}

void PipelineState::updateParameterData(const QUuid& id, const QByteArray& data) {
    const std::optional<std::size_t> index = indexOf(id);
    if (!index || m_pipeline.actions[*index].parameterData == data)
        return;
    std::vector<ActionInstance> edited = m_pipeline.actions;
    edited[*index].parameterData = data;
    const AnyActionDefinition* definition = AnyActionDefinition::lookup(edited[*index].definitionID);
    // A step whose definition is not found can still be edited; its undo entry then reads "Change
    // Step Settings".
    const QString kindName = definition ? definition->displayName : QStringLiteral("Step");
    commit(std::move(edited), QStringLiteral("Change ") + kindName + QStringLiteral(" Settings"));
}

void PipelineState::removeStep(const QUuid& id) {
    const std::optional<std::size_t> index = indexOf(id);
    if (!index)
        return;
    std::vector<ActionInstance> edited = m_pipeline.actions;
    edited.erase(edited.begin() + static_cast<std::ptrdiff_t>(*index));
    // The re-selection follows the list without the step, whether or not the lock let it be stored.
    const std::vector<ActionInstance> remaining = edited;
    commit(std::move(edited), QStringLiteral("Remove Step"));
    // An empty selection also differs from the id, so the selection moves only when the removed
    // step was the selected one.
    if (m_selectedActionID != id)
        return;
    if (remaining.empty())
        return setSelectedActionID(std::nullopt);
    // The step that slid into the gap is selected, or the new last one if the end was removed:
    // taking index 2 out of three steps leaves two, and min(2, 1) selects index 1.
    setSelectedActionID(remaining[std::min(*index, remaining.size() - 1)].id);
}

void PipelineState::toggleStep(const QUuid& id) {
    const std::optional<std::size_t> index = indexOf(id);
    if (!index)
        return;
    std::vector<ActionInstance> edited = m_pipeline.actions;
    ActionInstance& step = edited[*index];
    step.isEnabled = !step.isEnabled;
    const QString actionName = step.isEnabled ? turnOnStepName() : QStringLiteral("Turn Off Step");
    commit(std::move(edited), actionName);
}

void PipelineState::moveSteps(const std::set<int>& sources, int destination) {
    const auto& actions = m_pipeline.actions;
    const int count = static_cast<int>(actions.size());
    // Clamping keeps insertAt within the kept steps, even for a destination below 0 or past the
    // end.
    destination = std::clamp(destination, 0, count);
    std::vector<ActionInstance> moved;
    std::vector<ActionInstance> kept;
    int insertAt = destination;
    for (int index = 0; index < count; ++index) {
        if (sources.contains(index)) {
            moved.push_back(actions[index]);
            // `destination` counts positions before the move, so each moved step in front of it
            // shifts the insertion point down by one. Moving {0, 2} of A B C D to 3 keeps B D,
            // lowers insertAt from 3 to 1 and gives B A C D.
            if (index < destination)
                --insertAt;
        } else {
            kept.push_back(actions[index]);
        }
    }
    kept.insert(kept.begin() + insertAt, moved.begin(), moved.end());
    commit(std::move(kept), QStringLiteral("Reorder Steps"));
}

void PipelineState::moveStep(const QUuid& id, int offset) {
    const std::optional<std::size_t> index = indexOf(id);
    if (!index)
        return;
    const int from = static_cast<int>(*index);
    const int target = from + offset;
    if (target < 0 || target >= static_cast<int>(m_pipeline.actions.size()))
        return;
    // Moving down has to aim past the neighbour, because the step's own removal shifts the list.
    // From 1 with offset +1 the target is 2 and the destination 3, which lands at 2; a destination
    // of 2 would leave the step where it was.
    moveSteps({from}, offset > 0 ? target + 1 : target);
}

void PipelineState::save() {
    m_defaults->setValue(
        pipelineKey, QString::fromUtf8(QJsonDocument(m_pipeline.toJson()).toJson(QJsonDocument::Compact)));
}

void PipelineState::load() {
    const std::optional<QString> text = m_defaults->stringValue(pipelineKey);
    if (!text)
        return;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8(), &error);
    // Unreadable text leaves the current steps as they are, and the stored text is not overwritten
    // here.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return;
    // The edits never make more steps than a Recipe may hold; a longer stored list was made elsewhere,
    // and its first steps are kept (cut before decoding, so nothing past them can refuse the list).
    QJsonObject stored = document.object();
    // A missing or non-array "actions" gives an empty array, which skips the cut and leaves the
    // verdict to Pipeline::fromJson.
    const QJsonArray steps = stored.value(QLatin1String("actions")).toArray();
    if (static_cast<std::size_t>(steps.size()) > mostRecipeSteps) {
        qCWarning(AppLog::app()).noquote()
            << QStringLiteral("Stored step list has %1 steps; kept the first %2")
                   .arg(steps.size())
                   .arg(mostRecipeSteps);
        QJsonArray kept;
        for (qsizetype index = 0; index < static_cast<qsizetype>(mostRecipeSteps); ++index)
            kept.append(steps.at(index));
        stored.insert(QLatin1String("actions"), kept);
    }
    // Nothing is saved here, so a shortened list replaces the stored one only at the next save.
    if (std::optional<Pipeline> pipeline = Pipeline::fromJson(stored))
        store(std::move(pipeline->actions));
}

} // namespace quorvelle
