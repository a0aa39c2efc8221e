#include "core/text/ProgressPercent.h"

#include <algorithm>
#include <cmath>

namespace quorvelle {

int progressPercent(double fraction) {
    if (!std::isfinite(fraction))
        return fraction > 0 ? 100 : 1;
    if (fraction <= 0.01)
        return 1;
    // std::round rounds halves away from zero; the value is within (1, 100] here.
    return static_cast<int>(std::round(std::min(fraction, 1.0) * 100.0));
}

} // namespace quorvelle
