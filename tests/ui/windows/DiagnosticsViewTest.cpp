/*
 * Drives the diagnostics window on a real AppState and compares its labels, found by object name,
 * with the state and with the text report. The fixture builds the state, then a view on it, with
 * scripted services for the clipboard and the file dialogs. A visible view follows the state at
 * once, while a hidden one keeps its old text until it is shown, and several tests depend on that
 * order. A second fixture runs real tools over oddly named files and searches the resulting log,
 * window and report for pieces of the names.
 */
#include "ui/windows/DiagnosticsView.h"

#include "ScriptedServices.h"
#include "SystemToolFixtures.h"
#include "UiTesting.h"
#include "core/steps/ConvertAudioParameters.h"
#include "core/steps/ConvertAudioStep.h"
#include "core/steps/OptimizeImageStep.h"
#include "core/steps/ResizeParameters.h"
#include "core/steps/ResizeStep.h"
#include "core/steps/StripMetadataParameters.h"
#include "core/steps/StripMetadataStep.h"
#include "core/text/PathNames.h"
#include "execution/process/ToolCatalog.h"
#include "state/diagnostics/DiagnosticsLog.h"
#include "state/files/FileQueueState.h"
#include "state/preview/PreviewState.h"
#include "state/run/RunConcurrency.h"
#include "state/run/RunState.h"
#include "state/settings/AppSettings.h"
#include "state/steps/PipelineState.h"
#include "state/tools/ToolState.h"
#include "support/BrewSandbox.h"
#include "support/QtPrinters.h"
#include "ui/windows/DiagnosticsFacts.h"
#include "ui/windows/DiagnosticsReport.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTest>
#include <fstream>
#include <gtest/gtest.h>

namespace quorvelle {
namespace {

using ui::DiagnosticsView;

const ui::AppVersion version{QStringLiteral("0.1.0"), QStringLiteral("7")};

// With no candidates the state finds no Homebrew, and a test that wants one passes the path of its
// own brew. The short preview pause keeps the waits for a plan brief.
std::unique_ptr<AppState> makeState(std::vector<QString> homebrewCandidates = {},
                                    SystemToolSearch systemSearch = {}) {
    AppStateEnvironment environment;
    environment.defaults = test::freshDefaults();
    environment.timings.previewPause = std::chrono::milliseconds(10);
    environment.homebrewCandidates = std::move(homebrewCandidates);
    environment.systemToolSearch = std::move(systemSearch);
    return std::make_unique<AppState>(std::move(environment));
}

// The second counts from 14:00:00 UTC, so event(30, ...) is dated 14:00:30. A larger number means
// a newer event, which is what the order of the rows is checked against.
DiagnosticEvent event(int second, const QString& subsystem, const QString& category, const QString& message,
                      std::optional<QString> tool = std::nullopt,
                      std::optional<std::int32_t> status = std::nullopt) {
    return {QUuid::createUuid(),
            QDateTime(QDate(2026, 3, 1), QTime(14, 0), Qt::UTC).addSecs(second),
            subsystem,
            category,
            message,
            std::move(tool),
            status,
            std::nullopt};
}

class DiagnosticsViewTest : public ::testing::Test {
protected:
    // The state is made first because the view is built on it. Calling this a second time replaces
    // the state while the old view still exists, so a test that does so has to reset the view
    // beforehand. The view stays hidden, and therefore reads no later changes.
    void make(std::vector<QString> homebrewCandidates = {}, SystemToolSearch systemSearch = {}) {
        state = makeState(std::move(homebrewCandidates), std::move(systemSearch));
        view = std::make_unique<DiagnosticsView>(*state, services.services(), version);
    }
    // Makes the view and waits until it is on screen, for tests that click or read live updates. A
    // failed wait ends this helper but not the test that called it.
    void open(std::vector<QString> homebrewCandidates = {}) {
        make(std::move(homebrewCandidates));
        view->resize(600, 520);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }
    // A label that does not exist gives a text such as "<no version>" instead of a crash. The
    // comparison then fails with a readable message, and a test can also expect that text to prove
    // that a label is gone.
    QString value(const QString& name) const {
        auto* label = view->findChild<QLabel*>(name);
        return label ? label->text() : QStringLiteral("<no %1>").arg(name);
    }
    // Qt counts a label as visible only if its window is shown too, so a false result means
    // something only once the view has been shown.
    bool shown(const QString& name) const {
        auto* label = view->findChild<QLabel*>(name);
        return label && label->isVisible();
    }
    // The pointer is not checked, so the name must be that of a button the view has at that
    // moment.
    QPushButton& button(const char* name) const { return *view->findChild<QPushButton*>(name); }
    // Runs the event loop while it waits, up to 20 seconds, because the check answers after the
    // state has been built.
    void waitForHomebrewCheck() const {
        ASSERT_TRUE(QTest::qWaitFor([&] { return state->toolState().homebrewChecked(); }, 20000));
    }
    // Qt returns children in the order of the object tree, not of the layout. The two agree when
    // all rows are built in one go; a test that adds rows one by one reads their order from the
    // layout.
    QList<QWidget*> errorRows() const { return view->findChildren<QWidget*>("recentError"); }
    // The parts are the date, then subsystem and category joined in one label, then the tool and
    // the status if the event has them. An absent one has no label at all, so the list is shorter.
    QStringList firstLine(QWidget* row) const {
        QStringList parts;
        for (QLabel* part : row->findChildren<QLabel*>("recentErrorPart"))
            parts << part->text();
        return parts;
    }

