#include "MainWindowDriving.h"
#include "ScriptedServices.h"
#include "UiTesting.h"
#include "app/QuorvelleApp.h"
#include "core/services/UserDefaults.h"
#include "support/Fixtures.h"
#include "ui/library/LibraryPresenter.h"
#include "ui/mainwindow/MainWindowView.h"

#include <QApplication>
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
        AppStateEnvironment environment;
        environment.defaults = test::freshDefaults();
        environment.defaults->setValue(ui::LibraryPresenter::windowGeometryKey,
                                       libraryGeometryFromALargerScreen());
        environment.timings.previewPause = std::chrono::milliseconds(10);
        environment.temporaryFolder = test::makeTempFolder();
        environment.recipeFolder = test::makeTempFolder() / "Recipes";
        environment.homebrewCandidates = {test::toQString(test::makeTempFolder() / "bin" / "brew")};
        environment.systemToolSearch = {{test::toQString(test::makeTempFolder())}, {}, {}, {}};
        app = std::make_unique<QuorvelleApp>(std::move(environment), services.services());
        app->start({});
        window = qobject_cast<ui::MainWindowView*>(app->mainWindows().visibleMainWindows().value(0));
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        app->appState().addFiles(
            {test::toQString(test::makeImage(test::makeTempFolder() / "photo.png", 16, 12))});
        ASSERT_TRUE(test::waitForSettledPreview(app->appState()));
    }

    void pressInMainWindow(QKeyCombination keys) { test::pressInMainWindow(*window, keys); }
    void choose(const char* menuName, const char* item) { test::chooseFromMenu(*window, menuName, item); }

    // Whole inside the screen's available geometry, frame and all.
    static void expectWhole(const QWidget& shown) {
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        EXPECT_TRUE(available.contains(shown.frameGeometry()))
            << "frame " << text(shown.frameGeometry()) << " on " << text(available);
    }
    // Its frame's middle is the main window's, give or take the pixel an odd size leaves.
    void expectCentredOnTheMainWindow(const QWidget& shown) const {
        const QPoint offset = shown.frameGeometry().center() - window->frameGeometry().center();
        EXPECT_LE(offset.manhattanLength(), 2) << "frame " << text(shown.frameGeometry())
                                               << " over the main window's " << text(window->frameGeometry());
    }

    test::ScriptedServices services;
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

} // namespace
} // namespace quorvelle
