/*
 * Shows the loaded Recipe's title on a flat button and opens a menu of the commands that save,
 * switch, import and manage Recipes. Changes of Recipe, steps, run or install all arrive at
 * refresh(), which updates the title, tooltip and enabled state at once but only marks the menu
 * stale. The items are made again later, by a queued call or just before the menu opens, whichever
 * comes first. Painting, eliding, the tooltip and the size hints all work from m_title and the
 * same spacing constants, so these have to change together.
 */
#include "ui/recipes/RecipePickerMenu.h"

#include "core/text/ShownNames.h"
#include "recipes/BuiltInRecipes.h"
#include "state/AppState.h"
#include "state/recipes/RecipeState.h"
#include "state/run/RunState.h"
#include "state/steps/PipelineState.h"
#include "state/tools/ToolInstallFlow.h"
#include "ui/kit/ElidedText.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Mnemonics.h"
#include "ui/recipes/RecentRecipeItems.h"
#include "ui/recipes/RecentRecipesMenu.h"
#include "ui/recipes/RecipeFilePanels.h"
#include "ui/recipes/RecipeSheetParts.h"

#include <QMenu>
#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace quorvelle::ui {

namespace {

// Three paddings and the mark add 3 * 4 + 8 = 20 pixels to the title: one padding before it, one
// between it and the mark, and one after the mark.
constexpr int horizontalPadding = 4;
constexpr int indicatorSide = 8;

} // namespace

RecipePickerMenu::RecipePickerMenu(AppState& appState, UiServices services, QWidget* parent)
    : QToolButton(parent)
    , m_appState(appState)
    , m_services(services)
    , m_menu(new QMenu(this))
    , m_recentAnchor(new RecentRecipesMenuAnchor(appState, *this)) {
    setObjectName(QStringLiteral("recipePickerMenu"));
    setAutoRaise(true);
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_menu->setObjectName(QStringLiteral("recipePickerItems"));
    // QMenu hides its items' tooltips by default, and the compatibility warning on recent Recipes
    // is told in one.
    m_menu->setToolTipsVisible(true);
    setMenu(m_menu);

    // The braced list deduces a single pointer type, so a signal added to it must have the same
    // signature as the others.
    RecipeState& recipes = appState.recipeState();
    for (auto signal :
         {&RecipeState::loadedRecipeChanged, &RecipeState::listingChanged, &RecipeState::recentIDsChanged})
        connect(&recipes, signal, this, &RecipePickerMenu::refresh);
    connect(&appState.pipelineState(), &PipelineState::pipelineChanged, this, &RecipePickerMenu::refresh);
    // The run and install phases matter here because refresh() disables the button while either is
    // under way.
    connect(&appState.runState(), &RunState::phaseChanged, this, &RecipePickerMenu::refresh);
    connect(&appState.installFlow(), &ToolInstallFlow::phaseChanged, this, &RecipePickerMenu::refresh);
    // Items are made again just before the menu opens, whatever changed since.
    connect(m_menu, &QMenu::aboutToShow, this, &RecipePickerMenu::rebuildMenuIfStale);
    refresh();
}

RecipePickerMenu::~RecipePickerMenu() = default;

void RecipePickerMenu::refresh() {
    // sliced() needs the title to be at least as long as the loaded name. With a name of 4
    // characters, the first 4 are replaced by the shown form and whatever follows them is kept.
    m_title = m_appState.recipeState().pickerTitle();
    // The title starts with the loaded Recipe's name.
    if (const std::optional<Recipe>& loaded = m_appState.recipeState().loadedRecipe())
        m_title = shownName(loaded->name) + m_title.sliced(loaded->name.size());
    // The button's text would turn an "&" of a name into a keyboard mnemonic.
    setText(menuItemText(m_title));
    setAccessibleName(QStringLiteral("Recipe: ") + m_title);
    updateToolTip();
    // Opened neither during a run nor while missing tools are installed before one.
    setEnabled(!m_appState.isRunOrInstallUnderWay());
    update();
    // Once per turn, and never under an item that is still reporting its trigger.
    if (m_menuStale)
        return;
    m_menuStale = true;
    // Several changes in one turn queue a single rebuild. If the menu opens before it runs,
    // aboutToShow does the work and the queued call finds nothing stale. Qt drops the call if the
    // button is destroyed first.
    QMetaObject::invokeMethod(this, &RecipePickerMenu::rebuildMenuIfStale, Qt::QueuedConnection);
}

void RecipePickerMenu::rebuildMenuIfStale() {
    if (!m_menuStale)
        return;
    // Cleared before the rebuild, so that a change signalled during it queues another one.
    m_menuStale = false;
    rebuildMenu();
}

