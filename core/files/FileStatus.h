/*
 * Models a file's state as a variant in which a case carries a text only where there is something
 * to tell. Values come from the named factories, is<>() asks for the case, and std::get_if on the
 * value reaches the text. Two statuses are equal only when both case and text match.
 */
#pragma once

#include <QString>
#include <variant>

namespace quorvelle {

// An input's state in the queue. Only `Probing` moves on (to `Ready` or `Failed`); the rest are final.
struct FileStatus {
    struct Probing {
        friend bool operator==(const Probing&, const Probing&) = default;
    };
    struct Ready {
        friend bool operator==(const Ready&, const Ready&) = default;
    };
    struct Unsupported {
        QString reason;
        friend bool operator==(const Unsupported&, const Unsupported&) = default;
    };
    struct Failed {
        QString message;
        friend bool operator==(const Failed&, const Failed&) = default;
    };
    using Value = std::variant<Probing, Ready, Unsupported, Failed>;

    Value value = Probing{};

    FileStatus() = default;
    // Must stay implicit: the factories return a braced case, which an explicit constructor would
    // reject.
    FileStatus(Value status) : value(std::move(status)) {}

    static FileStatus probing() { return {Probing{}}; }
    static FileStatus ready() { return {Ready{}}; }
    static FileStatus unsupported(QString reason) { return {Unsupported{std::move(reason)}}; }
    static FileStatus failed(QString message) { return {Failed{std::move(message)}}; }

    template <typename Case> bool is() const { return std::holds_alternative<Case>(value); }

    friend bool operator==(const FileStatus&, const FileStatus&) = default;
};

std::size_t qHash(const FileStatus& status, std::size_t seed = 0);

} // namespace quorvelle
