/*
 * Shared helpers for tests that drive the Homebrew manager against a sandboxed brew. A test
 * usually starts with detectedManager, which builds a manager on its own defaults file, runs
 * detection and clears the sandbox's recorded runs, so that what is recorded afterwards belongs to
 * the test. Operation streams are then read to the end with drain, or one event at a time within a
 * time limit. A failed comparison of errors prints through PrintTo, which GoogleTest finds by the
 * argument's namespace, so it has to stay in quorvelle.
 */
#pragma once

#include "core/services/UserDefaults.h"
#include "execution/process/ProcessRunner.h"
#include "homebrew/HomebrewManager.h"
#include "support/BrewSandbox.h"
#include "support/QtPrinters.h"
#include "support/TestEnvironment.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <thread>
#include <typeinfo>

namespace quorvelle {
// Readable failure messages for error comparisons.
inline void PrintTo(const HomebrewError& error, std::ostream* stream) {
    // An alternative without a branch of its own still compiles and prints only its type name, in
    // whatever form the compiler gives it.
    std::visit(
        [stream](const auto& c) {
            using T = std::decay_t<decltype(c)>;
            // T has lost the const and the reference that `c` carries; with them, is_same_v would
            // match no branch.
            if constexpr (std::is_same_v<T, HomebrewError::CommandFailed>)
                *stream << "commandFailed(" << c.command.toStdString() << ", " << c.status << ", "
                        << c.stderrText.left(200).toStdString() << ")";
            else if constexpr (std::is_same_v<T, HomebrewError::DependentsExist>)
                *stream << "dependentsExist(" << c.formulae.join(", ").toStdString() << ")";
            else if constexpr (std::is_same_v<T, HomebrewError::UnexpectedOutput>)
                *stream << "unexpectedOutput(" << c.message.toStdString() << ")";
            else if constexpr (std::is_same_v<T, ProcessRunnerError>)
                *stream << "runner error " << static_cast<int>(c.kind) << " " << c.text.toStdString();
            else
                *stream << "case " << typeid(T).name();
        },
        error.value);
}
} // namespace quorvelle

namespace quorvelle::test {

// The real runner, counting the processes it was asked to start.
class CountingRunner : public ProcessRunning {
public:
    std::expected<ProcessResult, ProcessRunnerError>
    run(const ToolInvocation& invocation, std::stop_token stop, OutputHandler handler = {}) override {
        // Counted before delegating, so a process that fails to start counts too.
        ++runs;
        return m_runner.run(invocation, stop, std::move(handler));
    }
    std::atomic<int> runs = 0;

private:
    ProcessRunner m_runner;
};

inline std::shared_ptr<UserDefaults> makeDefaults() {
    return std::make_shared<UserDefaults>(
        QString::fromStdString((makeTempFolder() / "defaults.json").string()));
}

inline QStringList formulaeOf(std::initializer_list<ToolID> tools) {
    QStringList result;
    for (ToolID tool : tools)
        result.append(definition(tool).formula);
    return result;
}

inline QStringList allFormulae() {
    QStringList result;
    for (const ToolDefinition& entry : toolDefinitions())
        result.append(entry.formula);
    return result;
}

// A manager whose only standard place is the sandbox's brew, already detected.
inline std::shared_ptr<HomebrewManager> detectedManager(const BrewSandbox& sandbox,
                                                        std::shared_ptr<ProcessRunning> runner = nullptr) {
    // A null runner means a real ProcessRunner. A caller that passes its own keeps a shared handle
    // to it and can inspect it later.
    auto manager = HomebrewManager::create(runner ? runner : std::make_shared<ProcessRunner>(),
                                           makeDefaults(), {sandbox.brewPath()});
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one. After a failed detection the manager is still handed back.
    EXPECT_TRUE(manager->detectHomebrew().has_value());
    // This clears the sandbox's record only: whatever detection started through a CountingRunner
    // stays in its count, so compare against a value taken after this call.
    sandbox.clearRuns();
    return manager;
}

// Events keep their arrival order, and joined() adds no separator, so text split over several
// events reads as one piece.
struct DrainedStream {
    QStringList events;
    HomebrewEventStream::Completion completion;
    QString joined() const { return events.join(QString()); }
};

// Reads a stream to its end.
inline DrainedStream drain(HomebrewEventStream& stream) {
    DrainedStream result;
    // No time limit here, unlike waitForEvent: a stream that never ends blocks the test.
    while (auto event = stream.next())
        result.events.append(event->output);
    result.completion = stream.completion();
    return result;
}

// Waits (bounded, so a fault fails the test rather than hanging it) until the stream has an event.
inline std::optional<HomebrewEvent> waitForEvent(HomebrewEventStream& stream,
                                                 std::chrono::seconds limit = std::chrono::seconds(20)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (auto event = stream.tryNext())
            return event;
        // An event may arrive between the empty tryNext above and the finish, so a finished stream
        // is looked at once more before giving up.
        if (stream.isFinished())
            return stream.tryNext();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Timing out gives the same empty result as a stream that finished with nothing left.
    return std::nullopt;
}

template <class Condition>
bool eventually(Condition condition, std::chrono::seconds limit = std::chrono::seconds(20)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The condition is tested before the deadline, so it runs at least once even with a zero
    // limit, and once more after the last sleep. It is called repeatedly and is not interrupted if
    // it blocks.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

} // namespace quorvelle::test
