#pragma once

#include <QByteArray>
#include <QString>
#include <filesystem>
#include <optional>

namespace quorvelle {

// The folder the work folders, the comparison's trials, the single-instance socket and the tools'
// temporary files go in. QDir::tempPath() is empty for a TMPDIR that does not exist, and an empty
// folder joined to a name is the current folder (the user's own, as often as not), so the program
// resolves its own: TMPDIR when it names an absolute, existing folder the user can write, otherwise
// /tmp.
struct TemporaryFolder {
    std::filesystem::path path; // absolute, links resolved; the fallback's path when nothing can be used
    bool usable = false;
    // Why TMPDIR was passed over, or why no folder can be used; none when TMPDIR is unset or used.
    std::optional<QString> problem;

    // "The temporary folder “/tmp” can't be used."
    QString unusableSentence() const;

    // The folder for the value of TMPDIR (empty when unset), with `fallback` in place of /tmp.
    static TemporaryFolder choose(const QByteArray& tmpdir,
                                  const std::filesystem::path& fallback = std::filesystem::path("/tmp"));

    // The process's folder, resolved once (and again only when TMPDIR changes, as tests change it);
    // a passed-over TMPDIR is logged with the reason. Safe from any thread.
    static TemporaryFolder current();
};

} // namespace quorvelle
