/*
 * Shows the application's own state as labelled rows in a scroll area, above a footer that copies,
 * saves or clears the diagnostics. The constructor builds each fixed row once, and showFacts later
 * fills them from a single DiagnosticsFacts snapshot. Signals from the settings, tools, steps,
 * preview and log go through showFactsWhenShown, which reads at once when the view is visible and
 * otherwise sets m_stale for showEvent to act on. Copy and Save take a fresh snapshot of their own
 * instead of reading the labels. Clear only empties the log and leaves the rows to the log's
 * change signal.
 */
#include "ui/windows/DiagnosticsView.h"

#include "execution/process/ToolCatalog.h"
#include "state/AppState.h"
#include "state/diagnostics/DiagnosticsLog.h"
#include "state/preview/PreviewState.h"
#include "state/run/RunConcurrency.h"
#include "state/settings/AppSettings.h"
#include "state/steps/PipelineState.h"
#include "state/tools/ToolState.h"
#include "ui/kit/Alerts.h"
#include "ui/kit/AlignedForm.h"
#include "ui/kit/Style.h"
#include "ui/windows/DiagnosticsFacts.h"
#include "ui/windows/DiagnosticsReport.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace quorvelle::ui {
namespace {

// Passed to the form of every section, so the values line up down the whole view although each
// section has its own form.
constexpr int labelWidth = 140;
constexpr int detailIndent = 16;

// The context string is part of the translation key; without a matching translation Qt returns the
// source text itself.
QString text(const char* source) {
    return QCoreApplication::translate("DiagnosticsView", source);
}

// Labels are selectable by default so that single values can be copied; callers showing fixed
// notes turn that off again.
QLabel* makeText(const QString& content, TextStyle style, Tone tone, QWidget* parent = nullptr) {
    auto* label = new QLabel(content, parent);
    // Without this Qt guesses the format, and a message or path that looks like markup would be
    // rendered instead of shown literally.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    applyTextStyle(*label, style, tone);
    return label;
}

// Writes plain digits without the locale's group separators, so 1234 stays "1234".
QString number(std::int64_t value) {
    return QString::number(value);
}

} // namespace

