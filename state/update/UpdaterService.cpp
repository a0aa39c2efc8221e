/*
 * Decides from the bundle's feed address and public key whether an update controller may exist,
 * then stands between that controller and the application. The controller calls two small
 * delegates, which pass relaunch requests and update versions on to the service. A relaunch asked
 * for during work is stored and run by the idle watch later, and a version left to the application
 * is published through a change signal.
 */
#include "state/update/UpdaterService.h"

#include "core/text/JsonValues.h"

#include <QPointer>
#include <QUrl>

namespace quorvelle {

class UpdaterService::RelaunchGate final : public UpdaterDelegate {
public:
    QPointer<UpdaterService> service;

    // With no service attached the answer is false, so the framework relaunches by itself and the
    // callback is not kept.
    bool shouldPostponeRelaunch(std::function<void()> relaunch) override {
        return service && service->shouldPostponeRelaunch(std::move(relaunch));
    }
};

class UpdaterService::ReminderDriver final : public UpdateUserDriverDelegate {
public:
    QPointer<UpdaterService> service;

    bool supportsGentleScheduledUpdateReminders() const override { return true; }
    // Answering false for every scheduled update leaves its showing to the application, which is
    // what lets the version reach the service below.
    bool shouldHandleShowingScheduledUpdate(const UpdateItem&, bool) override { return false; }
    void willHandleShowingUpdate(bool handledByFramework, const UpdateItem& update,
                                 const UpdateUserState&) override {
        if (!handledByFramework && service)
            service->setAvailableVersion(update.displayVersion);
    }
    void willFinishUpdateSession() override {
        if (service)
            service->setAvailableVersion(std::nullopt);
    }
};

namespace {

// A missing key yields an invalid variant and a number keeps its own type, so both give nullopt;
// nothing is converted to text.
std::optional<QString> stringValue(const BundleInformation& bundle, const QString& key) {
    const QVariant value = bundle.value(key);
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

} // namespace

UpdaterService::UpdaterService(const BundleInformation& bundle, UpdateControllerFactory makeController,
                               QObject* parent)
    : QObject(parent)
    , m_relaunchGate(std::make_unique<RelaunchGate>())
    , m_reminderDriver(std::make_unique<ReminderDriver>()) {
    const QStringList problems = checkConfiguration(stringValue(bundle, BundleKeys::updateFeedURL),
                                                    stringValue(bundle, BundleKeys::updatePublicKey));
    // The factory runs only when both values passed. Two problems are joined into one note, such
    // as "No update feed URL is configured. The update public key is not a valid EdDSA key."
    if (!problems.isEmpty()) {
        m_configurationNote = problems.join(QLatin1Char(' '));
    } else if (!makeController || !(m_controller = makeController(*m_relaunchGate, *m_reminderDriver))) {
        m_configurationNote = QStringLiteral("No update framework is part of this build.");
    } else {
        m_isConfigured = true;
        m_configurationNote = QStringLiteral("Update feed configured.");
    }
    // The delegates get their service after the factory has returned, so a call made from inside
    // the factory is answered false or ignored.
    m_relaunchGate->service = this;
    m_reminderDriver->service = this;
}

// Defined here because the unique pointers need the complete delegate classes to destroy them.
UpdaterService::~UpdaterService() = default;

QStringList UpdaterService::checkConfiguration(const std::optional<QString>& feedURL,
                                               const std::optional<QString>& publicKey) {
    QStringList problems;
    // Both values are trimmed first, so one made of spaces counts as absent. Address and key are
    // then checked apart, giving at most one sentence for each.
    const QString feed = feedURL.value_or(QString()).trimmed();
    const QString key = publicKey.value_or(QString()).trimmed();
    if (feed.isEmpty()) {
        problems << QStringLiteral("No update feed URL is configured.");
    } else if (const QUrl url(feed, QUrl::StrictMode); !url.isValid()) {
        problems << QStringLiteral("The update feed URL is invalid.");
    } else if (url.scheme().toLower() != QLatin1String("https")) {
        problems << QStringLiteral("The update feed must use HTTPS.");
    }
    if (key.isEmpty()) {
        problems << QStringLiteral("No EdDSA public key for update signatures is configured.");
    } else if (const auto decoded = strictBase64Decode(key); !decoded || decoded->size() != 32) {
        problems << QStringLiteral("The update public key is not a valid EdDSA key.");
    }
    return problems;
}

QString UpdaterService::versionText(const BundleInformation& bundle) {
    const QString question = QStringLiteral("?");
    return stringValue(bundle, BundleKeys::shortVersion).value_or(question) + QStringLiteral(" (") +
           stringValue(bundle, BundleKeys::version).value_or(question) + QLatin1Char(')');
}

QString UpdaterService::updateChannel(const BundleInformation& bundle) {
    const QString channel = stringValue(bundle, BundleKeys::updateChannel).value_or(QString());
    return channel.isEmpty() ? QStringLiteral("beta") : channel;
}

// The test is asked again in the watch; should it answer false by then, the relaunch runs inside
// this call.
bool UpdaterService::shouldPostponeRelaunch(std::function<void()> relaunch) {
    if (!m_isWorkUnderWay())
        return false;
    m_heldRelaunch = std::move(relaunch); // only the newest relaunch stays held
    watchForIdle();
    return true;
}

void UpdaterService::watchForIdle() {
    // While work is under way the watch stays armed: the next change of what the test reads comes
    // back here.
    if (m_isWorkUnderWay())
        return;
    // The slot is emptied before the call, so a watch triggered by the relaunch itself finds
    // nothing and cannot run it twice.
    if (auto relaunch = std::exchange(m_heldRelaunch, {}))
        relaunch();
}

void UpdaterService::setAvailableVersion(std::optional<QString> version) {
    // An equal value, including none after none, emits no signal.
    if (version == m_availableVersion)
        return;
    m_availableVersion = std::move(version);
    Q_EMIT availableVersionChanged();
}

} // namespace quorvelle
