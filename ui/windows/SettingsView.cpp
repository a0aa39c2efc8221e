/*
 * Builds the settings as a tab bar above a framed pane that holds all three pages, of which
 * showPage leaves one visible. The controls act on the state objects behind AppState, and the
 * toggles on the General tab also follow those objects' change signals. The automatic-update box
 * has no such signal to follow and is read again whenever its tab comes into view. A page is found
 * by its tab's index, so tabs and pages have to stay in the same order.
 */
#include "ui/windows/SettingsView.h"

#include "core/text/PathNames.h"
#include "recipes/RecipeLibrary.h"
#include "state/AppState.h"
#include "state/diagnostics/DiagnosticsLog.h"
#include "state/recipes/RecipeState.h"
#include "state/settings/AppSettings.h"
#include "state/settings/OnboardingState.h"
#include "state/update/BundleInformation.h"
#include "state/update/UpdaterService.h"
#include "ui/kit/AlignedForm.h"
#include "ui/kit/Icons.h"
#include "ui/kit/OpeningFailures.h"
#include "ui/kit/Style.h"
#include "ui/mainwindow/WindowRegistry.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

namespace quorvelle::ui {
namespace {

constexpr int formLabelWidth = 90;

QString text(const char* source) {
    return QCoreApplication::translate("SettingsView", source);
}

// The label has no parent until a layout or form takes it. Plain text shows markup characters as
// they are.
QLabel* makeNote(const QString& content, const QString& objectName, TextStyle style, Tone tone) {
    auto* label = new QLabel(content);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    applyTextStyle(*label, style, tone);
    return label;
}

// A tab's form: its rows from the top, 8 points of space below the last.
QVBoxLayout* makeForm(QWidget* tab) {
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(20, 20, 20, 8 + 12);
    layout->setSpacing(10);
    return layout;
}

// Leading alignment keeps the button at its own width instead of stretching it across the form. It
// is returned for the caller to connect.
QPushButton* addButton(QVBoxLayout* form, const QString& objectName, const QString& title) {
    auto* button = new QPushButton(title);
    button->setObjectName(objectName);
    form->addWidget(button, 0, Qt::AlignLeading);
    return button;
}

// A toggle that shows the setting as it is now, also when it changes elsewhere, and writes each
// click straight to it.
template <typename Object>
QCheckBox* addToggle(QVBoxLayout* form, const QString& objectName, const QString& title, Object* object,
                     bool (Object::*read)() const, void (Object::*write)(bool), void (Object::*changed)()) {
    auto* toggle = new QCheckBox(title);
    toggle->setObjectName(objectName);
    // Set before the connections are made, so showing the stored value doesn't write it back.
    toggle->setChecked((object->*read)());
    // The setting's object is the context here and the toggle is the context below, so each
    // connection ends when either of the two is destroyed.
    QObject::connect(toggle, &QCheckBox::toggled, object, [object, write](bool on) { (object->*write)(on); });
    QObject::connect(object, changed, toggle, [toggle, object, read] {
        // When the setting becomes true elsewhere, the box is checked to match; without the
        // blocker that would emit toggled and call the setter a second time.
        const QSignalBlocker quiet(toggle);
        toggle->setChecked((object->*read)());
    });
    form->addWidget(toggle);
    return toggle;
}

} // namespace

// The tabs are filled before currentChanged is connected, because adding the first tab already
// makes it current and would emit the signal with only one page present.
SettingsView::SettingsView(AppState& appState, WindowRegistry& windows, UiServices services, QWidget* parent)
    : QWidget(parent)
    , m_appState(appState)
    , m_windows(windows)
    , m_services(services)
    , m_tabs(new QTabBar(this))
    , m_pane(new QFrame(this)) {
    setObjectName(QStringLiteral("settingsView"));
    setFixedWidth(contentWidth);
    m_tabs->setObjectName(QStringLiteral("settingsTabs"));
    m_tabs->setDrawBase(false);
    m_tabs->setExpanding(false);
    // Adds a tab and its page in one step, so that index n in the bar is always entry n in
    // m_pages.
    auto addTab = [this](QWidget* page, const char* symbol, const QString& label) {
        m_tabs->addTab(symbolIcon(QString::fromLatin1(symbol)), label);
        m_pages.push_back(page);
    };
    addTab(makeGeneralTab(), "gearshape", text("General"));
    // The constant `updates` has to match this tab's position; the tab handler and showEvent
    // compare against it.
    addTab(makeUpdatesTab(), "arrow.triangle.2.circlepath", text("Updates"));
    addTab(makeAdvancedTab(), "wrench.and.screwdriver", text("Advanced"));
    // Only the selected page is shown, so the pane is as tall as that page needs.
    m_pane->setFrameShape(QFrame::StyledPanel);
    auto* paneLayout = new QVBoxLayout(m_pane);
    paneLayout->setContentsMargins(0, 0, 0, 0);
    // Adding the pages gives them the pane as parent. Hidden pages take no room in the layout, so
    // only the visible one counts towards its height.
    for (QWidget* page : m_pages)
        paneLayout->addWidget(page);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_tabs, 0, Qt::AlignHCenter);
    layout->addWidget(m_pane);
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        showPage(index);
        if (index == updates)
            readAutomaticChecks();
    });
    // The connection came too late for the first tab's selection, so the starting page is chosen
    // by hand; until then no page has been hidden.
    showPage(m_tabs->currentIndex());
}

