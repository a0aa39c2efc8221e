/*
 * Turns the launch arguments into either a text to print or a LaunchRequest with absolute, cleaned
 * paths. commandLineAnswer has to be asked first, because parseCommandLine knows neither "--help"
 * nor "--version" and rejects both as unknown options. Parsing stops at the first bad argument, so
 * a caller gets a whole request or an error, never part of the paths.
 */
#include "app/CommandLine.h"

#include "core/text/PathNames.h"

#include <QDir>
#include <QUrl>

namespace quorvelle {

// The first match wins: "--help --version" gives usage. After "--" the same words are file names,
// so the scan ends there.
std::optional<CommandLineAnswer> commandLineAnswer(const QStringList& arguments) {
    for (const QString& argument : arguments) {
        if (argument == QLatin1String("--"))
            break;
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h"))
            return CommandLineAnswer{CommandLineAnswer::Kind::usage};
        if (argument == QLatin1String("--version"))
            return CommandLineAnswer{CommandLineAnswer::Kind::version};
    }
    return std::nullopt;
}

std::expected<LaunchRequest, QString> parseCommandLine(const QStringList& arguments,
                                                       const QString& workingDirectory) {
    LaunchRequest request;
    bool optionsEnded = false;
    const QDir base(workingDirectory);
    for (int index = 0; index < arguments.size(); ++index) {
        const QString& argument = arguments[index];
        if (!optionsEnded && argument == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        // May stand anywhere before "--" and applies to the whole request, including paths already
        // collected.
        if (!optionsEnded && argument == QLatin1String("--service")) {
            request.kind = LaunchRequest::Kind::service;
            continue;
        }
        // A lone "-" passes as a file name.
        if (!optionsEnded && argument.startsWith(QLatin1Char('-')) && argument.size() > 1)
            return std::unexpected(QStringLiteral("Unknown option: %1").arg(argument));
        // An empty argument would otherwise resolve to the working directory itself and open that
        // folder.
        if (argument.isEmpty())
            continue;
        QString path = argument;
        // Checked even after "--", so a relative name containing "://" is taken as a URL and
        // refused unless its scheme is file.
        if (argument.contains(QLatin1String("://"))) {
            const QUrl url(argument);
            if (!url.isLocalFile())
                return std::unexpected(QStringLiteral("Only local files can be opened: %1").arg(argument));
            // The path's bytes as the URL spells them, whatever their encoding.
            path = keyText(std::filesystem::path(
                QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString()));
        }
        // With the working directory "/home/u", "../b//c.png" becomes "/home/b/c.png"; a path that
        // is already absolute ignores the base. Duplicates are kept.
        request.paths << QDir::cleanPath(base.absoluteFilePath(path));
    }
    return request;
}

QString usageText() {
    return QStringLiteral("Usage: quorvelle [FILE…]\n"
                          "       quorvelle --service FILE…\n"
                          "\n"
                          "Opens the files in the running Quorvelle window, starting it when none runs.\n"
                          "Recipe files (.quorvellerecipe) go to the import review; folders are scanned\n"
                          "for supported files. --service adds the files as the file manager's\n"
                          "\"Add to Quorvelle\" action does.\n");
}

} // namespace quorvelle
