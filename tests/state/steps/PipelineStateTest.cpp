/*
 * Tests the editable list of steps: each edit goes through PipelineState, which changes the list,
 * records an undo entry, signals the change and saves the list as JSON text in the defaults. The
 * fixture stores the starting steps before it creates the state, so they arrive by loading and
 * leave no undo entry. Tests then compare four views that must agree: the steps in memory, the
 * change signal, the undo stack and the saved text. A lock test can refuse changes, and a new
 * state on a reopened store checks what the next launch sees.
 */
#include "state/steps/PipelineState.h"

#include "StateTesting.h"
#include "core/steps/AnyActionDefinition.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QUndoGroup>
#include <gtest/gtest.h>

namespace quorvelle {
namespace {

const QString resize = "com.harvik.quorvelle.action.resize-image";
const QString convert = "com.harvik.quorvelle.action.convert-image";
const QString strip = "com.harvik.quorvelle.action.strip-metadata";
const QString rename = "com.harvik.quorvelle.action.rename";
// The registry has no definition for this kind. It can still be present in a saved list and be
// edited there, but addStep() does not add it.
const QString unknown = "com.example.future-step";

// A known kind gets its default settings. An unknown kind has none, so it gets a small object that
// differs from the "{}" used in the tests, which makes that edit a real change.
ActionInstance step(const QString& kind, bool enabled = true) {
    const AnyActionDefinition* definition = AnyActionDefinition::lookup(kind);
    return {QUuid::createUuid(), kind, enabled, 1,
            definition ? definition->defaultParameterData() : QByteArray("{\"x\":1}")};
}

// Keeps only the part after the last dot and marks disabled steps, so a switched-off rename step
// reads "rename (off)". Expected lists can then show order and on/off state as plain text.
QStringList kinds(const Pipeline& pipeline) {
    QStringList result;
    for (const ActionInstance& action : pipeline.actions)
        result << action.definitionID.section('.', -1) + (action.isEnabled ? "" : " (off)");
    return result;
}

// The steps are stored as a string holding JSON, not as a JSON object, so they are parsed a second
// time here. No value means that nothing has been saved yet.
std::optional<Pipeline> saved(const UserDefaults& defaults) {
    const std::optional<QString> text = defaults.stringValue(PipelineState::pipelineKey);
    if (!text)
        return std::nullopt;
    return Pipeline::fromJson(QJsonDocument::fromJson(text->toUtf8()).object());
}

// The steps start as `initial`; the test body edits them through the state.
struct Fixture {
    std::shared_ptr<UserDefaults> defaults = test::freshDefaults();
    std::unique_ptr<PipelineState> state;
    QUndoStack stack;

    explicit Fixture(std::vector<ActionInstance> initial = {}) {
        // The steps have to be in the store before the state is created, because it loads them on
        // construction. With no initial steps the key stays absent, which is how a first launch
        // looks.
        if (!initial.empty()) {
            Pipeline pipeline{std::move(initial)};
            defaults->setValue(PipelineState::pipelineKey,
                               QString::fromUtf8(QJsonDocument(pipeline.toJson()).toJson()));
        }
        state = std::make_unique<PipelineState>(defaults);
        state->setUndoStack(&stack);
    }

