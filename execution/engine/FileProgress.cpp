/*
 * Turns a fraction of work done and its start time into a short progress text, estimating the time
 * left as if the rest goes on at the average pace so far.
 */
#include "execution/engine/FileProgress.h"

#include "core/text/LocaleNumbers.h"

#include <algorithm>
#include <cmath>

namespace quorvelle {

QString FileProgress::percentText() const {
    const double clamped = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
    // Rounded down, so 0.999 gives 99% and 100% appears only once the fraction reaches 1.
    return numberText(static_cast<int>(std::floor(clamped * 100))) + "%";
}

QString FileProgress::statusText(const QDateTime& now) const {
    if (fraction >= 0.05 && fraction < 1) {
        const double elapsed = static_cast<double>(startedAt.msecsTo(now)) / 1000.0;
        if (elapsed >= 2) {
            // At 25% after 30 seconds: 0.75 * 30 / 0.25 = 90 seconds, which becomes "about 2 min
            // left".
            const double remaining = (1 - fraction) * elapsed / fraction;
            return percentText() + " · " + timeLeftText(remaining);
        }
    }
    return percentText();
}

QString FileProgress::timeLeftText(double seconds) {
    // Written as a negation so that NaN ends here too.
    if (!(seconds >= 60))
        return "under a minute left";
    // Capped so an absurd estimate cannot overflow the integer minutes.
    const auto minutes = static_cast<long long>(std::round(std::min(seconds, 1e12) / 60));
    if (minutes <= 59)
        return QString("about %1 min left").arg(minutes);
    const long long hours = minutes / 60;
    const long long rest = minutes % 60;
    if (rest > 0)
        return QString("about %1 hr %2 min left").arg(hours).arg(rest);
    return QString("about %1 hr left").arg(hours);
}

} // namespace quorvelle
