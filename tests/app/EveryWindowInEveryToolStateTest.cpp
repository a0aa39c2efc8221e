/*
 * Takes the whole program through its windows in six tool worlds, from everything installed to
 * nothing at all. The fixture builds a world out of a Homebrew sandbox or a folder of links,
 * starts the program over it and prepares two images and two steps. The test then walks an ordered
 * list of windows: each is opened by key, menu or click, read, used, watched while ExifTool goes
 * and comes back, and closed. State carries over from one entry to the next, and warnings logged
 * on the way fail the test.
 */
#include "AccessibleTree.h"
#include "DrawnTexts.h"
#include "MainWindowDriving.h"
#include "ScriptedServices.h"
#include "UiTesting.h"
#include "app/QuorvelleApp.h"
#include "core/steps/AnyActionDefinition.h"
#include "core/steps/ConvertImageStep.h"
#include "core/steps/ConvertParameters.h"
#include "core/steps/RenameStep.h"
#include "core/steps/StripMetadataStep.h"
#include "execution/process/ToolCatalog.h"
#include "state/preview/PreviewState.h"
#include "state/recipes/RecipeState.h"
#include "state/run/RunState.h"
#include "state/settings/AppSettings.h"
#include "state/steps/PipelineState.h"
#include "state/tools/ToolInstallFlow.h"
#include "state/tools/ToolState.h"
#include "support/BrewSandbox.h"
#include "support/Fixtures.h"
#include "support/TestEnvironment.h"
#include "ui/library/LibraryPresenter.h"
#include "ui/mainwindow/MainWindowView.h"
#include "ui/menus/AppCommands.h"
#include "ui/recipes/RecipeManagerView.h"
#include "ui/workbench/StyledTextLabel.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMutex>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace quorvelle {
namespace {

namespace fs = std::filesystem;

// Every warning logged while it lives, from any thread, handed on to the handler before it.
class WarningLog {
public:
    // The static pointer is set before the handler is installed, so the first message already
    // finds its log. With one pointer for all, one log can be in use at a time.
    WarningLog() {
        s_log = this;
        m_previous = qInstallMessageHandler(&WarningLog::handle);
    }
    ~WarningLog() {
        qInstallMessageHandler(m_previous);
        s_log = nullptr;
    }
    // The list is handed out and emptied under the lock, so what is taken after one window holds
    // nothing from the window before.
    QStringList take() {
        const QMutexLocker lock(&m_mutex);
        return std::exchange(m_lines, {});
    }

private:
    // Qt accepts a plain function as its handler, hence a static one that reaches the object
    // through the pointer.
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        WarningLog* log = s_log;
        // The offscreen platform the tests run on says so for each window manager request it lacks.
        const bool platformLimit = message.startsWith(QLatin1String("This plugin does not support"));
        // Warnings, critical and fatal messages are kept; debug and info messages are not.
        if (log && type != QtDebugMsg && type != QtInfoMsg && !platformLimit) {
            const QMutexLocker lock(&log->m_mutex);
            log->m_lines << QString::fromUtf8(context.category ? context.category : "") +
                                QStringLiteral(": ") + message;
        }
        // Messages left out of the list are passed on as well, and the lock has been released by
        // then.
        if (log && log->m_previous)
            log->m_previous(type, context, message);
    }

    static inline WarningLog* s_log = nullptr;
    QtMessageHandler m_previous = nullptr;
    QMutex m_mutex;
    QStringList m_lines;
};

// Where a tool of the system is: the install-deps tools folder first (its cjpeg is MozJPEG's, where
// /usr/bin's is libjpeg-turbo's), then /usr/bin.
QString systemTool(const QString& name) {
    std::vector<QString> folders = test::systemToolFolders();
    // Reversed because the first match wins, and the folder to prefer comes last in the support
    // list.
    std::reverse(folders.begin(), folders.end());
    for (const QString& folder : folders)
        if (QFileInfo(folder + u'/' + name).isExecutable())
            return folder + u'/' + name;
    // Nothing found is a result of its own: the fixture skips or fails the test on it.
    return {};
}

// What the program finds: Homebrew's formulae (none: no Homebrew), the executables linked into the
// one folder the system search looks in, and whether the distribution is described.
struct ToolWorld {
    const char* name;
    // No value means no Homebrew at all; a list, even a short one, means Homebrew is there with
    // just these formulae.
    std::optional<QStringList> formulae;
    // Executable names, not formula names: MozJPEG is "cjpeg" here and Poppler is "pdftotext".
    QStringList systemTools;
    bool osRelease;
    // What Run asks with steps that need ImageMagick, ExifTool and MozJPEG; null: Run is blocked and
    // the bottom bar says why.
    const char* runQuestion;
};

// Eleven executables stand for the ten formulae of the first world, because JPEG XL brings both
// cjxl and djxl. The fixture compares a world's list with this one, order included, to tell
// whether it has everything.
const QStringList everySystemTool{"convert-im6.q16", "exiftool", "jpegoptim", "oxipng", "cjpeg", "qpdf",
                                  "pdftotext",       "ffmpeg",   "cjxl",      "djxl",   "gifski"};

