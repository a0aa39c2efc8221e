/*
 * Holds the app-wide motion flag and makes the easing curves. The flag does not alter the curves:
 * whoever animates has to ask isReduced() first.
 */
#include "ui/kit/Motion.h"

#include <cmath>
#include <numbers>

namespace quorvelle::ui::Motion {

namespace {

bool reduced = false;

qreal springEasing(qreal fraction) {
    return springProgress(fraction);
}

} // namespace

bool isReduced() {
    return reduced;
}

void setReduced(bool on) {
    reduced = on;
}

QEasingCurve hoverCurve() {
    return QEasingCurve(QEasingCurve::OutQuad);
}

QEasingCurve springCurve() {
    QEasingCurve curve;
    curve.setCustomType(springEasing);
    return curve;
}

double springProgress(double fraction) {
    if (fraction <= 0.0)
        return 0.0;
    // Pinned to the end, as the formula is still about 0.0004 past 1 when the 300 ms are over.
    if (fraction >= 1.0)
        return 1.0;
    constexpr double response = 0.2;
    constexpr double damping = 0.85;
    const double natural = 2.0 * std::numbers::pi / response;
    const double decay = damping * natural;
    // Real and above zero only while damping is below 1; the sine term divides by it.
    const double damped = natural * std::sqrt(1.0 - damping * damping);
    const double t = fraction * springDurationMs / 1000.0;
    return 1.0 - std::exp(-decay * t) * (std::cos(damped * t) + decay / damped * std::sin(damped * t));
}

} // namespace quorvelle::ui::Motion
