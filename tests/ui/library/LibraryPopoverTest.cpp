/*
 * Drives the Library popover and its window with simulated clicks and keys, then checks both what
 * the widgets show and what the app state holds. A typical test calls showPanel() first, because
 * the + button belongs to the step panel, then openPopover(), which clicks that button; other
 * tests open a tab by setting it on the state. The state's libraryTab() stands for the open
 * popover and empties when it closes, while libraryWindowTab() and the libraryOpensAsWindow()
 * setting belong to the window. Slow work such as tool checks and file intake is waited for before
 * its result is read.
 */
#include "LibraryTesting.h"
#include "SystemToolFixtures.h"
#include "core/plan/ExecutionPlan.h"
#include "recipes/BuiltInRecipes.h"
#include "recipes/RecipeSuggestions.h"
#include "state/files/FileQueueState.h"
#include "state/recipes/RecipeState.h"
#include "state/run/RunState.h"
#include "state/settings/AppSettings.h"
#include "state/tools/ToolState.h"
#include "support/BrewSandbox.h"
#include "ui/library/LibrarySymbol.h"
#include "ui/library/LibraryToolBadge.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <functional>

namespace quorvelle {
namespace {

// Adds nothing to the shared fixture; the derived name gives these tests a suite of their own.
class LibraryPopoverTest : public test::LibraryTest {};

TEST_F(LibraryPopoverTest, ThePlusButtonOpensThePopoverUnderItOnTheStepsTab) {
    ui::StepPanel& shown = showPanel();
    ui::LibraryPopover& popover = openPopover();
    EXPECT_TRUE(popover.windowFlags().testFlag(Qt::Popup));
    EXPECT_EQ(QApplication::activePopupWidget(), &popover);
    EXPECT_EQ(popover.size(), QSize(680, 560));
    // The button's rectangle in global coordinates, the space in which geometry() of a top-level
    // widget is given, so the two can be compared.
    const QRect button(shown.addButton()->mapToGlobal(QPoint(0, 0)), shown.addButton()->size());
    // QRect::bottom() is the last row inside the rectangle, so the row right below it is bottom()
    // + 1. A button at y 80 that is 24 high has bottom() 103, and a popover at 104 gives a
    // difference of 0; up to 2 pixels either way pass.
    EXPECT_LE(std::abs(popover.geometry().top() - button.bottom() - 1), 2) << "right under the button";
    EXPECT_LE(popover.geometry().left(), button.center().x());
    EXPECT_GE(popover.geometry().right(), button.center().x());

    EXPECT_TRUE(popover.tabButton(LibraryTab::steps)->isChecked());
    EXPECT_EQ(popover.searchField()->placeholderText(), QStringLiteral("Search steps"));
    EXPECT_EQ(popover.placementButton()->toolTip(), QStringLiteral("Open in a Window (Ctrl+Shift+L)"));
    EXPECT_EQ(chipTitles(popover), (QStringList{"All", "Images", "PDF", "Video", "Audio", "Any File"}));
    EXPECT_EQ(selectedChips(popover), QStringList{"All"});
    EXPECT_TRUE(chip(popover, "All")->isChecked()) << "assistive tools read the selected chip as checked";
    EXPECT_FALSE(chip(popover, "PDF")->isChecked());
    EXPECT_EQ(popover.sectionTitles(), (QStringList{"Images", "PDF", "Video", "Audio", "Any File"}));
    ASSERT_EQ(popover.rows().size(), 10u);
    EXPECT_EQ(popover.rows().front()->name(), QStringLiteral("Resize Image"));
    // Focus can arrive some turns of the event loop after the popup shows, so it is waited for
    // rather than read at once. The typing below needs it settled.
    ASSERT_TRUE(QTest::qWaitFor([&] { return popover.searchField()->hasFocus(); }))
        << "the keys go to the search";

    // The chips count their entries, and keep counting while a search narrows the list.
    const auto counts = [&] {
        QList<qsizetype> out;
        for (const ui::LibraryChip* chip : popover.chips())
            out << chip->count();
        return out;
    };
    // In the order of the chips: All counts 10, which is the sum of the others, 4 + 3 + 1 + 1 + 1.
    EXPECT_EQ(counts(), (QList<qsizetype>{10, 4, 3, 1, 1, 1}));
    EXPECT_EQ(chip(popover, "PDF")->accessibleName(), QStringLiteral("PDF, 3"));
    QTest::keyClicks(popover.searchField(), QStringLiteral("pdf"));
    // The list is down to 3 rows here, yet All still counts 10: the counts come from the whole
    // tab, not from the rows on show.
    EXPECT_EQ(counts(), (QList<qsizetype>{10, 4, 3, 1, 1, 1}));
    EXPECT_EQ(popover.sectionTitles(), QStringList{"3 steps match \u201cpdf\u201d"});
    EXPECT_TRUE(selectedChips(popover).isEmpty()) << "no chip is chosen while a search is typed";

    popover.close();
    EXPECT_EQ(state->libraryTab(), std::nullopt) << "closing lets go of the tab";
}

TEST_F(LibraryPopoverTest, TheKeyboardMovesThroughTheListAndAddsTheStep) {
    showPanel();
    ui::LibraryPopover& popover = openPopover();
    ui::LibrarySearchField* field = popover.searchField();
    QTest::keyClicks(field, QStringLiteral("pdf"));
    ASSERT_EQ(popover.rows().size(), 3u);

    // The typed search leaves three rows but selects none of them, so Return has nothing to add
    // and the popover must stay open.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_TRUE(popover.isVisible()) << "Return with nothing selected does nothing";
    QTest::keyClick(field, Qt::Key_Down);
    EXPECT_EQ(popover.selectionID(), stepID("rotate-pages")) << "from no selection, Down takes the first";
    EXPECT_TRUE(popover.row(stepID("rotate-pages"))->isSelected());
    QTest::keyClick(field, Qt::Key_Down);
    EXPECT_EQ(popover.selectionID(), stepID("compress-pdf"));
    EXPECT_TRUE(popover.row(stepID("compress-pdf"))->isSelected());
    EXPECT_FALSE(popover.row(stepID("rotate-pages"))->isSelected());
    EXPECT_EQ(popover.stepBarName()->text(), QStringLiteral("Compress PDF"));
    EXPECT_EQ(popover.stepBarDetails()->text(),
              QStringLiteral("Make PDF files smaller without changing how they look. Works on PDF."));
    EXPECT_EQ(popover.addStepButton()->text(), QStringLiteral("Add Step"));
    // The second of three rows is selected, so the first press reaches the last row and the second
    // press has nowhere to go. A selection that wrapped round would end on the first row instead.
    QTest::keyClick(field, Qt::Key_Down);
    QTest::keyClick(field, Qt::Key_Down);
    EXPECT_EQ(popover.selectionID(), stepID("pdf-to-text")) << "stops at the end";
    // One press more than needed: third to second, second to first, and the last one must leave
    // the selection on the first row.
    QTest::keyClick(field, Qt::Key_Up);
    QTest::keyClick(field, Qt::Key_Up);
    QTest::keyClick(field, Qt::Key_Up);
    EXPECT_EQ(popover.selectionID(), stepID("rotate-pages")) << "stops at the top";
    EXPECT_EQ(field->text(), QStringLiteral("pdf")) << "the arrows only move the selection";

    // Without a search, moving down to the last step scrolls it into view.
    field->clear();
    ASSERT_EQ(popover.rows().size(), 10u);
    // Ten presses end on the last of the ten rows whether the list starts without a selection or
    // with one kept from the search, because Down stops at the end.
    for (int i = 0; i < 10; ++i)
        QTest::keyClick(field, Qt::Key_Down);
    ASSERT_EQ(popover.selectionID(), stepID("rename"));
    // Lets pending layout and scroll events run, so that the positions read below are the final
    // ones.
    QCoreApplication::processEvents();
    QWidget* last = popover.row(stepID("rename"));
    // The row's rectangle in the viewport's coordinates. A row scrolled out of view would have a
    // negative top or reach past the viewport's height, and the contains() check below would fail.
    const QRect shownPart(last->mapTo(popover.list()->viewport(), QPoint(0, 0)), last->size());
    EXPECT_GT(popover.list()->verticalScrollBar()->value(), 0);
    EXPECT_TRUE(popover.list()->viewport()->rect().contains(shownPart)) << "the selected row is in view";
    QTest::keyClicks(field, QStringLiteral("pdf"));
    QTest::keyClick(field, Qt::Key_Down);
    // Down takes the first match and Up has to stay there, so Return below adds the first of the
    // three PDF steps and not the step that was selected before the search.
    QTest::keyClick(field, Qt::Key_Up);

    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_FALSE(popover.isVisible());
    EXPECT_EQ(state->libraryTab(), std::nullopt);
    ASSERT_EQ(state->pipelineState().pipeline().actions.size(), 1u);
    EXPECT_EQ(state->pipelineState().pipeline().actions[0].definitionID, test::kind("rotate-pages"));
}

TEST_F(LibraryPopoverTest, TypingThenDownAndReturnAddsTheBestMatch) {
    showPanel();
    ui::LibraryPopover& popover = openPopover();
    QTest::keyClicks(popover.searchField(), QStringLiteral("convert video"));
    ASSERT_GE(popover.rows().size(), 2u) << "more than one match, so the first is a choice";
    EXPECT_EQ(popover.rows().front()->entry().id(), stepID("convert-video"));
    QTest::keyClick(popover.searchField(), Qt::Key_Down);
    QTest::keyClick(popover.searchField(), Qt::Key_Return);
    EXPECT_FALSE(popover.isVisible());
    ASSERT_EQ(state->pipelineState().pipeline().actions.size(), 1u);
    EXPECT_EQ(state->pipelineState().pipeline().actions[0].definitionID, test::kind("convert-video"));
}

// Tab goes through the popup's controls and back to the search field; a chip taken with Space keeps
// the keyboard. Down selects the next row, and the row says so to assistive tools.
TEST_F(LibraryPopoverTest, TabReachesEveryControlAndTheArrowsSelectRows) {
    showPanel();
    ui::LibraryPopover& popover = openPopover();
    // Where a desktop puts the keyboard as the popup opens.
    popover.searchField()->setFocus(Qt::PopupFocusReason);
    QTest::keyClick(popover.searchField(), Qt::Key_Down);
    // selectionID() is optional and is dereferenced here without a check; the Down press above is
    // what gives it a value. That selection also brings up the bar under the list, whose button
    // the Tab walk below has to reach.
    ui::LibraryRow* selected = popover.row(*popover.selectionID());
    ASSERT_NE(selected, nullptr);
    QAccessibleInterface* row = QAccessible::queryAccessibleInterface(selected);
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->state().selected);
    EXPECT_EQ(row->role(), QAccessible::ListItem);

