#include "LibraryTesting.h"
#include "state/settings/AppSettings.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>

namespace quorvelle {
namespace {

class LibraryPlaceTest : public test::LibraryTest {
protected:
    // Where a widget is drawn in the list's viewport.
    static QRect inViewport(const ui::LibraryPopover& view, const QWidget& widget) {
        return {widget.mapTo(view.list()->viewport(), QPoint(0, 0)), widget.size()};
    }
    static bool wholeInView(const ui::LibraryPopover& view, const QString& entryID) {
        const ui::LibraryRow* row = view.row(entryID);
        return row && view.list()->viewport()->rect().contains(inViewport(view, *row));
    }
    // The list reaches the view's bottom, or the divider over the bar.
    static int listBottom(const ui::LibraryPopover& view) {
        return view.list()->mapTo(&view, QPoint(0, view.list()->height())).y();
    }
};

// Moved from the popup to its window with the ↗ button, the Library shows what it showed: the chip or
// the search, the selected entry and the part of the list that was in view.
TEST_F(LibraryPlaceTest, TheWindowTakesThePopoversPlace) {
    const struct {
        const char* label;
        std::function<void(ui::LibraryPopover&)> find; // leaves a step selected
    } cases[] = {
        {"scrolled with the wheel, a row clicked",
         [&](ui::LibraryPopover& popover) {
             QWidget* viewport = popover.list()->viewport();
             test::turnWheel(*viewport, viewport->rect().center(), -2);
             ASSERT_GT(popover.list()->verticalScrollBar()->value(), 0) << "the list scrolls";
             ui::LibraryRow* row = popover.row(stepID("convert-video"));
             ASSERT_TRUE(row && wholeInView(popover, stepID("convert-video")));
             QTest::mouseClick(row, Qt::LeftButton);
         }},
        {"a search typed, a row picked with the keys",
         [&](ui::LibraryPopover& popover) {
             QTest::keyClicks(popover.searchField(), QStringLiteral("image"));
             QTest::keyClick(popover.searchField(), Qt::Key_Down);
             QTest::keyClick(popover.searchField(), Qt::Key_Down);
         }},
        {"a chip chosen, a row clicked",
         [&](ui::LibraryPopover& popover) {
             QTest::mouseClick(chip(popover, "PDF"), Qt::LeftButton);
             QTest::mouseClick(popover.row(stepID("compress-pdf")), Qt::LeftButton);
         }},
    };
    showPanel();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        state->settings().setLibraryOpensAsWindow(false);
        if (library().window())
            library().window()->close();
        refocusHost();
        ui::LibraryPopover& popover = openPopover();
        c.find(popover);
        QCoreApplication::processEvents();
        const std::optional<QString> picked = popover.selectionID();
        ASSERT_TRUE(picked.has_value());
        const QString search = popover.search();
        const QStringList chips = selectedChips(popover);
        const int scrolled = popover.list()->verticalScrollBar()->value();
        const int rowTop = inViewport(popover, *popover.row(*picked)).top();

        QTest::mouseClick(popover.placementButton(), Qt::LeftButton);
        QWidget* window = library().window();
        ASSERT_TRUE(window && window->isVisible());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        QCoreApplication::processEvents();
        ui::LibraryPopover& view = *library().windowView();
        EXPECT_EQ(view.selectionID(), picked);
        ASSERT_NE(view.row(*picked), nullptr);
        EXPECT_TRUE(view.row(*picked)->isSelected());
        EXPECT_EQ(view.stepBarName()->text(), view.row(*picked)->name()) << "the bar shows the selected step";
        EXPECT_EQ(view.search(), search);
        EXPECT_EQ(view.searchField()->text(), search);
        EXPECT_EQ(selectedChips(view), chips);
        EXPECT_EQ(view.list()->verticalScrollBar()->value(), scrolled);
        EXPECT_EQ(inViewport(view, *view.row(*picked)).top(), rowTop) << "the picked row where it was";
        EXPECT_TRUE(wholeInView(view, *picked));
    }
}

// The list takes the room nothing else needs: no empty bar under it while no step is selected, no
// Steps bar's height under the Recipes tab's short footer, also at the window's smallest size.
TEST_F(LibraryPlaceTest, TheListHasTheRoomAnEmptyBarWouldTake) {
    showPanel();
    library().openWindow(LibraryTab::steps);
    QWidget* window = library().window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    for (const QSize size : {QSize(680, 560), window->minimumSize()}) {
        SCOPED_TRACE(std::to_string(size.width()) + " x " + std::to_string(size.height()));
        window->resize(size);
        ui::LibraryPopover& view = *library().windowView();
        view.tabButton(LibraryTab::steps)->click();
        QCoreApplication::processEvents();
        ASSERT_EQ(view.selectionID(), std::nullopt);
        ASSERT_GT(view.list()->verticalScrollBar()->maximum(), 0) << "the steps need scrolling";
        EXPECT_FALSE(view.bottomBar()->isVisible()) << "no empty bar";
        EXPECT_EQ(listBottom(view), view.height()) << "the list reaches the bottom";

        // A row clicked at the bottom of the list: the bar comes, and the row stays whole in view.
        QWidget* viewport = view.list()->viewport();
        ui::LibraryRow* lowest = nullptr;
        for (ui::LibraryRow* row : view.rows())
            if (wholeInView(view, row->entry().id()))
                lowest = row;
        ASSERT_NE(lowest, nullptr);
        ASSERT_GT(inViewport(view, *lowest).bottom(), viewport->height() - 104) << "under the bar to come";
        const QString lowestID = lowest->entry().id();
        QTest::mouseClick(lowest, Qt::LeftButton);
        QCoreApplication::processEvents();
        EXPECT_TRUE(view.bottomBar()->isVisible());
        EXPECT_EQ(view.bottomBar()->height(), 104);
        EXPECT_EQ(view.bottomBar()->mapTo(&view, QPoint(0, view.bottomBar()->height())).y(), view.height());
        EXPECT_TRUE(wholeInView(view, lowestID)) << "the clicked row is not under the bar";

        // The Recipes tab's footer is its own height, right under the list.
        QTest::mouseClick(view.tabButton(LibraryTab::recipes), Qt::LeftButton);
        QCoreApplication::processEvents();
        ASSERT_TRUE(view.bottomBar()->isVisible());
        const QWidget* recipeBar = view.bottomBar()->currentWidget();
        EXPECT_EQ(recipeBar->objectName(), QStringLiteral("libraryRecipesBar"));
        EXPECT_EQ(view.bottomBar()->height(), 42) << "no blank strip under the footer";
        EXPECT_EQ(recipeBar->height(), 42);
        EXPECT_EQ(view.bottomBar()->mapTo(&view, QPoint(0, 42)).y(), view.height());
        EXPECT_LE(view.bottomBar()->mapTo(&view, QPoint(0, 0)).y() - listBottom(view), 3)
            << "only the divider between the list and the footer";
        const QRect useRecipe(view.useRecipeButton()->mapTo(&view, QPoint(0, 0)),
                              view.useRecipeButton()->size());
        EXPECT_TRUE(view.rect().contains(useRecipe)) << "Use Recipe shows whole";
    }
}

} // namespace
} // namespace quorvelle
