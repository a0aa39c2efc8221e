#pragma once

#include "recipes/OpenedRecipe.h"
#include "recipes/RecipeSummary.h"
#include "state/jobs/BackgroundJobs.h"
#include "ui/kit/UiServices.h"
#include "ui/recipes/RecipeDetailView.h"

#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QUuid>
#include <filesystem>
#include <optional>

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;
class QVBoxLayout;

namespace quorvelle {
class AppState;
}

namespace quorvelle::ui {

class RecipeExporter;
class RecipeManagerModel;
class RecipeManagerRows;

// The delete confirmation's sentences: the file goes to the Trash; when it is the loaded Recipe the
// steps stay without one, and unsaved changes are kept.
QString deleteConfirmationMessage(const QUuid& id, const std::optional<Recipe>& loaded,
                                  bool hasUnsavedChanges);

// Every Recipe of the library in one table, with a search, sorting by Name or Modified, the damaged
// files of the Recipe folder, and the commands on the selected Recipe: load, duplicate, rename, export,
// delete, reveal its file and view its details. Failures show in its action bar while it is open.
class RecipeManagerView final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RecipeManagerView)

public:
    static constexpr QSize sheetSize{640, 440};

    RecipeManagerView(AppState& appState, UiServices services, QWidget* parent = nullptr);
    ~RecipeManagerView() override;

    QLineEdit* searchField() const { return m_search; }
    QTableView* table() const { return m_table; }
    RecipeManagerRows& rows() const { return *m_rows; }
    QWidget* damagedFiles() const { return m_damagedSection; }
    QLabel* errorLabel() const { return m_error; }
    QLabel* noResults() const { return m_noResults; }
    QPushButton* button(const QString& objectName) const;

    const std::optional<QUuid>& selection() const { return m_selection; }
    void select(const std::optional<QUuid>& id);
    std::optional<RecipeSummary> selectedSummary() const;
    // The ids of the rows in the order shown.
    std::vector<QUuid> shownIDs() const;

    // The table's context menu for a row's Recipe; empty for an id the listing does not hold.
    QMenu* makeContextMenu(const QUuid& id, QWidget* parent);

    // The dialogs it shows over itself, while shown.
    QDialog* renameDialog() const { return m_renameDialog; }
    QMessageBox* deleteConfirmation() const { return m_deleteConfirmation; }
    RecipeDetailView* detailSheet() const { return m_detailSheet; }

    // The commands, by the Recipe or id they act on.
    void load(const QUuid& id);
    void duplicate(const QUuid& id);
    void beginRename(const RecipeSummary& summary);
    void beginDelete(const RecipeSummary& summary);
    void revealRecipeFile(const QUuid& id);
    void exportRecipe(const RecipeSummary& summary);
    void openDetails(const QUuid& id);
    void revealDamagedFile(const std::filesystem::path& file);
    void removeDamagedFile(const std::filesystem::path& file);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void followListing();
    void followError();
    void followSelection();
    void updateActions();
    void updatePlaceholder();
    void rebuildDamagedFiles();
    void sortBy(int column);

    AppState& m_appState;
    UiServices m_services;
    RecipeManagerModel* m_model;
    RecipeManagerRows* m_rows;
    RecipeExporter* m_exporter;
    QLineEdit* m_search;
    QTableView* m_table;
    QLabel* m_noResults;
    QWidget* m_damagedSection;
    QVBoxLayout* m_damagedRows;
    QLabel* m_error;
    std::optional<QUuid> m_selection;
    bool m_restoringSelection = false;
    QPointer<QDialog> m_renameDialog;
    QPointer<QMessageBox> m_deleteConfirmation;
    QPointer<RecipeDetailView> m_detailSheet;
    BackgroundJobs m_jobs{this}; // last: drops answers for a sheet that has gone
};

} // namespace quorvelle::ui
