/*
 * Checks which files the image optimizer accepts, what it refuses and what it predicts for the
 * result. The first tests call the step directly through a local helper with an empty context, so
 * the outcome rests on the parameters and the file state. The last test goes through the action
 * registry instead, from stored JSON bytes to an applier, and reaches the same quality check. An
 * accepted file keeps its state apart from the byte count, which is cleared because the new size
 * is not known before the work is done.
 */
#include "core/steps/OptimizeImageStep.h"

#include "core/steps/AnyActionDefinition.h"

#include <gtest/gtest.h>

namespace quorvelle {
namespace {

// The extension is "jpg" for every format, so the PNG test also shows that the step goes by the
// format and not by the file name.
VirtualFileState fileState(std::optional<ImageFormat> format) {
    VirtualFileState state;
    state.stem = "photo";
    state.fileExtension = "jpg";
    state.format = format;
    state.pixelSize = PixelSize{640, 480};
    state.exactByteCount = 5000;
    state.orientationNormalized = false;
    return state;
}

// Takes the quality unchecked, so that tests can pass values outside 1–100.
OptimizeParameters smallerFile(std::int64_t quality) {
    OptimizeParameters p;
    p.mode = OptimizeMode::smallerFile;
    p.jpegMaxQuality = quality;
    return p;
}

ActionOutcome apply(const OptimizeParameters& parameters, const VirtualFileState& state) {
    return OptimizeImageStep::apply(parameters, state, {});
}

TEST(OptimizeImageStep, OptimizesJPEGWithinTheQualityRange) {
    const VirtualFileState jpeg = fileState(ImageFormat::jpeg);
    // 0 and 101 lie directly outside the accepted range, and the reason repeats the refused number
    // to the user.
    for (std::int64_t quality : {0, 101, -5}) {
        SCOPED_TRACE(quality);
        const ActionOutcome outcome = apply(smallerFile(quality), jpeg);
        ASSERT_TRUE(outcome.asSkipped()) << quality;
        EXPECT_EQ(outcome.asSkipped()->kind, ActionSkip::Kind::problem);
        EXPECT_EQ(outcome.asSkipped()->reason,
                  QStringLiteral("The selected JPEG quality (%1) is invalid. Choose 1–100.").arg(quality));
    }
    // Both ends of the range are accepted, and the parameters reach the execution step unchanged.
    for (std::int64_t quality : {1, 100}) {
        SCOPED_TRACE(quality);
        const ActionOutcome outcome = apply(smallerFile(quality), jpeg);
        ASSERT_TRUE(outcome.asApplied()) << quality;
        EXPECT_EQ(outcome.asApplied()->steps,
                  (std::vector{ExecutionStep::optimizeJPEG(smallerFile(quality))}));
        EXPECT_TRUE(outcome.asApplied()->warnings.empty());
    }

    // Lossless mode never looks at the quality, and passes it on unchanged.
    OptimizeParameters lossless;
    // The mode stays at its default, which is lossless. The same 0 is refused above in
    // smaller-file mode.
    lossless.jpegMaxQuality = 0;
    const ActionOutcome outcome = apply(lossless, jpeg);
    ASSERT_TRUE(outcome.asApplied());
    EXPECT_EQ(outcome.asApplied()->steps, (std::vector{ExecutionStep::optimizeJPEG(lossless)}));

    // Copying the input shows that format, pixel size and the orientation flag survive, and that
    // the byte count alone is dropped.
    VirtualFileState expected = jpeg;
    expected.exactByteCount.reset();
    EXPECT_EQ(outcome.asApplied()->state, expected);
}

TEST(OptimizeImageStep, KeepsPNGLosslessAndSaysSo) {
    const VirtualFileState png = fileState(ImageFormat::png);
    // 500 would be refused for a JPEG. For a PNG the range is not checked, since the quality has
    // no effect there, and the user gets a warning instead of a skip.
    const ActionOutcome smaller = apply(smallerFile(500), png);
    ASSERT_TRUE(smaller.asApplied());
    EXPECT_EQ(smaller.asApplied()->steps, (std::vector{ExecutionStep::optimizePNG(smallerFile(500))}));
    EXPECT_EQ(smaller.asApplied()->warnings,
              (std::vector<PipelineWarning>{{"PNG optimization is always lossless; the Smaller File quality "
                                             "setting applies to JPEG only."}}));
    EXPECT_EQ(smaller.asApplied()->state.exactByteCount, std::nullopt);
    EXPECT_EQ(smaller.asApplied()->state.pixelSize, (PixelSize{640, 480}));

    // The odd quality is kept and just the mode changes, which shows that the warning depends on
    // the mode.
    OptimizeParameters lossless = smallerFile(500);
    lossless.mode = OptimizeMode::lossless;
    ASSERT_TRUE(apply(lossless, png).asApplied());
    EXPECT_TRUE(apply(lossless, png).asApplied()->warnings.empty());
}

TEST(OptimizeImageStep, PassesByEverythingElse) {
    // PDF and video states carry no image format; their own part of the state tells what they are.
    VirtualFileState pdf = fileState(std::nullopt);
    pdf.pdf = PDFState{3, false};
    VirtualFileState video = fileState(std::nullopt);
    video.video = VideoState{};
    const std::vector<VirtualFileState> others = {
        fileState(ImageFormat::webp),
        fileState(ImageFormat::heic),
        fileState(ImageFormat::tiff),
        fileState(ImageFormat::gif),
        fileState(ImageFormat::avif),
        fileState(ImageFormat::jxl),
        pdf,
        video,
    };
    for (const VirtualFileState& state : others) {
        SCOPED_TRACE((state.format  ? toRaw(*state.format).toStdString()
                      : state.pdf   ? "pdf"
                      : state.video ? "video"
                      : state.audio ? "audio"
                                    : "other"));
        // Quality 0 is invalid as well, yet the outcome is unsupportedInput, so the format has to
        // be judged before the quality.
        const ActionOutcome outcome = apply(smallerFile(0), state);
        ASSERT_TRUE(outcome.asSkipped());
        EXPECT_EQ(outcome.asSkipped()->kind, ActionSkip::Kind::unsupportedInput);
        EXPECT_EQ(outcome.asSkipped()->reason, "Optimize Image currently supports JPEG and PNG.");
    }
}

TEST(OptimizeImageStep, TheRegistryEntryAppliesTheStoredSettings) {
    const AnyActionDefinition* entry = AnyActionDefinition::lookup(OptimizeImageStep::id);
    ASSERT_NE(entry, nullptr);
    const QByteArray data =
        R"({"jpegMaxQuality":0,"jpegProgressive":false,"mode":"smallerFile","pngEffort":"fast","pngInterlace":"none"})";
    // The summary shows the stored number as it is, even one that the step will refuse.
    EXPECT_EQ(entry->summaryText(data), "Smaller file, JPEG max quality 0");
    // Decoding checks the shape of the data and not the quality range, so an applier is made here
    // and the refusal comes when it runs.
    const std::optional<ActionApplier> applier = entry->makeApplier(data);
    ASSERT_TRUE(applier.has_value());
    const ActionOutcome outcome = (*applier)(fileState(ImageFormat::jpeg), {});
    ASSERT_TRUE(outcome.asSkipped());
    EXPECT_EQ(outcome.asSkipped()->kind, ActionSkip::Kind::problem);

    // pngInterlace is missing, and a record that cannot be decoded yields no applier at all.
    EXPECT_FALSE(
        entry
            ->makeApplier(
                R"({"jpegMaxQuality":82,"jpegProgressive":false,"mode":"lossless","pngEffort":"fast"})")
            .has_value());
}

} // namespace
} // namespace quorvelle