// Clearing the menu deletes the actions it owns, so no pointer to an item may be kept across a
// rebuild. The handlers run long after this method returns: they capture the state objects by
// reference, but copy a recent item's id.
void RecipePickerMenu::rebuildMenu() {
    AppState& state = m_appState;
    RecipeState& recipes = state.recipeState();
    const std::optional<Recipe>& loaded = recipes.loadedRecipe();
    const bool hasSteps = !state.pipelineState().pipeline().actions.empty();
    const bool unsaved = recipes.hasUnsavedChanges();
    // False for a built-in Recipe, so Save Recipe stays enabled for one even without changes. A
    // loaded Recipe that is not built in disables it until something changes.
    const bool loadedUserRecipe = loaded && !BuiltInRecipes::isBuiltIn(loaded->id);

    m_menu->clear();
    const auto add = [this](const char* objectName, const QString& title, bool enabled, auto action) {
        QAction* item = m_menu->addAction(title);
        item->setObjectName(QLatin1String(objectName));
        item->setEnabled(enabled);
        connect(item, &QAction::triggered, this, action);
        return item;
    };

    // Saving in place needs changes; with nothing loaded there must be steps to save.
    add("saveRecipe", QStringLiteral("&Save Recipe"), (loaded || hasSteps) && !(loadedUserRecipe && !unsaved),
        [&state] { state.saveRecipe(); });
    add("saveRecipeAs", QStringLiteral("Save Recipe &As…"), hasSteps,
        [&state] { state.setRecipeSaveSheetPresented(true); });
    add("revertToSaved", QStringLiteral("&Revert to Saved"), unsaved,
        [&recipes] { recipes.revertToLoadedRecipe(); });
    m_menu->addSeparator();

    // With no recent Recipes the heading is left out too, and the browse item directly follows the
    // separator.
    const std::vector<RecentRecipeItem> recent = recentRecipeItems(recipes);
    if (!recent.empty()) {
        QAction* heading = m_menu->addAction(recentRecipesHeading());
        heading->setObjectName(QStringLiteral("recentHeading"));
        heading->setEnabled(false);
        for (const RecentRecipeItem& item : recent) {
            QAction* action =
                add("recentRecipe", menuItemText(shownName(item.name)), true, [&state, id = item.id] {
                    state.requestRecipeSwitch(RecipeSwitchDestination::recipe(id));
                });
            // All recent items share one object name; the id stored here tells them apart.
            action->setData(item.id);
            if (item.mark == RecentRecipeItem::Mark::loaded) {
                action->setIcon(symbolIcon(QStringLiteral("checkmark")));
            } else if (item.mark == RecentRecipeItem::Mark::notFullyCompatible) {
                action->setIcon(symbolIcon(QStringLiteral("exclamationmark.triangle")));
                action->setToolTip(notFullyCompatibleDescription());
            }
        }
    }
    add("browseRecipes", withMnemonic(browseRecipesTitle(), u'b'), true,
        [&state] { state.setLibraryTab(LibraryTab::recipes); });
    m_menu->addSeparator();

    add("newRecipe", QStringLiteral("&New Recipe"), true,
        [&state] { state.requestRecipeSwitch(RecipeSwitchDestination::untitled(true)); });
    add("importRecipe", QStringLiteral("&Import Recipe…"), true,
        [this] { presentRecipeImportPanel(m_appState, m_services.fileDialogs, window()); });
    add("manageRecipes", QStringLiteral("&Manage Recipes…"), true,
        [&state] { state.setRecipeManagerPresented(true); });
}

// The width decides whether the title is cut, so the tooltip has to be worked out again after each
// resize.
void RecipePickerMenu::resizeEvent(QResizeEvent* event) {
    QToolButton::resizeEvent(event);
    updateToolTip();
}

void RecipePickerMenu::updateToolTip() {
    const QString what = QStringLiteral("Switch, save, or manage Recipes");
    // A title cut short reads whole in the tooltip.
    setToolTip(displayedTitle() == m_title ? what : m_title + u'\n' + what);
}

// In a button 120 wide the title gets 120 - 4 - 16 = 100 pixels, the 16 being kept for the gap,
// the mark and the last padding.
QRect RecipePickerMenu::titleRect() const {
    return rect().adjusted(horizontalPadding, 0, -(2 * horizontalPadding + indicatorSide), 0);
}

QString RecipePickerMenu::displayedTitle() const {
    return elidedToFit(fontMetrics(), m_title, Qt::ElideMiddle, titleRect().width());
}

// Asks for just enough to show the title whole: a title 100 wide gives 120, from which titleRect()
// yields 100 again.
QSize RecipePickerMenu::sizeHint() const {
    const QSize hint = QToolButton::sizeHint();
    return {fontMetrics().horizontalAdvance(m_title) + 3 * horizontalPadding + indicatorSide, hint.height()};
}

// Room for about six average characters: at 7 pixels each, 6 * 7 + 20 = 62.
QSize RecipePickerMenu::minimumSizeHint() const {
    // A long name is shortened rather than widening the panel.
    return {fontMetrics().averageCharWidth() * 6 + 3 * horizontalPadding + indicatorSide,
            QToolButton::sizeHint().height()};
}

void RecipePickerMenu::paintEvent(QPaintEvent*) {
    // The title at the leading edge, shortened in the middle, and the pull-down mark after it.
    QStylePainter painter(this);
    // With text, icon and menu feature removed, the style draws only the button's own background
    // and frame. Otherwise its text and arrow would appear beneath the ones drawn below.
    QStyleOptionToolButton option;
    initStyleOption(&option);
    option.text.clear();
    option.icon = QIcon();
    option.features &= ~QStyleOptionToolButton::HasMenu;
    painter.drawComplexControl(QStyle::CC_ToolButton, option);
    const QString title = displayedTitle();
    // Drawn without the mnemonic flag, so an "&" in m_title shows as it is and needs no escaping
    // here.
    painter.drawItemText(titleRect(), Qt::AlignLeading | Qt::AlignVCenter, palette(), isEnabled(), title,
                         QPalette::ButtonText);
    // Measured on the elided text, so the mark follows what is actually drawn. In a button 120
    // wide, a title of 60 puts the mark at 4 + 60 + 4 = 68; one filling all 100 puts it at 108,
    // ending 4 before the edge.
    const int titleWidth = fontMetrics().horizontalAdvance(title);
    QStyleOption arrow;
    // Takes over the widget's state and palette, so the mark looks disabled along with the button.
    arrow.initFrom(this);
    arrow.rect = QRect(titleRect().left() + titleWidth + horizontalPadding, (height() - indicatorSide) / 2,
                       indicatorSide, indicatorSide);
    painter.drawPrimitive(QStyle::PE_IndicatorArrowDown, arrow);
}

} // namespace quorvelle::ui