    QStringList visited;
    // Walks the focus chain until it comes back to the search field. The cap of 40 presses ends
    // the loop if the chain never gets back there, and the assertion after the loop then fails and
    // lists the stops that were visited.
    for (int press = 0; press < 40; ++press) {
        // The key goes to whichever widget has the focus now, as each press moves it on; sending
        // it to the search field each time would not follow the chain.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        ASSERT_NE(now, nullptr);
        ASSERT_EQ(now->window(), &popover) << "Tab left the popup";
        if (now == popover.searchField())
            break;
        visited << now->objectName();
    }
    ASSERT_EQ(QApplication::focusWidget(), popover.searchField()) << visited.join(u' ').toStdString();
    // The tabs are one Tab stop, the chosen one.
    for (const char* name :
         {"libraryStepsTab", "libraryPlacementButton", "libraryChip", "libraryAddStepButton"})
        EXPECT_TRUE(visited.contains(QLatin1String(name)))
            << name << ": " << visited.join(u' ').toStdString();
    // In the order shown: the header, the chips, the bar under the list.
    EXPECT_LT(visited.indexOf(QStringLiteral("libraryPlacementButton")),
              visited.indexOf(QStringLiteral("libraryChip")));
    // The last chip is compared with the first visit to the button, so all chips have to come
    // before it, not just one.
    EXPECT_LT(visited.lastIndexOf(QStringLiteral("libraryChip")),
              visited.indexOf(QStringLiteral("libraryAddStepButton")));

