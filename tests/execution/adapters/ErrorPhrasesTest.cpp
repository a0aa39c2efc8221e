#include "execution/adapters/ErrorPhrases.h"

#include <gtest/gtest.h>

namespace quorvelle {
namespace {

// What the tools print when a write finds the disk full, each as the real tool says it, and texts
// that only look alike.
TEST(ErrorPhrases, AFullDiskIsRecognisedInEachToolsOwnWords) {
    const std::vector<std::pair<QString, bool>> cases = {
        {"Output file write error --- out of disk space?", true}, // cjpeg (libjpeg)
        {"convert-im6.q16: Output file write error --- out of disk space? `out.jpg' @ error/jpeg.c/"
         "JPEGErrorHandler/338.",
         true},
        {"Could not write to file\nError: No space left on device\nCould not write jxl file.", true}, // cjxl
        {"Could not write header for output file #0 (incorrect codec parameters ?): No space left on device",
         true},                                                       // FFmpeg
        {"Error: No space left on device (os error 28)", true},       // oxipng, gifski
        {"cp: error writing 'w.jpg': No space left on device", true}, // the system's sentence
        {"jpegoptim: write failed to file: w.jpg", false},            // no cause given: the room decides
        {"Error: Error writing output file - w.jpg", false},          // ExifTool, likewise
        {"Disk quota exceeded", false},
        {"Premature end of JPEG file", false},
    };
    for (const auto& [text, full] : cases)
        EXPECT_EQ(saysDiskIsFull(text.toLower()), full) << text.toStdString();
}

} // namespace
} // namespace quorvelle
