#include "homebrew/ManagedToolStatus.h"

namespace quorvelle {

QString toRaw(ManagedToolState state) {
    switch (state) {
    case ManagedToolState::notInstalled:
        return QStringLiteral("notInstalled");
    case ManagedToolState::ready:
        return QStringLiteral("ready");
    case ManagedToolState::updateAvailable:
        return QStringLiteral("updateAvailable");
    }
    return {};
}

std::optional<ManagedToolState> managedToolStateFromRaw(const QString& raw) {
    for (ManagedToolState state :
         {ManagedToolState::notInstalled, ManagedToolState::ready, ManagedToolState::updateAvailable})
        if (toRaw(state) == raw)
            return state;
    return std::nullopt;
}

} // namespace quorvelle
