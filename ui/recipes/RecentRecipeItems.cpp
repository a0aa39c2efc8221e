/*
 * Turns the Recipe state's recent summaries into the short, marked list that menus show, and
 * supplies the texts that go with it. The order of the summaries is kept.
 */
#include "ui/recipes/RecentRecipeItems.h"

#include "state/recipes/RecipeState.h"

namespace quorvelle::ui {

std::vector<RecentRecipeItem> recentRecipeItems(const RecipeState& recipes) {
    const std::optional<Recipe>& loaded = recipes.loadedRecipe();
    std::vector<RecentRecipeItem> items;
    for (const RecipeSummary& summary : recipes.recentSummaries()) {
        if (items.size() == mostRecentRecipesInMenus)
            break;
        RecentRecipeItem item{summary.id, summary.name, RecentRecipeItem::Mark::none};
        // Being loaded is tested first and wins: a loaded Recipe with two unknown actions is
        // marked loaded, while the same one not loaded is marked notFullyCompatible.
        if (loaded && loaded->id == summary.id)
            item.mark = RecentRecipeItem::Mark::loaded;
        else if (summary.unknownActionCount > 0 || summary.invalidActionCount > 0)
            item.mark = RecentRecipeItem::Mark::notFullyCompatible;
        items.push_back(std::move(item));
    }
    return items;
}

QString recentRecipesHeading() {
    return QStringLiteral("Recent");
}

QString browseRecipesTitle() {
    return QStringLiteral("Browse Recipes…");
}

QString notFullyCompatibleDescription() {
    return QStringLiteral("Not fully compatible");
}

} // namespace quorvelle::ui
