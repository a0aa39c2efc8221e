/*
 * Derives what a Recipe's list row shows from its pipeline, and hashes whole rows. Both text
 * helpers look each step up by its definition ID and let the definition read the parameters;
 * unknown steps are skipped. Tool names cover all steps, whereas the summary line covers only
 * enabled ones.
 */
#include "recipes/RecipeSummary.h"

#include "core/steps/AnyActionDefinition.h"
#include "core/steps/ToolID.h"

#include <QHashFunctions>

namespace quorvelle {

std::set<QString> requiredToolNames(const Pipeline& pipeline) {
    // The set drops duplicates, so a tool shared by several steps is named once.
    std::set<QString> names;
    for (const ActionInstance& action : pipeline.actions)
        if (const AnyActionDefinition* kind = AnyActionDefinition::lookup(action.definitionID))
            for (const ToolID tool : kind->requiredToolsFor(action.parameterData))
                names.insert(toolDisplayName(tool));
    return names;
}

QStringList sortedRequiredToolNames(const Pipeline& pipeline) {
    const std::set<QString> names = requiredToolNames(pipeline); // QString's < compares code units
    // The set already iterates in ascending order, so no separate sort is needed.
    return QStringList(names.begin(), names.end());
}

QString stepSummaryLine(const Pipeline& pipeline) {
    QStringList parts;
    for (const ActionInstance& action : pipeline.enabledActions())
        if (const AnyActionDefinition* definition = AnyActionDefinition::lookup(action.definitionID))
            parts.push_back(definition->summaryText(action.parameterData));
    return parts.join(QStringLiteral(" \u00B7 "));
}

std::size_t qHash(const RecipeSummary& summary, std::size_t seed) {
    // Whether a summary exists is hashed beside its text, which keeps a missing summary distinct
    // from an empty one.
    std::size_t hash = qHashMulti(seed, summary.id, summary.name, summary.summary.has_value(),
                                  summary.summary.value_or(QString()), summary.updatedAt, summary.actionCount,
                                  summary.isBuiltIn, summary.unknownActionCount, summary.invalidActionCount,
                                  summary.requiredToolNames, summary.fileURL.has_value());
    if (summary.fileURL)
        hash = qHashMulti(hash, QByteArray::fromStdString(summary.fileURL->native()));
    return qHash(summary.pipeline, hash);
}

} // namespace quorvelle
