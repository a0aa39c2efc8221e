/*
 * Prepares the folder that ffmpeg fills with frames, lists those frames in playing order and
 * builds the gifski run that encodes them. The order of calls is fixed: createFolder before ffmpeg
 * starts, gifskiInvocation after it has finished, because the frame names are read from disk when
 * the invocation is built.
 */
#include "execution/adapters/GifskiAdapter.h"

#include "core/steps/ToolID.h"
#include "execution/adapters/ErrorPhrases.h"

#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace quorvelle {

namespace fs = std::filesystem;

std::expected<void, FileOperationError> GIFFrames::createFolder(const fs::path& folder) {
    // mkdir fails on a folder that already exists, so frames left from another run can't slip into
    // the animation.
    if (::mkdir(folder.c_str(), 0700) != 0) {
        // errno is copied at once, since the calls that build the message may change it.
        const int code = errno;
        return std::unexpected(
            FileOperationError{code, QStringLiteral("%1: %2").arg(QString::fromLocal8Bit(std::strerror(code)),
                                                                  QString::fromLocal8Bit(folder.c_str()))});
    }
    return {};
}

QStringList GIFFrames::frameFiles(const fs::path& folder) {
    // This must keep matching what fileNamePattern produces, with any number of digits; other
    // files in the folder are ignored.
    static const QRegularExpression frameName(QStringLiteral("^frame-[0-9]+\\.png$"));
    std::vector<QString> names;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const QString name = QString::fromLocal8Bit(it->path().filename().c_str());
        if (frameName.match(name).hasMatch() && it->is_regular_file(error))
            names.push_back(name);
    }
    // If the folder can't be opened or walked to its end, the names gathered so far are dropped
    // rather than returned as a shortened clip.
    if (error)
        return {};
    // ffmpeg pads the numbers to six digits but writes more when a clip has more frames; order by
    // length first so frame-1000000 follows frame-999999.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    return QStringList(names.begin(), names.end());
}

QStringList gifskiOptionArguments(const QString& outputPath, const GIFEncoding& encoding) {
    // The rate must equal the one ffmpeg sampled at: frames taken at 10 a second and played at 20
    // run at double speed. --width is an upper limit to gifski, and the frames were already scaled
    // to fit the long side.
    return {QStringLiteral("--quiet"),
            QStringLiteral("--fps"),
            QString::number(GIFEncoding::boundedFrameRate(encoding.frameRate)),
            QStringLiteral("--quality"),
            QString::number(GIFEncoding::gifskiQuality(encoding.quality)),
            QStringLiteral("--width"),
            QString::number(GIFEncoding::boundedLongSide(encoding.longSide)),
            QStringLiteral("--output"),
            outputPath};
}

ToolInvocation gifskiInvocation(const QString& gifskiExecutable, const fs::path& framesFolder,
                                const QString& outputPath, const GIFEncoding& encoding) {
    ToolInvocation invocation;
    invocation.executableURL = gifskiExecutable;
    // The options come first, then the frames. An empty folder still gives an invocation, and
    // gifski itself reports that it has no input.
    invocation.arguments = gifskiOptionArguments(outputPath, encoding) + GIFFrames::frameFiles(framesFolder);
    invocation.environment = ToolInvocation::defaultEnvironment();
    // Frame names relative to the frames folder keep a long clip's argument list within the system's
    // limit (tens of thousands of frames).
    invocation.currentDirectoryURL = QString::fromLocal8Bit(framesFolder.c_str());
    return invocation;
}

QString gifskiErrorMessage(std::int32_t exitStatus, const QString& standardError) {
    const QString text = standardError.toLower();
    // A full disk is tested before the general write failure, so output that mentions both names
    // the cause.
    if (text.contains(QLatin1String("no space left")))
        return diskFullSentence();
    if (text.contains(QLatin1String("can't write to")))
        return stagedFileNotWrittenSentence(toolDisplayName(ToolID::gifski));
    if (text.contains(QLatin1String("only a single image file")))
        return QStringLiteral("This video is too short for an animated GIF: it gives only one frame.");
    // The video-input wording first, then what gifski says of missing or unusable PNG frames.
    for (const char* phrase : {"unable to open video file", "unable to find the input file",
                               "found no usable frames", "required arguments were not provided"})
        if (text.contains(QLatin1String(phrase)))
            return QStringLiteral("gifski could not read the frames FFmpeg prepared.");
    return unexpectedExitSentence(toolDisplayName(ToolID::gifski), exitStatus);
}

} // namespace quorvelle
