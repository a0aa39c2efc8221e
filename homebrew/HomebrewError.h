#pragma once

#include "execution/process/ProcessRunning.h"
#include "execution/process/ToolCatalog.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <type_traits>
#include <variant>

namespace quorvelle {

// Why a Homebrew operation failed. The process runner's own errors pass through unchanged as one
// more alternative, so callers handle a single error type.
struct HomebrewError {
    // An operation needs a verified brew and there is none.
    struct HomebrewUnavailable {
        friend bool operator==(const HomebrewUnavailable&, const HomebrewUnavailable&) = default;
    };
    // A formula operation was asked for while another one is active.
    struct OperationAlreadyRunning {
        friend bool operator==(const OperationAlreadyRunning&, const OperationAlreadyRunning&) = default;
    };
    // A brew process ended with a status other than 0.
    struct CommandFailed {
        QString command; // "brew " and the arguments joined by single spaces
        std::int32_t status = 0;
        QString stderrText; // the first 2,000 characters of standard error
        friend bool operator==(const CommandFailed&, const CommandFailed&) = default;
    };
    // A formula to be removed is needed by installed formulae.
    struct DependentsExist {
        QStringList formulae;
        friend bool operator==(const DependentsExist&, const DependentsExist&) = default;
    };
    // Kept for callers that report a tool without an executable; the manager never raises it.
    struct ExecutableMissing {
        ToolID tool = ToolID::imageMagick;
        friend bool operator==(const ExecutableMissing&, const ExecutableMissing&) = default;
    };
    // brew answered with output that does not decode; the text is the complete message.
    struct UnexpectedOutput {
        QString message;
        friend bool operator==(const UnexpectedOutput&, const UnexpectedOutput&) = default;
    };

    // A query of brew gave no answer within its time limit; brew was ended.
    struct NoAnswer {
        QString command; // "brew " and the arguments joined by single spaces
        friend bool operator==(const NoAnswer&, const NoAnswer&) = default;
    };

    using Case = std::variant<HomebrewUnavailable, OperationAlreadyRunning, CommandFailed, DependentsExist,
                              ExecutableMissing, UnexpectedOutput, NoAnswer, ProcessRunnerError>;
    Case value;

    template <class T>
    requires std::is_constructible_v<Case, T> HomebrewError(T&& error) : value(std::forward<T>(error)) {}

    template <class T> bool is() const { return std::holds_alternative<T>(value); }
    template <class T> const T* as() const { return std::get_if<T>(&value); }

    friend bool operator==(const HomebrewError&, const HomebrewError&) = default;
};

} // namespace quorvelle
