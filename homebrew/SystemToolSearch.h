#pragma once

#include "core/steps/ToolID.h"

#include <QString>
#include <map>
#include <vector>

namespace quorvelle {

// Where the tools the system already has are looked for, and where its distribution is described.
// Default-made it searches nothing and knows no distribution, so a test opts in to what it searches.
struct SystemToolSearch {
    std::vector<QString> folders;                       // searched for every tool, in order
    std::map<ToolID, std::vector<QString>> toolFolders; // then these, for that tool only
    QString osReleasePath;                              // empty: the distribution is unknown
    QString bundledFolder; // after all of those: the tools that come with Quorvelle; empty: none
    // dpkg's file lists, which tell the distribution's own copies from others; empty or unreadable:
    // only /usr/bin and /bin hold the distribution's copies.
    QString packageDatabaseFolder = {};

    friend bool operator==(const SystemToolSearch&, const SystemToolSearch&) = default;

    // The folders searched for one tool, in order.
    std::vector<QString> foldersFor(ToolID tool) const;

    // The program's search: the entries of PATH as it is now (read it at launch), then the usual
    // places; MozJPEG also in /opt/mozjpeg/bin; then the tools that come with the program, beside its
    // executable; the distribution from /etc/os-release.
    static SystemToolSearch standard();
    // Where a package puts the tools the distribution lacks, relative to the program at that path:
    // PREFIX/lib/quorvelle/bin for PREFIX/bin/quorvelle. A private folder, never on PATH.
    static QString bundledFolderOf(const QString& programPath);
    // PATH's entries in order, then /usr/local/bin, /usr/bin, /bin, HOME/.local/bin and
    // HOME/.cargo/bin, each once. Entries are kept as they are; the search skips the unusable ones.
    static std::vector<QString> standardFolders(const QString& pathVariable, const QString& home);
    // How a terminal with that PATH names the executable: its bare name when the first file of that
    // name on PATH is this very file, else its full path. Reads the disk: call it off the GUI thread.
    static QString commandName(const QString& executable, const QString& pathVariable);
};

} // namespace quorvelle
