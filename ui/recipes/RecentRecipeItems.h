#pragma once

#include <QString>
#include <QUuid>
#include <vector>

namespace quorvelle {
class RecipeState;
}

namespace quorvelle::ui {

// One recent Recipe as the Recipe menus list it.
struct RecentRecipeItem {
    enum class Mark { none, loaded, notFullyCompatible };
    QUuid id;
    QString name;
    // The loaded Recipe is checked, never warned about.
    Mark mark = Mark::none;
    friend bool operator==(const RecentRecipeItem&, const RecentRecipeItem&) = default;
};

inline constexpr std::size_t mostRecentRecipesInMenus = 5;

// The newest recent Recipes that are still listed, at most five.
std::vector<RecentRecipeItem> recentRecipeItems(const RecipeState& recipes);

// Texts both Recipe menus show.
QString recentRecipesHeading();
QString browseRecipesTitle();
QString notFullyCompatibleDescription();

} // namespace quorvelle::ui
