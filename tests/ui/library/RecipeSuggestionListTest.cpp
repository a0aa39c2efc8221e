/*
 * Drives the list of suggested Recipes that the step panel shows while it has no steps. The tests
 * change the shared state, by adding files, steps or a saved Recipe, and then read the section
 * titles and rows that the list made of it; clicks go the other way, from a row or button into the
 * state. Reading files and saving finish later, so those tests wait for the result before they
 * look. Each test calls showPanel before it uses the list.
 */
#include "ui/library/RecipeSuggestionList.h"

#include "LibraryTesting.h"
#include "recipes/BuiltInRecipes.h"
#include "state/files/FileQueueState.h"
#include "state/recipes/RecipeState.h"
#include "ui/library/RecipeSuggestionRow.h"

#include <QEnterEvent>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace quorvelle {
namespace {

class RecipeSuggestionListTest : public test::LibraryTest {
protected:
    // The list is looked up through the panel at each call. The check is an EXPECT because an
    // ASSERT can only stand in a function that returns void.
    ui::RecipeSuggestionList& list() {
        auto* found = qobject_cast<ui::RecipeSuggestionList*>(panel->suggestions());
        EXPECT_NE(found, nullptr);
        return *found;
    }
    // Gives the first row with exactly this name, or null when there is none.
    ui::RecipeSuggestionRow* row(const QString& name) {
        for (ui::RecipeSuggestionRow* row : list().rows())
            if (row->summary().name == name)
                return row;
        return nullptr;
    }
};

TEST_F(RecipeSuggestionListTest, AnEmptyPanelLoadsARecipeWithAClick) {
    ui::StepPanel& shown = showPanel();
    EXPECT_TRUE(list().showsSuggestions());
    EXPECT_EQ(list().sectionTitles(), (QStringList{"Recipes for images", "Recipes for PDFs",
                                                   "Recipes for videos", "Recipes for audio"}));
    // The count runs over all four sections together.
    EXPECT_EQ(list().rows().size(), 16u);
    // Asks whether the button would be visible if the list were, so the answer doesn't depend on
    // the window.
    EXPECT_TRUE(shown.emptyAddStepButton()->isVisibleTo(&list())) << "building from scratch stays offered";

    struct Row {
        const char* name;
        QString icon;
        QString help;
    };
    // One Recipe with one tool in its help, one with two joined by "and", and one that names none
    // and gets the general text.
    const Row rows[] = {
        {"Web Images", "globe", "Uses ImageMagick"},
        {"Email-Ready", "envelope", "Uses ImageMagick and MozJPEG"},
        {"Number in Order", "number", "Use this Recipe"},
    };
    for (const Row& expected : rows) {
        SCOPED_TRACE(expected.name);
        ui::RecipeSuggestionRow* found = row(expected.name);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->iconName(), expected.icon);
        EXPECT_EQ(found->toolTip(), expected.help);
        EXPECT_EQ(found->accessibleDescription(), QStringLiteral("Fills in this Recipe's steps"));
    }

    // The pointer over a row tints it.
    ui::RecipeSuggestionRow* webImages = row("Web Images");
    // The events are sent straight to the row, which handles them before sendEvent returns. The
    // real pointer is not moved, and no wait is needed before the hover state is read.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(webImages, &enter);
    EXPECT_TRUE(webImages->isHovered());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(webImages, &leave);
    EXPECT_FALSE(webImages->isHovered());

    // Copied before the click, because the steps take the place of the suggestions once the Recipe
    // is loaded and the row should not be asked after that.
    const QUuid id = webImages->summary().id;
    QTest::mouseClick(webImages, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return state->recipeState().loadedRecipe().has_value(); }));
    EXPECT_EQ(state->recipeState().loadedRecipe()->id, id);
    // The loaded steps have to be the built-in Recipe's own, not merely carry its id.
    EXPECT_EQ(state->pipelineState().pipeline(), BuiltInRecipes::recipe(id)->pipeline);
    EXPECT_TRUE(shown.showsSteps());
}

