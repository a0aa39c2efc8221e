/*
 * Decides which of the given files belong to installed packages by matching path names against the
 * package database's lists. Each file is first expanded into the names it may be listed under,
 * then every readable list is scanned once, line by line, against all those names together. Only
 * when no list could be opened does the location of the real file decide instead.
 */
#include "homebrew/PackageOwnership.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <map>

namespace quorvelle {

namespace {

// The folders a merged /usr has under both names.
constexpr const char* mergedFolders[] = {"bin", "sbin", "lib", "lib32", "lib64", "libx32"};

// The names a database may list the file under: as found and its real path, each under both names of
// a merged /usr.
std::vector<QString> namesOf(const QString& file) {
    std::vector<QString> names{QDir::cleanPath(file)};
    const QString real = QFileInfo(file).canonicalFilePath();
    if (!real.isEmpty() && real != names.front())
        names.push_back(real);
    // The count is fixed before the loop, so names added here aren't expanded again; otherwise
    // /bin/qpdf and /usr/bin/qpdf would keep producing each other.
    for (qsizetype index = 0, count = qsizetype(names.size()); index < count; ++index) {
        // A copy, because push_back may move the vector's elements.
        const QString name = names[index];
        for (const char* folder : mergedFolders) {
            const QString merged = QStringLiteral("/usr/") + QLatin1String(folder) + u'/';
            const QString root = u'/' + QLatin1String(folder) + u'/';
            // Dropping four characters turns /usr/bin/qpdf into /bin/qpdf.
            if (name.startsWith(merged))
                names.push_back(name.mid(4));
            else if (name.startsWith(root))
                names.push_back(QStringLiteral("/usr") + name);
        }
    }
    return names;
}

bool inSystemBinFolder(const QString& file) {
    const QString folder = QFileInfo(QFileInfo(file).canonicalFilePath()).path();
    return folder == QLatin1String("/usr/bin") || folder == QLatin1String("/bin");
}

} // namespace

std::set<QString> packagedFiles(const QString& databaseFolder, const std::vector<QString>& files) {
    std::set<QString> packaged;
    if (files.empty())
        return packaged;
    // Each name the lists may hold, and the files it stands for.
    std::multimap<QByteArray, QString> wanted;
    // Names are encoded to bytes to compare directly with the raw list lines. One name can stand
    // for several files, such as two links to the same target, hence the multimap.
    for (const QString& file : files)
        for (const QString& name : namesOf(file))
            wanted.emplace(QFile::encodeName(name), file);

    const QStringList lists =
        databaseFolder.isEmpty()
            ? QStringList()
            : QDir(databaseFolder).entryList({QStringLiteral("*.list")}, QDir::Files | QDir::Readable);
    bool readAny = false;
    for (const QString& name : lists) {
        QFile list(databaseFolder + u'/' + name);
        if (!list.open(QIODevice::ReadOnly))
            continue;
        readAny = true;
        const QByteArray contents = list.readAll();
        for (qsizetype start = 0; start < contents.size();) {
            qsizetype lineEnd = contents.indexOf('\n', start);
            // The last line may lack a newline.
            if (lineEnd < 0)
                lineEnd = contents.size();
            // Wraps the bytes without copying, so the line is valid only while contents lives
            // unchanged.
            const QByteArray line = QByteArray::fromRawData(contents.constData() + start, lineEnd - start);
            for (auto [found, end] = wanted.equal_range(line); found != end; ++found)
                packaged.insert(found->second);
            start = lineEnd + 1;
        }
    }
    // Once any list has opened, a file missing from the lists counts as not packaged, even in
    // /usr/bin.
    if (!readAny)
        for (const QString& file : files)
            if (inSystemBinFolder(file))
                packaged.insert(file);
    return packaged;
}

} // namespace quorvelle
