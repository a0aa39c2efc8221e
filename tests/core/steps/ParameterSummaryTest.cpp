/*
 * Builds parameter records for the processing steps and compares the text they produce for display
 * with literal strings. Small builder functions start from a default-constructed record and change
 * a few fields, so whatever a row does not set checks the default as well. The first test is one
 * large table of actual and expected text. The two after it check how two metadata presets relate,
 * and the bitrates and side limits derived from audio and video settings.
 */
#include "core/steps/CompressPDFParameters.h"
#include "core/steps/ConvertAudioParameters.h"
#include "core/steps/ConvertParameters.h"
#include "core/steps/ConvertVideoParameters.h"
#include "core/steps/OptimizeParameters.h"
#include "core/steps/PDFToTextParameters.h"
#include "core/steps/RenameParameters.h"
#include "core/steps/ResizeParameters.h"
#include "core/steps/RotatePagesParameters.h"
#include "core/steps/StripMetadataParameters.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace quorvelle {
namespace {

// Sets the format first and runs the callback second, so the callback edits a record that already
// has its format. Quality, effort and lossless flags that the callback leaves alone keep their
// defaults; that is how the rows for AVIF (50%) and HEIC (80%) pin the default qualities.
ConvertParameters convertTo(OutputImageFormat format, auto&& change) {
    ConvertParameters record;
    record.format = format;
    change(record);
    return record;
}

// One flag drives all five removal categories, so the rows built here cover all of them on or all
// of them off, never a mixture. The preset field stays at its default.
StripMetadataParameters strip(bool removeAll, bool categories, bool colorProfile, bool copyright,
                              bool dates) {
    StripMetadataParameters record;
    record.removeAll = removeAll;
    // The chained assignment runs from right to left and ends with the same value in all five
    // fields. A new category has to join this chain, or it would keep its default in every row
    // that uses this helper.
    record.removeLocation = record.removeCamera = record.removeDescriptive = record.removeEditingHistory =
        record.removeThumbnails = categories;
    record.preserveColorProfile = colorProfile;
    record.preserveCopyright = copyright;
    record.preserveEmbeddedDates = dates;
    return record;
}

// Leaves the operation to the callback. The row that sets nothing but findText reads as a
// replacement, so it also pins find and replace as the default operation.
RenameParameters rename(auto&& change) {
    RenameParameters record;
    change(record);
    return record;
}

// Aggregate initialization fills the first three fields in declaration order and leaves the GIF
// settings at their defaults, which the callback may then override. Reordering the fields of the
// record would break this line or change its meaning.
ConvertVideoParameters video(VideoPreset preset, VideoMaxSize size, bool keepAudio, auto&& change) {
    ConvertVideoParameters record{preset, size, keepAudio};
    change(record);
    return record;
}

// Stands in where a builder needs a callback but the defaults are wanted. Its parameter is
// generic, so one object serves both the image and the video builder.
const auto unchanged = [](auto&) {};

TEST(ParameterSummary, ReadsAsTheStepPanelShowsIt) {
    using R = RenameParameters;
    // Every summary is computed while this vector is being built, before the loop starts. The JPEG
    // rows show how a quality becomes a percentage: 0.004 would round to 0 but is raised to 1, 1.3
    // is lowered to 100, and 0.755 rounds up to 76. The strip rows show that removeAll decides
    // which options are listed: with it on, the text names what is kept; with it off, it names the
    // chosen categories and ignores the keep flags.
    const std::vector<std::pair<QString, QString>> cases = {
        {ResizeParameters{}.summary(), u"Fit within 1600 × 1600 px"_qs},
        {ResizeParameters{ResizeMode::width, 800, 0, 50, true}.summary(), "Width 800 px"},
        {ResizeParameters{ResizeMode::height, 0, 1200000, 50, true}.summary(), "Height 1200000 px"},
        {ResizeParameters{ResizeMode::exact, 300, 200, 50, true}.summary(), u"Exactly 300 × 200 px"_qs},
        {ResizeParameters{ResizeMode::percentage, 1, 1, 100000, true}.summary(), "Scale to 100000%"},

        {ConvertParameters{}.summary(), "To WebP, quality 75%"},
        {convertTo(OutputImageFormat::jpeg, [](auto& r) { r.jpegQuality = 0.004; }).summary(),
         "To JPEG, quality 1%"},
        {convertTo(OutputImageFormat::jpeg, [](auto& r) { r.jpegQuality = 1.3; }).summary(),
         "To JPEG, quality 100%"},
        {convertTo(OutputImageFormat::jpeg, [](auto& r) { r.jpegQuality = 0.755; }).summary(),
         "To JPEG, quality 76%"},
        {convertTo(OutputImageFormat::png, [](auto& r) { r.pngEffort = CompressionEffort::fast; }).summary(),
         "To PNG, fast compression"},
        {convertTo(OutputImageFormat::png, [](auto& r) { r.pngEffort = CompressionEffort::maximum; })
             .summary(),
         "To PNG, smallest file compression"},
        {convertTo(OutputImageFormat::webp, [](auto& r) { r.webpLossless = true; }).summary(),
         "To WebP, lossless"},
        {convertTo(OutputImageFormat::avif, unchanged).summary(), "To AVIF, quality 50%"},
        {convertTo(OutputImageFormat::jxl, unchanged).summary(), "To JPEG XL, quality 75%"},
        {convertTo(OutputImageFormat::jxl, [](auto& r) { r.jxlLossless = true; }).summary(),
         "To JPEG XL, lossless"},
        {convertTo(OutputImageFormat::heic, unchanged).summary(), "To HEIC, quality 80%"},
        {convertTo(OutputImageFormat::tiff, [](auto& r) { r.tiffCompression = TIFFCompressionOption::none; })
             .summary(),
         "To TIFF, none compression"},
        {convertTo(OutputImageFormat::tiff, unchanged).summary(), "To TIFF, lzw (lossless) compression"},

        {ConvertAudioParameters{}.summary(), u"MP3 · 192 kbps"_qs},
        {ConvertAudioParameters{AudioFormat::aac, AudioQuality::high}.summary(), u"AAC (.m4a) · 256 kbps"_qs},
        {ConvertAudioParameters{AudioFormat::opus, AudioQuality::smaller}.summary(), u"Opus · 64 kbps"_qs},
        {ConvertAudioParameters{AudioFormat::mp3, AudioQuality::smaller}.summary(), u"MP3 · 128 kbps"_qs},
        {ConvertAudioParameters{AudioFormat::flac, AudioQuality::high}.summary(), "FLAC"},
        {ConvertAudioParameters{AudioFormat::wav, AudioQuality::smaller}.summary(), "WAV"},

        {OptimizeParameters{}.summary(), "Lossless (JPEG and PNG)"},
        {OptimizeParameters{OptimizeMode::smallerFile}.summary(), "Smaller file, JPEG max quality 82"},
        {OptimizeParameters{OptimizeMode::smallerFile, 0}.summary(), "Smaller file, JPEG max quality 0"},

        {StripMetadataParameters{}.summary(), "Remove all, keep color profile"},
        {strip(true, true, false, false, false).summary(), "Remove all removable metadata"},
        {strip(true, false, true, true, true).summary(), "Remove all, keep color profile, copyright, dates"},
        {strip(false, true, true, true, true).summary(),
         "Remove location, camera, descriptions, history, thumbnails"},
        {strip(false, false, true, true, true).summary(), "Nothing selected to remove"},

        {R{}.summary(), "Find and replace"},
        {rename([](R& r) { r.findText = "IMG_"; }).summary(), u"Replace “IMG_” with “”"_qs},
        {rename([](R& r) {
             // The summary quotes the text as it was entered, slash included. Replacing the slash
             // belongs to applying the step, where the same text turns "trip" into "2024-trip".
             r.operation = RenameOperation::prepend;
             r.prependText = "2024/";
         }).summary(),
         u"Prepend “2024/”"_qs},
        {rename([](R& r) { r.operation = RenameOperation::append; }).summary(), u"Append “”"_qs},
        {rename([](R& r) { r.operation = RenameOperation::sequence; }).summary(), u"Sequence 001…"_qs},
        {rename([](R& r) {
             // The summary shows the first number between prefix and suffix, followed by an
             // ellipsis for the numbers to come. The row above, with defaults, reads 001, so the
             // default start is 1 and the default padding is 3.
             r.operation = RenameOperation::sequence;
             r.sequencePrefix = "trip-";
             r.sequenceSuffix = "-x";
             r.sequenceStart = 7;
             // Zero padding adds no leading zeros, so the number reads 7 and not 007.
             r.sequencePadding = 0;
         }).summary(),
         u"Sequence trip-7-x…"_qs},
        {rename([](R& r) { r.operation = RenameOperation::changeCase; }).summary(),
         "Change case to lowercase"},
        {rename([](R& r) {
             // The previous row sets the operation alone and reads "lowercase", which makes that
             // the default style. Each style is written in the case it produces.
             r.operation = RenameOperation::changeCase;
             r.caseStyle = CaseStyle::uppercase;
         }).summary(),
         "Change case to UPPERCASE"},
        {rename([](R& r) {
             r.operation = RenameOperation::changeCase;
             // The displayed name is "Title Case", which differs from the name of the enumerator.
             r.caseStyle = CaseStyle::capitalized;
         }).summary(),
         "Change case to Title Case"},
        {rename([](R& r) { r.operation = RenameOperation::sanitize; }).summary(), "Sanitize filename"},
        {rename([](R& r) { r.operation = RenameOperation::customPattern; }).summary(), "Pattern {name}"},

        {ConvertVideoParameters{}.summary(), "MP4 for Web"},
        {video(VideoPreset::smallerMP4, VideoMaxSize::hd, false, unchanged).summary(),
         u"Smaller MP4 · 720p · No sound"_qs},
        {video(VideoPreset::webMP4, VideoMaxSize::fullHD, true, unchanged).summary(),
         u"MP4 for Web · 1080p"_qs},
        {video(VideoPreset::gif, VideoMaxSize::sd, false, unchanged).summary(),
         u"Animated GIF · 640px · 12 fps · quality 90%"_qs},
        {video(VideoPreset::gif, VideoMaxSize::original, true,
               [](auto& r) {
                   // A fraction above 1 is shown as 100%. The default reads as 90% in the GIF row
                   // above.
                   r.gifQuality = 3;
                   // A frame rate of 0 is raised to 1 in the text.
                   r.gifFrameRate = 0;
                   // An odd side is lowered to the next even number, here from 1001 to 1000. The
                   // size choice plays no part for a GIF: the default side reads 640px with both
                   // sd and original.
                   r.gifLongSide = 1001;
               })
             .summary(),
         u"Animated GIF · 1000px · 1 fps · quality 100%"_qs},
        {video(VideoPreset::audioOnly, VideoMaxSize::sd, false, unchanged).summary(), "Audio Only"},
        {video(VideoPreset::gif, VideoMaxSize::original, true, unchanged).stepDescription(),
         u"Animated GIF · 640px · 12 fps · quality 90% with FFmpeg and gifski"_qs},
        {video(VideoPreset::smallerMP4, VideoMaxSize::sd, true, unchanged).stepDescription(),
         u"Smaller MP4 · 480p with FFmpeg"_qs},

        {RotatePagesParameters{}.summary(), u"90° Right"_qs},
        {RotatePagesParameters{PageRotation::left}.summary(), u"90° Left"_qs},
        {RotatePagesParameters{PageRotation::upsideDown}.summary(), u"180°"_qs},
        {RotatePagesParameters{}.detailText(), u"Rotate all pages 90° right"_qs},
        {RotatePagesParameters{PageRotation::upsideDown}.detailText(), u"Rotate all pages 180°"_qs},
        {CompressPDFParameters{}.summary(), "Lossless"},
        {PDFToTextParameters{}.summary(), "Reading Order"},
        {PDFToTextParameters{PDFTextLayout::keepLayout}.summary(), "Keep Layout"},
        {PDFToTextParameters{PDFTextLayout::keepLayout}.detailText(), "Text from PDF, keep layout"},
    };
    for (const auto& [actual, expected] : cases) {
        // The rows carry no label, so the expected text is attached to a failure to tell which row
        // it came from.
        SCOPED_TRACE(expected.toStdString());
        EXPECT_EQ(actual, expected);
    }
}

// Shows that the two presets hold the same settings. They compare unequal, yet changing the preset
// field alone makes them equal, so no other compared field can differ. A setting changed in one
// preset must be changed in the other too.
TEST(ParameterSummary, PresetsDifferOnlyInTheirName) {
    const StripMetadataParameters safe = StripMetadataParameters::removeEverythingSafe();
    // Without this check the final comparison would prove little, because it would also pass if
    // equality ignored the preset field.
    EXPECT_NE(safe, StripMetadataParameters::privacyClean());
    EXPECT_EQ(safe.summary(), StripMetadataParameters::privacyClean().summary());
    StripMetadataParameters renamed = safe;
    renamed.preset = MetadataPreset::privacyClean;
    EXPECT_EQ(renamed, StripMetadataParameters::privacyClean());
}

TEST(ParameterSummary, AudioBitratesAndVideoBounds) {
    // Walks the full list of qualities, so a quality added to that list is covered without a
    // change here. WAV and FLAC have no bitrate at any quality, which agrees with their summaries
    // showing the format name alone.
    for (const AudioQuality quality : allAudioQualities) {
        SCOPED_TRACE(toRaw(quality).toStdString());
        // The extra parentheses are needed because the preprocessor splits macro arguments at
        // commas inside braces, but not at commas inside parentheses.
        EXPECT_FALSE((ConvertAudioParameters{AudioFormat::wav, quality}.bitrateKbps()));
        EXPECT_FALSE((ConvertAudioParameters{AudioFormat::flac, quality}.bitrateKbps()));
    }
    // The same quality need not mean the same bitrate in every format: AAC reaches 160 at standard
    // and Opus at high.
    EXPECT_EQ((ConvertAudioParameters{AudioFormat::aac, AudioQuality::standard}.bitrateKbps()), 160);
    EXPECT_EQ((ConvertAudioParameters{AudioFormat::opus, AudioQuality::high}.bitrateKbps()), 160);

    // Original size gives an empty optional, meaning no limit, rather than zero or a very large
    // number.
    EXPECT_EQ((ConvertVideoParameters{VideoPreset::webMP4, VideoMaxSize::original}.maxLongSide()),
              std::nullopt);
    // The limit applies to the long side, so the size that the summary calls 480p yields 854 here.
    EXPECT_EQ((ConvertVideoParameters{VideoPreset::smallerMP4, VideoMaxSize::sd}.maxLongSide()), 854);
    // For a GIF the last value, 33, sets the limit and is lowered to the even number 32. The sd
    // choice would have given 854 for an MP4, but is ignored here.
    EXPECT_EQ((ConvertVideoParameters{VideoPreset::gif, VideoMaxSize::sd, true, 0.9, 12, 33}.maxLongSide()),
              32);
}

} // namespace
} // namespace quorvelle