    ui::LibraryChip* video = chip(popover, QStringLiteral("Video"));
    video->setFocus(Qt::TabFocusReason);
    QTest::keyClick(video, Qt::Key_Space);
    EXPECT_EQ(selectedChips(popover), QStringList{"Video"});
    // The focused widget is looked up afresh instead of being compared with the pointer taken
    // before the key press, so the check is about the title and still holds if choosing a chip
    // builds new chips.
    auto* focused = qobject_cast<ui::LibraryChip*>(QApplication::focusWidget());
    ASSERT_NE(focused, nullptr) << "the chosen chip keeps the keyboard";
    EXPECT_EQ(focused->text(), QStringLiteral("Video"));
}

TEST_F(LibraryPopoverTest, EscapeEmptiesTheSearchFirstAndThenCloses) {
    showPanel();
    ui::LibraryPopover& popover = openPopover();
    // Sets up a chip other than All and a selected row, so that the checks after typing can see
    // both of them given up.
    chip(popover, "Video")->click();
    EXPECT_EQ(selectedChips(popover), QStringList{"Video"});
    popover.select(stepID("convert-video"));
    QTest::keyClicks(popover.searchField(), QStringLiteral("x"));
    EXPECT_EQ(popover.filter(), ui::LibraryFilter::all()) << "typing looks through the whole tab";
    EXPECT_EQ(popover.selectionID(), std::nullopt);

    QTest::keyClick(popover.searchField(), Qt::Key_Escape);
    EXPECT_EQ(popover.searchField()->text(), QString());
    EXPECT_EQ(popover.search(), QString());
    EXPECT_TRUE(popover.isVisible());
    // The Video chip chosen before the search does not come back: typing moved the filter to All,
    // and clearing the text leaves it there.
    EXPECT_EQ(selectedChips(popover), QStringList{"All"}) << "emptying the search keeps All";

    QTest::keyClick(popover.searchField(), Qt::Key_Escape);
    EXPECT_FALSE(popover.isVisible());
    EXPECT_EQ(state->libraryTab(), std::nullopt);
}

TEST_F(LibraryPopoverTest, AddingAStepThenSwitchingToARecipe) {
    showPanel();
    ui::LibraryPopover& popover = openPopover();
    // A double click adds the step and closes the popover.
    QTest::mouseDClick(popover.row(stepID("rename")), Qt::LeftButton);
    EXPECT_FALSE(popover.isVisible());
    ASSERT_EQ(state->pipelineState().pipeline().actions.size(), 1u);
    // Gives the keyboard back to the host window before its + button is clicked again.
    refocusHost();

    // Opened again: a fresh start, the step is in the steps, and asking for it again changes nothing.
    openPopover();
    // The reference from the first opening is used again here, so this test relies on the
    // presenter showing the same popover object each time.
    EXPECT_EQ(popover.search(), QString());
    ui::LibraryRow* rename = popover.row(stepID("rename"));
    ASSERT_NE(rename, nullptr);
    EXPECT_TRUE(rename->isAdded());
    ASSERT_NE(rename->addedLabel(), nullptr);
    EXPECT_EQ(rename->addedLabel()->text(), QStringLiteral("In your steps"));
    EXPECT_TRUE(rename->accessibleName().endsWith(QStringLiteral(" In your steps.")));
    // The row is already marked as added, so a double click must neither add a second copy nor
    // close the popover, unlike the first one.
    QTest::mouseDClick(rename, Qt::LeftButton);
    EXPECT_TRUE(popover.isVisible());
    EXPECT_EQ(state->pipelineState().pipeline().actions.size(), 1u);
    QTest::mouseClick(rename, Qt::LeftButton);
    EXPECT_EQ(popover.addStepButton()->text(), QStringLiteral("Added"));
    EXPECT_FALSE(popover.addStepButton()->isEnabled());

    // The Recipes tab: its chips, then a Recipe chosen; the steps would be lost, so the state asks.
    popover.tabButton(LibraryTab::recipes)->click();
    EXPECT_EQ(state->libraryTab(), LibraryTab::recipes);
    // Page 1 of the bottom bar is the one for Recipes, with the names of the steps and the button
    // that uses the Recipe.
    EXPECT_EQ(popover.bottomBar()->currentIndex(), 1);
    EXPECT_EQ(popover.searchField()->placeholderText(), QStringLiteral("Search Recipes"));
    EXPECT_EQ(chipTitles(popover), (QStringList{"All", "Images", "PDF", "Video", "Audio", "My Recipes"}));
    EXPECT_FALSE(popover.useRecipeButton()->isEnabled());
    const Recipe& webImages = BuiltInRecipes::groups().front().recipes.front();
    // A row is found by its entry's ID, so the ID is built the way the Library builds it, from the
    // summary of the built-in Recipe, rather than written out by hand.
    const QString webImagesID = ui::LibraryEntry::recipe(builtInRecipeSummary(webImages)).id();
    ASSERT_NE(popover.row(webImagesID), nullptr);
    QTest::mouseClick(popover.row(webImagesID), Qt::LeftButton);
    EXPECT_EQ(popover.recipeStepNames()->text(), QStringLiteral("Resize Image \u00b7 Convert Image"));
    ASSERT_TRUE(popover.useRecipeButton()->isEnabled());
    popover.useRecipeButton()->click();
    EXPECT_FALSE(popover.isVisible());
    // The pipeline already holds the added step, so the Recipe is not loaded straight away: the
    // state keeps it as the pending destination until the switch is answered.
    EXPECT_EQ(state->pendingSwitchDestination(), RecipeSwitchDestination::recipe(webImages.id));
}

TEST_F(LibraryPopoverTest, FilesQueuedStartOnForTheseFilesAndAnEmptyChipSaysWhy) {
    const auto folder = test::makeTempFolder();
    state->fileQueue().ingest({test::makeImage(folder / "a.jpg")});
    // Intake runs in the background. The tab has to be opened after it is done, because the queued
    // image is what brings up the For These Files chip and its selection.
    ASSERT_TRUE(QTest::qWaitFor([&] { return state->fileQueue().activeIngestCount() == 0; }, 20000));
    showPanel();
    state->setLibraryTab(LibraryTab::recipes);
    ui::LibraryPopover* popover = library().popoverView();
    ASSERT_NE(popover, nullptr);
    EXPECT_EQ(chipTitles(*popover),
              (QStringList{"For These Files", "All", "Images", "PDF", "Video", "Audio", "My Recipes"}));
    EXPECT_EQ(selectedChips(*popover), QStringList{"For These Files"});
    // One image is queued, hence the singular in the title.
    EXPECT_EQ(popover->sectionTitles(), QStringList{"Recipes for this image"});

    chip(*popover, "My Recipes")->click();
    EXPECT_TRUE(popover->sectionTitles().isEmpty());
    EXPECT_EQ(popover->emptyMessage(), QStringLiteral("Recipes you save show up here."));
    QTest::keyClicks(popover->searchField(), QStringLiteral("zz"));
    // The same empty list gives a different reason once there is a search text: the message about
    // saved Recipes belongs to the chip, this one to the typed words.
    EXPECT_EQ(popover->emptyMessage(), QStringLiteral("No Recipes match \u201czz\u201d."));
}

TEST_F(LibraryPopoverTest, BadgesFollowTheToolState) {
    showPanel();
    ui::LibraryPopover& popover = openPopover();
    // No Homebrew in this environment: once the first check has looked, every tool is missing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return state->toolState().toolsChecked(); }, 20000));
    ui::LibraryRow* resize = popover.row(stepID("resize-image"));
    ASSERT_NE(resize, nullptr);
    ASSERT_NE(resize->badge(), nullptr);
    EXPECT_EQ(resize->badge()->text(), QStringLiteral("Needs Homebrew"));
    EXPECT_EQ(resize->badge()->symbolName(), QStringLiteral("exclamationmark.circle"));
    EXPECT_TRUE(resize->badge()->isCapsule());
    // The accessible name joins the step's name, its description and the badge's text, so a screen
    // reader hears the missing tool without moving to the badge.
    EXPECT_EQ(
        resize->accessibleName(),
        QStringLiteral("Resize Image. Scale images to fit a size, match a width or height, or shrink by a "
                       "percentage. Needs Homebrew"));
    EXPECT_EQ(resize->accessibleDescription(),
              QStringLiteral("Press Return or double-click to add this step"));
    // The counterpart to the row above: a step that needs no tool has plain text, with neither
    // symbol nor capsule.
    ui::LibraryRow* rename = popover.row(stepID("rename"));
    EXPECT_EQ(rename->badge()->text(), QStringLiteral("Built in"));
    EXPECT_EQ(rename->badge()->symbolName(), QString());
    EXPECT_FALSE(rename->badge()->isCapsule());

    popover.select(stepID("resize-image"));
    EXPECT_EQ(
        popover.stepBarExplanation()->text(),
        QStringLiteral("Needs Homebrew, which isn't on this computer yet. Tool Setup shows how to get it."));
    EXPECT_TRUE(resize->badge()->isVisible());
    EXPECT_TRUE(resize->symbol()->isOnAccent()) << "a selected row is drawn on the accent colour";
}

TEST_F(LibraryPopoverTest, WithoutHomebrewBadgesCountTheSystemsToolsAndNameHowToGetTheMissingOnes) {
    QUORVELLE_REQUIRE_SYSTEM_TOOLS({"convert-im6.q16"});
    // Replaces the state the fixture made with one whose tool search finds just the named program.
    // This has to come before showPanel(), as the step panel keeps working with the state it is
    // given, and the presenter is looked up by state as well.
    state = test::makeLibraryAppState(test::freshDefaults(), test::systemSearchWith({"convert-im6.q16"}));
    // The fixture's constructor prepared the earlier state only, so its two setup calls are
    // repeated for the new one.
    state->onboarding().setPresented(false);
    state->pipelineState().setUndoStack(&undoStack);
    showPanel();
    ui::LibraryPopover& popover = openPopover();
    ASSERT_TRUE(QTest::qWaitFor([&] { return state->toolState().toolsChecked(); }, 20000));

    // One row for each outcome: the tool is there, one tool is missing, two are missing. The last
    // also covers the plural wording and two different ways to get the tools in one sentence.
    const struct {
        const char* kind;
        const char* badge;
        const char* symbol;
        bool capsule;
        const char* help;
    } rows[] = {
        {"resize-image", "ImageMagick", "checkmark", false,
         "Runs with ImageMagick, installed on this computer."},
        {"strip-metadata", "Needs ExifTool", "exclamationmark.circle", true,
         "ExifTool isn't installed. Install it with sudo apt install libimage-exiftool-perl"},
        {"optimize-image", "Needs jpegoptim and oxipng", "exclamationmark.circle", true,
         "jpegoptim and oxipng aren't installed. Get oxipng from https://github.com/shssoichiro/oxipng; "
         "install "
         "jpegoptim with sudo apt install jpegoptim"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.kind);
        ui::LibraryRow* entry = popover.row(stepID(row.kind));
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->badge()->text(), QString::fromUtf8(row.badge));
        EXPECT_EQ(entry->badge()->symbolName(), QString::fromUtf8(row.symbol));
        EXPECT_EQ(entry->badge()->isCapsule(), row.capsule);
        // The explanation in the bottom bar belongs to the selected step, so the row has to be
        // selected before its text can be compared.
        popover.select(stepID(row.kind));
        EXPECT_EQ(popover.stepBarExplanation()->text(), QString::fromUtf8(row.help));
    }
}

