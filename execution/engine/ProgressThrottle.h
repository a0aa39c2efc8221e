#pragma once

#include <mutex>

namespace quorvelle {

// Lets a progress fraction through only when its whole percent exceeds every one let through before,
// so at most 101 events reach the run state however often the tool reports.
class ProgressThrottle {
public:
    bool shouldEmit(double fraction);

private:
    std::mutex m_lock;
    int m_lastPercent = -1;
};

} // namespace quorvelle
