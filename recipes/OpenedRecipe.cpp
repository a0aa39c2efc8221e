/*
 * Reads the bytes of a Recipe file into an OpenedRecipe, or into an error that can be put into
 * words for the user. The checks run from cheap to specific: size, JSON, format name, schema
 * version, migration of older documents, decoding, then limits. A failure in any of these refuses
 * the whole document. Steps are judged last and more gently: one that is unknown or has unreadable
 * settings stays in the Recipe and only adds a warning.
 */
#include "recipes/OpenedRecipe.h"

#include "core/steps/AnyActionDefinition.h"
#include "core/text/Graphemes.h"
#include "core/text/JsonValues.h"
#include "core/text/ShownNames.h"
#include "recipes/RecipeFileReading.h"
#include "recipes/RecipeMigration.h"

#include <QHashFunctions>
#include <QJsonDocument>

namespace quorvelle {
namespace {

// "a step this version doesn't know (sharpen-image)", or without the brackets when the identifier
// has no readable part.
QString unknownStepPhrase(const QString& definitionID) {
    const QString unknown = QStringLiteral("a step this version doesn't know");
    const QString name = unknownStepKindName(definitionID);
    return name.isEmpty() ? unknown : unknown + QStringLiteral(" (") + name + u')';
}

} // namespace

// Takes the last non-empty part between dots, so both "a.b.sharpen-image" and "a.b.sharpen-image."
// give "sharpen-image". An identifier of nothing but dots gives an empty name, which
// unknownStepPhrase() leaves out.
QString unknownStepKindName(const QString& definitionID) {
    // Counted in graphemes, so a cut never splits a visible character. A name of 41 is cut to 39
    // plus the ellipsis, 40 in all; one of exactly 40 stays whole.
    constexpr qsizetype longest = 40;
    const QString name = definitionID.section(u'.', -1, -1, QString::SectionSkipEmpty).trimmed();
    // Shown as names are: the identifier comes from the file, and its controls must not reorder or
    // break the sentence it stands in.
    return shownName(graphemeCount(name) > longest ? leftGraphemes(name, longest - 1) + u'…' : name);
}

QString RecipeOpenError::message() const {
    switch (kind) {
    case Kind::tooLarge:
        return QStringLiteral("The file is too large to be a Quorvelle Recipe.");
    case Kind::notARecipe:
        return QStringLiteral("This is not a Quorvelle Recipe.");
    case Kind::requiresNewerQuorvelle:
        return QStringLiteral(
            "This Recipe was created by a newer version of Quorvelle and cannot be edited safely.");
    // The detail is empty when the document could not be decoded into a Recipe at all; the checks
    // that know the cause supply one.
    case Kind::corrupt:
        if (detail.isEmpty())
            return QStringLiteral("This Recipe is damaged or incomplete.");
        return QStringLiteral("This Recipe is damaged or incomplete. (%1)").arg(detail);
    case Kind::limitExceeded:
        return QStringLiteral("This Recipe exceeds a safety limit. (%1)").arg(detail);
    case Kind::notAFile:
        return QStringLiteral("This isn't a file.");
    case Kind::unreadable:
        return QStringLiteral("%1 (%2)").arg(unreadableRecipeFileReason(), detail);
    }
    // The switch covers the kinds by name and has no default; this return serves a value outside
    // them.
    return {};
}

// Reports the first limit broken, in the order below. Texts are measured in graphemes, as a reader
// counts them, and step settings in bytes. A value exactly at its limit passes.
std::expected<void, RecipeOpenError> validateRecipeLimits(const Recipe& recipe) {
    // Trimming is only for this test: a name of spaces counts as missing, while the length check
    // below measures the name with its spaces.
    if (recipe.name.trimmed().isEmpty())
        return std::unexpected(RecipeOpenError::corrupt(QStringLiteral("The Recipe has no name")));
    if (graphemeCount(recipe.name) > longestRecipeName)
        return std::unexpected(RecipeOpenError::limitExceeded(
            QStringLiteral("Name longer than %1 characters").arg(longestRecipeName)));
    if (recipe.summary && graphemeCount(*recipe.summary) > longestRecipeDescription)
        return std::unexpected(RecipeOpenError::limitExceeded(
            QStringLiteral("Description longer than %1 characters").arg(longestRecipeDescription)));
    if (recipe.pipeline.actions.size() > mostRecipeSteps)
        return std::unexpected(
            RecipeOpenError::limitExceeded(QStringLiteral("More than %1 steps").arg(mostRecipeSteps)));
    for (const ActionInstance& action : recipe.pipeline.actions)
        if (action.parameterData.size() > largestStepParameterBytes)
            return std::unexpected(RecipeOpenError::limitExceeded(
                QStringLiteral("A step's settings exceed %1 bytes").arg(largestStepParameterBytes)));
    return {};
}

// The size is checked before parsing, so an oversized document costs no parsing work.
std::expected<OpenedRecipe, RecipeOpenError> openRecipeDocument(const QByteArray& bytes) {
    if (bytes.size() > largestRecipeDocumentBytes)
        return std::unexpected(RecipeOpenError::tooLarge());

    // Qt's parser refuses documents nested deeper than it can handle, so hostile nesting ends here too.
    QJsonParseError parseError;
    const QJsonDocument parsed = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError || !parsed.isObject())
        return std::unexpected(RecipeOpenError::notARecipe());
    const QJsonObject top = parsed.object();
    // The format name is tested before the version, so JSON from elsewhere is reported as not a
    // Recipe instead of as a damaged one.
    const QJsonValue format = top.value("format");
    if (top.isEmpty() || !format.isString() ||
        format.toString() != QString::fromUtf16(recipeFormatIdentifier))
        return std::unexpected(RecipeOpenError::notARecipe());

