#pragma once

#include <QString>
#include <QStringList>

namespace quorvelle {

// What the views show for one tool. Payload fields belong to their kind and stay empty otherwise, so
// equality compares exactly the kind and its payload. removalBlocked, failed and the three busy kinds
// only come from the overrides of ToolState; the other four are derived from brew's answer.
struct ToolDisplayState {
    enum class Kind {
        removalBlocked,
        failed,
        homebrewMissing,
        notInstalled,
        ready,
        updateAvailable,
        installing,
        updating,
        removing
    };

    Kind kind = Kind::homebrewMissing;
    QStringList dependents; // removalBlocked: the installed formulae that need the tool
    QString message;        // failed: the one-sentence reason

    friend bool operator==(const ToolDisplayState&, const ToolDisplayState&) = default;

    static ToolDisplayState removalBlocked(QStringList dependents) {
        ToolDisplayState state = ofKind(Kind::removalBlocked);
        state.dependents = std::move(dependents);
        return state;
    }
    static ToolDisplayState failed(QString message) {
        ToolDisplayState state = ofKind(Kind::failed);
        state.message = std::move(message);
        return state;
    }
    static ToolDisplayState homebrewMissing() { return ofKind(Kind::homebrewMissing); }
    static ToolDisplayState notInstalled() { return ofKind(Kind::notInstalled); }
    static ToolDisplayState ready() { return ofKind(Kind::ready); }
    static ToolDisplayState updateAvailable() { return ofKind(Kind::updateAvailable); }
    static ToolDisplayState installing() { return ofKind(Kind::installing); }
    static ToolDisplayState updating() { return ofKind(Kind::updating); }
    static ToolDisplayState removing() { return ofKind(Kind::removing); }

private:
    static ToolDisplayState ofKind(Kind kind) {
        ToolDisplayState state;
        state.kind = kind;
        return state;
    }
};

} // namespace quorvelle
