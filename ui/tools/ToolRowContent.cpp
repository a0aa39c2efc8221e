#include "ui/tools/ToolRowContent.h"

#include "core/steps/AnyActionDefinition.h"

#include <algorithm>

namespace quorvelle::ui {

StatusBadgeLook statusBadgeLook(ToolDisplayState::Kind state) {
    using Kind = ToolDisplayState::Kind;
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

QString installedText(const QString& version, bool fromSystem) {
    return fromSystem ? version + QStringLiteral(", from the system") : version;
}

QString systemOwnershipLine(bool offersHomebrewInstall) {
    const QString owner =
        QStringLiteral("The system's package manager owns this copy and keeps it up to date.");
    return offersHomebrewInstall ? owner + QStringLiteral(" Install puts Homebrew's own in its place.")
                                 : owner;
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
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace quorvelle::ui
