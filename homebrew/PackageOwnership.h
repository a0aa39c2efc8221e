#pragma once

#include <QString>
#include <set>
#include <vector>

namespace quorvelle {

// Whether the distribution's package manager owns files, read from its package database: dpkg's
// folder of file lists (one NAME.list per installed package, one path a line). A file counts by the
// path it was found at or by its real path, each also under the other name of a merged /usr (/bin is
// /usr/bin). Where no database can be read, only a file whose real path is in /usr/bin or /bin
// counts: the folders no one but the package manager writes to.
//
// Blocking (it reads every list once per call): call it off the GUI thread.
std::set<QString> packagedFiles(const QString& databaseFolder, const std::vector<QString>& files);

} // namespace quorvelle
