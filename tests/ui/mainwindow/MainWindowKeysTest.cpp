#include "ScriptedServices.h"
#include "UiTesting.h"
#include "recipes/BuiltInRecipes.h"
#include "recipes/RecipeSuggestions.h"
#include "state/files/FileQueueState.h"
#include "state/settings/AppSettings.h"
#include "state/settings/OnboardingState.h"
#include "state/steps/PipelineState.h"
#include "steps/PlanFixtures.h"
#include "ui/kit/Mnemonics.h"
#include "ui/kit/Motion.h"
#include "ui/library/LibraryModel.h"
#include "ui/library/LibraryPopover.h"
#include "ui/library/LibraryPresenter.h"
#include "ui/library/LibraryRow.h"
#include "ui/library/LibrarySearchField.h"
#include "ui/mainwindow/MainWindowRegistry.h"
#include "ui/mainwindow/MainWindowView.h"
#include "ui/mainwindow/WindowRegistry.h"
#include "ui/menus/AppCommands.h"
#include "ui/recipes/RecipePickerMenu.h"
#include "ui/steps/StepBlock.h"
#include "ui/steps/StepList.h"
#include "ui/steps/StepPanel.h"
#include "ui/workbench/FileListTable.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <set>

namespace quorvelle {
namespace {

// The Tab stops a person can reach: shown, enabled controls that take the focus by Tab, each counted
// once (a field inside a spin box is the spin box's).
std::vector<QWidget*> tabStops(QWidget& window) {
    std::vector<QWidget*> stops;
    for (QWidget* widget : window.findChildren<QWidget*>())
        if (widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus) &&
            !widget->focusProxy() && widget->window() == &window)
            stops.push_back(widget);
    return stops;
}

QString describe(const QWidget* widget) {
    if (!widget)
        return QStringLiteral("nothing");
    const QString name = widget->accessibleName().isEmpty() ? widget->objectName() : widget->accessibleName();
    return QString::fromLatin1(widget->metaObject()->className()) + u' ' + name;
}

// Tab from the focused control until the focus comes back to it; the controls on the way, the start
// last. Stops early when a control keeps the focus.
std::vector<QWidget*> tabCycle(int limit = 400) {
    std::vector<QWidget*> visited;
    QWidget* start = QApplication::focusWidget();
    for (int press = 0; press < limit && start; ++press) {
        QWidget* before = QApplication::focusWidget();
        QTest::keyClick(before, Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        visited.push_back(now);
        if (now == start || now == before)
            break;
    }
    return visited;
}

// Whether `a` is read before `b`: above it, or on the same line and before it.
bool readBefore(const QRect& a, const QRect& b) {
    if (a.bottom() < b.top())
        return true;
    if (b.bottom() < a.top())
        return false;
    return a.left() < b.left();
}

class MainWindowKeysTest : public ::testing::Test {
protected:
    MainWindowKeysTest() {
        ui::Motion::setReduced(true);
        state->onboarding().setPresented(false);
        // Steps restored at launch; more are added once the window is up.
        state->pipelineState().setPipeline(
            Pipeline{{test::makeStep("resize-image"), test::makeStep("rename")}});
        window = std::make_unique<ui::MainWindowView>(*state, services.services(), windows, mainWindows);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    void addFiles() {
        state->fileQueue().ingest(
            {test::makeImage(folder / "a.png", 12, 8), test::makeImage(folder / "b.png", 10, 10)});
        ASSERT_TRUE(test::waitForSettledPreview(*state));
        QCoreApplication::processEvents();
    }
    ui::FileListTable* fileList() const { return window->findChild<ui::FileListTable*>(); }
    ui::StepPanel* stepPanel() const { return window->findChild<ui::StepPanel*>(); }

    std::filesystem::path folder = test::makeTempFolder();
    std::unique_ptr<AppState> state = test::makeAppState();
    test::ScriptedServices services;
    ui::WindowRegistry windows;
    ui::MainWindowRegistry mainWindows;
    std::unique_ptr<ui::MainWindowView> window;
};

// Alt and each title's letter open that menu, F10 the first one; the titles and places stay.
TEST_F(MainWindowKeysTest, MenusOpenWithTheirMnemonicsAndF10) {
    const std::pair<QKeyCombination, const char*> keys[] = {{Qt::ALT | Qt::Key_Q, "menu.quorvelle"},
                                                            {Qt::ALT | Qt::Key_F, "menu.file"},
                                                            {Qt::ALT | Qt::Key_E, "menu.edit"},
                                                            {Qt::ALT | Qt::Key_V, "menu.view"},
                                                            {Qt::ALT | Qt::Key_S, "menu.steps"},
                                                            {Qt::ALT | Qt::Key_H, "menu.help"},
                                                            {QKeyCombination(Qt::Key_F10), "menu.quorvelle"}};
    for (const auto& [key, name] : keys) {
        SCOPED_TRACE(name);
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        auto* menu = window->findChild<QMenu*>(QLatin1String(name));
        ASSERT_NE(menu, nullptr);
        QTest::keyClick(window.get(), key.key(), key.keyboardModifiers());
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 3000));
        EXPECT_EQ(QApplication::activePopupWidget(), menu);
        QTest::keyClick(menu, Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !menu->isVisible(); }, 3000));
        // The bar may keep the keyboard after Escape, as on a desktop; a second Escape leaves it.
        QTest::keyClick(window->menuBar(), Qt::Key_Escape);
    }
}

