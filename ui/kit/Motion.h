#pragma once

#include <QEasingCurve>

namespace quorvelle::ui {

// How views animate. One app-wide "Reduce Motion" flag (off by default): when on, every change is
// applied at once. Tests turn it on so what they see never depends on timing.
namespace Motion {

bool isReduced();
void setReduced(bool reduced);

// Hover highlights and dimming: 0.12 s, easing out.
inline constexpr int hoverDurationMs = 120;
QEasingCurve hoverCurve();

// Reordering steps: a spring with a 0.2 s response and a damping fraction of 0.85, run over the time
// it takes to settle.
inline constexpr int springDurationMs = 300;
QEasingCurve springCurve();
// The spring's position at a fraction of springDurationMs: 0 at the start, 1 at the end, overshooting
// a little on the way.
double springProgress(double fraction);

} // namespace Motion

} // namespace quorvelle::ui
