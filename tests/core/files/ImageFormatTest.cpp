/*
 * Checks that each listed image format survives conversion to its raw text and back, and that the
 * raw text is strict: "jpg" is refused there although it is the file extension of the jpeg format.
 */
#include "core/files/ImageFormat.h"

#include <gtest/gtest.h>

namespace quorvelle {
namespace {

TEST(ImageFormat, RawValuesRoundTripAndUnknownFails) {
    for (ImageFormat format : allImageFormats) {
        SCOPED_TRACE(toRaw(format).toStdString());
        EXPECT_EQ(imageFormatFromRaw(toRaw(format)), format);
    }
    EXPECT_FALSE(imageFormatFromRaw("JPEG").has_value());
    EXPECT_FALSE(imageFormatFromRaw("jpg").has_value());
}

TEST(ImageFormat, ExtensionsAndKindTexts) {
    EXPECT_EQ(fileExtension(ImageFormat::jpeg), "jpg");
    EXPECT_EQ(fileExtension(ImageFormat::tiff), "tiff");
    EXPECT_EQ(kindText(ImageFormat::jxl), "JPEG XL");
    EXPECT_EQ(kindText(ImageFormat::webp), "WebP");
}

} // namespace
} // namespace quorvelle
