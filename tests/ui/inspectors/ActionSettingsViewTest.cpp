/*
 * Checks the settings view around any one kind of step: what it says about an unknown kind, when
 * it reports missing tools, and how edits reach the stored step. A test gives showStep a kind and
 * raw parameter bytes, works the widgets as a user would, then compares the view with stored() and
 * the undo stack. Tool lines depend on a refresh that finishes later, so those tests wait for its
 * flag before reading them. The stored bytes are compared exactly, because merely showing a step
 * must not rewrite them.
 */
#include "InspectorTesting.h"
#include "SystemToolFixtures.h"
#include "core/steps/AnyActionDefinition.h"
#include "core/steps/ResizeParameters.h"
#include "state/tools/ToolState.h"
#include "ui/inspectors/DimensionRow.h"
#include "ui/inspectors/ResizeInspector.h"
#include "ui/inspectors/WholeNumberField.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

namespace quorvelle::test {
namespace {

const QString resizeID = QStringLiteral("com.harvik.quorvelle.action.resize-image");

using ActionSettingsView = InspectorFixture;

// Reads the accessible names of the status lines, not their label text. isVisibleTo(&view) asks
// whether a line would show if the view did, so the view needs no window on screen; hidden lines
// are left out.
QStringList toolLineTexts(const QWidget& view) {
    QStringList texts;
    for (const QLabel* label : view.findChildren<QLabel*>(QStringLiteral("toolStatusLine")))
        if (label->isVisibleTo(&view))
            texts.push_back(label->accessibleName());
    return texts;
}

TEST_F(ActionSettingsView, AStepOfAnUnknownKindShowsOnlyASentence) {
    showStep(QStringLiteral("com.harvik.quorvelle.action.from-the-future"), "{\"x\":1}");
    EXPECT_EQ(view->inspector(), nullptr);
    auto* text = child<QLabel>("stepUnavailable");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), QStringLiteral("This step isn't available in this version of Quorvelle."));
    // The refresh finishes later, and qWaitFor runs the event loop for up to ten seconds until the
    // flag is set. Without the wait, an empty list would prove nothing, since no lines appear
    // before the first check either.
    state->toolState().refresh();
    ASSERT_TRUE(QTest::qWaitFor([&] { return state->toolState().homebrewChecked(); }, 10000));
    EXPECT_TRUE(toolLineTexts(*view).isEmpty());
    EXPECT_EQ(stored().parameterData, "{\"x\":1}");
}

TEST_F(ActionSettingsView, ToolLinesAppearOnlyAfterTheFirstRefreshAndFollowIt) {
    showStep(resizeID, *ResizeParameters{}.encodedData());
    ASSERT_NE(qobject_cast<ui::ResizeInspector*>(view->inspector()), nullptr);
    EXPECT_FALSE(state->toolState().homebrewChecked());
    EXPECT_TRUE(toolLineTexts(*view).isEmpty());
    // The container already exists before any refresh and is only hidden, so it is its visibility
    // that must be tested, not its presence.
    EXPECT_FALSE(child<QWidget>("toolStatusLines")->isVisibleTo(view.get()));

    state->toolState().refresh();
    ASSERT_TRUE(QTest::qWaitFor([&] { return state->toolState().toolsChecked(); }, 10000));
    EXPECT_EQ(toolLineTexts(*view), QStringList{QStringLiteral("ImageMagick needs Homebrew")});
}

