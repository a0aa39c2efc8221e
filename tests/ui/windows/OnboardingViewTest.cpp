/*
 * Checks the welcome sheet, from the wording of its Homebrew card to the stored version that keeps
 * it from coming back. The card is tested first as a plain function of a few facts, then inside
 * the sheet, where the tool check finishes later and changes mark, title and note. The tests on
 * leaving the sheet open a main window, wait for the sheet, leave it in one way and look at the
 * stored version and the presentation flags. Several then build a second state on the same
 * defaults, which stands for the next launch. The state has to exist before the window or sheet
 * made from it.
 */
#include "ui/windows/OnboardingView.h"

#include "ScriptedServices.h"
#include "SystemToolFixtures.h"
#include "UiTesting.h"
#include "state/settings/OnboardingState.h"
#include "state/tools/ToolState.h"
#include "support/BrewSandbox.h"
#include "support/QtPrinters.h"
#include "ui/kit/PresentationQueue.h"
#include "ui/kit/Spinner.h"
#include "ui/kit/SymbolLabel.h"
#include "ui/mainwindow/MainWindowRegistry.h"
#include "ui/mainwindow/MainWindowView.h"
#include "ui/mainwindow/WindowRegistry.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>

namespace quorvelle {
namespace {

using ui::OnboardingView;
using ui::WelcomeHomebrewCard;

// Gives nullopt when no version is stored, which is how the tests tell "not yet welcomed" from a
// stored 1.
std::optional<QJsonValue> storedVersion(const UserDefaults& defaults) {
    return defaults.value(OnboardingState::completedVersionKey);
}

// The defaults are shared, so a test can keep them while one state is destroyed and hand them to
// the next. With no Homebrew candidates given, the state ends up without Homebrew.
std::unique_ptr<AppState> makeState(std::shared_ptr<UserDefaults> defaults,
                                    std::vector<QString> homebrew = {}) {
    AppStateEnvironment environment;
    environment.defaults = std::move(defaults);
    environment.timings.previewPause = std::chrono::milliseconds(10);
    environment.homebrewCandidates = std::move(homebrew);
    return std::make_unique<AppState>(std::move(environment));
}

// Spells out the order of precedence: Homebrew wins over all else, an unfinished check comes next,
// and the system's tools matter only once the check is done without Homebrew.
TEST(WelcomeHomebrewCard, FoundWinsThenNotFoundThenLooking) {
    using State = WelcomeHomebrewCard::State;
    const QString asksFirst = QStringLiteral("Quorvelle asks before installing or updating any tool.");
    // The last three fields have defaults, so a row that gives five values describes a computer
    // with no system tools, no known package manager and nothing listed as missing.
    struct Case {
        bool hasHomebrew;
        bool checked;
        State state;
        QString title;
        QString note;
        bool systemTools = false;    // the system supplies some tools
        bool systemInstalls = false; // a known distribution, whose packages can supply them
        QStringList missing = {};    // the tools that are nowhere
    };
    const QString notFoundNote =
        "Previews still work. Run needs Homebrew tools, and Quorvelle never installs "
        "anything without asking.";
    const QString systemNote =
        "Quorvelle uses the tools installed on this computer. Tool Setup lists them and "
        "shows how to get any that are missing.";
    // Rows that differ in one fact show what decides. With system tools present but checked false
    // the card still says it is looking; with checked true it turns to the system's tools. A
    // missing gifski changes nothing when Homebrew is found. One missing tool gives "isn't" and
    // "it", while three give "aren't", "them" and a comma before "and". With no tools at all, a
    // known package manager decides between "No tools installed yet" and "Homebrew wasn't found".
    const std::vector<Case> cases = {
        {true, true, State::found, "Homebrew found", asksFirst},
        {true, false, State::found, "Homebrew found", asksFirst},
        {true, true, State::found, "Homebrew found", asksFirst, true, false},
        {false, true, State::notFound, "Homebrew wasn't found", notFoundNote},
        {false, false, State::looking, "Checking for Homebrew…", asksFirst},
        {false, false, State::looking, "Checking for Homebrew…", asksFirst, true, true},
        {false, true, State::systemTools, "Tools found on this computer", systemNote, true, false},
        {false, true, State::systemTools, "Tools found on this computer", systemNote, true, true},
        {false,
         true,
         State::someSystemTools,
         "Some tools are missing",
         "Quorvelle uses the tools installed on this computer, but gifski isn't installed. Tool Setup shows "
         "how to get it.",
         true,
         true,
         {"gifski"}},
        {false,
         true,
         State::someSystemTools,
         "Some tools are missing",
         "Quorvelle uses the tools installed on this computer, but MozJPEG, oxipng, and gifski aren't "
         "installed. Tool Setup shows how to get them.",
         true,
         false,
         {"MozJPEG", "oxipng", "gifski"}},
        {true, true, State::found, "Homebrew found", asksFirst, true, false, {"gifski"}},
        {false, true, State::systemMissing, "No tools installed yet",
         "Previews still work. Tool Setup shows how to install the tools with this system's package manager; "
         "Quorvelle never installs anything itself.",
         false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        const WelcomeHomebrewCard card =
            WelcomeHomebrewCard::of(c.hasHomebrew, c.checked, c.systemTools, c.systemInstalls, c.missing);
        EXPECT_EQ(card.state, c.state);
        EXPECT_EQ(card.title, c.title);
        EXPECT_EQ(card.note, c.note);
    }
}

class OnboardingViewTest : public ::testing::Test {
protected:
    // Returns a marked text for a missing label, so the comparison fails with the label's name
    // instead of crashing on null.
    static QString text(QWidget& sheet, const char* name) {
        auto* label = sheet.findChild<QLabel*>(name);
        return label ? label->text() : QStringLiteral("<no %1>").arg(name);
    }
    // The mark is a stack of pages; it counts as spinning when the page in front is the spinner
    // itself.
    static bool spinning(QWidget& sheet) {
        return sheet.findChild<QStackedWidget*>("homebrewMark")->currentWidget() ==
               sheet.findChild<ui::Spinner*>("homebrewSpinner");
    }
    // Every wrapping text of the sheet has the height all its lines need, once the layouts that a
    // text change asked for have been done.
    static void expectWholeTexts(QWidget& sheet) {
        // Handling one layout request can post another for a parent or child, so several rounds
        // let nested layouts settle without running the whole event loop.
        for (int round = 0; round < 4; ++round)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        for (QLabel* label : sheet.findChildren<QLabel*>()) {
            // Hidden labels may not have been given a size, and labels without word wrap have no
            // height that depends on width.
            if (!label->wordWrap() || !label->isVisible())
                continue;
            SCOPED_TRACE(label->text().toStdString());
            EXPECT_GE(label->height(), label->heightForWidth(label->width()));
        }
    }
    // Null while the spinner is in front, because the cast fails then. Callers check for that
    // before they read the symbol or tone.
    static ui::SymbolLabel* mark(QWidget& sheet) {
        return qobject_cast<ui::SymbolLabel*>(
            sheet.findChild<QStackedWidget*>("homebrewMark")->currentWidget());
    }
    // Callers declare the window after the state, so it is destroyed first.
    std::unique_ptr<ui::MainWindowView> showWindow(AppState& state) {
        auto window = std::make_unique<ui::MainWindowView>(state, services.services(), windows, mainWindows);
        window->show();
        return window;
    }
    // Waits until the main window has put up the welcome sheet. On a timeout it records a failure
    // and returns null, so callers must check the result before using it.
    OnboardingView* shownSheet(QWidget& window) {
        OnboardingView* sheet = nullptr;
        // ASSERT_TRUE returns from the enclosing function without a value, which only a void
        // function allows; the lambda provides one. It ends just the lambda, not the test.
        [&] {
            ASSERT_TRUE(QTest::qWaitFor([&] { return test::shownDialog(window, "onboarding") != nullptr; }));
        }();
        sheet = qobject_cast<OnboardingView*>(test::shownDialog(window, "onboarding"));
        return sheet;
    }

    // Shared by the windows of a test, including a second window opened for the next launch. As
    // fixture members they outlive the windows, which are local to the test bodies.
    test::ScriptedServices services;
    ui::WindowRegistry windows;
    ui::MainWindowRegistry mainWindows;
};

TEST_F(OnboardingViewTest, TheSheetIntroducesTheProgramWithItsThreePromises) {
    auto state = makeState(test::freshDefaults());
    // Built without a main window and not shown, since texts, symbols and the default button can
    // be read from the widgets alone.
    OnboardingView sheet(*state);
    EXPECT_EQ(sheet.width(), OnboardingView::sheetWidth);
    EXPECT_EQ(text(sheet, "welcomeTitle"), "Welcome to Quorvelle");
    EXPECT_EQ(text(sheet, "welcomeSummary"),
              "Run a batch of files through the steps you pick, right on this computer.");
    QStringList titles, texts, symbols;
    // The rows share the child names "promiseTitle", "promiseText" and "promiseSymbol", so each
    // child is looked up inside its own row and not in the whole sheet.
    for (const char* name : {"promiseOriginals", "promisePreview", "promiseLocal"}) {
        auto* row = sheet.findChild<QWidget*>(name);
        ASSERT_NE(row, nullptr) << name;
        titles << row->findChild<QLabel*>("promiseTitle")->text();
        texts << row->findChild<QLabel*>("promiseText")->text();
        symbols << row->findChild<ui::SymbolLabel*>("promiseSymbol")->symbolName();
        // A screen reader hears the row as one phrase: title, full stop, text.
        EXPECT_EQ(row->accessibleName(), titles.last() + ". " + texts.last());
    }
    EXPECT_EQ(titles, QStringList({"Your originals stay untouched", "You see it before it runs",
                                   "Nothing is uploaded"}));
    // The last text speaks of Homebrew tools because the check hasn't run here. With system tools
    // found, that wording changes.
    EXPECT_EQ(
        texts,
        QStringList({"Results go into a “Quorvelle Output” folder next to them.",
                     "Every output name and change is listed first. Nothing happens until you click Run.",
                     "Files are processed by Homebrew tools on this computer."}));
    EXPECT_EQ(symbols, QStringList({"doc", "eye", "desktopcomputer"}));
    auto* getStarted = sheet.findChild<QPushButton*>("getStarted");
    // The default button is the one Return presses, which the first-launch test relies on.
    EXPECT_TRUE(getStarted->isDefault());
}

TEST_F(OnboardingViewTest, WithoutHomebrewTheCardLooksThenSaysItWasNotFound) {
    auto state = makeState(test::freshDefaults());
    OnboardingView sheet(*state); // before the launch's status refresh has answered
    sheet.show();
    // No event loop has run since the state was made, so the check can't have delivered its answer
    // and the spinner must still be in front.
    EXPECT_TRUE(spinning(sheet));
    EXPECT_EQ(text(sheet, "homebrewTitle"), "Checking for Homebrew…");
    EXPECT_EQ(text(sheet, "homebrewNote"), "Quorvelle asks before installing or updating any tool.");
    // It looks until the system's tools are known too, so it never says "not found" before they are.
    ASSERT_TRUE(QTest::qWaitFor([&] { return state->toolState().toolsChecked(); }, 20000));
    // Read right after the wait, so the card has to be up to date by the time the check counts as
    // done.
    EXPECT_FALSE(spinning(sheet));
    EXPECT_EQ(text(sheet, "homebrewTitle"), "Homebrew wasn't found");
    EXPECT_TRUE(text(sheet, "homebrewNote").startsWith("Previews still work."));
    ASSERT_NE(mark(sheet), nullptr);
    EXPECT_EQ(mark(sheet)->symbolName(), "exclamationmark.circle.fill");
    EXPECT_EQ(mark(sheet)->tone(), ui::Tone::warning);
    EXPECT_EQ(sheet.findChild<QWidget*>("homebrewWords")->accessibleName(),
              text(sheet, "homebrewTitle") + ". " + text(sheet, "homebrewNote"));
    expectWholeTexts(sheet); // the longer note made the sheet taller
}

// Without Homebrew the card speaks of the system's tools: green once every tool is there (Debian's own
// and the ones that come with Quorvelle, as the package installs them), the warning naming the missing
// ones while any is.
TEST_F(OnboardingViewTest, WithTheSystemsToolsTheCardAndThePromiseSaySoInsteadOfAskingForHomebrew) {
    // These eight commands cover seven tools, as cjxl and djxl both belong to JPEG XL. The second
    // case shows ten tools in all: qpdf and the nine its note names. That leaves oxipng, MozJPEG
    // and gifski to come from the package.
    const QStringList debianTools{"convert-im6.q16", "exiftool", "jpegoptim", "qpdf",
                                  "pdftotext",       "ffmpeg",   "cjxl",      "djxl"};
    QUORVELLE_REQUIRE_SYSTEM_TOOLS(debianTools);
    // An empty path means the installed layout couldn't be made, and the first case would then
    // lack its three bundled tools.
    const QString installed = test::makeInstalledLayout();
    ASSERT_FALSE(installed.isEmpty());
    const struct {
        const char* name;
        QStringList tools;
        bool withPackage; // the tools that come with Quorvelle beside the program
        const char* title;
        QString note;
        const char* symbol;
        ui::Tone tone;
    } cases[] = {
        {"every tool", debianTools, true, "Tools found on this computer",
         "Quorvelle uses the tools installed on this computer. Tool Setup lists them and shows how to get "
         "any that are missing.",
         "checkmark.circle.fill", ui::Tone::completed},
        {"only qpdf",
         {"qpdf"},
         false,
         "Some tools are missing",
         "Quorvelle uses the tools installed on this computer, but ImageMagick, ExifTool, jpegoptim, oxipng, "
         "MozJPEG, Poppler, FFmpeg, JPEG XL, and gifski aren't installed. Tool Setup shows how to get them.",
         "exclamationmark.circle.fill",
         ui::Tone::warning},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AppStateEnvironment environment;
        environment.defaults = test::freshDefaults();
        environment.systemToolSearch = test::systemSearchWith(c.tools);
        // Set only for the first case. Without this folder the three bundled tools would count as
        // missing and the card would warn.
        if (c.withPackage)
            environment.systemToolSearch.bundledFolder = SystemToolSearch::bundledFolderOf(installed);
        AppState state(std::move(environment));
        auto window = showWindow(state);
        OnboardingView* sheet = shownSheet(*window);
        ASSERT_NE(sheet, nullptr);
        // The sheet appears before the tools are known, so its texts are compared only when the
        // check has ended.
        ASSERT_TRUE(QTest::qWaitFor([&] { return state.toolState().toolsChecked(); }, 20000));
        EXPECT_EQ(text(*sheet, "homebrewTitle"), c.title);
        EXPECT_EQ(text(*sheet, "homebrewNote"), c.note);
        ASSERT_NE(mark(*sheet), nullptr);
        EXPECT_EQ(mark(*sheet)->symbolName(), c.symbol);
        EXPECT_EQ(mark(*sheet)->tone(), c.tone);
        EXPECT_EQ(sheet->findChild<QWidget*>("homebrewWords")->accessibleName(),
                  text(*sheet, "homebrewTitle") + ". " + text(*sheet, "homebrewNote"));
        // The promise follows the result too. Its accessible name is built from title and text, so
        // it must change along with the visible words.
        auto* local = sheet->findChild<QWidget*>("promiseLocal");
        EXPECT_EQ(local->findChild<QLabel*>("promiseText")->text(),
                  "Files are processed by tools installed on this computer.");
        EXPECT_EQ(local->accessibleName(),
                  "Nothing is uploaded. Files are processed by tools installed on this computer.");
        EXPECT_TRUE(sheet->findChild<QPushButton*>("welcomeToolSetup")->isVisible());
        expectWholeTexts(*sheet);
        // Leaves the sheet before this case's window and state are destroyed at the end of the
        // pass.
        QTest::keyClick(sheet, Qt::Key_Escape);
    }
}

TEST_F(OnboardingViewTest, WithHomebrewTheCardEndsFound) {
    // Declared before the state, so the sandbox and its brew path still exist when the state is
    // destroyed.
    const test::BrewSandbox sandbox;
    auto state = makeState(test::freshDefaults(), {sandbox.brewPath()});
    OnboardingView sheet(*state);
    // Waits for Homebrew itself to be found, not for the whole tool check, because that alone
    // settles the card.
    ASSERT_TRUE(QTest::qWaitFor([&] { return state->toolState().hasHomebrew(); }, 20000));
    EXPECT_EQ(text(sheet, "homebrewTitle"), "Homebrew found");
    EXPECT_EQ(text(sheet, "homebrewNote"), "Quorvelle asks before installing or updating any tool.");
    ASSERT_NE(mark(sheet), nullptr);
    EXPECT_EQ(mark(sheet)->symbolName(), "checkmark.circle.fill");
    EXPECT_EQ(mark(sheet)->tone(), ui::Tone::completed);
}

TEST_F(OnboardingViewTest, ShownOnTheFirstLaunchOnlyAndReturnGetsStarted) {
    auto defaults = test::freshDefaults();
    {
        // The inner block ends the first launch: window and state are destroyed, and only the
        // defaults carry over to the second.
        auto state = makeState(defaults);
        auto window = showWindow(*state);
        OnboardingView* sheet = shownSheet(*window);
        ASSERT_NE(sheet, nullptr);
        QTest::keyClick(sheet, Qt::Key_Return);
        // No wait is needed between key and checks: version, flag and dialog must all have changed
        // when the key event returns.
        EXPECT_EQ(storedVersion(*defaults), QJsonValue(1));
        EXPECT_FALSE(state->onboarding().isPresented());
        EXPECT_EQ(test::shownDialog(*window, "onboarding"), nullptr);
        EXPECT_FALSE(state->isToolSetupPresented());
    }
    auto nextLaunch = makeState(defaults);
    EXPECT_FALSE(nextLaunch->onboarding().isPresented());
    auto window = showWindow(*nextLaunch);
    // Gives the event loop one turn, in which a sheet waiting to be presented would get its
    // chance. Without it the empty name below would prove little.
    QTest::qWait(0);
    EXPECT_EQ(window->presentations().currentName(), QString());
}

TEST_F(OnboardingViewTest, EscapeOrClosingTheSheetsWindowAlsoStoresTheVersion) {
    // Neither way presses a button of the sheet, yet both must count as having seen the welcome.
    const struct {
        const char* way;
        std::function<void(OnboardingView&)> leave;
    } ways[] = {
        {"Escape", [](OnboardingView& sheet) { QTest::keyClick(&sheet, Qt::Key_Escape); }},
        {"the window closed", [](OnboardingView& sheet) { sheet.windowHandle()->close(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        auto defaults = test::freshDefaults();
        {
            auto state = makeState(defaults);
            auto window = showWindow(*state);
            OnboardingView* sheet = shownSheet(*window);
            ASSERT_NE(sheet, nullptr);
            // windowHandle() is null until the native window exists, so the second way can't run
            // before the sheet is exposed.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
            way.leave(*sheet);
            // Closing through the window handle may finish later than the call, hence the wait
            // before the stored version is read.
            ASSERT_TRUE(QTest::qWaitFor([&] { return test::shownDialog(*window, "onboarding") == nullptr; }));
            EXPECT_EQ(storedVersion(*defaults), QJsonValue(1));
            EXPECT_FALSE(state->isToolSetupPresented());
        }
        // Made from the same defaults after the first state is gone, so what it knows of the
        // earlier launch comes from the stored version.
        auto nextLaunch = makeState(defaults);
        EXPECT_FALSE(nextLaunch->onboarding().isPresented()) << "the welcome shows once";
    }
}

TEST_F(OnboardingViewTest, ToolSetupStoresTheVersionClosesTheSheetAndOpensToolSetup) {
    auto defaults = test::freshDefaults();
    auto state = makeState(defaults);
    auto window = showWindow(*state);
    OnboardingView* sheet = shownSheet(*window);
    ASSERT_NE(sheet, nullptr);
    QTest::mouseClick(sheet->findChild<QPushButton*>("welcomeToolSetup"), Qt::LeftButton);
    EXPECT_EQ(storedVersion(*defaults), QJsonValue(1));
    EXPECT_FALSE(state->onboarding().isPresented());
    // The flag is set at once, but the Tool Setup sheet itself comes up later, once the welcome
    // has left, so its name is waited for.
    EXPECT_TRUE(state->isToolSetupPresented());
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->presentations().currentName() == "toolSetup"; }));
    EXPECT_EQ(test::shownDialog(*window, "onboarding"), nullptr);
}

TEST_F(OnboardingViewTest, ShownAgainItWritesTheVersionAgainWithEitherButton) {
    auto defaults = test::freshDefaults();
    auto state = makeState(defaults);
    // Puts the welcome away before the window exists, so that in the loop it appears because of
    // reset() and not because this is a first launch.
    state->onboarding().setPresented(false);
    auto window = showWindow(*state);
    for (const char* button : {"getStarted", "welcomeToolSetup"}) {
        SCOPED_TRACE(button);
        // One of the two buttons opens Tool Setup; closing it here keeps each pass independent of
        // the order in which the buttons are listed.
        state->setToolSetupPresented(false);
        // Removes the stored version and asks for the sheet again. As the next check finds nothing
        // stored, the 1 read after the click must have been written by that click.
        state->onboarding().reset();
        EXPECT_EQ(storedVersion(*defaults), std::nullopt);
        OnboardingView* sheet = shownSheet(*window);
        ASSERT_NE(sheet, nullptr);
        QTest::mouseClick(sheet->findChild<QPushButton*>(button), Qt::LeftButton);
        EXPECT_EQ(storedVersion(*defaults), QJsonValue(1));
        EXPECT_FALSE(state->onboarding().isPresented());
    }
}

} // namespace
} // namespace quorvelle
