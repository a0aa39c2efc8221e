/*
 * Checks how the resize step predicts a new image size and which warnings, skips and execution
 * steps come with it. Most tests build a state and parameters with the helpers, pass them through
 * a thin wrapper around the step, and inspect the outcome as either applied or skipped. Separate
 * tests cover unknown sizes, animation, JPEG XL sources, the rounding function, and the same step
 * reached through the registry from encoded parameters.
 */
#include "core/steps/ResizeStep.h"

#include <gtest/gtest.h>
#include <limits>

namespace quorvelle {
namespace {

// Used as a side length, this makes products of two sides overflow 64 bits, so the step has to
// cope without plain integer multiplication.
constexpr std::int64_t maxInt = std::numeric_limits<std::int64_t>::max();

// Byte count and orientation start with values that the step is expected to change, so an update
// that did not happen would be noticed. The extension stays jpg even when another format is
// passed.
VirtualFileState image(std::optional<PixelSize> size, ImageFormat format = ImageFormat::jpeg) {
    VirtualFileState state;
    state.stem = "photo";
    state.fileExtension = "jpg";
    state.format = format;
    state.pixelSize = size;
    state.exactByteCount = 1234;
    state.orientationNormalized = false;
    return state;
}

// The defaults for the last two arguments let rows name just the sides they need. Rows pass 0 for
// a side that the mode does not use.
ResizeParameters mode(ResizeMode m, std::int64_t width, std::int64_t height, std::int64_t percentage = 50,
                      bool neverUpscale = true) {
    return {m, width, height, percentage, neverUpscale};
}

ActionOutcome apply(const ResizeParameters& parameters, const VirtualFileState& state) {
    return ResizeStep::apply(parameters, state, {});
}

// Reported when the settings themselves are out of range, whatever the size of the image.
const QString invalid =
    "Resize settings are invalid. Sizes must be from 1 to 1,000,000 px, and a percentage from 1 "
    "to 100000%.";
// Reported when the settings are valid but the computed result is over the limit.
const QString tooLarge = "Resize would make this image more than 1,000,000 px on a side.";
// A warning on an applied resize, not a reason to skip it.
const QString stretched = "Exact Size changes the aspect ratio. The image will be stretched.";

TEST(ResizeStep, PredictsTheNewSize) {
    using M = ResizeMode;
    // A box of 1600 by 1600 scales 4000 × 3000 by 0.4, the smaller of the two ratios, to 1600 ×
    // 1200. Width 1000 on 3000 × 2000 gives 666.67, rounded to 667, and half of 1001 is 500.5,
    // rounded to 501. Sources with zero or negative sides still yield at least 1 per side. In the
    // last row the source ratio differs from 1 by so little that both sides become the same
    // double, yet a stretch warning is expected, so the ratios must be compared exactly.
    const struct {
        const char* what;
        ResizeParameters parameters;
        PixelSize source;
        PixelSize expected;
        bool stretchWarning;
    } cases[] = {
        {"defaults shrink", {}, {4000, 3000}, {1600, 1200}, false},
        {"defaults never upscale", {}, {800, 600}, {800, 600}, false},
        {"width in proportion", mode(M::width, 1000, 0), {3000, 2000}, {1000, 667}, false},
        {"height in proportion", mode(M::height, 0, 500), {3000, 2000}, {750, 500}, false},
        {"halves round away from zero", mode(M::percentage, 0, 0, 50), {1001, 1001}, {501, 501}, false},
        {"largest percentage", mode(M::percentage, 0, 0, 100'000, false), {20, 20}, {20'000, 20'000}, false},
        {"tiny result clamps to one", mode(M::percentage, 0, 0, 1), {10, 10}, {1, 1}, false},
        {"upscale capped", mode(M::percentage, 0, 0, 200, true), {640, 480}, {640, 480}, false},
        {"upscale allowed", mode(M::percentage, 0, 0, 200, false), {640, 480}, {1280, 960}, false},
        {"exact ignores neverUpscale", mode(M::exact, 4000, 3000, 50, true), {400, 300}, {4000, 3000}, false},
        {"exact stretches", mode(M::exact, 100, 100), {300, 200}, {100, 100}, true},
        {"exact keeps the ratio", mode(M::exact, 150, 100), {300, 200}, {150, 100}, false},
        {"largest valid box",
         mode(M::fitWithin, 1'000'000, 1'000'000, 50, false),
         {10, 5},
         {1'000'000, 500'000},
         false},
        {"zero-sized source", {}, {0, 0}, {1, 1}, false},
        {"zero-sized source, upscaling", mode(M::fitWithin, 100, 100, 50, false), {0, 0}, {1, 1}, false},
        {"negative source stays bounded", mode(M::width, 100, 0, 50, false), {-5, 10}, {100, 1}, false},
        {"huge source", {}, {maxInt, maxInt}, {1600, 1600}, false},
        {"exact with overflowing products",
         mode(M::exact, 1'000'000, 1'000'000),
         {maxInt, maxInt - 1},
         {1'000'000, 1'000'000},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ActionOutcome outcome = apply(c.parameters, image(c.source));
        // Stops here on a skip, because the next line dereferences the applied part.
        ASSERT_TRUE(outcome.isApplied());
        const auto& applied = *outcome.asApplied();
        EXPECT_EQ(applied.state.pixelSize, c.expected);
        EXPECT_EQ(applied.warnings.size(), c.stretchWarning ? 1u : 0u);
        // A failed size check above does not end the test, so this guards the access to the first
        // warning.
        if (c.stretchWarning && !applied.warnings.empty()) {
            EXPECT_EQ(applied.warnings[0].message, stretched);
        }
        // The old byte count no longer holds once the image is encoded again. This applies even to
        // rows whose size stays the same, such as 800 × 600 under the default box.
        EXPECT_FALSE(applied.state.exactByteCount);
        EXPECT_TRUE(applied.state.orientationNormalized);
        // The step carries the original parameters, not the predicted size, and a JPEG needs no
        // other step around it.
        EXPECT_EQ(applied.steps, std::vector<ExecutionStep>{ExecutionStep::resize(c.parameters)});
    }
}

TEST(ResizeStep, SkipsWhatItCannotResize) {
    using M = ResizeMode;
    using K = ActionSkip::Kind;
    VirtualFileState pdf = image(PixelSize{10, 10});
    // The pixel size stays set, so having dimensions alone does not make a file eligible for
    // resizing.
    pdf.format.reset();
    pdf.pdf = PDFState{};
    // The second row pairs a PDF with an invalid width and still expects the file type reason, so
    // the type must be checked before the settings. In the "percentage past the side limit" row,
    // 100000% is a factor of 1000: 2000 becomes 2,000,000, over the limit, although the other side
    // would be just 10,000. One side over the limit is enough, as the zero-sized row also shows.
    const struct {
        const char* what;
        ResizeParameters parameters;
        VirtualFileState state;
        QString reason;
        ActionSkip::Kind kind;
    } cases[] = {
        {"not an image", {}, pdf, "Resize doesn't support this file type.", K::unsupportedInput},
        {"not an image, whatever the settings", mode(M::width, 0, 0), pdf,
         "Resize doesn't support this file type.", K::unsupportedInput},
        {"zero width", mode(M::width, 0, 800), image(PixelSize{10, 10}), invalid, K::problem},
        {"box too wide", mode(M::fitWithin, 1'000'001, 10), image(PixelSize{10, 10}), invalid, K::problem},
        {"exact too high", mode(M::exact, 10, 1'000'001), image(PixelSize{10, 10}), invalid, K::problem},
        {"negative height", mode(M::height, 10, -1), image(PixelSize{10, 10}), invalid, K::problem},
        {"zero percentage", mode(M::percentage, 10, 10, 0), image(PixelSize{10, 10}), invalid, K::problem},
        {"largest integer percentage", mode(M::percentage, 10, 10, maxInt), image(PixelSize{10, 10}), invalid,
         K::problem},
        {"percentage past the side limit", mode(M::percentage, 0, 0, 100'000, false),
         image(PixelSize{2000, 10}), tooLarge, K::problem},
        {"huge source by percentage", mode(M::percentage, 0, 0, 50), image(PixelSize{maxInt, 10}), tooLarge,
         K::problem},
        {"zero-sized source by percentage", mode(M::percentage, 0, 0, 200, false),
         image(PixelSize{0, 1'000'000}), tooLarge, K::problem},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ActionOutcome outcome = apply(c.parameters, c.state);
        ASSERT_FALSE(outcome.isApplied());
        EXPECT_EQ(outcome.asSkipped()->reason, c.reason);
        EXPECT_EQ(outcome.asSkipped()->kind, c.kind);
    }
}

// Values that the chosen mode ignores may be out of range: a height and percentage of 0 in width
// mode, or sides of -1 in percentage mode. Checking them all would reject settings that have no
// effect.
TEST(ResizeStep, ValidSettingsOnlyCheckWhatTheModeUses) {
    EXPECT_TRUE(apply(mode(ResizeMode::width, 800, 0, 0), image(PixelSize{1600, 900})).isApplied());
    EXPECT_TRUE(apply(mode(ResizeMode::percentage, -1, -1, 100'000), image(PixelSize{1, 1})).isApplied());
}

TEST(ResizeStep, WarnsAboutUnknownSizesAndAnimation) {
    // An unknown size is no reason to skip. The resize still applies, the predicted size stays
    // unknown, and a warning says so.
    const ActionOutcome unknown = apply({}, image(std::nullopt));
    ASSERT_TRUE(unknown.isApplied());
    EXPECT_FALSE(unknown.asApplied()->state.pixelSize);
    EXPECT_FALSE(unknown.asApplied()->state.exactByteCount);
    EXPECT_TRUE(unknown.asApplied()->state.orientationNormalized);
    EXPECT_EQ(unknown.asApplied()->warnings,
              std::vector<PipelineWarning>{
                  {"Image dimensions could not be read, so the resized size is unknown."}});

    // Covers several frames, a single frame and an unknown count. Just the first adds the
    // animation warning, so an unknown count is treated like a still image.
    for (const std::optional<std::int64_t> frames : {std::optional<std::int64_t>(12), {1}, {}}) {
        SCOPED_TRACE(testing::PrintToString(frames));
        VirtualFileState gif = image(std::nullopt, ImageFormat::gif);
        gif.frameCount = frames;
        // Copies the warnings because the outcome is a temporary that is gone at the end of this
        // statement.
        const auto warnings = apply({}, gif).asApplied()->warnings;
        // The size is unknown in each round, so the first warning is about dimensions and the
        // animation warning comes second. The assertion keeps index 1 in range.
        ASSERT_EQ(warnings.size(), frames == 12 ? 2u : 1u);
        if (frames == 12) {
            EXPECT_EQ(warnings[1].message,
                      "Animated GIF support is limited. Animation may not be preserved.");
        }
    }
}

// A JPEG XL source needs three steps in this order: decode, resize, encode. The resize works on
// the decoded image, and the encoding brings the result back to the source format.
TEST(ResizeStep, JpegXLSourcesAreDecodedAndEncodedAgain) {
    const ResizeParameters parameters;
    VirtualFileState jxl = image(PixelSize{4000, 3000}, ImageFormat::jxl);
    const auto lossy = apply(parameters, jxl).asApplied()->steps;
    EXPECT_EQ(lossy,
              (std::vector<ExecutionStep>{ExecutionStep::decodeJXL(), ExecutionStep::resize(parameters),
                                          ExecutionStep::encodeJXL()}));
    // Set after the first outcome was taken, so the same state serves for both the lossy and the
    // lossless case.
    jxl.isLosslessSourceJPEGXL = true;
    const auto lossless = apply(parameters, jxl);
    EXPECT_EQ(lossless.asApplied()->steps,
              (std::vector<ExecutionStep>{
                  // A lossless source asks for a lossless encoding explicitly instead of the
                  // default one, and the flag checked below stays set for the steps that follow.
                  ExecutionStep::decodeJXL(), ExecutionStep::resize(parameters),
                  ExecutionStep::encodeJXL(JPEGXLEncoding{0.75, true, CompressionEffort::balanced})}));
    EXPECT_TRUE(lossless.asApplied()->state.isLosslessSourceJPEGXL);
}

TEST(ResizeStep, RoundedDimensionIsBounded) {
    // Results stay between 1 and 1'000'001. The upper bound is one more than the largest allowed
    // side, so a caller can still tell that a value was too large, while 1'000'000.4 rounds to a
    // valid 1'000'000. NaN and infinities need their own handling because converting them to an
    // integer is undefined behavior.
    const std::pair<double, std::int64_t> cases[] = {
        {std::nan(""), 1},
        {std::numeric_limits<double>::infinity(), 1'000'001},
        {-std::numeric_limits<double>::infinity(), 1},
        {1e300, 1'000'001},
        {-1e300, 1},
        {0.4, 1},
        {2.5, 3},
        {666.6667, 667},
        {1'000'000.4, 1'000'000},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(ResizeParameters::roundedDimension(value), expected) << value;
}

// Takes the route by identifier: look up the definition, build an applier from encoded parameters,
// then call it. The parameters must survive encoding and decoding to give 1000 × 667, the same
// result as the direct call in the table above.
TEST(ResizeStep, AppliesThroughTheRegistry) {
    const AnyActionDefinition* entry = AnyActionDefinition::lookup(ResizeStep::id);
    ASSERT_TRUE(entry);
    const auto applier =
        entry->makeApplier(*ResizeParameters{ResizeMode::width, 1000, 1, 1, true}.encodedData());
    // An applier is optional, so its presence is checked before it is dereferenced and called.
    ASSERT_TRUE(applier);
    EXPECT_EQ((*applier)(image(PixelSize{3000, 2000}), {}).asApplied()->state.pixelSize,
              (PixelSize{1000, 667}));
    EXPECT_EQ(entry->requiredToolsFor({}), std::set<ToolID>{ToolID::imageMagick});
}

} // namespace
} // namespace quorvelle
