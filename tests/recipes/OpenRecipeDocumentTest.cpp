/*
 * Tests how openRecipeDocument reads a recipe file: which bytes it refuses and with what error,
 * and what it keeps and warns about when it opens one. Most inputs start as a valid sample
 * document in JSON form, get one change through the helpers below and are turned back into bytes.
 * The order of the reader's checks shows in the results: size comes first, then JSON and format,
 * schema version, migration, decoding and limits. The migration functions are also called directly
 * at the end.
 */
#include "RecipeSamples.h"
#include "recipes/OpenedRecipe.h"
#include "recipes/RecipeMigration.h"

#include <QJsonArray>
#include <functional>
#include <gtest/gtest.h>

namespace quorvelle {
namespace {

using test::bytesOf;
using test::documentJson;
using test::sampleRecipe;

// Edits the first step object of a document.
QJsonObject withFirstStep(QJsonObject document, const std::function<void(QJsonObject&)>& edit) {
    // Qt's JSON objects are values, so toObject and toArray hand out copies. The edit has to be
    // written back level by level from the inside out, or the document would stay unchanged. The
    // document must have at least one step.
    QJsonObject recipe = document["recipe"].toObject();
    QJsonObject pipeline = recipe["pipeline"].toObject();
    QJsonArray actions = pipeline["actions"].toArray();
    QJsonObject step = actions[0].toObject();
    edit(step);
    actions[0] = step;
    pipeline["actions"] = actions;
    recipe["pipeline"] = pipeline;
    document["recipe"] = recipe;
    return document;
}

QJsonObject withRecipeMember(QJsonObject document, const QString& key, const QJsonValue& value) {
    QJsonObject recipe = document["recipe"].toObject();
    // Undefined means that the member is removed, which is how the cases express a missing key. A
    // JSON null is a different thing and is stored as a value.
    if (value.isUndefined())
        recipe.remove(key);
    else
        recipe[key] = value;
    document["recipe"] = recipe;
    return document;
}

QJsonObject withTop(QJsonObject document, const QString& key, const QJsonValue& value) {
    // Follows the same convention as withRecipeMember, for members beside the recipe such as
    // format and schemaVersion.
    if (value.isUndefined())
        document.remove(key);
    else
        document[key] = value;
    return document;
}

QString repeated(const QString& unit, int count) {
    return unit.repeated(count);
}

// One broken document and the exact error it must give. The bytes come from a function, so a large
// input is built when its case runs and not while the list is put together.
struct HostileCase {
    const char* name;
    std::function<QByteArray()> bytes;
    RecipeOpenError expected;
};

// Decoding failures carry no detail, whatever member was at fault, so one value serves all of
// those cases.
const RecipeOpenError decodingError = RecipeOpenError::corrupt({});
// Covers a version that is text, negative, fractional, missing or too large to be a version, such
// as 1e300. Version 2 is well formed and gives requiresNewerQuorvelle(2) instead.
const RecipeOpenError badVersion = RecipeOpenError::corrupt("Missing or invalid schema version");

std::vector<HostileCase> hostileCases() {
    // The functions in the list capture this object and its bytes by copy, because they are called
    // after this function has returned. Each case changes its own copy, so one cannot disturb
    // another.
    const QJsonObject valid = documentJson(sampleRecipe());
    // The invalid UTF-8 case replaces the words Web Images in these bytes, so the sample has to
    // contain that text; otherwise the document would stay valid and open.
    const QByteArray validBytes = bytesOf(valid);
    return {
        {"empty file", [] { return QByteArray(); }, RecipeOpenError::notARecipe()},
        {"JSON array", [] { return QByteArray("[1,2]"); }, RecipeOpenError::notARecipe()},
        {"single value", [] { return QByteArray("\"com.harvik.quorvelle.recipe\""); },
         RecipeOpenError::notARecipe()},
        {"empty object", [] { return QByteArray("{}"); }, RecipeOpenError::notARecipe()},
        {"truncated", [=] { return validBytes.left(validBytes.size() / 2); }, RecipeOpenError::notARecipe()},
        {"binary garbage", [] { return QByteArray("\x89PNG\r\n\x1a\n\0\0", 10); },
         RecipeOpenError::notARecipe()},
        {"invalid UTF-8 in a string",
         [=] { return QByteArray(validBytes).replace("Web Images", "Web \xff\xfe"); },
         RecipeOpenError::notARecipe()},
        {"format in other letter case",
         [=] { return bytesOf(withTop(valid, "format", "com.harvik.Quorvelle.recipe")); },
         RecipeOpenError::notARecipe()},
        {"format missing", [=] { return bytesOf(withTop(valid, "format", QJsonValue::Undefined)); },
         RecipeOpenError::notARecipe()},
        {"format not a string", [=] { return bytesOf(withTop(valid, "format", 1)); },
         RecipeOpenError::notARecipe()},
        {"deep nesting",
         [] {
             // The brackets are balanced and the format is right, so it is the depth that makes
             // the parser give up. At roughly 400,000 bytes the input stays below the size limit,
             // which would otherwise answer first with tooLarge.
             return "{\"format\":\"com.harvik.quorvelle.recipe\",\"x\":" + QByteArray(200000, '[') +
                    QByteArray(200000, ']') + "}";
         },
         RecipeOpenError::notARecipe()},
        {"schema version as text", [=] { return bytesOf(withTop(valid, "schemaVersion", "1")); }, badVersion},
        {"schema version negative", [=] { return bytesOf(withTop(valid, "schemaVersion", -1)); }, badVersion},
        {"schema version fractional", [=] { return bytesOf(withTop(valid, "schemaVersion", 1.5)); },
         badVersion},
        {"schema version huge", [=] { return bytesOf(withTop(valid, "schemaVersion", 1e300)); }, badVersion},
        {"schema version missing",
         [=] { return bytesOf(withTop(valid, "schemaVersion", QJsonValue::Undefined)); }, badVersion},
        {"newer schema", [=] { return bytesOf(withTop(valid, "schemaVersion", 2)); },
         RecipeOpenError::requiresNewerQuorvelle(2)},
        {"version 0 without recipe",
         [=] {
             // Marked as version 0, so migration runs before decoding and is the first to miss the
             // recipe. The error therefore names the migration.
             return bytesOf(withTop(withTop(valid, "schemaVersion", 0), "recipe", QJsonValue::Undefined));
         },
         RecipeOpenError::corrupt("Migration from version 0 failed")},
        {"version 0 with a step that is not an object",
         [=] {
             // The array holds the number 1 where a step object belongs, which the migration
             // refuses instead of skipping.
             QJsonObject document = withTop(valid, "schemaVersion", 0);
             return bytesOf(withRecipeMember(document, "pipeline", QJsonObject{{"actions", QJsonArray{1}}}));
         },
         RecipeOpenError::corrupt("Migration from version 0 failed")},
        {"version 1 step with parameters only",
         [=] {
             // Gives the step the version 0 layout while the document still says version 1.
             // Migration is chosen by version and not by shape, so the old key is not picked up
             // and decoding fails. The right side of the assignment is evaluated first, so the old
             // member is gone before the new one is added.
             return bytesOf(withFirstStep(
                 valid, [](QJsonObject& step) { step["parameters"] = step.take("parameterData"); }));
         },
         decodingError},
        {"fractional seconds",
         [=] { return bytesOf(withRecipeMember(valid, "createdAt", "2026-01-01T00:00:00.5Z")); },
         decodingError},
        {"malformed UUID", [=] { return bytesOf(withRecipeMember(valid, "id", "9DF9A0A4-32F5-4E44-9E41")); },
         decodingError},
        {"braced UUID",
         [=] { return bytesOf(withRecipeMember(valid, "id", "{9DF9A0A4-32F5-4E44-9E41-000000000001}")); },
         decodingError},
        {"unpadded Base64",
         [=] { return bytesOf(withFirstStep(valid, [](QJsonObject& s) { s["parameterData"] = "e30"; })); },
         decodingError},
        {"Base64 outside the alphabet",
         [=] { return bytesOf(withFirstStep(valid, [](QJsonObject& s) { s["parameterData"] = "e3-_"; })); },
         decodingError},
        {"name not a string", [=] { return bytesOf(withRecipeMember(valid, "name", 7)); }, decodingError},
        {"name missing", [=] { return bytesOf(withRecipeMember(valid, "name", QJsonValue::Undefined)); },
         decodingError},
        {"description not a string",
         [=] { return bytesOf(withRecipeMember(valid, "summary", QJsonValue::Null)); }, decodingError},
        {"pipeline as array", [=] { return bytesOf(withRecipeMember(valid, "pipeline", QJsonArray{})); },
         decodingError},
        {"recipe as string", [=] { return bytesOf(withTop(valid, "recipe", "x")); }, decodingError},
        {"isEnabled as text",
         [=] { return bytesOf(withFirstStep(valid, [](QJsonObject& s) { s["isEnabled"] = "true"; })); },
         decodingError},
        {"parameterVersion fractional",
         [=] { return bytesOf(withFirstStep(valid, [](QJsonObject& s) { s["parameterVersion"] = 1.5; })); },
         decodingError},
        {"unknown collision behaviour",
         [=] {
             // The other two members are present and well typed, which leaves the unknown
             // collision behaviour as the reason for the failure.
             return bytesOf(withRecipeMember(valid, "preferredOutputPolicy",
                                             QJsonObject{{"collisionBehavior", "replace"},
                                                         {"keepOriginals", true},
                                                         {"outputFolderName", "Out"}}));
         },
         decodingError},
        {"blank name", [=] { return bytesOf(withRecipeMember(valid, "name", " \t\n ")); },
         RecipeOpenError::corrupt("The Recipe has no name")},
        {"name over the limit counting surrounding spaces",
         [=] { return bytesOf(withRecipeMember(valid, "name", " " + repeated("a", 200) + " ")); },
         RecipeOpenError::limitExceeded("Name longer than 200 characters")},
        {"description over the limit",
         [=] { return bytesOf(withRecipeMember(valid, "summary", repeated("d", 2001))); },
         RecipeOpenError::limitExceeded("Description longer than 2000 characters")},
        {"too many steps", [=] { return bytesOf(documentJson(sampleRecipe("Many", 101))); },
         RecipeOpenError::limitExceeded("More than 100 steps")},
        {"step settings over the limit",
         [=] {
             // One byte over the limit of 65536. It is set on the second step, so checking just
             // the first would not be enough.
             Recipe recipe = sampleRecipe();
             recipe.pipeline.actions[1].parameterData = QByteArray(65537, 'x');
             return bytesOf(documentJson(recipe));
         },
         RecipeOpenError::limitExceeded("A step's settings exceed 65536 bytes")},
    };
}

TEST(OpenRecipeDocument, HostileDocumentsGiveOneClearError) {
    // The first document that opens ends the test, since there is no error to compare. The case's
    // name is added to the message because the loop sets no trace.
    for (const HostileCase& item : hostileCases()) {
        const auto opened = openRecipeDocument(item.bytes());
        ASSERT_FALSE(opened) << item.name;
        EXPECT_EQ(opened.error(), item.expected)
            << item.name << ": " << opened.error().message().toStdString();
    }
}

TEST(OpenRecipeDocument, ValuesAtTheLimitsOpen) {
    // The counterpart of the limit cases above, with 100 steps where 101 are refused. Each family
    // emoji is three emoji of two code units and two joiners, so 8 units, and the name is 1600
    // units long. It opens because the limit counts characters as a person sees them.
    Recipe recipe = sampleRecipe(QString(), 100);
    // 200 user-perceived characters, each several code units long (a family emoji joined by ZWJ).
    recipe.name =
        QString::fromUtf8("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7")
            .repeated(200);
    recipe.summary = QString("e\u0301").repeated(2000); // 2000 characters of 4000 code units
    // Exactly the allowed size, on the last step, so the limit itself is still accepted.
    recipe.pipeline.actions[99].parameterData = QByteArray(65536, 'x');
    const auto opened = openRecipeDocument(bytesOf(documentJson(recipe)));
    ASSERT_TRUE(opened) << opened.error().message().toStdString();
    // The accents are stored as separate code points, so this would also fail if the reader
    // composed or shortened the text.
    EXPECT_EQ(opened->recipe, recipe);
    // No value here means that the document was already in the current format.
    EXPECT_FALSE(opened->migratedFromVersion);
    // Within the size limit, yet not settings the resize step can read.
    EXPECT_EQ(opened->invalidActionInstanceIDs, std::vector<QUuid>{recipe.pipeline.actions[99].id});
}

TEST(OpenRecipeDocument, DuplicateStepIdsOpenWithEveryStepKept) {
    Recipe recipe = sampleRecipe();
    // Step ids are not guaranteed to be unique in an opened recipe, so code that looks a step up
    // by id may find more than one.
    recipe.pipeline.actions[1].id = recipe.pipeline.actions[0].id;
    const auto opened = openRecipeDocument(bytesOf(documentJson(recipe)));
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->recipe, recipe);
}

TEST(OpenRecipeDocument, StepsThatCannotRunAreKeptAndReportedInOrder) {
    // Starts with no steps, and the list below then fixes both their kinds and their order.
    Recipe recipe = sampleRecipe("Mixed", 0);
    const QString future = "com.harvik.quorvelle.action.from-the-future";
    recipe.pipeline.actions = {
        test::sampleStep(QByteArray("{}"), true, future),
        test::sampleStep(),                                // fine
        test::sampleStep(QByteArray("not json")),          // a known kind, unreadable settings
        test::sampleStep(QByteArray("{}"), false, future), // switched off, reported all the same
    };
    QJsonObject document = documentJson(recipe, 0); // migrated too, so its warning comes last
    const auto opened = openRecipeDocument(bytesOf(document));
    ASSERT_TRUE(opened) << opened.error().message().toStdString();
    EXPECT_EQ(opened->recipe, recipe); // nothing dropped or changed
    // Holds one entry per step and not per kind, so the same identifier appears twice.
    EXPECT_EQ(opened->unknownActionIDs, (std::vector<QString>{future, future}));
    // The steps of unknown kind are not listed here, as there is nothing to read their settings
    // with.
    EXPECT_EQ(opened->invalidActionInstanceIDs, std::vector<QUuid>{recipe.pipeline.actions[2].id});
    const QString unknown = QStringLiteral("This Recipe has a step this version doesn't know "
                                           "(from-the-future). It will be kept but never runs.");
    // The warnings follow the order of the steps and are not grouped by type: first step, third
    // step, fourth step, then the migration. The second step is fine and adds none.
    const std::vector<RecipeCompatibilityWarning> expected{
        {unknown},
        {QString::fromUtf8(
            "The settings of one \u201CResize Image\u201D step couldn't be read. It will be kept but "
            "never runs.")},
        {unknown},
        {"This Recipe was updated from an older format (version 0). The original file was not changed."},
    };
    EXPECT_EQ(opened->warnings, expected);
}

// An unknown kind is named by the last part of its identifier, never by the identifier itself.
TEST(OpenRecipeDocument, AnUnknownStepIsNamedAsAPersonReadsIt) {
    // The name is the last part between dots that is not empty, so a trailing dot is skipped and
    // dots alone leave no name and no brackets. Long names are cut to 39 characters plus an
    // ellipsis: in the %2 case that is 2 for %2, 3 replaced controls and 34 x. The %2 has to come
    // out as written, so it must not be treated as a placeholder when the sentence is put
    // together.
    const struct {
        QString definitionID;
        QString named;
    } cases[] = {
        {"com.harvik.quorvelle.action.sharpen-image", "a step this version doesn't know (sharpen-image)"},
        {"org.example.filters.Blur", "a step this version doesn't know (Blur)"},
        {"sharpen", "a step this version doesn't know (sharpen)"},
        {"com.example.sharpen.", "a step this version doesn't know (sharpen)"},
        {"...", "a step this version doesn't know"},
        {QString(60, u'x'), "a step this version doesn't know (" + QString(39, u'x') + "\u2026)"},
        // Controls from the file are shown, not obeyed: none reverses the sentence around the name.
        {"com.evil.%1.%2" + QString(3, QChar(0x202E)) + QString(100, u'x'),
         "a step this version doesn't know (%2" + QString(3, QChar::ReplacementCharacter) +
             QString(34, u'x') + "\u2026)"},
        {"com.evil.line\nbreak", "a step this version doesn't know (line\u240Abreak)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.definitionID.toStdString());
        Recipe recipe = sampleRecipe("Odd");
        recipe.pipeline.actions = {test::sampleStep(QByteArray("{}"), true, c.definitionID)};
        const auto opened = openRecipeDocument(bytesOf(documentJson(recipe)));
        ASSERT_TRUE(opened) << opened.error().message().toStdString();
        // Has to end the test on a mismatch because the next check reads the first warning.
        ASSERT_EQ(opened->warnings.size(), 1u);
        EXPECT_EQ(opened->warnings[0].message,
                  "This Recipe has " + c.named + ". It will be kept but never runs.");
    }
}

TEST(OpenRecipeDocument, SizeLimitIsExactAndNeedsNoParse) {
    QByteArray bytes = bytesOf(documentJson(sampleRecipe()));
    // JSON allows spaces after the document, so padding changes the size and not the content.
    bytes.append(QByteArray(largestRecipeDocumentBytes - bytes.size(), ' '));
    // Pins the limit as a number and confirms that the padding reached it exactly, which the next
    // two checks rely on.
    ASSERT_EQ(bytes.size(), 2097152);
    EXPECT_TRUE(openRecipeDocument(bytes));
    // One byte more, and the same valid document is refused.
    bytes.append(' ');
    EXPECT_EQ(openRecipeDocument(bytes).error(), RecipeOpenError::tooLarge());
    // Not JSON at all, yet too large is what is reported.
    EXPECT_EQ(openRecipeDocument(QByteArray(largestRecipeDocumentBytes + 1, '\xff')).error(),
              RecipeOpenError::tooLarge());
}

TEST(OpenRecipeDocument, UnknownMembersAreIgnoredAtEveryLevel) {
    QJsonObject document = documentJson(sampleRecipe());
    // Adds an unknown member beside the recipe, inside it and inside a step. None may stop the
    // file from opening, so later additions within the same schema version stay readable.
    document["futureTop"] = 1;
    document = withRecipeMember(document, "futureRecipe", QJsonArray{1});
    document = withFirstStep(document, [](QJsonObject& s) { s["futureStep"] = QJsonObject{}; });
    EXPECT_TRUE(openRecipeDocument(bytesOf(document)));
}

TEST(OpenRecipeDocument, MessagesAreTheUserSentences) {
    // These sentences are compared word for word. A detail, where there is one, follows in
    // brackets, and an empty detail leaves no empty brackets behind. The schema version 7 is kept
    // in the error but does not appear in its text.
    EXPECT_EQ(RecipeOpenError::tooLarge().message(), "The file is too large to be a Quorvelle Recipe.");
    EXPECT_EQ(RecipeOpenError::notARecipe().message(), "This is not a Quorvelle Recipe.");
    EXPECT_EQ(RecipeOpenError::requiresNewerQuorvelle(7).message(),
              "This Recipe was created by a newer version of Quorvelle and cannot be edited safely.");
    // A Recipe that names no reason of its own says no more than that: no type name reaches the user.
    EXPECT_EQ(RecipeOpenError::corrupt({}).message(), "This Recipe is damaged or incomplete.");
    EXPECT_EQ(RecipeOpenError::corrupt("Missing or invalid schema version").message(),
              "This Recipe is damaged or incomplete. (Missing or invalid schema version)");
    EXPECT_EQ(RecipeOpenError::notAFile().message(), "This isn't a file.");
    EXPECT_EQ(RecipeOpenError::unreadable("Permission denied").message(),
              "The file could not be read. (Permission denied)");
    EXPECT_EQ(RecipeOpenError::limitExceeded("More than 100 steps").message(),
              "This Recipe exceeds a safety limit. (More than 100 steps)");
}

TEST(RecipeMigration, VersionZeroStepsMoveTheirParametersAndSaySo) {
    Recipe recipe = sampleRecipe();
    // Settings need not name all of their members. The bytes are expected back unchanged, without
    // defaults filled in.
    recipe.pipeline.actions[0].parameterData = R"({"mode":"fitWithin"})";
    QJsonObject document = documentJson(recipe, 0);
    document = withFirstStep(document, [](QJsonObject& s) {
        // The good value has to be copied before the next line overwrites it. AAAA is valid Base64
        // for other bytes, so the recipe would open but compare unequal if the migration kept it.
        s["parameters"] = s.value("parameterData");
        s["parameterData"] = "AAAA"; // replaced by the value under "parameters"
    });
    // The second step already carries parameterData and stays as it is.
    const auto opened = openRecipeDocument(bytesOf(document));
    ASSERT_TRUE(opened) << opened.error().message().toStdString();
    EXPECT_EQ(opened->recipe, recipe);
    // Zero is a real value here and differs from having no value, which stands for no migration.
    EXPECT_EQ(opened->migratedFromVersion, 0);
    ASSERT_FALSE(opened->warnings.empty());
    // The migration's warning comes after those about steps, so it is looked for at the end and
    // not at a fixed position.
    EXPECT_EQ(opened->warnings.back().message,
              "This Recipe was updated from an older format (version 0). The original file was not changed.");
}

TEST(RecipeMigration, MigratesThroughTheListAndStopsWithoutAPath) {
    const QJsonObject document = documentJson(sampleRecipe(), 0);
    // The second argument says which version to start from, and the result carries the version it
    // arrived at.
    const auto migrated = migrateRecipeDocument(document, 0);
    ASSERT_TRUE(migrated);
    EXPECT_EQ(migrated->value("schemaVersion"), QJsonValue(1));
    // The document itself still says version 0, yet it comes back unchanged: the start version
    // passed in decides, not the member in the document.
    EXPECT_EQ(migrateRecipeDocument(document, 1), document);
    // The error repeats the version that had no path. Through openRecipeDocument a negative
    // version does not get this far, as it is refused as an invalid schema version.
    EXPECT_EQ(migrateRecipeDocument(document, -3).error(),
              (RecipeMigrationError{RecipeMigrationError::Kind::noMigrationPath, -3, {}}));
    // Called directly, the migration step tells what was missing. openRecipeDocument reports such
    // a failure just as a failed migration from version 0.
    EXPECT_EQ(RecipeMigrationV0ToV1().migrate(QJsonObject{}).error().detail, "Missing recipe object");
    // The pipeline exists but has no actions, so the search gets one level further and the detail
    // names that level.
    EXPECT_EQ(RecipeMigrationV0ToV1()
                  .migrate(QJsonObject{{"recipe", QJsonObject{{"pipeline", QJsonObject{}}}}})
                  .error()
                  .detail,
              "Missing pipeline actions");
}

} // namespace
} // namespace quorvelle
