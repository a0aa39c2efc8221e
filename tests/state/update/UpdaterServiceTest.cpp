/*
 * Checks how the updater service judges the feed and key of a bundle, creates a controller through
 * an injected factory when they are usable, and answers the framework's delegate calls. The fake
 * framework keeps the delegates handed to its factory, so a test calls them as the framework would
 * and then looks at the published version or at the relaunch callbacks. Small work objects supply
 * busy flags and change signals for the postponed relaunch. Because a Q_OBJECT class is defined in
 * this source file, its moc output is included at the end.
 */
#include "state/update/UpdaterService.h"

#include "StateTesting.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace quorvelle::test {
namespace {

const QString validKey = QStringLiteral("AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8="); // 32 bytes
const QString noFeed = QStringLiteral("No update feed URL is configured.");
const QString noKey = QStringLiteral("No EdDSA public key for update signatures is configured.");
const QString badKey = QStringLiteral("The update public key is not a valid EdDSA key.");

// A framework that only records what the service asks of it; it keeps the delegates it was given,
// so a test can play the framework's part.
struct FakeFramework {
    struct Controller final : UpdateController {
        explicit Controller(FakeFramework& framework) : framework(framework) {}
        // The service owns the controller; clearing the pointer here keeps the framework from
        // pointing at a destroyed object.
        ~Controller() override { framework.controller = nullptr; }
        void checkForUpdates() override { ++framework.checks; }
        bool automaticallyChecksForUpdates() const override { return framework.automatic; }
        void setAutomaticallyChecksForUpdates(bool on) override { framework.automatic = on; }
        FakeFramework& framework;
    };

    // The returned function captures this object and the controller refers back to it, so the
    // framework must outlive the service. Tests declare it first, which makes it the last to be
    // destroyed.
    UpdateControllerFactory factory() {
        return [this](UpdaterDelegate& updater, UpdateUserDriverDelegate& driver) {
            // Stays null until the factory is called, which lets a test prove that no controller
            // was asked for.
            this->updater = &updater;
            this->driver = &driver;
            auto made = std::make_unique<Controller>(*this);
            controller = made.get();
            return made;
        };
    }

