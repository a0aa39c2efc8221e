#pragma once

#include <QObject>
#include <QString>
#include <memory>

namespace quorvelle {

class UserDefaults;

// Whether the first-run welcome sheet shows: decided once at launch from the version of the sheet the
// user has completed, then changed only by the sheet and the settings window.
class OnboardingState : public QObject {
    Q_OBJECT
public:
    static inline const QString completedVersionKey =
        QStringLiteral("com.harvik.quorvelle.onboardingCompletedVersion.v1");
    static constexpr int currentVersion = 1;

    explicit OnboardingState(std::shared_ptr<UserDefaults> defaults, QObject* parent = nullptr);

    bool isPresented() const { return m_isPresented; }
    // Never writes the user defaults itself.
    void setPresented(bool presented);

    // "Get Started" and "Tool Setup…": the current version is stored and the sheet closes.
    void complete();
    // "Reset Onboarding": the stored version is removed and the sheet shows again.
    void reset();

Q_SIGNALS:
    void isPresentedChanged();

private:
    std::shared_ptr<UserDefaults> m_defaults;
    bool m_isPresented = false;
};

} // namespace quorvelle
