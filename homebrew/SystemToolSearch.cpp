#include "homebrew/SystemToolSearch.h"

#include <QDir>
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

SystemToolSearch SystemToolSearch::standard() {
    SystemToolSearch search;
    search.folders = standardFolders(qEnvironmentVariable("PATH"), QDir::homePath());
    search.toolFolders[ToolID::mozJPEG] = {QStringLiteral("/opt/mozjpeg/bin")};
    search.osReleasePath = QStringLiteral("/etc/os-release");
    return search;
}

} // namespace quorvelle
