/*
 * Compares and updates the last percent under one lock, so two threads cannot both pass the same
 * percent.
 */
#include "execution/engine/ProgressThrottle.h"

#include <algorithm>
#include <cmath>

namespace quorvelle {

bool ProgressThrottle::shouldEmit(double fraction) {
    // NaN would pass through clamp, and casting it to int is undefined.
    if (!std::isfinite(fraction))
        return false;
    const int percent = static_cast<int>(std::floor(std::clamp(fraction, 0.0, 1.0) * 100));
    std::lock_guard guard(m_lock);
    if (percent <= m_lastPercent)
        return false;
    m_lastPercent = percent;
    return true;
}

} // namespace quorvelle
