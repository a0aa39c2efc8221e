#pragma once

#include "core/files/ImageFormat.h"
#include "core/plan/ExecutionPlan.h"
#include "core/steps/ToolID.h"

#include <QtGlobal>
#include <cstdint>
#include <optional>
#include <set>

namespace quorvelle {

// What a run's readiness and start ask of the plan. Each is a pass over every planned file, and they
// are asked on every press of Run and every refresh of the Run button, so they are read once a plan.
struct PlanFacts {
    std::int64_t outputFileCount = 0;
    std::int64_t warningFileCount = 0;
    std::set<ToolID> requiredTools;
    std::set<ImageFormat> imageMagickOutputFormats;

    static PlanFacts of(const ExecutionPlan& plan);
};

// The facts of the plan published last, read again only once another one is: the preview's plan
// changes only with its serial.
class PlanFactsCache {
public:
    const PlanFacts& of(const ExecutionPlan& plan, quint64 planSerial) const;

private:
    mutable std::optional<quint64> m_serial;
    mutable PlanFacts m_facts;
};

} // namespace quorvelle
