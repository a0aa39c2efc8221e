#pragma once

#include "homebrew/HomebrewManager.h"
#include "state/jobs/BackgroundJobs.h"

#include <functional>

namespace quorvelle {

// Follows a formula operation's event stream off the GUI thread: every piece of output reaches
// `onEvent` on the GUI thread in order, then `onCompletion` with how brew ended. Stopping the job
// cancels the stream, which ends the running brew.
JobHandle followHomebrewOperation(BackgroundJobs& jobs, HomebrewManager::Operation operation,
                                  std::function<void(HomebrewEvent&&)> onEvent,
                                  std::function<void(HomebrewEventStream::Completion&&)> onCompletion);

} // namespace quorvelle