QWidget* SettingsView::makeGeneralTab() {
    auto* tab = new QWidget;
    tab->setObjectName(QStringLiteral("generalTab"));
    QVBoxLayout* form = makeForm(tab);
    OnboardingState* onboarding = &m_appState.onboarding();
    // Only sets the state's flag; whatever watches that state shows the welcome.
    connect(addButton(form, QStringLiteral("showWelcome"), text("Show Welcome…")), &QPushButton::clicked,
            onboarding, [onboarding] { onboarding->setPresented(true); });
    AppSettings* settings = &m_appState.settings();
    addToggle(form, QStringLiteral("confirmRunsWithWarnings"), text("Confirm runs that contain warnings"),
              settings, &AppSettings::confirmRunsWithWarnings, &AppSettings::setConfirmRunsWithWarnings,
              &AppSettings::confirmRunsWithWarningsChanged);
    addToggle(form, QStringLiteral("reduceEnergyUse"), text("Reduce energy use"), settings,
              &AppSettings::reduceEnergyUse, &AppSettings::setReduceEnergyUse,
              &AppSettings::reduceEnergyUseChanged);
    form->addWidget(
        makeNote(text("Runs one transformation at a time and probes files more slowly. Results are "
                      "identical; runs take longer and laptops stay cooler."),
                 QStringLiteral("energyNote"), TextStyle::caption, Tone::secondary));
    // A nested layout with a spacing of 3 instead of the form's 10 holds the heading and its note
    // together.
    auto* output = new QVBoxLayout;
    output->setSpacing(3);
    output->addWidget(
        makeNote(text("Output"), QStringLiteral("outputTitle"), TextStyle::body, Tone::primary));
    output->addWidget(
        makeNote(text("Originals are kept. Results go to a “Quorvelle Output” folder next to your "
                      "files. Name conflicts get a number added."),
                 QStringLiteral("outputNote"), TextStyle::caption, Tone::secondary));
    form->addLayout(output);
    // Takes up the spare height, so the rows stay at the top.
    form->addStretch();
    return tab;
}

// Whether the updater is configured is asked once, while the tab is built, and decides which rows
// it has. The version row is there either way.
QWidget* SettingsView::makeUpdatesTab() {
    auto* tab = new QWidget;
    tab->setObjectName(QStringLiteral("updatesTab"));
    QVBoxLayout* form = makeForm(tab);
    const UpdaterService& updater = m_appState.updater();
    const BundleInformation bundle = m_appState.bundle();
    // Created before the branch so that the Channel row, when there is one, comes above Version.
    // It joins the form only at the end, below the rows of either branch.
    auto* rows = new AlignedForm(formLabelWidth);
    if (updater.isConfigured()) {
        // Starts without a value of its own; readAutomaticChecks fills it in when the tab is
        // shown.
        m_automaticChecks = new QCheckBox(text("Check for updates automatically"));
        m_automaticChecks->setObjectName(QStringLiteral("automaticChecks"));
        form->addWidget(m_automaticChecks);
        connect(m_automaticChecks, &QCheckBox::toggled, this, [this](bool on) {
            // The controller is fetched at each click and may be null, in which case the choice
            // goes nowhere and the box is unchecked again at the next read.
            if (UpdateController* controller = m_appState.updater().controller())
                controller->setAutomaticallyChecksForUpdates(on);
        });
        connect(addButton(form, QStringLiteral("checkForUpdates"), text("Check for Updates Now")),
                &QPushButton::clicked, this, [this] {
                    if (UpdateController* controller = m_appState.updater().controller())
                        controller->checkForUpdates();
                });
        QLabel* channel = makeNote(UpdaterService::updateChannel(bundle), QStringLiteral("updateChannel"),
                                   TextStyle::body, Tone::primary);
        rows->addRow(text("Channel"), channel);
    } else {
        // Why the updater is off (no feed, no signing key) is the packager's business, not the user's.
        form->addWidget(makeNote(text("This copy of Quorvelle isn't set up to update itself."),
                                 QStringLiteral("updatesNotConfigured"), TextStyle::body, Tone::secondary));
        form->addWidget(makeNote(text("Updates come with the system's packages."),
                                 QStringLiteral("updatesFromPackages"), TextStyle::caption, Tone::tertiary));
    }
    QLabel* version = makeNote(UpdaterService::versionText(bundle), QStringLiteral("updateVersion"),
                               TextStyle::body, Tone::primary);
    // Lets the version be selected and copied with the mouse or the keyboard.
    version->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    rows->addRow(text("Version"), version);
    form->addWidget(rows);
    form->addStretch();
    return tab;
}

