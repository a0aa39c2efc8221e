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
    return unexpectedExitSentence(toolDisplayName(ToolID::jpegOptim), exitStatus);
}

QString oxiPNGErrorMessage(std::int32_t exitStatus, const QString& standardError) {
    const QString text = standardError.toLower();
    // oxipng itself says "Invalid PNG header detected".
    if (containsAnyPhrase(text, {"not a png", "invalid header", "invalid png header", "corrupt"}))
        return QStringLiteral("This file is not a valid PNG.");
    if (containsAnyPhrase(text, {"permission"}))
        return stagedFileNotWrittenSentence(toolDisplayName(ToolID::oxiPng));
    return unexpectedExitSentence(toolDisplayName(ToolID::oxiPng), exitStatus);
}

} // namespace quorvelle
