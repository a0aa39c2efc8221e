/*
 * Converts tool states and sources to fixed raw strings through one table per enum. The states
 * table also serves the way back, so writing and reading a state can't drift apart; a source has
 * no way back here.
 */
#include "homebrew/ManagedToolStatus.h"

#include "core/text/EnumTable.h"

namespace quorvelle {

namespace {
constexpr auto states = enumTable<ManagedToolState>({
    {ManagedToolState::notInstalled, "notInstalled"},
    {ManagedToolState::ready, "ready"},
    {ManagedToolState::updateAvailable, "updateAvailable"},
});
constexpr auto sources = enumTable<ToolSource>({
    {ToolSource::homebrew, "homebrew"},
    {ToolSource::system, "system"},
    {ToolSource::bundled, "bundled"},
});
} // namespace

QString toRaw(ToolSource source) {
    return rawOf(sources, source);
}

QString toRaw(ManagedToolState state) {
    return rawOf(states, state);
}

std::optional<ManagedToolState> managedToolStateFromRaw(const QString& raw) {
    return caseFromRaw(states, raw);
}

} // namespace quorvelle
