/*
 * Checks how a Recipe becomes document text and comes back, along with the helpers that describe
 * one: its line of steps, its tool names and its strict UTC dates. The document tests encode a
 * sample Recipe, parse the bytes as JSON and look at single members, and two of them read the JSON
 * back to compare it with the Recipe they started from. The tests share no state, so they can run
 * in any order.
 */
#include "RecipeSamples.h"
#include "core/steps/AnyActionDefinition.h"
#include "core/steps/ConvertParameters.h"
#include "recipes/IsoDate.h"
#include "recipes/Recipe.h"
#include "recipes/RecipeSummary.h"

#include <QJsonArray>
#include <QSet>
#include <gtest/gtest.h>

namespace quorvelle {
namespace {

using test::sampleRecipe;
using test::utc;

// Goes through the encoded bytes and parses them again, so tests see what really reaches the text.
// A failed parse or a missing member gives an empty object rather than an error, and the member
// checks that follow then fail.
QJsonObject writtenRecipe(const Recipe& recipe) {
    return QJsonDocument::fromJson(encodeRecipeDocument(recipe)).object().value("recipe").toObject();
}

TEST(RecipeDocument, WritesTheEnvelopeAndOptionalMembersOnlyWhenPresent) {
    Recipe recipe = sampleRecipe();
    const QJsonObject top = QJsonDocument::fromJson(encodeRecipeDocument(recipe)).object();
    EXPECT_EQ(top.value("format").toString(), "com.harvik.quorvelle.recipe");
    EXPECT_EQ(top.value("schemaVersion"), QJsonValue(1));
    EXPECT_EQ(top.value("recipe").toObject().keys(),
              (QStringList{"createdAt", "id", "name", "pipeline", "updatedAt"}));
    EXPECT_EQ(top.value("recipe").toObject().value("createdAt").toString(), "2026-01-01T00:00:00Z");

    // Assigning a null QString still fills the optional, so the member must be written. It comes
    // back as an empty string, and since QString treats null and empty as equal, the round trip
    // below can still match.
    recipe.summary = QString();
    recipe.preferredOutputPolicy = OutputPolicy{OutputPolicy::CollisionBehavior::addNumber, false, "Out"};
    const QJsonObject full = writtenRecipe(recipe);
    EXPECT_EQ(full.value("summary"), QJsonValue(QString(""))); // an empty description is still written
    EXPECT_EQ(full.value("preferredOutputPolicy").toObject().value("collisionBehavior").toString(),
              "addNumber");
    EXPECT_EQ(
        RecipeDocument::fromJson(QJsonDocument::fromJson(encodeRecipeDocument(recipe)).object())->recipe,
        recipe);
}

TEST(RecipeDocument, SameRecipeGivesSameSortedPrettyBytes) {
    Recipe recipe = sampleRecipe();
    recipe.summary = "Smaller files";
    const QByteArray first = encodeRecipeDocument(recipe);
    EXPECT_EQ(first, encodeRecipeDocument(recipe));
    EXPECT_TRUE(first.contains('\n'));
    // Members come out sorted at every level.
    EXPECT_LT(first.indexOf("\"format\""), first.indexOf("\"recipe\""));
    EXPECT_LT(first.indexOf("\"recipe\""), first.indexOf("\"schemaVersion\""));
    EXPECT_LT(first.indexOf("\"definitionID\""), first.indexOf("\"isEnabled\""));
    EXPECT_LT(first.indexOf("\"parameterData\""), first.indexOf("\"parameterVersion\""));
}

TEST(RecipeDocument, FractionalSecondsAreDroppedSoTheReadBackDiffers) {
    Recipe recipe = sampleRecipe();
    recipe.updatedAt = utc(1767225600).addMSecs(750);
    // -10 s less 250 ms is -10.25 s. Rounding down gives -11 s, which is 23:59:49; cutting towards
    // zero would give -10 s and 23:59:50.
    recipe.createdAt = utc(-10).addMSecs(-250); // before 1970 the fraction still rounds down
    const QJsonObject written = writtenRecipe(recipe);
    EXPECT_EQ(written.value("updatedAt").toString(), "2026-01-01T00:00:00Z");
    EXPECT_EQ(written.value("createdAt").toString(), "1969-12-31T23:59:49Z");
    const auto back = Recipe::fromJson(written);
    ASSERT_TRUE(back);
    EXPECT_NE(*back, recipe);
    // With whole seconds in both fields the Recipe read back is equal, so the fractions were the
    // only loss.
    recipe.updatedAt = utc(1767225600);
    recipe.createdAt = utc(-11);
    EXPECT_EQ(*back, recipe);
}

TEST(RecipeDocument, EqualityAndHashCoverEveryField) {
    const Recipe base = sampleRecipe();
    // Every entry alters one thing in a fresh copy of the sample, so a field that equality or the
    // hash ignores fails under its own label. The millisecond entry matters because the text drops
    // fractions while equality must not.
    const std::vector<std::pair<const char*, std::function<void(Recipe&)>>> changes{
        {"step switched off", [](Recipe& r) { r.pipeline.actions[0].isEnabled = false; }},
        {"updatedAt", [](Recipe& r) { r.updatedAt = r.updatedAt.addSecs(1); }},
        {"updatedAt by a millisecond", [](Recipe& r) { r.updatedAt = r.updatedAt.addMSecs(1); }},
        {"empty description vs none", [](Recipe& r) { r.summary = QString(""); }},
        {"step bytes", [](Recipe& r) { r.pipeline.actions[1].parameterData += ' '; }},
        {"policy", [](Recipe& r) { r.preferredOutputPolicy = OutputPolicy{}; }},
        {"name", [](Recipe& r) { r.name += "!"; }},
    };
    for (const auto& [label, change] : changes) {
        Recipe changed = base;
        change(changed);
        EXPECT_NE(changed, base) << label;
        EXPECT_NE(qHash(changed), qHash(base)) << label;
    }
    Recipe sameInstant = base;
    sameInstant.createdAt = base.createdAt.toOffsetFromUtc(3600); // same instant in another zone
    EXPECT_EQ(sameInstant, base);
    EXPECT_EQ(qHash(Recipe(base)), qHash(base));
}

TEST(StepSummaryLine, JoinsTheEnabledStepsOfKnownKinds) {
    const QString convertKind = "com.harvik.quorvelle.action.convert-image";
    const QByteArray convertData = *ConvertParameters{}.encodedData();
    const ActionInstance resize = test::sampleStep();
    const ActionInstance convert = test::sampleStep(convertData, true, convertKind);
    const ActionInstance off = test::sampleStep(convertData, false, convertKind);
    const ActionInstance unknown = test::sampleStep("{}", true, "com.harvik.quorvelle.action.nope");
    const QString resizeText =
        AnyActionDefinition::lookup(test::resizeKind)->summaryText(resize.parameterData);
    const QString convertText = AnyActionDefinition::lookup(convertKind)->summaryText(convertData);
    ASSERT_FALSE(resizeText.isEmpty());
    // Of the four steps, one is switched off and one has no known definition, so resize and
    // convert remain, in pipeline order. A skipped step must not leave a separator behind.
    EXPECT_EQ(stepSummaryLine(Pipeline{{resize, off, unknown, convert}}),
              resizeText + QString::fromUtf8(" \u00B7 ") + convertText);
    EXPECT_EQ(stepSummaryLine(Pipeline{{unknown}}), "");
    EXPECT_EQ(stepSummaryLine(Pipeline{}), "");
}

TEST(RequiredToolNames, NamesEveryStepsToolsSortedCapitalsFirst) {
    ConvertParameters jpeg;
    jpeg.format = OutputImageFormat::jpeg;
    const Pipeline pipeline{
        {test::sampleStep(*jpeg.encodedData(), false, "com.harvik.quorvelle.action.convert-image"),
         test::sampleStep(), test::sampleStep("{}", true, "com.harvik.quorvelle.action.nope")}};
    // MozJPEG is expected although the JPEG convert step is switched off, so the enabled flag does
    // not filter tools the way it filters the summary line. The step of unknown kind adds no name.
    EXPECT_EQ(sortedRequiredToolNames(pipeline), (QStringList{"ImageMagick", "MozJPEG"}));
    EXPECT_TRUE(requiredToolNames(Pipeline{}).empty());
}

TEST(IsoDate, ReadsOnlyTheStrictUtcForm) {
    EXPECT_EQ(isoDateFromText("2026-01-01T00:00:00Z"), utc(1767225600));
    EXPECT_EQ(isoDateFromText("2024-02-29T23:59:59Z"), utc(1709251199));
    // The last text has the right length, 20 characters, but a sign where a digit belongs, which a
    // lenient number parser would accept. 30 February and second 60 have the right shape too, so
    // the values need checking as well as the form.
    for (const char* text :
         {"2026-01-01T00:00:00.5Z", "2026-01-01T00:00:00", "2026-01-01T00:00:00+00:00",
          "2026-01-01t00:00:00Z", "2026-01-01 00:00:00Z", "2026-02-30T00:00:00Z", "2026-01-01T24:00:00Z",
          "2026-01-01T00:00:60Z", "2026-1-01T00:00:00Z", " 2026-01-01T00:00:00Z", "", "+026-01-01T00:00:00Z"})
        EXPECT_FALSE(isoDateFromText(text)) << text;
    // Digits of other scripts are not ASCII digits.
    EXPECT_FALSE(isoDateFromText(QString::fromUtf8("٢٠٢٦-01-01T00:00:00Z")));
}

} // namespace
} // namespace quorvelle
