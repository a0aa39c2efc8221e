/*
 * Turns the tools, step names and warning count of an install offer into English sentences, with
 * singular or plural wording chosen from the counts.
 */
#include "state/tools/ToolInstallRequest.h"

#include "execution/process/ToolCatalog.h"

#include <QLocale>

namespace quorvelle {

QString ToolInstallRequest::toolListText() const {
    QStringList names;
    for (ToolID tool : tools)
        names.append(definition(tool).displayName);
    // The default locale supplies the separators and the joining word, while the sentences around
    // the list stay English.
    return QLocale().createSeparatedList(names);
}

// Two counts set the grammar separately: the steps decide "uses" or "use", the tools decide "it"
// or "them". One step "Resize" with two tools gives "Resize uses A and B, free tools. Homebrew
// will download them".
QString ToolInstallRequest::explanation() const {
    const bool one = tools.size() == 1;
    QString subject;
    if (stepNames.isEmpty())
        subject = QStringLiteral("Your steps use");
    else if (stepNames.size() == 1)
        subject = stepNames.first() + QStringLiteral(" uses");
    else
        subject = QLocale().createSeparatedList(stepNames) + QStringLiteral(" use");
    return subject + u' ' + toolListText() + QStringLiteral(", ") +
           (one ? QStringLiteral("a free tool") : QStringLiteral("free tools")) + QStringLiteral(". ") +
           QStringLiteral("Homebrew will download ") + (one ? QStringLiteral("it") : QStringLiteral("them")) +
           QStringLiteral(" and the other tools ") +
           (one ? QStringLiteral("it depends") : QStringLiteral("they depend")) + QStringLiteral(" on. ") +
           QStringLiteral("Your files are not touched until ") +
           (one ? QStringLiteral("it is") : QStringLiteral("they are")) + QStringLiteral(" ready.");
}

std::optional<QString> ToolInstallRequest::warningText() const {
    // Zero and negative counts both mean no line.
    if (warningCount < 1)
        return std::nullopt;
    if (warningCount == 1)
        return QStringLiteral("1 file has a warning. Check the list before you run.");
    return QString::number(warningCount) +
           QStringLiteral(" files have warnings. Check the list before you run.");
}

} // namespace quorvelle
