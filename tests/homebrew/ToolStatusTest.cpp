/*
 * Checks how HomebrewManager turns brew's answers into a status for each requested tool. A test
 * builds a BrewSandbox with chosen formulae, gets a manager for it and calls refreshToolStatuses,
 * having changed files or scripted answers with setControl before that call. Versions come from
 * the info run while executables are looked up in the sandbox, so a tool can have an installed
 * version and still count as not installed. A failed or unreadable info run fails the whole
 * refresh; a failed prefix run affects just its tool.
 */
#include "HomebrewTesting.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <filesystem>
#include <gtest/gtest.h>

using namespace quorvelle;
using namespace quorvelle::test;

namespace {

std::set<ToolID> everyTool() {
    return {allToolIDs.begin(), allToolIDs.end()};
}

// Scripts what the info run prints, so a test can feed the manager any text, JSON or not. The
// bytes travel inside a JSON string and are therefore read as UTF-8 first.
void answerInfoWith(const BrewSandbox& sandbox, const QByteArray& json) {
    sandbox.setControl(
        {{"respond", QJsonObject{{"info", QJsonObject{{"stdout", QString::fromUtf8(json)}}}}}});
}

} // namespace

TEST(ToolStatus, EveryInstalledToolIsReadyWithItsExecutableFromOneInfoRun) {
    const BrewSandbox sandbox(allFormulae());
    auto manager = detectedManager(sandbox);

    const auto statuses = manager->refreshToolStatuses(everyTool());

    ASSERT_TRUE(statuses) << "refresh failed";
    ASSERT_EQ(statuses->size(), 10u);
    for (const auto& [tool, status] : *statuses) {
        SCOPED_TRACE(toRaw(tool).toStdString());
        EXPECT_EQ(status.toolID, tool);
        EXPECT_EQ(status.state, ManagedToolState::ready);
        EXPECT_TRUE(status.installedVersion.has_value());
        EXPECT_EQ(status.installedVersion, status.availableVersion);
        // A keg-only formula is not linked into the prefix's bin, so MozJPEG is found through its
        // opt folder. The other tools resolve to the first of their executable names under bin.
        const QString folder = tool == ToolID::mozJPEG ? "/opt/mozjpeg/bin/" : "/bin/";
        EXPECT_EQ(status.executableURL, sandbox.prefix() + folder + definition(tool).executableNames.first());
    }
    EXPECT_EQ(statuses->at(ToolID::ffmpeg).installedVersion, "7.1");

    // One info run with the formulae in ascending order; a prefix run only for the keg-only MozJPEG.
    QStringList sortedFormulae = allFormulae();
    // The manager passes the names in ascending order; without this sort the exact comparison
    // below would depend on the order of allFormulae.
    std::sort(sortedFormulae.begin(), sortedFormulae.end());
    // Comparing the full list also rules out further recorded runs, such as one info run per tool.
    EXPECT_EQ(sandbox.argumentLists(), (QList<QStringList>{QStringList{"info", "--json=v2"} + sortedFormulae,
                                                           {"--prefix", "mozjpeg"}}));
}

TEST(ToolStatus, ResolvedExecutablesAreTheRealTools) {
    QUORVELLE_REQUIRE_TOOL("cjpeg");
    QUORVELLE_REQUIRE_TOOL("qpdf");
    const BrewSandbox sandbox(formulaeOf({ToolID::mozJPEG, ToolID::qpdf}));
    auto manager = detectedManager(sandbox);

    const auto statuses = manager->refreshToolStatuses({ToolID::mozJPEG, ToolID::qpdf});

    ASSERT_TRUE(statuses);
    EXPECT_EQ(runCommand(*statuses->at(ToolID::qpdf).executableURL, {"--version"}).exitCode, 0);
    // Other JPEG libraries also install a program called cjpeg, so the version text has to name
    // mozjpeg; a successful exit alone would not tell them apart.
    const CommandResult cjpeg = runCommand(*statuses->at(ToolID::mozJPEG).executableURL, {"-version"});
    EXPECT_TRUE(cjpeg.output.contains("mozjpeg")) << cjpeg.output.toStdString();
}

