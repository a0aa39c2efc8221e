#include "MainWindowDriving.h"
#include "ScriptedServices.h"
#include "UiTesting.h"
#include "app/QuorvelleApp.h"
#include "core/services/UserDefaults.h"
#include "support/Fixtures.h"
#include "ui/library/LibraryPresenter.h"
#include "ui/mainwindow/KeptWindowGeometry.h"
#include "ui/mainwindow/MainWindowView.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace quorvelle {
namespace {

std::string text(const QRect& rect) {
    return QString("%1×%2 at %3,%4")
        .arg(rect.width())
        .arg(rect.height())
        .arg(rect.x())
        .arg(rect.y())
        .toStdString();
}

// A Library window's geometry as the program stores it, from a larger screen: large, and beyond this
// screen's bottom right corner.
QString libraryGeometryFromALargerScreen() {
    QWidget stored;
    stored.setGeometry(2400, 1500, 1300, 900);
    return QString::fromLatin1(stored.saveGeometry().toBase64());
}

// The program at its first launch on the test screen (ctest runs this on several sizes of it): the main
// window, the welcome sheet and each other window open whole on the screen, as large as they are meant
// to be where it has room, and centred on the main window.
class WindowsFitTheScreen : public ::testing::Test {
protected:
    void SetUp() override {
        defaults->setValue(ui::LibraryPresenter::windowGeometryKey, libraryGeometryFromALargerScreen());
        ASSERT_NO_FATAL_FAILURE(launch());
        app->appState().addFiles(
            {test::toQString(test::makeImage(test::makeTempFolder() / "photo.png", 16, 12))});
        ASSERT_TRUE(test::waitForSettledPreview(app->appState()));
    }

    void launch() {
        AppStateEnvironment environment;
        environment.defaults = defaults;
        environment.timings.previewPause = std::chrono::milliseconds(10);
        environment.temporaryFolder = test::makeTempFolder();
        environment.recipeFolder = recipes;
        environment.homebrewCandidates = {test::toQString(test::makeTempFolder() / "bin" / "brew")};
        environment.systemToolSearch = {{test::toQString(test::makeTempFolder())}, {}, {}, {}};
        app = std::make_unique<QuorvelleApp>(std::move(environment), services.services());
        app->start({});
        window = qobject_cast<ui::MainWindowView*>(app->mainWindows().visibleMainWindows().value(0));
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }

    // Ctrl+Q, then the program started again over the same settings.
    void quit() {
        QPointer<ui::MainWindowView> closing = window;
        pressInMainWindow(Qt::CTRL | Qt::Key_Q);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !closing || !closing->isVisible(); }));
        app.reset();
        window = nullptr;
    }

    void closeWelcomeSheet() {
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return test::shownDialog(*window, QStringLiteral("onboarding")); }));
        QDialog* welcome = test::shownDialog(*window, QStringLiteral("onboarding"));
        QTest::mouseClick(welcome->findChild<QPushButton*>(QStringLiteral("getStarted")), Qt::LeftButton);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !test::shownDialog(*window, QStringLiteral("onboarding")); }));
    }

    void pressInMainWindow(QKeyCombination keys) { test::pressInMainWindow(*window, keys); }
    void choose(const char* menuName, const char* item) { test::chooseFromMenu(*window, menuName, item); }

    // Whole inside the screen's available geometry, frame and all, once the window system has framed it.
    static void expectWhole(const QWidget& shown) {
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        EXPECT_TRUE(QTest::qWaitFor([&] { return available.contains(shown.frameGeometry()); }, 2000))
            << "frame " << text(shown.frameGeometry()) << " on " << text(available);
    }
    // Its frame's middle is the main window's, give or take the pixel an odd size leaves.
    void expectCentredOnTheMainWindow(const QWidget& shown) const {
        const QPoint offset = shown.frameGeometry().center() - window->frameGeometry().center();
        EXPECT_LE(offset.manhattanLength(), 2) << "frame " << text(shown.frameGeometry())
                                               << " over the main window's " << text(window->frameGeometry());
    }

    test::ScriptedServices services;
    std::shared_ptr<UserDefaults> defaults = test::freshDefaults();
    std::filesystem::path recipes = test::makeTempFolder() / "Recipes";
    std::unique_ptr<QuorvelleApp> app;
    ui::MainWindowView* window = nullptr;
};

