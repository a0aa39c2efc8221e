/*
 * Hashes outcomes by passing one seed through their fields, each result seeding the next.
 */
#include "core/steps/ActionOutcome.h"

#include <QHashFunctions>

namespace quorvelle {

namespace {
template <typename T> std::size_t hashList(const std::vector<T>& list, std::size_t seed) {
    // The length goes in first, so moving an element from the end of one list to the start of the
    // next changes what is hashed.
    seed = qHashMulti(seed, list.size());
    for (const T& element : list)
        seed = qHashMulti(seed, element);
    return seed;
}
} // namespace

std::size_t qHash(const ActionOutcome& outcome, std::size_t seed) {
    seed = qHashMulti(seed, outcome.value.index());
    // Works from the inside out: state, then warnings, then steps.
    if (const auto* applied = outcome.asApplied())
        return hashList(applied->steps, hashList(applied->warnings, qHashMulti(seed, applied->state)));
    const auto* skipped = outcome.asSkipped();
    return qHashMulti(seed, skipped->reason, static_cast<int>(skipped->kind));
}

std::size_t qHash(const AppliedSteps& applied, std::size_t seed) {
    return hashList(applied.steps, qHashMulti(seed, applied.actionID));
}

} // namespace quorvelle
