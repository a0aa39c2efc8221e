#pragma once

#include "execution/process/ProcessRunner.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace quorvelle::test {

// The real runner, except that while `hold` is set the engine's tool runs wait (until stopped): a run
// that stays under way as long as the test needs, which no real tool can be made to do on cue.
class HoldingRunner final : public ProcessRunning {
public:
    std::expected<ProcessResult, ProcessRunnerError>
    run(const ToolInvocation& invocation, std::stop_token stop, OutputHandler handler = {}) override {
        if (hold && !invocation.executableURL.endsWith(QLatin1String("/brew"))) {
            while (hold && !stop.stop_requested())
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            if (stop.stop_requested())
                return std::unexpected(ProcessRunnerError{ProcessRunnerError::Kind::cancelled, {}});
        }
        return m_runner.run(invocation, stop, std::move(handler));
    }
    std::atomic<bool> hold = false;

private:
    ProcessRunner m_runner;
};

} // namespace quorvelle::test
