/*
 * Builds the menu of recent Recipes and opens it below an anchor widget when the app state asks
 * for it. The request is a flag in the state: a change of it, or the anchor or its window being
 * shown or activated, schedules a delayed look. That look either leaves the flag set, to be tried
 * again on a later event, or clears it and goes on to open the menu.
 */
#include "ui/recipes/RecentRecipesMenu.h"

#include "core/text/ShownNames.h"
#include "state/AppState.h"
#include "state/recipes/RecipeState.h"
#include "ui/kit/Icons.h"
#include "ui/kit/UngrabbedPopup.h"
#include "ui/mainwindow/MainWindowRegistry.h"
#include "ui/recipes/RecentRecipeItems.h"
#include "ui/recipes/RecipeSheetParts.h"

#include <QEvent>
#include <QMenu>
#include <QTimer>
#include <QWidget>

namespace quorvelle::ui {

QMenu* RecentRecipesMenu::makeMenu(AppState& appState, QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("recentRecipesMenu"));
    menu->setToolTipsVisible(true);
    const std::vector<RecentRecipeItem> items = recentRecipeItems(appState.recipeState());
    // With no recent Recipes the heading and separator are left out too, and Browse is the only
    // item.
    if (!items.empty()) {
        menu->addSection(recentRecipesHeading());
        for (const RecentRecipeItem& item : items) {
            QAction* action = menu->addAction(menuItemText(shownName(item.name)));
            action->setObjectName(QStringLiteral("recentRecipe"));
            action->setData(item.id);
            if (item.mark == RecentRecipeItem::Mark::loaded) {
                action->setCheckable(true);
                action->setChecked(true);
            } else if (item.mark == RecentRecipeItem::Mark::notFullyCompatible) {
                action->setIcon(symbolIcon(QStringLiteral("exclamationmark.triangle")));
                action->setToolTip(notFullyCompatibleDescription());
                action->setStatusTip(notFullyCompatibleDescription());
            }
            // The id is captured by value, since the items are gone once the menu is built.
            QObject::connect(action, &QAction::triggered, &appState, [&appState, id = item.id] {
                appState.requestRecipeSwitch(RecipeSwitchDestination::recipe(id));
            });
        }
        menu->addSeparator();
    }
    QAction* browse = menu->addAction(browseRecipesTitle());
    browse->setObjectName(QStringLiteral("browseRecipes"));
    QObject::connect(browse, &QAction::triggered, &appState,
                     [&appState] { appState.setLibraryTab(LibraryTab::recipes); });
    return menu;
}

// Being a child of the anchor, this object goes when the anchor does. The look scheduled at the
// end picks up a request made before the anchor existed, for which no change signal will come.
RecentRecipesMenuAnchor::RecentRecipesMenuAnchor(AppState& appState, QWidget& anchor)
    : QObject(&anchor), m_appState(appState), m_anchor(anchor) {
    connect(&appState, &AppState::isRecentRecipesMenuRequestedChanged, this,
            &RecentRecipesMenuAnchor::schedule);
    m_anchor.installEventFilter(this);
    watchWindow();
    schedule();
}

bool RecentRecipesMenuAnchor::eventFilter(QObject* watched, QEvent* event) {
    // Shown in a window, or that window becoming the active one: a waiting request may be taken now.
    if (watched == &m_anchor && (event->type() == QEvent::Show || event->type() == QEvent::ParentChange)) {
        watchWindow();
        schedule();
    } else if (watched == m_watchedWindow && event->type() == QEvent::WindowActivate) {
        schedule();
    }
    return QObject::eventFilter(watched, event);
}

void RecentRecipesMenuAnchor::watchWindow() {
    QWidget* window = m_anchor.window();
    if (window == m_watchedWindow)
        return;
    if (m_watchedWindow)
        m_watchedWindow->removeEventFilter(this);
    m_watchedWindow = window;
    if (window && window != &m_anchor)
        window->installEventFilter(this);
}

void RecentRecipesMenuAnchor::schedule() {
    if (!m_appState.isRecentRecipesMenuRequested())
        return;
    // Every update schedules a look; the first that takes the request clears it, the others find it off.
    QTimer::singleShot(delay, this, &RecentRecipesMenuAnchor::popUpMenu);
}

void RecentRecipesMenuAnchor::popUpMenu() {
    if (!m_appState.isRecentRecipesMenuRequested())
        return;
    QWidget* window = m_anchor.window();
    // A hidden anchor leaves the request set; its next Show event schedules another look.
    if (!window || !m_anchor.isVisible())
        return;
    if (!window->isActiveWindow()) {
        // An inactive window may still open the menu if it is the only candidate. With two main
        // windows visible and neither active, the count is 2 and the request stays until one is
        // activated. Without a registry, only the anchor's own window is counted.
        const qsizetype shown =
            m_mainWindows ? m_mainWindows->visibleMainWindows().size() : (window->isVisible() ? 1 : 0);
        // Several main windows and none of them active: which one was meant is unknown, so it waits.
        if (shown != 1)
            return;
    }
    // Cleared before the check for a run or install, so a request made during one is dropped and
    // does not open a menu when the work ends.
    m_appState.setRecentRecipesMenuRequested(false);
    if (m_appState.isRunOrInstallUnderWay())
        return;
    if (m_menu)
        m_menu->close();
    QMenu* menu = RecentRecipesMenu::makeMenu(m_appState, &m_anchor);
    // Each request builds a new menu to get current names and marks. Without deletion on close,
    // the old ones would pile up as children of the anchor.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Asked for from outside, with no press of the user's in the window.
    if (menusNeedAPressToGrab())
        attachWithoutGrab(*menu);
    m_menu = menu;
    // The menu's top-left corner 2 points below the anchor's bottom-left one.
    menu->popup(m_anchor.mapToGlobal(QPoint(0, m_anchor.height() + 2)));
}

} // namespace quorvelle::ui
