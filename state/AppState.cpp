#include "state/AppState.h"

#include "core/services/AppLog.h"
#include "core/services/TemporaryFolder.h"
#include "core/services/UserDefaults.h"
#include "core/text/PathNames.h"
#include "execution/engine/StagingJanitor.h"
#include "execution/process/ProcessRunner.h"
#include "homebrew/HomebrewManager.h"
#include "recipes/RecipeLibrary.h"
#include "state/ChangeTracker.h"
#include "state/diagnostics/DiagnosticsLog.h"
#include "state/files/FileQueueState.h"
#include "state/focus/StepFocusState.h"
#include "state/metadata/MetadataProbeState.h"
#include "state/preview/PreviewState.h"
#include "state/recipes/RecipeState.h"
#include "state/run/RunConcurrency.h"
#include "state/run/RunState.h"
#include "state/settings/AppSettings.h"
#include "state/settings/DefaultsReading.h"
#include "state/settings/OnboardingState.h"
#include "state/steps/PipelineState.h"
#include "state/tools/ToolInstallFlow.h"
#include "state/tools/ToolState.h"
#include "state/update/UpdaterService.h"

#include <QDateTime>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <algorithm>

namespace quorvelle {
namespace {

bool isRecipeFile(const QString& path) {
    return QFileInfo(path).suffix().toLower() == QLatin1String("quorvellerecipe");
}

} // namespace

AppStateEnvironment AppStateEnvironment::standard() {
    AppStateEnvironment environment;
    environment.defaults = std::make_shared<UserDefaults>(UserDefaults::standardFilePath());
    environment.homebrewCandidates = HomebrewManager::defaultStandardCandidates();
    environment.systemToolSearch = SystemToolSearch::standard();
    return environment;
}

AppState::AppState(AppStateEnvironment environment, QObject* parent)
    : QObject(parent), m_environment(std::move(environment)) {
    if (!m_environment.beep)
        m_environment.beep = [] {};
    if (!m_environment.runner)
        m_environment.runner = std::make_shared<ProcessRunner>();
    if (!m_environment.processorCount)
        m_environment.processorCount = activeProcessorCount;
    const std::filesystem::path temporary =
        m_environment.temporaryFolder.value_or(TemporaryFolder::current().path);
    const std::shared_ptr<UserDefaults>& defaults = m_environment.defaults;
    const StateTimings& timings = m_environment.timings;

    // The members in their fixed order. The working steps come back before anything can lock them.
    m_fileQueue = std::make_unique<FileQueueState>();
    m_pipelineState = std::make_unique<PipelineState>(defaults);
    m_previewState = std::make_unique<PreviewState>(timings);
    m_homebrewManager =
        HomebrewManager::create(m_environment.runner, defaults, m_environment.homebrewCandidates);
    m_toolState = std::make_unique<ToolState>(m_homebrewManager, m_environment.runner,
                                              m_environment.systemToolSearch, timings);
    m_installFlow = std::make_unique<ToolInstallFlow>();
    m_runState = std::make_unique<RunState>(defaults, m_environment.runner, timings);
    m_metadataProbe = std::make_unique<MetadataProbeState>(m_environment.runner);
    m_settings = std::make_unique<AppSettings>(defaults);
    m_stepFocusState = std::make_unique<StepFocusState>(timings);
    m_diagnostics = std::make_unique<DiagnosticsLog>(defaults);
    m_diagnostics->load();
    m_onboarding = std::make_unique<OnboardingState>(defaults);
    m_updater = std::make_unique<UpdaterService>(m_environment.bundle.value_or(mainBundleInformation()),
                                                 m_environment.makeUpdateController);
    m_comparePreview = std::make_unique<ComparePreview>(timings, temporary);
    AppSignposts::launch().event("AppStateInit");
    m_recipeLibrary = std::make_unique<RecipeLibrary>(m_environment.recipeFolder);
    m_recipeState = std::make_unique<RecipeState>(*m_pipelineState, *m_recipeLibrary, defaults);

    m_runState->setDiagnostics(m_diagnostics.get());
    m_toolState->setDiagnostics(m_diagnostics.get());
    m_recipeState->setDiagnostics(m_diagnostics.get());
    m_fileQueue->setDiagnostics(m_diagnostics.get());
    // An import that could not be committed as chosen comes back for another review.
    // Behind a review or an evaluation under way it waits, first in line, so it is neither dropped nor
    // replaced.
    connect(m_recipeState.get(), &RecipeState::importReviewRequested, this,
            [this](const RecipeImportEvaluation& evaluation) {
                m_reviewsHandedBack.push_back(evaluation);
                drainExternalOpenQueue();
            });

    // The tests read the run and install phases when asked, never a copy.
    m_pipelineState->setLockTest([this] { return isRunOrInstallUnderWay(); });
    m_fileQueue->setLockTest([this] { return isRunOrInstallUnderWay(); });
    m_fileQueue->setResultsFolderName(m_outputPolicy.outputFolderName);
    // An update's relaunch waits for runs, installs and tool operations.
    m_updater->setWorkTest([this] { return isWorkUnderWay(); });
    m_updater->watchWork(m_runState.get(), &RunState::phaseChanged);
    m_updater->watchWork(m_installFlow.get(), &ToolInstallFlow::phaseChanged);
    m_updater->watchWork(m_toolState.get(), &ToolState::isOperationActiveChanged);
    connect(m_runState.get(), &RunState::phaseChanged, m_pipelineState.get(),
            &PipelineState::updateUndoAvailability);
    connect(m_installFlow.get(), &ToolInstallFlow::phaseChanged, m_pipelineState.get(),
            &PipelineState::updateUndoAvailability);
    connect(m_runState.get(), &RunState::phaseChanged, this, &AppState::quitOnceWorkHasEnded);
    // A finished run's outputs now exist: the next Run, or a retry, is planned against the disk as it
    // is now, so its outputs are numbered instead of failing on the names this run took.
    connect(m_runState.get(), &RunState::phaseChanged, this, [this] {
        if (m_runState->phase().is(RunState::Phase::Kind::finished))
            refreshPreview();
    });
    connect(m_installFlow.get(), &ToolInstallFlow::phaseChanged, this, &AppState::quitOnceWorkHasEnded);
    connect(m_toolState.get(), &ToolState::isOperationActiveChanged, this, &AppState::quitOnceWorkHasEnded);
    connect(m_toolState.get(), &ToolState::isHomebrewSilentChanged, this, &AppState::homebrewSilenceChanged);

    applyEnergySettings();
    m_energySetting = std::make_unique<ChangeTracker>([this] { applyEnergySettings(); });
    m_energySetting->watch(
        m_settings.get(),
        &AppSettings::reduceEnergyUseChanged); // Edits of the files or the steps: one reaction per turn of
                                               // the event loop, which forgets the
    // results of a finished run and asks for a new plan.
    m_previewInputs = std::make_unique<ChangeTracker>([this] {
        if (!m_runState->phase().is(RunState::Phase::Kind::running))
            m_runState->reset();
        refreshPreview();
    });
    m_previewInputs->watch(m_fileQueue.get(), &FileQueueState::filesChanged);
    m_previewInputs->watch(m_pipelineState.get(), &PipelineState::pipelineChanged);
    // Sources edited on disk are planned anew; a finished run's results stay, for Try Failed Again.
    connect(m_fileQueue.get(), &FileQueueState::sourcesReread, this, &AppState::refreshPreview);
    connect(m_fileQueue.get(), &FileQueueState::isRereadingChanged, this, &AppState::resumeAfterReread);
    connect(m_previewState.get(), &PreviewState::published, this, &AppState::resumeAfterReread);
    // ExifTool found or installed after the last edit: its answers are asked for now, not at the next
    // edit (the cache keeps this from reading an image twice).
    connect(m_toolState.get(), &ToolState::statusesChanged, this, &AppState::updateMetadataProbes);

    // The store moved an unreadable file aside before anything wrote; the user hears of it once.
    m_settingsResetNotice = defaults->damagedFileKeptAt();
    m_settingsUnsavedNotice = defaults->unsaved();
    refreshPreview();
    checkInterruptedRun();
    startLaunchJobs(temporary);
}

AppState::~AppState() {
    endToolOperationNow();
}

bool AppState::isRunOrInstallUnderWay() const {
    return m_runState->phase().is(RunState::Phase::Kind::running) ||
           m_installFlow->phase().kind == ToolInstallFlow::Phase::Kind::installing;
}

bool AppState::isWorkUnderWay() const {
    return isRunOrInstallUnderWay() || m_toolState->isOperationActive();
}

void AppState::applyEnergySettings() {
    const bool reduce = m_settings->reduceEnergyUse();
    m_fileQueue->setMaxConcurrentProbes(reduce ? 2 : 6);
    m_metadataProbe->setMaxConcurrentProbes(reduce ? 1 : 3);
}

void AppState::refreshPreview() {
    // Read when the pause ends: a burst of changes costs no copy of the queue, and the compilation
    // shares the queue's files.
    m_previewState->requestRecompute([this] {
        return PreviewState::Inputs{m_outputPolicy, m_fileQueue->sharedFiles(), m_pipelineState->pipeline()};
    });
    updateMetadataProbes();
}

void AppState::updateMetadataProbes() {
    static const QString stripMetadata = QStringLiteral("com.harvik.quorvelle.action.strip-metadata");
    const std::vector<ActionInstance> enabled = m_pipelineState->pipeline().enabledActions();
    const bool strips = std::any_of(enabled.begin(), enabled.end(), [](const ActionInstance& step) {
        return step.definitionID == stripMetadata;
    });
    // ExifTool reads only images a strip step will touch.
    if (strips)
        m_metadataProbe->probe(m_fileQueue->files(), m_toolState->executableURL(ToolID::exifTool));
    else
        m_metadataProbe->cancel();
}

void AppState::later(std::function<void()> work) {
    // A task of its own on the GUI thread: the caller returns first.
    QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
}

void AppState::checkInterruptedRun() {
    // A run sets the flag when it starts and clears it when it finishes; one left set means the
    // program ended during a run. Read once and cleared, so the notice shows exactly once.
    const bool wasRunning = storedBool(defaults(), RunState::runInProgressKey).value_or(false);
    defaults().setValue(RunState::runInProgressKey, false);
    if (wasRunning)
        setShowInterruptedRunNotice(true);
}

void AppState::startLaunchJobs(const std::filesystem::path& temporary) {
    // Work folders of runs that never finished, off the GUI thread; its outcome is not needed.
    m_jobs.run(
        [temporary](std::stop_token) { StagingJanitor{temporary}.clean(QDateTime::currentDateTimeUtc()); },
        [] {});
    m_toolState->refresh();
    m_recipeState->restoreLoadedRecipe();
}

bool AppState::openURLs(const QStringList& paths) {
    QStringList others;
    for (const QString& path : paths) {
        if (isRecipeFile(path))
            requestRecipeImport(path);
        else
            others << path;
    }
    if (others.isEmpty())
        return true;
    if (isRunOrInstallUnderWay()) {
        m_environment.beep();
        refuseFiles();
        return false;
    }
    addFiles(others);
    return true;
}

QString AppState::refusedFilesMessage() {
    return QStringLiteral("Files can't be added while a run is in progress.");
}

void AppState::refuseFiles() {
    // Most desktops mute the bell: the window says it, for a while after the last refusal.
    if (!m_refusedFilesNoticeTimer) {
        m_refusedFilesNoticeTimer = new QTimer(this);
        m_refusedFilesNoticeTimer->setSingleShot(true);
        connect(m_refusedFilesNoticeTimer, &QTimer::timeout, this, [this] {
            assign(m_showsRefusedFilesNotice, false, &AppState::showsRefusedFilesNoticeChanged);
        });
    }
    m_refusedFilesNoticeTimer->start(m_environment.timings.refusalNotice);
    assign(m_showsRefusedFilesNotice, true, &AppState::showsRefusedFilesNoticeChanged);
}

void AppState::requestRecipeImport(const QString& path) {
    // One at a time: a file arriving while another is evaluated or reviewed waits its turn.
    if (m_pendingImport || m_importEvaluationInFlight) {
        m_externalOpenQueue << path;
        Q_EMIT externalOpenQueueChanged();
        return;
    }
    m_importEvaluationInFlight = true;
    QPointer<AppState> self(this);
    const std::filesystem::path file = pathFromKeyText(path);
    m_recipeState->evaluateImport(file, [self, file](RecipeState::ImportEvaluationResult result) {
        if (!self)
            return;
        if (result) {
            self->setPendingImport(std::move(*result));
            self->m_importEvaluationInFlight = false;
            return;
        }
        // A file that cannot be read or is no Recipe: named with its sentence, and the next file at once.
        self->m_recipeState->rejectFile({displayText(file.filename()), result.error().message()});
        self->m_importEvaluationInFlight = false;
        self->drainExternalOpenQueue();
    });
}

void AppState::drainExternalOpenQueue() {
    // An evaluation under way shows its file, or drains again when the file is no Recipe.
    if (m_pendingImport || m_importEvaluationInFlight)
        return;
    if (!m_reviewsHandedBack.empty()) {
        RecipeImportEvaluation next = std::move(m_reviewsHandedBack.front());
        m_reviewsHandedBack.pop_front();
        setPendingImport(std::move(next));
        return;
    }
    if (m_externalOpenQueue.isEmpty())
        return;
    const QString next = m_externalOpenQueue.takeFirst();
    Q_EMIT externalOpenQueueChanged();
    requestRecipeImport(next);
}

void AppState::addFiles(const QStringList& paths) {
    if (paths.isEmpty() || isRunOrInstallUnderWay())
        return;
    // After a finished run the new files are a new batch: its results go, and so does its list.
    if (m_runState->phase().is(RunState::Phase::Kind::finished)) {
        m_runState->dismissResults();
        m_runState->reset();
        m_fileQueue->clear();
    }
    std::vector<std::filesystem::path> roots;
    roots.reserve(static_cast<std::size_t>(paths.size()));
    for (const QString& path : paths)
        roots.push_back(pathFromKeyText(path));
    m_fileQueue->ingest(std::move(roots));
}

template <typename T> void AppState::assign(T& field, T value, void (AppState::*changed)()) {
    if (field == value)
        return;
    field = std::move(value);
    Q_EMIT(this->*changed)();
}

void AppState::setPreviewOpen(bool open) {
    assign(m_isPreviewOpen, open, &AppState::isPreviewOpenChanged);
}

void AppState::setToolSetupPresented(bool presented) {
    assign(m_isToolSetupPresented, presented, &AppState::isToolSetupPresentedChanged);
}

void AppState::setRunConfirmationPresented(bool presented) {
    assign(m_isRunConfirmationPresented, presented, &AppState::isRunConfirmationPresentedChanged);
}

void AppState::setRecipeManagerPresented(bool presented) {
    assign(m_isRecipeManagerPresented, presented, &AppState::isRecipeManagerPresentedChanged);
}

void AppState::setQuitConfirmationPresented(bool presented) {
    assign(m_isQuitConfirmationPresented, presented, &AppState::isQuitConfirmationPresentedChanged);
}

void AppState::setQuitWaitPresented(bool presented) {
    assign(m_isQuitWaitPresented, presented, &AppState::isQuitWaitPresentedChanged);
}

void AppState::setRecipeSaveSheetPresented(bool presented) {
    assign(m_isRecipeSaveSheetPresented, presented, &AppState::isRecipeSaveSheetPresentedChanged);
}

void AppState::setLibraryTab(std::optional<LibraryTab> tab) {
    assign(m_libraryTab, tab, &AppState::libraryTabChanged);
}

void AppState::setRecentRecipesMenuRequested(bool requested) {
    assign(m_isRecentRecipesMenuRequested, requested, &AppState::isRecentRecipesMenuRequestedChanged);
}

void AppState::setLibraryWindowTab(LibraryTab tab) {
    assign(m_libraryWindowTab, tab, &AppState::libraryWindowTabChanged);
}

void AppState::setLibraryWindowOpen(bool open) {
    assign(m_isLibraryWindowOpen, open, &AppState::isLibraryWindowOpenChanged);
}

void AppState::setShowInterruptedRunNotice(bool show) {
    assign(m_showInterruptedRunNotice, show, &AppState::showInterruptedRunNoticeChanged);
}

void AppState::setSettingsResetNotice(std::optional<QString> keptAt) {
    assign(m_settingsResetNotice, std::move(keptAt), &AppState::settingsResetNoticeChanged);
}

void AppState::setSettingsUnsavedNotice(std::optional<UserDefaults::Unsaved> unsaved) {
    assign(m_settingsUnsavedNotice, std::move(unsaved), &AppState::settingsUnsavedNoticeChanged);
}

void AppState::setPendingSwitchDestination(std::optional<RecipeSwitchDestination> destination) {
    assign(m_pendingSwitchDestination, std::move(destination), &AppState::pendingSwitchDestinationChanged);
}

void AppState::setPendingImport(std::optional<RecipeImportEvaluation> evaluation) {
    assign(m_pendingImport, std::move(evaluation), &AppState::pendingImportChanged);
}

void AppState::setSaveSheetFollowUp(std::optional<RecipeSwitchDestination> destination) {
    assign(m_saveSheetFollowUp, std::move(destination), &AppState::saveSheetFollowUpChanged);
}

} // namespace quorvelle
