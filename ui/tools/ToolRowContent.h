#pragma once

#include "core/files/ImageFormat.h"
#include "core/steps/ToolID.h"
#include "state/tools/ToolDisplayState.h"
#include "ui/kit/Style.h"

#include <QString>
#include <QStringList>
#include <set>
#include <vector>

namespace quorvelle::ui {

// How a tool's state badge looks: its word, its tone and whether a spinner turns beside it.
struct StatusBadgeLook {
    QString word;
    Tone tone = Tone::secondary;
    bool spins = false;

    friend bool operator==(const StatusBadgeLook&, const StatusBadgeLook&) = default;
};

StatusBadgeLook statusBadgeLook(ToolDisplayState::Kind state);

// The buttons of a tool's header, left to right, by its state. A tool in use from the system has no
// Update or Remove (its own package manager owns it), and Install only while Homebrew could put its own
// in its place.
enum class ToolRowButton { whyBlocked, install, update, remove };

std::vector<ToolRowButton> toolRowButtons(ToolDisplayState::Kind state, bool fromSystem = false,
                                          bool offersHomebrewInstall = false);

// Whose copy of a tool a row describes: Homebrew's (in use, or the one Install would bring), the
// system's (its package manager's, in use or the one it would bring), one found in a folder of the
// search that no package manager owns, or the one that came with Quorvelle.
enum class ToolCopy { homebrew, system, found, bundled };

// A text about a tool in use (its version in the "Installed" row, its state in a diagnostics report),
// followed by where it came from when that is not Homebrew: "4.0.3, comes with Quorvelle", "3.2, found
// in ~/.local/bin". `folder` is the found copy's folder.
QString withOrigin(const QString& text, ToolCopy copy, const QString& folder = {});

// The one line under the header of a tool in use that is not Homebrew's: who updates and removes it,
// and what Install would do.
QString ownershipLine(ToolCopy copy, bool offersHomebrewInstall, const QString& folder = {});

// The licence of that copy: the catalog's, except where it speaks of Homebrew's build of the tool.
QString licenseText(ToolID tool, ToolCopy copy);

// The step kinds whose fixed tool sets include the tool, in registry order, joined by ", "; an em
// dash when none does.
QString unlocksText(ToolID tool);

// The formats' names, sorted as text ("JPEG" before "JPEG XL" before "PNG").
QStringList writableFormatNames(const std::set<ImageFormat>& formats);

} // namespace quorvelle::ui
