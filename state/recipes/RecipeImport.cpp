/*
 * Combines the fields of a conflict or an evaluation into one hash, the opened recipe's hash
 * seeding that of the conflict.
 */
#include "state/recipes/RecipeImport.h"

#include <QHashFunctions>

namespace quorvelle {

std::size_t qHash(const RecipeImportConflict& conflict, std::size_t seed) {
    return qHashMulti(seed, static_cast<int>(conflict.kind), conflict.existingName);
}

std::size_t qHash(const RecipeImportEvaluation& evaluation, std::size_t seed) {
    return qHash(evaluation.conflict, qHash(evaluation.opened, seed));
}

} // namespace quorvelle
