#pragma once

#include "execution/process/ProcessRunning.h"

#include <chrono>

namespace quorvelle {

// Runs programs as child processes on POSIX: exact argv and environment, stdin from /dev/null, the
// child in its own process group, killed if this program dies first. A stop request sends SIGTERM to
// the group and SIGKILL after the grace period, so a run always ends.
class ProcessRunner final : public ProcessRunning {
public:
    static constexpr std::chrono::milliseconds defaultGracePeriod{5000};

    explicit ProcessRunner(std::chrono::milliseconds gracePeriod = defaultGracePeriod)
        : m_gracePeriod(gracePeriod) {}

    // The output handler is called on the calling thread, once per chunk read; a UTF-8 sequence
    // split across reads is held back and delivered whole with the next chunk.
    std::expected<ProcessResult, ProcessRunnerError> run(const ToolInvocation& invocation,
                                                         std::stop_token stopToken,
                                                         OutputHandler outputHandler = {}) override;

private:
    std::chrono::milliseconds m_gracePeriod;
};

} // namespace quorvelle
