/*
 * Builds the fixed-size Tool Setup dialog and keeps it in step with ToolState and PreviewState. A
 * click that would install, update or remove starts nothing itself: it stores the pending choice
 * in a member and calls sync on the alert queue. The entries made in addAlerts test those members,
 * build the confirmation and hand it the operation to run. Removal first asks what depends on the
 * tool. Changes come back as signals to the refresh methods, which read the state afresh and need
 * every section to have been built.
 */
#include "ui/tools/ToolSetupView.h"

#include "execution/process/ToolCatalog.h"
#include "state/preview/PreviewState.h"
#include "state/run/RunState.h"
#include "state/settings/AppSettings.h"
#include "state/tools/ToolState.h"
#include "ui/kit/AlignedForm.h"
#include "ui/kit/LinkedText.h"
#include "ui/kit/OpeningFailures.h"
#include "ui/kit/PresentationQueue.h"
#include "ui/kit/Spinner.h"
#include "ui/kit/Style.h"
#include "ui/kit/SymbolLabel.h"
#include "ui/kit/TintedPanel.h"
#include "ui/kit/ToolNames.h"
#include "ui/tools/SystemRoute.h"
#include "ui/tools/TechnicalLogText.h"
#include "ui/tools/ToolConfirmations.h"
#include "ui/tools/ToolLists.h"
#include "ui/tools/ToolRow.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace quorvelle::ui {
namespace {

constexpr int labelWidth = 84;

QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

QPushButton* smallButton(const QString& text, const QString& objectName, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    // Push buttons in a QDialog are auto-default unless told otherwise, and one with the focus
    // would then take Return from Done, the dialog's default button.
    button->setAutoDefault(false);
    applyControlSize(*button, ControlSize::small);
    return button;
}

QLabel* plainLabel(const QString& objectName, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    // QLabel otherwise guesses from the content whether a text is rich text; paths, versions and
    // error messages should appear character for character.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// What the Homebrew section says while Homebrew is absent: Homebrew's case as it always was, or, when the
// system supplies tools (or its packages can), that they are what Quorvelle uses.
QString homebrewAbsentText(const ToolState& tools) {
    // Tested first, because the texts after it all say that Quorvelle uses the tools installed on
    // this computer.
    if (!reliesOnSystemTools(tools))
        return QStringLiteral(
            "Homebrew wasn't found. Homebrew is the engine behind Quorvelle's tools. It installs "
            "and updates trusted command-line programs like ImageMagick. Quorvelle never "
            "installs Homebrew itself.");
    const bool everyTool =
        std::ranges::all_of(allToolIDs, [&tools](ToolID tool) { return tools.isInstalled(tool); });
    // Comes before the test for the system's packages: with nothing missing, a text that points to
    // "each missing tool below" would be wrong.
    if (everyTool)
        return QStringLiteral(
            "Homebrew wasn't found, and isn't needed: Quorvelle uses the tools installed on this computer.");
    if (installsThroughSystem(tools))
        return QStringLiteral(
            "Homebrew wasn't found. Quorvelle uses the tools installed on this computer, and "
            "each missing tool below shows how to get it for this system. Quorvelle never "
            "installs Homebrew itself.");
    // What remains is a computer that supplies some tools but has no package route for the others,
    // so Homebrew is named as the way to get them.
    return QStringLiteral(
        "Homebrew wasn't found. Quorvelle uses the tools installed on this computer; Homebrew "
        "could install the ones it lacks. Quorvelle never installs Homebrew itself.");
}

} // namespace

ToolSetupView::ToolSetupView(ToolSetupSources sources, UiServices services, QWidget* parent)
    : QDialog(parent), m_sources(sources), m_services(services), m_alerts(new PresentationQueue(*this)) {
    setObjectName(QStringLiteral("toolSetup"));
    setWindowTitle(QStringLiteral("Tool Setup"));
    setFixedSize(fixedSize);

    // Made without a parent: the scroll area takes ownership in setWidget below. The sections are
    // parentless at first too, and become children of this widget when its layout takes them in.
    auto* content = new QWidget;
    auto* sections = new QVBoxLayout(content);
    sections->setContentsMargins(16, 16, 16, 16);
    sections->setSpacing(14);
    sections->addWidget(makeHomebrewSection());
    sections->addWidget(makeBanner());
    sections->addWidget(divider(content));
    // The rows only report clicks. The pending choice lives in this view, so one set of alerts
    // serves all rows, and the tool in the signal says which row was meant.
    for (ToolID tool : allToolIDs) {
        auto* row = new ToolRow(tool, m_sources.tools, m_sources.run, m_services.clipboard,
                                m_services.webLinks, content);
        connect(row, &ToolRow::installClicked, this, [this](ToolID chosen) {
            // The choice is stored before sync, since the install alert's condition is whether
            // this optional holds a tool. The update and blocked handlers below keep the same
            // order.
            m_confirmingInstall = chosen;
            m_alerts->sync();
        });
        connect(row, &ToolRow::updateClicked, this, [this](ToolID chosen) {
            m_confirmingUpdate = chosen;
            m_alerts->sync();
        });
        // Unlike install and update, removal isn't confirmed straight away: checkRemoval finds out
        // first whether to ask for confirmation or to explain why the tool must stay.
        connect(row, &ToolRow::removeClicked, this, &ToolSetupView::checkRemoval);
        connect(row, &ToolRow::whyBlockedClicked, this, [this](const QStringList& dependents) {
            m_blockedDependents = dependents;
            m_showingBlockedAlert = true;
            m_alerts->sync();
        });
        sections->addWidget(row);
        sections->addWidget(divider(content));
    }
    sections->addWidget(makeTechnicalLog());
    sections->addStretch(1);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("toolSetupScroll"));
    scroll->setAccessibleName(QStringLiteral("Tools"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The content takes the width of the viewport, so word-wrapped labels break to fit. With the
    // horizontal scroll bar off, a wider content would simply be cut off.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setWidget(content);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(scroll, 1);
    layout->addWidget(divider(this));
    layout->addWidget(makeFooter());

    // Follows the building of the sections, because the Install All condition reads the banner and
    // its button.
    addAlerts();

    ToolState& tools = m_sources.tools;
    // The signals in this braced list must all have the same signature, or the type of the list
    // can't be deduced. One with other parameters needs a connect of its own.
    for (auto signal :
         {&ToolState::homebrewChanged, &ToolState::homebrewCheckedChanged, &ToolState::statusesChanged,
          &ToolState::isOperationActiveChanged, &ToolState::toolsCheckedChanged,
          &ToolState::isRefreshingChanged, &ToolState::dependentsCheckChanged})
        connect(&tools, signal, this, &ToolSetupView::refreshHomebrew);
    for (auto signal :
         {&ToolState::homebrewChanged, &ToolState::statusesChanged, &ToolState::isOperationActiveChanged})
        connect(&tools, signal, this, &ToolSetupView::refreshBanner);
    // The needed tools follow from the plan as well as from the tool state, so an edit to the
    // steps can show, change or hide the banner.
    connect(&m_sources.preview, &PreviewState::planChanged, this, &ToolSetupView::refreshBanner);
    connect(&tools, &ToolState::operationLogChanged, this, &ToolSetupView::refreshLog);
    connect(&tools, &ToolState::lastOperationErrorChanged, this, &ToolSetupView::refreshFooter);
    // Signals tell only of later changes, so the first drawing is asked for here. It needs the
    // labels and buttons that the make methods have stored in the members.
    refreshHomebrew();
    refreshBanner();
    refreshLog();
    refreshFooter();
}

ToolSetupView::~ToolSetupView() = default;

void ToolSetupView::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Homebrew is looked for once (at launch or at an earlier opening); after that only Recheck looks.
    if (!m_sources.tools.homebrewChecked())
        m_sources.tools.refresh();
    m_alerts->sync();
    // Log changes that arrived while the sheet was hidden were skipped by refreshLog. An expanded
    // log is brought up to date here; a collapsed one waits until it is opened.
    refreshLog();
}

// MARK: sections

QWidget* ToolSetupView::makeHomebrewSection() {
    // Builds widgets for every case, found, missing and still being looked for, and leaves it to
    // refreshHomebrew to show the ones that apply. The texts that vary stay empty until then.
    auto* section = new QWidget;
    section->setObjectName(QStringLiteral("homebrewSection"));
    section->setFont(textFont(TextStyle::callout));

    m_seal = new SymbolLabel(16, section);
    m_seal->setObjectName(QStringLiteral("homebrewSeal"));
    auto* title = new QLabel(QStringLiteral("Homebrew"), section);
    applyTextStyle(*title, TextStyle::headline);
    m_version = plainLabel(QStringLiteral("homebrewVersion"), section);
    applyTone(*m_version, Tone::secondary);
    m_recheckSpinner = new Spinner(Spinner::Size::small, section);
    m_recheckSpinner->setObjectName(QStringLiteral("recheckSpinner"));
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(m_seal);
    header->addWidget(title);
    header->addWidget(m_version);
    header->addStretch(1);
    header->addWidget(m_recheckSpinner);

    m_location = new AlignedForm(labelWidth, section);
    m_location->setObjectName(QStringLiteral("homebrewLocation"));
    m_executable = plainLabel(QStringLiteral("homebrewExecutable"), m_location);
    // Lets the user select the path and copy it, which a plain QLabel doesn't allow.
    m_executable->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_executable->setWordWrap(true);
    m_prefix = plainLabel(QStringLiteral("homebrewPrefix"), m_location);
    m_prefix->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_prefix->setWordWrap(true);
    m_location->addRow(QStringLiteral("Executable"), m_executable);
    m_location->addRow(QStringLiteral("Prefix"), m_prefix);

    m_notFound = plainLabel(QStringLiteral("homebrewNotFound"), section);
    m_notFound->setWordWrap(true);
    applyTone(*m_notFound, Tone::secondary);
    m_checking = plainLabel(QStringLiteral("checkingHomebrew"), section);
    m_checking->setText(QStringLiteral("Checking for Homebrew\u2026"));
    applyTone(*m_checking, Tone::secondary);
    m_query = plainLabel(QStringLiteral("homebrewQuery"), section);
    applyTone(*m_query, Tone::secondary);
    m_problem = plainLabel(QStringLiteral("homebrewProblem"), section);
    m_problem->setWordWrap(true);
    applyTone(*m_problem, Tone::warning);

    m_recheck = smallButton(QStringLiteral("Recheck"), QStringLiteral("recheck"), section);
    m_selectHomebrew =
        smallButton(QStringLiteral("Select Homebrew\u2026"), QStringLiteral("selectHomebrew"), section);
    // What to choose, said here: the panel's title is a short name.
    m_selectHomebrew->setToolTip(
        QStringLiteral("Choose the \u201Cbrew\u201D executable of an existing Homebrew installation."));
    m_openWebsite =
        smallButton(QStringLiteral("Open Homebrew Website"), QStringLiteral("openHomebrewWebsite"), section);
    m_updateAll = smallButton(QStringLiteral("Update All Outdated\u2026"),
                              QStringLiteral("updateAllOutdated"), section);
    connect(m_recheck, &QPushButton::clicked, this, &ToolSetupView::recheck);
    connect(m_selectHomebrew, &QPushButton::clicked, this, &ToolSetupView::chooseHomebrew);
    connect(m_openWebsite, &QPushButton::clicked, this,
            [this] { openWebAddress(m_services.webLinks, QUrl(homebrewWebsite), *this); });
    connect(m_updateAll, &QPushButton::clicked, this, [this] {
        // Takes the list as it is at the click. The confirmation and the operation both use this
        // copy, so a refresh in between doesn't change what the user agreed to.
        m_confirmingUpdateAll = outdatedTools(m_sources.tools);
        m_alerts->sync();
    });
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    for (QPushButton* button : {m_recheck, m_selectHomebrew, m_openWebsite, m_updateAll})
        buttons->addWidget(button);
    buttons->addStretch(1);

    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addLayout(header);
    layout->addWidget(m_location);
    layout->addWidget(m_notFound);
    layout->addWidget(m_checking);
    layout->addWidget(m_query);
    layout->addWidget(m_problem);
    layout->addLayout(buttons);
    return section;
}

QWidget* ToolSetupView::makeBanner() {
    m_banner = new TintedPanel(Tone::warning, 0.08, TintedPanel::Shape::rounded, 6);
    m_banner->setObjectName(QStringLiteral("neededToolsBanner"));
    auto* symbol = new SymbolLabel(16, m_banner);
    symbol->setSymbol(QStringLiteral("exclamationmark.triangle.fill"), Tone::warning);
    m_bannerText = plainLabel(QStringLiteral("neededToolsText"), m_banner);
    m_bannerText->setWordWrap(true);
    m_bannerText->setFont(textFont(TextStyle::callout));
    // Has no text yet: refreshBanner chooses between "Install…" and "Install All…" by the number
    // of needed tools.
    m_bannerButton = smallButton(QString(), QStringLiteral("installNeeded"), m_banner);
    connect(m_bannerButton, &QPushButton::clicked, this, [this] {
        // Copies the list that refreshBanner last computed, so the confirmation starts from the
        // tools the banner names. Later changes to m_neededTools leave this copy alone.
        m_confirmingInstallAll = m_neededTools;
        m_alerts->sync();
    });
    auto* layout = new QHBoxLayout(m_banner);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(8);
    layout->addWidget(symbol);
    layout->addWidget(m_bannerText, 1);
    layout->addWidget(m_bannerButton);
    return m_banner;
}

QWidget* ToolSetupView::makeTechnicalLog() {
    auto* group = new QWidget;
    group->setObjectName(QStringLiteral("technicalLog"));
    m_logDisclosure = new QToolButton(group);
    m_logDisclosure->setObjectName(QStringLiteral("technicalLogDisclosure"));
    m_logDisclosure->setText(QStringLiteral("Technical Log"));
    m_logDisclosure->setCheckable(true);
    m_logDisclosure->setChecked(false);
    m_logDisclosure->setAutoRaise(true);
    m_logDisclosure->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_logDisclosure->setArrowType(Qt::RightArrow);
    m_logDisclosure->setFont(textFont(TextStyle::callout));

    m_logContent = new QWidget(group);
    m_log = new TechnicalLogText(m_logContent);
    m_log->setObjectName(QStringLiteral("technicalLogText"));
    m_log->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_log->setFixedHeight(120);
    m_log->setFont(monospacedFont(TextStyle::caption));
    applyTone(*m_log, Tone::secondary);
    auto* copy =
        smallButton(QStringLiteral("Copy Technical Log"), QStringLiteral("copyTechnicalLog"), m_logContent);
    // Copies from the tool state instead of the text widget, so the clipboard gets the log as
    // ToolState holds it, one entry to a line.
    connect(copy, &QPushButton::clicked, this,
            [this] { m_services.clipboard.setText(m_sources.tools.operationLog().join(u'\n')); });
    auto* contentLayout = new QVBoxLayout(m_logContent);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(6);
    contentLayout->addWidget(m_log);
    contentLayout->addWidget(copy, 0, Qt::AlignLeading);
    m_logContent->setVisible(false);
    // The content is made visible before refreshLog is called, because refreshLog returns early
    // while the content is hidden. In the other order, opening the log would show old text.
    // Collapsing calls it too, to no effect.
    connect(m_logDisclosure, &QToolButton::toggled, this, [this](bool expanded) {
        m_logDisclosure->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
        m_logContent->setVisible(expanded);
        refreshLog(); // what came in while it was collapsed
    });

    auto* layout = new QVBoxLayout(group);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(m_logDisclosure, 0, Qt::AlignLeading);
    layout->addWidget(m_logContent);
    return group;
}

QWidget* ToolSetupView::makeFooter() {
    auto* footer = new QWidget(this);
    footer->setObjectName(QStringLiteral("toolSetupFooter"));
    m_error = plainLabel(QStringLiteral("lastOperationError"), footer);
    m_error->setWordWrap(true);
    // The style must be set before the height is measured, since the limit comes from the label's
    // font. A line spacing of 14, for example, gives a maximum height of 28.
    applyTextStyle(*m_error, TextStyle::caption, Tone::failed);
    // At most two lines; the whole account is in the Technical Log.
    m_error->setMaximumHeight(2 * m_error->fontMetrics().lineSpacing());
    m_error->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    auto* done = new QPushButton(QStringLiteral("Done"), footer);
    done->setObjectName(QStringLiteral("done"));
    done->setDefault(true);
    // Done takes the same way out as the Escape key, which QDialog also turns into reject. There
    // is nothing to accept, as confirmed operations have already been handed to the tool state.
    connect(done, &QPushButton::clicked, this, &QDialog::reject);
    auto* layout = new QHBoxLayout(footer);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addWidget(m_error, 1);
    layout->addStretch();
    layout->addWidget(done);
    return footer;
}

// MARK: confirmations

void ToolSetupView::addAlerts() {
    // Each entry has a name, a test for its pending state, a function that makes the dialog, one
    // that clears the state and, for some, a value that identifies the subject. The references
    // captured below belong to objects that must outlive the view.
    ToolState& tools = m_sources.tools;
    AppSettings& settings = m_sources.settings;
    // Makes a value that differs from tool to tool, so a pending choice that moves from one tool
    // to another can be told apart from an unchanged one. No choice gives an invalid QVariant.
    const auto toolIdentity = [](const std::optional<ToolID>& tool) {
        return tool ? QVariant(toRaw(*tool)) : QVariant();
    };

    m_alerts->add({QStringLiteral("installConfirmation"), [this] { return m_confirmingInstall.has_value(); },
                   [this, &tools, &settings](QWidget* parent) -> QDialog* {
                       // Dereferencing relies on the entry's condition: the optional must hold a
                       // tool when the dialog is made. The tool is copied so that the confirm
                       // callback still has it after the entry's reset has emptied the optional.
                       const ToolID tool = *m_confirmingInstall;
                       return makeInstallConfirmation(
                           tool, settings.showCommands(),
                           [&tools, tool] { runToolOperations(tools, ToolOperation::install, {tool}); },
                           parent);
                   },
                   [this] { m_confirmingInstall.reset(); },
                   [this, toolIdentity] { return toolIdentity(m_confirmingInstall); }});
    m_alerts->add({QStringLiteral("updateConfirmation"), [this] { return m_confirmingUpdate.has_value(); },
                   [this, &tools, &settings](QWidget* parent) -> QDialog* {
                       // Copied for the same reason as in the install entry: the callback must not
                       // depend on m_confirmingUpdate still being set.
                       const ToolID tool = *m_confirmingUpdate;
                       return makeUpdateConfirmation(
                           tool, settings.showCommands(),
                           [&tools, tool] { runToolOperations(tools, ToolOperation::update, {tool}); },
                           parent);
                   },
                   [this] { m_confirmingUpdate.reset(); },
                   [this, toolIdentity] { return toolIdentity(m_confirmingUpdate); }});
    m_alerts->add({QStringLiteral("removeConfirmation"), [this] { return m_confirmingRemove.has_value(); },
                   [this, &tools, &settings](QWidget* parent) -> QDialog* {
                       const ToolID tool = *m_confirmingRemove;
                       return makeRemoveConfirmation(
                           tool, settings.showCommands(),
                           [&tools, tool] { runToolOperations(tools, ToolOperation::remove, {tool}); },
                           parent);
                   },
                   [this] { m_confirmingRemove.reset(); },
                   [this, toolIdentity] { return toolIdentity(m_confirmingRemove); }});
    // Install All belongs to the banner's button: it shows only while the button does.
    m_alerts->add({QStringLiteral("installAllConfirmation"),
                   [this] {
                       // isHidden looks at the widget's own flag, which refreshBanner sets through
                       // setVisible. isVisible would also be false whenever the sheet itself isn't
                       // shown.
                       return !m_confirmingInstallAll.empty() && !m_banner->isHidden() &&
                              !m_bannerButton->isHidden();
                   },
                   [this, &tools, &settings](QWidget* parent) -> QDialog* {
                       return makeInstallAllConfirmation(
                           m_confirmingInstallAll, settings.showCommands(),
                           [this, &tools] {
                               // Takes the list out and leaves the member empty in one step. The
                               // operation gets the tools whether or not the entry's reset runs
                               // later, and the condition is false from here on.
                               runToolOperations(tools, ToolOperation::install,
                                                 std::exchange(m_confirmingInstallAll, {}));
                           },
                           parent);
                   },
                   [this] { m_confirmingInstallAll.clear(); },
                   {}});
    m_alerts->add({QStringLiteral("updateAllConfirmation"),
                   [this] { return !m_confirmingUpdateAll.empty(); },
                   [this, &tools, &settings](QWidget* parent) -> QDialog* {
                       return makeUpdateAllConfirmation(
                           m_confirmingUpdateAll, settings.showCommands(),
                           [this, &tools] {
                               // Moves the list out as Install All does, so the pending update is
                               // already cleared when the operation starts.
                               runToolOperations(tools, ToolOperation::update,
                                                 std::exchange(m_confirmingUpdateAll, {}));
                           },
                           parent);
                   },
                   [this] { m_confirmingUpdateAll.clear(); },
                   {}});
    // Both a row's Why Blocked button and checkRemoval lead here. A separate flag decides whether
    // the alert is due, since the list keeps its last content after the alert is dismissed; the
    // list itself serves as the identity.
    m_alerts->add(
        {QStringLiteral("removalBlockedAlert"), [this] { return m_showingBlockedAlert; },
         [this](QWidget* parent) -> QDialog* { return makeRemovalBlockedAlert(m_blockedDependents, parent); },
         [this] { m_showingBlockedAlert = false; }, [this] { return QVariant(m_blockedDependents); }});
}

void ToolSetupView::checkRemoval(ToolID tool) {
    // The query belongs to the tool state, which runs one at a time and outlives the sheet; a failed
    // query counts as no dependents: the removal itself checks again before it removes.
    m_sources.tools.checkDependents(
        tool, [view = QPointer<ToolSetupView>(this), tool](const QStringList& dependents) {
            // The QPointer becomes null when the sheet is destroyed, so an answer that arrives
            // after that is dropped.
            if (!view)
                return;
            // No dependents leads to the remove confirmation; a single one is enough for the
            // blocked alert instead. Only one of the two is set by an answer, and the sync below
            // follows either.
            if (dependents.isEmpty()) {
                view->m_confirmingRemove = tool;
            } else {
                view->m_blockedDependents = dependents;
                view->m_showingBlockedAlert = true;
            }
            view->m_alerts->sync();
        });
}

// MARK: actions

void ToolSetupView::recheck() {
    // Set before the refresh is asked for. If the callback ran at once and the flag were set
    // afterwards, the spinner would never stop.
    setRechecking(true);
    m_sources.tools.refresh([view = QPointer<ToolSetupView>(this)] {
        if (view)
            view->setRechecking(false);
    });
}

void ToolSetupView::setRechecking(bool rechecking) {
    // Kept apart from ToolState's own refreshing flag: refreshHomebrew has no query text until
    // Homebrew has been looked for, and this flag keeps the spinner turning during that time as
    // well.
    m_isRechecking = rechecking;
    refreshHomebrew();
}

void ToolSetupView::chooseHomebrew() {
    OpenPanelRequest request;
    request.kind = FilePanelKind::homebrew;
    request.title = QStringLiteral("Select Homebrew");
    request.prompt = QStringLiteral("Validate");
    // Homebrew's usual place on Linux is below a folder named .linuxbrew, which file panels hide
    // because of the leading dot.
    request.showsHiddenFiles = true;
    request.keepsLinks = true;
    const QStringList chosen = m_services.fileDialogs.open(this, request);
    // An empty list means that nothing was chosen, and the current Homebrew stays as it is.
    // Otherwise the first path goes to the tool state, and the result shows through its signals.
    if (!chosen.isEmpty())
        m_sources.tools.selectHomebrew(chosen.constFirst());
}

// MARK: redrawing

void ToolSetupView::refreshHomebrew() {
    // Exactly one of three views shows: version and location when Homebrew is present, the "not
    // found" text when it is absent after a check, and "Checking for Homebrew…" before the first
    // check is done.
    const ToolState& tools = m_sources.tools;
    const auto& homebrew = tools.homebrew();
    if (homebrew)
        m_seal->setSymbol(QStringLiteral("checkmark.seal.fill"), Tone::completed);
    else
        m_seal->setSymbol(QStringLiteral("xmark.seal"), Tone::warning);
    m_version->setText(homebrew ? homebrew->version : QString());
    m_version->setVisible(homebrew.has_value());
    m_executable->setText(homebrew ? homebrew->executableURL : QString());
    m_prefix->setText(homebrew ? homebrew->prefix : QString());
    m_location->setVisible(homebrew.has_value());
    m_notFound->setText(homebrewAbsentText(tools));
    m_notFound->setVisible(!homebrew && tools.homebrewChecked());
    m_checking->setVisible(!homebrew && !tools.homebrewChecked());
    // What is being asked of Homebrew shows while it is, so a question that takes long is seen waiting.
    QString query;
    // A dependents check is named ahead of a refresh when both are under way. A refresh counts
    // only after Homebrew has been looked for, because until then the "Checking for Homebrew…"
    // label may already be saying so.
    if (const auto& checked = tools.dependentsCheck())
        query = QStringLiteral("Checking what needs ") + definition(*checked).displayName +
                QStringLiteral("\u2026");
    else if (tools.isRefreshing() && tools.homebrewChecked())
        query = QStringLiteral("Checking the tools\u2026");
    m_query->setText(query);
    m_query->setVisible(!query.isEmpty());
    m_problem->setText(tools.statusProblem().value_or(QString()));
    // A problem stays out of sight while a refresh is running, as that refresh may settle it, and
    // shows again afterwards if it is still there.
    m_problem->setVisible(tools.statusProblem().has_value() && !tools.isRefreshing());
    m_recheckSpinner->setVisible(m_isRechecking || !query.isEmpty());

    const bool idle = !tools.isOperationActive();
    m_openWebsite->setVisible(!homebrew);
    // With one outdated tool the button would only repeat that row's own Update, so it takes two
    // or more to show it.
    m_updateAll->setVisible(outdatedTools(tools).size() >= 2);
    for (QPushButton* button : {m_recheck, m_selectHomebrew, m_openWebsite, m_updateAll})
        button->setEnabled(idle);
}

void ToolSetupView::refreshBanner() {
    const ToolState& tools = m_sources.tools;
    // Computed first and kept in a member: everything below depends on it, and the banner's button
    // reads it when clicked.
    m_neededTools = neededTools(m_sources.preview.plan(), tools);
    // Without Homebrew the banner says how this system gets what the steps need; nothing installs here.
    const bool throughSystem = installsThroughSystem(tools);
    // With Homebrew and two needed tools, both installs and shown are true and the button appears.
    // With one needed tool, no Homebrew and a system route, only shown is true: the banner has its
    // sentence but no button. With nothing needed, both are false.
    const bool installs = tools.hasHomebrew() && !m_neededTools.empty();
    const bool shown = installs || (throughSystem && !m_neededTools.empty());
    m_banner->setVisible(shown);
    // A hidden banner has nothing to say: its sentence is made only for tools that are missing.
    if (!shown)
        m_bannerText->clear();
    else if (throughSystem)
        // Its addresses are links, as under the steps.
        showLinkedText(*m_bannerText, missingSystemToolsSentence(m_neededTools, tools.osRelease()),
                       m_services.webLinks);
    else
        showLinkedText(*m_bannerText, QStringLiteral("Your steps need: ") + toolNamesSentence(m_neededTools),
                       m_services.webLinks);
    m_bannerButton->setVisible(installs);
    // One tool gives "Install…", two or more "Install All…". An empty list also gives the second
    // text, but the button is hidden then.
    m_bannerButton->setText(m_neededTools.size() == 1 ? QStringLiteral("Install\u2026")
                                                      : QStringLiteral("Install All\u2026"));
    m_bannerButton->setEnabled(!tools.isOperationActive());
    // The Install All confirmation goes with the banner's button, and its list with it.
    if (!installs && !m_confirmingInstallAll.empty()) {
        // Cleared before sync, so that the queue finds the Install All condition false. The choice
        // also can't come back by itself when the banner's button reappears.
        m_confirmingInstallAll.clear();
        m_alerts->sync();
    }
}

void ToolSetupView::refreshLog() {
    // Collapsed or hidden, the log is left as it is; it catches up once shown.
    if (!m_logContent->isVisible())
        return;
    // Passes the number of dropped lines along with the lines that are left, so the text can
    // account for the missing ones.
    m_log->showLog(m_sources.tools.operationLog(), m_sources.tools.droppedLogLineCount());
}

void ToolSetupView::refreshFooter() {
    const auto& error = m_sources.tools.lastOperationError();
    // Without an error the text is emptied and the label hidden, so a message doesn't outlast the
    // error it came from.
    m_error->setText(error.value_or(QString()));
    m_error->setVisible(error.has_value());
}

} // namespace quorvelle::ui
