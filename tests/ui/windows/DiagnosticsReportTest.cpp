/*
 * Checks the text of the diagnostics report and the small wording functions that go with it. The
 * report tests start from emptyFacts(), change the fields they care about, pass the facts to
 * diagnosticsReportText and split the result into lines, so an expectation is tied to a line's
 * position. The facts are built by hand, so no Homebrew, tool or window is needed. The remaining
 * tests run tables of inputs through diagnosticsStateWord, abbreviatedPath and
 * buildConfigurationWord.
 */
#include "ui/windows/DiagnosticsReport.h"

#include "support/QtPrinters.h"

#include <QDateTime>
#include <QUuid>
#include <gtest/gtest.h>

namespace quorvelle {
namespace {

using ui::DiagnosticsFacts;
using ui::diagnosticsReportText;
using Kind = ToolDisplayState::Kind;

// The tool and the status are optional because the report leaves them out of an entry when they
// are absent. The last field, 2.5, turns up in no expected line: the report does not print it.
DiagnosticEvent event(const QDateTime& date, const QString& subsystem, const QString& category,
                      const QString& message, std::optional<QString> tool = std::nullopt,
                      std::optional<std::int32_t> status = std::nullopt) {
    return {QUuid::createUuid(), date, subsystem, category, message, tool, status, 2.5};
}

// Ten tools as a machine without Homebrew has them, with the version left out.
std::vector<ui::ToolFacts> toolsWithoutHomebrew() {
    // The order matters: the report prints the tools in list order after seven heading lines, so
    // tools[i] lands at index 7 + i. FFmpeg, at index 7 here, is looked up as all[14].
    std::vector<ui::ToolFacts> tools;
    for (const char* name : {"ImageMagick", "ExifTool", "jpegoptim", "oxipng", "MozJPEG", "qpdf", "Poppler",
                             "FFmpeg", "JPEG XL", "gifski"})
        tools.push_back(
            {QString::fromLatin1(name), QStringLiteral("Homebrew Missing"), std::nullopt, std::nullopt});
    return tools;
}

// Events, steps and Homebrew keep their default values. Tests overwrite single fields of the
// returned copy, so a value changed here has to change in their expected lines too.
DiagnosticsFacts emptyFacts() {
    DiagnosticsFacts facts;
    facts.version = {QStringLiteral("0.1.0"), QStringLiteral("7")};
    facts.bundleIdentifier = QStringLiteral("com.harvik.quorvelle");
    facts.configuration = QStringLiteral("Release");
    facts.system = {QStringLiteral("Debian GNU/Linux 12 (bookworm)"), QStringLiteral("Linux 6.1.0-18-amd64"),
                    QStringLiteral("x86_64"), 1, QStringLiteral("en_US")};
    facts.tools = toolsWithoutHomebrew();
    return facts;
}

// A report that ended in a line break would give one more, empty string, so comparing the number
// of lines catches that as well.
QStringList lines(const QString& report) {
    return report.split(QLatin1Char('\n'));
}

void expectLines(const QStringList& actual, const QStringList& expected) {
    // The sizes come first because the loop indexes both lists. On a mismatch ASSERT leaves this
    // helper, not the test that called it, and prints the whole text, since one absent line would
    // shift all that follow.
    ASSERT_EQ(actual.size(), expected.size()) << actual.join(QLatin1Char('\n')).toStdString();
    for (qsizetype index = 0; index < expected.size(); ++index)
        EXPECT_EQ(actual[index], expected[index]) << "line " << index + 1;
}

TEST(DiagnosticsReport, AnEmptyHistoryAndNoHomebrew) {
    const QString report = diagnosticsReportText(emptyFacts());
    // The full text is compared, so a line added to the report or moved within it has to be
    // changed here. Zero steps still get their line, and an empty history reads "- none" under its
    // heading.
    expectLines(lines(report),
                {
                    "Quorvelle Diagnostics",
                    "Version: 0.1.0 (7) Release",
                    "Application ID: com.harvik.quorvelle",
                    "Recipe schema: 1",
                    "System: Debian GNU/Linux 12 (bookworm), Linux 6.1.0-18-amd64 x86_64, 1 cores",
                    "Reduce energy use: Off",
                    "Homebrew: not found",
                    "Tool ImageMagick: Homebrew Missing",
                    "Tool ExifTool: Homebrew Missing",
                    "Tool jpegoptim: Homebrew Missing",
                    "Tool oxipng: Homebrew Missing",
                    "Tool MozJPEG: Homebrew Missing",
                    "Tool qpdf: Homebrew Missing",
                    "Tool Poppler: Homebrew Missing",
                    "Tool FFmpeg: Homebrew Missing",
                    "Tool JPEG XL: Homebrew Missing",
                    "Tool gifski: Homebrew Missing",
                    "Steps: 0, 0 eligible, 0 warning(s)",
                    "",
                    "Recent errors (sanitized, newest first):",
                    "- none",
                });
    EXPECT_FALSE(report.endsWith(QLatin1Char('\n')));
    EXPECT_FALSE(report.contains(QLatin1Char('\r')));
}

TEST(DiagnosticsReport, HomebrewToolsStepsAndEventsNewestFirst) {
    DiagnosticsFacts facts = emptyFacts();
    facts.reduceEnergyUse = true;
    facts.system.processorCount = 8;
    // A default version prints as "? (?)", while the application ID already arrives as "?" and is
    // printed as it stands.
    facts.version = {};
    facts.bundleIdentifier = QStringLiteral("?");
    facts.homebrew = HomebrewInstallation{QStringLiteral("~/.linuxbrew/bin/brew"),
                                          QStringLiteral("~/.linuxbrew"), QStringLiteral("4.2.10")};
    // The four entries mix the optional fields: version and path, version alone, and twice
    // neither. ExifTool shows that "; version 12.57" does not depend on a path being known.
    facts.tools[0] = {"ImageMagick", "Ready", QStringLiteral("7.1.1-33"),
                      QStringLiteral("~/.linuxbrew/bin/magick")};
    facts.tools[1] = {"ExifTool", "Update Available", QStringLiteral("12.57"), std::nullopt};
    facts.tools[7] = {"FFmpeg", "Installing…", std::nullopt, std::nullopt};
    facts.tools[9] = {"gifski", "Not Installed", std::nullopt, std::nullopt};
    facts.stepCount = 3;
    facts.eligibleFileCount = 12;
    facts.warningFileCount = 1;
    // The 870 milliseconds are there to be dropped: the time prints as 14:05:09 and is not rounded
    // up to 14:05:10.
    const QDateTime first(QDate(2026, 3, 1), QTime(14, 5, 9, 870), Qt::UTC);
    // Stored oldest first and expected in reverse. The last event is 14:08:09 UTC held as 15:08:09
    // at an offset of one hour, and must print as 14:08:09Z. Status 0 is a real status and is
    // printed, unlike an absent one.
    facts.events = {
        event(first, "Execution", "FileFailed", "The image could not be read.", QStringLiteral("ffmpeg"), 1),
        event(first.addSecs(60), "Recipes", "Error", "The Recipe could not be found in the library."),
        event(first.addSecs(120), "Homebrew", "OperationFailed", "Homebrew stopped.\nSecond line",
              std::nullopt, 0),
        event(first.addSecs(180).toOffsetFromUtc(3600), "Execution", "FileFailed", "Killed.",
              QStringLiteral("magick"), -9),
    };

    const QStringList all = lines(diagnosticsReportText(facts));
    expectLines(all.mid(0, 7),
                {
                    "Quorvelle Diagnostics",
                    "Version: ? (?) Release",
                    "Application ID: ?",
                    "Recipe schema: 1",
                    "System: Debian GNU/Linux 12 (bookworm), Linux 6.1.0-18-amd64 x86_64, 8 cores",
                    "Reduce energy use: On",
                    "Homebrew: 4.2.10 at ~/.linuxbrew",
                });
    EXPECT_EQ(all[7], "Tool ImageMagick: Ready; version 7.1.1-33"); // no executable path
    EXPECT_EQ(all[8], "Tool ExifTool: Update Available; version 12.57");
    EXPECT_EQ(all[14], "Tool FFmpeg: Installing…");
    EXPECT_EQ(all[16], "Tool gifski: Not Installed");
    // A message is indented by two spaces and its further lines by four, so a line break inside a
    // message cannot be taken for the start of another entry.
    expectLines(all.mid(17), {
                                 "Steps: 3, 12 eligible, 1 warning(s)",
                                 "",
                                 "Recent errors (sanitized, newest first):",
                                 "- 2026-03-01T14:08:09Z · Execution · FileFailed · magick · status -9",
                                 "  Killed.",
                                 "- 2026-03-01T14:07:09Z · Homebrew · OperationFailed · status 0",
                                 "  Homebrew stopped.",
                                 "    Second line",
                                 "- 2026-03-01T14:06:09Z · Recipes · Error",
                                 "  The Recipe could not be found in the library.",
                                 "- 2026-03-01T14:05:09Z · Execution · FileFailed · ffmpeg · status 1",
                                 "  The image could not be read.",
                             });
}

TEST(DiagnosticsReport, AFullHistoryIsListedWholeWithoutACutOff) {
    DiagnosticsFacts facts = emptyFacts();
    const QDateTime start(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);
    // The events are one second apart, so event 99 falls at 00:01:39 and comes first. With no
    // tool, no status and a message of one line, an entry takes two lines, and 100 events make
    // 200.
    for (int index = 0; index < 100; ++index)
        facts.events << event(start.addSecs(index), "Execution", "FileFailed",
                              QStringLiteral("event %1").arg(index));
    const QStringList all = lines(diagnosticsReportText(facts));
    // If the heading were absent, indexOf would give -1 and the slice would start at 0; the count
    // of 200 below would then fail, as the other report lines would be included.
    const QStringList history = all.mid(all.indexOf("Recent errors (sanitized, newest first):") + 1);
    ASSERT_EQ(history.size(), 200);
    EXPECT_EQ(history[0], "- 2026-01-01T00:01:39Z · Execution · FileFailed");
    EXPECT_EQ(history[1], "  event 99");
    EXPECT_EQ(history[199], "  event 0");
}

TEST(DiagnosticsReport, StateWords) {
    const std::vector<std::pair<Kind, QString>> words = {
        {Kind::removalBlocked, "Removal Blocked"},
        {Kind::failed, "Failed"},
        {Kind::homebrewMissing, "Homebrew Missing"},
        {Kind::notInstalled, "Not Installed"},
        {Kind::ready, "Ready"},
        {Kind::updateAvailable, "Update Available"},
        {Kind::installing, "Installing\u2026"},
        {Kind::updating, "Updating\u2026"},
        {Kind::removing, "Removing\u2026"},
    };
    for (const auto& [kind, word] : words) {
        SCOPED_TRACE(word.toStdString());
        EXPECT_EQ(ui::diagnosticsStateWord(kind), word);
    }
}

TEST(DiagnosticsReport, PathsInsideTheHomeFolderStartWithATilde) {
    // The home folder is matched by whole path parts: /home/ana covers /home/ana/.linuxbrew but
    // not /home/anabel, which merely begins with the same letters. A slash at the end of the home
    // folder changes nothing. With / as home the path stays whole, although it does lie under it.
    const std::vector<std::tuple<QString, QString, QString>> cases = {
        {"/home/ana/.linuxbrew", "/home/ana", "~/.linuxbrew"},
        {"/home/ana", "/home/ana/", "~"},
        {"/home/ana/.linuxbrew/bin/brew", "/home/ana/", "~/.linuxbrew/bin/brew"},
        {"/home/anabel/.linuxbrew", "/home/ana", "/home/anabel/.linuxbrew"},
        {"/home/linuxbrew/.linuxbrew", "/home/ana", "/home/linuxbrew/.linuxbrew"},
        {"/opt/homebrew", "/", "/opt/homebrew"},
        {"/opt/homebrew", "", "/opt/homebrew"},
    };
    for (const auto& [path, home, expected] : cases) {
        SCOPED_TRACE((path + " in " + home).toStdString());
        EXPECT_EQ(ui::abbreviatedPath(path, home), expected);
    }
}

} // namespace
} // namespace quorvelle

namespace quorvelle::ui {
namespace {

// CMake's build types are reduced to two words, so RelWithDebInfo and MinSizeRel, both optimised
// builds, read as Release. The test sits in quorvelle::ui, which lets it call the function without
// a qualifier.
TEST(DiagnosticsReport, TheBuildIsAReleaseOrADebugBuild) {
    for (const auto& [cmake, word] :
         std::initializer_list<std::pair<const char*, const char*>>{{"Release", "Release"},
                                                                    {"RelWithDebInfo", "Release"},
                                                                    {"MinSizeRel", "Release"},
                                                                    {"Debug", "Debug"},
                                                                    {"", "Debug"}})
        EXPECT_EQ(buildConfigurationWord(QString::fromLatin1(cmake)), QLatin1String(word)) << cmake;
}

} // namespace
} // namespace quorvelle::ui
