#include "homebrew/SystemToolFinder.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <unistd.h>

namespace quorvelle {

namespace {

// How a tool answers its version command: the first word that names it, then its version.
struct Identity {
    QStringList arguments;
    QRegularExpression answer; // one capture: the version
};

QRegularExpression versionAfter(const char* pattern) {
    return QRegularExpression(QString::fromLatin1(pattern), QRegularExpression::MultilineOption |
                                                                QRegularExpression::CaseInsensitiveOption);
}

Identity identityOf(ToolID tool, const QString& executableName) {
    const QStringList dashVersion{QStringLiteral("-version")};
    const QStringList doubleDashVersion{QStringLiteral("--version")};
    switch (tool) {
    case ToolID::imageMagick:
        return {dashVersion, versionAfter(R"(^Version: ImageMagick (\d\S*))")};
    case ToolID::exifTool:
        return {{QStringLiteral("-ver")}, versionAfter(R"(\A\s*(\d+\.\d+)\s*\z)")};
    case ToolID::jpegOptim:
        return {doubleDashVersion, versionAfter(R"(^jpegoptim v?(\d\S*))")};
    case ToolID::oxiPng:
        return {doubleDashVersion, versionAfter(R"(^oxipng v?(\d\S*))")};
    case ToolID::mozJPEG:
        return {dashVersion, versionAfter(R"(^mozjpeg version (\d\S*))")};
    case ToolID::qpdf:
        return {doubleDashVersion, versionAfter(R"(^qpdf version (\d\S*))")};
    case ToolID::poppler:
        return {{QStringLiteral("-v")}, versionAfter(R"(^pdftotext version (\d\S*))")};
    case ToolID::ffmpeg:
        return {dashVersion, versionAfter(R"(^ffmpeg version n?(\d\S*))")};
    case ToolID::jpegXL:
        if (executableName == QLatin1String("djxl"))
            return {doubleDashVersion, versionAfter(R"(^djxl v?(\d\S*))")};
        return {doubleDashVersion, versionAfter(R"(^cjxl v?(\d\S*))")};
    case ToolID::gifski:
        break;
    }
    return {doubleDashVersion, versionAfter(R"(^gifski v?(\d\S*))")};
}

// The names a tool may have on the system, tried in this order over every folder.
QStringList candidateNames(ToolID tool) {
    switch (tool) {
    case ToolID::imageMagick:
        return {QStringLiteral("magick"), QStringLiteral("convert-im6.q16"), QStringLiteral("convert")};
    case ToolID::exifTool:
        return {QStringLiteral("exiftool")};
    case ToolID::jpegOptim:
        return {QStringLiteral("jpegoptim")};
    case ToolID::oxiPng:
        return {QStringLiteral("oxipng")};
    case ToolID::mozJPEG:
        return {QStringLiteral("cjpeg")};
    case ToolID::qpdf:
        return {QStringLiteral("qpdf")};
    case ToolID::poppler:
        return {QStringLiteral("pdftotext")};
    case ToolID::ffmpeg:
        return {QStringLiteral("ffmpeg")};
    case ToolID::jpegXL:
        return {QStringLiteral("cjxl")};
    case ToolID::gifski:
        break;
    }
    return {QStringLiteral("gifski")};
}

// An absolute folder this user may list and enter; a relative PATH entry would depend on the folder
// the program was started in.
bool isUsableFolder(const QString& folder) {
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder))
        return false;
    const QFileInfo info(folder);
    return info.isDir() && ::access(QFile::encodeName(folder).constData(), R_OK | X_OK) == 0;
}

bool isExecutableFile(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

} // namespace

std::optional<QString> identifiedVersion(ToolID tool, const QString& executableName, const QString& output) {
    const QRegularExpressionMatch match = identityOf(tool, executableName).answer.match(output);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

SystemToolFinder::SystemToolFinder(std::shared_ptr<ProcessRunning> runner, SystemToolSearch search)
    : m_runner(std::move(runner)), m_search(std::move(search)) {}

std::optional<QString> SystemToolFinder::versionOf(ToolID tool, const QString& executable,
                                                   std::stop_token stop) const {
    if (!isExecutableFile(executable))
        return std::nullopt;
    const QString name = QFileInfo(executable).fileName();
    const auto result = m_runner->run(
        {executable, identityOf(tool, name).arguments, ToolInvocation::defaultEnvironment(), std::nullopt},
        stop);
    // The exit status is not looked at: some builds end their version answer with a status of their own.
    if (!result || result->terminationReason != ProcessTermination::exited)
        return std::nullopt;
    return identifiedVersion(tool, name, result->stdoutText() + u'\n' + result->stderrText());
}

std::optional<ManagedToolStatus> SystemToolFinder::find(ToolID tool, std::stop_token stop) const {
    std::vector<QString> folders;
    for (const QString& folder : m_search.foldersFor(tool))
        if (isUsableFolder(folder))
            folders.push_back(QDir::cleanPath(folder));
    for (const QString& name : candidateNames(tool)) {
        for (const QString& folder : folders) {
            if (stop.stop_requested())
                return std::nullopt;
            const QString executable = folder + u'/' + name;
            auto version = versionOf(tool, executable, stop);
            // The engine takes JPEG XL's decoder from the encoder's folder.
            if (version && tool == ToolID::jpegXL && !versionOf(tool, folder + QStringLiteral("/djxl"), stop))
                version.reset();
            if (version)
                return ManagedToolStatus{
                    tool,       ManagedToolState::ready, std::move(version), std::nullopt,
                    executable, ToolSource::system};
        }
    }
    return std::nullopt;
}

std::map<ToolID, ManagedToolStatus> SystemToolFinder::findAll(const std::set<ToolID>& tools,
                                                              std::stop_token stop) const {
    std::map<ToolID, ManagedToolStatus> found;
    for (ToolID tool : tools)
        if (auto status = find(tool, stop))
            found.emplace(tool, std::move(*status));
    return found;
}

} // namespace quorvelle