TEST_F(LibraryPopoverTest, TheLibraryMovesBetweenThePopoverAndItsWindow) {
    showPanel();
    state->setLibraryTab(LibraryTab::recipes);
    ui::LibraryPopover* popover = library().popoverView();
    ASSERT_TRUE(popover && popover->isVisible());

    // Open in a Window: the same tab, and from now on the + button opens the window.
    popover->placementButton()->click();
    EXPECT_FALSE(popover->isVisible());
    QWidget* window = library().window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Library"));
    EXPECT_EQ(window->minimumSize(), QSize(560, 420));
    // The popover's tab and the window's tab are separate values: moving to the window empties the
    // first and hands its tab to the second.
    EXPECT_EQ(state->libraryTab(), std::nullopt);
    EXPECT_EQ(state->libraryWindowTab(), LibraryTab::recipes);
    EXPECT_TRUE(state->settings().libraryOpensAsWindow());
    EXPECT_TRUE(state->isLibraryWindowOpen());
    ui::LibraryPopover* view = library().windowView();
    EXPECT_TRUE(view->tabButton(LibraryTab::recipes)->isChecked());
    EXPECT_EQ(view->placementButton()->toolTip(), QStringLiteral("Put Back Under + (Ctrl+Shift+L)"));

    // Closed and opened again, it is the same window with the same search; the setting stays on.
    QTest::keyClicks(view->searchField(), QStringLiteral("mp3"));
    QTest::keyClick(view->searchField(), Qt::Key_Escape);
    EXPECT_TRUE(window->isVisible()) << "the first Escape empties the search";
    EXPECT_EQ(view->search(), QString());
    QTest::keyClick(view->searchField(), Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible()) << "the next one closes the window, as in the other windows";
    EXPECT_FALSE(state->isLibraryWindowOpen());
    // Shown directly and not through the presenter, then closed with text still in the search
    // field. The + button below therefore meets a leftover search, which the change from Recipes
    // to Steps has to clear.
    window->show();
    QTest::keyClicks(view->searchField(), QStringLiteral("mp3"));
    window->close();
    EXPECT_FALSE(state->isLibraryWindowOpen());
    EXPECT_TRUE(state->settings().libraryOpensAsWindow());
    // Clicks the button itself because openPopover() expects a visible popover, and with the
    // setting on it is the window that opens.
    QTest::mouseClick(panel->addButton(), Qt::LeftButton);
    EXPECT_EQ(library().window(), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(state->libraryWindowTab(), LibraryTab::steps) << "the + button asks for the Steps tab";
    EXPECT_EQ(view->search(), QString()) << "a new tab starts over";
    view->tabButton(LibraryTab::recipes)->click();
    QTest::keyClicks(view->searchField(), QStringLiteral("mp3"));
    // Toggling hides and shows the window without changing its tab, so the search text survives,
    // whereas the + button's change of tab above cleared it.
    library().toggleWindow();
    EXPECT_FALSE(window->isVisible());
    library().toggleWindow();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(view->search(), QStringLiteral("mp3")) << "the window keeps its view between openings";

    // Put Back Under +: the window goes, the popover opens on the window's tab.
    view->placementButton()->click();
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(state->settings().libraryOpensAsWindow());
    EXPECT_EQ(state->libraryTab(), LibraryTab::recipes);
    ASSERT_TRUE(popover->isVisible());
    EXPECT_TRUE(popover->tabButton(LibraryTab::recipes)->isChecked());

    // The window's shortcut while the popover shows: the popover goes, the window opens on its own tab.
    state->setLibraryWindowTab(LibraryTab::steps);
    library().toggleWindow();
    EXPECT_FALSE(popover->isVisible());
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(view->tabButton(LibraryTab::steps)->isChecked());
}

TEST_F(LibraryPopoverTest, TheWindowKeepsItsPlaceAndSelectionWhileTheStateChanges) {
    // Prepared at the start but not chosen yet: it is handed to the tool state in the last of the
    // changes below, so ImageMagick turns up while the window is open.
    const test::BrewSandbox brew({QStringLiteral("imagemagick")});
    showPanel();
    // The first look for Homebrew over, so the only tool change is the one made below.
    ASSERT_TRUE(QTest::qWaitFor([&] { return state->toolState().homebrewChecked(); }, 20000));
    library().openWindow(LibraryTab::steps);
    QWidget* window = library().window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ui::LibraryPopover* view = library().windowView();
    QScrollBar* scrollBar = view->list()->verticalScrollBar();
    // Without an overflow the scroll position would be 0 throughout, and the checks that it is
    // kept would pass without proving anything.
    ASSERT_GT(scrollBar->maximum(), 0) << "the steps overflow the window's list";

    // Scrolled to the end with the wheel, then a row picked with the mouse.
    QWidget* viewport = view->list()->viewport();
    for (int notch = 0; notch < 10; ++notch)
        test::turnWheel(*viewport, viewport->rect().center(), -1);
    ASSERT_EQ(scrollBar->value(), scrollBar->maximum());
    const QString picked = stepID("convert-video");
    ui::LibraryRow* row = view->row(picked);
    ASSERT_NE(row, nullptr);
    // mouseClick() aims at the centre of the row, so that point has to be inside the viewport for
    // the click to match what a user could do.
    ASSERT_TRUE(viewport->rect().contains(row->mapTo(viewport, row->rect().center())));
    QTest::mouseClick(row, Qt::LeftButton);
    ASSERT_EQ(view->selectionID(), picked);
    const int place = scrollBar->value();
    // Looks the row up by ID on each call, so it stays right if a change replaces the row widgets.
    // A missing row gives -1.
    const auto rowTop = [&] {
        ui::LibraryRow* shown = view->row(picked);
        return shown ? shown->mapTo(viewport, QPoint(0, 0)).y() : -1;
    };
    const int top = rowTop();

    const auto folder = test::makeTempFolder();
    // Each entry changes the state in a way the list reacts to. The functions return void, as the
    // ASSERT macros inside them need; a failed one leaves just that function, and the checks in
    // the loop still run.
    const struct {
        const char* change;
        std::function<void()> make;
    } changes[] = {
        {"a step added", [&] { state->pipelineState().addStep(test::kind("rename")); }},
        {"a file queued",
         [&] {
             state->fileQueue().ingest({test::makeImage(folder / "a.jpg")});
             ASSERT_TRUE(QTest::qWaitFor([&] { return state->fileQueue().activeIngestCount() == 0; }, 20000));
         }},
        {"a Homebrew with ImageMagick chosen",
         [&] {
             // Empty means no answer yet, which keeps the wait below apart from a refusal. The
             // callback writes to this local variable, so the function has to stay in the wait
             // until the answer arrives.
             std::optional<bool> accepted;
             state->toolState().selectHomebrew(brew.brewPath(), [&](bool ok) { accepted = ok; });
             ASSERT_TRUE(QTest::qWaitFor([&] { return accepted.has_value(); }, 20000));
             ASSERT_TRUE(*accepted);
             ASSERT_TRUE(state->toolState().isInstalled(ToolID::imageMagick));
         }},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.change);
        change.make();
        // Runs any refresh that the change has queued, so the checks see the list after its update
        // and not before it.
        QCoreApplication::processEvents();
        // The scroll value alone would not notice rows growing or shrinking above the picked one,
        // so the row's own position is checked next to it.
        EXPECT_EQ(scrollBar->value(), place);
        EXPECT_EQ(rowTop(), top) << "the picked row stays where it was";
        EXPECT_EQ(view->selectionID(), picked);
        ASSERT_NE(view->row(picked), nullptr);
        EXPECT_TRUE(view->row(picked)->isSelected());
        EXPECT_EQ(view->stepBarName()->text(), QStringLiteral("Convert Video"));
    }
    EXPECT_TRUE(view->row(stepID("rename"))->isAdded()) << "the rows show the new state";

    // Another chip is another list, shown from its top.
    chip(*view, "Images")->click();
    EXPECT_EQ(scrollBar->value(), 0);
}

