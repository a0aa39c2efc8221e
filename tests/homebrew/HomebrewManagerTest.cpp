/*
 * Checks how HomebrewManager finds, verifies and remembers a brew executable, and how it runs it.
 * Detection tries the path saved in the defaults first and then the standard places, and selection
 * saves a path only once it has verified. Verification reads the output of brew --version. The
 * remaining tests cover the environment handed to brew and how runBrew turns failed runs into
 * errors. Sandboxes stand for real installations, and their control object scripts the answers.
 */
#include "HomebrewTesting.h"

#include <QDir>
#include <QJsonArray>
#include <gtest/gtest.h>
#include <mutex>

using namespace quorvelle;
using namespace quorvelle::test;

namespace {

// Collects what the manager writes to the Homebrew log category while it lives.
class HomebrewLogCapture {
public:
    // The collected messages are static and outlive a capture, so they are cleared before the
    // handler goes in. Holding the lock across both steps keeps a message from another thread out
    // until the list is empty.
    HomebrewLogCapture() {
        const std::lock_guard lock(s_mutex);
        s_messages.clear();
        m_previous = qInstallMessageHandler(&HomebrewLogCapture::handle);
    }
    // Puts back the handler found at construction, so captures must end in the reverse order of
    // their creation.
    ~HomebrewLogCapture() { qInstallMessageHandler(m_previous); }
    QStringList messages() const {
        const std::lock_guard lock(s_mutex);
        return s_messages;
    }

private:
    // May be called from whichever thread logs, hence the lock. Messages of other categories are
    // not passed on to the previous handler. A critical message gets the prefix "error: ", so a
    // test can check level and text in one comparison.
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        const std::lock_guard lock(s_mutex);
        if (QLatin1String(context.category) == QLatin1String("com.harvik.Quorvelle.Homebrew"))
            s_messages.append((type == QtCriticalMsg ? "error: " : "other: ") + message);
    }
    QtMessageHandler m_previous = nullptr;
    // Qt takes a plain function pointer as handler, with no object attached, so the handler can
    // only reach static state.
    static inline std::mutex s_mutex;
    static inline QStringList s_messages;
};

// respond("--version", {{"status", 2}}) gives {"respond": {"--version": {"status": 2}}}, which
// makes that one subcommand exit with 2.
QJsonObject respond(const char* command, QJsonObject answer) {
    return {{"respond", QJsonObject{{command, answer}}}};
}

} // namespace

TEST(HomebrewDetection, NoSavedPathAndNoStandardPlaceRunsNothing) {
    auto runner = std::make_shared<CountingRunner>();
    const auto folder = QString::fromStdString(makeTempFolder().string());
    // Both places lie in a new, empty folder, so they must be rejected by looking at the file
    // system, before any process starts.
    auto manager =
        HomebrewManager::create(runner, makeDefaults(), {folder + "/a/bin/brew", folder + "/b/bin/brew"});

    EXPECT_EQ(manager->detectHomebrew(), std::nullopt);
    EXPECT_EQ(manager->installation(), std::nullopt);
    EXPECT_EQ(runner->runs, 0);
}

TEST(HomebrewDetection, StandardPlaceVerifiesWithPrefixTakenFromThePathAsGiven) {
    const BrewSandbox sandbox;
    const auto missing = QString::fromStdString(makeTempFolder().string()) + "/bin/brew";
    // The missing path comes first, so detection has to move past it to reach the sandbox.
    auto manager = HomebrewManager::create(std::make_shared<ProcessRunner>(), makeDefaults(),
                                           {missing, sandbox.brewPath()});

    const auto found = manager->detectHomebrew();

    // bin/brew is a link into the source tree: the prefix must still be the sandbox's.
    const HomebrewInstallation expected{sandbox.brewPath(), sandbox.prefix(), "4.4.15"};
    EXPECT_EQ(found, expected);
    EXPECT_EQ(manager->installation(), expected);
    // A single --version run is enough; the prefix is worked out from the path without asking
    // brew.
    EXPECT_EQ(sandbox.argumentLists(), QList<QStringList>{{"--version"}});
}

