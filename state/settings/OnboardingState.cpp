/*
 * Decides whether the welcome sheet shows by comparing a stored version number with
 * currentVersion, and signals when that answer changes.
 */
#include "state/settings/OnboardingState.h"

#include "core/services/UserDefaults.h"
#include "state/settings/DefaultsReading.h"

namespace quorvelle {

// A missing or non-integer stored version counts as 0, and 0 < 1 presents the sheet. m_defaults is
// declared before m_isPresented, so it is ready to be read.
OnboardingState::OnboardingState(std::shared_ptr<UserDefaults> defaults, QObject* parent)
    : QObject(parent)
    , m_defaults(std::move(defaults))
    , m_isPresented(storedInteger(*m_defaults, completedVersionKey).value_or(0) < currentVersion) {}

void OnboardingState::setPresented(bool presented) {
    if (presented == m_isPresented)
        return;
    m_isPresented = presented;
    Q_EMIT isPresentedChanged();
}

void OnboardingState::complete() {
    m_defaults->setValue(completedVersionKey, currentVersion);
    setPresented(false);
}

void OnboardingState::reset() {
    m_defaults->remove(completedVersionKey);
    setPresented(true);
}

} // namespace quorvelle
