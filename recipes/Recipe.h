#pragma once

#include "core/plan/Pipeline.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QUuid>
#include <cstdint>
#include <optional>

namespace quorvelle {

inline constexpr char16_t recipeFormatIdentifier[] = u"com.harvik.quorvelle.recipe";
inline constexpr std::int64_t currentRecipeSchemaVersion = 1;
inline constexpr char16_t recipeFileExtension[] = u"quorvellerecipe";

// A saved step list with its name, description and dates.
struct Recipe {
    QUuid id;
    QString name;
    std::optional<QString> summary; // the description; an empty text is not the same as none
    QDateTime createdAt;
    QDateTime updatedAt;
    Pipeline pipeline;
    std::optional<OutputPolicy> preferredOutputPolicy;

    friend bool operator==(const Recipe&, const Recipe&) = default;

    QJsonObject toJson() const;
    // Nothing when a required member is missing or of the wrong type, or a UUID, date or Base64
    // text is not in its strict form. Unknown members are ignored.
    static std::optional<Recipe> fromJson(const QJsonValue& value);
};

// The file envelope around a Recipe.
struct RecipeDocument {
    QString format;
    std::int64_t schemaVersion = currentRecipeSchemaVersion;
    Recipe recipe;

    friend bool operator==(const RecipeDocument&, const RecipeDocument&) = default;

    QJsonObject toJson() const;
    static std::optional<RecipeDocument> fromJson(const QJsonValue& value);
};

// The file bytes of a Recipe: the current envelope, pretty-printed with sorted keys, so the same
// Recipe always gives the same bytes. The Recipe is written as it is (its dates are not touched).
QByteArray encodeRecipeDocument(const Recipe& recipe);

std::size_t qHash(const Recipe& recipe, std::size_t seed = 0);
std::size_t qHash(const RecipeDocument& document, std::size_t seed = 0);

} // namespace quorvelle