TEST(HomebrewDetection, SavedChoiceComesFirstAndABrokenOneFallsBack) {
    const BrewSandbox chosen;
    const BrewSandbox standard;
    auto defaults = makeDefaults();
    defaults->setValue(HomebrewManager::selectedBrewPathKey, chosen.brewPath());
    auto manager =
        HomebrewManager::create(std::make_shared<ProcessRunner>(), defaults, {standard.brewPath()});

    ASSERT_TRUE(manager->detectHomebrew());
    EXPECT_EQ(manager->installation()->executableURL, chosen.brewPath());
    // Once the saved brew verifies, the standard places are not even run.
    EXPECT_TRUE(standard.runs().isEmpty());

    // The saved brew stops answering: the standard place is used, and the saved path stays stored.
    chosen.setControl(respond("--version", {{"status", 1}, {"stderr", "Error: broken\n"}}));
    const auto found = manager->detectHomebrew();
    ASSERT_TRUE(found);
    EXPECT_EQ(found->executableURL, standard.brewPath());
    EXPECT_EQ(found->prefix, standard.prefix());
    // Falling back must not overwrite the user's choice with the place that happened to work.
    EXPECT_EQ(defaults->stringValue(HomebrewManager::selectedBrewPathKey), chosen.brewPath());

    // Nothing verifies any more: the installation is dropped.
    standard.setControl(respond("--version", {{"stdout", "not brew\n"}}));
    EXPECT_EQ(manager->detectHomebrew(), std::nullopt);
    EXPECT_EQ(manager->installation(), std::nullopt);
}

TEST(HomebrewDetection, SavedPathThatIsGoneIsSkippedWithoutRunning) {
    const BrewSandbox standard;
    auto runner = std::make_shared<CountingRunner>();
    auto defaults = makeDefaults();
    defaults->setValue(HomebrewManager::selectedBrewPathKey,
                       QString::fromStdString(makeTempFolder().string()) + "/gone/bin/brew");
    auto manager = HomebrewManager::create(runner, defaults, {standard.brewPath()});

    ASSERT_TRUE(manager->detectHomebrew());
    EXPECT_EQ(manager->installation()->executableURL, standard.brewPath());
    // The one run belongs to the standard place. The saved path names no file, so no process is
    // spent on it.
    EXPECT_EQ(runner->runs, 1);
}

TEST(HomebrewSelection, SuccessSavesAndStoresFailureChangesNothing) {
    const BrewSandbox first;
    const BrewSandbox second;
    auto defaults = makeDefaults();
    auto manager = HomebrewManager::create(std::make_shared<ProcessRunner>(), defaults, {});

    const auto selected = manager->selectHomebrew(first.brewPath());
    ASSERT_TRUE(selected);
    // The result of a selection is also stored as the current installation, without a separate
    // detection.
    EXPECT_EQ(manager->installation(), selected);
    EXPECT_EQ(defaults->stringValue(HomebrewManager::selectedBrewPathKey), first.brewPath());

    // A file that is not an executable, and a brew that fails to verify, are both refused quietly.
    const auto notExecutable = first.prefix() + "/.fake-brew/config.json";
    second.setControl(respond("--version", {{"status", 2}}));
    // Three kinds of refusal: a file that cannot be executed, a brew that exits with 2, and a path
    // that does not exist. After each one, the earlier selection must survive both in the manager
    // and in the defaults.
    for (const QString& path : {notExecutable, second.brewPath(), first.prefix() + "/missing/brew"}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(manager->selectHomebrew(path), std::nullopt) << path.toStdString();
        EXPECT_EQ(manager->installation(), selected);
        EXPECT_EQ(defaults->stringValue(HomebrewManager::selectedBrewPathKey), first.brewPath());
    }
}