TEST(ToolStatus, MissingOutdatedAndVanishedTools) {
    const BrewSandbox sandbox(formulaeOf({ToolID::ffmpeg, ToolID::qpdf, ToolID::gifski}));
    // Raises the newest versions above the installed ones: 7.1 against 7.1.1 for ffmpeg and 11.9.1
    // against 12.0.0 for qpdf. gifski gets no entry and stays at 1.32.0 on both sides.
    sandbox.setControl({{"stable", QJsonObject{{"ffmpeg", "7.1.1"}, {"qpdf", "12.0.0"}}}});
    // gifski's executable is gone from bin/ and from its keg, so even the prefix run finds nothing.
    std::filesystem::remove(sandbox.prefix().toStdString() + "/bin/gifski");
    std::filesystem::remove(sandbox.prefix().toStdString() + "/Cellar/gifski/1.32.0/bin/gifski");
    // qpdf is outdated and also gone.
    std::filesystem::remove(sandbox.prefix().toStdString() + "/bin/qpdf");
    std::filesystem::remove(sandbox.prefix().toStdString() + "/Cellar/qpdf/11.9.1/bin/qpdf");
    auto manager = detectedManager(sandbox);

    const auto statuses =
        manager->refreshToolStatuses({ToolID::ffmpeg, ToolID::qpdf, ToolID::gifski, ToolID::exifTool});

    ASSERT_TRUE(statuses);
    const auto& s = *statuses;
    EXPECT_EQ(s.at(ToolID::ffmpeg), (ManagedToolStatus{ToolID::ffmpeg, ManagedToolState::updateAvailable,
                                                       "7.1", "7.1.1", sandbox.prefix() + "/bin/ffmpeg"}));
    // A missing executable outranks an outdated version: without a file to run, qpdf is
    // notInstalled and not updateAvailable like ffmpeg. Both versions are still reported.
    EXPECT_EQ(s.at(ToolID::qpdf), (ManagedToolStatus{ToolID::qpdf, ManagedToolState::notInstalled, "11.9.1",
                                                     "12.0.0", std::nullopt}));
    EXPECT_EQ(s.at(ToolID::gifski), (ManagedToolStatus{ToolID::gifski, ManagedToolState::notInstalled,
                                                       "1.32.0", "1.32.0", std::nullopt}));
    // exifTool was not put in the sandbox, so it has no installed version, yet the version that
    // could be installed is known.
    EXPECT_EQ(s.at(ToolID::exifTool), (ManagedToolStatus{ToolID::exifTool, ManagedToolState::notInstalled,
                                                         std::nullopt, "13.10", std::nullopt}));
}

TEST(ToolStatus, DecodesOnlyWhatItNeedsAndRefusesWhatItCannotRead) {
    struct Case {
        const char* name;
        const char* json;
        std::optional<ManagedToolStatus> ffmpeg; // none: the refresh fails with unexpectedOutput
    };
    // ffmpeg is present in this sandbox, so a notInstalled result below comes from the JSON and
    // not from a missing file.
    const BrewSandbox sandbox(formulaeOf({ToolID::ffmpeg}));
    auto manager = detectedManager(sandbox);
    // Built after the sandbox because an expected path needs its prefix. In the two-keg case 7.0.2
    // is installed and 7.1 is stable, yet the state is ready: the outdated flag decides, not a
    // comparison of the versions. A null or absent stable version is accepted, while a wrong type
    // or a missing key that is needed fails the refresh.
    const Case cases[] = {
        {"formula not listed", R"({"formulae": [], "casks": []})",
         ManagedToolStatus{ToolID::ffmpeg, ManagedToolState::notInstalled, std::nullopt, std::nullopt,
                           std::nullopt}},
        {"no stable version, unknown keys ignored",
         R"({"formulae": [{"name": "ffmpeg", "versions": {"stable": null, "head": "HEAD"}, "installed": [],
             "outdated": false, "desc": "x"}]})",
         ManagedToolStatus{ToolID::ffmpeg, ManagedToolState::notInstalled, std::nullopt, std::nullopt,
                           std::nullopt}},
        {"versions without stable",
         R"({"formulae": [{"name": "ffmpeg", "versions": {}, "installed": [], "outdated": false}]})",
         ManagedToolStatus{ToolID::ffmpeg, ManagedToolState::notInstalled, std::nullopt, std::nullopt,
                           std::nullopt}},
        {"two kegs: the first listed counts",
         R"({"formulae": [{"name": "ffmpeg", "versions": {"stable": "7.1"},
             "installed": [{"version": "7.0.2"}, {"version": "7.1"}], "outdated": false}]})",
         ManagedToolStatus{ToolID::ffmpeg, ManagedToolState::ready, "7.0.2", "7.1",
                           sandbox.prefix() + "/bin/ffmpeg"}},
        {"not JSON", "Error: something went wrong", std::nullopt},
        {"no formulae key", R"({"casks": []})", std::nullopt},
        {"installed element without version",
         R"({"formulae": [{"name": "ffmpeg", "versions": {"stable": "7.1"}, "installed": [{}], "outdated": false}]})",
         std::nullopt},
        {"outdated of the wrong type",
         R"({"formulae": [{"name": "ffmpeg", "versions": {"stable": "7.1"}, "installed": [], "outdated": "no"}]})",
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answerInfoWith(sandbox, c.json);
        const auto statuses = manager->refreshToolStatuses({ToolID::ffmpeg});
        if (c.ffmpeg) {
            ASSERT_TRUE(statuses);
            EXPECT_EQ(statuses->at(ToolID::ffmpeg), *c.ffmpeg);
        } else {
            ASSERT_FALSE(statuses);
            const auto* unexpected = statuses.error().as<HomebrewError::UnexpectedOutput>();
            ASSERT_NE(unexpected, nullptr);
            EXPECT_TRUE(unexpected->message.startsWith("Couldn't read Homebrew's response: "))
                << unexpected->message.toStdString();
            // Some detail has to follow the fixed prefix, but its wording is left open.
            EXPECT_GT(unexpected->message.size(), QString("Couldn't read Homebrew's response: ").size());
        }
    }
}

