#pragma once

#include <QString>
#include <array>
#include <optional>

namespace quorvelle {

// The families of the step library and of the Recipe groups, in their fixed order.
enum class StepFamily { images, pdf, video, audio, anyFile };

inline constexpr std::array<StepFamily, 5> allStepFamilies = {
    StepFamily::images, StepFamily::pdf, StepFamily::video, StepFamily::audio, StepFamily::anyFile};

QString toRaw(StepFamily family);
std::optional<StepFamily> stepFamilyFromRaw(const QString& raw);

} // namespace quorvelle