TEST_F(WindowsFitTheScreen, EveryWindowOpensWholeOnItsScreenAndCentredOnTheMainWindow) {
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize room = available.size() - (window->frameGeometry().size() - window->size());
    SCOPED_TRACE(QString("a %1 × %2 screen").arg(available.width()).arg(available.height()).toStdString());
    // The main window at its own size where that fits, else as large as the screen has room for.
    expectWhole(*window);
    EXPECT_EQ(window->size(), ui::MainWindowView::defaultSize.boundedTo(room));
    EXPECT_LE(std::abs(window->frameGeometry().center().x() - available.center().x()), 1);

    // The welcome sheet of the first launch over the main window, not at the screen's corner.
    ASSERT_TRUE(QTest::qWaitFor([&] { return test::shownDialog(*window, QStringLiteral("onboarding")); }));
    {
        QDialog* welcome = test::shownDialog(*window, QStringLiteral("onboarding"));
        SCOPED_TRACE("the welcome sheet");
        expectWhole(*welcome);
        expectCentredOnTheMainWindow(*welcome);
        QTest::mouseClick(welcome->findChild<QPushButton*>(QStringLiteral("getStarted")), Qt::LeftButton);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !test::shownDialog(*window, QStringLiteral("onboarding")); }));
    }

    const auto single = [this](const char* id) -> QWidget* {
        QWidget* found = app->windows().window(QString::fromLatin1(id));
        return QTest::qWaitFor([&] {
            return (found = app->windows().window(QString::fromLatin1(id))) && found->isVisible();
        })
                   ? found
                   : nullptr;
    };
    const auto sheet = [this](const char* name) -> QWidget* {
        return QTest::qWaitFor([&] { return test::shownDialog(*window, QString::fromLatin1(name)); })
                   ? test::shownDialog(*window, QString::fromLatin1(name))
                   : nullptr;
    };
    const struct {
        const char* what;
        std::function<QWidget*()> open;
        std::optional<QSize> ownSize; // none: sized to its content
    } windows[] = {
        {"the comparison window with Ctrl+Y",
         [&] {
             pressInMainWindow(Qt::CTRL | Qt::Key_Y);
             return single("preview");
         },
         QSize(860, 640)},
        {"Diagnostics",
         [&] {
             choose("menu.quorvelle", "diagnostics");
             return single("diagnostics");
         },
         QSize(600, 520)},
        {"Settings with Ctrl+,",
         [&] {
             pressInMainWindow(Qt::CTRL | Qt::Key_Comma);
             return single("settings");
         },
         std::nullopt},
        {"Help with F1",
         [&] {
             pressInMainWindow(QKeyCombination(Qt::Key_F1));
             return single("help");
         },
         QSize(680, 460)},
        {"About",
         [&] {
             choose("menu.quorvelle", "about");
             return single("about");
         },
         std::nullopt},
        {"Tool Setup with Ctrl+Shift+T",
         [&] {
             pressInMainWindow(Qt::CTRL | Qt::SHIFT | Qt::Key_T);
             return sheet("toolSetup");
         },
         std::nullopt},
        {"the Recipe manager",
         [&] {
             choose("menu.file", "manageRecipes");
             return sheet("recipeManager");
         },
         std::nullopt},
    };
    for (const auto& entry : windows) {
        SCOPED_TRACE(entry.what);
        QWidget* shown = entry.open();
        ASSERT_NE(shown, nullptr) << "it did not show";
        expectWhole(*shown);
        expectCentredOnTheMainWindow(*shown);
        if (entry.ownSize) {
            EXPECT_EQ(shown->size(), entry.ownSize->boundedTo(room));
        }
        shown->close();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !shown->isVisible(); }));
    }

    // The Library window comes back where it was stored, brought inside this smaller screen.
    pressInMainWindow(Qt::CTRL | Qt::SHIFT | Qt::Key_L);
    ui::LibraryPresenter& library = ui::LibraryPresenter::of(app->appState());
    ASSERT_TRUE(QTest::qWaitFor([&] { return library.window() && library.window()->isVisible(); }));
    SCOPED_TRACE("the Library window");
    expectWhole(*library.window());
    EXPECT_NE(library.window()->size(), QSize(680, 560)) << "the stored geometry was not used";
}