    // Members are destroyed in reverse order, so the view goes before the state and the services
    // it was built on. Keep the three in this order.
    test::ScriptedServices services;
    std::unique_ptr<AppState> state;
    std::unique_ptr<DiagnosticsView> view;
};

TEST_F(DiagnosticsViewTest, SixSectionsWithTheApplicationAndTheSystem) {
    open();
    QStringList titles;
    for (const char* section : {"applicationSection", "systemSection", "homebrewSection", "toolsSection",
                                "stepsSection", "errorsSection"})
        titles << value(QString::fromLatin1(section) + "Title");
    EXPECT_EQ(titles, QStringList({"Application", "System", "Homebrew", "Tools", "Current Steps",
                                   "Recent Errors (sanitized)"}));
    EXPECT_EQ(value("version"), "0.1.0");
    EXPECT_EQ(value("build"), "7");
    EXPECT_EQ(value("bundleIdentifier"), "?"); // the tests set no desktop file name
    EXPECT_EQ(value("recipeSchema"), "1");
    // The word depends on how the tests were built, so both are accepted here.
    EXPECT_TRUE(value("configuration") == "Release" || value("configuration") == "Debug")
        << value("configuration").toStdString();
    QStringList applicationLabels;
    for (QLabel* label : view->findChild<QWidget*>("applicationSection")->findChildren<QLabel*>())
        applicationLabels << label->text();
    EXPECT_TRUE(applicationLabels.contains("Application ID")) << applicationLabels.join(", ").toStdString();
    EXPECT_FALSE(applicationLabels.join(' ').contains("Bundle"))
        << applicationLabels.join(", ").toStdString();
    // The values of the machine are asked for again instead of written down, so the test holds on
    // any computer.
    EXPECT_EQ(value("systemName"), QSysInfo::prettyProductName());
    EXPECT_TRUE(value("kernel").endsWith(QSysInfo::kernelVersion()));
    EXPECT_EQ(value("architecture"), QSysInfo::currentCpuArchitecture());
    EXPECT_EQ(value("processors"), QString::number(activeProcessorCount()));
    EXPECT_EQ(value("locale"), "en_US");
    EXPECT_TRUE(view->findChild<QLabel*>("version")->textInteractionFlags() & Qt::TextSelectableByMouse);

    // The number depends on the processors of the machine running the test: with 8 the row reads
    // "Off (concurrency 4)".
    const QString off = QStringLiteral("Off (concurrency %1)").arg(runConcurrency(activeProcessorCount()));
    EXPECT_EQ(value("energy"), off);
    // No event loop runs between the setter and the reading, so the row has to change within the
    // call.
    state->settings().setReduceEnergyUse(true);
    EXPECT_EQ(value("energy"), "On (concurrency 1)");
    state->settings().setReduceEnergyUse(false);
    EXPECT_EQ(value("energy"), off);
}

TEST(DiagnosticsViewTexts, EnergyRowNamesTheConcurrencyOfARun) {
    // The pairs follow half the processors, rounded down and kept between 1 and 4: 1 gives 0 and
    // is raised to 1, 7 gives 3, and 16 gives 8 and is cut to 4. Saving energy gives 1 whatever
    // the number.
    const std::vector<std::pair<int, int>> concurrencies = {{1, 1}, {2, 1}, {3, 1}, {4, 2}, {5, 2},
                                                            {6, 3}, {7, 3}, {8, 4}, {16, 4}};
    for (const auto& [processors, concurrency] : concurrencies) {
        SCOPED_TRACE(processors);
        EXPECT_EQ(DiagnosticsView::energyText(false, processors),
                  QStringLiteral("Off (concurrency %1)").arg(concurrency));
        EXPECT_EQ(DiagnosticsView::energyText(true, processors), "On (concurrency 1)");
    }
}

TEST_F(DiagnosticsViewTest, WithoutHomebrewItIsFirstNotCheckedThenNotFound) {
    make(); // the launch's status refresh has not answered yet
    EXPECT_EQ(value("homebrewStatus"), "Not checked yet");
    // After this wait the state has its answer, so a row that still says "Not checked yet" proves
    // that the view stayed idle and not that the check was slow.
    waitForHomebrewCheck();
    EXPECT_EQ(value("homebrewStatus"), "Not checked yet") << "a hidden view reads nothing";
    view->show();
    EXPECT_EQ(value("homebrewStatus"), "Not found") << "shown, it catches up";
    // A detail passes whether its label is hidden or does not exist, since shown() is false for
    // both.
    for (const char* detail : {"homebrewVersion", "homebrewExecutable", "homebrewPrefix"})
        EXPECT_FALSE(shown(detail)) << detail;
    // Going through the catalog itself means that a tool added there is checked here without a
    // change to the test.
    for (const ToolDefinition& tool : toolDefinitions())
        EXPECT_EQ(value("tool." + toRaw(tool.id)), "Homebrew Missing") << tool.displayName.toStdString();
}

// Without Homebrew on a known distribution, a tool of the system says where it came from and one that is
// nowhere reads as Tool Setup shows it, in the window and in the report.
TEST_F(DiagnosticsViewTest, ToolsOfTheSystemSayWhereTheyCameFrom) {
    QUORVELLE_REQUIRE_SYSTEM_TOOLS({"qpdf"});
    // No Homebrew candidates and a search that knows qpdf alone: this gives one tool found in the
    // system and leaves gifski nowhere.
    make({}, test::systemSearchWith({"qpdf"}));
    view->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return state->toolState().toolsChecked(); }, 20000));
    const ManagedToolStatus qpdf = state->toolState().statuses().at(ToolID::qpdf);
    // Both optionals are dereferenced below, so the test has to stop here if either is empty.
    ASSERT_TRUE(qpdf.installedVersion && qpdf.executableURL);
    // Version and path come from the state because they differ between machines. The window shows
    // the path as a third part, whereas the report further down ends at the version.
    EXPECT_EQ(value("tool.qpdf"),
              "Ready, from the system · " + *qpdf.installedVersion + " · " + *qpdf.executableURL);
    EXPECT_EQ(value("tool.gifski"), "Not Installed");
    const QString report = ui::diagnosticsReportText(ui::DiagnosticsFacts::read(*state, version));
    EXPECT_TRUE(report.contains("Tool qpdf: Ready, from the system; version " + *qpdf.installedVersion))
        << report.toStdString();
    EXPECT_TRUE(report.contains("Tool gifski: Not Installed")) << report.toStdString();
}

