/*
 * Reads four facts from a plan and stores them under its serial, which alone decides whether they
 * are read again.
 */
#include "state/run/PlanFacts.h"

namespace quorvelle {

PlanFacts PlanFacts::of(const ExecutionPlan& plan) {
    return {plan.outputFileCount(), plan.warningFileCount(), plan.requiredTools(),
            plan.imageMagickOutputFormats()};
}

const PlanFacts& PlanFactsCache::of(const ExecutionPlan& plan, quint64 planSerial) const {
    // An empty m_serial equals no number, so the first call reads the plan even for serial 0.
    if (m_serial != planSerial) {
        m_facts = PlanFacts::of(plan);
        m_serial = planSerial;
    }
    return m_facts;
}

} // namespace quorvelle
