#pragma once

#include <QString>
#include <variant>

namespace quorvelle {

// A planned file's row status, cases in declaration order.
struct PlannedRowStatus {
    struct Loading { // facts still being probed; the row is provisional
        friend bool operator==(const Loading&, const Loading&) = default;
    };
    struct Unsupported {
        QString reason;
        friend bool operator==(const Unsupported&, const Unsupported&) = default;
    };
    struct Failed {
        QString message;
        friend bool operator==(const Failed&, const Failed&) = default;
    };
    struct Conflict { // steps apply and the output name had to be changed
        friend bool operator==(const Conflict&, const Conflict&) = default;
    };
    struct Warning { // steps apply with a warning, a step could not be compiled, or no free name was left
        friend bool operator==(const Warning&, const Warning&) = default;
    };
    struct Partial { // steps apply and another passes the file by
        friend bool operator==(const Partial&, const Partial&) = default;
    };
    struct Skipped { // no enabled step applies: no output
        friend bool operator==(const Skipped&, const Skipped&) = default;
    };
    struct Ready {
        friend bool operator==(const Ready&, const Ready&) = default;
    };
    using Value = std::variant<Loading, Unsupported, Failed, Conflict, Warning, Partial, Skipped, Ready>;

    Value value = Ready{};

    PlannedRowStatus() = default;
    PlannedRowStatus(Value status) : value(std::move(status)) {}

    static PlannedRowStatus loading() { return {Loading{}}; }
    static PlannedRowStatus unsupported(QString reason) { return {Unsupported{std::move(reason)}}; }
    static PlannedRowStatus failed(QString message) { return {Failed{std::move(message)}}; }
    static PlannedRowStatus conflict() { return {Conflict{}}; }
    static PlannedRowStatus warning() { return {Warning{}}; }
    static PlannedRowStatus partial() { return {Partial{}}; }
    static PlannedRowStatus skipped() { return {Skipped{}}; }
    static PlannedRowStatus ready() { return {Ready{}}; }

    template <typename Case> bool is() const { return std::holds_alternative<Case>(value); }

    friend bool operator==(const PlannedRowStatus&, const PlannedRowStatus&) = default;
};

} // namespace quorvelle
