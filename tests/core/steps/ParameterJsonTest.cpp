/*
 * Fixes the stored JSON form of the action parameter records, so that settings already saved stay
 * readable. One group of tests compares encoded bytes exactly, including key order, text escapes
 * and number spelling; another feeds hand-written JSON to the decoders and states what must be
 * accepted or refused. Round trips join the two directions for changed records and for the raw
 * names of the enumerations. The records differ in strictness: most keys are required, while some
 * convert and GIF keys may be missing and then take their defaults. GIF frame rate and long side
 * are also brought into range while they are read.
 */
#include "core/steps/ActionParameters.h"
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

#include <QStringList>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

namespace quorvelle {
namespace {

// A failed encoding turns into a readable marker, so the comparison fails with a clear message
// instead of reading an empty optional.
template <ActionParameters P> QByteArray bytes(const P& record) {
    return encodedData(record).value_or("<encoding failed>");
}

// Reports just whether decoding succeeds. The tests further down compare the decoded values.
template <ActionParameters P> bool decodes(const char* json) {
    return decodeFromData<P>(QByteArray(json)).has_value();
}

// Keys come out in alphabetical order with no white space, whatever the order of the fields in the
// record. A changed default, a renamed key or a new field shows up here as a byte difference.
// Records without settings still encode to an empty object, not to empty bytes.
TEST(ParameterJson, DefaultRecordsEncodeToTheirExactBytes) {
    const std::vector<std::pair<QByteArray, const char*>> cases = {
        {bytes(ResizeParameters{}),
         R"({"height":1600,"mode":"fitWithin","neverUpscale":true,"percentage":50,"width":1600})"},
        {bytes(ConvertParameters{}),
         R"({"avifEffort":"balanced","avifFullColor":false,"avifQuality":0.5,"format":"webp","heicFullColor":false,)"
         R"("heicQuality":0.8,"jpegBackground":"white","jpegFullColor":false,"jpegProgressive":true,"jpegQuality":0.75,)"
         R"("jxlEffort":"balanced","jxlLossless":false,"jxlQuality":0.75,"pngEffort":"balanced","tiffCompression":"lzw",)"
         R"("webpEffort":"balanced","webpLossless":false,"webpQuality":0.75})"},
        {bytes(ConvertAudioParameters{}), R"({"format":"mp3","quality":"standard"})"},
        {bytes(OptimizeParameters{}),
         R"({"jpegMaxQuality":82,"jpegProgressive":false,"mode":"lossless","pngEffort":"balanced","pngInterlace":"preserve"})"},
        {bytes(StripMetadataParameters{}),
         R"({"preserveColorProfile":true,"preserveCopyright":false,"preserveEmbeddedDates":false,)"
         R"("preserveFileModificationDate":false,"preset":"privacyClean","removeAll":true,"removeCamera":true,)"
         R"("removeDescriptive":true,"removeEditingHistory":true,"removeLocation":true,"removeThumbnails":true})"},
        {bytes(RenameParameters{}),
         R"({"appendText":"","caseStyle":"lowercase","customPattern":"{name}","findText":"","operation":"findReplace",)"
         R"("prependText":"","replaceText":"","sequencePadding":3,"sequencePrefix":"","sequenceStart":1,"sequenceSuffix":""})"},
        {bytes(ConvertVideoParameters{}),
         R"({"gifFrameRate":12,"gifLongSide":640,"gifQuality":0.9,"keepAudio":true,"maxSize":"original","preset":"webMP4"})"},
        {bytes(RotatePagesParameters{}), R"({"rotation":"right"})"},
        {bytes(CompressPDFParameters{}), R"({})"},
        {bytes(PDFToTextParameters{}), R"({"layout":"readingOrder"})"},
    };
    for (const auto& [actual, expected] : cases) {
        // The expected JSON serves as the label, which tells the record types apart in a failure
        // message.
        SCOPED_TRACE(expected);
        EXPECT_EQ(actual, QByteArray(expected));
    }
}

TEST(ParameterJson, TextsAreEscapedLikeTheStoredForm) {
    RenameParameters record;
    // Mixes the characters that need care: a slash, a quote, a backslash, two control characters
    // with short escapes, two without, and a letter outside ASCII.
    record.findText = QString::fromUtf8("a/b\"c\\d\n\t\x01\x1f é");
    const QByteArray encoded = bytes(record);
    // Inside the raw literal each backslash is a real character of the output. The slash is
    // written with a backslash before it, newline and tab use their short forms, other control
    // characters become four lower-case hex digits, and the accented letter stays as plain UTF-8.
    EXPECT_TRUE(encoded.contains(R"("findText":"a\/b\"c\\d\n\t\u0001\u001f é")")) << encoded.toStdString();
    // The decoder returns an optional, so this also fails when the text cannot be decoded at all.
    EXPECT_EQ(RenameParameters::decodeFromData(encoded), record);
}

// The digits are as few as still give back the same double: 0.8 stays 0.8, but 0.1 + 0.2 needs
// 0.30000000000000004. Whole values lose the decimal point, so 1.0 is written as 1, and exponents
// have a sign or at least two digits, as in 1e-07 and 1e+300.
TEST(ParameterJson, DoublesUseTheShortestFormThatReadsBack) {
    const std::vector<std::pair<double, const char*>> cases = {
        {0.75, "0.75"},  {0.8, "0.8"},   {1.0, "1"},       {0.0, "0"}, {0.1 + 0.2, "0.30000000000000004"},
        {1e-7, "1e-07"}, {-2.5, "-2.5"}, {1e300, "1e+300"}};
    for (const auto& [value, text] : cases) {
        SCOPED_TRACE(text);
        ConvertParameters record;
        record.jpegQuality = value;
        const QByteArray encoded = bytes(record);
        // The comma marks the end of the number. Without it, an expected "0" would also match the
        // start of "0.75".
        EXPECT_TRUE(encoded.contains(QByteArray("\"jpegQuality\":") + text + ",")) << encoded.toStdString();
        ASSERT_TRUE(ConvertParameters::decodeFromData(encoded));
        // An exact comparison is right here, since the text form must lose nothing. Values such as
        // -2.5 and 1e300 also show that neither direction limits the quality.
        EXPECT_EQ(ConvertParameters::decodeFromData(encoded)->jpegQuality, value);
    }
}

// JSON has no spelling for NaN or infinity, so one such field makes the whole record fail to
// encode rather than being written as null or 0.
TEST(ParameterJson, NonFiniteDoublesCannotBeEncoded) {
    for (const double bad :
         {std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(bad);
        ConvertParameters convert;
        convert.heicQuality = bad;
        EXPECT_FALSE(convert.encodedData());
        ConvertVideoParameters video;
        video.gifQuality = bad;
        EXPECT_FALSE(video.encodedData());
    }
}

// Records go out and come back with values that differ from the defaults, so a field lost on the
// way would return as its default and break the equality.
TEST(ParameterJson, ChangedRecordsRoundTrip) {
    ResizeParameters resize{ResizeMode::exact, 1, 1'000'000, 100'000, false};
    EXPECT_EQ(ResizeParameters::decodeFromData(bytes(resize)), resize);

    ConvertParameters convert;
    convert.format = OutputImageFormat::tiff;
    convert.jpegQuality = 0.333;
    convert.avifFullColor = true;
    convert.jxlEffort = CompressionEffort::maximum;
    convert.tiffCompression = TIFFCompressionOption::zip;
    convert.jpegBackground = FlattenBackground::black;
    EXPECT_EQ(ConvertParameters::decodeFromData(bytes(convert)), convert);

    const ConvertAudioParameters audio{AudioFormat::opus, AudioQuality::high};
    EXPECT_EQ(ConvertAudioParameters::decodeFromData(bytes(audio)), audio);

    // The quality of -4 survives, because the record stores what it is given and leaves the range
    // check to the step that uses it.
    const OptimizeParameters optimize{OptimizeMode::smallerFile, -4, true, CompressionEffort::fast,
                                      PNGInterlace::none};
    EXPECT_EQ(OptimizeParameters::decodeFromData(bytes(optimize)), optimize);

    StripMetadataParameters strip;
    strip.preset = MetadataPreset::custom;
    strip.removeAll = false;
    strip.preserveFileModificationDate = true;
    EXPECT_EQ(StripMetadataParameters::decodeFromData(bytes(strip)), strip);

    RenameParameters rename;
    rename.operation = RenameOperation::customPattern;
    rename.customPattern = "{folder}/{name}";
    // The largest 64-bit integer has to come back exactly. A path through a double would round
    // 9223372036854775807 up to 9223372036854775808, which no longer fits.
    rename.sequenceStart = std::numeric_limits<std::int64_t>::max();
    rename.sequencePadding = std::numeric_limits<std::int64_t>::min();
    EXPECT_EQ(RenameParameters::decodeFromData(bytes(rename)), rename);

    // Unlike the other records, this one has its GIF numbers bounded on reading. 50 and 1920 are
    // the upper limits and 1920 is even, so they come back unchanged; larger values would not.
    const ConvertVideoParameters video{VideoPreset::gif, VideoMaxSize::sd, false, 0.25, 50, 1920};
    EXPECT_EQ(ConvertVideoParameters::decodeFromData(bytes(video)), video);

    EXPECT_EQ(RotatePagesParameters::decodeFromData(bytes(RotatePagesParameters{PageRotation::upsideDown})),
              RotatePagesParameters{PageRotation::upsideDown});
    EXPECT_EQ(PDFToTextParameters::decodeFromData(bytes(PDFToTextParameters{PDFTextLayout::keepLayout})),
              PDFToTextParameters{PDFTextLayout::keepLayout});
}

// One row of the strictness table. The function member hides the record type, so rows for
// different records fit in one vector. The JSON pointer is not owned, so the text must outlive the
// row.
struct DecodeCase {
    const char* what;
    std::function<bool(const char*)> decode;
    const char* json;
    bool decodes;
};

TEST(ParameterJson, DecodingIsStrict) {
    // Each name is a pointer to one instance of the template, which keeps the rows below short.
    const auto resize = decodes<ResizeParameters>;
    const auto convert = decodes<ConvertParameters>;
    const auto audio = decodes<ConvertAudioParameters>;
    const auto optimize = decodes<OptimizeParameters>;
    const auto strip = decodes<StripMetadataParameters>;
    const auto rename = decodes<RenameParameters>;
    const auto video = decodes<ConvertVideoParameters>;
    const auto rotate = decodes<RotatePagesParameters>;
    const auto compress = decodes<CompressPDFParameters>;
    const auto text = decodes<PDFToTextParameters>;
    // Holds the keys a convert record cannot do without. The closing brace is left off so that
    // further keys can be appended before it.
    const char* const convertRequired =
        R"({"format":"png","jpegQuality":0.75,"jpegProgressive":true,"jpegBackground":"white","pngEffort":"fast",)"
        R"("webpQuality":0.75,"webpLossless":false,"heicQuality":0.8,"tiffCompression":"lzw")";
    // The extra text has to start with a comma, or be empty for the required keys alone.
    const auto convertWith = [&](const char* extra) { return QByteArray(convertRequired) + extra + "}"; };
    // These byte arrays need names of their own, because the table keeps pointers into them. A
    // temporary would be destroyed before the rows are run.
    const QByteArray convertOnlyRequired = convertWith("");
    // For an optional key null means the same as leaving it out. For a required key null is an
    // error, as the resize row shows.
    const QByteArray convertNullOptional = convertWith(R"(,"jpegFullColor":null,"jxlQuality":null)");
    // Being optional does not excuse a wrong value: a key that is present must have the right
    // type, and an enumeration must name a known case.
    const QByteArray convertWrongOptional = convertWith(R"(,"jpegFullColor":"yes")");
    const QByteArray convertBadEffort = convertWith(R"(,"avifEffort":"slow")");

    // Unknown keys are ignored. Integers are judged by value, so 2.0 is accepted as 2, while 1.5,
    // the text "1" and 1e19 are refused; the last lies above the 64-bit limit of about 9.22e18.
    // 1e400 is likewise too large for a double. The compress record has no fields, so an array, a
    // number or null will do for it, but the input still has to be exactly one valid JSON value:
    // empty bytes, "{} {}" and "1,2" fail.
    const std::vector<DecodeCase> cases = {
        {"resize extra key", resize,
         R"({"height":1,"mode":"width","neverUpscale":true,"percentage":1,"width":1,"x":[]})", true},
        {"resize missing key", resize, R"({"height":1,"mode":"width","percentage":1,"width":1})", false},
        {"resize null", resize, R"({"height":1,"mode":"width","neverUpscale":null,"percentage":1,"width":1})",
         false},
        {"resize fractional integer", resize,
         R"({"height":1,"mode":"width","neverUpscale":true,"percentage":1,"width":1.5})", false},
        {"resize integral double", resize,
         R"({"height":1,"mode":"width","neverUpscale":true,"percentage":1,"width":2.0})", true},
        {"resize integer as text", resize,
         R"({"height":1,"mode":"width","neverUpscale":true,"percentage":1,"width":"1"})", false},
        {"resize integer out of range", resize,
         R"({"height":1,"mode":"width","neverUpscale":true,"percentage":1,"width":1e19})", false},
        {"resize flag as number", resize,
         R"({"height":1,"mode":"width","neverUpscale":1,"percentage":1,"width":1})", false},
        {"resize raw value case", resize,
         R"({"height":1,"mode":"Width","neverUpscale":true,"percentage":1,"width":1})", false},
        {"resize array", resize, "[]", false},
        {"resize empty", resize, "", false},
        {"resize not JSON", resize, "mode=width", false},
        {"convert without the keys added later", convert, convertOnlyRequired.constData(), true},
        {"convert null optional keys", convert, convertNullOptional.constData(), true},
        {"convert optional key of the wrong type", convert, convertWrongOptional.constData(), false},
        {"convert optional enumeration naming no case", convert, convertBadEffort.constData(), false},
        {"convert missing heicQuality", convert,
         R"({"format":"png","jpegQuality":0.75,"jpegProgressive":true,"jpegBackground":"white","pngEffort":"fast",)"
         R"("webpQuality":0.75,"webpLossless":false,"tiffCompression":"lzw"})",
         false},
        {"convert quality too large for a double", convert,
         R"({"format":"png","jpegQuality":1e400,"jpegProgressive":true,"jpegBackground":"white","pngEffort":"fast",)"
         R"("webpQuality":0.75,"webpLossless":false,"heicQuality":0.8,"tiffCompression":"lzw"})",
         false},
        {"audio missing quality", audio, R"({"format":"mp3"})", false},
        {"audio unknown format", audio, R"({"format":"ogg","quality":"high"})", false},
        {"optimize missing pngInterlace", optimize,
         R"({"jpegMaxQuality":82,"jpegProgressive":false,"mode":"lossless","pngEffort":"balanced"})", false},
        {"strip missing preserveFileModificationDate", strip,
         R"({"preserveColorProfile":true,"preserveCopyright":false,"preserveEmbeddedDates":false,"preset":"custom",)"
         R"("removeAll":true,"removeCamera":true,"removeDescriptive":true,"removeEditingHistory":true,)"
         R"("removeLocation":true,"removeThumbnails":true})",
         false},
        {"rename largest integer", rename,
         R"({"appendText":"","caseStyle":"lowercase","customPattern":"","findText":"","operation":"sequence",)"
         R"("prependText":"","replaceText":"","sequencePadding":3,"sequencePrefix":"","sequenceStart":9223372036854775807,"sequenceSuffix":""})",
         true},
        {"rename integer beyond 64 bits", rename,
         R"({"appendText":"","caseStyle":"lowercase","customPattern":"","findText":"","operation":"sequence",)"
         R"("prependText":"","replaceText":"","sequencePadding":3,"sequencePrefix":"","sequenceStart":9223372036854775808,"sequenceSuffix":""})",
         false},
        {"rename text as number", rename,
         R"({"appendText":1,"caseStyle":"lowercase","customPattern":"","findText":"","operation":"sequence",)"
         R"("prependText":"","replaceText":"","sequencePadding":3,"sequencePrefix":"","sequenceStart":1,"sequenceSuffix":""})",
         false},
        {"video without the GIF keys", video, R"({"preset":"gif","maxSize":"hd","keepAudio":false})", true},
        {"video missing keepAudio", video, R"({"preset":"gif","maxSize":"hd"})", false},
        {"video GIF key of the wrong type", video,
         R"({"preset":"gif","maxSize":"hd","keepAudio":true,"gifLongSide":"640"})", false},
        {"rotate empty object", rotate, "{}", false},
        {"rotate unknown rotation", rotate, R"({"rotation":"sideways"})", false},
        {"compress empty object", compress, "{}", true},
        {"compress array", compress, "[]", true},
        {"compress bare number", compress, " 5 ", true},
        {"compress null", compress, "null", true},
        {"compress empty bytes", compress, "", false},
        {"compress not JSON", compress, "compress", false},
        {"compress two values", compress, "{} {}", false},
        {"compress two array elements", compress, "1,2", false},
        {"text keep layout", text, R"({"layout":"keepLayout"})", true},
        {"text missing layout", text, R"({"layout2":"keepLayout"})", false},
    };
    // Each row runs with its own decoder, and the label names the failing one, since many of the
    // JSON texts look alike.
    for (const DecodeCase& c : cases)
        EXPECT_EQ(c.decode(c.json), c.decodes) << c.what;
}

// Every case reads back from its own raw value, no two cases share one, and the stored spellings
// listed stay as they are.
template <typename E, std::size_t N>
void expectRawValuesRoundTrip(const char* enumeration, const std::array<E, N>& cases,
                              std::optional<E> (*fromRaw)(const QString&),
                              std::initializer_list<std::pair<E, const char*>> stored) {
    // The name of the enumeration is added to each failure, because this one template serves all
    // of the enumerations.
    SCOPED_TRACE(enumeration);
    QStringList raws;
    for (const E value : cases) {
        const QString raw = toRaw(value);
        SCOPED_TRACE(raw.toStdString());
        // The reader returns an optional, so an unknown name and a wrong case both fail here.
        EXPECT_EQ(fromRaw(raw), value);
        // The check has to come before the raw value is added to the list, or each value would
        // find itself.
        EXPECT_FALSE(raws.contains(raw));
        raws << raw;
    }
    // A round trip succeeds with any consistent spelling, so a renamed raw value would pass the
    // loop above. The literals here pin the text that saved settings contain.
    for (const auto& [value, raw] : stored) {
        SCOPED_TRACE(raw);
        EXPECT_EQ(toRaw(value), QLatin1String(raw));
    }
    // Empty text must give no value rather than fall back to some first case.
    EXPECT_FALSE(fromRaw(QString()));
}

// The loop covers the cases held in the array passed for each enumeration, so a new case is tested
// once it is added to that array. The reader functions have separate names, so each call passes
// its own.
TEST(ParameterJson, EveryEnumerationCaseReadsBackFromItsRawValue) {
    expectRawValuesRoundTrip("ResizeMode", allResizeModes, resizeModeFromRaw,
                             {{ResizeMode::fitWithin, "fitWithin"}});
    expectRawValuesRoundTrip("OutputImageFormat", allOutputImageFormats, outputImageFormatFromRaw,
                             {{OutputImageFormat::jxl, "jxl"}});
    expectRawValuesRoundTrip("TIFFCompressionOption", allTIFFCompressionOptions, tiffCompressionOptionFromRaw,
                             {{TIFFCompressionOption::lzw, "lzw"}});
    expectRawValuesRoundTrip("FlattenBackground", allFlattenBackgrounds, flattenBackgroundFromRaw,
                             {{FlattenBackground::black, "black"}});
    expectRawValuesRoundTrip("CompressionEffort", allCompressionEfforts, compressionEffortFromRaw,
                             {{CompressionEffort::maximum, "maximum"}});
    expectRawValuesRoundTrip("MetadataPreset", allMetadataPresets, metadataPresetFromRaw,
                             {{MetadataPreset::removeEverythingSafe, "removeEverythingSafe"}});
    expectRawValuesRoundTrip("OptimizeMode", allOptimizeModes, optimizeModeFromRaw,
                             {{OptimizeMode::smallerFile, "smallerFile"}});
    expectRawValuesRoundTrip("PNGInterlace", allPNGInterlaces, pngInterlaceFromRaw,
                             {{PNGInterlace::none, "none"}});
    expectRawValuesRoundTrip("PageRotation", allPageRotations, pageRotationFromRaw,
                             {{PageRotation::upsideDown, "upsideDown"}});
    expectRawValuesRoundTrip("PDFTextLayout", allPDFTextLayouts, pdfTextLayoutFromRaw,
                             {{PDFTextLayout::keepLayout, "keepLayout"}});
    expectRawValuesRoundTrip("VideoPreset", allVideoPresets, videoPresetFromRaw, {{VideoPreset::gif, "gif"}});
    expectRawValuesRoundTrip("VideoMaxSize", allVideoMaxSizes, videoMaxSizeFromRaw,
                             {{VideoMaxSize::fullHD, "fullHD"}});
    expectRawValuesRoundTrip("AudioFormat", allAudioFormats, audioFormatFromRaw, {{AudioFormat::aac, "aac"}});
    expectRawValuesRoundTrip("AudioQuality", allAudioQualities, audioQualityFromRaw,
                             {{AudioQuality::standard, "standard"}});
    expectRawValuesRoundTrip("RenameOperation", allRenameOperations, renameOperationFromRaw,
                             {{RenameOperation::customPattern, "customPattern"}});
    expectRawValuesRoundTrip("CaseStyle", allCaseStyles, caseStyleFromRaw,
                             {{CaseStyle::capitalized, "capitalized"}});
}

// The JSON holds the nine required keys and none of the optional ones, as a record saved before
// those existed would.
TEST(ParameterJson, ConvertKeysAddedLaterTakeTheirDefaults) {
    const auto record = ConvertParameters::decodeFromData(
        R"({"format":"jpeg","jpegQuality":0.5,"jpegProgressive":false,"jpegBackground":"black","pngEffort":"fast",)"
        R"("webpQuality":0.6,"webpLossless":true,"heicQuality":0.7,"tiffCompression":"none"})");
    // The record is dereferenced below, so a failed decode must end the test here.
    ASSERT_TRUE(record);
    // The optional fields keep the values a new record has, which is what decoding must supply.
    // The nine fields set below all differ from their defaults, so a key that was skipped or mixed
    // up would break the comparison.
    ConvertParameters expected;
    expected.format = OutputImageFormat::jpeg;
    expected.jpegQuality = 0.5;
    expected.jpegProgressive = false;
    expected.jpegBackground = FlattenBackground::black;
    expected.pngEffort = CompressionEffort::fast;
    expected.webpQuality = 0.6;
    expected.webpLossless = true;
    expected.heicQuality = 0.7;
    expected.tiffCompression = TIFFCompressionOption::none;
    EXPECT_EQ(*record, expected);
}

// Frame rates are held to 1–50, and long sides to even numbers from 32 to 1920. So 120 becomes 50,
// 641 becomes 640 and 10 becomes 32. Missing or null keys give 0.9, 12 and 640. The quality is not
// bounded here: 3 is read as 3, and a later conversion to a percentage limits it.
TEST(ParameterJson, VideoGifSettingsAreNormalisedWhenRead) {
    struct Case {
        // Text appended after the required keys; it starts with a comma unless it is empty.
        const char* extra;
        double quality;
        std::int64_t frameRate;
        std::int64_t longSide;
    };
    // One row uses the smallest and largest 64-bit integers, which must end at the nearest limit
    // without overflowing on the way.
    const std::vector<Case> cases = {
        {"", 0.9, 12, 640},
        {R"(,"gifQuality":null,"gifFrameRate":null,"gifLongSide":null)", 0.9, 12, 640},
        {R"(,"gifFrameRate":0,"gifLongSide":10)", 0.9, 1, 32},
        {R"(,"gifFrameRate":120,"gifLongSide":641)", 0.9, 50, 640},
        {R"(,"gifLongSide":5000)", 0.9, 12, 1920},
        {R"(,"gifLongSide":33)", 0.9, 12, 32},
        {R"(,"gifLongSide":1919)", 0.9, 12, 1918},
        {R"(,"gifFrameRate":-9223372036854775808,"gifLongSide":9223372036854775807)", 0.9, 1, 1920},
        {R"(,"gifQuality":3)", 3, 12, 640},
    };
    for (const Case& c : cases) {
        // The preset is webMP4 on purpose: the GIF settings are put in range even when the record
        // does not ask for a GIF. The first literal leaves the object open, and the brace is added
        // after the extra keys.
        const auto record = ConvertVideoParameters::decodeFromData(
            QByteArray(R"({"preset":"webMP4","maxSize":"original","keepAudio":true)") + c.extra + "}");
        ASSERT_TRUE(record) << c.extra;
        // The expected doubles are written with the same digits as the default or the JSON, so
        // exact equality holds.
        EXPECT_EQ(record->gifQuality, c.quality) << c.extra;
        EXPECT_EQ(record->gifFrameRate, c.frameRate) << c.extra;
        EXPECT_EQ(record->gifLongSide, c.longSide) << c.extra;
    }
}

} // namespace
} // namespace quorvelle