// A copy that no package owns reads as Tool Setup shows it: found in its folder.
TEST_F(DiagnosticsViewTest, AToolNoPackageOwnsWasFoundInItsFolder) {
    QUORVELLE_REQUIRE_SYSTEM_TOOLS({"qpdf", "convert-im6.q16"});
    // One search covers both origins: the copy of qpdf lies in its first folder, while
    // convert-im6.q16 counts as a tool of the system. This shows that the origin is worked out for
    // each tool.
    const SystemToolSearch search = test::systemSearchWithCopies({"qpdf"}, {"convert-im6.q16"});
    make({}, search);
    view->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return state->toolState().toolsChecked(); }, 20000));
    const ManagedToolStatus qpdf = state->toolState().statuses().at(ToolID::qpdf);
    const ManagedToolStatus magick = state->toolState().statuses().at(ToolID::imageMagick);
    ASSERT_TRUE(qpdf.installedVersion && qpdf.executableURL && magick.installedVersion);
    // The expected folder goes through the same shortening as the window's text, so the test holds
    // whether or not the temporary folder lies inside the home folder.
    const QString folder = ui::abbreviatedPath(search.folders[0], QDir::homePath());
    EXPECT_EQ(value("tool.qpdf"), "Ready, found in " + folder + " · " + *qpdf.installedVersion + " · " +
                                      ui::abbreviatedPath(*qpdf.executableURL, QDir::homePath()));
    EXPECT_TRUE(value("tool.imageMagick").startsWith("Ready, from the system · "))
        << value("tool.imageMagick").toStdString();
    const QString report = ui::diagnosticsReportText(ui::DiagnosticsFacts::read(*state, version));
    EXPECT_TRUE(
        report.contains("Tool qpdf: Ready, found in " + folder + "; version " + *qpdf.installedVersion))
        << report.toStdString();
    EXPECT_TRUE(
        report.contains("Tool ImageMagick: Ready, from the system; version " + *magick.installedVersion))
        << report.toStdString();
}

TEST_F(DiagnosticsViewTest, HomebrewInTheHomeFolderAndAToolWithItsVersionAndPath) {
    const test::BrewSandbox sandbox({"imagemagick"});
    // The sandbox's folder stands in for the home folder, so its paths start with "~".
    const QByteArray home = qgetenv("HOME");
    const QString sandboxHome = QFileInfo(sandbox.prefix()).absolutePath();
    // The change has to come before open(), because the shown view shortens its paths by the home
    // folder. With a prefix of /tmp/x/brew the home folder becomes /tmp/x, and the row reads
    // "~/brew".
    qputenv("HOME", sandboxHome.toLocal8Bit());
    open({sandbox.brewPath()});
    // Waiting for the end of the Homebrew check alone would not do, as the tool's row needs the
    // tool's own status.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return state->toolState().statuses().contains(ToolID::imageMagick); }, 20000));
    const QString prefix = "~/" + QFileInfo(sandbox.prefix()).fileName();
    EXPECT_EQ(value("homebrewStatus"), "Detected");
    EXPECT_EQ(value("homebrewVersion"), state->toolState().homebrew()->version);
    EXPECT_EQ(value("homebrewExecutable"), prefix + "/bin/brew");
    EXPECT_EQ(value("homebrewPrefix"), prefix);
    EXPECT_TRUE(shown("homebrewPrefix"));
    const ManagedToolStatus magick = state->toolState().statuses().at(ToolID::imageMagick);
    ASSERT_TRUE(magick.installedVersion && magick.executableURL);
    // A tool from Homebrew is plain "Ready", without the origin that a tool of the system gets.
    EXPECT_EQ(value("tool.imageMagick"), "Ready · " + *magick.installedVersion + " · " +
                                             ui::abbreviatedPath(*magick.executableURL, sandboxHome));
    // The line above shortens the expected path with the same function, so it would also pass if
    // nothing were shortened. This one makes sure that the tilde is really there.
    EXPECT_TRUE(value("tool.imageMagick").contains(" · ~/"));
    EXPECT_EQ(value("tool.gifski"), "Not Installed");
    qputenv("HOME", home);
}

