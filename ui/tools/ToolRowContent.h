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

// The buttons of a tool's header, left to right, by its state.
enum class ToolRowButton { whyBlocked, install, update, remove };

std::vector<ToolRowButton> toolRowButtons(ToolDisplayState::Kind state);

// The step kinds whose fixed tool sets include the tool, in registry order, joined by ", "; an em
// dash when none does.
QString unlocksText(ToolID tool);

// The formats' names, sorted as text ("JPEG" before "JPEG XL" before "PNG").
QStringList writableFormatNames(const std::set<ImageFormat>& formats);

} // namespace quorvelle::ui
