#pragma once

#include "core/plan/Pipeline.h"
#include "core/plan/PlannedFile.h"
#include "core/services/UserDefaults.h"
#include "execution/engine/ExecutionEngine.h"
#include "homebrew/SystemToolSearch.h"
#include "state/LibraryTab.h"
#include "state/RecipeSwitchDestination.h"
#include "state/StateTimings.h"
#include "state/compare/ComparePreview.h"
#include "state/jobs/BackgroundJobs.h"
#include "state/recipes/RecipeImport.h"
#include "state/run/RunReadiness.h"
#include "state/tools/ToolInstallRequest.h"
#include "state/update/BundleInformation.h"
#include "state/update/UpdateFramework.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTimer;

namespace quorvelle {

class AppSettings;
class ChangeTracker;
class DiagnosticsLog;
class FileQueueState;
class HomebrewManager;
class MetadataProbeState;
class OnboardingState;
class PipelineState;
class PreviewState;
class ProcessRunning;
class RecipeLibrary;
class RecipeState;
class RunState;
class StepFocusState;
class ToolInstallFlow;
class ToolState;
class UpdaterService;
class UserDefaults;

// What an AppState is made over. The program passes standard(); a test passes its own store, Recipe
// folder, temporary folder, Homebrew places and shorter delays, so it can make as many AppStates as
// it likes.
struct AppStateEnvironment {
    std::shared_ptr<UserDefaults> defaults;
    StateTimings timings;
    std::function<void()> beep = [] {};
    // None: the standard Recipe folder under the user's data folder.
    std::optional<std::filesystem::path> recipeFolder;
    // None: the system's temporary folder, where runs make their work folders.
    std::optional<std::filesystem::path> temporaryFolder;
    // Where brew is looked for when the user has chosen none, in order.
    std::vector<QString> homebrewCandidates;
    // Where the system's own tools are looked for; default-made: nowhere, no distribution known.
    SystemToolSearch systemToolSearch;
    // The runner of every tool and of brew; none: the real one.
    std::shared_ptr<ProcessRunning> runner;
    // The processors a run's concurrency is derived from; none: those this process may run on.
    std::function<int()> processorCount;
    // The build's version and update keys; none: this build's own.
    std::optional<BundleInformation> bundle;
    // Makes the update framework's controller when the bundle's update keys are usable.
    UpdateControllerFactory makeUpdateController;

    // The user's own settings store, the standard places and the application's delays.
    static AppStateEnvironment standard();
};

// The composition root: owns every long-lived state object for the life of the process, wires them
// to each other, starts the launch work and holds the fields that the windows' presentations and
// menus are driven by. Made once by the application delegate; every window and view reads the state
// objects through it.
class AppState final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppState)

