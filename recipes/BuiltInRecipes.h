#pragma once

#include "core/steps/StepFamily.h"
#include "recipes/Recipe.h"

#include <QDateTime>
#include <QString>
#include <QUuid>
#include <optional>
#include <vector>

namespace quorvelle {

struct BuiltInRecipeGroup {
    StepFamily family = StepFamily::images;
    std::vector<Recipe> recipes;

    friend bool operator==(const BuiltInRecipeGroup&, const BuiltInRecipeGroup&) = default;
};

// The sixteen read-only Recipes that ship with the application, built once on first use. They are
// never written to the library folder.
namespace BuiltInRecipes {

// Images, PDF, video and audio, in that order.
const std::vector<BuiltInRecipeGroup>& groups();

// The groups' Recipes joined in group order.
const std::vector<Recipe>& all();

std::optional<Recipe> recipe(const QUuid& id);
bool isBuiltIn(const QUuid& id);

// The symbol name shown with a built-in Recipe; empty for any other id.
QString iconName(const QUuid& id);

// The creation and update date of every built-in Recipe: 2026-01-01T00:00:00Z.
QDateTime date();

} // namespace BuiltInRecipes

} // namespace quorvelle
