#pragma once

#include "core/plan/Pipeline.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <filesystem>
#include <optional>
#include <set>

namespace quorvelle {

// One row of a Recipe list.
struct RecipeSummary {
    QUuid id;
    QString name;
    std::optional<QString> summary; // the description, else the step line when it is not empty
    QDateTime updatedAt;
    qsizetype actionCount = 0;
    bool isBuiltIn = false;
    qsizetype unknownActionCount = 0;
    qsizetype invalidActionCount = 0;
    QStringList requiredToolNames;                // sorted ascending, case-sensitive
    std::optional<std::filesystem::path> fileURL; // none for built-in Recipes
    Pipeline pipeline;

    friend bool operator==(const RecipeSummary&, const RecipeSummary&) = default;
};

// The display names of the tools the steps need, enabled or not; steps of unknown kinds add nothing.
std::set<QString> requiredToolNames(const Pipeline& pipeline);

// The same names sorted by plain, case-sensitive comparison, so capitalised names come first.
QStringList sortedRequiredToolNames(const Pipeline& pipeline);

// The summaries of the enabled steps of known kinds, joined by " · "; empty when there are none.
QString stepSummaryLine(const Pipeline& pipeline);

std::size_t qHash(const RecipeSummary& summary, std::size_t seed = 0);

} // namespace quorvelle
