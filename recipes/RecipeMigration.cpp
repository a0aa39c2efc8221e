/*
 * Brings an older Recipe document up to the current schema by chaining single-version steps.
 * migrateRecipeDocument finds the step whose source version equals the document's, hands it the
 * document and repeats from that step's destination version, so the version numbers decide what
 * runs next. A step checks the document's shape before it edits anything, and the first failure
 * ends the chain with its error.
 */
#include "recipes/RecipeMigration.h"

#include "recipes/Recipe.h"

#include <QJsonArray>
#include <algorithm>

namespace quorvelle {

std::expected<QJsonObject, RecipeMigrationError> RecipeMigrationV0ToV1::migrate(QJsonObject document) const {
    const auto malformed = [](const char* detail) {
        return std::unexpected(RecipeMigrationError{RecipeMigrationError::Kind::malformedDocument, 0,
                                                    QString::fromLatin1(detail)});
    };
    if (document.isEmpty() || !document.value("recipe").isObject())
        return malformed("Missing recipe object");
    QJsonObject recipe = document.value("recipe").toObject();
    const QJsonValue pipelineValue = recipe.value("pipeline");
    QJsonObject pipeline = pipelineValue.toObject();
    QJsonArray actions = pipeline.value("actions").toArray();
    // toObject and toArray turn a wrong type into an empty value, so the types are tested on the
    // JSON values themselves. An empty actions array passes, since all_of holds for no elements.
    if (recipe.isEmpty() || !pipelineValue.isObject() || pipeline.isEmpty() ||
        !pipeline.value("actions").isArray() ||
        !std::all_of(actions.cbegin(), actions.cend(),
                     [](const QJsonValue& action) { return action.isObject(); }))
        return malformed("Missing pipeline actions");

    for (qsizetype i = 0; i < actions.size(); ++i) {
        QJsonObject action = actions.at(i).toObject();
        if (action.isEmpty() || !action.contains("parameters"))
            continue;
        // When an action has both keys, the old parameters win, because insert replaces a value
        // already there.
        action.insert("parameterData", action.value("parameters"));
        action.remove("parameters");
        actions.replace(i, action);
    }
    // The objects above are copies, so each edited level goes back into its parent, innermost
    // first; otherwise the document would keep its old actions.
    pipeline.insert("actions", actions);
    recipe.insert("pipeline", pipeline);
    document.insert("recipe", recipe);
    document.insert("schemaVersion", static_cast<qint64>(destinationVersion()));
    return document;
}

const std::vector<const RecipeMigrating*>& recipeMigrations() {
    static const RecipeMigrationV0ToV1 v0ToV1;
    static const std::vector<const RecipeMigrating*> migrations{&v0ToV1};
    return migrations;
}

std::expected<QJsonObject, RecipeMigrationError> migrateRecipeDocument(QJsonObject document,
                                                                       std::int64_t fromVersion) {
    std::int64_t version = fromVersion;
    while (version < currentRecipeSchemaVersion) {
        const RecipeMigrating* step = nullptr;
        for (const RecipeMigrating* migration : recipeMigrations())
            if (migration->sourceVersion() == version) {
                step = migration;
                break;
            }
        if (!step)
            return std::unexpected(
                RecipeMigrationError{RecipeMigrationError::Kind::noMigrationPath, version, {}});
        auto migrated = step->migrate(std::move(document));
        if (!migrated)
            return migrated;
        document = std::move(*migrated);
        // Every step must end at a higher version than it starts from, or this loop would not
        // finish.
        version = step->destinationVersion();
    }
    return document;
}

} // namespace quorvelle
