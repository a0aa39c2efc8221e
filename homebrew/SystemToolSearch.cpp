#include "homebrew/SystemToolSearch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace quorvelle {

std::vector<QString> SystemToolSearch::foldersFor(ToolID tool) const {
    std::vector<QString> result = folders;
    if (const auto extra = toolFolders.find(tool); extra != toolFolders.end())
        result.insert(result.end(), extra->second.begin(), extra->second.end());
    return result;
}

std::vector<QString> SystemToolSearch::standardFolders(const QString& pathVariable, const QString& home) {
    QStringList entries = pathVariable.split(u':', Qt::SkipEmptyParts);
    entries << QStringLiteral("/usr/local/bin") << QStringLiteral("/usr/bin") << QStringLiteral("/bin")
            << home + QStringLiteral("/.local/bin") << home + QStringLiteral("/.cargo/bin");
    std::vector<QString> result;
    for (const QString& entry : entries)
        if (std::find(result.begin(), result.end(), entry) == result.end())
            result.push_back(entry);
    return result;
}

QString SystemToolSearch::commandName(const QString& executable, const QString& pathVariable) {
    const QFileInfo program(executable);
    const QString name = program.fileName();
    const QString real = program.canonicalFilePath();
    for (const QString& entry : pathVariable.split(u':', Qt::SkipEmptyParts)) {
        // A relative entry finds something else in every folder a terminal is in.
        if (!QDir::isAbsolutePath(entry))
            continue;
        const QFileInfo candidate(entry + u'/' + name);
        if (!candidate.isFile() || !candidate.isExecutable())
            continue;
        // The one the terminal runs: the same program under the same name, or another.
        return !real.isEmpty() && candidate.canonicalFilePath() == real ? name : executable;
    }
    return executable;
}

QString SystemToolSearch::bundledFolderOf(const QString& programPath) {
    if (programPath.isEmpty())
        return {};
    // The same folder the package's install rules (packaging/CMakeLists.txt) put them in.
    return QDir::cleanPath(QFileInfo(programPath).path() + QStringLiteral("/../lib/quorvelle/bin"));
}

SystemToolSearch SystemToolSearch::standard() {
    SystemToolSearch search;
    search.folders = standardFolders(qEnvironmentVariable("PATH"), QDir::homePath());
    search.toolFolders[ToolID::mozJPEG] = {QStringLiteral("/opt/mozjpeg/bin")};
    // The running executable itself, whatever link or PATH entry started it.
    search.bundledFolder = bundledFolderOf(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")));
    search.osReleasePath = QStringLiteral("/etc/os-release");
    search.packageDatabaseFolder = QStringLiteral("/var/lib/dpkg/info");
    return search;
}

} // namespace quorvelle
