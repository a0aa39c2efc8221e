/*
 * Asks for Recipe files and writes them. Import shows an open panel and hands the chosen path to
 * the application state. Export first obtains the document's bytes, then asks for a destination in
 * choose, then writes in a background job and reports the end through exportFinished. Stored
 * Recipes deliver their bytes through a callback, so the exporter and the parent widget are held
 * in guarded pointers until then.
 */
#include "ui/recipes/RecipeFilePanels.h"

#include "recipes/RecipeFileName.h"
#include "state/AppState.h"
#include "state/recipes/RecipeState.h"
#include "ui/kit/RecipeDocumentType.h"

#include <QCoreApplication>
#include <QSaveFile>

namespace quorvelle::ui {

OpenPanelRequest recipeImportPanelRequest() {
    OpenPanelRequest request;
    request.kind = FilePanelKind::recipes;
    request.title = QCoreApplication::translate("RecipeFilePanels", "Import Recipe");
    request.prompt = QCoreApplication::translate("RecipeFilePanels", "Import");
    request.nameFilters = recipeDocumentNameFilters();
    return request;
}

// A dismissed panel gives an empty list and nothing is requested. Otherwise the first path is
// taken.
void presentRecipeImportPanel(AppState& appState, FileDialogs& dialogs, QWidget* parent) {
    const QStringList chosen = dialogs.open(parent, recipeImportPanelRequest());
    if (!chosen.isEmpty())
        appState.requestRecipeImport(chosen.front());
}

RecipeExporter::RecipeExporter(AppState& appState, FileDialogs& dialogs, QObject* parent)
    : QObject(parent), m_appState(appState), m_dialogs(dialogs) {}

RecipeExporter::~RecipeExporter() = default;

QString RecipeExporter::untitledRecipeName() {
    return QStringLiteral("Untitled Recipe");
}

// Takes one of two routes. A loaded Recipe is exported by its id and the panel follows in the
// callback; without one, the current steps are turned into a document at once, and no document
// means no panel.
void RecipeExporter::exportRecipe(QWidget* parent) {
    RecipeState& recipes = m_appState.recipeState();
    // The widget may be destroyed before the callback runs; the guarded pointer is then null, and
    // choose passes on a null parent instead of a dangling one.
    const QPointer<QWidget> panelParent(parent);
    // Read before waiting for the library, so a Recipe loaded meanwhile changes nothing.
    if (const std::optional<Recipe>& loaded = recipes.loadedRecipe()) {
        const QString proposed = sanitizeRecipeName(loaded->name);
        const QPointer<RecipeExporter> self(this);
        recipes.exportDocumentData(loaded->id,
                                   [self, proposed, panelParent](std::optional<QByteArray> document) {
                                       // None: the Recipe state has put the failure into its last error.
                                       if (self && document)
                                           self->choose(std::move(*document), proposed, panelParent);
                                   });
        return;
    }
    std::optional<QByteArray> document = recipes.exportCurrentStepsData(untitledRecipeName());
    if (document)
        choose(std::move(*document), sanitizeRecipeName(untitledRecipeName()), panelParent);
}

void RecipeExporter::exportLibraryRecipe(const QUuid& id, const QString& name, QWidget* parent) {
    const QPointer<QWidget> panelParent(parent);
    const QPointer<RecipeExporter> self(this);
    // The panel proposes a file name the folder can hold.
    m_appState.recipeState().exportDocumentData(
        id, [self, proposed = sanitizeRecipeName(name), panelParent](std::optional<QByteArray> document) {
            if (self && document)
                self->choose(std::move(*document), proposed, panelParent);
        });
}

// Both export routes end here with a finished document, so the panel and the write are the same
// for each.
void RecipeExporter::choose(QByteArray document, const QString& proposedName, QPointer<QWidget> parent) {
    SavePanelRequest request;
    request.kind = FilePanelKind::recipes;
    request.title = QCoreApplication::translate("RecipeFilePanels", "Export Recipe");
    request.suggestedName = proposedName;
    request.defaultSuffix = recipeDocumentSuffix();
    request.nameFilters = recipeDocumentNameFilters();
    const std::optional<QString> destination = m_dialogs.save(parent, request);
    if (!destination)
        return;
    // The job owns the bytes and the path and does not touch the exporter. It returns an error
    // text, or nothing on success, and the second function passes a failure on to the Recipe
    // state.
    m_jobs.run(
        [document = std::move(document), path = *destination](std::stop_token) -> std::optional<QString> {
            // Written beside the destination and moved over it once complete and synced.
            QSaveFile file(path);
            if (!file.open(QIODevice::WriteOnly))
                return file.errorString();
            // A short write counts as a failure, as does -1: 600 of 1000 bytes written ends here.
            // Cancelling discards the temporary file and leaves an existing destination as it was.
            if (file.write(document) != document.size()) {
                const QString error = file.errorString();
                file.cancelWriting();
                return error;
            }
            // The destination is replaced at this point, so success is known only after the
            // commit.
            if (!file.commit())
                return file.errorString();
            return std::nullopt;
        },
        [this](std::optional<QString> error) {
            if (error)
                m_appState.recipeState().setLastError(QStringLiteral("The Recipe could not be exported. ") +
                                                      *error);
            // Comes after the error is set, so a listener can already read the outcome from the
            // Recipe state. A failed write ends with this signal too.
            emit exportFinished();
        });
}

} // namespace quorvelle::ui
