/*
 * Chooses the sentence a user sees after a pdftotext or qpdf run, and judges what the run
 * produced. The two error functions try phrases in a fixed order and the first match wins, so a
 * password problem is reported ahead of damage, and the exit status matters only when no phrase
 * fits. qpdfDamageMessage covers runs that succeeded, by comparing page counts.
 */
#include "execution/adapters/PDFToolAdapters.h"

#include "core/steps/PDFInputCheck.h"
#include "core/steps/ToolID.h"
#include "execution/adapters/ErrorPhrases.h"

namespace quorvelle {

namespace {

const QString damagedSentence = QStringLiteral("This PDF is damaged and couldn't be read.");

} // namespace

QString pdfToTextErrorMessage(std::int32_t exitStatus, const QString& standardError) {
    const QString text = standardError.toLower();
    if (containsAnyPhrase(text, {"incorrect password"}))
        return passwordProtectedPDFSentence();
    // poppler says "Document stream is empty" of an empty file.
    if (containsAnyPhrase(text, {"may not be a pdf file", "couldn't find trailer", "couldn't read xref",
                                 "couldn't open file", "document stream is empty"}))
        return damagedSentence;
    if (containsAnyPhrase(text, {"permission error"}))
        return QStringLiteral("This PDF doesn't allow its text to be copied.");
    // "couldn't open file" above is no part of this phrase, so a text file that can't be opened is
    // not taken for a damaged PDF.
    if (containsAnyPhrase(text, {"couldn't open text file"}))
        return stagedFileNotWrittenSentence(QStringLiteral("pdftotext"));
    return unexpectedExitSentence(QStringLiteral("pdftotext"), exitStatus);
}

QString qpdfErrorMessage(std::int32_t exitStatus, const QString& standardError) {
    const QString text = standardError.toLower();
    if (containsAnyPhrase(text, {"invalid password"}))
        return passwordProtectedPDFSentence();
    if (containsAnyPhrase(text, {"damaged", "not a pdf file", "can't find pdf header", "trailer"}))
        return damagedSentence;
    if (containsAnyPhrase(text, {"permission denied", "no space"}))
        return stagedFileNotWrittenSentence(toolDisplayName(ToolID::qpdf));
    return unexpectedExitSentence(toolDisplayName(ToolID::qpdf), exitStatus);
}

bool isBlankText(const QByteArray& bytes) {
    // A byte of 128 or more is negative where char is signed and above 13 where it is not, so
    // UTF-8 text counts as not blank either way.
    for (const char byte : bytes)
        if (byte != ' ' && (byte < 9 || byte > 13))
            return false;
    return true;
}

std::optional<QString> qpdfDamageMessage(std::optional<std::int64_t> sourcePageCount,
                                         const std::optional<PDFProbeResult>& result) {
    if (!result)
        return damagedSentence;
    // Asked before the page count, so a locked result is not called damaged for lacking one.
    if (result->isLocked)
        return std::nullopt;
    if (result->pageCount && *result->pageCount > 0) {
        // Without a source count there is nothing to compare, and one page is enough. With 10
        // pages in the source, a result of 8 gets the sentence below.
        if (!sourcePageCount || *sourcePageCount == *result->pageCount)
            return std::nullopt;
        return QStringLiteral("This PDF is damaged, and the result was missing pages.");
    }
    return damagedSentence;
}

} // namespace quorvelle
