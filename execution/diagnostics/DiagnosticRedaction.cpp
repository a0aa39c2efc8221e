#include "execution/diagnostics/DiagnosticRedaction.h"

#include <QDir>
#include <QRegularExpression>

namespace quorvelle {

namespace {

QString replaceAll(QString text, const QRegularExpression& pattern, const QString& replacement) {
    return text.replace(pattern, replacement);
}

} // namespace

QString redactForDiagnostics(const QString& text) {
    return redactForDiagnostics(text, QDir::homePath());
}

QString redactForDiagnostics(const QString& text, const QString& homePath) {
    constexpr auto unicode = QRegularExpression::UseUnicodePropertiesOption;
    // Stop set A ends a path at whitespace or a quote; stop set B also at a left curly quote.
    static const QRegularExpression quotedName(QStringLiteral("“[^”]{0,300}”"), unicode);
    static const QRegularExpression absolutePath(QStringLiteral("(?<=^|[\\s:])/[^\\s\"”']+"), unicode);
    static const QRegularExpression homeRelativePath(QStringLiteral("~/[^\\s\"”']+"), unicode);
    static const QRegularExpression macUserFolder(QStringLiteral("/Users/[^/\\s]+"), unicode);
    static const QRegularExpression linuxUserFolder(QStringLiteral("/home/[^/\\s]+"), unicode);
    static const QRegularExpression bareFileName(
        QStringLiteral(
            "[^\\s“”\"']+\\.(jpg|jpeg|png|heic|heif|avif|jxl|webp|tiff|gif|pdf|txt|mov|mp4|zip|dmg|"
            "quorvellerecipe)\\b"),
        unicode | QRegularExpression::CaseInsensitiveOption);

    QString result = replaceAll(text, quotedName, QStringLiteral("“<file>”"));
    result = replaceAll(result, absolutePath, QStringLiteral("<path>"));
    // A home of "/" would turn every slash into "~".
    if (!homePath.isEmpty() && homePath != QLatin1String("/"))
        result.replace(homePath, QStringLiteral("~"), Qt::CaseSensitive);
    result = replaceAll(result, homeRelativePath, QStringLiteral("<path>"));
    result = replaceAll(result, macUserFolder, QStringLiteral("~"));
    result = replaceAll(result, linuxUserFolder, QStringLiteral("~"));
    return replaceAll(result, bareFileName, QStringLiteral("<file>"));
}

} // namespace quorvelle