// The second world lacks MozJPEG, but Homebrew can fetch it, so Run offers to install. The fourth
// lacks it too and has no Homebrew, so Run is blocked.
const ToolWorld toolWorlds[] = {
    {"HomebrewWithEverything",
     QStringList{"imagemagick", "exiftool", "jpegoptim", "oxipng", "mozjpeg", "qpdf", "poppler", "ffmpeg",
                 "jpeg-xl", "gifski"},
     {},
     true,
     "runConfirmation"},
    {"HomebrewMissingSomeFormulae", QStringList{"imagemagick", "exiftool"}, {}, true, "installAndRun"},
    {"NoHomebrewEveryToolOnTheSystem", std::nullopt, everySystemTool, true, "runConfirmation"},
    {"NoHomebrewSomeToolsMissing", std::nullopt, {"convert-im6.q16", "exiftool", "qpdf"}, true, nullptr},
    {"NoToolAnywhere", std::nullopt, {}, true, nullptr},
    {"NoOsRelease", std::nullopt, {"convert-im6.q16", "exiftool"}, false, nullptr},
};

// GoogleTest finds this function by its name and shows a failing world by its label.
void PrintTo(const ToolWorld& world, std::ostream* out) {
    *out << world.name;
}

// Builds a step as the pipeline stores it, with a fresh identity on every call. The kind has to be
// a known one, since the entry found is used directly; without parameters the step gets the
// definition's defaults.
ActionInstance stepOf(const char* kind, std::optional<QByteArray> parameters = std::nullopt) {
    const AnyActionDefinition* entry = AnyActionDefinition::lookup(QString::fromLatin1(kind));
    return {QUuid::createUuid(), entry->id, true, entry->parameterVersion,
            parameters.value_or(entry->defaultParameterData())};
}