TEST_F(DiagnosticsViewTest, CurrentStepsFollowThePlan) {
    open();
    EXPECT_EQ(value("steps"), "0");
    EXPECT_EQ(value("requiredTools"), "None");
    const std::filesystem::path folder = test::makeTempFolder();
    // The name promises a PNG but the content is none, which gives the plan one file that fails
    // beside two good ones.
    QFile damaged(test::toQString(folder / "c.png"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("not a PNG at all");
    // Closing writes out the buffered bytes, so the file is complete before the state reads it.
    damaged.close();
    state->pipelineState().addStep(QString::fromLatin1(OptimizeImageStep::id));
    state->pipelineState().addStep(QString::fromLatin1(ResizeStep::id));
    state->addFiles({test::toQString(test::makeImage(folder / "a.png", 8, 8)),
                     test::toQString(test::makeImage(folder / "b.png", 8, 8)), damaged.fileName()});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The plan is worked out in the background, and the rows read after the wait are right
            // only for the final one. Hence all three counts: 3 files, 2 with an output and 1
            // failed.
            return state->previewState().plan().files.size() == 3 &&
                   state->previewState().plan().outputFileCount() == 2 &&
                   state->previewState().plan().failedFileCount() == 1;
        },
        20000));
    EXPECT_EQ(value("steps"), "2");
    // By character code: capitalised names before lower-case ones.
    EXPECT_EQ(value("requiredTools"), "ImageMagick, oxipng");
    // The two images count as eligible; the damaged file is listed as unsupported and raises no
    // warning.
    EXPECT_EQ(value("eligibleFiles"), "2");
    EXPECT_EQ(value("warnings"), "0");
    EXPECT_EQ(value("unsupported"), "1");
}

TEST_F(DiagnosticsViewTest, RecentErrorsShowTheNewestThirtyAndClearHistoryFollowsThem) {
    open();
    EXPECT_EQ(value("noRecentErrors"), "No recent errors.");
    EXPECT_FALSE(button("clearHistory").isEnabled());

    QList<DiagnosticEvent> events;
    // The list holds 31 events, oldest first, one more than the window shows. Row n belongs to
    // events[30 - n], so rows[29] is event 1 and event 0 drops out.
    for (int index = 0; index < 31; ++index)
        events << event(index, "Execution", "FileFailed", QStringLiteral("event %1").arg(index));
    // The two newest events get a tool and a status. Status 0 must be shown like any other,
    // because it differs from having none, and -9 must keep its sign.
    events[29] = event(29, "Homebrew", "OperationFailed", "brew stopped.", QStringLiteral("ffmpeg"), 0);
    events[30] = event(30, "Execution", "FileFailed", "Killed.", QStringLiteral("magick"), -9);
    state->diagnostics().setEvents(events);

    const QList<QWidget*> rows = errorRows();
    ASSERT_EQ(rows.size(), 30);
    // With rows present the label for an empty list is removed and not just hidden, so value()
    // gives its text for an absent label.
    EXPECT_EQ(value("noRecentErrors"), "<no noRecentErrors>");
    // The date comes first and is left out by mid(1), since its form depends on the locale and the
    // time zone. The next line compares it with the view's own formatting.
    EXPECT_EQ(firstLine(rows[0]).mid(1), QStringList({"Execution · FileFailed", "magick", "status -9"}));
    EXPECT_EQ(firstLine(rows[0])[0], DiagnosticsView::eventDateText(events[30].date));
    EXPECT_EQ(firstLine(rows[1]).mid(1), QStringList({"Homebrew · OperationFailed", "ffmpeg", "status 0"}));
    EXPECT_EQ(firstLine(rows[2]).mid(1), QStringList({"Execution · FileFailed"}));
    EXPECT_EQ(rows[2]->findChild<QLabel*>("recentErrorMessage")->text(), "event 28");
    EXPECT_EQ(rows[29]->findChild<QLabel*>("recentErrorMessage")->text(), "event 1") << "event 0 is the 31st";
    EXPECT_TRUE(button("clearHistory").isEnabled());

    QTest::mouseClick(&button("clearHistory"), Qt::LeftButton);
    EXPECT_TRUE(state->diagnostics().events().isEmpty());
    // The rows have to be gone as soon as the click returns, as nothing waits in between.
    EXPECT_TRUE(errorRows().isEmpty());
    EXPECT_EQ(value("noRecentErrors"), "No recent errors.");
    EXPECT_FALSE(button("clearHistory").isEnabled());
    // A single new event must bring back a row and enable the button, just as a whole new list
    // does.
    state->diagnostics().record("Recipes", "Error", "The Recipe could not be found in the library.");
    EXPECT_EQ(errorRows().size(), 1);
    EXPECT_TRUE(button("clearHistory").isEnabled());
}

