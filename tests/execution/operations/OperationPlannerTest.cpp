/*
 * Checks how planOperations turns a list of execution steps into the list of tool calls to run.
 * Steps for ImageMagick gather in one open group, and an encoder asked for meanwhile waits until
 * that group closes. A step for another tool, or the end of the list, closes the group and lets
 * the waiting encoder follow it. Each test compares the whole resulting list, so the order, the
 * grouping, the extension and the settings carried along must all match.
 */
#include "execution/operations/OperationPlanner.h"

#include <gtest/gtest.h>

namespace quorvelle {
namespace {

using Op = PlannedOperation;
using Step = ExecutionStep;

ConvertParameters convertTo(OutputImageFormat format) {
    ConvertParameters parameters;
    parameters.format = format;
    return parameters;
}

ResizeParameters smaller() {
    ResizeParameters parameters;
    parameters.width = 800;
    return parameters;
}

// With only a quality given, the encoding is lossy at balanced effort. The table relies on this:
// jxl(0.75) is what a bare encodeJXL() must become when the chain holds no earlier encoding.
JPEGXLEncoding jxl(double quality, bool lossless = false,
                   CompressionEffort effort = CompressionEffort::balanced) {
    return {quality, lossless, effort};
}

TEST(OperationPlanner, MergesStepsIntoAsFewToolCallsAsPossible) {
    const auto webp = convertTo(OutputImageFormat::webp);
    const auto jpeg = convertTo(OutputImageFormat::jpeg);
    const auto toJXL = convertTo(OutputImageFormat::jxl);
    const auto png = convertTo(OutputImageFormat::png);
    const auto tiff = convertTo(OutputImageFormat::tiff);
    const StripMetadataParameters strip;
    const OptimizeParameters optimize;
    RotatePagesParameters rotate;
    ConvertVideoParameters gifVideo;
    gifVideo.preset = VideoPreset::gif;
    const GIFEncoding gif{0.8, 10, 480};
    ConvertAudioParameters audio;

    // The name is printed only when a row fails; steps go in and operations must come out in
    // exactly this order.
    struct Case {
        const char* name;
        std::vector<ExecutionStep> steps;
        std::vector<PlannedOperation> operations;
    };
    // The last convert of a group sets its extension: png then tiff gives "tiff", while a group
    // with only a resize has none. JPEG XL differs, as its group writes "png" and a separate
    // EncodeJXL follows. In the row where encode and decode cancel out, the decode removes the
    // waiting encode of 0.9, so the resize still joins the same call, and the bare encode at the
    // end takes up 0.9 again. A waiting encoder needs an open group, so encodeJPEG as the first
    // step leaves no operation.
    const std::vector<Case> cases = {
        {"empty", {}, {}},
        {"resize then convert",
         {Step::resize(smaller()), Step::convert(webp)},
         {Op::ImageMagick{{Step::resize(smaller()), Step::convert(webp)}, "webp"}}},
        {"JPEG encoder follows its call",
         {Step::convert(jpeg), Step::encodeJPEG(jpeg), Step::stripMetadata(strip, true)},
         {Op::ImageMagick{{Step::convert(jpeg)}, "jpg"}, Op::MozJPEG{jpeg}, Op::ExifTool{strip, true}}},
        {"a resize does not split the call",
         {Step::convert(jpeg), Step::encodeJPEG(jpeg), Step::resize(smaller())},
         {Op::ImageMagick{{Step::convert(jpeg), Step::resize(smaller())}, "jpg"}, Op::MozJPEG{jpeg}}},
        {"encode and decode of JPEG XL cancel out",
         {Step::convert(toJXL), Step::encodeJXL(jxl(0.9)), Step::decodeJXL(), Step::resize(smaller()),
          Step::encodeJXL()},
         {Op::ImageMagick{{Step::convert(toJXL), Step::resize(smaller())}, "png"}, Op::EncodeJXL{jxl(0.9)}}},
        {"a JPEG XL source is decoded first, with the default encoding after",
         {Step::decodeJXL(), Step::resize(smaller()), Step::encodeJXL()},
         {Op::DecodeJXL{}, Op::ImageMagick{{Step::resize(smaller())}, std::nullopt},
          Op::EncodeJXL{jxl(0.75)}}},
        {"a lossless JPEG XL source keeps its encoding",
         {Step::decodeJXL(), Step::resize(smaller()), Step::encodeJXL(jxl(0.75, true))},
         {Op::DecodeJXL{}, Op::ImageMagick{{Step::resize(smaller())}, std::nullopt},
          Op::EncodeJXL{jxl(0.75, true)}}},
        {"the last convert decides the extension",
         {Step::convert(png), Step::convert(tiff)},
         {Op::ImageMagick{{Step::convert(png), Step::convert(tiff)}, "tiff"}}},
        {"a later convert drops the earlier encoder",
         {Step::convert(jpeg), Step::encodeJPEG(jpeg), Step::convert(webp)},
         {Op::ImageMagick{{Step::convert(jpeg), Step::convert(webp)}, "webp"}}},
        {"PDF steps",
         {Step::rotatePDF(rotate), Step::compressPDF()},
         {Op::QPDFRotate{rotate}, Op::QPDFCompress{}}},
        {"GIF from video",
         {Step::convertVideo(gifVideo), Step::encodeGIF(gif)},
         {Op::FFmpeg{FFmpegJob{gifVideo}}, Op::Gifski{gif}}},
        {"audio", {Step::convertAudio(audio)}, {Op::FFmpeg{FFmpegJob{audio}}}},
        {"an encoder without a group yields nothing",
         {Step::encodeJPEG(jpeg), Step::stripMetadata(strip, false)},
         {Op::ExifTool{strip, false}}},
        {"other steps close the group",
         {Step::resize(smaller()), Step::optimizePNG(optimize), Step::resize(smaller()),
          Step::optimizeJPEG(optimize)},
         {Op::ImageMagick{{Step::resize(smaller())}, std::nullopt}, Op::OxiPNG{optimize},
          Op::ImageMagick{{Step::resize(smaller())}, std::nullopt}, Op::JPEGOptim{optimize}}},
        {"a decode without a pending encode flushes",
         {Step::convert(png), Step::decodeJXL()},
         {Op::ImageMagick{{Step::convert(png)}, "png"}, Op::DecodeJXL{}}},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, so one run shows every row that fails.
    for (const Case& c : cases)
        EXPECT_EQ(planOperations(c.steps), c.operations) << c.name;
}

TEST(OperationPlanner, AnEncodeWithoutSettingsKeepsTheLastJPEGXLEncodingOfTheChain) {
    // The chain's first conversion to JPEG XL chose quality 0.6 at maximum effort; a later resize
    // re-encodes with those settings even after other tools ran in between.
    const auto toJXL = convertTo(OutputImageFormat::jxl);
    // Both quality and effort differ from the default of 0.75 at balanced effort, so falling back
    // to the default would show in the comparison.
    const auto chosen = jxl(0.6, false, CompressionEffort::maximum);
    // The metadata step stands between encode and decode and closes the group. The encode has then
    // already been planned, so the decode can't cancel it as it does in the table above, and six
    // steps give six operations.
    const std::vector<ExecutionStep> steps = {Step::convert(toJXL),           Step::encodeJXL(chosen),
                                              Step::stripMetadata({}, false), Step::decodeJXL(),
                                              Step::resize(smaller()),        Step::encodeJXL()};
    // The second ImageMagick call holds no convert and so has no extension, yet the encoding from
    // before the decode still reaches the last operation.
    const std::vector<PlannedOperation> expected = {
        Op::ImageMagick{{Step::convert(toJXL)}, "png"},
        Op::EncodeJXL{chosen},
        Op::ExifTool{{}, false},
        Op::DecodeJXL{},
        Op::ImageMagick{{Step::resize(smaller())}, std::nullopt},
        Op::EncodeJXL{chosen},
    };
    EXPECT_EQ(planOperations(steps), expected);
}

} // namespace
} // namespace quorvelle