// The whole program over the tool world: its main window and single windows, driven with the keys
// and the mouse.
class EveryWindowInEveryToolState : public ::testing::TestWithParam<ToolWorld> {
protected:
    // The order counts: the tools and the distribution file must be in place before the program
    // starts, and the images and steps before the preview is awaited.
    void SetUp() override {
        const ToolWorld& world = GetParam();
        // The links made further down need real executables, so the world is checked against this
        // machine first.
        for (const QString& name : world.systemTools)
            if (systemTool(name).isEmpty()) {
                // A machine of the CI is expected to have every tool, so there a gap is a failure;
                // elsewhere the world is skipped.
                if (test::runningInCI())
                    FAIL() << "missing system tool " << name.toStdString();
                GTEST_SKIP() << "missing system tool " << name.toStdString();
            }
        if (world.formulae)
            sandbox = std::make_unique<test::BrewSandbox>(*world.formulae);
        // Only the world's own tools are linked. Others that this machine has stay out of the
        // searched folder and so out of the program's sight.
        for (const QString& name : world.systemTools)
            ASSERT_TRUE(QFile::link(systemTool(name), systemFolder + u'/' + name));
        // The path is handed on in any case; in the world without a description no file is ever
        // written there.
        const QString osRelease = test::toQString(test::makeTempFolder() / "os-release");
        if (world.osRelease) {
            QFile file(osRelease);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nID=debian\n");
        }

        AppStateEnvironment environment;
        environment.defaults = test::freshDefaults();
        // The short pause keeps the many waits for a settled preview from adding up.
        environment.timings.previewPause = std::chrono::milliseconds(10);
        environment.temporaryFolder = test::makeTempFolder();
        environment.recipeFolder = test::makeTempFolder() / "Recipes";
        // Without a sandbox the candidate lies in a fresh, empty folder, so a Homebrew of this
        // machine is not picked up.
        environment.homebrewCandidates = {sandbox ? sandbox->brewPath()
                                                  : test::toQString(test::makeTempFolder() / "bin" / "brew")};
        environment.systemToolSearch = {{systemFolder}, {}, osRelease, {}};
        app = std::make_unique<QuorvelleApp>(std::move(environment), services.services());
        state().settings().setReduceEnergyUse(true);
        app->start({});
        // With no visible window value(0) gives null, which the next check reports.
        window = qobject_cast<ui::MainWindowView*>(app->mainWindows().visibleMainWindows().value(0));
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));

        // Two images, one of whose outputs is taken on disk already, so a run has a warning to ask about.
        fs::create_directories(folder / "Quorvelle Output");
        // The steps turn taken.png into a JPEG, so taken.jpg is the name in the way. The PNG
        // beside it does the same for steps that keep name and format.
        for (const char* taken : {"taken.png", "taken.jpg"})
            test::makeImage(folder / "Quorvelle Output" / taken, 8, 8);
        state().addFiles({test::toQString(test::makeImage(folder / "taken.png", 8, 8)),
                          test::toQString(test::makeImage(folder / "photo.jpg", 16, 12))});
        ConvertParameters toJPEG;
        toJPEG.format = OutputImageFormat::jpeg;
        state().pipelineState().setPipeline(
            {{stepOf(StripMetadataStep::id), stepOf(ConvertImageStep::id, toJPEG.encodedData())}});
        ASSERT_TRUE(QTest::qWaitFor([&] { return state().toolState().toolsChecked(); }, 30000));
        ASSERT_TRUE(test::waitForSettledPreview(state()));
        // Counts what the program itself found, to be held against what the world was meant to
        // provide.
        const auto installed = std::ranges::count_if(
            allToolIDs, [this](ToolID tool) { return state().toolState().isInstalled(tool); });
        const bool everything = (world.formulae && world.formulae->size() == qsizetype(allToolIDs.size())) ||
                                world.systemTools == everySystemTool;
        const bool nothing = !world.formulae && world.systemTools.isEmpty();
        // Both comparisons go both ways: a full world must show every tool, an empty one none, and
        // a world in between neither. With three of the tools linked, for example, both sides are
        // false in both lines.
        ASSERT_EQ(installed == qsizetype(allToolIDs.size()), everything) << installed << " tools";
        ASSERT_EQ(installed == 0, nothing) << installed << " tools";
        ASSERT_EQ(state().toolState().osRelease().id, world.osRelease ? QStringLiteral("debian") : QString());
        // Taken and checked here, so that warnings of the launch are not blamed on the first
        // window.
        const QStringList logged = warnings.take();
        ASSERT_TRUE(logged.isEmpty()) << logged.join(u'\n').toStdString();
    }

    AppState& state() const { return app->appState(); }
    QDialog* shown(const char* name) const { return test::shownDialog(*window, QString::fromLatin1(name)); }

    // The keys in the main window, which has the keyboard again once the window before has gone.
    void pressInMainWindow(QKeyCombination keys) { test::pressInMainWindow(*window, keys); }
    // The keys in the window in front, to its focused control.
    static void pressIn(QWidget& front, QKeyCombination keys) {
        // The focused control gets the keys only if it belongs to this window; otherwise the
        // window gets them, so they cannot land in another one.
        QWidget* target =
            QApplication::focusWidget() && QApplication::focusWidget()->window() == front.window()
                ? QApplication::focusWidget()
                : &front;
        QTest::keyClick(target, keys.key(), keys.keyboardModifiers());
    }
    // Opens the menu from the menu bar and clicks its item.
    void choose(const char* menuName, const char* item) { test::chooseFromMenu(*window, menuName, item); }
    // A missing or hidden control becomes a test failure instead of a crash. The assertion leaves
    // this function alone, so the caller carries on after it.
    static void click(QWidget* control) {
        ASSERT_NE(control, nullptr);
        ASSERT_TRUE(control->isVisible()) << control->objectName().toStdString();
        QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
    }
    // Gives null when there is no such child; click() reports that, while callers that use the
    // result directly count on the child being there.
    template <typename T = QPushButton> static T* child(QWidget& parent, const char* name) {
        return parent.findChild<T*>(QString::fromLatin1(name));
    }

    // ExifTool comes or goes where the world keeps its tools: through Homebrew's operations when there
    // is Homebrew, else in the system's folder, found by a Recheck. Returns once the state has it.
    void toggleExifTool() {
        ToolState& tools = state().toolState();
        // Remembered before the change, so that the last check can demand the opposite. Two calls
        // in a row therefore bring the world back to where it was.
        const bool present = tools.isInstalled(ToolID::exifTool);
        bool done = false;
        if (sandbox) {
            if (present)
                tools.remove(ToolID::exifTool, [&] { done = true; });
            else
                tools.install(ToolID::exifTool, [&] { done = true; });
        } else {
            // Only the link goes; the tool it points to is untouched and can be linked again.
            const QString link = systemFolder + QStringLiteral("/exiftool");
            if (present)
                ASSERT_TRUE(QFile::remove(link));
            else
                ASSERT_TRUE(QFile::link(systemTool(QStringLiteral("exiftool")), link));
            // A change in the folder is not noticed by itself here, so the tools are checked anew.
            tools.refresh([&] { done = true; });
        }
        // Installing through Homebrew runs operations of its own, hence a minute instead of the
        // usual 30 seconds.
        ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 60000));
        ASSERT_NE(tools.isInstalled(ToolID::exifTool), present);
    }

    WarningLog warnings; // first: it hears the launch too
    fs::path folder = test::makeTempFolder();
    const QString systemFolder = test::toQString(test::makeTempFolder()); // the one the system search reads
    std::unique_ptr<test::BrewSandbox> sandbox;
    // Declared before the program that is given these services, so they outlive it.
    test::ScriptedServices services;
    std::unique_ptr<QuorvelleApp> app;
    // Not owned: the program keeps the window, and the pointer is valid while it runs.
    ui::MainWindowView* window = nullptr;
};

