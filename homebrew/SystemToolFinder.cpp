#include "homebrew/SystemToolFinder.h"

#include "execution/adapters/EncoderAdapters.h"
#include "homebrew/HomebrewManager.h"
#include "homebrew/PackageOwnership.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace quorvelle {

namespace {

// One executable a tool may be on the system, how it is asked for its version, and the answer that
// identifies it: the name that says which tool it is, then its version (the one capture).
struct Candidate {
    ToolID tool;
    const char* name;
    const char* versionArgument;
    const char* answer;
    bool isCompanion = false; // looked for only beside the tool's main executable
};

// A tool's candidates are tried in this order, each over every folder: ImageMagick 7's magick before
// version 6's names.
constexpr Candidate candidates[] = {
    {ToolID::imageMagick, "magick", "-version", R"(^Version: ImageMagick (\d\S*))"},
    {ToolID::imageMagick, "convert-im6.q16", "-version", R"(^Version: ImageMagick (\d\S*))"},
    {ToolID::imageMagick, "convert", "-version", R"(^Version: ImageMagick (\d\S*))"},
    {ToolID::exifTool, "exiftool", "-ver", R"(\A\s*(\d+\.\d+)\s*\z)"},
    {ToolID::jpegOptim, "jpegoptim", "--version", R"(^jpegoptim v?(\d\S*))"},
    {ToolID::oxiPng, "oxipng", "--version", R"(^oxipng v?(\d\S*))"},
    {ToolID::mozJPEG, "cjpeg", "-version", R"(^mozjpeg version (\d\S*))"},
    {ToolID::qpdf, "qpdf", "--version", R"(^qpdf version (\d\S*))"},
    {ToolID::poppler, "pdftotext", "-v", R"(^pdftotext version (\d\S*))"},
    {ToolID::ffmpeg, "ffmpeg", "-version", R"(^ffmpeg version n?(\d\S*))"},
    {ToolID::jpegXL, "cjxl", "--version", R"(^cjxl v?(\d\S*))"},
    {ToolID::jpegXL, "djxl", "--version", R"(^djxl v?(\d\S*))", true},
    {ToolID::gifski, "gifski", "--version", R"(^gifski v?(\d\S*))"},
};

// The candidate of that name, else the tool's first.
const Candidate& candidateOf(ToolID tool, const QString& executableName) {
    const Candidate* first = nullptr;
    for (const Candidate& candidate : candidates) {
        if (candidate.tool != tool)
            continue;
        if (executableName == QLatin1String(candidate.name))
            return candidate;
        if (!first)
            first = &candidate;
    }
    return *first; // every tool has a row
}

// An absolute folder this user may list and enter; a relative PATH entry would depend on the folder
// the program was started in.
bool isUsableFolder(const QString& folder) {
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder))
        return false;
    const QFileInfo info(folder);
    return info.isDir() && ::access(QFile::encodeName(folder).constData(), R_OK | X_OK) == 0;
}

} // namespace

std::optional<QString> identifiedVersion(ToolID tool, const QString& executableName, const QString& output) {
    const QRegularExpression answer(QString::fromLatin1(candidateOf(tool, executableName).answer),
                                    QRegularExpression::MultilineOption |
                                        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = answer.match(output);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

SystemToolFinder::SystemToolFinder(std::shared_ptr<ProcessRunning> runner, SystemToolSearch search,
                                   std::chrono::milliseconds versionTimeLimit)
    : m_runner(std::move(runner)), m_search(std::move(search)), m_versionTimeLimit(versionTimeLimit) {}

std::optional<QString> SystemToolFinder::versionOf(ToolID tool, const QString& executable,
                                                   std::stop_token stop) const {
    if (!HomebrewManager::isExecutableFile(executable))
        return std::nullopt;
    const QString name = QFileInfo(executable).fileName();
    const QStringList arguments{QString::fromLatin1(candidateOf(tool, name).versionArgument)};
    // Ended by the caller's stop or once the time limit has passed, whichever comes first.
    std::stop_source ended;
    const std::stop_callback forward(stop, [&ended] { ended.request_stop(); });
    const std::jthread timer([&ended, limit = m_versionTimeLimit](std::stop_token answered) {
        std::mutex mutex;
        std::condition_variable_any wake;
        std::unique_lock lock(mutex);
        if (!wake.wait_for(lock, answered, limit, [] { return false; }) && !answered.stop_requested())
            ended.request_stop();
    });
    const auto result = m_runner->run(
        {executable, arguments, ToolInvocation::defaultEnvironment(), std::nullopt}, ended.get_token());
    // The exit status is not looked at: some builds end their version answer with a status of their own.
    if (!result || result->terminationReason != ProcessTermination::exited)
        return std::nullopt;
    return identifiedVersion(tool, name, result->stdoutText() + u'\n' + result->stderrText());
}

void SystemToolFinder::markPackaged(std::vector<ManagedToolStatus*> statuses) const {
    std::vector<QString> files;
    for (const ManagedToolStatus* status : statuses)
        if (status->source == ToolSource::system && status->executableURL)
            files.push_back(*status->executableURL);
    const std::set<QString> packaged = packagedFiles(m_search.packageDatabaseFolder, files);
    for (ManagedToolStatus* status : statuses)
        status->isPackaged = status->source == ToolSource::system && status->executableURL &&
                             packaged.contains(*status->executableURL);
}

std::optional<ManagedToolStatus> SystemToolFinder::find(ToolID tool, std::stop_token stop) const {
    std::optional<ManagedToolStatus> found = findUnmarked(tool, stop);
    if (found)
        markPackaged({&*found});
    return found;
}

std::optional<ManagedToolStatus> SystemToolFinder::findUnmarked(ToolID tool, std::stop_token stop) const {
    if (auto found = findIn(tool, m_search.foldersFor(tool), ToolSource::system, stop))
        return found;
    if (m_search.bundledFolder.isEmpty())
        return std::nullopt;
    return findIn(tool, {m_search.bundledFolder}, ToolSource::bundled, stop);
}

std::optional<ManagedToolStatus> SystemToolFinder::findIn(ToolID tool, const std::vector<QString>& searched,
                                                          ToolSource source, std::stop_token stop) const {
    std::vector<QString> folders;
    for (const QString& folder : searched)
        if (isUsableFolder(folder))
            folders.push_back(QDir::cleanPath(folder));
    for (const Candidate& candidate : candidates) {
        if (candidate.tool != tool || candidate.isCompanion)
            continue;
        for (const QString& folder : folders) {
            if (stop.stop_requested())
                return std::nullopt;
            const QString executable = folder + u'/' + QLatin1String(candidate.name);
            auto version = versionOf(tool, executable, stop);
            // The engine takes JPEG XL's decoder from the encoder's folder.
            if (version && tool == ToolID::jpegXL && !versionOf(tool, jpegXLDecoderURL(executable), stop))
                version.reset();
            if (version)
                return ManagedToolStatus{
                    tool, ManagedToolState::ready, std::move(version), std::nullopt, executable, source};
        }
    }
    return std::nullopt;
}

std::map<ToolID, ManagedToolStatus> SystemToolFinder::findAll(const std::set<ToolID>& tools,
                                                              std::stop_token stop) const {
    std::map<ToolID, ManagedToolStatus> found;
    for (ToolID tool : tools)
        if (auto status = findUnmarked(tool, stop))
            found.emplace(tool, std::move(*status));
    // One read of the package database for all of them.
    std::vector<ManagedToolStatus*> statuses;
    for (auto& [tool, status] : found)
        statuses.push_back(&status);
    markPackaged(std::move(statuses));
    return found;
}

} // namespace quorvelle