TEST_F(DiagnosticsViewTest, ASelectionInTheErrorsSurvivesOtherChangesAndAHiddenViewWaitsUntilShown) {
    open();
    state->diagnostics().record("Execution", "FileFailed", "The file could not be read.");
    ASSERT_EQ(errorRows().size(), 1);
    // A QPointer turns null when its label is deleted. That is how the test can tell a row that
    // was kept from one that was built anew with the same text.
    QPointer<QLabel> message = errorRows()[0]->findChild<QLabel*>("recentErrorMessage");
    // A double click selects a word of the message, as someone copying it does.
    QTest::mouseDClick(message, Qt::LeftButton, {}, QPoint(6, message->height() / 2));
    ASSERT_TRUE(message->hasSelectedText());
    const QString selected = message->selectedText();

    // One change in another section and one in the list itself: neither may rebuild the row, or
    // the selection would be lost.
    state->pipelineState().addStep(QString::fromLatin1(ResizeStep::id));
    state->diagnostics().record("Homebrew", "OperationFailed", "brew stopped.");
    EXPECT_EQ(value("steps"), "1");
    ASSERT_EQ(errorRows().size(), 2);
    // The layout gives the order on screen. The newer row was created later, so its place among
    // the children would say nothing about it.
    QLayout* list = view->findChild<QWidget*>("recentErrors")->layout();
    EXPECT_EQ(list->itemAt(0)->widget()->findChild<QLabel*>("recentErrorMessage")->text(), "brew stopped.")
        << "the newest first";
    ASSERT_FALSE(message.isNull()) << "the row already shown stays";
    EXPECT_EQ(list->itemAt(1)->widget(), message->parentWidget());
    EXPECT_EQ(message->selectedText(), selected);

    // Closed, the window reads nothing; shown again, it catches up.
    view->hide();
    state->pipelineState().addStep(QString::fromLatin1(OptimizeImageStep::id));
    state->diagnostics().record("Recipes", "Error", "The Recipe could not be found in the library.");
    // Both values are the ones from before hiding, although the state by now has two steps and
    // three events.
    EXPECT_EQ(value("steps"), "1");
    EXPECT_EQ(errorRows().size(), 2);
    view->show();
    // Catching up has to happen within show(), since the rows are read straight after it.
    EXPECT_EQ(value("steps"), "2");
    EXPECT_EQ(errorRows().size(), 3);
    EXPECT_EQ(message->selectedText(), selected);
}

// Names that tools print each their own way: with quotes, white space, control characters (FFmpeg
// prints most of them as "?"), a direction override, bytes that are not UTF-8, an extension the
// patterns don't know (another type's, which the content overrules).
std::vector<std::string> hostileNames(const std::string& extension, const std::string& unknownExtension) {
    // The last name is 251 bytes long for any of these extensions: with png, 247 times n, the dot
    // and three letters, just under the 255 bytes Linux file systems commonly allow. In a C++
    // literal \x takes in all hex digits that follow, so keep a character after these escapes that
    // is not one. A slash cannot be used, as it would separate folders.
    return {
        "with space." + extension,
        "tab\tname." + extension,
        "new\nline." + extension,
        "tape\x02 hidden words." + extension,
        "esc\x1b[31m red\x7f." + extension,
        "\u202Eoverride name." + extension,
        "quote\"and'x." + extension,
        "emoji 😀." + extension,
        "$(touch x)." + extension,
        "unknown to the patterns." + unknownExtension,
        "back`tick." + extension,
        "bad-\xff\xfe-\xe9." + extension,
        std::string(251 - extension.size() - 1, 'n') + "." + extension,
    };
}

// What must not show: any six characters in a row of a name, in every form a message can hold it
// in (a cut, or a redaction that missed a printed form, leaves at least that much), and the folder's
// name.
QStringList hostileSecrets(const std::vector<std::string>& names, const QString& folderName) {
    // A tool may print the folder's name with its quotes escaped, and the whole name would then no
    // longer match. "Photos" holds no quote and is found either way.
    QStringList secrets{folderName, "Photos"};
    // Six is longer than an extension with its dot, so a message may still say ".png". Ordinary
    // words in the names count as well, such as "hidden", so a fixed message text containing one
    // would fail the check.
    constexpr qsizetype run = 6;
    for (const std::string& name : names) {
        const std::filesystem::path path(name);
        // A name that is not valid UTF-8 has no single text form, so several are searched for.
        // keyText is also the form in which runOverHostileNames hands the paths to the state.
        for (const QString& text : {displayText(path), QString::fromUtf8(name), keyText(path)})
            for (qsizetype at = 0; at + run <= text.size(); ++at)
                secrets << text.mid(at, run);
    }
    // The long name alone gives the run "nnnnnn" 242 times with a png extension; without this each
    // copy would be searched for in every text.
    secrets.removeDuplicates();
    return secrets;
}