// What a person reads in the window: a title, and no shown text or button that says nothing or breaks
// off where a list or a name should follow.
void expectSensibleTexts(QWidget& shown) {
    // The texts of a hidden widget say nothing about what a person sees, so checking one would
    // pass without meaning.
    ASSERT_TRUE(shown.isVisible());
    // An alert's title is its headline (the window system names it after the program); a popup has none.
    if (auto* alert = qobject_cast<QMessageBox*>(&shown)) {
        EXPECT_FALSE(alert->text().trimmed().isEmpty()) << "an alert without a title";
    } else if (!shown.window()->windowFlags().testFlag(Qt::Popup)) {
        EXPECT_FALSE(shown.window()->windowTitle().trimmed().isEmpty()) << "a window without a title";
    }
    // These are the texts as drawn, so one that a widget paints itself is held to the same rule as
    // a label's.
    for (const test::DrawnText& drawn : test::drawnTexts(shown)) {
        SCOPED_TRACE(drawn.widget->objectName().toStdString() + " (" +
                     drawn.widget->metaObject()->className() + "): \"" + drawn.text.toStdString() + "\"");
        // Three patterns count as broken off: a colon or comma at the end ("Missing:"), a mark
        // with space on both sides or at the end ("Needs , or"), and empty brackets. " .png"
        // passes, as a letter follows the dot. Being static, the expression is compiled once.
        static const QRegularExpression brokenOff(QStringLiteral("[:,]$|\\s[.,;](\\s|$)|\\(\\)"));
        EXPECT_FALSE(brokenOff.match(drawn.text).hasMatch())
            << "a sentence broken off where a name or list belongs";
    }
    // A wrapped label holds sentences; an unwrapped one may be a value's place, empty until it has one.
    for (QLabel* label : shown.findChildren<QLabel*>()) {
        // A label showing a picture has no text to check and is left out.
        if (label->isVisible() && label->wordWrap() && label->pixmap().isNull()) {
            EXPECT_FALSE(label->text().trimmed().isEmpty())
                << "a shown sentence with nothing in it: " << label->objectName().toStdString();
        }
    }
    for (QAbstractButton* button : shown.findChildren<QAbstractButton*>()) {
        if (button->isVisible()) {
            // Either a title or a symbol is enough, so a button with an icon alone passes here.
            EXPECT_FALSE(button->text().trimmed().isEmpty() && button->icon().isNull())
                << "a shown button with neither a title nor a symbol: " << button->objectName().toStdString();
        }
    }
}

// What a screen reader reads in the window: every control named as its label says.
void expectNamedControls(QWidget& shown) {
    // All faults are gathered first and printed together, one to a line, under the window's title.
    const QStringList faults = test::accessibilityFaults(shown);
    EXPECT_TRUE(faults.isEmpty()) << shown.windowTitle().toStdString() << ":\n"
                                  << faults.join(u'\n').toStdString();
}