TEST_F(RecipeSuggestionListTest, TheListFollowsTheFilesAndFallsBackToThePrompt) {
    showPanel();
    const auto folder = test::makeTempFolder();
    const auto notes = folder / "notes.txt";
    QFile file(test::toQString(notes));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("plain words\n");
    // Closing writes out what is buffered, so the file has its text before the queue reads it.
    file.close();

    // Only a file that nothing but a rename handles, and no Recipe of the user's: nothing to suggest.
    state->fileQueue().ingest({notes});
    // An empty queue shows suggestions, so this can't pass before the text file has been taken
    // into account.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list().showsSuggestions(); }, 20000));
    EXPECT_TRUE(list().sectionTitles().isEmpty());
    EXPECT_EQ(list().prompt()->text(), QStringLiteral("Add a step to choose what happens to your files."));
    EXPECT_TRUE(list().prompt()->isVisible());
    EXPECT_TRUE(panel->emptyAddStepButton()->isVisible());
    ASSERT_TRUE(list().allRecipesButton()->isVisible());
    EXPECT_EQ(list().allRecipesButton()->toolTip(), QStringLiteral("Browse every Recipe"));

    // An image joins: its Recipes are suggested at once.
    state->fileQueue().ingest({test::makeImage(folder / "a.png")});
    // The text file is still in the queue, yet the title speaks of one image: it counts only the
    // files the Recipes are for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list().showsSuggestions(); }, 20000));
    EXPECT_EQ(list().sectionTitles(), QStringList{"Recipes for this image"});

    // All Recipes… opens the Library on its Recipes tab.
    list().allRecipesButton()->click();
    EXPECT_EQ(state->libraryTab(), LibraryTab::recipes);
    // Fetched after the click, which is what opens it.
    ui::LibraryPopover* popover = library().popoverView();
    ASSERT_NE(popover, nullptr);
    EXPECT_TRUE(popover->tabButton(LibraryTab::recipes)->isChecked());
}

// A large folder arrives in many batches; the suggested Recipes stay the same rows throughout, and
// only their section's title follows the count.
TEST_F(RecipeSuggestionListTest, ListingAFolderKeepsTheRowsAndCountsTheFilesInTheTitle) {
    showPanel();
    const auto folder = test::makeTempFolder();
    const auto first = test::makeImage(folder / "img-000.png");
    state->fileQueue().ingest({first});
    // Waits for the title and not for showsSuggestions, which is already true with no files at
    // all.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return list().sectionTitles() == QStringList{"Recipes for this image"}; }));
    ASSERT_FALSE(list().rows().empty());
    const std::vector<ui::RecipeSuggestionRow*> rows = list().rows();
    // Comparing addresses alone could be fooled by a new row built where an old one was freed. A
    // QPointer turns null when its row is destroyed, so the two checks together prove that the
    // rows are the same objects.
    std::vector<QPointer<ui::RecipeSuggestionRow>> watched(rows.begin(), rows.end());

    const auto many = folder / "many";
    std::filesystem::create_directories(many);
    // Makes 199 copies, img-001.png to img-199.png; with the first image, which lies outside this
    // folder, the queue comes to 200.
    for (int i = 1; i < 200; ++i)
        std::filesystem::copy_file(first,
                                   many / QString("img-%1.png").arg(i, 3, 10, QChar('0')).toStdString());
    state->fileQueue().ingest({many});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return list().sectionTitles() == QStringList{"Recipes for your 200 images"}; }, 20000));
    // Objects given to deleteLater live on until such events are handled. Handling them now means
    // that a replaced row would be gone when the watched pointers are read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(list().rows(), rows);
    EXPECT_TRUE(std::ranges::all_of(watched, [](const auto& row) { return !row.isNull(); }))
        << "no row was built again";
    EXPECT_TRUE(list().showsSuggestions());
}

TEST_F(RecipeSuggestionListTest, ARecipeSavedBehindTheStepsIsSuggestedOnceTheStepsAreGone) {
    showPanel();
    // The step hides the suggestions, so the Recipe is saved while the list is out of sight.
    state->pipelineState().addStep(test::kind("rename"));
    ASSERT_TRUE(panel->showsSteps());
    bool saved = false;
    state->recipeState().saveAsNewRecipe(QStringLiteral("Tidy Names"), std::nullopt, [&] { saved = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return saved; }));
    // A save that ended in an error stops the test here, not later at a missing row.
    ASSERT_FALSE(state->recipeState().lastError().has_value());

    state->recipeState().unloadRecipe(true);
    ASSERT_FALSE(panel->showsSteps());
    // Taking the front of an empty list is undefined, so this has to stop the test first.
    ASSERT_FALSE(list().sectionTitles().isEmpty());
    // The user's own Recipes come before the built-in sections.
    EXPECT_EQ(list().sectionTitles().front(), QStringLiteral("Your Recipes"));
    ASSERT_NE(row("Tidy Names"), nullptr);
    EXPECT_EQ(row("Tidy Names")->iconName(), QStringLiteral("character.cursor.ibeam"));
    EXPECT_EQ(row("Tidy Names")->toolTip(), QStringLiteral("Use this Recipe"));
}

} // namespace
} // namespace quorvelle
