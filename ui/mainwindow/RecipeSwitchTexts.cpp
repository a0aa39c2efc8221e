/*
 * Chooses the recipe switch question's texts from whether a recipe is loaded and whether it is
 * built in.
 */
#include "ui/mainwindow/RecipeSwitchTexts.h"

#include "core/text/ShownNames.h"
#include "recipes/BuiltInRecipes.h"

#include <QCoreApplication>

namespace quorvelle::ui {

RecipeSwitchTexts recipeSwitchTexts(const std::optional<Recipe>& loadedRecipe) {
    const QString saveAsRecipe = QCoreApplication::translate("RecipeSwitchDialog", "Save as Recipe…");
    if (!loadedRecipe)
        return {QStringLiteral("Save these steps as a Recipe?"),
                QStringLiteral("These steps aren't saved as a Recipe yet."), saveAsRecipe, false};
    const bool builtIn = BuiltInRecipes::isBuiltIn(loadedRecipe->id);
    // The flag must agree with the button's label, since MainWindowView picks the answer from it:
    // a built-in recipe gives false and saves as a new one, another gives true and saves in place.
    return {QStringLiteral("Save changes to \u201C%1\u201D?").arg(shownName(loadedRecipe->name)),
            QStringLiteral("Your steps have changed since this Recipe was last saved."),
            builtIn ? saveAsRecipe : QCoreApplication::translate("RecipeSwitchDialog", "Save and Continue"),
            !builtIn};
}

} // namespace quorvelle::ui