// Keeps a reference to the application state, which must therefore outlive the view. The label
// pointers have no initial value in the class, so each one showFacts uses must be assigned here
// before the call at the end.
DiagnosticsView::DiagnosticsView(AppState& appState, UiServices services, AppVersion version, QWidget* parent)
    : QWidget(parent), m_appState(appState), m_services(services), m_appVersion(std::move(version)) {
    setObjectName(QStringLiteral("diagnosticsView"));
    setMinimumSize(minimumSize);

    // Created without a parent; the scroll area takes ownership when setWidget is called further
    // down.
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("diagnosticsContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(14);

    // A section: its caption title, its content, and a divider below, the last one included.
    auto addSection = [column](const QString& objectName, const QString& title) {
        auto* section = new QWidget;
        section->setObjectName(objectName);
        auto* layout = new QVBoxLayout(section);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(5);
        QLabel* heading = makeText(title, TextStyle::caption, Tone::secondary, section);
        heading->setObjectName(objectName + QStringLiteral("Title"));
        // Set after makeText has applied the caption style, so that the heavier weight is the one
        // that stays.
        heading->setFont(textFont(TextStyle::caption, QFont::DemiBold));
        layout->addWidget(heading);
        column->addWidget(section);
        return layout;
    };
    // Appends to the end of the section's layout, so it must be called after the section's last
    // row or list was added.
    auto endSection = [](QVBoxLayout* layout) {
        auto* divider = new QFrame;
        divider->setFrameShape(QFrame::HLine);
        divider->setFrameShadow(QFrame::Sunken);
        layout->addWidget(divider);
    };
    auto addForm = [](QVBoxLayout* layout) {
        auto* form = new AlignedForm(labelWidth);
        layout->addWidget(form);
        return form;
    };

    QVBoxLayout* application = addSection(QStringLiteral("applicationSection"), text("Application"));
    // The same variable is pointed at a new form in each section, so rows must be added before the
    // next addForm call.
    AlignedForm* form = addForm(application);
    m_version = addRow(*form, QStringLiteral("version"), text("Version"));
    m_build = addRow(*form, QStringLiteral("build"), text("Build"));
    m_bundleIdentifier = addRow(*form, QStringLiteral("bundleIdentifier"), text("Application ID"));
    m_recipeSchema = addRow(*form, QStringLiteral("recipeSchema"), text("Recipe schema"));
    m_configuration = addRow(*form, QStringLiteral("configuration"), text("Configuration"));
    endSection(application);

    QVBoxLayout* system = addSection(QStringLiteral("systemSection"), text("System"));
    form = addForm(system);
    m_systemName = addRow(*form, QStringLiteral("systemName"), text("System"));
    m_kernel = addRow(*form, QStringLiteral("kernel"), text("Kernel"));
    m_architecture = addRow(*form, QStringLiteral("architecture"), text("Architecture"));
    m_processors = addRow(*form, QStringLiteral("processors"), text("Processors"));
    m_energy = addRow(*form, QStringLiteral("energy"), text("Reduce energy use"));
    m_locale = addRow(*form, QStringLiteral("locale"), text("Locale"));
    endSection(system);

    QVBoxLayout* homebrew = addSection(QStringLiteral("homebrewSection"), text("Homebrew"));
    form = addForm(homebrew);
    // Kept out of m_homebrewDetailRows, because this row has to stay visible to say that Homebrew
    // was not found or not checked.
    m_homebrewStatus = addRow(*form, QStringLiteral("homebrewStatus"), text("Status"));
    m_homebrewVersion =
        addRow(*form, QStringLiteral("homebrewVersion"), text("Version"), &m_homebrewDetailRows);
    m_homebrewExecutable =
        addRow(*form, QStringLiteral("homebrewExecutable"), text("Executable"), &m_homebrewDetailRows);
    m_homebrewPrefix = addRow(*form, QStringLiteral("homebrewPrefix"), text("Prefix"), &m_homebrewDetailRows);
    endSection(homebrew);

    QVBoxLayout* tools = addSection(QStringLiteral("toolsSection"), text("Tools"));
    form = addForm(tools);
    // One row per defined tool, in definition order. showFacts pairs these labels with facts.tools
    // by position alone, so both lists must keep the same order.
    for (const ToolDefinition& tool : toolDefinitions()) {
        QLabel* value = addRow(*form, QStringLiteral("tool.") + toRaw(tool.id), tool.displayName);
        m_tools.push_back(value);
    }
    endSection(tools);

    QVBoxLayout* steps = addSection(QStringLiteral("stepsSection"), text("Current Steps"));
    form = addForm(steps);
    m_steps = addRow(*form, QStringLiteral("steps"), text("Steps"));
    m_requiredTools = addRow(*form, QStringLiteral("requiredTools"), text("Required tools"));
    m_eligible = addRow(*form, QStringLiteral("eligibleFiles"), text("Eligible files"));
    m_warnings = addRow(*form, QStringLiteral("warnings"), text("Warnings"));
    m_unsupported = addRow(*form, QStringLiteral("unsupported"), text("Unsupported"));
    endSection(steps);

    QVBoxLayout* errors = addSection(QStringLiteral("errorsSection"), text("Recent Errors (sanitized)"));
    auto* errorList = new QWidget;
    errorList->setObjectName(QStringLiteral("recentErrors"));
    // The layout sits on its own widget, which showRecentErrors and makeErrorRow reach through
    // parentWidget() to parent the rows they create.
    m_recentErrors = new QVBoxLayout(errorList);
    m_recentErrors->setContentsMargins(0, 0, 0, 0);
    m_recentErrors->setSpacing(0);
    errors->addWidget(errorList);
    endSection(errors);
    // Takes the spare height of a tall window, so the sections stay together at the top.
    column->addStretch();

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("diagnosticsScroll"));
    scroll->setAccessibleName(QStringLiteral("Diagnostics"));
    scroll->setWidget(content);
    // Lets the content follow the viewport's width, which is what makes the long labels wrap now
    // that there is no horizontal bar.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A bar that is always there does not come and go as error rows are added or removed, which
    // could change the width and rewrap the text.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    auto* footer = new QFrame;
    footer->setObjectName(QStringLiteral("diagnosticsFooter"));
    footer->setFrameShape(QFrame::StyledPanel);
    // The background role is painted only when the widget fills its own background, so this call
    // and the next belong together.
    footer->setAutoFillBackground(true);
    footer->setBackgroundRole(QPalette::Button);
    auto* footerColumn = new QVBoxLayout(footer);
    footerColumn->setContentsMargins(10, 10, 10, 10);
    footerColumn->setSpacing(8);
    // What a copied or saved report holds, said here rather than in the save panel's title bar.
    QLabel* privacy = makeText(text("The report contains app, system, and tool status plus sanitized recent "
                                    "errors. It never includes filenames, paths to your files, or file "
                                    "contents."),
                               TextStyle::caption, Tone::secondary);
    privacy->setObjectName(QStringLiteral("reportPrivacy"));
    // Undoes the selection makeText turned on, since this is a fixed note and not a value to copy.
    privacy->setTextInteractionFlags(Qt::NoTextInteraction);
    footerColumn->addWidget(privacy);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(8);
    footerColumn->addLayout(bar);
    // Takes a pointer to a member without parameters, so the clicked signal's checked flag is
    // dropped.
    auto addButton = [this, bar](const QString& objectName, const QString& title,
                                 void (DiagnosticsView::*action)()) {
        auto* button = new QPushButton(title);
        button->setObjectName(objectName);
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        connect(button, &QPushButton::clicked, this, action);
        bar->addWidget(button);
        return button;
    };
    addButton(QStringLiteral("copyDiagnostics"), text("Copy Diagnostics"), &DiagnosticsView::copyDiagnostics);
    addButton(QStringLiteral("saveReport"), text("Save Report…"), &DiagnosticsView::saveDiagnosticsReport);
    // The only button kept in a member, because showFacts enables it according to whether the log
    // holds events.
    m_clearHistory = addButton(QStringLiteral("clearHistory"), text("Clear History"),
                               &DiagnosticsView::clearDiagnosticHistory);
    bar->addSpacing(8);
    bar->addStretch();
    QLabel* note = makeText(text("Nothing is uploaded. Reports contain no filenames or paths."),
                            TextStyle::caption, Tone::tertiary);
    note->setObjectName(QStringLiteral("diagnosticsNote"));
    note->setTextInteractionFlags(Qt::NoTextInteraction);
    note->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    // Caps the note at two lines plus two pixels: with a line spacing of 15 the limit is 15 * 2 +
    // 2 = 32. It shares a row with the buttons and should not make the footer taller.
    note->setMaximumHeight(note->fontMetrics().lineSpacing() * 2 + 2);
    bar->addWidget(note, 1);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    // The scroll area gets all the extra height, while the footer sits outside it and stays in
    // view during scrolling.
    root->addWidget(scroll, 1);
    root->addWidget(footer);

    // Every value is read again on any change of what it shows, while the view is shown.
    auto refresh = [this] { showFactsWhenShown(); };
    // Passing this as the context ends the connection with the view, so the lambda cannot run on a
    // destroyed object.
    connect(&appState.settings(), &AppSettings::reduceEnergyUseChanged, this, refresh);
    ToolState* toolState = &appState.toolState();
    // The braces need one common pointer type, so a signal with other parameters has to be
    // connected separately.
    for (auto signal : {&ToolState::homebrewChanged, &ToolState::homebrewCheckedChanged,
                        &ToolState::statusesChanged, &ToolState::displayStatesChanged})
        connect(toolState, signal, this, refresh);
    connect(&appState.pipelineState(), &PipelineState::pipelineChanged, this, refresh);
    connect(&appState.previewState(), &PreviewState::planChanged, this, refresh);
    connect(&appState.diagnostics(), &DiagnosticsLog::eventsChanged, this, refresh);
    // Called directly, because the view is not visible yet and showFactsWhenShown would only mark
    // it stale. The first show then reads again only if something changed in between.
    showFacts();
}

