#pragma once

#include "state/jobs/BackgroundJobs.h"
#include "ui/kit/FileDialogs.h"

#include <QObject>
#include <QPointer>
#include <QUuid>
#include <QWidget>

namespace quorvelle {
class AppState;
}

namespace quorvelle::ui {

// The panel that chooses one Recipe file to import and what it asks for. The import itself (reading,
// checking, the review) is the application state's.
OpenPanelRequest recipeImportPanelRequest();
void presentRecipeImportPanel(AppState& appState, FileDialogs& dialogs, QWidget* parent);

// Writes the loaded Recipe as stored, or the current steps as an untitled Recipe, to a file the user
// names. The write replaces the destination only once complete, and happens off the GUI thread; a
// failure becomes the Recipe state's last error.
class RecipeExporter final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RecipeExporter)

public:
    RecipeExporter(AppState& appState, FileDialogs& dialogs, QObject* parent = nullptr);
    ~RecipeExporter() override;

    // Returns at once; the panel shows when the document is ready.
    void exportRecipe(QWidget* parent);
    // A Recipe of the library as stored, from the Recipe manager; the panel proposes its name.
    void exportLibraryRecipe(const QUuid& id, const QString& name, QWidget* parent);

    // The name the save panel proposes for the current steps.
    static QString untitledRecipeName();

signals:
    // After the file is written or the write failed; not when nothing was chosen.
    void exportFinished();

private:
    void choose(QByteArray document, const QString& proposedName, QPointer<QWidget> parent);

    AppState& m_appState;
    FileDialogs& m_dialogs;
    BackgroundJobs m_jobs{this}; // last: its end waits for a write under way
};

} // namespace quorvelle::ui
