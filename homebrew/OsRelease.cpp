/*
 * Extracts the distribution's ID and ID_LIKE from os-release text. read() loads the start of the
 * file and hands it to parse(); a failure to open yields the same empty value as text without
 * those keys.
 */
#include "homebrew/OsRelease.h"

#include <QFile>

namespace quorvelle {

namespace {

// Bounds what read() loads into memory; anything after the first 64 KiB is ignored.
constexpr qint64 longestFile = 64 * 1024;

QString unquoted(QString value) {
    value = value.trimmed();
    // The size check keeps a lone quote from pairing with itself.
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
        value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return value;
}

} // namespace

OsRelease OsRelease::parse(const QString& text) {
    OsRelease os;
    for (const QString& line : text.split(u'\n')) {
        const qsizetype equals = line.indexOf(u'=');
        // Zero means an empty key, and -1 means no equals sign at all.
        if (equals <= 0 || line.trimmed().startsWith(u'#'))
            continue;
        const QString key = line.first(equals).trimmed();
        const QString value = unquoted(line.mid(equals + 1));
        // Lowercased because packagerOfID compares case-sensitively: ID_LIKE="rhel fedora" becomes
        // rhel, fedora.
        if (key == QLatin1String("ID"))
            os.id = value.toLower();
        else if (key == QLatin1String("ID_LIKE"))
            os.idLike = value.toLower().split(u' ', Qt::SkipEmptyParts);
    }
    return os;
}

OsRelease OsRelease::read(const QString& path) {
    if (path.isEmpty())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return parse(QString::fromUtf8(file.read(longestFile)));
}

} // namespace quorvelle
