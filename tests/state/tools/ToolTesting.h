#pragma once

#include "StateTesting.h"
#include "execution/process/ProcessRunner.h"
#include "homebrew/HomebrewManager.h"
#include "state/tools/ToolState.h"
#include "support/BrewSandbox.h"

#include <QSignalSpy>
#include <functional>
#include <memory>
#include <ostream>

namespace quorvelle {
inline void PrintTo(const ToolDisplayState& state, std::ostream* stream) {
    *stream << "display state " << static_cast<int>(state.kind) << " " << state.message.toStdString() << " "
            << state.dependents.join(", ").toStdString();
}
} // namespace quorvelle

namespace quorvelle::test {

// A manager whose one standard place is the sandbox's brew.
inline std::shared_ptr<HomebrewManager> managerOver(const BrewSandbox& sandbox,
                                                    std::shared_ptr<ProcessRunning> runner = nullptr,
                                                    std::shared_ptr<UserDefaults> defaults = nullptr) {
    return HomebrewManager::create(runner ? std::move(runner) : std::make_shared<ProcessRunner>(),
                                   defaults ? std::move(defaults) : freshDefaults(), {sandbox.brewPath()});
}

// Starts an asynchronous call and runs the event loop until its callback has run (bounded, so a fault
// fails the test instead of hanging it).
inline bool finishes(const std::function<void(ToolState::Done)>& call) {
    bool done = false;
    call([&done] { done = true; });
    return QTest::qWaitFor([&done] { return done; }, 60000);
}

inline bool refreshed(ToolState& state) {
    return finishes([&state](ToolState::Done done) { state.refresh(std::move(done)); });
}

} // namespace quorvelle::test
