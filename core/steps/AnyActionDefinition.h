#pragma once

#include "core/plan/PreviewContext.h"
#include "core/plan/VirtualFileState.h"
#include "core/steps/ActionCategory.h"
#include "core/steps/ActionOutcome.h"
#include "core/steps/ActionParameters.h"
#include "core/steps/ToolID.h"

#include <QByteArray>
#include <QString>
#include <concepts>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <vector>

namespace quorvelle {

// Predicts what one configured step does to one file. Pure: it touches no file and no shared state,
// so it may run for any number of files on any thread.
using ActionApplier = std::function<ActionOutcome(const VirtualFileState&, const PreviewContext&)>;

// A step kind, written as a type: its parameter record (which gives the summary), its descriptive values
// and its applier. A kind whose tools depend on its settings also has toolsFor; the others always need
// requiredTools.
template <typename K>
concept ActionDefinition = ActionParameters<typename K::Parameters> &&
    std::default_initializable<typename K::Parameters> &&
    requires(const typename K::Parameters& parameters, const VirtualFileState& state,
             const PreviewContext& context) {
    { K::id } -> std::convertible_to<const char*>;
    { K::displayName } -> std::convertible_to<const char*>;
    { K::category } -> std::convertible_to<ActionCategory>;
    { K::shortDescription } -> std::convertible_to<const char*>;
    { K::iconName } -> std::convertible_to<const char*>;
    { K::supportedInputsDescription } -> std::convertible_to<const char*>;
    { K::requiredTools() } -> std::same_as<std::set<ToolID>>;
    { K::parameterVersion } -> std::convertible_to<std::int64_t>;
    { parameters.summary() } -> std::same_as<QString>;
    { K::apply(parameters, state, context) } -> std::same_as<ActionOutcome>;
};

// One registry entry: a step kind with its type erased. Only entries are used outside the step kinds.
struct AnyActionDefinition {
    QString id; // "com.harvik.quorvelle.action." + the kind's suffix
    QString displayName;
    ActionCategory category = ActionCategory::images;
    QString shortDescription;
    QString iconName;
    QString supportedInputsDescription;
    std::set<ToolID> requiredTools; // every tool the kind can ever need
    std::int64_t parameterVersion = 1;

    // The default parameters as JSON; empty bytes when they cannot be encoded.
    QByteArray defaultParameterData() const { return m_defaultParameterData(); }
    // The kind's one-line summary, or "Settings couldn't be read" when the data does not decode.
    QString summaryText(const QByteArray& parameterData) const { return m_summaryText(parameterData); }
    // The tools a step with these settings needs; requiredTools when the data does not decode.
    std::set<ToolID> requiredToolsFor(const QByteArray& parameterData) const {
        return m_requiredToolsFor(parameterData);
    }
    // An applier holding the decoded record (decoded once, here), or nothing when the data does not decode.
    std::optional<ActionApplier> makeApplier(const QByteArray& parameterData) const {
        return m_makeApplier(parameterData);
    }

    friend bool operator==(const AnyActionDefinition&, const AnyActionDefinition&) = default;

    // The ten kinds in registry order. Built once, on first use (safe from any thread), never changed.
    static const std::vector<AnyActionDefinition>& builtIns();
    // The entry whose id equals the text exactly, or null.
    static const AnyActionDefinition* lookup(const QString& id);

    // The summary of data that does not decode.
    static QString unreadableSettingsSummary();

    template <ActionDefinition K> static AnyActionDefinition make();

private:
    QByteArray (*m_defaultParameterData)() = nullptr;
    QString (*m_summaryText)(const QByteArray&) = nullptr;
    std::set<ToolID> (*m_requiredToolsFor)(const QByteArray&) = nullptr;
    std::optional<ActionApplier> (*m_makeApplier)(const QByteArray&) = nullptr;
};

template <ActionDefinition K> AnyActionDefinition AnyActionDefinition::make() {
    using P = typename K::Parameters;
    AnyActionDefinition entry;
    entry.id = QString::fromUtf8(K::id);
    entry.displayName = QString::fromUtf8(K::displayName);
    entry.category = K::category;
    entry.shortDescription = QString::fromUtf8(K::shortDescription);
    entry.iconName = QString::fromUtf8(K::iconName);
    entry.supportedInputsDescription = QString::fromUtf8(K::supportedInputsDescription);
    entry.requiredTools = K::requiredTools();
    entry.parameterVersion = K::parameterVersion;
    entry.m_defaultParameterData = [] { return P{}.encodedData().value_or(QByteArray{}); };
    entry.m_summaryText = [](const QByteArray& data) {
        const std::optional<P> parameters = P::decodeFromData(data);
        return parameters ? parameters->summary() : unreadableSettingsSummary();
    };
    entry.m_requiredToolsFor = [](const QByteArray& data) {
        if constexpr (requires(const P& parameters) { K::toolsFor(parameters); }) {
            const std::optional<P> parameters = P::decodeFromData(data);
            return parameters ? K::toolsFor(*parameters) : K::requiredTools();
        } else {
            Q_UNUSED(data);
            return K::requiredTools();
        }
    };
    entry.m_makeApplier = [](const QByteArray& data) -> std::optional<ActionApplier> {
        std::optional<P> parameters = P::decodeFromData(data);
        if (!parameters)
            return std::nullopt;
        return ActionApplier([parameters = std::move(*parameters)](const VirtualFileState& state,
                                                                   const PreviewContext& context) {
            return K::apply(parameters, state, context);
        });
    };
    return entry;
}

} // namespace quorvelle
