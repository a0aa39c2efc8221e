#pragma once

#include <QMap>
#include <QString>

namespace quorvelle::test {

struct HelperRun {
    int exitCode = -1;
    QString output; // standard output
    QString errors; // standard error
};

// Runs one test of this program (usually a DISABLED_ one that prints what it found) as "nobody", from
// a copy of the program in a fresh folder under /tmp that it can reach wherever the build tree lives:
// root passes every permission check, so a test of what a user may not read or write runs the code
// there. `environment` is set on top of this process's own, with TMPDIR=/tmp.
HelperRun runTestAsNobody(const QString& testName, const QMap<QString, QString>& environment = {});

} // namespace quorvelle::test