TEST_F(LibraryPopoverTest, TheRecipesBarImportsAndManages) {
    showPanel();
    state->setLibraryTab(LibraryTab::recipes);
    ui::LibraryPopover* popover = library().popoverView();
    ASSERT_TRUE(popover && popover->isVisible());

    // Import… closes the popover, asks for one Recipe file and hands it to the import review.
    const QString file = test::writeRecipeFile(test::makeTempFolder() / "Shared.quorvellerecipe", "Shared");
    // The answer has to be set before the click, because the dialog is scripted and takes its
    // reply from here.
    services.fileDialogs.answerOpen({file});
    popover->importButton()->click();
    EXPECT_FALSE(popover->isVisible());
    ASSERT_EQ(services.fileDialogs.openRequests.size(), 1u);
    EXPECT_EQ(services.fileDialogs.openRequests[0].title, QStringLiteral("Import Recipe"));
    EXPECT_FALSE(services.fileDialogs.openRequests[0].allowsMultiple);
    EXPECT_FALSE(services.fileDialogs.openRequests[0].choosesFolders);
    // The popover closes at once, but the Recipe turns up as a pending import later, so this waits
    // for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return state->pendingImport().has_value(); }));
    refocusHost();

    // A cancelled panel changes nothing; Manage Recipes… hands over to the Recipe manager.
    state->setPendingImport(std::nullopt);
    state->setLibraryTab(LibraryTab::recipes);
    popover->importButton()->click();
    // The list of requests keeps growing over the test: the second entry shows that the dialog was
    // asked for again, this time with no answer set, which counts as cancelling.
    EXPECT_EQ(services.fileDialogs.openRequests.size(), 2u);
    EXPECT_FALSE(state->pendingImport().has_value());
    refocusHost();
    state->setLibraryTab(LibraryTab::recipes);
    popover->manageButton()->click();
    EXPECT_FALSE(popover->isVisible());
    EXPECT_TRUE(state->isRecipeManagerPresented());
}

