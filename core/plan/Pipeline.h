#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <cstdint>
#include <optional>
#include <vector>

namespace quorvelle {

// One configured step: a step kind by id, an on/off switch and the kind's settings as opaque JSON bytes.
struct ActionInstance {
    QUuid id;
    QString definitionID;
    bool isEnabled = true;
    std::int64_t parameterVersion = 1;
    QByteArray parameterData;

    friend bool operator==(const ActionInstance&, const ActionInstance&) = default;

    QJsonObject toJson() const;
    // Nothing when a key is missing, has another type, or holds an invalid UUID, Base64 or integer.
    static std::optional<ActionInstance> fromJson(const QJsonValue& value);
};

// The user's ordered list of configured steps.
struct Pipeline {
    std::vector<ActionInstance> actions;

    friend bool operator==(const Pipeline&, const Pipeline&) = default;

    // The enabled steps, in pipeline order.
    std::vector<ActionInstance> enabledActions() const;

    // The ten kind ids in the order new steps are placed in (strip metadata before optimize image).
    static const QStringList& canonicalActionOrder();
    // Where a new step of this kind goes: before the first step of a later kind, known kinds before the
    // first unknown one, else at the end.
    static std::size_t insertionIndex(const QString& definitionID,
                                      const std::vector<ActionInstance>& actions);

    QJsonObject toJson() const;
    // One undecodable step makes the whole pipeline undecodable.
    static std::optional<Pipeline> fromJson(const QJsonValue& value);
};

// Where results go and how a taken output name is resolved.
struct OutputPolicy {
    enum class CollisionBehavior { addNumber };

    CollisionBehavior collisionBehavior = CollisionBehavior::addNumber;
    bool keepOriginals = true;
    QString outputFolderName = QStringLiteral("Quorvelle Output");

    friend bool operator==(const OutputPolicy&, const OutputPolicy&) = default;

    QJsonObject toJson() const;
    static std::optional<OutputPolicy> fromJson(const QJsonValue& value);
};

QString toRaw(OutputPolicy::CollisionBehavior behavior);
std::optional<OutputPolicy::CollisionBehavior> collisionBehaviorFromRaw(const QString& raw);

std::size_t qHash(const ActionInstance& action, std::size_t seed = 0);
std::size_t qHash(const Pipeline& pipeline, std::size_t seed = 0);
std::size_t qHash(const OutputPolicy& policy, std::size_t seed = 0);

} // namespace quorvelle
