/*
 * Turns gathered facts into plain text without reading any live state. The state words and
 * shortened paths are made by the two small helpers while the facts are collected, so the report
 * function prints them unchanged. It writes the application and system first, then Homebrew and
 * the tools, the counts, and finally the events. Its own wording is fixed English and does not
 * pass through translation.
 */
#include "ui/windows/DiagnosticsReport.h"

#include <QStringList>

namespace quorvelle::ui {

QString diagnosticsStateWord(ToolDisplayState::Kind kind) {
    using Kind = ToolDisplayState::Kind;
    // There is no default case, so a compiler can warn when a new kind is left out; the empty
    // return below covers values outside the enumeration.
    switch (kind) {
    case Kind::removalBlocked:
        return QStringLiteral("Removal Blocked");
    case Kind::failed:
        return QStringLiteral("Failed");
    case Kind::homebrewMissing:
        return QStringLiteral("Homebrew Missing");
    case Kind::notInstalled:
        return QStringLiteral("Not Installed");
    case Kind::ready:
        return QStringLiteral("Ready");
    case Kind::updateAvailable:
        return QStringLiteral("Update Available");
    case Kind::installing:
        return QStringLiteral("Installing…");
    case Kind::updating:
        return QStringLiteral("Updating…");
    case Kind::removing:
        return QStringLiteral("Removing…");
    }
    return {};
}

// Works on the text alone: links and ".." are not resolved, and letter case matters.
QString abbreviatedPath(const QString& path, const QString& homeFolder) {
    QString home = homeFolder;
    // Trailing slashes go first, so "/home/user/" and "/home/user" act alike; the size check keeps
    // "/" itself from becoming empty.
    while (home.size() > 1 && home.endsWith(QLatin1Char('/')))
        home.chop(1);
    // With an empty home, the prefix below would be "/" and "/usr/bin" would turn into
    // "~/usr/bin".
    if (home.isEmpty() || home == QLatin1String("/"))
        return path;
    if (path == home)
        return QStringLiteral("~");
    // The slash in the prefix keeps "/home/user2/bin" from matching the home "/home/user", while
    // "/home/user/bin" becomes "~/bin".
    if (path.startsWith(home + QLatin1Char('/')))
        return QLatin1Char('~') + path.mid(home.size());
    return path;
}

QString diagnosticsReportText(const DiagnosticsFacts& facts) {
    const QString dot = QStringLiteral(" · ");
    QStringList lines;
    lines << QStringLiteral("Quorvelle Diagnostics");
    // Passing the texts in one call fills all places in a single pass, so a "%2" inside a version
    // is not taken for a place to fill.
    lines << QStringLiteral("Version: %1 (%2) %3")
                 .arg(facts.version.shortVersion, facts.version.build, facts.configuration);
    lines << QStringLiteral("Application ID: ") + facts.bundleIdentifier;
    lines << QStringLiteral("Recipe schema: ") + QString::number(facts.recipeSchemaVersion);
    lines << QStringLiteral("System: %1, %2 %3, %4 cores")
                 .arg(facts.system.name, facts.system.kernel, facts.system.architecture,
                      QString::number(facts.system.processorCount));
    // The words the window and the settings use.
    lines << QStringLiteral("Reduce energy use: ") +
                 (facts.reduceEnergyUse ? QStringLiteral("On") : QStringLiteral("Off"));
    lines << (facts.homebrew
                  ? QStringLiteral("Homebrew: %1 at %2").arg(facts.homebrew->version, facts.homebrew->prefix)
                  : QStringLiteral("Homebrew: not found"));
    // The state may end in a folder ("found in /opt/tools/bin"): the version stands apart from it.
    for (const ToolFacts& tool : facts.tools)
        lines << QStringLiteral("Tool %1: %2").arg(tool.displayName, tool.stateWord) +
                     (tool.installedVersion ? QStringLiteral("; version ") + *tool.installedVersion
                                            : QString());
    lines << QStringLiteral("Steps: %1, %2 eligible, %3 warning(s)")
                 .arg(facts.stepCount)
                 .arg(facts.eligibleFileCount)
                 .arg(facts.warningFileCount);
    lines << QString();
    lines << QStringLiteral("Recent errors (sanitized, newest first):");
    if (facts.events.isEmpty())
        lines << QStringLiteral("- none");
    // The events are stored oldest first, so walking backwards puts the newest on top.
    for (auto event = facts.events.crbegin(); event != facts.events.crend(); ++event) {
        // UTC makes times from computers in different zones comparable. A missing tool or exit
        // status adds no part, so no doubled dot appears; a status of 0 is present and is printed.
        QStringList parts{event->date.toUTC().toString(Qt::ISODate), event->subsystem, event->category};
        if (event->tool)
            parts << *event->tool;
        if (event->exitStatus)
            parts << QStringLiteral("status ") + QString::number(*event->exitStatus);
        lines << QStringLiteral("- ") + parts.join(dot);
        // Under the bullet: the message, and the further lines of its details one step deeper.
        const QStringList message = event->message.split(QLatin1Char('\n'));
        // A message of "a", a line feed and "b" gives "a" indented by two spaces and "b" by four.
        // An empty message still gives one line, holding just the two spaces.
        for (qsizetype line = 0; line < message.size(); ++line)
            lines << (line == 0 ? QStringLiteral("  ") : QStringLiteral("    ")) + message[line];
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace quorvelle::ui
