#pragma once

#include "core/steps/ActionCategory.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace quorvelle {

struct FileKind;

// The families of the step library and of the Recipe groups, in their fixed order.
enum class StepFamily { images, pdf, video, audio, anyFile };

inline constexpr std::array<StepFamily, 5> allStepFamilies = {
    StepFamily::images, StepFamily::pdf, StepFamily::video, StepFamily::audio, StepFamily::anyFile};

QString toRaw(StepFamily family);
std::optional<StepFamily> stepFamilyFromRaw(const QString& raw);

// The family a library category belongs to.
StepFamily stepFamily(ActionCategory category);
// The family a file of this kind belongs to; none for files that only renaming handles.
std::optional<StepFamily> stepFamily(const FileKind& kind);

// Per family that has any, the registry's kind ids in the canonical pipeline order (strip metadata
// before optimize image, unlike the registry order).
std::vector<std::pair<StepFamily, QStringList>> groupedDefinitionIDs();

} // namespace quorvelle