// Before runOverHostileNames is called, a test has to make the state and wait until its tools are
// checked.
class HostileNamesTest : public DiagnosticsViewTest {
protected:
    // Runs the step over the names in a folder with a hostile name of its own, with `content` in each
    // file when the plan is made and `runContent` when the run reads it; every file fails.
    void runOverHostileNames(const std::vector<std::string>& names, const Pipeline& pipeline,
                             const QByteArray& content, const QByteArray& runContent) {
        const std::filesystem::path folder = test::makeTempFolder() / folderName.toStdString();
        std::filesystem::create_directories(folder);
        QStringList paths;
        for (const std::string& name : names) {
            // The stream is a temporary, so the file is closed at the end of the statement. The
            // name is joined as a std::string, which on Linux keeps bytes that are not UTF-8 as
            // they are.
            std::ofstream(folder / name, std::ios::binary).write(content.constData(), content.size());
            paths << keyText(folder / name);
        }
        state->pipelineState().setPipeline(pipeline);
        state->addFiles(paths);
        // Each name needs a planned output before the run starts; otherwise the count of failures
        // at the end could not match the number of names.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return state->previewState().plan().outputFileCount() == std::ssize(names); }, 20000));
        ASSERT_EQ(state->runBlocker(), std::nullopt);
        // Rewritten in place at the previewed size and date, so the run takes it for the file it
        // previewed and the tool is the one that fails on it.
        const QByteArray sameSize = runContent.leftJustified(content.size(), 'x', true);
        for (const std::string& name : names) {
            // The date has to be read before the write, which changes it, and is set again after
            // the stream has been closed.
            const auto previewed = std::filesystem::last_write_time(folder / name);
            // Opening for reading and writing keeps the file and overwrites it from the start.
            // Opening for writing alone would empty it first.
            std::ofstream(folder / name, std::ios::binary | std::ios::in | std::ios::out)
                .write(sameSize.constData(), sameSize.size());
            std::filesystem::last_write_time(folder / name, previewed);
        }
        state->requestRun();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return state->runState().phase().is(RunState::Phase::Kind::finished); }, 60000));
        // If a tool managed to process one of the files there would be no message to look at for
        // that name, so a single success ends the check.
        ASSERT_EQ(state->runState().phase().summary.failed, std::ssize(names));
    }
    // EXPECT lets the loop go on, so one failing text lists all the pieces it holds and not just
    // the first.
    void expectNoSecret(const QString& text, const QStringList& secrets) {
        for (const QString& secret : secrets)
            EXPECT_FALSE(text.contains(secret)) << secret.toStdString() << " in\n" << text.toStdString();
    }

    // The apostrophe, the double quotes and the $( ) are characters that tools and shells quote or
    // escape in ways of their own.
    const QString folderName = "Ann's \"Photos\" $(id)";
};

