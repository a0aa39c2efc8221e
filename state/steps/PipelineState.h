#pragma once

#include "core/plan/Pipeline.h"

#include <QObject>
#include <QPointer>
#include <QUndoStack>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>
#include <set>

namespace quorvelle {

class UserDefaults;

// The working steps the user edits, the selected step and the undo history of the edits. The only
// writer of the saved working steps. Every edit builds the new list and, only when it differs and the
// steps are not locked, stores it, saves it and pushes one undo entry under the edit's name.
class PipelineState : public QObject {
    Q_OBJECT
public:
    static inline const QString pipelineKey = QStringLiteral("com.harvik.quorvelle.currentPipeline.v1");
    using LockTest = std::function<bool()>;

    // Loads the saved steps at once.
    explicit PipelineState(std::shared_ptr<UserDefaults> defaults, QObject* parent = nullptr);
    ~PipelineState() override;

    const Pipeline& pipeline() const { return m_pipeline; }
    // A replacement from outside the edits (a Recipe loaded or reverted): no undo entry; the caller
    // saves.
    void setPipeline(Pipeline pipeline);
    // Forgets every undo and redo entry: they hold lists of the steps as they were, and once another
    // Recipe (or none) is on screen they would bring those steps back into it.
    void startFreshHistory();
    const std::optional<QUuid>& selectedActionID() const { return m_selectedActionID; }
    void setSelectedActionID(std::optional<QUuid> id);

    // The main window's undo stack, held weakly; edits before it arrives have no undo entry.
    void setUndoStack(QUndoStack* stack);
    QUndoStack* undoStack() const { return m_undoStack; }

    // Asked before every edit is stored (answers false until one is installed).
    void setLockTest(LockTest isLocked);
    bool isLocked() const { return m_isLocked(); }
    // Call whenever the lock test's answer may have changed: a locked state makes the undo stack
    // inactive (in its QUndoGroup, whose Undo and Redo then disable), and an undo or redo that still
    // reaches the stack is turned back, so the stack's position always matches the steps.
    void updateUndoAvailability();

    void addStep(const QString& definitionID);
    void updateParameterData(const QUuid& id, const QByteArray& data);
    void removeStep(const QUuid& id);
    void toggleStep(const QUuid& id);
    // The usual list move: the steps at `sources` go, in their order, before the step that was at
    // `destination` before the move (the end when it equals the length). Positions outside the list
    // are ignored.
    void moveSteps(const std::set<int>& sources, int destination);
    // -1 for Move Up, +1 for Move Down.
    void moveStep(const QUuid& id, int offset);

    void save();
    void load();

Q_SIGNALS:
    void pipelineChanged();
    void selectedActionIDChanged();

private:
    friend class StepEditCommand;

    // Stores, saves and pushes an undo entry; nothing when equal or locked.
    void commit(std::vector<ActionInstance> actions, const QString& actionName);
    // The undo stack's way back (and forward): the same rule without a new entry.
    void restoreFromUndo(std::vector<ActionInstance> actions);
    bool store(std::vector<ActionInstance> actions);
    void undoIndexChanged(int index);
    std::optional<std::size_t> indexOf(const QUuid& id) const;

    std::shared_ptr<UserDefaults> m_defaults;
    Pipeline m_pipeline;
    std::optional<QUuid> m_selectedActionID;
    LockTest m_isLocked = [] { return false; };
    QPointer<QUndoStack> m_undoStack;
    QMetaObject::Connection m_undoIndexConnection;
    int m_undoIndex = 0; // the stack's position that matches the steps
    bool m_revertingUndo = false;
};

} // namespace quorvelle
