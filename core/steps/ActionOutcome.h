#pragma once

#include "core/plan/ExecutionStep.h"
#include "core/plan/PipelineWarning.h"
#include "core/plan/VirtualFileState.h"
#include "core/steps/ActionSkip.h"

#include <QString>
#include <variant>
#include <vector>

namespace quorvelle {

// What an applier returns: the step works on the file (the next state, its warnings and the concrete
// steps, possibly none), or it passes the file by and the state stays as it was.
struct ActionOutcome {
    struct Applied {
        VirtualFileState state;
        std::vector<PipelineWarning> warnings;
        std::vector<ExecutionStep> steps;
        friend bool operator==(const Applied&, const Applied&) = default;
    };
    struct Skipped {
        QString reason;
        ActionSkip::Kind kind = ActionSkip::Kind::unsupportedInput;
        friend bool operator==(const Skipped&, const Skipped&) = default;
    };

    using Value = std::variant<Applied, Skipped>;

    Value value;

    ActionOutcome(Value outcome) : value(std::move(outcome)) {}

    static ActionOutcome applied(VirtualFileState state, std::vector<PipelineWarning> warnings = {},
                                 std::vector<ExecutionStep> steps = {}) {
        return {Applied{std::move(state), std::move(warnings), std::move(steps)}};
    }
    static ActionOutcome skipped(QString reason, ActionSkip::Kind kind) {
        return {Skipped{std::move(reason), kind}};
    }

    bool isApplied() const { return std::holds_alternative<Applied>(value); }
    // Null unless the outcome is of that case.
    const Applied* asApplied() const { return std::get_if<Applied>(&value); }
    const Skipped* asSkipped() const { return std::get_if<Skipped>(&value); }

    friend bool operator==(const ActionOutcome&, const ActionOutcome&) = default;
};

// The execution steps one applied step contributed to a file, in order; possibly none.
struct AppliedSteps {
    QUuid actionID; // the ActionInstance's id
    std::vector<ExecutionStep> steps;

    friend bool operator==(const AppliedSteps&, const AppliedSteps&) = default;
};

std::size_t qHash(const ActionOutcome& outcome, std::size_t seed = 0);
std::size_t qHash(const AppliedSteps& applied, std::size_t seed = 0);

} // namespace quorvelle
