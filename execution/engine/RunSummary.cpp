/*
 * Words a run's savings as a whole percent of the original bytes, rounded down.
 */
#include "execution/engine/RunSummary.h"

#include <cmath>

namespace quorvelle {

std::optional<QString> RunSummary::savingsText() const {
    const std::int64_t saved = originalBytes - outputBytes;
    if (saved < 1 || originalBytes < 1)
        return std::nullopt;
    const auto percent =
        static_cast<int>(std::floor(static_cast<double>(saved) / static_cast<double>(originalBytes) * 100));
    // Saving 5 of 1000 bytes is 0.5%, which floors to 0 although something was saved.
    if (percent == 0)
        return QString("under 1% smaller");
    return QString::number(percent) + "% smaller";
}

} // namespace quorvelle
