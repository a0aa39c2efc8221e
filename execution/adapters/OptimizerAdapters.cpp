#include "execution/adapters/OptimizerAdapters.h"

#include "core/steps/ToolID.h"
#include "execution/adapters/ErrorPhrases.h"

namespace quorvelle {

ToolInvocation jpegOptimInvocation(const QString& jpegOptimExecutable, const QString& filePath,
                                   const OptimizeParameters& parameters) {
    ToolInvocation invocation;
    invocation.executableURL = jpegOptimExecutable;
    invocation.arguments << "--strip-none";
    if (parameters.mode == OptimizeMode::smallerFile)
        invocation.arguments << QStringLiteral("-m%1").arg(parameters.jpegMaxQuality);
    if (parameters.jpegProgressive)
        invocation.arguments << "--all-progressive";
    invocation.arguments << filePath;
    invocation.environment = ToolInvocation::defaultEnvironment();
    return invocation;
}

QString jpegOptimErrorMessage(std::int32_t exitStatus, const QString& standardError,
                              const QString& standardOutput) {
    const QString text = (standardError + QLatin1Char('\n') + standardOutput).toLower();
    if (containsAnyPhrase(text, {"not a jpeg", "invalid jpeg"}))
        return QStringLiteral("This file is not a valid JPEG.");
    if (containsAnyPhrase(text, {"permission", "can't open"}))
        return stagedFileNotWrittenSentence(toolDisplayName(ToolID::jpegOptim));
    // Without -v, libjpeg's refusal to decode the file shows only as "[ERROR]" after its name (a
    // failed write is "[Compress ERROR]" or a warning of its own).
    if (containsAnyPhrase(text, {"[error]"}))
        return QStringLiteral("This file is not a valid JPEG.");
    return unexpectedExitSentence(toolDisplayName(ToolID::jpegOptim), exitStatus);
}

QString oxiPNGErrorMessage(std::int32_t exitStatus, const QString& standardError) {
    const QString text = standardError.toLower();
    // oxipng itself says "Invalid PNG header detected".
    if (containsAnyPhrase(text, {"not a png", "invalid header", "invalid png header", "corrupt"}))
        return QStringLiteral("This file is not a valid PNG.");
    if (containsAnyPhrase(text, {"permission"}))
        return stagedFileNotWrittenSentence(toolDisplayName(ToolID::oxiPng));
    // A PNG whose signature is right but whose chunks end early or do not add up.
    if (containsAnyPhrase(text, {"truncated", "crc mismatch", "error on decompress", "missing or empty",
                                 "invalid data found", "unexpected color type", "invalid color/depth"}))
        return damagedImageSentence();
    return unexpectedExitSentence(toolDisplayName(ToolID::oxiPng), exitStatus);
}

} // namespace quorvelle
