/*
 * Checks the texts TrialRun gives in place of a preview and for a change in file size. The first
 * test passes each kind of unavailable result to message; the second passes pairs of byte counts
 * to sizeChangeText.
 */
#include "execution/TrialRun.h"

#include <gtest/gtest.h>

namespace quorvelle {
namespace {

TEST(TrialRun, UnavailableMessages) {
    const struct {
        TrialRun::Unavailable unavailable;
        QString expected;
    } cases[] = {
        {TrialRun::NoOutput{"Resize Image skips this file."}, "Resize Image skips this file."},
        {TrialRun::NeedsTools{{ToolID::mozJPEG}}, "MozJPEG isn't installed yet. Run installs it."},
        {TrialRun::NeedsTools{{ToolID::imageMagick, ToolID::mozJPEG}},
         "ImageMagick and MozJPEG isn't installed yet. Run installs it."},
        {TrialRun::NeedsTools{{ToolID::exifTool, ToolID::imageMagick, ToolID::oxiPng}},
         "ExifTool, ImageMagick, and oxipng isn't installed yet. Run installs it."},
        {TrialRun::NotAnImage{}, "The preview shows images for now."},
        {TrialRun::Unchanged{}, "No step changes this file."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TrialRun::message(c.unavailable), c.expected);
}

TEST(TrialRun, SizeChangeText) {
    // A source of zero or less has no percentage, so nothing is returned. Other changes are cut
    // down to whole percents: 1000 to 3999 is 299.9% and reads "299% larger". A change below one
    // percent, such as 1000 to 1005, reads "under 1%" so that it isn't taken for the same size.
    const struct {
        std::int64_t source;
        std::int64_t result;
        std::optional<QString> expected;
    } cases[] = {
        {0, 100, std::nullopt},          {-5, 100, std::nullopt},    {1000, 1000, "Same size"},
        {1000, 1005, "under 1% larger"}, {1000, 1500, "50% larger"}, {1000, 3999, "299% larger"},
        {1000, 999, "under 1% smaller"}, {1000, 400, "60% smaller"}, {1000, 0, "100% smaller"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TrialRun::sizeChangeText(c.source, c.result), c.expected) << c.source << " → " << c.result;
}

} // namespace
} // namespace quorvelle
