#pragma once

#include "recipes/OpenedRecipe.h"

#include <QString>
#include <cstddef>

namespace quorvelle {

// How a Recipe file under review relates to the Recipes the user already has.
struct RecipeImportConflict {
    enum class Kind {
        none,                        // no Recipe has its id, no user Recipe has its steps
        sameIDIdenticalContent,      // a Recipe with its id has equal steps and an equal name
        sameIDDifferentContent,      // a Recipe with its id differs, or cannot be opened
        identicalContentDifferentID, // another user Recipe has equal steps
    };
    Kind kind = Kind::none;
    QString existingName; // the colliding Recipe's name as its row shows it; empty for none

    friend bool operator==(const RecipeImportConflict&, const RecipeImportConflict&) = default;
};

// A Recipe file read and compared with the library, waiting for the user's review.
struct RecipeImportEvaluation {
    OpenedRecipe opened;
    RecipeImportConflict conflict;

    friend bool operator==(const RecipeImportEvaluation&, const RecipeImportEvaluation&) = default;
};

// A Recipe file opened from outside that could not be read: its name as the user sees it and why.
struct RejectedRecipeFile {
    QString fileName; // the last component of the path
    QString reason;   // the reader's sentence

    friend bool operator==(const RejectedRecipeFile&, const RejectedRecipeFile&) = default;
};

// The user's choice in the review.
enum class RecipeImportResolution { useExisting, replaceExisting, importAsCopy, importAsIs };

std::size_t qHash(const RecipeImportConflict& conflict, std::size_t seed = 0);
std::size_t qHash(const RecipeImportEvaluation& evaluation, std::size_t seed = 0);

} // namespace quorvelle
