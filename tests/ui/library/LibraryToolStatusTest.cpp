/*
 * Checks how the state of an entry's tools becomes the badge and the help text shown for it.
 * LibraryToolStatus::evaluate takes the needed tools, whether a check has been made, whether
 * Homebrew is there, the known statuses and the system's release; label and help are then read
 * from the status it returns. Two helpers build the status maps, and a table of rows sends them
 * through that path. The rest holds the hash to the fields that tell statuses apart and runs
 * evaluate on the tools of real library steps.
 */
#include "ui/library/LibraryToolStatus.h"

#include "LibraryFixtures.h"
#include "ui/library/LibraryModel.h"

#include <gtest/gtest.h>

namespace quorvelle {
namespace {

using ui::LibraryToolStatus;
using Kind = LibraryToolStatus::Kind;

// Only the tool and its state are set; the other fields stay empty and the source keeps its
// default. A tool left out of the list gets no entry at all, which is how a row stands for a tool
// without a status. A tool listed twice would keep its last state.
std::map<ToolID, ManagedToolStatus>
installed(std::initializer_list<std::pair<ToolID, ManagedToolState>> tools) {
    std::map<ToolID, ManagedToolStatus> statuses;
    for (const auto& [tool, state] : tools)
        statuses[tool] = ManagedToolStatus{tool, state, {}, {}, {}};
    return statuses;
}

// Every listed tool is ready and has the system as its source, which installed() never sets. The
// version and path are fillers that no expected text repeats.
std::map<ToolID, ManagedToolStatus> onTheSystem(std::initializer_list<ToolID> tools) {
    std::map<ToolID, ManagedToolStatus> statuses;
    for (ToolID tool : tools)
        statuses[tool] =
            ManagedToolStatus{tool, ManagedToolState::ready, "1.0", {}, "/usr/bin/x", ToolSource::system};
    return statuses;
}

TEST(LibraryToolStatus, TheBadgeFollowsTheToolState) {
    using enum ManagedToolState;
    // The expected names follow this order, also when only some of the tools are named.
    const std::vector<ToolID> photoTools{ToolID::imageMagick, ToolID::exifTool, ToolID::mozJPEG};
    struct Row {
        const char* name;
        std::vector<ToolID> tools;
        bool checked;
        bool homebrew;
        std::map<ToolID, ManagedToolStatus> statuses;
        LibraryToolStatus status;
        QString label;
        QString help;
        // Stands last, after the expected values, so that rows without a known system can leave it
        // out.
        OsRelease os = {}; // unknown unless given
    };
    const OsRelease debian{QStringLiteral("debian"), {}};
    // A tool is missing when it is notInstalled or has no entry. With Homebrew there, a missing
    // tool gives installs, on Debian too; without it, needsHomebrew on an unknown system and
    // needsSystemTools on Debian. The names in a status are the missing tools for those that
    // install or need system tools, all needed tools for ready, and none for builtIn and
    // needsHomebrew. Before the first check an empty map does not count as missing: the kind is
    // ready, but the first flag stays false and the help leaves out "installed".
    const Row rows[] = {
        {"no tools is built in, whatever the state",
         {},
         true,
         false,
         {},
         {Kind::builtIn, {}, false},
         "Built in",
         "Built into Quorvelle. Nothing to install."},
        {"before the first check",
         photoTools,
         false,
         false,
         {},
         {Kind::ready, {"ImageMagick", "ExifTool", "MozJPEG"}, false},
         "ImageMagick, ExifTool, MozJPEG",
         "Runs with ImageMagick, ExifTool, and MozJPEG through Homebrew."},
        {"one tool, installed",
         {ToolID::imageMagick},
         true,
         true,
         installed({{ToolID::imageMagick, ready}}),
         {Kind::ready, {"ImageMagick"}, true},
         "ImageMagick",
         "Runs with ImageMagick, installed through Homebrew."},
        {"an update waiting counts as present",
         {ToolID::imageMagick, ToolID::mozJPEG},
         true,
         true,
         installed({{ToolID::imageMagick, updateAvailable}, {ToolID::mozJPEG, ready}}),
         {Kind::ready, {"ImageMagick", "MozJPEG"}, true},
         "ImageMagick, MozJPEG",
         "Runs with ImageMagick and MozJPEG, installed through Homebrew."},
        {"one missing, Homebrew there",
         photoTools,
         true,
         true,
         installed(
             {{ToolID::imageMagick, ready}, {ToolID::exifTool, ready}, {ToolID::mozJPEG, notInstalled}}),
         {Kind::installs, {"MozJPEG"}, false},
         "Installs MozJPEG",
         "Uses MozJPEG. Quorvelle installs it through Homebrew when you run, after asking."},
        {"two missing, one without a status, in catalog order",
         photoTools,
         true,
         true,
         installed({{ToolID::imageMagick, ready}, {ToolID::mozJPEG, notInstalled}}),
         {Kind::installs, {"ExifTool", "MozJPEG"}, false},
         "Installs ExifTool and MozJPEG",
         "Uses ExifTool and MozJPEG. Quorvelle installs them through Homebrew when you run, after asking."},
        {"something missing without Homebrew",
         photoTools,
         true,
         false,
         installed({{ToolID::imageMagick, ready}, {ToolID::exifTool, ready}}),
         {Kind::needsHomebrew, {}, false},
         "Needs Homebrew",
         "Needs Homebrew, which isn't on this computer yet. Tool Setup shows how to get it."},
        {"the system's tools, ready",
         {ToolID::imageMagick, ToolID::exifTool},
         true,
         false,
         onTheSystem({ToolID::imageMagick, ToolID::exifTool}),
         {Kind::ready, {"ImageMagick", "ExifTool"}, true, true},
         "ImageMagick, ExifTool",
         "Runs with ImageMagick and ExifTool, installed on this computer.",
         debian},
        {"missing without Homebrew on a known system: its way, packaged or not",
         photoTools,
         true,
         false,
         onTheSystem({ToolID::imageMagick}),
         {Kind::needsSystemTools,
          {"ExifTool", "MozJPEG"},
          false,
          false,
          "ExifTool and MozJPEG aren't installed. Get MozJPEG from https://github.com/mozilla/mozjpeg; "
          "install "
          "ExifTool with sudo apt install libimage-exiftool-perl"},
         "Needs ExifTool and MozJPEG",
         "ExifTool and MozJPEG aren't installed. Get MozJPEG from https://github.com/mozilla/mozjpeg; "
         "install "
         "ExifTool with sudo apt install libimage-exiftool-perl",
         debian},
        {"missing with Homebrew on a known system: Homebrew installs it",
         photoTools,
         true,
         true,
         onTheSystem({ToolID::imageMagick, ToolID::exifTool}),
         {Kind::installs, {"MozJPEG"}, false},
         "Installs MozJPEG",
         "Uses MozJPEG. Quorvelle installs it through Homebrew when you run, after asking.",
         debian},
    };
    // The checks don't stop at a failure, so one run reports every row that is wrong, each under
    // its name.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const LibraryToolStatus status =
            LibraryToolStatus::evaluate(row.tools, row.checked, row.homebrew, row.statuses, row.os);
        // Label and help are asked of the evaluated status, not of the row's, so the texts are
        // checked along the same path the caller takes.
        EXPECT_EQ(status, row.status);
        EXPECT_EQ(status.label(), row.label);
        EXPECT_EQ(status.help(), row.help);
    }
    // Each pair differs in one field only. Unequal values may lawfully share a hash, so equality
    // alone would not show that a field was left out of it; these lines do.
    EXPECT_NE(ui::qHash(LibraryToolStatus{Kind::ready, {"A"}, true}),
              ui::qHash(LibraryToolStatus{Kind::ready, {"A"}, false}));
    // The first flag is set on both sides, so the second has to change the hash by itself.
    EXPECT_NE(ui::qHash(LibraryToolStatus{Kind::ready, {"A"}, true, true}),
              ui::qHash(LibraryToolStatus{Kind::ready, {"A"}, true, false}));
    // The message is "x" on both sides, which leaves the tool names as the only difference.
    EXPECT_NE(ui::qHash(LibraryToolStatus{Kind::needsSystemTools, {"A"}, false, false, "x"}),
              ui::qHash(LibraryToolStatus{Kind::needsSystemTools, {"B"}, false, false, "x"}));
}

// The tools come from the entries here, not from a list written in the test. The map is empty and
// Homebrew is absent, so if the rename step needed any tool, its checked status would be "Needs
// Homebrew" and not "Built in".
TEST(LibraryToolStatus, TheRenameStepIsBuiltInAndASearchFindsItsTools) {
    const ui::LibraryEntry rename = ui::LibraryEntry::step(test::kind("rename"));
    EXPECT_EQ(LibraryToolStatus::evaluate(rename.requiredTools(), true, false, {}).label(),
              QStringLiteral("Built in"));
    // With checked false the empty map is no evidence of missing tools, so the label simply lists
    // both.
    const ui::LibraryEntry optimize = ui::LibraryEntry::step(test::kind("optimize-image"));
    EXPECT_EQ(LibraryToolStatus::evaluate(optimize.requiredTools(), false, false, {}).label(),
              QStringLiteral("jpegoptim, oxipng"));
}

} // namespace
} // namespace quorvelle
