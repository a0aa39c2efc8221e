#include "state/AppState.h"

#include "core/services/AppLog.h"
#include "core/services/UserDefaults.h"
#include "core/text/PathNames.h"
#include "state/diagnostics/DiagnosticsLog.h"
#include "state/files/FileQueueState.h"
#include "state/settings/AppSettings.h"
#include "state/settings/DefaultsReading.h"
#include "state/settings/OnboardingState.h"
#include "state/steps/PipelineState.h"

#include <QFileInfo>

namespace quorvelle {

AppStateEnvironment AppStateEnvironment::standard() {
    AppStateEnvironment environment;
    environment.defaults = std::make_shared<UserDefaults>(UserDefaults::standardFilePath());
    return environment;
}

AppState::AppState(AppStateEnvironment environment, QObject* parent)
    : QObject(parent), m_environment(std::move(environment)) {
    if (!m_environment.beep)
        m_environment.beep = [] {};
    const std::shared_ptr<UserDefaults>& defaults = m_environment.defaults;
    // The members in their fixed order; the working steps come back before anything can lock them.
    m_fileQueue = std::make_unique<FileQueueState>();
    m_pipelineState = std::make_unique<PipelineState>(defaults);
    m_settings = std::make_unique<AppSettings>(defaults);
    m_diagnostics = std::make_unique<DiagnosticsLog>(defaults);
    m_diagnostics->load();
    m_onboarding = std::make_unique<OnboardingState>(defaults);
    AppSignposts::launch().event("AppStateInit");

    m_pipelineState->setLockTest([this] { return isRunOrInstallUnderWay(); });
    m_fileQueue->setLockTest([this] { return isRunOrInstallUnderWay(); });
    applyEnergySettings();
    connect(m_settings.get(), &AppSettings::reduceEnergyUseChanged, this, &AppState::applyEnergySettings);

    checkInterruptedRun();
}

AppState::~AppState() = default;

bool AppState::isRunOrInstallUnderWay() const {
    // Neither a run nor a tool install is composed here yet.
    return false;
}

bool AppState::isWorkUnderWay() const {
    return isRunOrInstallUnderWay();
}

void AppState::applyEnergySettings() {
    m_fileQueue->setMaxConcurrentProbes(m_settings->reduceEnergyUse() ? 2 : 6);
}

namespace {

bool isRecipeFile(const QString& path) {
    return QFileInfo(path).suffix().toLower() == QLatin1String("quorvellerecipe");
}

} // namespace

void AppState::openURLs(const QStringList& paths) {
    QStringList others;
    for (const QString& path : paths) {
        if (isRecipeFile(path))
            requestRecipeImport(path);
        else
            others << path;
    }
    if (others.isEmpty())
        return;
    if (isRunOrInstallUnderWay()) {
        m_environment.beep();
        return;
    }
    addFiles(others);
}

void AppState::requestRecipeImport(const QString& path) {
    // Nothing evaluates Recipe files here yet: each waits in the queue, in arrival order.
    m_externalOpenQueue << path;
    Q_EMIT externalOpenQueueChanged();
}

void AppState::addFiles(const QStringList& paths) {
    if (paths.isEmpty() || isRunOrInstallUnderWay())
        return;
    std::vector<std::filesystem::path> roots;
    roots.reserve(static_cast<std::size_t>(paths.size()));
    for (const QString& path : paths)
        roots.push_back(pathFromKeyText(path));
    m_fileQueue->ingest(std::move(roots));
}

void AppState::checkInterruptedRun() {
    // A run sets the flag when it starts and clears it when it finishes; one left set means the
    // program ended during a run. Read once and cleared, so the notice shows exactly once.
    const bool wasRunning = storedBool(defaults(), runInProgressKey).value_or(false);
    defaults().setValue(runInProgressKey, false);
    if (wasRunning)
        setShowInterruptedRunNotice(true);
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

void AppState::setPendingSwitchDestination(std::optional<RecipeSwitchDestination> destination) {
    assign(m_pendingSwitchDestination, std::move(destination), &AppState::pendingSwitchDestinationChanged);
}

void AppState::setSaveSheetFollowUp(std::optional<RecipeSwitchDestination> destination) {
    assign(m_saveSheetFollowUp, std::move(destination), &AppState::saveSheetFollowUpChanged);
}

} // namespace quorvelle
