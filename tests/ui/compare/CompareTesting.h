/*
 * Shared ground for the comparison window's tests: builders for pipeline steps, a world that holds
 * a real AppState and its windows, and helpers that send keys and drags. A test makes a
 * CompareWorld, queues files with their steps, selects by index and opens the window; results
 * arrive through the event loop, so it then waits with ASSERT_SOON before it looks at them.
 */
#pragma once

#include "UiTesting.h"
#include "core/plan/Pipeline.h"
#include "core/steps/ConvertImageStep.h"
#include "core/steps/ConvertParameters.h"
#include "core/steps/ResizeParameters.h"
#include "core/steps/ResizeStep.h"
#include "state/AppState.h"
#include "state/files/FileQueueState.h"
#include "state/preview/PreviewState.h"
#include "state/steps/PipelineState.h"
#include "state/tools/ToolState.h"
#include "support/BrewSandbox.h"
#include "support/Fixtures.h"
#include "support/TestEnvironment.h"
#include "ui/compare/CompareWindow.h"
#include "ui/mainwindow/WindowRegistry.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QUuid>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

// Runs the event loop until the condition holds (at most 30 s), then checks it.
#define ASSERT_SOON(condition)                                                                               \
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(condition); }, 30000)) << #condition
// Notes a failure and goes on, so it also suits functions that return a value; ASSERT_SOON returns
// from the function around it, which must be void.
#define EXPECT_SOON(condition)                                                                               \
    EXPECT_TRUE(QTest::qWaitFor([&] { return bool(condition); }, 30000)) << #condition

namespace quorvelle::test {

// Each call makes a new id, so two steps of the same width are still different instances. The
// encoded parameters are dereferenced unchecked: encoding has to succeed.
inline ActionInstance resizeToWidth(std::int64_t width) {
    ResizeParameters parameters;
    parameters.mode = ResizeMode::width;
    parameters.width = width;
    return {QUuid::createUuid(), QString::fromLatin1(ResizeStep::id), true, 1, *parameters.encodedData()};
}

inline ActionInstance convertTo(OutputImageFormat format) {
    ConvertParameters parameters;
    parameters.format = format;
    return {QUuid::createUuid(), QString::fromLatin1(ConvertImageStep::id), true, 1,
            *parameters.encodedData()};
}

// A real AppState over a Homebrew of the test's own (the sandbox's, or none at all) with its own
// temporary folder, where the trial runs make their work folders; and the comparison window declared
// as the program declares it.
class CompareWorld {
public:
    // Returns once the tools have been looked up, so tests start from a settled state. Without a
    // sandbox the brew path points into a new temporary folder where nothing was installed, which
    // makes a world without Homebrew.
    explicit CompareWorld(const BrewSandbox* sandbox = nullptr, SystemToolSearch systemSearch = {}) {
        AppStateEnvironment environment;
        environment.systemToolSearch = std::move(systemSearch);
        environment.defaults = freshDefaults();
        environment.timings.previewPause = std::chrono::milliseconds(10);
        environment.timings.comparisonPause = std::chrono::milliseconds(10);
        environment.temporaryFolder = temporary;
        environment.recipeFolder = makeTempFolder();
        environment.homebrewCandidates = {sandbox ? sandbox->brewPath()
                                                  : toQString(makeTempFolder() / "bin" / "brew")};
        state = std::make_unique<AppState>(std::move(environment));
        // EXPECT rather than ASSERT, since GoogleTest's fatal assertions cannot be used in a
        // constructor.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                // With Homebrew found, the check alone is not enough: the tools' statuses have to
                // be in as well.
                const ToolState& tools = state->toolState();
                return tools.homebrewChecked() && (!tools.hasHomebrew() || !tools.statuses().empty());
            },
            30000));
        // The factory keeps this pointer and reads the state when it is called, so a world must
        // stay where it was made.
        windows.declare({QStringLiteral("preview"), QStringLiteral("Preview"), QSize(860, 640),
                         [this] { return new ui::CompareWindow(*state); }});
    }

    // Tiny JPEGs queued with the steps, the preview up to date.
    void queue(const QStringList& names, const Pipeline& steps) {
        // The steps go in before the files, and one wait then covers both. Nothing is selected
        // yet.
        state->pipelineState().setPipeline(steps);
        QStringList paths;
        for (const QString& name : names)
            paths << toQString(makeImage(folder / name.toStdString()));
        state->addFiles(paths);
        waitForPreview();
    }
    // A timeout returns from this function only; queue and the test that called it go on with the
    // failure noted.
    void waitForPreview() { ASSERT_TRUE(test::waitForSettledPreview(*state)); }
    QUuid idAt(int index) const { return state->fileQueue().files().at(std::size_t(index)).id; }
    // The indexes become a set, so their order is lost: {2, 1} selects the same as {1, 2}.
    void select(std::initializer_list<int> indexes) {
        QSet<QUuid> selection;
        for (const int index : indexes)
            selection.insert(idAt(index));
        state->fileQueue().setSelection(selection);
    }

    // Opens the window "preview"; its content holds the keyboard.
    ui::CompareWindow& open() {
        // Waits for the window to be active, not just visible, because keyboard focus depends on
        // it. The reference returned needs the window to hold a CompareWindow.
        QWidget* window = windows.openWindow(QStringLiteral("preview"));
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        return *compare();
    }
    QWidget* window() const { return windows.window(QStringLiteral("preview")); }
    // Null while the registry has no such window, so a test can ask before anything was opened.
    ui::CompareWindow* compare() const {
        return window() ? window()->findChild<ui::CompareWindow*>() : nullptr;
    }
    ComparePreview& preview() const { return state->comparePreview(); }
    // The phase stays ready while a shown result is being replaced, so isUpdating must be false
    // too; otherwise a wait after a step change would end on the old result.
    bool isReady() const {
        return preview().phase() == ComparePreview::Phase::ready() && !preview().isUpdating();
    }

    const std::filesystem::path folder = makeTempFolder();
    const std::filesystem::path temporary = makeTempFolder();
    // Declared before the windows and so destroyed after them: their factory refers to this state.
    std::unique_ptr<AppState> state;
    ui::WindowRegistry windows;
};

// A key press sent to the widget; whether something took it.
inline bool pressKey(QWidget& widget, Qt::Key key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    // Qt makes events accepted, so the flag is cleared first; what is returned then tells of a
    // handler that took the key. The release is sent too but does not count.
    press.setAccepted(false);
    QApplication::sendEvent(&widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(&widget, &release);
    return press.isAccepted();
}

// A left-button drag by hand-made events, in steps of whole points.
inline void drag(QWidget& widget, QPoint from, QPoint to, int steps = 4) {
    // As in Qt's own events, a move names no button of its own and only lists the held one, while
    // the release names the left button with none held any more.
    auto send = [&widget](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(at), widget.mapToGlobal(QPointF(at)),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(&widget, &event);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    // Multiplied before dividing, because QPoint rounds its quotient: a drag of 30 in 4 steps ends
    // on 30 × 4 ÷ 4 = 30, where 30 ÷ 4 rounded to 8 and taken 4 times would reach 32. The last
    // move therefore lands exactly on the target, which may lie outside the widget.
    for (int step = 1; step <= steps; ++step)
        send(QEvent::MouseMove, from + (to - from) * step / steps, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::NoButton);
}

} // namespace quorvelle::test