TEST_P(EveryWindowInEveryToolState, EachWindowShowsSensibleTextsAndFollowsToolChangesWhileOpen) {
    ToolInstallFlow& installFlow = state().installFlow();
    ui::LibraryPresenter& library = ui::LibraryPresenter::of(state());
    const auto single = [this](const char* id) { return app->windows().window(QString::fromLatin1(id)); };
    // A single window may exist and be hidden, for example after it was closed; that counts as not
    // shown.
    const auto shownSingle = [single](const char* id) {
        QWidget* found = single(id);
        return found && found->isVisible() ? found : nullptr;
    };
    // Keeps the event loop running while it waits, which the program needs to get anything done.
    // It returns as soon as the condition holds, so the 30 seconds are spent only on failure.
    const auto waitFor = [](auto condition) { return QTest::qWaitFor(condition, 30000); };
    const QString recipeFile =
        test::writeRecipeFile(folder / "Shared.quorvellerecipe", QStringLiteral("Shared Steps"));

    struct Window {
        const char* what;
        // Opens it as a person would and returns it once shown (null: it did not show).
        std::function<QWidget*()> open;
        // What a person does in it besides reading, each state of it checked; none: only reading.
        std::function<void(QWidget&)> use;
        // Closes it as a person would; true once it has gone.
        std::function<bool(QWidget&)> close;
        // For a question about work that may end while it is open, and then goes by itself: true once
        // what its going means holds. None: it never goes by itself.
        std::function<bool()> wentByItself = {};
    };
    // Takes the button's name now and returns the closing step for later. The window may be
    // deleted by its own closing, so it is followed through a guarded pointer and a deleted one
    // counts as gone.
    const auto closesWithButton = [](const char* name) {
        return [name](QWidget& shownWindow) {
            click(child(shownWindow, name));
            return QTest::qWaitFor(
                [&, gone = QPointer<QWidget>(&shownWindow)] { return (!gone || !gone->isVisible()); }, 5000);
        };
    };
    // Closing takes effect within the call, so visibility is read straight away without a wait.
    const auto closesWindow = [](QWidget& shownWindow) {
        shownWindow.window()->close();
        return !shownWindow.isVisible();
    };
    // Escape to the control with the keyboard, which leaves it to the window.
    const auto closesWithEscape = [](QWidget& shownWindow) {
        pressIn(*shownWindow.window(), QKeyCombination(Qt::Key_Escape));
        return QTest::qWaitFor(
            [&, gone = QPointer<QWidget>(&shownWindow)] { return (!gone || !gone->isVisible()); }, 5000);
    };
    int quitsAsked = 0;
    // The order is part of the test. The welcome sheet comes first because the launch shows it,
    // the manager looks for the Recipe saved just before it, and the quit question comes last
    // because its run leaves the results that are read after the list.
    const std::vector<Window> windows = {
        {"the welcome sheet at the first launch",
         [&]() -> QWidget* {
             // Nothing is pressed here: the sheet has to appear by itself.
             return waitFor([&] { return shown("onboarding"); }) ? shown("onboarding") : nullptr;
         },
         {},
         closesWithButton("getStarted")},
        {"the welcome sheet again from the Help menu",
         [&]() -> QWidget* {
             choose("menu.help", "showWelcome");
             return waitFor([&] { return shown("onboarding"); }) ? shown("onboarding") : nullptr;
         },
         {},
         closesWithButton("getStarted")},
        {"Tool Setup from the welcome sheet's link",
         [&]() -> QWidget* {
             choose("menu.help", "showWelcome");
             if (!waitFor([&] { return shown("onboarding"); }))
                 return nullptr;
             // The sheet is fetched again by name, and the link on it has to lead to the other
             // dialog.
             click(child(*shown("onboarding"), "welcomeToolSetup"));
             return waitFor([&] { return shown("toolSetup"); }) ? shown("toolSetup") : nullptr;
         },
         {},
         closesWithButton("done")},
        {"Tool Setup with Ctrl+Shift+T, rechecked",
         [&]() -> QWidget* {
             pressInMainWindow(Qt::CTRL | Qt::SHIFT | Qt::Key_T);
             return waitFor([&] { return shown("toolSetup"); }) ? shown("toolSetup") : nullptr;
         },
         [&](QWidget& sheet) {
             click(child(sheet, "recheck"));
             // The spinner is hidden again when the check has ended, so the texts read later are
             // those of the finished check.
             EXPECT_TRUE(waitFor([&] { return !child<QWidget>(sheet, "recheckSpinner")->isVisible(); }));
         },
         closesWithButton("done")},
        {"the Library popup with Ctrl+Shift+A",
         [&]() -> QWidget* {
             pressInMainWindow(Qt::CTRL | Qt::SHIFT | Qt::Key_A);
             // Popups are not among the dialogs found by name, so Qt is asked for the active one
             // and its name is compared.
             QWidget* popup = QApplication::activePopupWidget();
             return popup && popup->objectName() == QStringLiteral("libraryPopover") ? popup : nullptr;
         },
         [&](QWidget& popup) {
             click(child(popup, "libraryRecipesTab"));
             expectSensibleTexts(popup);
             // Back to the steps, so that the tool changes that follow are read on this tab.
             click(child(popup, "libraryStepsTab"));
         },
         [&](QWidget& popup) {
             QTest::keyClick(&popup, Qt::Key_Escape);
             return waitFor([&, gone = QPointer<QWidget>(&popup)] { return (!gone || !gone->isVisible()); });
         }},
        {"the Library window with Ctrl+Shift+L",
         [&]() -> QWidget* {
             pressInMainWindow(Qt::CTRL | Qt::SHIFT | Qt::Key_L);
             return waitFor([&] { return library.window() && library.window()->isVisible(); })
                        ? library.window()
                        : nullptr;
         },
         [&](QWidget& libraryWindow) {
             click(child(libraryWindow, "libraryRecipesTab"));
             expectSensibleTexts(libraryWindow);
             click(child(libraryWindow, "libraryStepsTab"));
         },
         closesWithEscape},
        {"the save sheet with Ctrl+Shift+S, saving a Recipe",
         [&]() -> QWidget* {
             pressInMainWindow(Qt::CTRL | Qt::SHIFT | Qt::Key_S);
             return waitFor([&] { return shown("recipeSaveSheet"); }) ? shown("recipeSaveSheet") : nullptr;
         },
         [&](QWidget& sheet) {
             auto* name = child<QLineEdit>(sheet, "recipeName");
             click(name);
             // Typed key by key into the clicked field, so the field reacts as it would to a
             // person.
             QTest::keyClicks(name, QStringLiteral("Every Window"));
         },
         [&](QWidget& sheet) {
             click(child(sheet, "save"));
             // The sheet's going is not enough: a Recipe must be loaded as well, which shows that
             // the save went through.
             return waitFor([&, gone = QPointer<QWidget>(&sheet)] {
                 return (!gone || !gone->isVisible()) && state().recipeState().loadedRecipe();
             });
         }},
        {"the Recipe manager from the File menu",
         [&]() -> QWidget* {
             choose("menu.file", "manageRecipes");
             return waitFor([&] { return shown("recipeManager"); }) ? shown("recipeManager") : nullptr;
         },
         [&](QWidget& manager) {
             // The Recipe saved before, found and its details opened.
             auto* search = child<QLineEdit>(manager, "recipeSearch");
             click(search);
             QTest::keyClicks(search, QStringLiteral("Every Window"));
             auto* table = child<QTableView>(manager, "recipeTable");
             // Row 0 may be clicked only when the search has narrowed the table to the one match;
             // before that it could be another Recipe.
             ASSERT_TRUE(waitFor([&] { return table->model()->rowCount() == 1; }));
             // A table takes its clicks in the viewport, and visualRect gives the cell in the
             // viewport's coordinates.
             QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                               table->visualRect(table->model()->index(0, 0)).center());
             click(child(manager, "viewDetails"));
             auto* view = qobject_cast<ui::RecipeManagerView*>(&manager);
             // The details are a sheet of the manager and open later than the click, so they are
             // reached through the view once they show.
             ASSERT_TRUE(waitFor([&] { return view->detailSheet() && view->detailSheet()->isVisible(); }));
             QWidget& detail = *view->detailSheet();
             expectSensibleTexts(detail);
             click(child(detail, "done"));
             // The manager itself is closed after this, so its sheet has to be gone first.
             EXPECT_TRUE(waitFor([&] { return !view->detailSheet(); }));
         },
         closesWithButton("done")},
        {"the import review after Import Recipe… (Ctrl+Alt+O)",
         [&]() -> QWidget* {
             // The answer is laid ready before the key, because the command asks for a file as
             // soon as it runs.
             services.fileDialogs.answerOpen({recipeFile});
             pressInMainWindow(Qt::CTRL | Qt::ALT | Qt::Key_O);
             return waitFor([&] { return shown("importReview"); }) ? shown("importReview") : nullptr;
         },
         {},
         closesWithButton("cancel")},
        {"the comparison window with Ctrl+Y",
         [&]() -> QWidget* {
             pressInMainWindow(Qt::CTRL | Qt::Key_Y);
             return waitFor([&] { return shownSingle("preview"); }) ? shownSingle("preview") : nullptr;
         },
         {},
         [&](QWidget& comparison) {
             // The same key that opened the comparison closes it, pressed this time in the
             // comparison itself.
             pressIn(comparison, Qt::CTRL | Qt::Key_Y);
             return waitFor(
                 [&, gone = QPointer<QWidget>(&comparison)] { return (!gone || !gone->isVisible()); });
         }},
        {"Diagnostics from the application menu, with its report copied and saved",
         [&]() -> QWidget* {
             choose("menu.quorvelle", "diagnostics");
             return waitFor([&] { return shownSingle("diagnostics"); }) ? shownSingle("diagnostics")
                                                                        : nullptr;
         },
         [&](QWidget& diagnostics) {
             click(child(diagnostics, "copyDiagnostics"));
             ASSERT_FALSE(services.clipboard.texts.isEmpty());
             const QString copied = services.clipboard.texts.constLast();
             // The list of known tools drives the check, so a tool without a line of its own in
             // the report fails by name.
             for (const ToolDefinition& tool : toolDefinitions())
                 EXPECT_TRUE(
                     copied.contains(QStringLiteral("Tool ") + tool.displayName + QStringLiteral(": ")))
                     << tool.displayName.toStdString();
             // Every "Name: value" line has its value.
             for (const QString& line : copied.split(u'\n')) {
                 // The first ": " divides the line, and +2 steps over it: in "A: b" it stands at 1
                 // and the value begins at 3. A line without one, or beginning with it, is passed
                 // over.
                 if (const qsizetype colon = line.indexOf(QStringLiteral(": ")); colon > 0) {
                     EXPECT_FALSE(line.sliced(colon + 2).trimmed().isEmpty()) << line.toStdString();
                 }
             }
             const QString saved = test::toQString(test::makeTempFolder() / "Quorvelle Diagnostics.txt");
             // As with opening a file, the answer has to be there before the button is clicked.
             services.fileDialogs.answerSave(saved);
             click(child(diagnostics, "saveReport"));
             QFile report(saved);
             ASSERT_TRUE(report.open(QIODevice::ReadOnly));
             // The comparison covers the first line, so later lines may differ between the copy
             // and the file.
             EXPECT_TRUE(report.readAll().startsWith(copied.section(u'\n', 0, 0).toUtf8()));
         },
         closesWithEscape},
        {"each tab of Settings with Ctrl+,",
         [&]() -> QWidget* {
             pressInMainWindow(Qt::CTRL | Qt::Key_Comma);
             return waitFor([&] { return shownSingle("settings"); }) ? shownSingle("settings") : nullptr;
         },
         [&](QWidget& settings) {
             QTabBar* tabs = child<QTabBar>(settings, "settingsTabs");
             for (int tab = 0; tab < tabs->count(); ++tab) {
                 SCOPED_TRACE(tabs->tabText(tab).toStdString());
                 EXPECT_FALSE(tabs->tabText(tab).isEmpty());
                 // A click in the middle of the tab rather than a set index, so the tab bar's own
                 // handling is tested along.
                 QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(tab).center());
                 EXPECT_EQ(tabs->currentIndex(), tab);
                 expectSensibleTexts(settings);
             }
         },
         closesWindow},
        {"each topic of Help with F1",
         [&]() -> QWidget* {
             pressInMainWindow(QKeyCombination(Qt::Key_F1));
             return waitFor([&] { return shownSingle("help"); }) ? shownSingle("help") : nullptr;
         },
         [&](QWidget& help) {
             auto* topics = child<QListWidget>(help, "helpSidebar");
             // With no topics the loop below would check nothing and still pass.
             ASSERT_GT(topics->count(), 0);
             for (int row = 0; row < topics->count(); ++row) {
                 SCOPED_TRACE(topics->item(row)->text().toStdString());
                 // The row is clicked where it is drawn, in the viewport's coordinates.
                 QTest::mouseClick(topics->viewport(), Qt::LeftButton, {},
                                   topics->visualItemRect(topics->item(row)).center());
                 EXPECT_TRUE(child<QLabel>(help, "helpTitle")->isVisible());
                 expectSensibleTexts(help);
             }
         },
         closesWithEscape},
        {"About from the application menu",
         [&]() -> QWidget* {
             choose("menu.quorvelle", "about");
             return waitFor([&] { return shownSingle("about"); }) ? shownSingle("about") : nullptr;
         },
         {},
         closesWindow},
        {"the run question with Ctrl+R",
         [&]() -> QWidget* {
             pressInMainWindow(Qt::CTRL | Qt::Key_R);
             if (const char* question = GetParam().runQuestion) {
                 if (waitFor([&] { return shown(question); }))
                     return shown(question);
                 // When the question stays away, the failure tells what blocked the run, how many
                 // warnings there were and whether a run was already going, which are the likely
                 // reasons.
                 const auto blocker = state().runBlocker();
                 ADD_FAILURE() << "no " << question << "; blocked by "
                               << (blocker ? blocker->message.toStdString() : "nothing") << "; "
                               << state().previewState().plan().warningFileCount() << " warning(s), run "
                               << (state().runState().phase().is(RunState::Phase::Kind::idle) ? "idle"
                                                                                              : "not idle");
                 return nullptr;
             }
             // Blocked: nothing asks, and the bottom bar says why.
             QTest::qWait(200);
             // Nothing can be waited for when nothing should happen, so a short fixed wait comes
             // before these checks to give a wrongly opened question time to show.
             EXPECT_FALSE(shown("runConfirmation") || shown("installAndRun"));
             EXPECT_FALSE(state().runState().phase().is(RunState::Phase::Kind::running));
             EXPECT_TRUE(state().runBlocker().has_value());
             // The text shown has to be the blocker's own message, word for word, so bar and state
             // cannot drift apart unnoticed.
             auto* status = window->findChild<ui::StyledTextLabel*>(QStringLiteral("idleStatus"));
             EXPECT_TRUE(status && status->isVisible() &&
                         status->plainText() == state().runBlocker().value_or(RunBlocker{}).message)
                 << (status ? status->plainText().toStdString() : "no status");
             // The bottom row stands in for a window here, so the tool changes are checked against
             // it as well.
             return window->findChild<QWidget*>(QStringLiteral("idleRow"));
         },
         {},
         [&](QWidget& question) {
             // The row belongs to the main window and stays, so there is nothing to close.
             if (!GetParam().runQuestion)
                 return true;
             // Cancelling must leave nothing behind: no request to install and no run begun.
             click(child(question, "cancel"));
             return waitFor(
                        [&, gone = QPointer<QWidget>(&question)] { return (!gone || !gone->isVisible()); }) &&
                    !installFlow.request() && state().runState().phase().is(RunState::Phase::Kind::idle);
         }},
        {"the run question of a Rename step, whatever the tools",
         [&]() -> QWidget* {
             // Renaming needs none of the tools, so Run must offer its question even in the world
             // without any.
             state().pipelineState().setPipeline({{stepOf(RenameStep::id)}});
             // As a person waits for the list to show the new plan and Run to be offered.
             if (!test::waitForSettledPreview(state()) ||
                 !waitFor([&] { return window->commands().action(QStringLiteral("run"))->isEnabled(); }))
                 return nullptr;
             pressInMainWindow(Qt::CTRL | Qt::Key_R);
             return waitFor([&] { return shown("runConfirmation"); }) ? shown("runConfirmation") : nullptr;
         },
         {},
         closesWithButton("cancel")},
        {"the quit question with Ctrl+Q during a run",
         [&]() -> QWidget* {
             // Enough files that the run is still going when the key comes.
             QStringList more;
             // Together with the two images from the start this makes 42 files.
             for (int index = 0; index < 40; ++index) {
                 const fs::path copy = folder / QStringLiteral("more-%1.png").arg(index).toStdString();
                 fs::copy_file(folder / "taken.png", copy);
                 more << test::toQString(copy);
             }
             state().addFiles(more);
             // A key for a disabled command would do nothing, so the plan has to settle and Run be
             // enabled before it is pressed.
             if (!test::waitForSettledPreview(state()) ||
                 !waitFor([&] { return window->commands().action(QStringLiteral("run"))->isEnabled(); }))
                 return nullptr;
             pressInMainWindow(Qt::CTRL | Qt::Key_R);
             if (!waitFor([&] { return shown("runConfirmation"); }))
                 return nullptr;
             click(child(*shown("runConfirmation"), "run"));
             // Checked without a wait: the click alone must have started the run, or the quit
             // below would have nothing to ask about.
             EXPECT_TRUE(state().runState().phase().is(RunState::Phase::Kind::running));
             // Sent straight to the window, with no search for the focused control, so that little
             // of the run passes before it.
             QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
             return waitFor([&] { return shown("quitConfirmation"); }) ? shown("quitConfirmation") : nullptr;
         },
         {},
         [&](QWidget& question) {
             // The answer has to let the run reach its end and keep the program open. The order
             // matters: the question goes first, then the run finishes.
             click(child(question, "keepRunning"));
             return waitFor(
                        [&, gone = QPointer<QWidget>(&question)] { return (!gone || !gone->isVisible()); }) &&
                    waitFor([&] { return state().runState().phase().is(RunState::Phase::Kind::finished); }) &&
                    window->isVisible();
         },
         // The run ended while it was up: nothing is left to stop, so the quit goes ahead.
         [&] {
             return state().runState().phase().is(RunState::Phase::Kind::finished) &&
                    !state().isQuitConfirmationPresented() && quitsAsked > 0;
         }},
    };
    // Connected before the first window opens, so that a quit going ahead is counted whenever it
    // comes.
    QObject::connect(&state(), &AppState::readyToQuit, [&] { ++quitsAsked; });

    for (const Window& entry : windows) {
        SCOPED_TRACE(entry.what);
        // Guarded, because the window can be deleted while it is used or while tools change; every
        // later step asks this pointer first.
        const QPointer<QWidget> opened = entry.open();
        ASSERT_NE(opened, nullptr) << "it did not show";
        expectSensibleTexts(*opened);
        // An entry may return part of a window, such as the bottom row, so the controls are
        // checked from its top-level window down.
        expectNamedControls(*opened->window());
        if (entry.use)
            entry.use(*opened);
        const auto gone = [&] { return !opened || !opened->isVisible(); };
        // A tool change while it is open, either way; the main window behind it (the steps' settings with
        // their missing-tool lines, the bottom bar) follows too.
        for (int change = 0; change < 2 && !gone(); ++change) {
            // Each change waits until the state has it. The first takes ExifTool away or brings
            // it, the second undoes that, so the next window starts from the same world.
            toggleExifTool();
            if (gone())
                break;
            expectSensibleTexts(*opened);
            expectSensibleTexts(*window);
        }
        // A window that has gone fails the test unless its entry allows for that and what its
        // going should mean holds true. One still open is closed as a person would.
        if (gone())
            EXPECT_TRUE(entry.wentByItself && waitFor(entry.wentByItself)) << "it went by itself";
        else
            EXPECT_TRUE(entry.close(*opened)) << "it did not close";
        EXPECT_TRUE(window->isVisible());
        // Emptied for every window, so a warning is reported under the entry that caused it.
        const QStringList logged = warnings.take();
        EXPECT_TRUE(logged.isEmpty()) << logged.join(u'\n').toStdString();
    }

    // The main window after the run, its results shown, with the Steps column on and off.
    ASSERT_TRUE(waitFor([&] { return child<QWidget>(*window, "runResultsRow")->isVisible(); }));
    // Lists the names of the widgets that texts were drawn from, which tells whether a certain one
    // was read at all.
    const auto readFrom = [this] {
        QStringList names;
        for (const test::DrawnText& drawn : test::drawnTexts(*window))
            names << drawn.widget->objectName();
        return names;
    };
    // Two turns show the column both ways and leave it as it was.
    for (int toggle = 0; toggle < 2; ++toggle) {
        choose("menu.view", "showStepsColumn");
        SCOPED_TRACE(state().settings().showsStepsColumn() ? "the Steps column on" : "the Steps column off");
        // Lets the new layout take effect before the texts are read.
        QCoreApplication::processEvents();
        expectSensibleTexts(*window);
        expectNamedControls(*window);
        // The check of the texts would pass as well if the summary were never drawn, so its
        // presence is demanded here.
        EXPECT_TRUE(readFrom().contains(QStringLiteral("runResultsSummary"))) << "the results' text unread";
    }
    // Two steps, each with its drag handle; then their commands shown and opened, their wrapped lines read
    // too, and each line and the note under them named for a screen reader.
    ConvertParameters toJPEG;
    toJPEG.format = OutputImageFormat::jpeg;
    // The Rename step set for the earlier questions is still in place, so the two steps from the
    // start are put back.
    state().pipelineState().setPipeline(
        {{stepOf(StripMetadataStep::id), stepOf(ConvertImageStep::id, toJPEG.encodedData())}});
    ASSERT_TRUE(test::waitForSettledPreview(state()));
    expectNamedControls(*window);
    choose("menu.view", "showCommands");
    // Only toggles that are shown and still closed are clicked, since a click on an open one would
    // close it.
    for (QAbstractButton* disclosure :
         window->findChildren<QAbstractButton*>(QStringLiteral("commandDisclosureToggle")))
        if (disclosure->isVisible() && !disclosure->isChecked())
            click(disclosure);
    QCoreApplication::processEvents();
    expectSensibleTexts(*window);
    expectNamedControls(*window);
    // A world where Run is blocked lacks a tool for these steps, so no command line is demanded
    // there.
    if (GetParam().runQuestion) {
        EXPECT_TRUE(readFrom().contains(QStringLiteral("commandLine"))) << "the command lines unread";
    }
}

// The world's name becomes part of the test's name. GoogleTest takes letters, digits and
// underscores there and needs every name to be different, which a new world has to respect.
INSTANTIATE_TEST_SUITE_P(ToolStates, EveryWindowInEveryToolState, ::testing::ValuesIn(toolWorlds),
                         [](const ::testing::TestParamInfo<ToolWorld>& info) { return info.param.name; });

} // namespace
} // namespace quorvelle
