/*
 * Turns a tool's state and the origin of its copy into the words, tones and buttons that describe
 * it in the user interface. The functions are independent of each other and keep no state: each
 * result follows from the arguments, plus the tool catalog for licences and the registry of
 * built-in actions for the steps a tool unlocks. The caller works out the copy and its folder once
 * and passes them on, so that the version, ownership and licence texts agree.
 */
#include "ui/tools/ToolRowContent.h"

#include "core/steps/AnyActionDefinition.h"
#include "execution/process/ToolCatalog.h"

#include <algorithm>

namespace quorvelle::ui {

StatusBadgeLook statusBadgeLook(ToolDisplayState::Kind state) {
    using Kind = ToolDisplayState::Kind;
    // There is no default case, so a compiler that warns about unhandled enumerators points here
    // when a Kind is added. Removing leaves the switch and takes the final return, which also
    // gives the function a value on every path.
    switch (state) {
    case Kind::removalBlocked:
        return {QStringLiteral("Removal Blocked"), Tone::warning, false};
    case Kind::failed:
        return {QStringLiteral("Failed"), Tone::failed, false};
    case Kind::homebrewMissing:
        return {QStringLiteral("Homebrew Missing"), Tone::warning, false};
    case Kind::notInstalled:
        return {QStringLiteral("Not Installed"), Tone::warning, false};
    case Kind::ready:
        return {QStringLiteral("Ready"), Tone::completed, false};
    case Kind::updateAvailable:
        return {QStringLiteral("Update Available"), Tone::informative, false};
    case Kind::installing:
        return {QStringLiteral("Installing\u2026"), Tone::secondary, true};
    case Kind::updating:
        return {QStringLiteral("Updating\u2026"), Tone::secondary, true};
    case Kind::removing:
        break;
    }
    return {QStringLiteral("Removing\u2026"), Tone::secondary, true};
}

std::vector<ToolRowButton> toolRowButtons(ToolDisplayState::Kind state, bool fromSystem,
                                          bool offersHomebrewInstall) {
    using Kind = ToolDisplayState::Kind;
    // Tested before the switch, which would offer Remove for a copy Homebrew doesn't own. A ready
    // system tool gets Install if Homebrew could supply it, otherwise nothing; in other states it
    // gets the same buttons as any tool.
    if (fromSystem && (state == Kind::ready || state == Kind::updateAvailable)) {
        if (offersHomebrewInstall)
            return {ToolRowButton::install};
        return {};
    }
    switch (state) {
    case Kind::removalBlocked:
        return {ToolRowButton::whyBlocked};
    case Kind::notInstalled:
        return {ToolRowButton::install};
    case Kind::ready:
        return {ToolRowButton::remove};
    case Kind::updateAvailable:
        return {ToolRowButton::update, ToolRowButton::remove};
    case Kind::failed:
    case Kind::homebrewMissing:
    case Kind::installing:
    case Kind::updating:
    case Kind::removing:
        break;
    }
    return {};
}

QString withOrigin(const QString& text, ToolCopy copy, const QString& folder) {
    switch (copy) {
    case ToolCopy::system:
        return text + QStringLiteral(", from the system");
    case ToolCopy::found:
        return text + QStringLiteral(", found in ") + folder;
    case ToolCopy::bundled:
        return text + QStringLiteral(", comes with Quorvelle");
    case ToolCopy::homebrew:
        break;
    }
    return text;
}

QString ownershipLine(ToolCopy copy, bool offersHomebrewInstall, const QString& folder) {
    // Any copy that is neither bundled nor found gets the package manager's sentence, Homebrew's
    // included, so call this only for copies that aren't Homebrew's.
    const QString owner =
        copy == ToolCopy::bundled
            ? QStringLiteral("This copy comes with Quorvelle's package and is updated with Quorvelle.")
        : copy == ToolCopy::found
            ? QStringLiteral("Found in %1. Quorvelle doesn't update this copy.").arg(folder)
            : QStringLiteral("The system's package manager owns this copy and keeps it up to date.");
    return offersHomebrewInstall ? owner + QStringLiteral(" Install puts Homebrew's own in its place.")
                                 : owner;
}

QString licenseText(ToolID tool, ToolCopy copy) {
    // Homebrew's FFmpeg includes x264; another build's licence depends on what it was built with.
    if (tool == ToolID::ffmpeg && copy != ToolCopy::homebrew)
        return QStringLiteral("LGPL-2.1 or later, or GPL-2.0 or later when built with GPL parts such as "
                              "x264 (as most distributions build it). Free and open source.");
    return definition(tool).licenseSummary;
}

QString unlocksText(ToolID tool) {
    QStringList kinds;
    for (const AnyActionDefinition& kind : AnyActionDefinition::builtIns())
        if (kind.requiredTools.contains(tool))
            kinds.append(kind.displayName);
    return kinds.isEmpty() ? QStringLiteral("\u2014") : kinds.join(QStringLiteral(", "));
}

QStringList writableFormatNames(const std::set<ImageFormat>& formats) {
    QStringList names;
    for (ImageFormat format : formats)
        names.append(kindText(format));
    // The set is ordered by the ImageFormat values, not by their names, so the names need a sort
    // of their own.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace quorvelle::ui
