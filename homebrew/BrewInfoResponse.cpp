/*
 * Turns the JSON text of a brew answer into typed formula records, or into a sentence that says
 * what is wrong and where. Decoding goes from the outside in: the document, its list of formulae,
 * then each formula with its installed entries. The place reached is passed down as text, so that
 * a message can name the exact element. The first mistake ends the decoding, and no partial result
 * is returned.
 */
#include "homebrew/BrewInfoResponse.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <functional>

namespace quorvelle {

namespace {

QString missingKey(const QString& key, const QString& where) {
    return QStringLiteral("the key \"%1\" is missing in %2.").arg(key, where);
}

QString wrongType(const QString& key, const QString& where, const char* expected) {
    return QStringLiteral("the value of \"%1\" in %2 is not %3.").arg(key, where, QLatin1String(expected));
}

QString notAnObject(const QString& where) {
    return QStringLiteral("%1 is not an object.").arg(where);
}

// Reads one required member, checking its type with `test`.
template <class Test>
std::expected<QJsonValue, QString> required(const QJsonObject& object, const QString& key,
                                            const QString& where, const char* expected, Test test) {
    // An absent key and a value of the wrong type give different messages. A null that is present
    // counts as the wrong type, since none of the type tests passed in here accepts it.
    const auto found = object.constFind(key);
    if (found == object.constEnd())
        return std::unexpected(missingKey(key, where));
    if (!std::invoke(test, QJsonValue(*found)))
        return std::unexpected(wrongType(key, where, expected));
    return QJsonValue(*found);
}

std::expected<BrewFormulaInfo, QString> decodeFormula(const QJsonValue& value, const QString& where) {
    // Checked first because toObject() gives an empty object for any other value, and the message
    // would then wrongly speak of a missing name.
    if (!value.isObject())
        return std::unexpected(notAnObject(where));
    const QJsonObject object = value.toObject();
    BrewFormulaInfo info;

    const auto name = required(object, "name", where, "a string", &QJsonValue::isString);
    if (!name)
        return std::unexpected(name.error());
    info.name = name->toString();

    const auto versions = required(object, "versions", where, "an object", &QJsonValue::isObject);
    if (!versions)
        return std::unexpected(versions.error());
    // Read without required(), because a formula may have no stable version: an absent key gives
    // an undefined value, which is let through like null and leaves the optional empty. A number
    // or an object is still an error.
    const QJsonValue stable = versions->toObject().value("stable");
    if (stable.isString())
        info.versions.stable = stable.toString();
    else if (!stable.isNull() && !stable.isUndefined())
        return std::unexpected(wrongType("stable", where + ".versions", "a string"));

    const auto installed = required(object, "installed", where, "an array", &QJsonValue::isArray);
    if (!installed)
        return std::unexpected(installed.error());
    const QJsonArray kegs = installed->toArray();
    for (qsizetype i = 0; i < kegs.size(); ++i) {
        // For the second entry of the first formula this gives "formulae[0].installed[1]".
        const QString kegWhere = QStringLiteral("%1.installed[%2]").arg(where).arg(i);
        if (!kegs[i].isObject())
            return std::unexpected(notAnObject(kegWhere));
        const auto version =
            required(kegs[i].toObject(), "version", kegWhere, "a string", &QJsonValue::isString);
        if (!version)
            return std::unexpected(version.error());
        // Kept in the order of the answer: the status refresh takes the front entry as the
        // installed version.
        info.installed.push_back({version->toString()});
    }

    const auto outdated = required(object, "outdated", where, "a boolean", &QJsonValue::isBool);
    if (!outdated)
        return std::unexpected(outdated.error());
    info.outdated = outdated->toBool();
    return info;
}

} // namespace

std::expected<BrewInfoResponse, QString> BrewInfoResponse::decode(const QByteArray& json) {
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return std::unexpected(QStringLiteral("the text is not valid JSON (%1 at offset %2).")
                                   .arg(parseError.errorString())
                                   .arg(parseError.offset));
    // A top-level array is valid JSON too, but has no keys to look up.
    if (!document.isObject())
        return std::unexpected(QStringLiteral("the answer is not a JSON object."));

    const auto formulae = required(document.object(), "formulae", QStringLiteral("the answer"), "an array",
                                   &QJsonValue::isArray);
    if (!formulae)
        return std::unexpected(formulae.error());
    BrewInfoResponse response;
    // An empty list is a valid answer and gives a response without formulae.
    const QJsonArray list = formulae->toArray();
    for (qsizetype i = 0; i < list.size(); ++i) {
        auto formula = decodeFormula(list[i], QStringLiteral("formulae[%1]").arg(i));
        if (!formula)
            return std::unexpected(formula.error());
        response.formulae.push_back(std::move(*formula));
    }
    return response;
}

} // namespace quorvelle
