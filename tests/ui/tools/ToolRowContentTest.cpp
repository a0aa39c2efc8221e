/*
 * Checks the lookups behind a tool row: the badge's word, tone and spinner and the buttons for a
 * state, the steps a tool unlocks, and the names of image formats. They are called directly with
 * plain values, with no widget or event loop, and their results are compared with tables.
 */
#include "ui/tools/ToolRowContent.h"

#include <gtest/gtest.h>

namespace quorvelle {
namespace {

using Kind = ToolDisplayState::Kind;
using ui::Tone;
using ui::ToolRowButton;

TEST(ToolRowContent, EachStateHasItsBadgeAndItsButtons) {
    const struct {
        Kind state;
        const char* word;
        Tone tone;
        bool spins;
        std::vector<ToolRowButton> buttons;
    } rows[] = {
        {Kind::removalBlocked, "Removal Blocked", Tone::warning, false, {ToolRowButton::whyBlocked}},
        {Kind::failed, "Failed", Tone::failed, false, {}},
        {Kind::homebrewMissing, "Homebrew Missing", Tone::warning, false, {}},
        {Kind::notInstalled, "Not Installed", Tone::warning, false, {ToolRowButton::install}},
        {Kind::ready, "Ready", Tone::completed, false, {ToolRowButton::remove}},
        {Kind::updateAvailable,
         "Update Available",
         Tone::informative,
         false,
         {ToolRowButton::update, ToolRowButton::remove}},
        {Kind::installing, "Installing\u2026", Tone::secondary, true, {}},
        {Kind::updating, "Updating\u2026", Tone::secondary, true, {}},
        {Kind::removing, "Removing\u2026", Tone::secondary, true, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.word);
        // Word, tone and spinner are compared as one value. The words hold an ellipsis outside
        // ASCII, so they are read as UTF-8.
        EXPECT_EQ(ui::statusBadgeLook(row.state),
                  (ui::StatusBadgeLook{QString::fromUtf8(row.word), row.tone, row.spins}));
        // The order counts too: updateAvailable must give update before remove.
        EXPECT_EQ(ui::toolRowButtons(row.state), row.buttons);
    }
}

// The order within a text is part of the check: qpdf gives "Rotate Pages, Compress PDF", which
// sorting by name would turn round.
TEST(ToolRowContent, UnlocksNamesTheStepKindsWhoseToolSetsHoldTheToolInRegistryOrder) {
    const struct {
        ToolID tool;
        const char* text;
    } rows[] = {
        {ToolID::imageMagick, "Resize Image, Convert Image"},
        {ToolID::qpdf, "Rotate Pages, Compress PDF"},
        {ToolID::ffmpeg, "Convert Video, Convert Audio"},
        {ToolID::jpegXL, "Convert Image"},
        {ToolID::oxiPng, "Optimize Image"},
        {ToolID::exifTool, "Strip Metadata"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(ui::unlocksText(row.tool), QString::fromUtf8(row.text));
    }
}

TEST(ToolRowContent, WritableFormatsAreNamedAndSortedAsText) {
    // "JPEG" comes before "JPEG XL" because it is the beginning of it.
    EXPECT_EQ(ui::writableFormatNames({allImageFormats.begin(), allImageFormats.end()}),
              (QStringList{"AVIF", "GIF", "HEIC", "JPEG", "JPEG XL", "PNG", "TIFF", "WebP"}));
    // The order given does not matter: webp is named first and comes out last.
    EXPECT_EQ(ui::writableFormatNames({ImageFormat::webp, ImageFormat::jpeg, ImageFormat::png}),
              (QStringList{"JPEG", "PNG", "WebP"}));
    EXPECT_TRUE(ui::writableFormatNames({}).isEmpty());
}

} // namespace
} // namespace quorvelle