TEST(HomebrewVerification, ReadsTheVersionFromTheFirstNonEmptyLine) {
    struct Case {
        const char* stdoutText;
        int status;
        std::optional<QString> version;
        // True only where brew exits with 0 but its text has no usable version. A failing exit
        // status is refused without this message.
        bool logsUnexpected;
    };
    // Leading empty lines and repeated spaces are skipped, and the version keeps its suffix, as in
    // "4.2.1-54-gd1b2". The word must be spelled "Homebrew" and be followed by a version. In the
    // last row the text is fine, but status 1 still rejects it.
    const Case cases[] = {
        {"Homebrew 4.2.1\nHomebrew/homebrew-core (git revision 1a2b)\n", 0, "4.2.1", false},
        {"\n\nHomebrew 4.2.1\n", 0, "4.2.1", false},
        {"Homebrew    4.2.1-54-gd1b2\n", 0, "4.2.1-54-gd1b2", false},
        {"Homebrew\n", 0, std::nullopt, true},
        {"homebrew 4.2.1\n", 0, std::nullopt, true},
        {"", 0, std::nullopt, true},
        {"Homebrew 4.2.1\n", 1, std::nullopt, false},
    };
    const BrewSandbox sandbox;
    auto manager = HomebrewManager::create(std::make_shared<ProcessRunner>(), makeDefaults(), {});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stdoutText);
        sandbox.setControl(respond("--version", {{"stdout", c.stdoutText}, {"status", c.status}}));
        // A new capture for each case starts with an empty list, so messages from the previous
        // case cannot leak in.
        const HomebrewLogCapture log;

        const auto verified = manager->verifyHomebrew(sandbox.brewPath());

        EXPECT_EQ(verified ? std::optional(verified->version) : std::nullopt, c.version);
        EXPECT_EQ(log.messages(),
                  c.logsUnexpected ? QStringList{"error: Unexpected brew --version output"} : QStringList{});
        // verifyHomebrew only reports what it found; storing the installation is left to detection
        // and selection.
        EXPECT_EQ(manager->installation(), std::nullopt);
    }
}

TEST(HomebrewEnvironment, BrewGetsExactlyItsOwnEnvironment) {
    const BrewSandbox sandbox;
    auto manager = detectedManager(sandbox);

    ASSERT_TRUE(manager->runBrew({"--prefix"}, *manager->installation()));

    const QJsonObject environment = sandbox.runs().value(0).value("env").toObject();
    QStringList names = environment.keys();
    // QJsonObject returns its keys sorted, so the expected names are in alphabetical order.
    // Comparing the full list also fails when a variable of the test process leaks through to
    // brew.
    EXPECT_EQ(names, (QStringList{"HOME", "HOMEBREW_NO_ANALYTICS", "HOMEBREW_NO_AUTO_UPDATE",
                                  "HOMEBREW_NO_ENV_HINTS", "HOMEBREW_NO_INSTALL_CLEANUP", "LANG", "PATH",
                                  "TMPDIR"}));
    // The bin folder of the installation comes first, so its tools win over system ones of the
    // same name.
    EXPECT_EQ(environment.value("PATH").toString(), sandbox.prefix() + "/bin:/usr/bin:/bin:/usr/sbin:/sbin");
    EXPECT_EQ(environment.value("HOME").toString(), QDir::homePath());
    // QDir::tempPath has no trailing slash, while TMPDIR is expected to end in one.
    EXPECT_EQ(environment.value("TMPDIR").toString(), QDir::tempPath() + "/");
    EXPECT_EQ(environment.value("LANG").toString(), "en_US.UTF-8");
    for (const char* flag : {"HOMEBREW_NO_ANALYTICS", "HOMEBREW_NO_AUTO_UPDATE", "HOMEBREW_NO_ENV_HINTS",
                             "HOMEBREW_NO_INSTALL_CLEANUP"})
        EXPECT_EQ(environment.value(flag).toString(), "1") << flag;
}

