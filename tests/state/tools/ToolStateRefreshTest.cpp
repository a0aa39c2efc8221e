/*
 * Drives a ToolState through refreshes and Homebrew selections and checks what it then reports:
 * display states, statuses, executables, ImageMagick capabilities and change signals. The usual
 * path is a BrewSandbox with named formulae, a manager over it, a wait for the asynchronous
 * refresh, then reads of the state. Two process runners wrap a real one: one answers for magick
 * with scripted bytes, the other parks the first `brew info` answer so that a newer refresh can
 * overtake it. Spies are attached just before the step they measure.
 */
#include "ToolTesting.h"
#include "execution/process/ToolCatalog.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <gtest/gtest.h>
#include <mutex>

namespace quorvelle::test {
namespace {

// A spy records from its construction on, so the place where this is created sets the baseline:
// emissions of an earlier refresh are not in the counts.
struct SignalCounts {
    explicit SignalCounts(ToolState& state)
        : homebrew(&state, &ToolState::homebrewChanged)
        , checked(&state, &ToolState::homebrewCheckedChanged)
        , statuses(&state, &ToolState::statusesChanged)
        , displayStates(&state, &ToolState::displayStatesChanged)
        , capabilities(&state, &ToolState::magickCapabilitiesChanged) {}
    QSignalSpy homebrew, checked, statuses, displayStates, capabilities;
};

TEST(ToolStateRefresh, WithoutHomebrewEveryToolNeedsHomebrew) {
    // A path in a fresh temporary folder is given as the one place to look, so a Homebrew
    // installed on the machine running the test does not change the outcome.
    const auto nowhere = QString::fromStdString((makeTempFolder() / "bin/brew").string());
    ToolState state(HomebrewManager::create(std::make_shared<ProcessRunner>(), freshDefaults(), {nowhere}));
    // Tools show as needing Homebrew before the first look as well as after it. What tells "not
    // looked yet" from "looked and found none" is homebrewChecked.
    EXPECT_FALSE(state.homebrewChecked());
    for (ToolID tool : allToolIDs)
        EXPECT_EQ(state.displayState(tool), ToolDisplayState::homebrewMissing()) << toRaw(tool).toStdString();

    SignalCounts spies(state);
    ASSERT_TRUE(refreshed(state));

    EXPECT_TRUE(state.homebrewChecked());
    EXPECT_EQ(spies.checked.count(), 1);
    EXPECT_FALSE(state.hasHomebrew());
    EXPECT_EQ(spies.homebrew.count(), 0) << "none stayed none";
    EXPECT_TRUE(state.statuses().empty());
    EXPECT_EQ(spies.statuses.count(), 0);
    EXPECT_FALSE(state.magickCapabilities());
    for (ToolID tool : allToolIDs) {
        SCOPED_TRACE(toRaw(tool).toStdString());
        EXPECT_EQ(state.displayState(tool), ToolDisplayState::homebrewMissing());
        EXPECT_FALSE(state.isInstalled(tool));
        EXPECT_FALSE(state.executableURL(tool));
    }
}

TEST(ToolStateRefresh, ShowsInstalledOutdatedKegOnlyAndMissingToolsAndWhatImageMagickWrites) {
    QUORVELLE_REQUIRE_TOOL("magick");
    // ImageMagick brings JPEG XL along as a dependency.
    const BrewSandbox sandbox({"imagemagick", "qpdf", "mozjpeg"});
    // The sandbox installs qpdf 11.9.1; raising the stable version to 12.0.0 is what makes it
    // outdated. The other formulae keep their versions and stay ready.
    sandbox.setControl({{"stable", QJsonObject{{"qpdf", "12.0.0"}}}});
    ToolState state(managerOver(sandbox));
    ASSERT_TRUE(refreshed(state));

    ASSERT_TRUE(state.homebrew());
    EXPECT_EQ(*state.homebrew(), (HomebrewInstallation{sandbox.brewPath(), sandbox.prefix(), "4.4.15"}));
    EXPECT_TRUE(state.homebrewChecked());
    EXPECT_EQ(state.statuses().size(), allToolIDs.size());

    // An empty executable stands for three expectations at once: not installed, no URL, and
    // nothing below the prefix. An outdated tool still counts as installed and keeps its URL. The
    // keg-only mozjpeg is expected under its own opt folder, because it is not linked into the
    // prefix's bin.
    const struct {
        ToolID tool;
        ToolDisplayState shown;
        QString executable; // below the prefix; empty for none
    } rows[] = {
        {ToolID::imageMagick, ToolDisplayState::ready(), "/bin/magick"},
        {ToolID::qpdf, ToolDisplayState::updateAvailable(), "/bin/qpdf"},
        {ToolID::mozJPEG, ToolDisplayState::ready(), "/opt/mozjpeg/bin/cjpeg"},
        {ToolID::jpegXL, ToolDisplayState::ready(), "/bin/cjxl"},
        {ToolID::ffmpeg, ToolDisplayState::notInstalled(), ""},
        {ToolID::exifTool, ToolDisplayState::notInstalled(), ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(toRaw(row.tool).toStdString());
        EXPECT_EQ(state.displayState(row.tool), row.shown);
        EXPECT_EQ(state.isInstalled(row.tool), !row.executable.isEmpty());
        EXPECT_EQ(state.executableURL(row.tool),
                  row.executable.isEmpty() ? std::nullopt : std::optional(sandbox.prefix() + row.executable));
    }
    EXPECT_EQ(state.statuses().at(ToolID::qpdf).installedVersion, "11.9.1");
    EXPECT_EQ(state.statuses().at(ToolID::qpdf).availableVersion, "12.0.0");

    // The real ImageMagick of the prefix was asked.
    ASSERT_TRUE(state.magickCapabilities());
    // The sandbox's formula claims 7.1.1-43, so a version starting with 6 can only come from
    // running the executable, not from brew's status.
    EXPECT_TRUE(state.magickCapabilities()->version.startsWith(u'6'))
        << state.magickCapabilities()->version.toStdString();
    EXPECT_TRUE(state.magickCapabilities()->writableFormats.contains(ImageFormat::jpeg));
    EXPECT_TRUE(state.magickCapabilities()->writableFormats.contains(ImageFormat::png));

    // Nothing changed: only the overrides, which a refresh always clears, are announced.
    SignalCounts spies(state);
    ASSERT_TRUE(refreshed(state));
    EXPECT_EQ(spies.homebrew.count(), 0);
    EXPECT_EQ(spies.checked.count(), 0);
    EXPECT_EQ(spies.statuses.count(), 0);
    EXPECT_EQ(spies.capabilities.count(), 0);
    EXPECT_EQ(spies.displayStates.count(), 1);
}

TEST(ToolStateRefresh, AnAnswerWithoutATool_OrNoUsableAnswer_ShowsToolsNotInstalled) {
    QUORVELLE_REQUIRE_TOOL("magick");
    // An empty formula list is still a valid answer and gives a status for each tool, while
    // unreadable output or a failing command gives none. In all three rows brew itself is still
    // there, so the tools show as not installed rather than as needing Homebrew.
    const struct {
        const char* name;
        QJsonObject info;
        std::size_t statusCount;
    } rows[] = {
        {"answer lists no formula", {{"stdout", R"({"formulae": [], "casks": []})"}}, allToolIDs.size()},
        {"answer is not JSON", {{"stdout", "Error: something else\n"}}, 0},
        {"brew info fails", {{"stderr", "Error: API unreachable\n"}, {"status", 1}}, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const BrewSandbox sandbox({"imagemagick"});
        ToolState state(managerOver(sandbox));
        ASSERT_TRUE(refreshed(state));
        // Capabilities must exist before the answer is changed; otherwise their absence below
        // would not show that the second refresh cleared them.
        ASSERT_TRUE(state.magickCapabilities());

        sandbox.setControl({{"respond", QJsonObject{{"info", row.info}}}});
        ASSERT_TRUE(refreshed(state));

        EXPECT_TRUE(state.hasHomebrew());
        EXPECT_EQ(state.statuses().size(), row.statusCount);
        for (ToolID tool : allToolIDs) {
            EXPECT_EQ(state.displayState(tool), ToolDisplayState::notInstalled())
                << toRaw(tool).toStdString();
            EXPECT_FALSE(state.isInstalled(tool));
        }
        EXPECT_FALSE(state.magickCapabilities()) << "no status, so no ImageMagick to ask";
    }
}

// Stands in for `magick` only, to give the answers a real build cannot be made to give; brew is real.
class MagickAnswers : public ProcessRunning {
public:
    // A set error is returned in place of a result, so the bytes and the status count only when
    // there is none.
    struct Answer {
        std::optional<ProcessRunnerError> error;
        QByteArray stdoutBytes;
        int status = 0;
    };
    Answer version, formats;
    // Atomic because runs can happen on a thread other than the one on which the test reads the
    // count.
    std::atomic<int> magickRuns = 0;

    std::expected<ProcessResult, ProcessRunnerError>
    run(const ToolInvocation& invocation, std::stop_token stop, OutputHandler handler = {}) override {
        // Brew's own calls go to the real runner; the slash keeps the match to an executable named
        // exactly magick.
        if (!invocation.executableURL.endsWith("/magick"))
            return m_real.run(invocation, stop, std::move(handler));
        ++magickRuns;
        EXPECT_EQ(invocation.environment, ToolInvocation::defaultEnvironment());
        EXPECT_FALSE(invocation.currentDirectoryURL);
        // Whatever is not exactly `--version` gets the format list, so an unexpected extra
        // question would still be answered and would show up in magickRuns.
        const Answer& answer = invocation.arguments == QStringList{"--version"} ? version : formats;
        if (answer.error)
            return std::unexpected(*answer.error);
        ProcessResult result;
        result.terminationStatus = answer.status;
        result.stdoutBytes = answer.stdoutBytes;
        return result;
    }

private:
    ProcessRunner m_real;
};

TEST(ToolStateRefresh, ImageMagickProbeReadsBothAnswersWhateverTheirStatus) {
    // The mode column decides what counts as writable: PNG and JPEG have `rw-` and are expected in
    // the capabilities, PDF has `r--` and is not.
    const QByteArray formatList = "   Format  Mode  Description\n"
                                  "      PNG* PNG       rw-   Portable Network Graphics\n"
                                  "     JPEG* JPEG      rw-   Joint Photographic Experts Group\n"
                                  "      PDF  PDF       r--   Portable Document Format\n";
    const ProcessRunnerError notRunnable{ProcessRunnerError::Kind::executableNotRunnable, "magick"};
    // An error from either question leaves no capabilities, but a failing exit status does not
    // matter. The runs show the order: if the version cannot be asked, the format list is not
    // asked for either (1 run), while a failing format list comes after a version that was read (2
    // runs). Output without the ImageMagick word gives the version "unknown" instead of a failure.
    const struct {
        const char* name;
        MagickAnswers::Answer version, formats;
        std::optional<ImageMagickCapabilities> expected;
        int runs;
    } rows[] = {
        {"both answer",
         {{}, "Version: ImageMagick 7.1.1-43 Q16-HDRI x86_64\nCopyright: ImageMagick Studio LLC\n", 0},
         {{}, formatList, 0},
         ImageMagickCapabilities{"7.1.1-43", {ImageFormat::png, ImageFormat::jpeg}},
         2},
        {"no version word, failing statuses",
         {{}, "Version: something else\n", 1},
         {{}, formatList, 1},
         ImageMagickCapabilities{"unknown", {ImageFormat::png, ImageFormat::jpeg}},
         2},
        {"version cannot run", {notRunnable, {}, 0}, {{}, formatList, 0}, std::nullopt, 1},
        {"format list cannot run",
         {{}, "Version: ImageMagick 7.1.1-43\n", 0},
         {notRunnable, {}, 0},
         std::nullopt,
         2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const BrewSandbox sandbox({"imagemagick"});
        auto runner = std::make_shared<MagickAnswers>();
        runner->version = row.version;
        runner->formats = row.formats;
        // The same runner goes to the manager and to the state: the manager's brew calls fall
        // through to the real process, and the state's probe gets the scripted answers.
        ToolState state(managerOver(sandbox, runner), runner);
        ASSERT_TRUE(refreshed(state));
        EXPECT_EQ(state.magickCapabilities(), row.expected);
        EXPECT_EQ(runner->magickRuns, row.runs);
    }

    // Brew knows the formula but its executable is gone: nothing is asked.
    const BrewSandbox sandbox({"imagemagick"});
    // Both the path under bin and the one in the Cellar are removed, so the executable cannot be
    // found through either.
    std::filesystem::remove(sandbox.prefix().toStdString() + "/bin/magick");
    std::filesystem::remove(sandbox.prefix().toStdString() + "/Cellar/imagemagick/7.1.1-43/bin/magick");
    auto runner = std::make_shared<MagickAnswers>();
    ToolState state(managerOver(sandbox, runner), runner);
    ASSERT_TRUE(refreshed(state));
    // Brew still reports 7.1.1-43 as installed, yet the tool shows as not installed: the display
    // state also depends on the executable being there.
    EXPECT_EQ(state.displayState(ToolID::imageMagick), ToolDisplayState::notInstalled());
    EXPECT_EQ(state.statuses().at(ToolID::imageMagick).installedVersion, "7.1.1-43");
    EXPECT_FALSE(state.magickCapabilities());
    EXPECT_EQ(runner->magickRuns, 0);
}

TEST(ToolStateSelection, AnAcceptedBrewIsSavedAndARejectedFileLeavesNoHomebrewUntilTheNextRefresh) {
    const BrewSandbox standard({"qpdf"});
    const BrewSandbox chosen({"oxipng"});
    // Kept by the test as well as the manager, so the saved path can be read back after each
    // selection.
    const auto defaults = freshDefaults();
    ToolState state(managerOver(standard, nullptr, defaults));
    ASSERT_TRUE(refreshed(state));
    ASSERT_EQ(state.homebrew()->executableURL, standard.brewPath());

    // Optional, so that "no answer yet" differs from a rejection; the wait is for any answer, and
    // its value is checked afterwards.
    std::optional<bool> accepted;
    state.selectHomebrew(chosen.brewPath(), [&](bool answer) { accepted = answer; });
    ASSERT_EVENTUALLY(accepted.has_value());
    EXPECT_TRUE(*accepted);
    EXPECT_EQ(state.homebrew()->executableURL, chosen.brewPath());
    EXPECT_EQ(defaults->stringValue(HomebrewManager::selectedBrewPathKey), chosen.brewPath());
    // By the time the callback runs, the statuses already belong to the chosen brew: its oxipng is
    // ready, and the qpdf of the standard one is gone.
    EXPECT_EQ(state.displayState(ToolID::oxiPng), ToolDisplayState::ready());
    EXPECT_EQ(state.displayState(ToolID::qpdf), ToolDisplayState::notInstalled());

    // Without the reset, the wait below would end at once on the earlier answer.
    accepted.reset();
    SignalCounts spies(state);
    // This program exists, runs and exits with 0 but prints nothing, so a successful exit alone
    // does not make a file an accepted brew.
    state.selectHomebrew("/bin/true", [&](bool answer) { accepted = answer; });
    ASSERT_EVENTUALLY(accepted.has_value());
    EXPECT_FALSE(*accepted);
    EXPECT_FALSE(state.hasHomebrew());
    EXPECT_EQ(spies.homebrew.count(), 1);
    EXPECT_TRUE(state.statuses().empty());
    EXPECT_FALSE(state.magickCapabilities());
    for (ToolID tool : allToolIDs)
        EXPECT_EQ(state.displayState(tool), ToolDisplayState::homebrewMissing()) << toRaw(tool).toStdString();
    // The rejected path is not saved and the earlier choice is not erased.
    EXPECT_EQ(defaults->stringValue(HomebrewManager::selectedBrewPathKey), chosen.brewPath());

    // The next full refresh finds the saved choice again.
    ASSERT_TRUE(refreshed(state));
    EXPECT_EQ(state.homebrew()->executableURL, chosen.brewPath());
    EXPECT_EQ(state.displayState(ToolID::oxiPng), ToolDisplayState::ready());
}

// Lets the first `brew info` run, then holds its answer until released.
class HeldInfo : public ProcessRunning {
public:
    std::expected<ProcessResult, ProcessRunnerError>
    run(const ToolInvocation& invocation, std::stop_token stop, OutputHandler handler = {}) override {
        // The real command ends before the wait begins, so the held result is a snapshot of brew
        // from before the test installs qpdf.
        auto result = m_real.run(invocation, stop, std::move(handler));
        // The exchange is reached for `info` calls alone and lets just the first one in. Later
        // ones pass straight through even while the first is parked, which the newer refresh needs
        // in order to finish. value(0) gives an empty string for an empty argument list.
        if (invocation.arguments.value(0) == "info" && !m_heldOnce.exchange(true)) {
            std::unique_lock lock(m_mutex);
            m_holding = true;
            m_changed.notify_all();
            // Waiting gives up the mutex, so holding() and release() can take it meanwhile. The
            // predicate covers spurious wakeups.
            m_changed.wait(lock, [this] { return m_released; });
        }
        return result;
    }
    bool holding() {
        const std::lock_guard lock(m_mutex);
        return m_holding;
    }
    void release() {
        const std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }

private:
    ProcessRunner m_real;
    std::atomic<bool> m_heldOnce = false;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_holding = false;
    bool m_released = false;
};

TEST(ToolStateRefresh, AnOlderAnswerArrivingLateChangesNothing) {
    const BrewSandbox sandbox;
    auto runner = std::make_shared<HeldInfo>();
    ToolState state(managerOver(sandbox, runner));

    bool firstDone = false;
    // Called directly, since the refreshed() helper would wait for a callback that cannot come
    // before release().
    state.refresh([&] { firstDone = true; });
    ASSERT_EVENTUALLY(runner->holding());
    // Brew changes after the first answer was read; a newer refresh reads the change.
    ASSERT_EQ(runCommand(sandbox.brewPath(), {"install", "--formula", "qpdf"}).exitCode, 0);
    ASSERT_TRUE(finishes([&](ToolState::Done done) { state.refreshStatuses(std::move(done)); }));
    ASSERT_EQ(state.displayState(ToolID::qpdf), ToolDisplayState::ready());

    // Created after the newer answer is in, so it counts what the late answer alone causes.
    QSignalSpy statuses(&state, &ToolState::statusesChanged);
    runner->release();
    // The overtaken refresh still runs its callback. Waiting for it makes sure the late answer has
    // been dealt with before the checks that nothing changed.
    ASSERT_EVENTUALLY(firstDone);
    EXPECT_EQ(state.displayState(ToolID::qpdf), ToolDisplayState::ready());
    EXPECT_EQ(statuses.count(), 0);
}

} // namespace
} // namespace quorvelle::test
