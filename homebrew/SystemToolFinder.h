#pragma once

#include "execution/process/ProcessRunning.h"
#include "homebrew/ManagedToolStatus.h"
#include "homebrew/SystemToolSearch.h"

#include <QString>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <vector>

namespace quorvelle {

// The version a candidate's version output names when it identifies itself as the tool (for
// ImageMagick "Version: ImageMagick 6.9.11-60 …", for MozJPEG "mozjpeg version 4.1.5 …"); none for
// any other answer, such as Debian's libjpeg-turbo cjpeg. `output` is standard output then standard
// error.
std::optional<QString> identifiedVersion(ToolID tool, const QString& executableName, const QString& output);

// Finds the managed tools the system already has. Each folder of the search is tried in order (only
// absolute paths of folders this user may read); a candidate counts only when it runs, by its
// absolute path with the tools' fixed environment, and identifies itself through its version
// command. ImageMagick is `magick`, else version 6's `convert-im6.q16`, else `convert`; JPEG XL needs
// `cjxl` and `djxl` in one folder. Blocking, with a stop token: call it off the GUI thread. A
// candidate whose version command has not answered within `versionTimeLimit` is ended and does not
// count, so one that hangs cannot keep the tool check from finishing.
class SystemToolFinder {
public:
    static constexpr std::chrono::milliseconds defaultVersionTimeLimit{15000};

    SystemToolFinder(std::shared_ptr<ProcessRunning> runner, SystemToolSearch search,
                     std::chrono::milliseconds versionTimeLimit = defaultVersionTimeLimit);

    // The first candidate that identifies itself, as a ready status with its executable and version:
    // source system from the system's folders (packaged when the distribution's package database owns
    // it), else source bundled from the bundled folder, searched only after every system folder; none
    // when the tool is nowhere in the search.
    std::optional<ManagedToolStatus> find(ToolID tool, std::stop_token stop = {}) const;
    // One status per tool found.
    std::map<ToolID, ManagedToolStatus> findAll(const std::set<ToolID>& tools,
                                                std::stop_token stop = {}) const;

    // The version the executable reports when it identifies itself as the tool; none otherwise.
    std::optional<QString> versionOf(ToolID tool, const QString& executable, std::stop_token stop) const;

    const SystemToolSearch& search() const { return m_search; }

private:
    std::optional<ManagedToolStatus> findUnmarked(ToolID tool, std::stop_token stop) const;
    void markPackaged(std::vector<ManagedToolStatus*> statuses) const;
    std::optional<ManagedToolStatus> findIn(ToolID tool, const std::vector<QString>& folders,
                                            ToolSource source, std::stop_token stop) const;

    const std::shared_ptr<ProcessRunning> m_runner;
    const SystemToolSearch m_search;
    const std::chrono::milliseconds m_versionTimeLimit;
};

} // namespace quorvelle
