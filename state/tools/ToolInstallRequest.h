#pragma once

#include "core/steps/ToolID.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace quorvelle {

// An offer to install the tools a run misses before the run, as the install-and-run sheet shows it.
struct ToolInstallRequest {
    std::vector<ToolID> tools; // in the order they are installed
    QStringList stepNames;     // the steps that need them, in step order
    int warningCount = 0;      // the plan's warnings; 0 when no warning line is wanted

    friend bool operator==(const ToolInstallRequest&, const ToolInstallRequest&) = default;

    // The tools' names as a list ("ImageMagick and FFmpeg").
    QString toolListText() const;
    // Which steps use which free tools, that Homebrew downloads them, and that no file is touched yet.
    QString explanation() const;
    // The line about planned files with warnings; none when there are none.
    std::optional<QString> warningText() const;
};

} // namespace quorvelle
