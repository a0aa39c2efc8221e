#pragma once

#include "recipes/Recipe.h"

#include <QByteArray>
#include <QString>
#include <QUuid>
#include <cstdint>
#include <expected>
#include <optional>
#include <vector>

namespace quorvelle {

// Limits of what a Recipe file may hold.
inline constexpr qint64 largestRecipeDocumentBytes = 2'097'152; // a document of exactly this size is read
inline constexpr qsizetype longestRecipeName = 200;             // user-perceived characters
inline constexpr qsizetype longestRecipeDescription = 2'000;    // user-perceived characters
inline constexpr std::size_t mostRecipeSteps = 100;
inline constexpr qsizetype largestStepParameterBytes = 65'536;

struct RecipeCompatibilityWarning {
    QString message;

    friend bool operator==(const RecipeCompatibilityWarning&, const RecipeCompatibilityWarning&) = default;
};

// A Recipe as read from a file, with what the user has to be told about it.
struct OpenedRecipe {
    Recipe recipe; // every step kept, also those that cannot run
    std::optional<std::int64_t> migratedFromVersion;
    std::vector<QString> unknownActionIDs;       // one entry per step of an unknown kind, in step order
    std::vector<QUuid> invalidActionInstanceIDs; // steps whose settings their kind cannot read
    std::vector<RecipeCompatibilityWarning> warnings;

    friend bool operator==(const OpenedRecipe&, const OpenedRecipe&) = default;
};

// A step kind this version lacks, named as a person reads it: the last part of its identifier
// ("com.harvik.quorvelle.action.sharpen-image" is "sharpen-image"), kept short and shown as shownName
// shows names; empty when there is none.
QString unknownStepKindName(const QString& definitionID);

// Why some bytes are not a readable Recipe.
struct RecipeOpenError {
    enum class Kind {
        tooLarge,
        notARecipe,
        requiresNewerQuorvelle,
        corrupt,
        limitExceeded,
        notAFile,
        unreadable
    };
    Kind kind = Kind::notARecipe;
    std::int64_t documentVersion = 0; // requiresNewerQuorvelle
    QString detail; // corrupt (may be empty), limitExceeded, unreadable (the system's words)

    friend bool operator==(const RecipeOpenError&, const RecipeOpenError&) = default;

    static RecipeOpenError tooLarge() { return {Kind::tooLarge, 0, {}}; }
    static RecipeOpenError notARecipe() { return {Kind::notARecipe, 0, {}}; }
    static RecipeOpenError requiresNewerQuorvelle(std::int64_t version) {
        return {Kind::requiresNewerQuorvelle, version, {}};
    }
    static RecipeOpenError corrupt(QString detail) { return {Kind::corrupt, 0, std::move(detail)}; }
    static RecipeOpenError limitExceeded(QString detail) {
        return {Kind::limitExceeded, 0, std::move(detail)};
    }
    // A folder, pipe or device at the path: nothing was read from it.
    static RecipeOpenError notAFile() { return {Kind::notAFile, 0, {}}; }
    static RecipeOpenError unreadable(QString detail) { return {Kind::unreadable, 0, std::move(detail)}; }

    // The one sentence shown to the user.
    QString message() const;
};

// The one reader of Recipe file bytes: size, format and version checks, migration in memory (the file
// itself is never changed), decoding, limits and the compatibility report. Pure.
std::expected<OpenedRecipe, RecipeOpenError> openRecipeDocument(const QByteArray& bytes);

// Name, description, step count and step-size limits of a decoded Recipe.
std::expected<void, RecipeOpenError> validateRecipeLimits(const Recipe& recipe);

std::size_t qHash(const RecipeCompatibilityWarning& warning, std::size_t seed = 0);
std::size_t qHash(const OpenedRecipe& opened, std::size_t seed = 0);
std::size_t qHash(const RecipeOpenError& error, std::size_t seed = 0);

} // namespace quorvelle
