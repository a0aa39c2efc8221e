#include "recipes/RecipeSummary.h"

#include <QHashFunctions>

namespace quorvelle {

std::size_t qHash(const RecipeSummary& summary, std::size_t seed) {
    std::size_t hash = qHashMulti(seed, summary.id, summary.name, summary.summary.has_value(),
                                  summary.summary.value_or(QString()), summary.updatedAt, summary.actionCount,
                                  summary.isBuiltIn, summary.unknownActionCount, summary.invalidActionCount,
                                  summary.requiredToolNames, summary.fileURL.has_value());
    if (summary.fileURL)
        hash = qHashMulti(hash, QByteArray::fromStdString(summary.fileURL->native()));
    return qHash(summary.pipeline, hash);
}

} // namespace quorvelle
