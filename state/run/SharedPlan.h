#pragma once

#include "core/plan/ExecutionPlan.h"

#include <memory>
#include <optional>

namespace quorvelle {

// A plan that never changes once made, shared rather than copied between the preview, a run, its
// engine job and the views; reads as an optional plan.
class SharedPlan {
public:
    SharedPlan() = default;
    explicit SharedPlan(std::shared_ptr<const ExecutionPlan> plan) : m_plan(std::move(plan)) {}

    bool has_value() const { return m_plan != nullptr; }
    explicit operator bool() const { return has_value(); }
    const ExecutionPlan& operator*() const { return *m_plan; }
    const ExecutionPlan* operator->() const { return m_plan.get(); }
    const std::shared_ptr<const ExecutionPlan>& pointer() const { return m_plan; }

    friend bool operator==(const SharedPlan& shared, const ExecutionPlan& plan) {
        return shared.m_plan && *shared.m_plan == plan;
    }
    friend bool operator==(const SharedPlan& shared, std::nullopt_t) { return !shared.m_plan; }

private:
    std::shared_ptr<const ExecutionPlan> m_plan;
};

} // namespace quorvelle