// Fitting a sheet reads no frame by making the sheet's native window before it shows: for a window with a
// parent, Qt then makes each child widget of the parent native, and on X every one is a window of its
// own, on Wayland a subsurface that is never drawn again.
TEST_F(WindowsFitTheScreen, SheetsLeaveTheMainWindowsWidgetsWithoutNativeWindows) {
    ASSERT_NO_FATAL_FAILURE(closeWelcomeSheet());
    const auto closeSheet = [this](const char* name) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(QTest::qWaitFor([&] { return test::shownDialog(*window, QString::fromLatin1(name)); }));
        QDialog* sheet = test::shownDialog(*window, QString::fromLatin1(name));
        QTest::keyClick(sheet, Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !test::shownDialog(*window, QString::fromLatin1(name)); }));
    };
    pressInMainWindow(Qt::CTRL | Qt::SHIFT | Qt::Key_T);
    ASSERT_NO_FATAL_FAILURE(closeSheet("toolSetup"));
    choose("menu.file", "manageRecipes");
    ASSERT_NO_FATAL_FAILURE(closeSheet("recipeManager"));

    QStringList native;
    for (const QWidget* widget : window->findChildren<QWidget*>())
        if (!widget->isWindow() && (widget->testAttribute(Qt::WA_NativeWindow) || widget->internalWinId()))
            native << QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(' ') +
                          widget->objectName();
    EXPECT_TRUE(native.isEmpty()) << native.join(QStringLiteral(", ")).toStdString();
}

TEST_F(WindowsFitTheScreen, TheMainWindowComesBackAsItWasLeft) {
    ASSERT_NO_FATAL_FAILURE(closeWelcomeSheet());
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();

    // Moved and resized (as the window manager does it), then quit: the next launch opens it there.
    const QRect left(available.topLeft() + QPoint(61, 60), QSize(940, 560));
    window->setGeometry(left);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->geometry() == left; }));
    ASSERT_NO_FATAL_FAILURE(quit());
    ASSERT_NO_FATAL_FAILURE(launch());
    EXPECT_EQ(window->geometry(), left) << text(window->geometry());

    // Maximised, it comes back maximised, and its normal size and place under it.
    window->showMaximized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isMaximized(); }));
    ASSERT_NO_FATAL_FAILURE(quit());
    ASSERT_NO_FATAL_FAILURE(launch());
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->isMaximized(); })) << "not maximised";
    window->showNormal();
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->geometry() == left; })) << text(window->geometry());

    // Left on a larger screen than this one: whole on this one, as large as it has room for.
    ASSERT_NO_FATAL_FAILURE(quit());
    defaults->setValue(ui::KeptWindowGeometry::key,
                       ui::KeptWindowGeometry{QRect(2400, 1500, 1300, 900), false}.json());
    ASSERT_NO_FATAL_FAILURE(launch());
    expectWhole(*window);
    const QSize room = available.size() - (window->frameGeometry().size() - window->size());
    EXPECT_EQ(window->size(), QSize(1300, 900).boundedTo(room));
}

} // namespace
} // namespace quorvelle