    const auto version = jsonInt64(top.value("schemaVersion"));
    if (!version || *version < 0)
        return std::unexpected(RecipeOpenError::corrupt(QStringLiteral("Missing or invalid schema version")));
    // A newer document is refused before its content is decoded, since its fields may have
    // meanings this version doesn't know.
    if (*version > currentRecipeSchemaVersion)
        return std::unexpected(RecipeOpenError::requiresNewerQuorvelle(*version));

    // Stays the original bytes when the version is current. An older document is replaced by its
    // migrated form, so both take the same path through decoding and limits below.
    QByteArray current = bytes;
    std::optional<std::int64_t> migratedFrom;
    if (*version < currentRecipeSchemaVersion) {
        auto migrated = migrateRecipeDocument(top, *version);
        if (!migrated)
            return std::unexpected(
                RecipeOpenError::corrupt(QStringLiteral("Migration from version %1 failed").arg(*version)));
        current = QJsonDocument(*migrated).toJson(QJsonDocument::Compact);
        if (current.isEmpty())
            return std::unexpected(
                RecipeOpenError::corrupt(QStringLiteral("Migration produced an unreadable document")));
        // Set only on a successful migration; the warning at the end depends on it.
        migratedFrom = *version;
    }

    auto document = RecipeDocument::fromJson(QJsonDocument::fromJson(current).object());
    if (!document)
        return std::unexpected(RecipeOpenError::corrupt({}));
    // Checked on the decoded Recipe, after any migration, so what migration adds counts toward the
    // limits too.
    if (auto limits = validateRecipeLimits(document->recipe); !limits)
        return std::unexpected(limits.error());

    OpenedRecipe opened{std::move(document->recipe), migratedFrom, {}, {}, {}};
    // Steps that cannot run are kept as they are and only reported.
    const QString keptButNeverRuns = QStringLiteral("It will be kept but never runs.");
    for (const ActionInstance& action : opened.recipe.pipeline.actions) {
        // The two failures are recorded differently: an unknown kind by its definition ID, which
        // can appear twice if two steps share it, and unreadable settings by the ID of the step
        // itself. A step gets at most one warning, because settings can only be tried once the
        // kind is known.
        const AnyActionDefinition* definition = AnyActionDefinition::lookup(action.definitionID);
        if (!definition) {
            opened.unknownActionIDs.push_back(action.definitionID);
            opened.warnings.push_back(
                {QStringLiteral("This Recipe has %1. ").arg(unknownStepPhrase(action.definitionID)) +
                 keptButNeverRuns});
        } else if (!definition->makeApplier(action.parameterData)) {
            opened.invalidActionInstanceIDs.push_back(action.id);
            opened.warnings.push_back({QStringLiteral("The settings of one “%1” step couldn't be read. ")
                                           .arg(definition->displayName) +
                                       keptButNeverRuns});
        }
    }
    // Added last, so the warnings about steps come first, in step order.
    if (migratedFrom)
        opened.warnings.push_back(
            {QStringLiteral("This Recipe was updated from an older format (version %1). "
                            "The original file was not changed.")
                 .arg(*migratedFrom)});
    return opened;
}

std::size_t qHash(const RecipeCompatibilityWarning& warning, std::size_t seed) {
    return qHash(warning.message, seed);
}

// Each result seeds the next, so the order of IDs and warnings affects the hash. Whether a
// migration happened is hashed apart from its version, which keeps a document migrated from
// version 0 distinct from one that was not migrated.
std::size_t qHash(const OpenedRecipe& opened, std::size_t seed) {
    std::size_t hash = qHash(opened.recipe, seed);
    hash = qHashMulti(hash, opened.migratedFromVersion.has_value(), opened.migratedFromVersion.value_or(0));
    for (const QString& id : opened.unknownActionIDs)
        hash = qHash(id, hash);
    for (const QUuid& id : opened.invalidActionInstanceIDs)
        hash = qHash(id, hash);
    for (const RecipeCompatibilityWarning& warning : opened.warnings)
        hash = qHash(warning, hash);
    return hash;
}

// Covers the kind, the document version and the detail, so errors of one kind with different
// details normally hash apart.
std::size_t qHash(const RecipeOpenError& error, std::size_t seed) {
    return qHashMulti(seed, static_cast<int>(error.kind), error.documentVersion, error.detail);
}

} // namespace quorvelle
