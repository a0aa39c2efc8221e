#pragma once

#include <QHashFunctions>
#include <QString>
#include <QUuid>

namespace quorvelle {

// A step that did not apply to a file, as the plan keeps it.
struct ActionSkip {
    // `unsupportedInput`: the file is not something the step works on. `problem`: it is, but the step
    // cannot work on it (unreadable settings, a limit exceeded, a needed fact missing).
    enum class Kind { unsupportedInput, problem };

    QUuid actionInstanceID;
    QString actionName; // the kind's display name, or the raw definitionID of an unknown kind
    QString reason;
    Kind kind = Kind::unsupportedInput;

    friend bool operator==(const ActionSkip&, const ActionSkip&) = default;
};

inline std::size_t qHash(const ActionSkip& skip, std::size_t seed = 0) {
    return qHashMulti(seed, skip.actionInstanceID, skip.actionName, skip.reason, static_cast<int>(skip.kind));
}

} // namespace quorvelle
