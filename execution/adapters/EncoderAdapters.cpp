#include "execution/adapters/EncoderAdapters.h"

#include "execution/adapters/ErrorPhrases.h"
#include "execution/process/ToolCatalog.h"

#include <QFileInfo>

namespace quorvelle {

QString jpegXLErrorMessage(std::int32_t exitStatus, const QString& standardError) {
    const QString text = standardError.toLower();
    if (containsAnyPhrase(
            text, {"truncated", "decompressjxltopackedpixelfile failed", "getting pixel data failed"}))
        return QStringLiteral("This image is damaged or incomplete.");
    if (containsAnyPhrase(text, {"permission", "failed to write", "could not write"}))
        return QStringLiteral("JPEG XL could not write the staged file.");
    return QStringLiteral("JPEG XL exited unexpectedly (status %1).").arg(exitStatus);
}

QString jpegXLDecoderURL(const QString& jpegXLEncoderExecutable) {
    const QString folder = QFileInfo(jpegXLEncoderExecutable).path();
    return folder + QLatin1Char('/') + definition(ToolID::jpegXL).executableNames.value(1);
}

QString mozJPEGErrorMessage(std::int32_t exitStatus, const QString& standardError) {
    const QString text = standardError.toLower();
    if (containsAnyPhrase(text, {"can't read the image", "not a jpeg", "premature end", "empty input file"}))
        return QStringLiteral("This image is damaged or incomplete.");
    if (containsAnyPhrase(text, {"can't open", "permission"}))
        return QStringLiteral("MozJPEG could not write the staged file.");
    return QStringLiteral("MozJPEG exited unexpectedly (status %1).").arg(exitStatus);
}

} // namespace quorvelle
