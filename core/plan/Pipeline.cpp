/*
 * Saves and restores the user's steps and output settings as JSON, decides where a new step is
 * placed, and hashes these values. Reading is all or nothing: a pipeline hands each array element
 * to ActionInstance::fromJson, and a single failure gives no result instead of a partly filled
 * one. Each toJson and fromJson pair spells the same keys, so a renamed key has to change in both.
 */
#include "core/plan/Pipeline.h"

#include "core/steps/CompressPDFStep.h"
#include "core/steps/ConvertAudioStep.h"
#include "core/steps/ConvertImageStep.h"
#include "core/steps/ConvertVideoStep.h"
#include "core/steps/OptimizeImageStep.h"
#include "core/steps/PDFToTextStep.h"
#include "core/steps/RenameStep.h"
#include "core/steps/ResizeStep.h"
#include "core/steps/RotatePagesStep.h"
#include "core/steps/StripMetadataStep.h"
#include "core/text/JsonValues.h"

#include <QHashFunctions>
#include <QJsonArray>

namespace quorvelle {

QJsonObject ActionInstance::toJson() const {
    // The parameter bytes are written as Base64 because JSON has no type for raw bytes. The cast
    // to qint64 selects QJsonValue's 64-bit integer constructor.
    return {
        {"id", uuidText(id)},
        {"definitionID", definitionID},
        {"isEnabled", isEnabled},
        {"parameterVersion", static_cast<qint64>(parameterVersion)},
        {"parameterData", QString::fromLatin1(parameterData.toBase64())},
    };
}

std::optional<ActionInstance> ActionInstance::fromJson(const QJsonValue& value) {
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue id = object.value("id");
    const QJsonValue definitionID = object.value("definitionID");
    const QJsonValue isEnabled = object.value("isEnabled");
    const QJsonValue parameterData = object.value("parameterData");
    // A missing key gives an undefined value, which fails these type tests just as a wrong type
    // does. The version is checked below, by jsonInt64.
    if (!id.isString() || !definitionID.isString() || !isEnabled.isBool() || !parameterData.isString())
        return std::nullopt;
    const auto uuid = uuidFromText(id.toString());
    const auto version = jsonInt64(object.value("parameterVersion"));
    const auto bytes = strictBase64Decode(parameterData.toString());
    if (!uuid || !version || !bytes)
        return std::nullopt;
    // The values are matched to the fields by position, so this list must keep the declaration
    // order of ActionInstance. The three optionals were tested above, before they are read here.
    return ActionInstance{*uuid, definitionID.toString(), isEnabled.toBool(), *version, *bytes};
}

// Returns copies, so changing the result leaves the pipeline as it was.
std::vector<ActionInstance> Pipeline::enabledActions() const {
    std::vector<ActionInstance> enabled;
    for (const ActionInstance& action : actions)
        if (action.isEnabled)
            enabled.push_back(action);
    return enabled;
}

const QStringList& Pipeline::canonicalActionOrder() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QStringList order = {ResizeStep::id,        ConvertImageStep::id, StripMetadataStep::id,
                                      OptimizeImageStep::id, RotatePagesStep::id,  CompressPDFStep::id,
                                      PDFToTextStep::id,     ConvertVideoStep::id, ConvertAudioStep::id,
                                      RenameStep::id};
    return order;
}

std::size_t Pipeline::insertionIndex(const QString& definitionID,
                                     const std::vector<ActionInstance>& actions) {
    const QStringList& order = canonicalActionOrder();
    const qsizetype unknown = order.size(); // every id outside the list ranks after all of it
    const auto rank = [&](const QString& id) {
        const qsizetype index = order.indexOf(id);
        return index < 0 ? unknown : index;
    };
    // Ranks are positions in the canonical order. For a new strip metadata step (rank 2) and
    // existing resize, optimize and rename steps (ranks 0, 3 and 9), the walk stops at index 1. If
    // the user had put optimize before resize, it would stop at 0, as the first later kind
    // decides. An unknown new kind has the highest rank, 10, so nothing stops the walk and it goes
    // last.
    const qsizetype newRank = rank(definitionID);
    for (std::size_t index = 0; index < actions.size(); ++index) {
        const qsizetype existing = rank(actions[index].definitionID);
        // A later kind stops the walk, and so does an unknown one for a known new kind; equal ranks
        // go on, so the new step lands after the steps of its own kind.
        if (existing > newRank)
            return index;
    }
    return actions.size();
}

QJsonObject Pipeline::toJson() const {
    QJsonArray array;
    for (const ActionInstance& action : actions)
        array.append(action.toJson());
    return {{"actions", array}};
}

std::optional<Pipeline> Pipeline::fromJson(const QJsonValue& value) {
    if (!value.isObject() || !value.toObject().value("actions").isArray())
        return std::nullopt;
    Pipeline pipeline;
    // Array order becomes pipeline order. An empty array is valid and gives a pipeline without
    // steps.
    for (const QJsonValue& element : value.toObject().value("actions").toArray()) {
        auto action = ActionInstance::fromJson(element);
        if (!action)
            return std::nullopt;
        pipeline.actions.push_back(std::move(*action));
    }
    return pipeline;
}

// The argument is unnamed because the enum has one value. A second value would have to be told
// apart here and in collisionBehaviorFromRaw.
QString toRaw(OutputPolicy::CollisionBehavior) {
    return QStringLiteral("addNumber");
}

std::optional<OutputPolicy::CollisionBehavior> collisionBehaviorFromRaw(const QString& raw) {
    if (raw == QLatin1String("addNumber"))
        return OutputPolicy::CollisionBehavior::addNumber;
    // Any other text, including a different letter case, gives nothing, and OutputPolicy::fromJson
    // then rejects the whole policy.
    return std::nullopt;
}

QJsonObject OutputPolicy::toJson() const {
    return {
        {"collisionBehavior", toRaw(collisionBehavior)},
        {"keepOriginals", keepOriginals},
        {"outputFolderName", outputFolderName},
    };
}

std::optional<OutputPolicy> OutputPolicy::fromJson(const QJsonValue& value) {
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue behavior = object.value("collisionBehavior");
    const QJsonValue keep = object.value("keepOriginals");
    const QJsonValue folder = object.value("outputFolderName");
    // All three keys are required: the defaults of OutputPolicy are not filled in for a missing
    // one.
    if (!behavior.isString() || !keep.isBool() || !folder.isString())
        return std::nullopt;
    const auto collision = collisionBehaviorFromRaw(behavior.toString());
    if (!collision)
        return std::nullopt;
    return OutputPolicy{*collision, keep.toBool(), folder.toString()};
}

// Covers the same five fields as equality, the id included, so equal steps hash alike.
std::size_t qHash(const ActionInstance& action, std::size_t seed) {
    return qHashMulti(seed, action.id, action.definitionID, action.isEnabled, action.parameterVersion,
                      action.parameterData);
}

std::size_t qHash(const Pipeline& pipeline, std::size_t seed) {
    // The count goes in first, then each step's hash seeds the next, which makes the order of the
    // steps matter as it does for equality.
    std::size_t hash = qHashMulti(seed, static_cast<quint64>(pipeline.actions.size()));
    for (const ActionInstance& action : pipeline.actions)
        hash = qHash(action, hash);
    return hash;
}

std::size_t qHash(const OutputPolicy& policy, std::size_t seed) {
    return qHashMulti(seed, toRaw(policy.collisionBehavior), policy.keepOriginals, policy.outputFolderName);
}

} // namespace quorvelle
