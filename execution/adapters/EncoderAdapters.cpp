/*
 * Turns the exit status and error text of cjxl, djxl and cjpeg into a sentence for the user, and
 * derives the path of djxl from that of cjxl. The error text is lower-cased first because the
 * phrases are matched with case. Damage is tested before write trouble, so a text with both blames
 * the image, and the exit status is quoted only when no phrase fits.
 */
#include "execution/adapters/EncoderAdapters.h"

#include "core/steps/ToolID.h"
#include "execution/adapters/ErrorPhrases.h"
#include "execution/process/ToolCatalog.h"

#include <QFileInfo>

namespace quorvelle {

QString jpegXLErrorMessage(std::int32_t exitStatus, const QString& standardError) {
    const QString text = standardError.toLower();
    if (containsAnyPhrase(
            text, {"truncated", "decompressjxltopackedpixelfile failed", "getting pixel data failed"}))
        return damagedImageSentence();
    if (containsAnyPhrase(text, {"permission", "failed to write", "could not write"}))
        return stagedFileNotWrittenSentence(toolDisplayName(ToolID::jpegXL));
    return unexpectedExitSentence(toolDisplayName(ToolID::jpegXL), exitStatus);
}

QString jpegXLDecoderURL(const QString& jpegXLEncoderExecutable) {
    // A bare "cjxl" has the folder ".", which gives "./djxl".
    const QString folder = QFileInfo(jpegXLEncoderExecutable).path();
    return folder + QLatin1Char('/') + definition(ToolID::jpegXL).executableNames.value(1);
}

QString mozJPEGErrorMessage(std::int32_t exitStatus, const QString& standardError) {
    const QString text = standardError.toLower();
    if (containsAnyPhrase(text, {"can't read the image", "not a jpeg", "premature end", "empty input file"}))
        return damagedImageSentence();
    if (containsAnyPhrase(text, {"can't open", "permission"}))
        return stagedFileNotWrittenSentence(toolDisplayName(ToolID::mozJPEG));
    return unexpectedExitSentence(toolDisplayName(ToolID::mozJPEG), exitStatus);
}

} // namespace quorvelle
