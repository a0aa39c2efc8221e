#pragma once

#include <QString>
#include <QStringList>

namespace quorvelle {

// The distribution as /etc/os-release names it: its ID and the IDs it is like (ID_LIKE).
struct OsRelease {
    QString id;
    QStringList idLike;

    friend bool operator==(const OsRelease&, const OsRelease&) = default;

    // Reads KEY=value lines, the value bare or in single or double quotes; other keys are ignored.
    static OsRelease parse(const QString& text);
    // The file parsed; an unknown distribution when the path is empty or the file can't be read.
    static OsRelease read(const QString& path);
};

} // namespace quorvelle
