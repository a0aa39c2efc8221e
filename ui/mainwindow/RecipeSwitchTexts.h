#pragma once

#include "recipes/Recipe.h"

#include <QString>
#include <optional>

namespace quorvelle::ui {

// What the save-or-discard question says before a switch, read from the loaded Recipe.
struct RecipeSwitchTexts {
    QString title;
    QString message;
    QString firstButton;
    // The first button saves into the loaded Recipe ("Save and Continue"); otherwise it opens the
    // save sheet for a new Recipe ("Save as Recipe…").
    bool firstButtonSavesLoadedRecipe = false;

    friend bool operator==(const RecipeSwitchTexts&, const RecipeSwitchTexts&) = default;
};

RecipeSwitchTexts recipeSwitchTexts(const std::optional<Recipe>& loadedRecipe);

} // namespace quorvelle::ui