// Files with hostile names in a folder with one, each failing for real in ImageMagick 6: neither the
// window nor the report holds any part of a name, and each entry reads as one.
TEST_F(HostileNamesTest, ARealFailureOfHostileNamesShowsNoNameAndReadsAsOneEntry) {
    QUORVELLE_REQUIRE_SYSTEM_TOOLS({"convert-im6.q16"});
    // The view stays hidden during the run, so the errors reach it later, when it is shown.
    make({}, test::systemSearchWith({"convert-im6.q16"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return state->toolState().toolsChecked(); }, 20000));
    // Nothing in this test answers a confirmation, so it is turned off before the run is
    // requested.
    state->settings().setConfirmRunsWithWarnings(false);

    const std::vector<std::string> names = hostileNames("png", "jpe");
    // A PNG cut after its header: the preview reads its size, ImageMagick fails on the pixels.
    const QByteArray png = [] {
        QFile whole(test::toQString(test::makeImage(test::makeTempFolder() / "a.png", 64, 48)));
        EXPECT_TRUE(whole.open(QIODevice::ReadOnly));
        return whole.read(200);
    }();
    ResizeParameters half;
    half.mode = ResizeMode::exact;
    half.width = 32;
    half.height = 24;
    Pipeline pipeline;
    pipeline.actions = {{QUuid::createUuid(), ResizeStep::id, true, 1, *half.encodedData()}};
    // The same bytes are given twice because the files are damaged from the start and need no
    // change before the run.
    runOverHostileNames(names, pipeline, png, png);
    // A failed ASSERT in the helper has merely left the helper, so the test has to stop itself
    // here.
    if (HasFatalFailure())
        return;

    const QStringList secrets = hostileSecrets(names, folderName);
    // The log is checked before the window and the report, which shows that the names are already
    // out of the stored message and not just hidden on display.
    for (const DiagnosticEvent& event : state->diagnostics().events())
        expectNoSecret(event.message, secrets);

    view->resize(600, 520);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    const QList<QWidget*> rows = errorRows();
    // The names are fewer than the 30 rows the window shows, so each failure has a row of its own.
    ASSERT_EQ(rows.size(), std::ssize(names));
    for (QWidget* row : rows) {
        auto* message = row->findChild<QLabel*>("recentErrorMessage");
        auto* details = row->findChild<QLabel*>("recentErrorDetails");
        ASSERT_TRUE(message && details);
        expectNoSecret(message->text() + "\n" + details->text(), secrets);
        // The tool that ran, by its executable's name; its details indented under the sentence.
        EXPECT_TRUE(
            message->text().startsWith("This image is damaged or incomplete. (Tool: convert-im6.q16 "))
            << message->text().toStdString();
        // The indent may come from the label's position or from a margin inside it, so both are
        // added before comparing.
        EXPECT_GT(details->contentsRect().left() + details->x(), message->x());
        const QStringList lines = details->text().split('\n');
        // The details start with the exit status, and the closing bracket stays on the line it
        // ends. A last line holding just ")" would mean that the text was cut in the wrong place.
        EXPECT_EQ(lines.front(), "Exit status: 1");
        EXPECT_NE(lines.back(), ")");
        // ImageMagick's quote keeps both its halves around what replaced the name.
        EXPECT_TRUE(details->text().contains(QRegularExpression("no images defined `[^`']+' @")))
            << details->text().toStdString();
    }

    QTest::mouseClick(&button("copyDiagnostics"), Qt::LeftButton);
    ASSERT_EQ(services.clipboard.texts.size(), 1);
    const QString report = services.clipboard.texts[0];
    expectNoSecret(report, secrets);
    const QStringList lines = report.split('\n');
    const qsizetype first = lines.indexOf("Recent errors (sanitized, newest first):") + 1;
    // An entry takes seven lines: the heading, the sentence and five lines of details. Thirteen
    // names make 91, and a line break left over from a name would upset the count.
    ASSERT_EQ(lines.size() - first, std::ssize(names) * 7) << report.toStdString();
    for (qsizetype line = first; line < lines.size(); line += 7) {
        EXPECT_TRUE(lines[line].startsWith("- ")) << lines[line].toStdString();
        EXPECT_TRUE(
            lines[line + 1].startsWith("  This image is damaged or incomplete. (Tool: convert-im6.q16 "));
        EXPECT_EQ(lines[line + 2], "    Exit status: 1");
        EXPECT_TRUE(lines[line + 3].startsWith("    Arguments: ")) << lines[line + 3].toStdString();
        EXPECT_TRUE(lines[line + 6].startsWith("    stderr: ")) << lines[line + 6].toStdString();
        EXPECT_TRUE(lines[line + 6].endsWith(")")) << lines[line + 6].toStdString();
    }
}

// The same names through FFmpeg, which prints their control characters as "?", and through ExifTool:
// files that change into something no tool reads between the preview and the run.
TEST_F(HostileNamesTest, RealFailuresInFFmpegAndExifToolShowNoPartOfAName) {
    QUORVELLE_REQUIRE_SYSTEM_TOOLS({"ffmpeg", "exiftool"});
    // Returns a value, so a file that cannot be opened is reported with EXPECT and gives empty
    // content.
    const auto bytes = [](const std::filesystem::path& path) {
        QFile file(test::toQString(path));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    };
    struct Case {
        const char* tool;
        std::string extension;
        std::string unknownExtension;
        QByteArray content;
        ActionInstance step;
    };
    // The clip and the image are valid when the plan is made. The second extension, aif or jpe,
    // belongs to another type than the content.
    const std::vector<Case> cases = {
        {"ffmpeg",
         "wav",
         "aif",
         bytes(test::makeClip(test::makeTempFolder() / "a.wav", 0.1, false)),
         {QUuid::createUuid(), ConvertAudioStep::id, true, 1, *ConvertAudioParameters().encodedData()}},
        {"exiftool",
         "png",
         "jpe",
         bytes(test::makeImage(test::makeTempFolder() / "a.png", 16, 16)),
         {QUuid::createUuid(), StripMetadataStep::id, true, 1, *StripMetadataParameters().encodedData()}},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.tool);
        // make() replaces the state first, so an old view kept until then would outlive the state
        // it was built on.
        view.reset(); // before the state it reads
        // One tool is offered in each round, so the failures come from the tool under test and
        // from no other.
        make({}, test::systemSearchWith({item.tool}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return state->toolState().toolsChecked(); }, 20000));
        state->settings().setConfirmRunsWithWarnings(false);
        const std::vector<std::string> names = hostileNames(item.extension, item.unknownExtension);
        Pipeline pipeline;
        pipeline.actions = {item.step};
        runOverHostileNames(names, pipeline, item.content, "no longer what it was");
        if (HasFatalFailure())
            return;
        const QStringList secrets = hostileSecrets(names, folderName);
        // The state is new in each round, so the history must hold this round's failures alone:
        // 13, not 26 in the second.
        ASSERT_EQ(state->diagnostics().events().size(), std::ssize(names));
        for (const DiagnosticEvent& event : state->diagnostics().events()) {
            expectNoSecret(event.message, secrets);
            EXPECT_TRUE(event.message.contains(QStringLiteral("Tool: ") + item.tool))
                << event.message.toStdString();
        }
        // The view has not been shown in this test, so its labels are out of date. The copied
        // report has to be read from the state at the moment of the click.
        QTest::mouseClick(&button("copyDiagnostics"), Qt::LeftButton);
        ASSERT_FALSE(services.clipboard.texts.empty());
        // The services last for both rounds and the clipboard collects their texts, so the newest
        // is the last one.
        expectNoSecret(services.clipboard.texts.back(), secrets);
    }
}

