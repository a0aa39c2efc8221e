/*
 * Defines the groups of step kinds, a list for walking through them, and their conversion to and
 * from text.
 */
#pragma once

#include <QString>
#include <array>
#include <optional>

namespace quorvelle {

// The step library's groups.
enum class ActionCategory { images, metadata, documents, video, audio, naming };

// Kept by hand: a new case must be added here and the size raised.
inline constexpr std::array<ActionCategory, 6> allActionCategories = {
    ActionCategory::images, ActionCategory::metadata, ActionCategory::documents,
    ActionCategory::video,  ActionCategory::audio,    ActionCategory::naming};

QString toRaw(ActionCategory category);
std::optional<ActionCategory> actionCategoryFromRaw(const QString& raw);

} // namespace quorvelle
