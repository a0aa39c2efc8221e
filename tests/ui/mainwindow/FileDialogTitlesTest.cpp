#include "ScriptedServices.h"
#include "UiTesting.h"
#include "state/recipes/RecipeState.h"
#include "state/settings/OnboardingState.h"
#include "state/steps/PipelineState.h"
#include "ui/mainwindow/MainWindowRegistry.h"
#include "ui/mainwindow/MainWindowView.h"
#include "ui/mainwindow/WindowRegistry.h"
#include "ui/recipes/RecipeManagerView.h"
#include "ui/windows/AppVersion.h"
#include "ui/windows/DiagnosticsView.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

namespace quorvelle {
namespace {

// The title of the desktop's file dialog that the action brings up, at once or once what it waits for
// has come, which is then cancelled; empty when none came up.
QString titleOfDialogOpenedBy(const std::function<void()>& action) {
    QString title;
    bool seen = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            title = dialog->windowTitle();
            seen = true;
            dialog->reject();
        }
    });
    poll.start(20);
    action();
    EXPECT_TRUE(QTest::qWaitFor([&] { return seen; }, 10000)) << "no file dialog came up";
    return title;
}

// Every file dialog, opened as a person opens it with the desktop's real dialogs, has a short name for
// its title; the report's privacy sentence stands in the Diagnostics window instead.
TEST(FileDialogTitles, AreShortNamesAndTheReportsPrivacyStandsInItsWindow) {
    test::ScriptedServices scripted;
    ui::SystemFileDialogs dialogs;
    const ui::UiServices services{dialogs,       scripted.fileManager, scripted.clipboard,
                                  scripted.beep, scripted.clock,       scripted.webLinks};
    AppStateEnvironment environment;
    environment.defaults = test::freshDefaults();
    environment.recipeFolder = test::makeTempFolder() / "Recipes";
    environment.homebrewCandidates = {test::toQString(test::makeTempFolder() / "bin" / "brew")};
    AppState state(std::move(environment));
    state.onboarding().setPresented(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !state.recipeState().summaries().empty(); }, 20000));
    state.pipelineState().addStep(QStringLiteral("com.harvik.quorvelle.action.rename"));
    ui::WindowRegistry windows;
    ui::MainWindowRegistry mainWindows;
    ui::MainWindowView window(state, services, windows, mainWindows);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ui::DiagnosticsView diagnostics(state, services, ui::AppVersion::of(state.bundle()));
    diagnostics.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&diagnostics));

    const auto keys = [&window](QKeyCombination combination) {
        return [&window, combination] {
            window.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
            QTest::keyClick(&window, combination.key(), combination.keyboardModifiers());
        };
    };
    const auto click = [](QWidget& root, const char* name) {
        return [&root, name] {
            auto* button = root.findChild<QPushButton*>(QLatin1String(name));
            ASSERT_NE(button, nullptr) << name;
            QTest::mouseClick(button, Qt::LeftButton);
        };
    };
    const auto manager = [&state, &window] {
        state.setRecipeManagerPresented(true);
        EXPECT_TRUE(QTest::qWaitFor([&] { return test::shownDialog(window, "recipeManager"); }));
        return qobject_cast<ui::RecipeManagerView*>(test::shownDialog(window, "recipeManager"));
    };
    const struct {
        const char* how;
        std::function<void()> open;
        const char* title;
    } cases[] = {
        {"Add Files… (Ctrl+O)", keys(Qt::CTRL | Qt::Key_O), "Add Files"},
        {"Add Folder… (Ctrl+Shift+O)", keys(Qt::CTRL | Qt::SHIFT | Qt::Key_O), "Add Folder"},
        {"Import Recipe… (Ctrl+Alt+O)", keys(Qt::CTRL | Qt::ALT | Qt::Key_O), "Import Recipe"},
        {"Save Report… in Diagnostics", click(diagnostics, "saveReport"), "Save Diagnostic Report"},
        {"Export… in the Recipe manager",
         [&] {
             ui::RecipeManagerView* view = manager();
             ASSERT_NE(view, nullptr);
             auto* table = view->findChild<QTableView*>(QStringLiteral("recipeTable"));
             QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                               table->visualRect(table->model()->index(0, 0)).center());
             click(*view, "export")();
         },
         "Export Recipe"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        EXPECT_EQ(titleOfDialogOpenedBy(c.open), QString::fromUtf8(c.title));
    }

    auto* privacy = diagnostics.findChild<QLabel*>(QStringLiteral("reportPrivacy"));
    ASSERT_NE(privacy, nullptr);
    EXPECT_TRUE(privacy->isVisible());
    EXPECT_EQ(privacy->text(),
              QStringLiteral("The report contains app, system, and tool status plus sanitized "
                             "recent errors. It never includes filenames, paths to your "
                             "files, or file contents."));
    // Whole at the window's smallest: wrapped inside its width, nothing cut at the bottom.
    diagnostics.resize(ui::DiagnosticsView::minimumSize);
    QCoreApplication::processEvents();
    EXPECT_LE(privacy->geometry().right(), privacy->parentWidget()->contentsRect().right());
    EXPECT_GE(privacy->height(), privacy->heightForWidth(privacy->width()));
}