// With its menu open by Alt and the title's letter, an item's own letter chooses it.
TEST_F(MainWindowKeysTest, AnItemsLetterChoosesItInTheMenuOpenedByKeys) {
    const struct {
        Qt::Key title;
        Qt::Key item;
        const char* menu;
        std::function<bool()> happened;
    } cases[] = {
        {Qt::Key_F, Qt::Key_F, "menu.file", [&] { return services.fileDialogs.openRequests.size() == 1; }},
        {Qt::Key_V, Qt::Key_C, "menu.view", [&] { return state->settings().showCommands(); }},
        {Qt::Key_S, Qt::Key_X, "menu.steps",
         [&] { return state->pipelineState().pipeline().actions.size() == 3; }},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.menu);
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        ASSERT_FALSE(row.happened());
        auto* menu = window->findChild<QMenu*>(QLatin1String(row.menu));
        ASSERT_NE(menu, nullptr);
        QTest::keyClick(window.get(), row.title, Qt::AltModifier);
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 3000));
        QTest::keyClick(menu, row.item);
        EXPECT_TRUE(QTest::qWaitFor(row.happened, 3000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !menu->isVisible(); }, 3000));
        if (QApplication::activeModalWidget() == nullptr)
            QTest::keyClick(window->menuBar(), Qt::Key_Escape);
    }
    EXPECT_TRUE(
        std::ranges::any_of(state->pipelineState().pipeline().actions, [](const ActionInstance& step) {
            return step.definitionID == test::kindID("pdf-to-text");
        }));
}

// Every item of the menu bar's menus, the step menus, the file list's menus and the Recipe picker's
// commands has one mnemonic, and no other item of its menu has the same letter.
TEST_F(MainWindowKeysTest, EveryMenuItemHasOneMnemonicOfItsOwn) {
    addFiles();
    const auto markers = [](const QString& text) {
        int count = 0;
        for (qsizetype index = 0; index < text.size(); ++index)
            if (text[index] == u'&') {
                if (index + 1 < text.size() && text[index + 1] == u'&')
                    ++index;
                else
                    ++count;
            }
        return count;
    };
    std::vector<std::pair<QString, QMenu*>> menus;
    for (QAction* title : window->menuBar()->actions()) {
        // Each menu as it opens, with every title it can show.
        Q_EMIT title->menu()->aboutToShow();
        menus.emplace_back(test::shownText(*title), title->menu());
    }
    for (ui::StepBlock* block : stepPanel()->stepList()->blocks())
        menus.emplace_back(QStringLiteral("step ") + block->menuButton()->text(), block->stepMenu());
    ui::FileListTable* table = fileList();
    std::unique_ptr<QMenu> rows(table->makeContextMenu({state->fileQueue().files()[0].id}));
    menus.emplace_back(QStringLiteral("the file list's rows"), rows.get());
    Q_EMIT table->horizontalHeader()->customContextMenuRequested(QPoint(5, 5));
    auto* header = table->findChild<QMenu*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(header, nullptr);
    menus.emplace_back(QStringLiteral("the file list's header"), header);
    QCoreApplication::processEvents();
    menus.emplace_back(QStringLiteral("the Recipe picker"), stepPanel()->recipeMenu()->pickerMenu());
    ASSERT_GE(menus.size(), 11u);

    for (const auto& [name, menu] : menus) {
        SCOPED_TRACE(name.toStdString());
        std::set<QChar> letters;
        int items = 0;
        for (const QAction* action : menu->actions()) {
            // Recent Recipes show their names as they are, and their heading is never chosen.
            if (action->isSeparator() || action->objectName() == QLatin1String("recentRecipe") ||
                action->objectName() == QLatin1String("recentHeading"))
                continue;
            ++items;
            SCOPED_TRACE(action->text().toStdString());
            EXPECT_EQ(markers(action->text()), 1);
            const QChar letter = ui::mnemonicLetter(action->text());
            EXPECT_TRUE(letter.isLetter());
            EXPECT_TRUE(letters.insert(letter).second) << "a letter taken twice";
            EXPECT_FALSE(action->toolTip().contains(u'&')) << "a tooltip shows the name";
        }
        EXPECT_GE(items, 1);
    }
    header->close();
}

