#pragma once

#include "ScriptedServices.h"
#include "UiTesting.h"
#include "core/services/UserDefaults.h"
#include "execution/process/ProcessRunner.h"
#include "homebrew/HomebrewManager.h"
#include "state/preview/PreviewState.h"
#include "state/run/RunState.h"
#include "state/settings/AppSettings.h"
#include "state/tools/ToolState.h"
#include "support/BrewSandbox.h"
#include "support/Fixtures.h"
#include "support/QtPrinters.h"
#include "support/TestEnvironment.h"
#include "ui/tools/ToolSetupSources.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <memory>

namespace quorvelle::test {

// The state objects the tool setup reads, real and fresh: the tool state over the sandbox's brew, or
// over a place with no brew at all when there is no sandbox, and over the system search given (none
// by default) with the timings given; a preview and a run of their own.
class ToolSetupWorld {
public:
    explicit ToolSetupWorld(const BrewSandbox* sandbox, ExecutionEngine::FileProcessor processFile = {},
                            SystemToolSearch systemSearch = {}, StateTimings timings = {})
        : defaults(freshDefaults())
        , tools(HomebrewManager::create(
                    std::make_shared<ProcessRunner>(), defaults,
                    {sandbox ? sandbox->brewPath() : toQString(makeTempFolder() / "bin" / "brew")}),
                nullptr, std::move(systemSearch), timings)
        , preview(quickPreview())
        , run(defaults, std::make_shared<ProcessRunner>(), {}, std::move(processFile))
        , settings(defaults) {}

    ui::ToolSetupSources sources() { return {tools, preview, run, settings}; }

    // Runs the event loop until the refresh has ended.
    bool refreshed() {
        bool done = false;
        tools.refresh([&done] { done = true; });
        return QTest::qWaitFor([&done] { return done; }, 60000);
    }

    std::shared_ptr<UserDefaults> defaults;
    ToolState tools;
    PreviewState preview;
    RunState run;
    AppSettings settings;
    ScriptedServices services;

private:
    static StateTimings quickPreview() {
        StateTimings timings;
        timings.previewPause = std::chrono::milliseconds(1);
        return timings;
    }
};

// A real AppState whose Homebrew is the sandbox's brew, or none at all, and whose system tools are
// those the search finds (none by default).
inline std::unique_ptr<AppState> makeAppStateOver(const BrewSandbox* sandbox,
                                                  SystemToolSearch systemSearch = {}) {
    AppStateEnvironment environment;
    environment.defaults = freshDefaults();
    environment.timings.previewPause = std::chrono::milliseconds(10);
    environment.temporaryFolder = makeTempFolder();
    environment.recipeFolder = makeTempFolder();
    environment.homebrewCandidates = {sandbox ? sandbox->brewPath()
                                              : toQString(makeTempFolder() / "bin" / "brew")};
    environment.systemToolSearch = std::move(systemSearch);
    return std::make_unique<AppState>(std::move(environment));
}

// The shown alert of that object name among the parent's children, or null.
inline QMessageBox* shownAlert(QWidget& parent, const QString& name) {
    return qobject_cast<QMessageBox*>(shownDialog(parent, name));
}

inline QPushButton* alertButton(QMessageBox& alert, const char* name) {
    return alert.findChild<QPushButton*>(QString::fromLatin1(name));
}

} // namespace quorvelle::test

// Runs the event loop until the condition holds (at most 30 s), then checks it.
#define EXPECT_SOON(condition)                                                                               \
    EXPECT_TRUE(QTest::qWaitFor([&] { return bool(condition); }, 30000)) << #condition
#define ASSERT_SOON(condition)                                                                               \
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(condition); }, 30000)) << #condition