TEST(ToolStatus, FailedInfoRunIsTheCommandsFailure) {
    const BrewSandbox sandbox(formulaeOf({ToolID::ffmpeg}));
    auto manager = detectedManager(sandbox);
    sandbox.setControl(
        {{"respond", QJsonObject{{"info", QJsonObject{{"status", 1}, {"stderr", "Error: offline\n"}}}}}});

    const auto statuses = manager->refreshToolStatuses({ToolID::imageMagick, ToolID::ffmpeg});

    ASSERT_FALSE(statuses);
    // The tools are asked for with imageMagick first, but the command text lists ffmpeg first
    // because the formulae are sorted. The exit status and the error output are carried over
    // untrimmed, final newline included.
    EXPECT_EQ(statuses.error(), HomebrewError(HomebrewError::CommandFailed{
                                    "brew info --json=v2 ffmpeg imagemagick", 1, "Error: offline\n"}));
}

TEST(ToolStatus, KegOnlyPrefixAnswerThatIsEmptyOrFailsMeansNotInstalled) {
    const BrewSandbox sandbox(formulaeOf({ToolID::mozJPEG}));
    auto manager = detectedManager(sandbox);
    // Three ways to get no usable folder: output that is blank once trimmed, exit status 1, and a
    // well-formed path that does not exist. None of them may fail the refresh.
    for (const QJsonObject& answer : {QJsonObject{{"stdout", "\n  \n"}}, QJsonObject{{"status", 1}},
                                      QJsonObject{{"stdout", sandbox.prefix() + "/opt/nothing-here\n"}}}) {
        SCOPED_TRACE(QJsonDocument(answer).toJson(QJsonDocument::Compact).toStdString());
        sandbox.setControl({{"respond", QJsonObject{{"--prefix", answer}}}});
        const auto statuses = manager->refreshToolStatuses({ToolID::mozJPEG});
        ASSERT_TRUE(statuses);
        EXPECT_EQ(statuses->at(ToolID::mozJPEG).state, ManagedToolState::notInstalled);
        // The version still comes from the info run, which this control does not script.
        EXPECT_EQ(statuses->at(ToolID::mozJPEG).installedVersion, "4.1.5");
    }
}

TEST(ToolStatus, NeedsAnInstallationEvenForNoTools) {
    auto runner = std::make_shared<CountingRunner>();
    const BrewSandbox sandbox;
    auto manager = detectedManager(sandbox, runner);
    // Clears whatever detection counted, so the checks for zero see just the refreshes.
    runner->runs = 0;
    const auto none = manager->refreshToolStatuses({});
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
    EXPECT_EQ(runner->runs, 0);

    // This manager has not been through detectedManager. It refuses an empty request just like one
    // for qpdf, so a missing installation is an error even when there is nothing to look up.
    auto undetected = HomebrewManager::create(runner, makeDefaults(), {});
    for (const std::set<ToolID>& tools : {std::set<ToolID>{}, std::set<ToolID>{ToolID::qpdf}}) {
        SCOPED_TRACE(tools.empty() ? "no tools" : "qpdf");
        const auto refused = undetected->refreshToolStatuses(tools);
        ASSERT_FALSE(refused);
        EXPECT_TRUE(refused.error().is<HomebrewError::HomebrewUnavailable>());
    }
    EXPECT_EQ(runner->runs, 0);
}