// The value starts empty and is filled by showFacts. Only the value gets the object name; the
// label widget is made by the form.
QLabel* DiagnosticsView::addRow(AlignedForm& form, const QString& objectName, const QString& label,
                                std::vector<QWidget*>* parts) {
    QLabel* value = makeText(QString(), TextStyle::callout, Tone::primary);
    value->setObjectName(objectName);
    QLabel* labelWidget = form.addRow(label, value);
    labelWidget->setFont(textFont(TextStyle::callout));
    labelWidget->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    if (parts)
        parts->insert(parts->end(), {labelWidget, value});
    return value;
}

// Reads only when a change was missed, so showing the view again without one costs nothing. The
// read comes after the base class has handled the event.
void DiagnosticsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_stale)
        showFacts();
}

void DiagnosticsView::showFactsWhenShown() {
    // A closed window reads nothing; it catches up when it shows again.
    m_stale = !isVisible();
    // Any number of changes while hidden only set the flag again, so they cost a single read at
    // the next show.
    if (!m_stale)
        showFacts();
}

QString DiagnosticsView::energyText(bool reduceEnergyUse, int processorCount) {
    // The processor count plays no part here; it matters only when the saving is off and
    // runConcurrency works out the number.
    if (reduceEnergyUse)
        return text("On (concurrency 1)");
    return text("Off (concurrency %1)").arg(runConcurrency(processorCount, false));
}

