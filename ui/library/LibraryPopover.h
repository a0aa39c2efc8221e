#pragma once

#include "ui/library/LibraryModel.h"

#include <QPointer>
#include <QWidget>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace quorvelle {
class AppState;
}

namespace quorvelle::ui {

class LibraryChip;
class LibraryRow;
class LibrarySearchField;
class LibrarySymbol;
class OneLineLabel;

// The Library: the Steps and Recipes tabs, a column of filter chips, a search field, the list of
// entries in titled sections and a bar under it for the selected entry. The same view stands in the
// popup under the step panel's + button and in the detached Library window; it holds only the chosen
// chip, the search text and the selection, and reads everything else from the state.
class LibraryPopover final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LibraryPopover)

public:
    enum class Placement { popover, window };

    LibraryPopover(AppState& appState, Placement placement, QWidget* parent = nullptr,
                   Qt::WindowFlags flags = {});
    ~LibraryPopover() override;

    Placement placement() const { return m_placement; }

    // The tab shown: the window's own, or the one the popover was asked for (Steps when none).
    LibraryTab currentTab() const;
    void setCurrentTab(LibraryTab tab);

    // For files queued, For These Files; else All. No search, no selection.
    void resetToInitialState();
    // The other view's chip, search, selection and scroll position, on the tab this view shows.
    void takePlaceOf(const LibraryPopover& other);

    const LibraryFilter& filter() const { return m_filter; }
    void chooseChip(const LibraryFilter& filter);
    const QString& search() const { return m_search; }
    void setSearch(const QString& text);
    const std::optional<QString>& selectionID() const { return m_selectionID; }
    void select(const std::optional<QString>& entryID);

    // The entry the selection names, when it is visible.
    std::optional<LibraryEntry> selectedEntry() const;
    std::vector<LibraryEntry> visible() const;
    // A step kind that is in the steps and switched on.
    bool isAdded(const LibraryEntry& entry) const;
    // While a run or an install is under way the window's Library takes no input; the popover's always does.
    bool isBusy() const;

    void moveSelection(int offset);
    void activateSelection();
    void activate(LibraryEntry entry);
    // Closes the popover; the window stays.
    void cancel();
    // Escape in an empty search field: closes the popover or the window.
    void escape();

    LibrarySearchField* searchField() const { return m_searchField; }
    QToolButton* placementButton() const { return m_placementButton; }
    QPushButton* tabButton(LibraryTab tab) const;
    std::vector<LibraryChip*> chips() const;
    const std::vector<LibraryRow*>& rows() const { return m_rows; }
    LibraryRow* row(const QString& entryID) const;
    // The section headers shown, in order.
    QStringList sectionTitles() const;
    // The message shown when there is no section; empty while sections show.
    QString emptyMessage() const;
    QScrollArea* list() const { return m_list; }
    QStackedWidget* bottomBar() const { return m_bottomBar; }
    QLabel* stepBarName() const { return m_stepName; }
    QLabel* stepBarDetails() const { return m_stepDetails; }
    QLabel* stepBarExplanation() const { return m_stepExplanation; }
    QPushButton* addStepButton() const { return m_addStepButton; }
    QPushButton* importButton() const { return m_importButton; }
    QPushButton* manageButton() const { return m_manageButton; }
    OneLineLabel* recipeStepNames() const { return m_recipeStepNames; }
    QPushButton* useRecipeButton() const { return m_useRecipeButton; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::vector<LibrarySection> currentSections() const;
    void followTab();
    void rebuild();
    void rebuildChips();
    void rebuildList(const std::vector<LibrarySection>& sections);
    // Marks the selected row and fills the bars; the row is scrolled into view when asked, once the
    // list has the room the bar leaves it.
    void showSelection(bool scrollIntoView);
    void updateBars();
    void updateBusy();
    void importRecipe();
    void manageRecipes();

    AppState& m_appState;
    const Placement m_placement;
    // The receiver of every connection to the state, gone first when the view goes.
    QObject* m_stateConnections;
    LibraryFilter m_filter;
    QString m_search;
    std::optional<QString> m_selectionID;
    LibraryTab m_shownTab;

    QPushButton* m_stepsTab;
    QPushButton* m_recipesTab;
    LibrarySearchField* m_searchField;
    QToolButton* m_placementButton;
    QScrollArea* m_chipColumn;
    QScrollArea* m_list;
    QStackedWidget* m_bottomBar;
    QWidget* m_bottomBarDivider;
    std::vector<LibraryRow*> m_rows;
    QPointer<QLabel> m_emptyLabel;
    bool m_stale = true; // the state changed while the view was hidden
    // What the lists last read of the queued files: each kind's count and first file.
    std::vector<std::pair<InputFile, qsizetype>> m_filesRead;
    bool m_listReplaced = true; // the next drawing shows another list, from its top
    QStringList m_sectionTitles;

    QWidget* m_stepBarContent;
    LibrarySymbol* m_stepSymbol;
    QLabel* m_stepName;
    QLabel* m_stepDetails;
    QLabel* m_stepExplanation;
    QPushButton* m_addStepButton;
    QPushButton* m_importButton;
    QPushButton* m_manageButton;
    OneLineLabel* m_recipeStepNames;
    QPushButton* m_useRecipeButton;
};

} // namespace quorvelle::ui
