#pragma once

#include <mutex>

namespace quorvelle {

// Lets a progress fraction through only when its whole percent exceeds every one let through before,
// so at most 101 events reach the run state however often the tool reports.
class ProgressThrottle {
public:
    bool shouldEmit(double fraction);

private:
    std::mutex lock_;
    int lastPercent_ = -1;
};

} // namespace quorvelle
