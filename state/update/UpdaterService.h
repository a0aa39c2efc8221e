#pragma once

#include "state/ChangeTracker.h"
#include "state/update/BundleInformation.h"
#include "state/update/UpdateFramework.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace quorvelle {

// Self-updating through an update framework, when this build carries a usable update configuration:
// the controller is started only then. A relaunch that would install an update waits while files or
// tools are being worked on, and the version of an update the framework leaves to the application
// is published for the title bar's quiet button. Linux builds have no feed, so the service stays
// unconfigured and says why.
class UpdaterService : public QObject {
    Q_OBJECT
public:
    using WorkTest = std::function<bool()>;

    // Checks the bundle's feed address and public key; with both usable and a framework given, makes
    // the controller.
    explicit UpdaterService(const BundleInformation& bundle, UpdateControllerFactory makeController = {},
                            QObject* parent = nullptr);
    ~UpdaterService() override;

    bool isConfigured() const { return m_isConfigured; }
    const std::optional<QString>& availableVersion() const { return m_availableVersion; }
    const QString& configurationNote() const { return m_configurationNote; }
    // Absent when not configured; the update commands do nothing then.
    UpdateController* controller() const { return m_controller.get(); }

    // The problems of a feed address and a public key, each one sentence; empty when usable.
    static QStringList checkConfiguration(const std::optional<QString>& feedURL,
                                          const std::optional<QString>& publicKey);
    // "1.2 (34)", with "?" for a missing part.
    static QString versionText(const BundleInformation& bundle);
    // The bundle's channel, "beta" when it names none.
    static QString updateChannel(const BundleInformation& bundle);

    // Answers false until installed. A held relaunch is looked at again after each change of what the
    // test reads: the state objects whose signals are watched below.
    void setWorkTest(WorkTest isWorkUnderWay) { m_isWorkUnderWay = std::move(isWorkUnderWay); }
    template <typename Sender, typename Signal> void watchWork(const Sender* sender, Signal signal) {
        m_idleWatch.watch(sender, signal);
    }

    // The relaunch gate: holds the relaunch (replacing one held before) while work is under way.
    bool shouldPostponeRelaunch(std::function<void()> relaunch);
    // Runs the held relaunch once no work is under way.
    void watchForIdle();

    // The reminder driver: a scheduled update the framework leaves to the application shows its
    // version until the framework has finished with it.
    void setAvailableVersion(std::optional<QString> version);

Q_SIGNALS:
    void availableVersionChanged();

private:
    class RelaunchGate;
    class ReminderDriver;

    bool m_isConfigured = false;
    std::optional<QString> m_availableVersion;
    QString m_configurationNote;
    std::unique_ptr<RelaunchGate> m_relaunchGate;
    std::unique_ptr<ReminderDriver> m_reminderDriver;
    std::unique_ptr<UpdateController> m_controller; // after the delegates: it is gone before them
    std::function<void()> m_heldRelaunch;
    WorkTest m_isWorkUnderWay = [] { return false; };
    ChangeTracker m_idleWatch{[this] { watchForIdle(); }};
};

} // namespace quorvelle