TEST(HomebrewRunBrew, FailedCommandCarriesItsTextStatusAndAShortenedErrorOutput) {
    const BrewSandbox sandbox;
    auto manager = detectedManager(sandbox);
    const HomebrewInstallation installation = *manager->installation();
    const QString longError = QString(5000, u'x');

    sandbox.setControl(respond("info", {{"stderr", longError}, {"status", 1}}));
    const auto failed = manager->runBrew({"info", "--json=v2"}, installation);
    ASSERT_FALSE(failed);
    // Of the 5000 characters printed, the error keeps the first 2000.
    EXPECT_EQ(failed.error(),
              HomebrewError(HomebrewError::CommandFailed{"brew info --json=v2", 1, longError.first(2000)}));

    // Error output alone does not fail a run.
    sandbox.setControl(respond("info", {{"stderr", longError}, {"stdout", "fine\n"}, {"status", 0}}));
    const auto succeeded = manager->runBrew({"info", "--json=v2"}, installation);
    ASSERT_TRUE(succeeded);
    EXPECT_EQ(succeeded->stdoutText(), "fine\n");
    // Shortening applies only to the error; a successful result keeps all 5000 bytes.
    EXPECT_EQ(succeeded->stderrBytes.size(), 5000);
}

TEST(HomebrewRunBrew, ErrorExcerptCountsCharactersNotCodeUnits) {
    const BrewSandbox sandbox;
    auto manager = detectedManager(sandbox);
    // 2500 characters of two code units each make 5000 units. The limit of 2000 characters
    // therefore falls at unit 4000. Counting units instead would keep only 1000 characters, and an
    // odd limit could separate a letter from its accent.
    QString decomposed;
    for (int i = 0; i < 2500; ++i)
        decomposed += QStringLiteral("e\u0301"); // one character, two code units

    sandbox.setControl(respond("uses", {{"stderr", decomposed}, {"status", 1}}));
    const auto failed = manager->runBrew({"uses", "--installed", "qpdf"}, *manager->installation());

    ASSERT_FALSE(failed);
    const auto* commandFailed = failed.error().as<HomebrewError::CommandFailed>();
    ASSERT_NE(commandFailed, nullptr);
    EXPECT_EQ(commandFailed->stderrText, decomposed.first(4000));
}

TEST(HomebrewRunBrew, SignalledBrewFailsAndAMissingBrewIsTheRunnersError) {
    const BrewSandbox sandbox;
    auto manager = detectedManager(sandbox);

    // The signal number becomes the status, so a killed brew looks like a failed command with
    // status 9.
    sandbox.setControl(respond("--prefix", {{"signal", 9}}));
    const auto killed = manager->runBrew({"--prefix", "qpdf"}, *manager->installation());
    ASSERT_FALSE(killed);
    const auto* commandFailed = killed.error().as<HomebrewError::CommandFailed>();
    ASSERT_NE(commandFailed, nullptr);
    EXPECT_EQ(commandFailed->command, "brew --prefix qpdf");
    EXPECT_EQ(commandFailed->status, 9);

    // Built by hand and never verified: runBrew uses the installation it is given, not the one the
    // manager has stored.
    const HomebrewInstallation gone{sandbox.prefix() + "/gone/bin/brew", sandbox.prefix() + "/gone",
                                    "4.4.15"};
    const auto missing = manager->runBrew({"--version"}, gone);
    ASSERT_FALSE(missing);
    // When the process cannot start there is no exit status to report, so the runner's own error
    // comes through instead of CommandFailed.
    const auto* runnerError = missing.error().as<ProcessRunnerError>();
    ASSERT_NE(runnerError, nullptr);
    EXPECT_EQ(runnerError->kind, ProcessRunnerError::Kind::executableNotFound);
}