// Tab goes through every control of the window once, the step panel's in the order shown, however its
// steps were added, and out of the file list, and comes back to where it started.
TEST_F(MainWindowKeysTest, TabVisitsEveryControlOnceInTheOrderShownAndComesBack) {
    addFiles();
    ui::LibraryPresenter& library = ui::LibraryPresenter::of(*state);
    const auto stepCount = [&] { return state->pipelineState().pipeline().actions.size(); };
    // Typed into the Library's search field, the one match selected with Down and added with Return.
    const auto searchAndAdd = [&](ui::LibraryPopover& view, const QString& search) {
        const std::size_t before = stepCount();
        QTest::keyClick(view.searchField(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(view.searchField(), search);
        QTest::keyClick(view.searchField(), Qt::Key_Down);
        QTest::keyClick(view.searchField(), Qt::Key_Return);
        EXPECT_TRUE(QTest::qWaitFor([&] { return stepCount() == before + 1; }, 3000)) << search.toStdString();
    };
    const auto openPopup = [&] {
        QTest::keyClick(window.get(), Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
        return QTest::qWaitFor([&] { return library.popoverView() && library.popoverView()->isVisible(); },
                               3000);
    };
    const struct {
        const char* how;
        std::function<void()> add;
    } additions[] = {
        {"restored at launch, added after it and one moved",
         [&] {
             state->pipelineState().addStep(test::kindID("convert-image"));
             state->pipelineState().addStep(test::kindID("strip-metadata"));
             QCoreApplication::processEvents();
             // A step moved after launch keeps its controls with it.
             const auto actions = state->pipelineState().pipeline().actions;
             state->pipelineState().moveStep(actions.back().id, -2);
         }},
        {"into an empty list from the Steps menu",
         [&] {
             for (const char* kind : {"optimize-image", "resize-image"}) {
                 auto* add = window->findChild<QAction*>(QStringLiteral("add:") + test::kindID(kind));
                 ASSERT_NE(add, nullptr) << kind;
                 ASSERT_TRUE(add->isEnabled()) << kind;
                 add->trigger();
             }
         }},
        {"from the Library popup",
         [&] {
             for (const QString& search :
                  {QStringLiteral("strip metadata"), QStringLiteral("convert image")}) {
                 ASSERT_TRUE(openPopup()) << "Ctrl+Shift+A opened no Library";
                 searchAndAdd(*library.popoverView(), search);
                 EXPECT_TRUE(QTest::qWaitFor([&] { return !library.popoverView()->isVisible(); }, 3000));
             }
         }},
        {"from the Library window",
         [&] {
             QTest::keyClick(window.get(), Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
             ASSERT_TRUE(
                 QTest::qWaitFor([&] { return library.window() && library.window()->isVisible(); }, 3000))
                 << "Ctrl+Shift+L opened no Library window";
             ASSERT_TRUE(QTest::qWaitForWindowActive(library.window()));
             for (const QString& search : {QStringLiteral("rename"), QStringLiteral("resize image")})
                 searchAndAdd(*library.windowView(), search);
             QTest::keyClick(library.windowView()->searchField(), Qt::Key_A, Qt::ControlModifier);
             QTest::keyClick(library.windowView()->searchField(), Qt::Key_Delete);
             QTest::keyClick(library.windowView()->searchField(), Qt::Key_Escape);
             ASSERT_TRUE(QTest::qWaitFor([&] { return !library.window()->isVisible(); }, 3000))
                 << "Escape left the Library window open";
             // The popup is the Library's place again for the rows after this one.
             state->settings().setLibraryOpensAsWindow(false);
         }},
        {"from a Recipe in the Library",
         [&] {
             ASSERT_TRUE(openPopup()) << "Ctrl+Shift+A opened no Library";
             ui::LibraryPopover& popover = *library.popoverView();
             QTest::mouseClick(popover.tabButton(LibraryTab::recipes), Qt::LeftButton);
             const Recipe& webImages = BuiltInRecipes::groups().front().recipes.front();
             ui::LibraryRow* row =
                 popover.row(ui::LibraryEntry::recipe(builtInRecipeSummary(webImages)).id());
             ASSERT_NE(row, nullptr);
             QTest::mouseClick(row, Qt::LeftButton);
             ASSERT_TRUE(popover.useRecipeButton()->isEnabled());
             QTest::mouseClick(popover.useRecipeButton(), Qt::LeftButton);
             EXPECT_TRUE(
                 QTest::qWaitFor([&] { return stepCount() == webImages.pipeline.actions.size(); }, 3000))
                 << "the Recipe's steps were not taken";
         }},
    };

    for (const auto& addition : additions) {
        SCOPED_TRACE(addition.how);
        if (&addition != &additions[0]) {
            state->pipelineState().setPipeline(Pipeline{});
            QCoreApplication::processEvents();
        }
        addition.add();
        QCoreApplication::processEvents();
        // The window itself, not a Library that lay in front of it (which a window's activity counts).
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == window.get(); }, 3000));
        ASSERT_GE(stepCount(), 2u);

        ui::StepPanel* panel = stepPanel();
        panel->recipeMenu()->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), panel->recipeMenu())
            << describe(QApplication::focusWidget()).toStdString();
        const std::vector<QWidget*> cycle = tabCycle();
        ASSERT_FALSE(cycle.empty());
        EXPECT_EQ(cycle.back(), panel->recipeMenu())
            << "Tab stopped at " << describe(cycle.back()).toStdString();

        std::vector<QWidget*> expected = tabStops(*window);
        std::vector<QWidget*> seen = cycle;
        std::ranges::sort(expected);
        std::ranges::sort(seen);
        EXPECT_EQ(std::ranges::adjacent_find(seen), seen.end()) << "a control visited twice";
        for (QWidget* stop : expected)
            EXPECT_TRUE(std::ranges::binary_search(seen, stop))
                << "never reached: " << describe(stop).toStdString();
        // Every block's step menu among them.
        for (ui::StepBlock* block : panel->findChildren<ui::StepBlock*>()) {
            if (!block->isVisible())
                continue;
            EXPECT_NE(std::ranges::find(cycle, block->menuButton()), cycle.end())
                << "the step menu of step " << block->number() << " never reached";
        }

        // The step panel's controls first, as one run, in reading order.
        ui::StepList* list = panel->stepList();
        const auto frame = [&](QWidget* widget) {
            // In the list's own coordinates for its controls, so its scrolling changes nothing; the
            // header lies above the list.
            if (list->isAncestorOf(widget))
                return QRect(widget->mapTo(list, QPoint(0, 0)), widget->size());
            return QRect(widget->mapTo(panel, QPoint(0, 0)) - QPoint(0, 100000), widget->size());
        };
        // From the start, which comes last as the cycle closes.
        std::vector<QWidget*> inPanel{cycle.back()};
        for (QWidget* widget : std::vector<QWidget*>(cycle.begin(), cycle.end() - 1))
            if (panel->isAncestorOf(widget))
                inPanel.push_back(widget);
        ASSERT_GE(inPanel.size(), 6u);
        for (std::size_t index = 0; index + 1 < inPanel.size(); ++index)
            EXPECT_FALSE(readBefore(frame(inPanel[index + 1]), frame(inPanel[index])))
                << describe(inPanel[index]).toStdString() << " before "
                << describe(inPanel[index + 1]).toStdString();
        const auto firstOutside =
            std::ranges::find_if(cycle, [&](QWidget* widget) { return !panel->isAncestorOf(widget); });
        EXPECT_TRUE(std::all_of(firstOutside, cycle.end() - 1, [&](QWidget* widget) {
            return !panel->isAncestorOf(widget);
        })) << "the panel's controls are one run";
        EXPECT_NE(std::ranges::find(cycle, fileList()), cycle.end());
    }
}

