#pragma once

#include <QJsonObject>
#include <QString>
#include <cstdint>
#include <expected>
#include <vector>

namespace quorvelle {

struct RecipeMigrationError {
    enum class Kind {
        noMigrationPath,   // version: no migration starts there
        malformedDocument, // detail
    };
    Kind kind = Kind::malformedDocument;
    std::int64_t version = 0;
    QString detail;

    friend bool operator==(const RecipeMigrationError&, const RecipeMigrationError&) = default;
};

// One schema step of a whole Recipe document, held as its top-level JSON object.
class RecipeMigrating {
public:
    virtual ~RecipeMigrating() = default;
    virtual std::int64_t sourceVersion() const = 0;
    virtual std::int64_t destinationVersion() const = 0;
    virtual std::expected<QJsonObject, RecipeMigrationError> migrate(QJsonObject document) const = 0;
};

// Version 0 kept a step's settings under "parameters"; version 1 calls them "parameterData".
class RecipeMigrationV0ToV1 final : public RecipeMigrating {
public:
    std::int64_t sourceVersion() const override { return 0; }
    std::int64_t destinationVersion() const override { return 1; }
    std::expected<QJsonObject, RecipeMigrationError> migrate(QJsonObject document) const override;
};

// The fixed list of migrations, in the order they are searched.
const std::vector<const RecipeMigrating*>& recipeMigrations();

// Runs the migrations from the given version up to the current one; a document already current (or
// newer) comes back unchanged.
std::expected<QJsonObject, RecipeMigrationError> migrateRecipeDocument(QJsonObject document,
                                                                       std::int64_t fromVersion);

} // namespace quorvelle