QWidget* SettingsView::makeAdvancedTab() {
    auto* tab = new QWidget;
    tab->setObjectName(QStringLiteral("advancedTab"));
    QVBoxLayout* form = makeForm(tab);
    // The registry finds the window by this name, so it must match the name used there.
    connect(addButton(form, QStringLiteral("openDiagnostics"), text("Open Diagnostics")),
            &QPushButton::clicked, this, [this] { m_windows.openWindow(QStringLiteral("diagnostics")); });
    // The folder is shown as it is named, also before anything created it.
    connect(
        addButton(form, QStringLiteral("revealRecipeLibrary"), text("Reveal Recipe Library in File Manager")),
        &QPushButton::clicked, this, [this] {
            // The directory is read at the click and not when the tab is built.
            revealInFileManager(m_services.fileManager,
                                {keyText(m_appState.recipeState().library().directory())}, *this);
        });
    DiagnosticsLog* diagnostics = &m_appState.diagnostics();
    QPushButton* clear =
        addButton(form, QStringLiteral("clearDiagnosticHistory"), text("Clear Diagnostic History"));
    // Clearing isn't confirmed first. The button is disabled afterwards through eventsChanged, not
    // here.
    connect(clear, &QPushButton::clicked, diagnostics, &DiagnosticsLog::clear);
    // The button is enabled only while there are events to clear. The lambda holds plain pointers;
    // with the button as context, the connection below ends when the button or the log goes.
    auto followHistory = [clear, diagnostics] { clear->setEnabled(!diagnostics->events().isEmpty()); };
    connect(diagnostics, &DiagnosticsLog::eventsChanged, clear, followHistory);
    // The signal reports only later changes, so the state at opening is applied by hand.
    followHistory();
    OnboardingState* onboarding = &m_appState.onboarding();
    connect(addButton(form, QStringLiteral("resetOnboarding"), text("Reset Onboarding")),
            &QPushButton::clicked, onboarding, &OnboardingState::reset);
    form->addWidget(
        makeNote(text("Resetting onboarding shows the welcome screen on the next launch. It never "
                      "touches your files, Recipes, or steps."),
                 QStringLiteral("resetNote"), TextStyle::caption, Tone::secondary));
    form->addStretch();
    return tab;
}

// Index 1 shows the second page and hides the first and third. An index outside the range, such as
// the -1 of a tab bar without tabs, hides them all.
void SettingsView::showPage(int index) {
    for (std::size_t page = 0; page < m_pages.size(); ++page)
        m_pages[page]->setVisible(static_cast<int>(page) == index);
}

// Showing the window again leaves the tab index as it was, so currentChanged doesn't fire and the
// box would keep its old value.
void SettingsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A window opened again on the Updates tab brings that tab into view too.
    if (m_tabs->currentIndex() == updates)
        readAutomaticChecks();
}

void SettingsView::readAutomaticChecks() {
    // The box exists only when the updater was configured as the tab was built.
    if (!m_automaticChecks)
        return;
    UpdateController* controller = m_appState.updater().controller();
    // The value comes from the controller; without the blocker, setting the box would send it
    // straight back through toggled.
    const QSignalBlocker quiet(m_automaticChecks);
    // Without a controller the box is unchecked.
    m_automaticChecks->setChecked(controller && controller->automaticallyChecksForUpdates());
}

} // namespace quorvelle::ui