    UpdaterDelegate* updater = nullptr;
    UpdateUserDriverDelegate* driver = nullptr;
    Controller* controller = nullptr;
    int checks = 0;
    bool automatic = true;
};

// An invalid QVariant leaves its key out of the bundle altogether, which is different from storing
// a value of the wrong type, such as 42.
BundleInformation bundleWith(const QVariant& feed, const QVariant& key) {
    BundleInformation bundle;
    if (feed.isValid())
        bundle.insert(BundleKeys::updateFeedURL, feed);
    if (key.isValid())
        bundle.insert(BundleKeys::updatePublicKey, key);
    return bundle;
}

// A stand-in for the state objects the busy test reads.
class Work : public QObject {
    Q_OBJECT
public:
    bool underWay = false;
    // The flag changes before the signal goes out, so a slot that reads it during the emission
    // sees the new value.
    void set(bool on) {
        underWay = on;
        emit changed();
    }
signals:
    void changed();
};

TEST(UpdaterService, ReportsEachConfigurationProblemInOneSentence) {
    // Problems come with the feed's first and the key's second, and one does not hide the other.
    // Blank text counts as missing, surrounding whitespace is ignored, and the scheme may be in
    // capitals. An address with no scheme gets the HTTPS sentence. For the short key, 40 base64
    // characters give 30 bytes and "AA==" adds one, so 31 instead of the required 32.
    const struct {
        std::optional<QString> feed, key;
        QStringList problems;
    } cases[] = {
        {std::nullopt, std::nullopt, {noFeed, noKey}},
        {"  \n", " ", {noFeed, noKey}},
        {"http://updates.example.com/feed.xml", validKey, {"The update feed must use HTTPS."}},
        {"updates.example.com/feed.xml", validKey, {"The update feed must use HTTPS."}},
        {"https://exa mple.com/%zz", validKey, {"The update feed URL is invalid."}},
        {"  HTTPS://updates.example.com/feed.xml\n", " " + validKey + " ", {}},
        {"https://updates.example.com/feed.xml", validKey.left(40) + "AA==", {badKey}}, // 31 bytes
        {"https://updates.example.com/feed.xml",
         "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gIQ==",
         {badKey}},
        {"https://updates.example.com/feed.xml", validKey.left(43) + "*", {badKey}},
        {"https://updates.example.com/feed.xml", validKey.left(43), {badKey}}, // unpadded
        {"ftp://updates.example.com/feed", "not base64!", {"The update feed must use HTTPS.", badKey}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.feed.value_or("(none)").toStdString() + " / " +
                     row.key.value_or("(none)").toStdString());
        EXPECT_EQ(UpdaterService::checkConfiguration(row.feed, row.key), row.problems);
    }
}

TEST(UpdaterService, ReadsTheVersionAndChannelFromTheBundle) {
    EXPECT_EQ(UpdaterService::versionText({{BundleKeys::shortVersion, "1.2"}, {BundleKeys::version, "34"}}),
              "1.2 (34)");
    // A missing part and a part that is not text both become a question mark, and the other part
    // is kept.
    EXPECT_EQ(UpdaterService::versionText({{BundleKeys::shortVersion, "1.2"}}), "1.2 (?)");
    EXPECT_EQ(UpdaterService::versionText({{BundleKeys::shortVersion, 12}, {BundleKeys::version, "3"}}),
              "? (3)");
    // Missing, empty and non-text values all fall back to beta.
    EXPECT_EQ(UpdaterService::updateChannel({}), "beta");
    EXPECT_EQ(UpdaterService::updateChannel({{BundleKeys::updateChannel, ""}}), "beta");
    EXPECT_EQ(UpdaterService::updateChannel({{BundleKeys::updateChannel, 7}}), "beta");
    EXPECT_EQ(UpdaterService::updateChannel({{BundleKeys::updateChannel, "stable"}}), "stable");

    // This build's own values: a version, a build number, and no feed.
    const BundleInformation bundle = mainBundleInformation();
    EXPECT_FALSE(UpdaterService::versionText(bundle).contains('?'));
    EXPECT_EQ(UpdaterService::updateChannel(bundle), "beta");
}

TEST(UpdaterService, StaysUnconfiguredWithoutAFeedAndMakesNoController) {
    FakeFramework framework;
    const UpdaterService service(mainBundleInformation(), framework.factory());
    EXPECT_FALSE(service.isConfigured());
    EXPECT_EQ(service.controller(), nullptr);
    // The delegate pointer is still null, so the factory was not even called.
    EXPECT_EQ(framework.updater, nullptr);
    // Several problems are joined into one note with a space between them.
    EXPECT_EQ(service.configurationNote(), noFeed + " " + noKey);
    EXPECT_EQ(service.availableVersion(), std::nullopt);

    const UpdaterService plainHTTP(bundleWith("http://updates.example.com/feed.xml", validKey),
                                   framework.factory());
    EXPECT_FALSE(plainHTTP.isConfigured());
    EXPECT_EQ(plainHTTP.configurationNote(), "The update feed must use HTTPS.");

    // A value that is not text counts as missing.
    const UpdaterService numbers(bundleWith(42, 42), framework.factory());
    EXPECT_EQ(numbers.configurationNote(), noFeed + " " + noKey);
}

TEST(UpdaterService, StartsTheControllerWhenConfigured) {
    FakeFramework framework;
    UpdaterService service(bundleWith(" https://updates.example.com/feed.xml ", validKey),
                           framework.factory());
    EXPECT_TRUE(service.isConfigured());
    EXPECT_EQ(service.configurationNote(), "Update feed configured.");
    ASSERT_NE(service.controller(), nullptr);
    // The service hands out the very object the factory made, so calls on it reach the fake's
    // counters.
    EXPECT_EQ(service.controller(), framework.controller);
    service.controller()->checkForUpdates();
    EXPECT_EQ(framework.checks, 1);

    // A usable configuration with no framework to drive is no configuration either.
    const UpdaterService noFramework(bundleWith("https://updates.example.com/feed.xml", validKey));
    EXPECT_FALSE(noFramework.isConfigured());
    EXPECT_EQ(noFramework.controller(), nullptr);
}

TEST(UpdaterService, PublishesTheVersionOfAScheduledUpdateUntilTheFrameworkIsDone) {
    FakeFramework framework;
    UpdaterService service(bundleWith("https://updates.example.com/feed.xml", validKey), framework.factory());
    ASSERT_NE(framework.driver, nullptr);
    EXPECT_TRUE(framework.driver->supportsGentleScheduledUpdateReminders());
    // The answer is the same for either value of the second argument.
    EXPECT_FALSE(framework.driver->shouldHandleShowingScheduledUpdate({"2.0"}, true));
    EXPECT_FALSE(framework.driver->shouldHandleShowingScheduledUpdate({"2.0"}, false));

    QSignalSpy changed(&service, &UpdaterService::availableVersionChanged);
    framework.driver->willHandleShowingUpdate(true, {"2.0"}, {}); // the framework shows it itself
    EXPECT_EQ(service.availableVersion(), std::nullopt);
    framework.driver->willHandleShowingUpdate(false, {"2.0"}, {});
    // Repeating the same version must not signal again. The two signals counted at the end are
    // none to 2.0 and 2.0 back to none.
    framework.driver->willHandleShowingUpdate(false, {"2.0"}, {});
    EXPECT_EQ(service.availableVersion(), "2.0");
    framework.driver->willFinishUpdateSession();
    EXPECT_EQ(service.availableVersion(), std::nullopt);
    EXPECT_EQ(changed.count(), 2);
}

TEST(UpdaterService, HoldsTheNewestRelaunchUntilWorkEnds) {
    FakeFramework framework;
    UpdaterService service(bundleWith("https://updates.example.com/feed.xml", validKey), framework.factory());
    ASSERT_NE(framework.updater, nullptr);
    int first = 0, second = 0, idle = 0;
    // With no busy test set the relaunch may go ahead at once. The service does not keep or run
    // this callback, which is why idle is still 0 at the end.
    EXPECT_FALSE(framework.updater->shouldPostponeRelaunch([&] { ++idle; })); // no busy test yet

    Work run, tools;
    // The test says whether anything is busy, and the watched signals say when to ask again; a
    // postponed relaunch needs both in order to be let go.
    service.setWorkTest([&] { return run.underWay || tools.underWay; });
    service.watchWork(&run, &Work::changed);
    service.watchWork(&tools, &Work::changed);
    run.set(true);
    // True means the service has taken the callback and will run it once the work is over.
    EXPECT_TRUE(framework.updater->shouldPostponeRelaunch([&] { ++first; }));
    EXPECT_TRUE(framework.updater->shouldPostponeRelaunch([&] { ++second; })); // replaces the first

    tools.set(true);
    run.set(false); // still a tool operation
    // Gives the queued second look a chance to run while the tool operation is still under way.
    // Without it the count of 0 would prove nothing, as the look would not have happened yet.
    QCoreApplication::processEvents();
    EXPECT_EQ(second, 0);
    tools.set(false);
    EXPECT_EQ(second, 0); // looked at again on the next turn, not inside the change
    EXPECT_EVENTUALLY(second == 1);
    // Another round of work after the release: the callback was used up by its one run, so going
    // idle again must not relaunch a second time.
    run.set(true);
    run.set(false);
    QCoreApplication::processEvents();
    // The replaced callback is dropped, not run alongside the newer one.
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(idle, 0);
}

} // namespace
} // namespace quorvelle::test

#include "UpdaterServiceTest.moc"
