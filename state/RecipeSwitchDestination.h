#pragma once

#include <QUuid>
#include <variant>

namespace quorvelle {

// Where a Recipe switch leads: a Recipe of the library, or a new untitled set of steps.
struct RecipeSwitchDestination {
    struct ToRecipe {
        QUuid id;
        friend bool operator==(const ToRecipe&, const ToRecipe&) = default;
    };
    struct Untitled {
        bool clearPipeline = false; // whether the steps are emptied
        friend bool operator==(const Untitled&, const Untitled&) = default;
    };
    std::variant<ToRecipe, Untitled> value;

    static RecipeSwitchDestination recipe(const QUuid& id) { return {ToRecipe{id}}; }
    static RecipeSwitchDestination untitled(bool clearPipeline) { return {Untitled{clearPipeline}}; }

    friend bool operator==(const RecipeSwitchDestination&, const RecipeSwitchDestination&) = default;
};

} // namespace quorvelle
