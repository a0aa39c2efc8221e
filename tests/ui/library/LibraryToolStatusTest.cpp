#include "ui/library/LibraryToolStatus.h"

#include "LibraryFixtures.h"
#include "ui/library/LibraryModel.h"

#include <gtest/gtest.h>

namespace quorvelle {
namespace {

using ui::LibraryToolStatus;
using Kind = LibraryToolStatus::Kind;

std::map<ToolID, ManagedToolStatus>
installed(std::initializer_list<std::pair<ToolID, ManagedToolState>> tools) {
    std::map<ToolID, ManagedToolStatus> statuses;
    for (const auto& [tool, state] : tools)
        statuses[tool] = ManagedToolStatus{tool, state, {}, {}, {}};
    return statuses;
}

TEST(LibraryToolStatus, TheBadgeFollowsTheToolState) {
    using enum ManagedToolState;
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
    };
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
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const LibraryToolStatus status =
            LibraryToolStatus::evaluate(row.tools, row.checked, row.homebrew, row.statuses);
        EXPECT_EQ(status, row.status);
        EXPECT_EQ(status.label(), row.label);
        EXPECT_EQ(status.help(), row.help);
    }
    EXPECT_NE(ui::qHash(LibraryToolStatus{Kind::ready, {"A"}, true}),
              ui::qHash(LibraryToolStatus{Kind::ready, {"A"}, false}));
}

TEST(LibraryToolStatus, TheRenameStepIsBuiltInAndASearchFindsItsTools) {
    const ui::LibraryEntry rename = ui::LibraryEntry::step(test::kind("rename"));
    EXPECT_EQ(LibraryToolStatus::evaluate(rename.requiredTools(), true, false, {}).label(),
              QStringLiteral("Built in"));
    const ui::LibraryEntry optimize = ui::LibraryEntry::step(test::kind("optimize-image"));
    EXPECT_EQ(LibraryToolStatus::evaluate(optimize.requiredTools(), false, false, {}).label(),
              QStringLiteral("jpegoptim, oxipng"));
}

} // namespace
} // namespace quorvelle
