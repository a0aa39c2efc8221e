/*
 * Checks how an opened Recipe is described, first as plain rows and step lines from free
 * functions, then as laid out in a real sheet. The row tests wrap a bare Recipe, set the fields
 * that record migration or unknown steps, and compare the wording that results. The sheet test
 * builds a Recipe too long for the window and reads widgets back by object name, so those names
 * are part of what is tested. It has to show the view before it measures anything, because
 * positions are settled by the layout.
 */
#include "ui/recipes/RecipeDetailView.h"

#include "RecipeSheetsTesting.h"
#include "steps/PlanFixtures.h"

#include <QLabel>
#include <QScrollArea>

namespace quorvelle {
namespace {

using test::makeRecipe;
using test::unknownStep;
using test::writeRecipe;

using test::makeStep;

// Wraps a Recipe with the remaining fields at their defaults, so a test sets just the condition it
// is about.
OpenedRecipe opened(Recipe recipe) {
    OpenedRecipe result;
    result.recipe = std::move(recipe);
    return result;
}

// Takes the first row with this label. A missing row comes back as "(none)", which fails the
// caller's comparison with a readable value.
QString rowValue(const OpenedRecipe& recipe, const QString& label) {
    for (const auto& [name, value] : ui::recipeDetailRows(recipe))
        if (name == label)
            return value;
    return QStringLiteral("(none)");
}

TEST(RecipeDetailRows, SourceSchemaStepsAndCompatibility) {
    const Recipe builtIn = BuiltInRecipes::all().at(0);
    Recipe user = test::makeRecipe(QStringLiteral("Mine"), {});
    OpenedRecipe migrated = opened(user);
    // Zero counts as a version migrated from: the expected text is "Compatible after migration",
    // so a check for a non-zero number would miss it.
    migrated.migratedFromVersion = 0;
    OpenedRecipe unknown = opened(user);
    unknown.unknownActionIDs = {QStringLiteral("com.example.sharpen")};
    // With both conditions set, the unknown step decides the wording: "Partially compatible" wins
    // over the migration text.
    unknown.migratedFromVersion = 0;
    OpenedRecipe unreadable = opened(user);
    unreadable.invalidActionInstanceIDs = {QUuid::createUuid()};
    struct Row {
        const char* label;
        OpenedRecipe recipe;
        QString source, steps, compatibility;
    };
    // Steps counts the pipeline's actions and nothing else: the row with an unknown ID has an
    // empty pipeline and still expects "0".
    const Row rows[] = {
        {"built-in", opened(builtIn), "Built-in", QString::number(builtIn.pipeline.actions.size()),
         "Compatible"},
        {"user, no steps", opened(user), "User Library", "0", "Compatible"},
        {"migrated from schema 0", migrated, "User Library", "0", "Compatible after migration"},
        {"an unknown step kind", unknown, "User Library", "0", "Partially compatible"},
        {"unreadable settings", unreadable, "User Library", "0", "Partially compatible"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        QStringList labels;
        for (const auto& pair : ui::recipeDetailRows(row.recipe))
            labels << pair.first;
        // Compared as a list, so the order of the rows is fixed as well as their names.
        EXPECT_EQ(labels, (QStringList{"Source", "Created", "Modified", "Schema", "Steps", "Compatibility"}));
        EXPECT_EQ(rowValue(row.recipe, "Source"), row.source);
        EXPECT_EQ(rowValue(row.recipe, "Schema"), QStringLiteral("1"));
        EXPECT_EQ(rowValue(row.recipe, "Steps"), row.steps);
        EXPECT_EQ(rowValue(row.recipe, "Compatibility"), row.compatibility);
    }
    // The built-in catalogue's date, without a time for its creation.
    const QDate date = BuiltInRecipes::date().toLocalTime().date();
    EXPECT_EQ(rowValue(opened(builtIn), "Created"), QLocale().toString(date, QStringLiteral("MMM d, yyyy")));
    // The time is not spelled out; Modified has to begin with the text of Created, followed by "
    // at ".
    EXPECT_TRUE(
        rowValue(opened(builtIn), "Modified").startsWith(rowValue(opened(builtIn), "Created") + " at "));
}

TEST(RecipeDetailRows, AStepOfAnUnknownKindIsNamedNotHidden) {
    ActionInstance step = makeStep("rename");
    // The part after the last dot names the step: "com.example.sharpen" gives "sharpen". "..."
    // leaves nothing after its last dot, so the brackets go too.
    for (const auto& [identifier, line] : std::initializer_list<std::pair<const char*, const char*>>{
             {"com.example.sharpen", "Unsupported step (sharpen)"},
             {"com.harvik.quorvelle.action.sharpen-image", "Unsupported step (sharpen-image)"},
             {"...", "Unsupported step"},
         }) {
        step.definitionID = QString::fromUtf8(identifier);
        EXPECT_EQ(ui::recipeDetailStepLine(step), (ui::RecipeDetailStepLine{QString::fromUtf8(line), false}))
            << identifier;
    }
    const ActionInstance rename = makeStep("rename");
    const AnyActionDefinition* definition = AnyActionDefinition::lookup(rename.definitionID);
    // Built from the definition itself, so a reworded name or summary does not break the test,
    // while a change to the "name: summary" form does.
    EXPECT_EQ(ui::recipeDetailStepLine(rename).text,
              definition->displayName + QStringLiteral(": ") + definition->summaryText(rename.parameterData));
}

TEST(RecipeDetailView, ShowsEveryStepAndScrollsWhatDoesNotFit) {
    // Two steps here and forty below make the 42 rows expected later. Odd indexes are turned off,
    // so half of the forty test that such steps are still listed.
    std::vector<ActionInstance> steps{makeStep("resize-image"), test::unknownStep()};
    for (int index = 0; index < 40; ++index)
        steps.push_back(makeStep("rename", std::nullopt, index % 2 == 0));
    OpenedRecipe recipe = opened(test::makeRecipe(QStringLiteral("Long"), steps));
    // Set by hand, because opened() fills in nothing but the Recipe.
    recipe.unknownActionIDs = {steps[1].definitionID};
    for (int index = 0; index < 20; ++index)
        recipe.warnings.push_back({QStringLiteral("Warning %1").arg(index)});
    ui::RecipeDetailView view(recipe);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    EXPECT_EQ(view.size(), ui::RecipeDetailView::sheetSize);
    EXPECT_EQ(view.findChild<QLabel*>(QStringLiteral("detailDescription")), nullptr) << "no description";

    const QList<QWidget*> rows = view.findChildren<QWidget*>(QStringLiteral("detailStep"));
    // An assertion, since the code below indexes this list up to row 41.
    ASSERT_EQ(rows.size(), 42) << "turned-off steps are listed too";
    EXPECT_EQ(rows[1]->findChild<QLabel*>(QStringLiteral("detailStepNumber"))->text(), QStringLiteral("2."));
    auto* unsupported = rows[1]->findChild<QLabel*>(QStringLiteral("detailStepText"));
    EXPECT_EQ(unsupported->text(), QStringLiteral("Unsupported step (sharpen)"));
    EXPECT_TRUE(test::hasTone(*unsupported, ui::Tone::warning));
    EXPECT_EQ(view.findChildren<QLabel*>(QStringLiteral("compatibilityWarning")).size(), 20);

    // The numbers end in one column and the texts start in one, "10." and on included.
    const auto textStart = [&](int row) {
        const auto* text = rows[row]->findChild<QLabel*>(QStringLiteral("detailStepText"));
        return text->mapTo(&view, QPoint(0, 0)).x();
    };
    const auto numberEnd = [&](int row) {
        const auto* number = rows[row]->findChild<QLabel*>(QStringLiteral("detailStepNumber"));
        // Measures the drawn text rather than the label: the label's rectangle could line up while
        // the digits inside it did not.
        const QRect drawn = number->fontMetrics().boundingRect(number->contentsRect(),
                                                               int(number->alignment()), number->text());
        return number->mapTo(&view, drawn.topRight()).x();
    };
    // Rows 8, 9 and 41 read "9.", "10." and "42.": the last single digit, the first number with
    // two, and the end of the list.
    for (const int row : {8, 9, 41}) {
        SCOPED_TRACE(row + 1);
        EXPECT_EQ(textStart(row), textStart(0));
        EXPECT_NEAR(numberEnd(row), numberEnd(0), 1);
    }

    // Inside the fixed size: the list scrolls and Done stays on the sheet.
    auto* scroll = view.findChild<QScrollArea*>(QStringLiteral("detailSteps"));
    // Content taller than the viewport is what gives the list something to scroll.
    EXPECT_GT(scroll->widget()->height(), scroll->viewport()->height());
    auto* done = view.findChild<QPushButton*>(QStringLiteral("done"));
    // Maps the button's bottom edge into the sheet's coordinates; beyond the sheet's height it
    // would be cut off.
    EXPECT_LE(done->mapTo(&view, QPoint(0, done->height())).y(), view.height());
    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_FALSE(view.isVisible());
}

} // namespace
} // namespace quorvelle
