/*
 * Checks what ConvertImageStep::apply predicts for a file without converting one: whether the
 * action applies, the state of the file afterwards, the warnings, and the execution steps to run.
 * The tests build a VirtualFileState and ConvertParameters by hand and compare the outcome, so no
 * image is read or encoded. An outcome is either skipped, with a reason and a kind, or applied,
 * with state, warnings and steps.
 */
#include "core/steps/ConvertImageStep.h"

#include <gtest/gtest.h>

namespace quorvelle {
namespace {

// The byte count and the orientation flag are set to values that a conversion must change: 999 has
// to be cleared and false has to become true. Left at what the step produces, they would hide a
// step that forgot them.
VirtualFileState image(ImageFormat format, const QString& extension) {
    VirtualFileState state;
    state.stem = "photo";
    state.fileExtension = extension;
    state.format = format;
    state.pixelSize = PixelSize{64, 48};
    state.exactByteCount = 999;
    state.orientationNormalized = false;
    return state;
}

// Sets just the format, so quality, background and the rest keep their defaults. The white
// background expected in a case below is such a default.
ConvertParameters to(OutputImageFormat format) {
    ConvertParameters parameters;
    parameters.format = format;
    return parameters;
}

// Shared by the two animated GIF cases, one to WebP and one to JPEG: the warning doesn't depend on
// the target format.
const QString animation = "Animation may not be preserved when converting an animated GIF.";

TEST(ConvertImageStep, SkipsAnythingThatIsNotAnImage) {
    VirtualFileState pdf;
    pdf.stem = "doc";
    pdf.fileExtension = "pdf";
    pdf.pdf = PDFState{3, false};
    VirtualFileState video;
    video.video = VideoState{};
    VirtualFileState audio;
    audio.audio = AudioState{};
    // The states have no image format, which is what makes the step skip them. The last one is
    // wholly empty and stands for a file of no known type.
    for (const VirtualFileState& state : {pdf, video, audio, VirtualFileState{}}) {
        SCOPED_TRACE((state.format  ? toRaw(*state.format).toStdString()
                      : state.pdf   ? "pdf"
                      : state.video ? "video"
                      : state.audio ? "audio"
                                    : "other"));
        const ActionOutcome outcome = ConvertImageStep::apply(to(OutputImageFormat::png), state, {});
        // Stops here if the step was applied, as asSkipped is dereferenced next.
        ASSERT_FALSE(outcome.isApplied());
        EXPECT_EQ(outcome.asSkipped()->reason, "Convert doesn't support this file type.");
        EXPECT_EQ(outcome.asSkipped()->kind, ActionSkip::Kind::unsupportedInput);
    }
}

TEST(ConvertImageStep, PredictsTheConvertedFile) {
    using F = OutputImageFormat;
    // The state is taken by value, so the shared png below stays unchanged from case to case.
    const auto withAlpha = [](VirtualFileState s, std::optional<bool> alpha) {
        s.hasAlpha = alpha;
        return s;
    };
    const auto withFrames = [](VirtualFileState s, std::optional<std::int64_t> frames) {
        s.frameCount = frames;
        return s;
    };
    // Called on the spot, so black is a finished set of parameters and not a function.
    const auto black = [] {
        ConvertParameters p = to(OutputImageFormat::jpeg);
        p.jpegBackground = FlattenBackground::black;
        return p;
    }();
    const VirtualFileState png = image(ImageFormat::png, "png");
    // An empty pair of braces means unknown for hasAlpha and frameCount, and none for warnings.
    // Unknown alpha must stay unknown even for JPEG and gives no warning, while known alpha turns
    // false with one. An animation of 24 frames is predicted as 1 frame, and a GIF that already
    // has 1 frame draws no warning.
    const struct {
        const char* what;
        ConvertParameters parameters;
        VirtualFileState state;
        const char* extension;
        ImageFormat format;
        std::optional<bool> hasAlpha;
        std::optional<std::int64_t> frameCount;
        std::vector<QString> warnings;
    } cases[] = {
        {"transparent PNG to JPEG on black",
         black,
         withAlpha(png, true),
         "jpg",
         ImageFormat::jpeg,
         false,
         {},
         {"JPEG doesn't support transparency. Transparent areas will be flattened to a black background."}},
        {"transparent PNG to JPEG on white",
         to(F::jpeg),
         withAlpha(png, true),
         "jpg",
         ImageFormat::jpeg,
         false,
         {},
         {"JPEG doesn't support transparency. Transparent areas will be flattened to a white background."}},
        {"alpha unknown",
         black,
         withAlpha(png, std::nullopt),
         "jpg",
         ImageFormat::jpeg,
         std::nullopt,
         {},
         {}},
        {"alpha kept by WebP", to(F::webp), withAlpha(png, true), "webp", ImageFormat::webp, true, {}, {}},
        {"animated GIF",
         to(F::webp),
         withFrames(image(ImageFormat::gif, "gif"), 24),
         "webp",
         ImageFormat::webp,
         {},
         1,
         {animation}},
        {"animated transparent GIF to JPEG",
         to(F::jpeg),
         withAlpha(withFrames(image(ImageFormat::gif, "gif"), 2), true),
         "jpg",
         ImageFormat::jpeg,
         false,
         1,
         {"JPEG doesn't support transparency. Transparent areas will be flattened to a white background.",
          animation}},
        {"still GIF",
         to(F::png),
         withFrames(image(ImageFormat::gif, "gif"), 1),
         "png",
         ImageFormat::png,
         {},
         1,
         {}},
        {"JPEG to JPEG re-encodes",
         to(F::jpeg),
         image(ImageFormat::jpeg, "jpeg"),
         "jpg",
         ImageFormat::jpeg,
         {},
         {},
         {}},
        {"to AVIF", to(F::avif), image(ImageFormat::jpeg, "JPG"), "avif", ImageFormat::avif, {}, {}, {}},
        {"to HEIC", to(F::heic), png, "heic", ImageFormat::heic, {}, {}, {}},
        {"to TIFF", to(F::tiff), png, "tiff", ImageFormat::tiff, {}, {}, {}},
        {"to JPEG XL", to(F::jxl), png, "jxl", ImageFormat::jxl, {}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ActionOutcome outcome = ConvertImageStep::apply(c.parameters, c.state, {});
        ASSERT_TRUE(outcome.isApplied());
        const auto& applied = *outcome.asApplied();
        // Starts from the input and changes just the fields a conversion touches. The comparison
        // then also proves that the rest, such as the stem and the 64 by 48 size, comes through
        // untouched.
        VirtualFileState expected = c.state;
        // The extension follows the output format even when the format stays the same: a JPEG
        // named jpeg comes out as jpg.
        expected.fileExtension = c.extension;
        expected.format = c.format;
        expected.hasAlpha = c.hasAlpha;
        expected.frameCount = c.frameCount;
        expected.exactByteCount.reset();
        expected.orientationNormalized = true;
        EXPECT_EQ(applied.state, expected);
        // Compared as an ordered list, so the transparency warning has to come before the one
        // about animation.
        std::vector<QString> warnings;
        for (const PipelineWarning& w : applied.warnings)
            warnings.push_back(w.message);
        EXPECT_EQ(warnings, c.warnings);
    }
}

TEST(ConvertImageStep, EmitsTheEncoderSteps) {
    using F = OutputImageFormat;
    using S = ExecutionStep;
    // Values picked by hand, so the expected JPEGXLEncoding shows that quality, lossless and
    // effort all reach the encoder step.
    ConvertParameters jxl = to(F::jxl);
    jxl.jxlQuality = 0.9;
    jxl.jxlLossless = true;
    jxl.jxlEffort = CompressionEffort::maximum;
    const ConvertParameters jpeg = to(F::jpeg), png = to(F::png);
    // The source decides the start and the target the end. A JPEG XL source puts decodeJXL before
    // convert, and a JPEG or JPEG XL target adds its encoder step after it. PNG to PNG is left
    // with convert alone, which still runs although the format doesn't change.
    const struct {
        const char* what;
        ConvertParameters parameters;
        ImageFormat source;
        std::vector<ExecutionStep> steps;
    } cases[] = {
        {"JPEG XL to PNG", png, ImageFormat::jxl, {S::decodeJXL(), S::convert(png)}},
        {"JPEG XL to JPEG XL",
         jxl,
         ImageFormat::jxl,
         {S::decodeJXL(), S::convert(jxl),
          S::encodeJXL(JPEGXLEncoding{0.9, true, CompressionEffort::maximum})}},
        {"TIFF to JPEG", jpeg, ImageFormat::tiff, {S::convert(jpeg), S::encodeJPEG(jpeg)}},
        {"PNG to PNG", png, ImageFormat::png, {S::convert(png)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The extension "x" fits no format, so the steps must follow from the state's format and
        // not from the file name.
        EXPECT_EQ(ConvertImageStep::apply(c.parameters, image(c.source, "x"), {}).asApplied()->steps,
                  c.steps);
    }
}

// The flag describes the source file. The output is a newly encoded file, so the flag must be
// cleared even when the target is JPEG XL again.
TEST(ConvertImageStep, LosslessJpegXLSourceIsNoLongerOne) {
    VirtualFileState source = image(ImageFormat::jxl, "jxl");
    source.isLosslessSourceJPEGXL = true;
    EXPECT_FALSE(ConvertImageStep::apply(to(OutputImageFormat::jxl), source, {})
                     .asApplied()
                     ->state.isLosslessSourceJPEGXL);
}

// The step hands 7.5 on as given, neither clamping nor refusing it. Code that runs the steps can
// therefore meet a quality outside the range.
TEST(ConvertImageStep, QualitiesOutsideTheRangePassThrough) {
    ConvertParameters odd = to(OutputImageFormat::jpeg);
    odd.jpegQuality = 7.5;
    const auto steps = ConvertImageStep::apply(odd, image(ImageFormat::png, "png"), {}).asApplied()->steps;
    // PNG to JPEG gives convert and then encodeJPEG. The count is asserted first because steps[1]
    // would otherwise read past the end.
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[1].as<ExecutionStep::EncodeJPEG>()->parameters.jpegQuality, 7.5);
}

} // namespace
} // namespace quorvelle