TEST_F(ActionSettingsView, WithoutHomebrewTheSystemsToolsNeedNoLineAndAMissingOneSaysHowToGetIt) {
    QUORVELLE_REQUIRE_SYSTEM_TOOLS({"convert-im6.q16"});
    // This replaces the fixture's AppState, so it has to happen before the first showStep. The new
    // search finds just the ImageMagick program, which is why resize-image expects no line while
    // the other two kinds name what they lack, optimize-image with one line for each of two tools.
    AppStateEnvironment environment;
    environment.defaults = freshDefaults();
    environment.systemToolSearch = systemSearchWith({"convert-im6.q16"});
    state = std::make_unique<AppState>(std::move(environment));
    state->toolState().refresh();
    ASSERT_TRUE(QTest::qWaitFor([&] { return state->toolState().toolsChecked(); }, 10000));
    const struct {
        const char* kind;
        QStringList lines;
    } cases[] = {
        {"resize-image", {}},
        {"strip-metadata",
         {"ExifTool isn't installed. Install it with sudo apt install libimage-exiftool-perl"}},
        {"optimize-image",
         {"jpegoptim isn't installed. Install it with sudo apt install jpegoptim",
          "oxipng isn't installed. Get it from https://github.com/shssoichiro/oxipng"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const AnyActionDefinition* kind =
            AnyActionDefinition::lookup(QStringLiteral("com.harvik.quorvelle.action.") + c.kind);
        // A failed ASSERT leaves the whole test, not just this case, so the pointer is not
        // dereferenced when the lookup finds nothing.
        ASSERT_NE(kind, nullptr);
        showStep(kind->id, kind->defaultParameterData());
        EXPECT_EQ(toolLineTexts(*view), c.lines);
    }
}

TEST_F(ActionSettingsView, ShowingAStepLeavesItsStoredBytesAlone) {
    // Another key order and a key of a newer version: shown as read, never rewritten.
    const QByteArray data =
        R"({"width":800,"mode":"width","height":600,"percentage":50,"neverUpscale":false,"future":true})";
    showStep(resizeID, data);
    // The spy starts after showStep, so signals from putting the step in place don't count.
    // processEvents then lets queued work run, which would expose a control that writes its value
    // back late.
    QSignalSpy changes(&state->pipelineState(), &PipelineState::pipelineChanged);
    QCoreApplication::processEvents();
    EXPECT_EQ(child<ui::DimensionRow>("resizeWidth")->value(), 800);
    EXPECT_EQ(stored().parameterData, data);
    EXPECT_EQ(undo->count(), 0);
    EXPECT_EQ(changes.count(), 0);
}

TEST_F(ActionSettingsView, AnEditIsOneUndoableChangeAndUndoBringsTheControlsBack) {
    ResizeParameters original;
    original.width = 800;
    showStep(resizeID, *original.encodedData());
    auto* width = child<ui::DimensionRow>("resizeWidth");
    // Selecting everything first makes the typed digits replace the 800 instead of joining it.
    // Return then commits the field as one edit.
    width->field()->selectAll();
    QTest::keyClicks(width->field(), QStringLiteral("1200"));
    QTest::keyClick(width->field(), Qt::Key_Return);

    ResizeParameters edited = original;
    edited.width = 1200;
    expectOneEdit(edited);
    EXPECT_EQ(undo->text(0), QStringLiteral("Change Resize Image Settings"));

    // The stack's count includes undone commands, so it stays 1 here. That redo can still bring
    // back 1200 shows that refreshing the controls during the undo did not replace the command.
    undo->undo();
    EXPECT_EQ(stored().parameterData, original.encodedData());
    EXPECT_EQ(width->field()->text(), QStringLiteral("800"));
    EXPECT_EQ(undo->count(), 1) << "the undo pushed nothing new";
    undo->redo();
    EXPECT_EQ(width->field()->text(), QStringLiteral("1200"));

    // The same value committed again stores nothing.
    QTest::keyClick(width->field(), Qt::Key_Return);
    EXPECT_EQ(undo->count(), 1);
}

TEST_F(ActionSettingsView, AnEditWhileTheStepsAreLockedStoresNothing) {
    showStep(resizeID, *ResizeParameters{}.encodedData());
    // The lock is set after the step is shown, so it is the edit alone that meets it. The field
    // keeps its 10 while the stored bytes stay at the defaults, so screen and step differ on
    // purpose here.
    state->pipelineState().setLockTest([] { return true; });
    auto* width = child<ui::DimensionRow>("resizeWidth");
    width->field()->selectAll();
    QTest::keyClicks(width->field(), QStringLiteral("10"));
    QTest::keyClick(width->field(), Qt::Key_Return);
    EXPECT_EQ(stored().parameterData, ResizeParameters{}.encodedData());
    EXPECT_EQ(undo->count(), 0);
    EXPECT_EQ(width->field()->text(), QStringLiteral("10")) << "the edit stays on screen";
}

} // namespace
} // namespace quorvelle::test
