#pragma once

#include <QDateTime>
#include <QString>

namespace quorvelle {

// How far one file's long-running tool work has come, as the run state keeps it per file.
struct FileProgress {
    double fraction = 0;
    QDateTime startedAt;

    friend bool operator==(const FileProgress&, const FileProgress&) = default;

    // "42%"
    QString percentText() const;
    // The percent, with an estimate of the time left once a trend shows (from 5%, after 2 seconds).
    QString statusText(const QDateTime& now) const;
    static QString timeLeftText(double seconds);
};

} // namespace quorvelle