// The folder of the file dialog that the action brings up; `chosen`, when given, is chosen in it (a
// name in its folder, or a path) and the dialog accepted, else it is cancelled.
QString folderOfDialogOpenedBy(const std::function<void()>& action, const QString& chosen = {}) {
    QString folder;
    bool seen = false;
    int tries = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        // The dialog may not have read the chosen file's folder yet and say it can't find it: again.
        if (auto* box = qobject_cast<QMessageBox*>(modal);
            box && qobject_cast<QFileDialog*>(box->parentWidget())) {
            box->reject();
            return;
        }
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (!dialog)
            return;
        if (!seen) {
            seen = true;
            folder = dialog->directory().absolutePath();
        }
        if (chosen.isNull() || ++tries > 100) {
            EXPECT_LE(tries, 100) << "the dialog did not take " << chosen.toStdString();
            dialog->reject();
            return;
        }
        // Typed into its name field and entered, as a person does; entered again while it stays (the
        // first Return may only close the field's completions).
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!name)
            return;
        if (name->text() != chosen) {
            name->selectAll();
            QTest::keyClicks(name, chosen);
        }
        QTest::keyClick(name, Qt::Key_Return);
    });
    poll.start(50);
    action();
    EXPECT_TRUE(QTest::qWaitFor([&] { return seen && !QApplication::activeModalWidget(); }, 20000))
        << "no file dialog came up, or it stayed";
    return folder;
}

// Each kind of file dialog opens in the folder it was last used in, else in the home folder, never in
// the folder the program was started from; accepting the suggested name writes there.
TEST(FileDialogPlaces, OpenWhereTheirKindWasLastUsedElseAtHome) {
    test::ScriptedServices scripted;
    ui::SystemFileDialogs dialogs;
    const ui::UiServices services{dialogs,       scripted.fileManager, scripted.clipboard,
                                  scripted.beep, scripted.clock,       scripted.webLinks};
    AppStateEnvironment environment;
    environment.defaults = test::freshDefaults();
    environment.recipeFolder = test::makeTempFolder() / "Recipes";
    environment.homebrewCandidates = {test::toQString(test::makeTempFolder() / "bin" / "brew")};
    AppState state(std::move(environment));
    state.onboarding().setPresented(false);
    ui::WindowRegistry windows;
    ui::MainWindowRegistry mainWindows;
    ui::MainWindowView window(state, services, windows, mainWindows);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ui::DiagnosticsView diagnostics(state, services, ui::AppVersion::of(state.bundle()));
    diagnostics.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&diagnostics));

    const QString home = QDir(QDir::homePath()).absolutePath();
    ASSERT_NE(home, QDir::currentPath()) << "the test needs a working folder other than home";
    const auto keys = [&window](QKeyCombination combination) {
        return [&window, combination] {
            window.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
            QTest::keyClick(&window, combination.key(), combination.keyboardModifiers());
        };
    };
    const auto addFiles = keys(Qt::CTRL | Qt::Key_O);
    const auto addFolder = keys(Qt::CTRL | Qt::SHIFT | Qt::Key_O);
    const auto importRecipe = keys(Qt::CTRL | Qt::ALT | Qt::Key_O);
    const auto saveReport = [&diagnostics] {
        QTest::mouseClick(diagnostics.findChild<QPushButton*>(QStringLiteral("saveReport")), Qt::LeftButton);
    };

    const std::filesystem::path pictures = test::makeTempFolder() / "Pictures";
    std::filesystem::create_directories(pictures);
    const QString photo = test::toQString(test::makeImage(pictures / "photo.png"));
    EXPECT_EQ(folderOfDialogOpenedBy(addFiles, photo), home) << "Add Files, the first time";
    ASSERT_TRUE(test::waitForSettledPreview(state));
    ASSERT_EQ(state.fileQueue().files().size(), 1u);
    EXPECT_EQ(folderOfDialogOpenedBy(addFiles), test::toQString(pictures)) << "Add Files, again";
    // The other kinds have not been used yet.
    EXPECT_EQ(folderOfDialogOpenedBy(addFolder), home) << "Add Folder";
    EXPECT_EQ(folderOfDialogOpenedBy(importRecipe), home) << "Import Recipe";

    // The report's suggested name, accepted as it stands, lands at home.
    EXPECT_EQ(folderOfDialogOpenedBy(saveReport, QStringLiteral("Quorvelle Diagnostics.txt")), home);
    EXPECT_TRUE(QFileInfo::exists(home + QStringLiteral("/Quorvelle Diagnostics.txt")));
    EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath(QStringLiteral("Quorvelle Diagnostics.txt"))));

    // A remembered folder that is gone gives way to home again.
    std::filesystem::remove_all(pictures);
    EXPECT_EQ(folderOfDialogOpenedBy(addFiles), home) << "Add Files, its folder gone";
}

} // namespace
} // namespace quorvelle