// Delete removes the selected files while the list has the keyboard; in a text field it deletes a
// character and no file.
TEST_F(MainWindowKeysTest, DeleteRemovesSelectedFilesOnlyFromTheList) {
    addFiles();
    ui::FileListTable* table = fileList();
    QLineEdit* field = nullptr;
    for (QLineEdit* shown : window->findChildren<QLineEdit*>(QStringLiteral("renameText")))
        if (shown->isVisible())
            field = shown;
    ASSERT_NE(field, nullptr);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                      table->visualRect(table->model()->index(0, 1)).center());
    ASSERT_EQ(state->fileQueue().selection().size(), 1);

    QTest::mouseClick(field, Qt::LeftButton);
    QTest::keyClicks(field, QStringLiteral("ab"));
    QTest::keyClick(field, Qt::Key_Home);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    EXPECT_EQ(field->text(), QStringLiteral("b"));
    EXPECT_EQ(state->fileQueue().files().size(), 2u);

    table->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    EXPECT_EQ(state->fileQueue().files().size(), 1u);
}

// A control that draws itself shows that it has the keyboard.
TEST_F(MainWindowKeysTest, AFocusedStepMenuButtonShowsARing) {
    ui::StepBlock* block = stepPanel()->stepList()->blocks().front();
    QWidget* button = block->menuButton();
    const QImage before = button->grab().toImage();
    button->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    EXPECT_NE(button->grab().toImage(), before);
}

} // namespace
} // namespace quorvelle
