#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace quorvelle {

// The state of one file within one run. Payload fields belong to their kind and stay at their
// defaults otherwise, so equality compares exactly the kind and its payload.
struct RunFileState {
    enum class Kind { waiting, preparing, running, validating, movingOutput, completed, failed, cancelled };

    Kind kind = Kind::waiting;
    // completed
    std::int64_t outputByteCount = 0;
    QString outputURL; // a key text (core/text/PathNames.h): the delivered file's bytes
    std::optional<QString> note;
    // The size of the source the run read, which the savings compare with; none when unknown (the
    // preview's size stands in).
    std::optional<std::int64_t> sourceByteCount;
    // failed
    QString message;
    QString technicalDetails;

    friend bool operator==(const RunFileState&, const RunFileState&) = default;

    static RunFileState waiting() { return ofKind(Kind::waiting); }
    static RunFileState preparing() { return ofKind(Kind::preparing); }
    static RunFileState running() { return ofKind(Kind::running); }
    static RunFileState validating() { return ofKind(Kind::validating); }
    static RunFileState movingOutput() { return ofKind(Kind::movingOutput); }
    static RunFileState cancelled() { return ofKind(Kind::cancelled); }
    static RunFileState completed(std::int64_t outputByteCount, QString outputURL,
                                  std::optional<QString> note = std::nullopt);
    static RunFileState failed(QString message, QString technicalDetails);

    // completed, failed or cancelled: a file's last reported state is always one of these.
    bool isTerminal() const;

private:
    static RunFileState ofKind(Kind kind) {
        RunFileState state;
        state.kind = kind;
        return state;
    }
};

} // namespace quorvelle