    // Refers to the state's own list, so a later edit shows through it. Take a copy to compare
    // before and after.
    const std::vector<ActionInstance>& actions() const { return state->pipeline().actions; }
};

// Every kind of edit: where it puts the steps, the undo entry it makes (or none), one change signal
// for a change and none otherwise, and the steps saved at once.
TEST(PipelineState, EditsApplyWithTheirUndoNamesAndOnlyRealChangesCount) {
    // An edit receives the state and its current steps, because the ids are new for each fixture
    // and a case can name a step only by its position.
    struct Case {
        const char* name;
        std::vector<QString> initial;
        std::function<void(PipelineState&, const std::vector<ActionInstance>&)> edit;
        QStringList expected;
        QString undoText; // empty: the edit records nothing
    };
    const auto id = [](const std::vector<ActionInstance>& actions, std::size_t i) { return actions[i].id; };
    // An added step goes to the place its kind has in a fixed order, not to the end: resize comes
    // before convert, and a known kind comes before an unknown one. A kind is not added twice;
    // adding one that is switched off turns it on, under that undo name.
    const std::vector<Case> cases = {
        {"add to an empty list",
         {},
         [](auto& s, auto&) { s.addStep(resize); },
         {"resize-image"},
         "Add Resize Image"},
        {"add before later kinds",
         {convert, rename},
         [](auto& s, auto&) { s.addStep(resize); },
         {"resize-image", "convert-image", "rename"},
         "Add Resize Image"},
        {"add before an unknown kind",
         {convert, unknown},
         [](auto& s, auto&) { s.addStep(rename); },
         {"convert-image", "rename", "future-step"},
         "Add Rename"},
        {"add a kind already on", {resize}, [](auto& s, auto&) { s.addStep(resize); }, {"resize-image"}, ""},
        {"add a kind switched off",
         {resize, convert},
         [](auto& s, auto&) { s.addStep(convert); },
         {"resize-image", "convert-image"},
         "Turn On Step"},
        {"add an unknown kind", {resize}, [](auto& s, auto&) { s.addStep(unknown); }, {"resize-image"}, ""},
        {"change settings",
         {resize, convert},
         [&](auto& s, auto& a) { s.updateParameterData(id(a, 1), R"({"format":"png"})"); },
         {"resize-image", "convert-image"},
         "Change Convert Image Settings"},
        {"change an unknown kind's settings",
         {unknown},
         [&](auto& s, auto& a) { s.updateParameterData(id(a, 0), "{}"); },
         {"future-step"},
         "Change Step Settings"},
        {"change to the same bytes",
         {resize},
         [&](auto& s, auto& a) { s.updateParameterData(id(a, 0), a[0].parameterData); },
         {"resize-image"},
         ""},
        {"change a missing step",
         {resize},
         [](auto& s, auto&) { s.updateParameterData(QUuid::createUuid(), "{}"); },
         {"resize-image"},
         ""},
        {"remove",
         {resize, convert},
         [&](auto& s, auto& a) { s.removeStep(id(a, 0)); },
         {"convert-image"},
         "Remove Step"},
        {"turn off",
         {resize},
         [&](auto& s, auto& a) { s.toggleStep(id(a, 0)); },
         {"resize-image (off)"},
         "Turn Off Step"},
        {"reorder",
         {resize, convert, rename},
         [](auto& s, auto&) {
             // The target is counted in the list before the move. Resize and rename leave places 0
             // and 2 and land in front of old place 2, which puts them after convert. In the same
             // way, 3 means the end of a three-step list, and moving step 1 to 2 in a two-step
             // list changes nothing.
             s.moveSteps({0, 2}, 2);
         },
         {"convert-image", "resize-image", "rename"},
         "Reorder Steps"},
        {"reorder to the end",
         {resize, convert, rename},
         [](auto& s, auto&) { s.moveSteps({0}, 3); },
         {"convert-image", "rename", "resize-image"},
         "Reorder Steps"},
        {"reorder into place",
         {resize, convert},
         [](auto& s, auto&) { s.moveSteps({1}, 2); },
         {"resize-image", "convert-image"},
         ""},
        {"move down",
         {resize, convert, rename},
         [&](auto& s, auto& a) { s.moveStep(id(a, 0), 1); },
         {"convert-image", "resize-image", "rename"},
         "Reorder Steps"},
        {"move up",
         {resize, convert, rename},
         [&](auto& s, auto& a) { s.moveStep(id(a, 2), -1); },
         {"resize-image", "rename", "convert-image"},
         "Reorder Steps"},
        {"move up the first",
         {resize, convert},
         [&](auto& s, auto& a) { s.moveStep(id(a, 0), -1); },
         {"resize-image", "convert-image"},
         ""},
        {"move down the last",
         {resize, convert},
         [&](auto& s, auto& a) { s.moveStep(id(a, 1), 1); },
         {"resize-image", "convert-image"},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ActionInstance> initial;
        // Only the case with this exact name starts with convert switched off. If the case is
        // renamed in the table alone, convert starts enabled and the edit has nothing to do.
        for (const QString& kind : c.initial)
            initial.push_back(step(kind, !(QString(c.name) == "add a kind switched off" && kind == convert)));
        Fixture fixture(initial);
        // Created after the fixture, so only signals from the edit itself are counted.
        QSignalSpy changed(fixture.state.get(), &PipelineState::pipelineChanged);
        // An edit without effect must leave the stored value as it was, so it is read before the
        // edit runs.
        const std::optional<Pipeline> before = saved(*fixture.defaults);

        c.edit(*fixture.state, fixture.actions());

        EXPECT_EQ(kinds(fixture.state->pipeline()), c.expected);
        // One expectation drives four checks: an edit either signals once, records once, carries
        // its undo name and saves, or does none of these. An empty undo stack has an empty undo
        // text, so the name can be compared in both cases.
        const bool recorded = !c.undoText.isEmpty();
        EXPECT_EQ(changed.count(), recorded ? 1 : 0);
        EXPECT_EQ(fixture.stack.count(), recorded ? 1 : 0);
        EXPECT_EQ(fixture.stack.undoText(), c.undoText);
        EXPECT_EQ(saved(*fixture.defaults), recorded ? std::optional(fixture.state->pipeline()) : before);
    }
}

TEST(PipelineState, RemovingTheSelectedStepSelectsItsNeighbour) {
    struct Case {
        const char* name;
        std::size_t count;
        std::size_t removed;
        std::optional<std::size_t> selected;      // index before the removal; none: no selection
        std::optional<std::size_t> selectedAfter; // index in the list before the removal
    };
    // When the selected step goes, the step after it is selected, or the one before it if it was
    // the last: removing 0 of three selects 1, and removing 2 also selects 1. Removing another
    // step leaves the selection alone, and an empty list has none.
    const std::vector<Case> cases = {
        {"the only step", 1, 0, 0, std::nullopt},
        {"the last of three", 3, 2, 2, 1},
        {"the first of three", 3, 0, 0, 1},
        {"an unselected step", 3, 0, 2, 2},
        {"with nothing selected", 2, 0, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Kept outside the fixture because the ids of removed steps are still needed for the
        // comparison afterwards.
        std::vector<ActionInstance> initial;
        for (std::size_t i = 0; i < c.count; ++i)
            initial.push_back(step(std::vector{resize, convert, rename}[i]));
        Fixture fixture(initial);
        if (c.selected)
            fixture.state->setSelectedActionID(initial[*c.selected].id);
        fixture.state->removeStep(initial[c.removed].id);
        EXPECT_EQ(fixture.state->selectedActionID(),
                  c.selectedAfter ? std::optional(initial[*c.selectedAfter].id) : std::nullopt);
    }
}

TEST(PipelineState, UndoAndRedoRestoreTheStepsUnderTheEditsName) {
    const std::vector<ActionInstance> initial = {step(resize), step(convert), step(rename)};
    Fixture fixture(initial);
    QSignalSpy changed(fixture.state.get(), &PipelineState::pipelineChanged);
    fixture.state->removeStep(initial[1].id);
    fixture.state->toggleStep(initial[0].id);
    ASSERT_EQ(fixture.stack.count(), 2);

    fixture.stack.undo();
    EXPECT_EQ(fixture.stack.redoText(), "Turn Off Step");
    fixture.stack.undo();
    EXPECT_EQ(fixture.actions(), initial); // the step is back at its place, with its id
    EXPECT_EQ(fixture.stack.redoText(), "Remove Step");
    // Undo saves as an edit does, so quitting straight after it would not bring the edit back.
    EXPECT_EQ(saved(*fixture.defaults)->actions, initial);

    fixture.stack.redo();
    EXPECT_EQ(kinds(fixture.state->pipeline()), (QStringList{"resize-image", "rename"}));
    fixture.stack.redo();
    EXPECT_EQ(kinds(fixture.state->pipeline()), (QStringList{"resize-image (off)", "rename"}));
    // Two edits, two undos and two redos each signal once.
    EXPECT_EQ(changed.count(), 6);
    EXPECT_EQ(saved(*fixture.defaults), fixture.state->pipeline());

    // Without an undo stack (before the window hands it over) edits still apply and save.
    PipelineState alone(test::freshDefaults());
    alone.addStep(rename);
    EXPECT_EQ(kinds(alone.pipeline()), QStringList{"rename"});
}

// While a run or an install works from the steps, nothing changes them: no edit, no save, no undo
// entry, and an undo or redo that reaches the stack leaves both the steps and its position alone.
TEST(PipelineState, LockedStepsRefuseEditsUndoAndRedo) {
    const std::vector<ActionInstance> initial = {step(resize), step(convert), step(rename)};
    Fixture fixture(initial);
    QUndoGroup group; // as the main window keeps it, so its Undo and Redo follow the active stack
    group.addStack(&fixture.stack);
    bool locked = false;
    // The test refers to the local flag, so changing the flag locks or unlocks the steps without
    // setting a new test.
    fixture.state->setLockTest([&] { return locked; });
    fixture.state->toggleStep(initial[2].id); // one entry to undo
    fixture.state->moveStep(initial[0].id, 1);
    fixture.stack.undo(); // and one to redo
    // A real copy, since actions() refers to the list that the refused edits below would change.
    const std::vector<ActionInstance> before = fixture.actions();
    const std::optional<Pipeline> savedBefore = saved(*fixture.defaults);
    fixture.state->setSelectedActionID(initial[1].id);

    locked = true;
    // The state is not told when the answer of the lock test changes, so whoever changes it has to
    // make this call. It takes the stack out of the group's active place, which switches off the
    // group's Undo and Redo.
    fixture.state->updateUndoAvailability();
    EXPECT_EQ(group.activeStack(), nullptr);
    EXPECT_FALSE(group.canUndo());
    QSignalSpy changed(fixture.state.get(), &PipelineState::pipelineChanged);
    fixture.state->addStep(strip);
    fixture.state->addStep(unknown);
    fixture.state->updateParameterData(initial[0].id, "{}");
    fixture.state->toggleStep(initial[0].id);
    fixture.state->moveSteps({0}, 3);
    fixture.state->moveStep(initial[0].id, 1);
    fixture.state->removeStep(initial[1].id);
    // Called on the stack itself, past the inactive group, so the refusal must also hold when an
    // undo command is reached directly.
    fixture.stack.undo();
    fixture.stack.redo();
    EXPECT_EQ(fixture.actions(), before);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(saved(*fixture.defaults), savedBefore);
    EXPECT_EQ(fixture.stack.count(), 2);
    // Of the two entries one is applied and one is undone, as before the lock. If the index moved
    // while the steps did not, later undos would no longer match the list.
    EXPECT_EQ(fixture.stack.index(), 1);
    // The removal of the selected step still moves the selection on.
    EXPECT_EQ(fixture.state->selectedActionID(), initial[2].id);

    locked = false;
    fixture.state->updateUndoAvailability();
    EXPECT_EQ(group.activeStack(), &fixture.stack);
    // The remaining entry is the switched-off rename step. The move was undone before the lock, so
    // this undo leads back to the initial list.
    fixture.stack.undo();
    EXPECT_EQ(fixture.actions(), initial);
    EXPECT_EQ(changed.count(), 1);
}

TEST(PipelineState, TheWorkingStepsComeBackAtTheNextLaunch) {
    const auto defaults = test::freshDefaults();
    {
        PipelineState first(defaults);
        first.addStep(rename); // a list of one step reads back as a list
    }
    PipelineState second(test::reopened(*defaults));
    ASSERT_EQ(second.pipeline().actions.size(), 1u);
    EXPECT_EQ(second.pipeline().actions[0].definitionID, rename);
    // Goes in front of the loaded rename step, so the fixed order holds for steps from an earlier
    // launch too.
    second.addStep(resize);
    second.addStep(unknown); // not in the registry: never added
    PipelineState third(test::reopened(*defaults));
    EXPECT_EQ(kinds(third.pipeline()), (QStringList{"resize-image", "rename"}));

    // A saved value that does not decode leaves the list empty and stays until the next edit.
    QJsonObject missingKey = step(resize).toJson();
    // Otherwise a valid step, so only the absent key can be the reason it does not decode.
    missingKey.remove("isEnabled");
    QJsonObject wrongType = step(resize).toJson();
    // The version is given as text instead of a number, and it is not converted.
    wrongType.insert("parameterVersion", "1");
    // The values fail at different levels: text cut off in the middle, a step with a missing key,
    // a step with a wrong type, an array where an object is expected, and two values that are not
    // text at all. One bad step is enough to leave the list empty.
    const std::vector<QJsonValue> damaged = {
        QString("{\"actions\":[{\"id\":"),
        QString::fromUtf8(QJsonDocument(QJsonObject{{"actions", QJsonArray{missingKey}}}).toJson()),
        QString::fromUtf8(QJsonDocument(QJsonObject{{"actions", QJsonArray{wrongType}}}).toJson()),
        QString("[]"),
        QJsonValue(QJsonObject{{"actions", QJsonArray{}}}),
        QJsonValue(true),
    };
    for (const QJsonValue& value : damaged) {
        SCOPED_TRACE(QJsonDocument(QJsonArray{value}).toJson().toStdString());
        const auto store = test::freshDefaults();
        store->setValue(PipelineState::pipelineKey, value);
        PipelineState loaded(store);
        EXPECT_TRUE(loaded.pipeline().actions.empty());
        // Loading must not write the empty list back, or the stored value would be lost before the
        // user has changed anything.
        EXPECT_EQ(store->value(PipelineState::pipelineKey), value);
    }
}

} // namespace
} // namespace quorvelle