QString DiagnosticsView::eventDateText(const QDateTime& date) {
    // The long time format is the one with seconds; it names the time zone too.
    const QLocale locale;
    // Converted before the date is taken, because the day can differ: 23:30 UTC is 01:30 on the
    // next day at UTC+2.
    const QDateTime local = date.toLocalTime();
    // The date and time are formatted separately to mix a short date with a long time. The time is
    // formatted from the whole date-time, since a bare time could not name its zone.
    return locale.toString(local.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           locale.toString(local, locale.timeFormat(QLocale::LongFormat));
}

void DiagnosticsView::showFacts() {
    m_stale = false;
    // One snapshot feeds all rows, so they agree with each other even if the state changes
    // afterwards.
    const DiagnosticsFacts facts = DiagnosticsFacts::read(m_appState, m_appVersion);
    m_version->setText(facts.version.shortVersion);
    m_build->setText(facts.version.build);
    m_bundleIdentifier->setText(facts.bundleIdentifier);
    m_recipeSchema->setText(number(facts.recipeSchemaVersion));
    m_configuration->setText(facts.configuration);

    m_systemName->setText(facts.system.name);
    m_kernel->setText(facts.system.kernel);
    m_architecture->setText(facts.system.architecture);
    m_processors->setText(number(facts.system.processorCount));
    m_energy->setText(energyText(facts.reduceEnergyUse, facts.system.processorCount));
    m_locale->setText(facts.system.locale);

    if (facts.homebrew) {
        m_homebrewStatus->setText(text("Detected"));
        m_homebrewVersion->setText(facts.homebrew->version);
        m_homebrewExecutable->setText(facts.homebrew->executableURL);
        m_homebrewPrefix->setText(facts.homebrew->prefix);
    } else {
        // Tells a finished search without a result from one that has not happened. The detail
        // labels keep their old texts here, which is harmless because the loop below hides them.
        m_homebrewStatus->setText(facts.homebrewChecked ? text("Not found") : text("Not checked yet"));
    }
    // Labels and values are switched together, so no caption is left standing without its value.
    for (QWidget* part : m_homebrewDetailRows)
        part->setVisible(facts.homebrew.has_value());

    // Stops at the shorter of the two lists, so neither is read past its end if their lengths
    // differ.
    for (std::size_t index = 0; index < m_tools.size() && index < facts.tools.size(); ++index) {
        const ToolFacts& tool = facts.tools[index];
        // Absent parts are left out along with their separator: a state word "Ready" with version
        // "7.1" and no executable gives "Ready · 7.1".
        QStringList parts{tool.stateWord};
        if (tool.installedVersion)
            parts << *tool.installedVersion;
        if (tool.executable)
            parts << *tool.executable;
        m_tools[index]->setText(parts.join(QStringLiteral(" · ")));
    }

    m_steps->setText(number(facts.stepCount));
    m_requiredTools->setText(facts.requiredToolNames.isEmpty()
                                 ? text("None")
                                 : facts.requiredToolNames.join(QStringLiteral(", ")));
    m_eligible->setText(number(facts.eligibleFileCount));
    m_warnings->setText(number(facts.warningFileCount));
    m_unsupported->setText(number(facts.unsupportedFileCount));

    showRecentErrors(facts);
    // Looks at the whole log and not at the rows, since the list shows only the newest part of it.
    m_clearHistory->setEnabled(!facts.events.isEmpty());
}

void DiagnosticsView::showRecentErrors(const DiagnosticsFacts& facts) {
    // The newest first. A row stays as long as its event is shown, so a selection in it survives the
    // events that come and go around it.
    std::vector<QWidget*> wanted;
    // The last shownErrorCount events are shown: 45 events give 45 - 30 = 15, so indexes 44 down
    // to 15. With 12 events the difference is -18 and is raised to 0. The signed type is what
    // allows the negative step.
    const qsizetype first = std::max<qsizetype>(0, facts.events.size() - shownErrorCount);
    for (qsizetype index = facts.events.size() - 1; index >= first; --index) {
        const DiagnosticEvent& event = facts.events[index];
        // Rows are matched by event id and not by position, since positions shift with each new
        // event.
        const auto kept =
            std::ranges::find_if(m_errorRows, [&](const ErrorRow& row) { return row.id == event.id; });
        wanted.push_back(kept != m_errorRows.end() ? kept->row.get() : makeErrorRow(event));
    }
    // Must run before m_errorRows is cleared, as that list is what tells which old rows exist.
    // Deleting a row also takes it out of its parent and layout.
    for (const ErrorRow& row : m_errorRows)
        if (std::ranges::find(wanted, row.row.get()) == wanted.end())
            delete row.row;
    m_errorRows.clear();
    // The pointer is null when no placeholder is shown, and deleting null does nothing; after a
    // deletion the QPointer becomes null by itself.
    delete m_noRecentErrors;
    // Deletes only the layout's items. The kept row widgets stay alive under their parent and are
    // added again below in the new order.
    while (QLayoutItem* item = m_recentErrors->takeAt(0))
        delete item;
    for (QWidget* row : wanted) {
        // The id comes back from the property makeErrorRow stored, which works alike for kept and
        // new rows. The property name must be the same in both places.
        m_errorRows.push_back({row->property("eventID").toUuid(), row});
        m_recentErrors->addWidget(row);
    }
    if (wanted.empty()) {
        m_noRecentErrors = makeText(text("No recent errors."), TextStyle::body, Tone::secondary,
                                    m_recentErrors->parentWidget());
        m_noRecentErrors->setObjectName(QStringLiteral("noRecentErrors"));
        m_recentErrors->addWidget(m_noRecentErrors);
    }
}

// Builds the row under the list's widget but leaves placing it in the layout to showRecentErrors,
// which decides the order.
QWidget* DiagnosticsView::makeErrorRow(const DiagnosticEvent& event) {
    auto* row = new QWidget(m_recentErrors->parentWidget());
    row->setObjectName(QStringLiteral("recentError"));
    row->setProperty("eventID", event.id);
    auto* lines = new QVBoxLayout(row);
    lines->setContentsMargins(0, 2, 0, 2);
    lines->setSpacing(1);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(6);
    // The date comes first, and the loop below relies on that to give it the fainter tone. Tool
    // and exit status are added only when present; an exit status of 2 reads "status 2".
    QStringList parts{eventDateText(event.date), event.subsystem + QStringLiteral(" · ") + event.category};
    if (event.tool)
        parts << *event.tool;
    if (event.exitStatus)
        parts << QStringLiteral("status ") + QString::number(*event.exitStatus);
    for (qsizetype part = 0; part < parts.size(); ++part) {
        QLabel* label =
            makeText(parts[part], TextStyle::caption, part == 0 ? Tone::tertiary : Tone::secondary, row);
        label->setObjectName(QStringLiteral("recentErrorPart"));
        // Keeps each part on a single line, unlike the message below it, which may wrap.
        label->setWordWrap(false);
        heading->addWidget(label);
    }
    heading->addStretch();
    lines->addLayout(heading);
    // The message's first line, and the further lines of its details indented under it.
    const qsizetype lineBreak = event.message.indexOf(QLatin1Char('\n'));
    QLabel* message = makeText(event.message.left(lineBreak), TextStyle::caption, Tone::primary, row);
    message->setObjectName(QStringLiteral("recentErrorMessage"));
    lines->addWidget(message);
    if (lineBreak >= 0) {
        QLabel* details = makeText(event.message.mid(lineBreak + 1), TextStyle::caption, Tone::primary, row);
        details->setObjectName(QStringLiteral("recentErrorDetails"));
        // A margin on the label indents wrapped lines as well, which leading spaces in the text
        // would not.
        details->setContentsMargins(detailIndent, 0, 0, 0);
        lines->addWidget(details);
    }
    return row;
}

// Reads the state anew, so the copy does not depend on when the rows were last refreshed.
void DiagnosticsView::copyDiagnostics() {
    m_services.clipboard.setText(diagnosticsReportText(DiagnosticsFacts::read(m_appState, m_appVersion)));
}

void DiagnosticsView::saveDiagnosticsReport() {
    SavePanelRequest request;
    request.kind = FilePanelKind::report;
    request.title = text("Save Diagnostic Report");
    request.suggestedName = text("Quorvelle Diagnostics.txt");
    // An empty result means no file was chosen, and the method ends without a message.
    const std::optional<QString> path = m_services.fileDialogs.save(this, request);
    if (!path)
        return;
    // Built after the panel closed, so it shows the state of the moment it is written.
    const QByteArray bytes = diagnosticsReportText(DiagnosticsFacts::read(m_appState, m_appVersion)).toUtf8();
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // save leaves an existing report as it was.
    QSaveFile file(*path);
    // Each step runs only if the one before succeeded. write() returns the number of bytes taken
    // or -1, so a partial write counts as failure too and is never committed.
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return;
    showSaveFailure(QFileInfo(*path).fileName(), file.errorString());
}

void DiagnosticsView::showSaveFailure(const QString& fileName, const QString& reason) {
    // Both values are filled in by one arg call, so a "%2" inside a file name is shown as it is
    // and not replaced by the reason.
    QMessageBox* alert =
        makeAlert(QStringLiteral("reportSaveFailed"), text("The diagnostics report couldn't be saved"),
                  text("“%1” could not be written: %2.").arg(fileName, reason), this);
    // open() returns at once and nobody keeps the pointer, so the alert has to delete itself when
    // closed.
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setIcon(QMessageBox::Warning);
    alert->setStandardButtons(QMessageBox::Ok);
    alert->setWindowModality(Qt::WindowModal);
    alert->open();
}

// Changes no widget itself: the rows and the button's state are refreshed by the eventsChanged
// connection made in the constructor.
void DiagnosticsView::clearDiagnosticHistory() {
    m_appState.diagnostics().clear();
}

} // namespace quorvelle::ui
