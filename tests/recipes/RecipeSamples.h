/*
 * Builds recipe values for tests and takes them apart as JSON. Each call draws new random ids, so
 * a test compares against the value it built, not against a second sample. documentJson and
 * bytesOf belong together: a test can change fields in the object between the two calls.
 */
#pragma once

#include "core/steps/ResizeParameters.h"
#include "recipes/Recipe.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

namespace quorvelle::test {

inline const QString resizeKind = QStringLiteral("com.harvik.quorvelle.action.resize-image");

inline QDateTime utc(qint64 seconds) {
    return QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc());
}

// A resize step with valid settings unless told otherwise.
inline ActionInstance sampleStep(QByteArray data = *ResizeParameters{}.encodedData(), bool enabled = true,
                                 QString kind = resizeKind) {
    return {QUuid::createUuid(), std::move(kind), enabled, 1, std::move(data)};
}

// A Recipe with whole-second dates, so it survives a round trip through its file form.
inline Recipe sampleRecipe(QString name = QStringLiteral("Web Images"), std::size_t steps = 2) {
    Recipe recipe;
    recipe.id = QUuid::createUuid();
    recipe.name = std::move(name);
    recipe.createdAt = utc(1767225600);
    // One minute after createdAt, so a mix-up of the two dates shows.
    recipe.updatedAt = utc(1767225660);
    for (std::size_t i = 0; i < steps; ++i)
        recipe.pipeline.actions.push_back(sampleStep());
    return recipe;
}

inline QJsonObject documentJson(const Recipe& recipe, qint64 version = 1) {
    QJsonObject document = QJsonDocument::fromJson(encodeRecipeDocument(recipe)).object();
    // insert replaces a value already stored under the key, so this version wins over the
    // encoder's.
    document.insert("schemaVersion", version);
    return document;
}

inline QByteArray bytesOf(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace quorvelle::test
