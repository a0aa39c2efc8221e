#pragma once

#include "state/tools/ToolDisplayState.h"
#include "ui/windows/DiagnosticsFacts.h"

#include <QString>

namespace quorvelle::ui {

// The plain-text report: lines joined by line feeds, none after the last.
QString diagnosticsReportText(const DiagnosticsFacts& facts);

// "Ready", "Not Installed", "Installing…" and so on; payloads are not shown.
QString diagnosticsStateWord(ToolDisplayState::Kind kind);

// A path inside the home folder starts with "~" instead; any other path is unchanged.
QString abbreviatedPath(const QString& path, const QString& homeFolder);

} // namespace quorvelle::ui
