/*
 * Keeps an id together with its kind, step or file, in a variant usable as a hash key; equality
 * and hash both take in the kind and the id.
 */
#pragma once

#include <QHashFunctions>
#include <QUuid>
#include <variant>

namespace quorvelle {

// What the pointer rests on: a step of the pipeline or a planned file (by its input's id).
struct StepFocus {
    struct Step {
        QUuid actionID;
        friend bool operator==(const Step&, const Step&) = default;
    };
    struct File {
        QUuid fileID;
        friend bool operator==(const File&, const File&) = default;
    };
    using Value = std::variant<Step, File>;

    Value value;

    // Not explicit, because step() and file() return braced lists that convert through it.
    StepFocus(Value focus) : value(std::move(focus)) {}

    static StepFocus step(QUuid actionID) { return {Step{actionID}}; }
    static StepFocus file(QUuid fileID) { return {File{fileID}}; }

    template <typename Case> bool is() const { return std::holds_alternative<Case>(value); }

    friend bool operator==(const StepFocus&, const StepFocus&) = default;
};

inline std::size_t qHash(const StepFocus& focus, std::size_t seed = 0) {
    // The bool stands for the kind, so one id used as a step and as a file feeds different input
    // to the hash.
    if (const auto* file = std::get_if<StepFocus::File>(&focus.value))
        return qHashMulti(seed, true, file->fileID);
    return qHashMulti(seed, false, std::get<StepFocus::Step>(focus.value).actionID);
}

} // namespace quorvelle