public:
    explicit AppState(AppStateEnvironment environment, QObject* parent = nullptr);
    ~AppState() override;

    FileQueueState& fileQueue() const { return *m_fileQueue; }
    PipelineState& pipelineState() const { return *m_pipelineState; }
    PreviewState& previewState() const { return *m_previewState; }
    ToolState& toolState() const { return *m_toolState; }
    ToolInstallFlow& installFlow() const { return *m_installFlow; }
    RunState& runState() const { return *m_runState; }
    RecipeState& recipeState() const { return *m_recipeState; }
    MetadataProbeState& metadataProbe() const { return *m_metadataProbe; }
    AppSettings& settings() const { return *m_settings; }
    StepFocusState& stepFocusState() const { return *m_stepFocusState; }
    DiagnosticsLog& diagnostics() const { return *m_diagnostics; }
    OnboardingState& onboarding() const { return *m_onboarding; }
    UpdaterService& updater() const { return *m_updater; }
    // The build's version and update keys this state was made with.
    BundleInformation bundle() const { return m_environment.bundle.value_or(mainBundleInformation()); }
    // Never changed after creation.
    const OutputPolicy& outputPolicy() const { return m_outputPolicy; }
    ComparePreview& comparePreview() const { return *m_comparePreview; }
    UserDefaults& defaults() const { return *m_environment.defaults; }
    const StateTimings& timings() const { return m_environment.timings; }

    // A run or a tool install is under way: the steps and the file queue refuse edits.
    bool isRunOrInstallUnderWay() const;
    // That, or a tool operation: an update's relaunch waits.
    bool isWorkUnderWay() const;
    // The probe limits from "Reduce energy use": 2 file probes at once instead of 6, 1 metadata probe
    // instead of 3.
    void applyEnergySettings();
    // Asks for a new plan of the queued files and the working steps, then for their metadata.
    void refreshPreview();
    // While an enabled step strips metadata, what metadata the queued images hold is read.
    void updateMetadataProbes();

    // --- Running

    // Why a run cannot start now; none when it can.
    std::optional<RunBlocker> runBlocker() const;
    // The Run button: offers to install missing tools, asks about warnings, or starts the run.
    void requestRun();
    // Starts the preview plan's run with the tools' executables and versions and the concurrency,
    // unless something blocks it by now.
    void startRun();
    // The install-and-run sheet's confirmation: installs the tools, then starts the run unless the
    // install was stopped, failed or something else blocks it by then. Taken by value: the request is
    // usually the install flow's own, which this clears.
    void installMissingToolsAndRun(ToolInstallRequest request);
    // "Try Failed Again": the failed files run again, planned as the preview made since the run has
    // them when it is current.
    void retryFailedFiles();
    ToolExecutables toolExecutables(const std::set<ToolID>& tools) const;
    std::vector<ToolID> missingTools(const std::set<ToolID>& tools) const;
    QStringList stepNamesNeedingTools(const std::vector<ToolID>& tools) const;
    // Files at once in a run: 1 with "Reduce energy use", else from the processor count.
    int runConcurrency() const;

    // Paths here are key texts (core/text/PathNames.h), so names that are not UTF-8 arrive intact.
    // Files opened from outside (a file manager, the command line, the Services entry) or dropped:
    // Recipe files go to the import review one at a time, everything else to addFiles; while a run
    // or an install is under way those others are refused: a beep and, for a few seconds, the
    // refusal's sentence in the window. False when files were refused.
    bool openURLs(const QStringList& paths);
    // Shows the refusal's sentence for a few seconds (a refused drop needs no beep: the drag shows it).
    void refuseFiles();
    // The refusal's sentence is shown.
    bool showsRefusedFilesNotice() const { return m_showsRefusedFilesNotice; }
    static QString refusedFilesMessage();
    // A Recipe file to import: evaluated when no other is being evaluated or reviewed, else queued
    // behind the others.
    void requestRecipeImport(const QString& path);
    // Once a review has closed (pendingImport cleared): a review handed back comes first, else the next
    // queued Recipe file is evaluated.
    void drainExternalOpenQueue();
    // --- Recipe switching and saving

    // Every command that replaces the working steps: switches at once, or, when steps would be lost,
    // waits in pendingSwitchDestination for the user's answer. Nothing during a run.
    void requestRecipeSwitch(const RecipeSwitchDestination& destination);
    // Switches without asking: untitled unloads the Recipe (and empties the steps when asked), a
    // Recipe is loaded. Nothing while a run or an install is under way.
    void performRecipeSwitch(const RecipeSwitchDestination& destination);
    // Save Recipe: into the loaded user Recipe, or through the save sheet for a new one.
    void saveRecipe();
    // The answers to a pending switch. Saving switches only once the save has succeeded; a failed
    // save keeps the steps and its sentence is in the Recipe state's lastError.
    enum class SwitchAnswer { saveAndContinue, saveAsRecipe, discardChanges, cancel };
    void answerPendingSwitch(SwitchAnswer answer);
    // The save sheet's Save: a new Recipe, then the switch that waited for it, if any. A failed save
    // switches nothing; while the sheet is still up the switch keeps waiting for it. `done` tells
    // whether the Recipe was written.
    void saveFromSaveSheet(QString name, std::optional<QString> description,
                           std::function<void(bool saved)> done = {});
    // The save sheet's Cancel, also while its save runs: the switch that waited for it is dropped.
    void cancelSaveSheet();

    // --- Quitting

    // Whether the program may quit now. While a run, a tool install or any tool operation is under way
    // it asks first (the quit confirmation) and answers false; after Stop and Quit it answers false
    // until the work has ended, and then readyToQuit follows. Asked again while a confirmed quit waits
    // for Homebrew, it shows the waiting question.
    bool requestQuit();
    // The quit confirmation's Stop and Quit: the run stops as Stop stops it (finished files stay), an
    // install finishes the tool under way and starts neither another tool nor the run, and a tool
    // operation is let finish.
    void stopWorkAndQuit();
    // The waiting question's End Homebrew and Quit: the run stops, and the tool operation under way is
    // ended at once with brew's whole process group (the tool may be left half installed).
    void endHomebrewAndQuit();
    // Ends brew's whole process group, its children included, now: for a signal and the program's
    // end, so that nothing of brew outlives the program. The destructor does it too.
    void endToolOperationNow();

    // --- The comparison window

    // The position in the queue of the first selected file.
    std::optional<int> selectedFileIndex() const;
    // That file's planned row in the displayed plan.
    std::optional<PlannedFile> selectedPlannedFile() const;
    // What holds the comparison back: a run, else a tool install or operation.
    std::optional<ComparePreview::Hold> comparePreviewHold() const;
    bool canMoveSelection(int offset) const;
    // Previous (-1) and next (+1); with nothing selected, the first file.
    void moveSelection(int offset);
    // The one-file engine of a trial run: the tools the file's steps need, one file at a time.
    ExecutionEngine makeTrialEngine(const PlannedFile& file) const;
    // The tools installed now, with or without an update waiting.
    std::set<ToolID> readyTools() const;
    // Hands the comparison the selected file, the ready tools, the hold and the trial engine.
    void showSelectionInComparison();
    // Files and folders for the queue; ignored while a run or an install is under way. After a
    // finished run the new files start a new list.
    void addFiles(const QStringList& paths);

    // Fields the windows are driven by. Each setter tells observers only of a real change.
    bool isPreviewOpen() const { return m_isPreviewOpen; }
    void setPreviewOpen(bool open);
    bool isToolSetupPresented() const { return m_isToolSetupPresented; }
    void setToolSetupPresented(bool presented);
    bool isRunConfirmationPresented() const { return m_isRunConfirmationPresented; }
    void setRunConfirmationPresented(bool presented);
    bool isRecipeManagerPresented() const { return m_isRecipeManagerPresented; }
    void setRecipeManagerPresented(bool presented);
    bool isRecipeSaveSheetPresented() const { return m_isRecipeSaveSheetPresented; }
    void setRecipeSaveSheetPresented(bool presented);
    const std::optional<LibraryTab>& libraryTab() const { return m_libraryTab; }
    void setLibraryTab(std::optional<LibraryTab> tab);
    bool isRecentRecipesMenuRequested() const { return m_isRecentRecipesMenuRequested; }
    void setRecentRecipesMenuRequested(bool requested);
    LibraryTab libraryWindowTab() const { return m_libraryWindowTab; }
    void setLibraryWindowTab(LibraryTab tab);
    bool isLibraryWindowOpen() const { return m_isLibraryWindowOpen; }
    void setLibraryWindowOpen(bool open);
    bool showInterruptedRunNotice() const { return m_showInterruptedRunNotice; }
    void setShowInterruptedRunNotice(bool show);
    // Where the settings file that could not be read at launch was kept, while the user is still to be
    // told that the settings were reset.
    const std::optional<QString>& settingsResetNotice() const { return m_settingsResetNotice; }
    void setSettingsResetNotice(std::optional<QString> keptAt);
    // Settings that won't be saved this session, and why; told once, at launch.
    const std::optional<UserDefaults::Unsaved>& settingsUnsavedNotice() const {
        return m_settingsUnsavedNotice;
    }
    void setSettingsUnsavedNotice(std::optional<UserDefaults::Unsaved> unsaved);
    bool isQuitConfirmationPresented() const { return m_isQuitConfirmationPresented; }
    void setQuitConfirmationPresented(bool presented);
    // The question shown while a confirmed quit waits for Homebrew; it offers to end Homebrew once
    // Homebrew has gone silent (ToolState::isHomebrewSilent).
    bool isQuitWaitPresented() const { return m_isQuitWaitPresented; }
    void setQuitWaitPresented(bool presented);
    const std::optional<RecipeSwitchDestination>& pendingSwitchDestination() const {
        return m_pendingSwitchDestination;
    }
    void setPendingSwitchDestination(std::optional<RecipeSwitchDestination> destination);
    const std::optional<RecipeSwitchDestination>& saveSheetFollowUp() const { return m_saveSheetFollowUp; }
    void setSaveSheetFollowUp(std::optional<RecipeSwitchDestination> destination);
    // An evaluated Recipe file waiting for the import review.
    const std::optional<RecipeImportEvaluation>& pendingImport() const { return m_pendingImport; }
    void setPendingImport(std::optional<RecipeImportEvaluation> evaluation);
    // Recipe files waiting for their import evaluation, oldest first.
    const QStringList& externalOpenQueue() const { return m_externalOpenQueue; }