TEST_F(DiagnosticsViewTest, EventDatesShowTheSeconds) {
    const QDateTime date = QDateTime(QDate(2026, 3, 1), QTime(14, 5, 9), Qt::UTC);
    const QString text = DiagnosticsView::eventDateText(date);
    // Minutes and seconds are compared without the hour, which may be written in 12 or 24 hours.
    // The date is turned into local time first, because some time zones also shift the minutes.
    EXPECT_TRUE(text.contains(QLocale().toString(date.toLocalTime().time(), "mm:ss"))) << text.toStdString();
    EXPECT_TRUE(text.startsWith(QLocale().toString(date.toLocalTime().date(), QLocale::ShortFormat)));
}

TEST_F(DiagnosticsViewTest, CopyAndSaveHandOutTheSameReportWithEveryEvent) {
    open();
    // The report contains the Homebrew and tool lines, so a check finishing between the click and
    // the comparison could make two correct texts differ.
    waitForHomebrewCheck();
    QList<DiagnosticEvent> events;
    // Forty events are ten more than the window lists, which shows that the report is not bound by
    // that limit.
    for (int index = 0; index < 40; ++index)
        events << event(index, "Execution", "FileFailed", QStringLiteral("event %1").arg(index));
    state->diagnostics().setEvents(events);

    QTest::mouseClick(&button("copyDiagnostics"), Qt::LeftButton);
    ASSERT_EQ(services.clipboard.texts.size(), 1);
    const QString copied = services.clipboard.texts[0];
    EXPECT_EQ(copied, ui::diagnosticsReportText(ui::DiagnosticsFacts::read(*state, version)));
    EXPECT_TRUE(copied.startsWith("Quorvelle Diagnostics\nVersion: 0.1.0 (7) "));
    // An entry begins with "- " at the start of a line, so counting it after a line break counts
    // the entries.
    EXPECT_EQ(copied.count("\n- "), 40);

    const QString path = test::toQString(test::makeTempFolder() / "report.txt");
    // The answer is set before the click, because the save dialog is asked for while the click is
    // being handled.
    services.fileDialogs.answerSave(path);
    QTest::mouseClick(&button("saveReport"), Qt::LeftButton);
    ASSERT_EQ(services.fileDialogs.saveRequests.size(), 1u);
    EXPECT_EQ(services.fileDialogs.saveRequests[0].suggestedName, "Quorvelle Diagnostics.txt");
    EXPECT_EQ(services.fileDialogs.saveRequests[0].title, QStringLiteral("Save Diagnostic Report"));
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    // Comparing bytes also rules out changed line breaks. The next check excludes a byte order
    // mark, the three bytes some programs put before UTF-8 text.
    EXPECT_EQ(bytes, copied.toUtf8());
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));

    // Cancelled: nothing written, nothing shown.
    QFile::remove(path);
    services.fileDialogs.answerSave(QString());
    QTest::mouseClick(&button("saveReport"), Qt::LeftButton);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(view->findChild<QMessageBox*>("reportSaveFailed"), nullptr);
}

TEST_F(DiagnosticsViewTest, AReportThatCannotBeSavedSaysWhy) {
    open();
    const qsizetype eventsBefore = state->diagnostics().events().size();
    // The folder in between is not created, so the file cannot be opened for writing.
    const QString path = test::toQString(test::makeTempFolder() / "missing folder" / "report.txt");
    services.fileDialogs.answerSave(path);
    QTest::mouseClick(&button("saveReport"), Qt::LeftButton);
    // The alert is found right after the click, so it has to be opened without blocking; a modal
    // loop would keep the click from returning.
    auto* alert = view->findChild<QMessageBox*>("reportSaveFailed");
    ASSERT_NE(alert, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return alert->isVisible(); }));
    EXPECT_EQ(alert->text(), "The diagnostics report couldn't be saved");
    // The text names the file alone and not the folder it was meant for. The reason after the
    // colon comes from the system, so it is not compared.
    EXPECT_TRUE(alert->informativeText().startsWith("“report.txt” could not be written: "))
        << alert->informativeText().toStdString();
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(state->diagnostics().events().size(), eventsBefore) << "the failure is shown, not recorded";
    // The alert has to leave the view once it is closed, not just hide. Its deletion may wait for
    // the event loop, hence the wait.
    alert->button(QMessageBox::Ok)->click();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return view->findChild<QMessageBox*>("reportSaveFailed") == nullptr; }));
}

} // namespace
} // namespace quorvelle