TEST_F(LibraryPopoverTest, APopoverWithNowhereToHangIsWithdrawn) {
    // showPanel() is not called in this test, so there is no + button to open under. The sync has
    // to take the request back by emptying the tab, or the state would claim an open popover that
    // nobody can see.
    state->setLibraryTab(LibraryTab::steps);
    library().syncWithLibraryTab();
    EXPECT_EQ(state->libraryTab(), std::nullopt) << "no step panel on screen";
    EXPECT_EQ(library().popover(), nullptr);
}

TEST_F(LibraryPopoverTest, TheWindowKeepsItsSizeAcrossRunsAndRestsDuringARun) {
    // Both states below share this one store, which is how the second gets to know the size the
    // first one left. The inner block ends the first state before the second is made, like
    // quitting and starting again.
    const auto defaults = test::freshDefaults();
    {
        auto first = test::makeLibraryAppState(defaults);
        ui::LibraryPresenter::of(*first).openWindow(LibraryTab::steps);
        QWidget* window = ui::LibraryPresenter::of(*first).window();
        window->resize(700, 480);
        window->close();
    }
    auto second = test::makeLibraryAppState(defaults);
    ui::LibraryPresenter& presenter = ui::LibraryPresenter::of(*second);
    presenter.openWindow(LibraryTab::steps);
    EXPECT_EQ(presenter.window()->size(), QSize(700, 480));

    // During a run the window's Library takes no input.
    second->runState().start(ExecutionPlan{}, {}, {}, 1);
    // Checked straight after start(), before the event loop is given a turn, while the run still
    // counts as under way. The plan is empty, so the run ends by itself during the wait below.
    EXPECT_FALSE(presenter.windowView()->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !second->isRunOrInstallUnderWay(); }));
    EXPECT_TRUE(presenter.windowView()->isEnabled());
}

} // namespace
} // namespace quorvelle