Q_SIGNALS:
    void isPreviewOpenChanged();
    void isToolSetupPresentedChanged();
    void isRunConfirmationPresentedChanged();
    void isRecipeManagerPresentedChanged();
    void isRecipeSaveSheetPresentedChanged();
    void libraryTabChanged();
    void isRecentRecipesMenuRequestedChanged();
    void libraryWindowTabChanged();
    void isLibraryWindowOpenChanged();
    void showInterruptedRunNoticeChanged();
    void settingsResetNoticeChanged();
    void settingsUnsavedNoticeChanged();
    void isQuitConfirmationPresentedChanged();
    void isQuitWaitPresentedChanged();
    // The work a confirmed quit waited for has ended: the program quits now.
    void readyToQuit();
    void pendingSwitchDestinationChanged();
    void saveSheetFollowUpChanged();
    void pendingImportChanged();
    void externalOpenQueueChanged();
    void showsRefusedFilesNoticeChanged();

private:
    template <typename T> void assign(T& field, T value, void (AppState::*changed)());
    void checkInterruptedRun();
    void startLaunchJobs(const std::filesystem::path& temporary);
    void later(std::function<void()> work);
    void quitOnceWorkHasEnded();
    void homebrewSilenceChanged();
    // What waits for sources edited since they were read to be read again and planned.
    enum class AfterReread { nothing, run, retry };
    // Reads again the sources changed on disk, and holds `action` until the preview shows them;
    // whether it holds it (false: nothing changed, go on now). A large queue is checked on workers
    // meanwhile, holding the request: `goOn` follows if nothing changed. A request made while the
    // check is under way is the one held.
    bool readChangedSourcesFirst(AfterReread action, std::function<void()> goOn);
    bool holdForReread(AfterReread action, bool found);
    // Whether every queued source was just checked on disk, so a run need not stat them all again.
    enum class SourcesChecked { notYet, justNow };
    void requestRun(SourcesChecked sources);
    void startRun(SourcesChecked sources);
    void retryFailedFiles(SourcesChecked sources);
    void resumeAfterReread();
    const PlanFacts& planFacts() const;

    AppStateEnvironment m_environment;
    std::unique_ptr<FileQueueState> m_fileQueue;
    std::unique_ptr<PipelineState> m_pipelineState;
    std::unique_ptr<PreviewState> m_previewState;
    std::shared_ptr<HomebrewManager> m_homebrewManager;
    std::unique_ptr<ToolState> m_toolState;
    std::unique_ptr<ToolInstallFlow> m_installFlow;
    std::unique_ptr<RunState> m_runState;
    std::unique_ptr<MetadataProbeState> m_metadataProbe;
    std::unique_ptr<AppSettings> m_settings;
    std::unique_ptr<StepFocusState> m_stepFocusState;
    std::unique_ptr<DiagnosticsLog> m_diagnostics;
    std::unique_ptr<OnboardingState> m_onboarding;
    std::unique_ptr<UpdaterService> m_updater;
    OutputPolicy m_outputPolicy;
    std::unique_ptr<ComparePreview> m_comparePreview;
    std::unique_ptr<RecipeLibrary> m_recipeLibrary;
    std::unique_ptr<RecipeState> m_recipeState;
    std::unique_ptr<ChangeTracker> m_energySetting;
    std::unique_ptr<ChangeTracker> m_previewInputs;

    bool m_isPreviewOpen = false;
    bool m_isToolSetupPresented = false;
    bool m_isRunConfirmationPresented = false;
    bool m_isRecipeManagerPresented = false;
    bool m_isRecipeSaveSheetPresented = false;
    std::optional<LibraryTab> m_libraryTab;
    bool m_isRecentRecipesMenuRequested = false;
    LibraryTab m_libraryWindowTab = LibraryTab::steps;
    bool m_isLibraryWindowOpen = false;
    bool m_showInterruptedRunNotice = false;
    std::optional<QString> m_settingsResetNotice;
    std::optional<UserDefaults::Unsaved> m_settingsUnsavedNotice;
    bool m_isQuitConfirmationPresented = false;
    bool m_isQuitPending = false; // confirmed, waiting for the work to end
    bool m_isQuitWaitPresented = false;
    std::optional<RecipeSwitchDestination> m_pendingSwitchDestination;
    std::optional<RecipeSwitchDestination> m_saveSheetFollowUp;
    // The follow-up the save sheet's save under way took; its Cancel drops it.
    std::optional<RecipeSwitchDestination> m_switchAfterSheetSave;
    std::optional<RecipeImportEvaluation> m_pendingImport;
    QStringList m_externalOpenQueue;
    // Imports that could not be committed as chosen, evaluated again for another review.
    std::deque<RecipeImportEvaluation> m_reviewsHandedBack;
    bool m_importEvaluationInFlight = false;
    bool m_showsRefusedFilesNotice = false;
    QTimer* m_refusedFilesNoticeTimer = nullptr;
    AfterReread m_afterReread = AfterReread::nothing;
    int m_rereadRounds = 0;      // of the request held now
    bool m_isCheckingSources = false;
    PlanFactsCache m_planFacts;
    BackgroundJobs m_jobs{this}; // last: its end waits for the launch sweep
};

} // namespace quorvelle
