/*
 * Turns a Recipe and the envelope around it into JSON and back, and hashes both. Encoding goes
 * from encodeRecipeDocument through the envelope to the Recipe, whose pipeline and output policy
 * write themselves. Decoding goes down the same levels and gives a whole value or nothing: one bad
 * part at any level empties the result, without telling which part it was.
 */
#include "recipes/Recipe.h"

#include "core/text/JsonValues.h"
#include "recipes/IsoDate.h"

#include <QHashFunctions>
#include <QJsonDocument>

namespace quorvelle {

QJsonObject Recipe::toJson() const {
    QJsonObject object{
        {"id", uuidText(id)},
        {"name", name},
        {"createdAt", isoDateText(createdAt)},
        {"updatedAt", isoDateText(updatedAt)},
        {"pipeline", pipeline.toJson()},
    };
    // An absent optional is left out rather than written as null, because fromJson refuses a null
    // summary. A summary that is present but empty is written as "" and comes back as an empty
    // text.
    if (summary)
        object.insert("summary", *summary);
    if (preferredOutputPolicy)
        object.insert("preferredOutputPolicy", preferredOutputPolicy->toJson());
    return object;
}

std::optional<Recipe> Recipe::fromJson(const QJsonValue& value) {
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    // A missing key gives an undefined value, which is no string, so the one type check below
    // catches absent members as well.
    const QJsonValue id = object.value("id");
    const QJsonValue name = object.value("name");
    const QJsonValue createdAt = object.value("createdAt");
    const QJsonValue updatedAt = object.value("updatedAt");
    if (!id.isString() || !name.isString() || !createdAt.isString() || !updatedAt.isString())
        return std::nullopt;

    Recipe recipe;
    const auto uuid = uuidFromText(id.toString());
    const auto created = isoDateFromText(createdAt.toString());
    const auto updated = isoDateFromText(updatedAt.toString());
    auto pipeline = Pipeline::fromJson(object.value("pipeline"));
    if (!uuid || !created || !updated || !pipeline)
        return std::nullopt;
    recipe.id = *uuid;
    recipe.name = name.toString();
    recipe.createdAt = *created;
    recipe.updatedAt = *updated;
    recipe.pipeline = std::move(*pipeline);

    // Only a missing key means no summary; a key that holds null or a number fails the whole
    // Recipe.
    if (object.contains("summary")) {
        const QJsonValue summary = object.value("summary");
        if (!summary.isString())
            return std::nullopt;
        recipe.summary = summary.toString();
    }
    if (object.contains("preferredOutputPolicy")) {
        auto policy = OutputPolicy::fromJson(object.value("preferredOutputPolicy"));
        if (!policy)
            return std::nullopt;
        recipe.preferredOutputPolicy = std::move(*policy);
    }
    return recipe;
}

QJsonObject RecipeDocument::toJson() const {
    return {
        {"format", format},
        {"schemaVersion", static_cast<qint64>(schemaVersion)},
        {"recipe", recipe.toJson()},
    };
}

std::optional<RecipeDocument> RecipeDocument::fromJson(const QJsonValue& value) {
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue format = object.value("format");
    // The version only has to be an integer and the format only a string. Neither is compared here
    // with the current constants, so a result does not prove that the document is of the current
    // format.
    const auto version = jsonInt64(object.value("schemaVersion"));
    auto recipe = Recipe::fromJson(object.value("recipe"));
    if (!format.isString() || !version || !recipe)
        return std::nullopt;
    return RecipeDocument{format.toString(), *version, std::move(*recipe)};
}

QByteArray encodeRecipeDocument(const Recipe& recipe) {
    // The envelope is built afresh with the current version, whatever version the Recipe was once
    // read from.
    const RecipeDocument document{QString::fromUtf16(recipeFormatIdentifier), currentRecipeSchemaVersion,
                                  recipe};
    // QJsonObject keeps its keys sorted, so the indented form is stable byte for byte.
    return QJsonDocument(document.toJson()).toJson(QJsonDocument::Indented);
}

std::size_t qHash(const Recipe& recipe, std::size_t seed) {
    // Whether there is a summary is hashed apart from its text: value_or makes none and "" look
    // alike, while operator== tells them apart.
    std::size_t hash = qHashMulti(seed, recipe.id, recipe.name, recipe.summary.has_value(),
                                  recipe.summary.value_or(QString()), recipe.createdAt, recipe.updatedAt);
    hash = qHash(recipe.pipeline, hash);
    hash = qHashMulti(hash, recipe.preferredOutputPolicy.has_value());
    if (recipe.preferredOutputPolicy)
        hash = qHash(*recipe.preferredOutputPolicy, hash);
    return hash;
}

std::size_t qHash(const RecipeDocument& document, std::size_t seed) {
    return qHash(document.recipe, qHashMulti(seed, document.format, document.schemaVersion));
}

} // namespace quorvelle
