/*
 * Builds the terminal states that carry a payload, starting from ofKind so that fields of other
 * kinds keep their defaults.
 */
#include "execution/engine/RunFileState.h"

namespace quorvelle {

// Leaves sourceByteCount empty; a caller that knows the source's size has to set it on the
// returned state.
RunFileState RunFileState::completed(std::int64_t outputByteCount, QString outputURL,
                                     std::optional<QString> note) {
    RunFileState state = ofKind(Kind::completed);
    state.outputByteCount = outputByteCount;
    state.outputURL = std::move(outputURL);
    state.note = std::move(note);
    return state;
}

RunFileState RunFileState::failed(QString message, QString technicalDetails) {
    RunFileState state = ofKind(Kind::failed);
    state.message = std::move(message);
    state.technicalDetails = std::move(technicalDetails);
    return state;
}

bool RunFileState::isTerminal() const {
    return kind == Kind::completed || kind == Kind::failed || kind == Kind::cancelled;
}

} // namespace quorvelle
