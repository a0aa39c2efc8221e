/*
 * Checks how failures of pdftotext and qpdf become sentences for the user, when extracted text
 * counts as blank, and when a PDF result is reported as damaged. The error sentences are tested
 * twice: on fixed texts that pin the matching order, and on the output of the real tools given
 * locked, false, empty or unwritable files. The blank-text and page-count checks call their
 * functions directly and need no tool.
 */
#include "execution/adapters/PDFToolAdapters.h"

#include "execution/process/ProcessRunner.h"
#include "support/Fixtures.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <gtest/gtest.h>

namespace quorvelle::test {
namespace {

TEST(PDFToolErrorMessages, MatchPhrasesInOrder) {
    struct Case {
        // A plain function pointer is enough, as both interpreters take just the status and the
        // error text.
        QString (*interpreter)(std::int32_t, const QString&);
        QString text, sentence;
    };
    // Two pdftotext rows differ by little but mean opposite things: "Couldn't open file" is about
    // the input and reads as damage, while "Couldn't open text file" is about the output and reads
    // as a write failure. For qpdf, damage is matched before permission, so "Permission denied;
    // reading trailer" is damage and "Permission denied" alone is a write failure.
    const std::vector<Case> cases = {
        {pdfToTextErrorMessage, "Command Line Error: Incorrect password", "This PDF is password protected."},
        {pdfToTextErrorMessage, "Syntax Warning: May not be a PDF file",
         "This PDF is damaged and couldn't be read."},
        {pdfToTextErrorMessage, "Couldn't find trailer dictionary",
         "This PDF is damaged and couldn't be read."},
        {pdfToTextErrorMessage, "Couldn't read xref table", "This PDF is damaged and couldn't be read."},
        {pdfToTextErrorMessage, "I/O Error: Couldn't open file 'x.pdf'",
         "This PDF is damaged and couldn't be read."},
        {pdfToTextErrorMessage, "Syntax Error: Document stream is empty",
         "This PDF is damaged and couldn't be read."},
        {pdfToTextErrorMessage, "Permission Error: Copying of text from this document is not allowed.",
         "This PDF doesn't allow its text to be copied."},
        {pdfToTextErrorMessage, "I/O Error: Couldn't open text file 'out.txt'",
         "pdftotext could not write the staged file."},
        {pdfToTextErrorMessage, "", "pdftotext exited unexpectedly (status 1)."},
        {qpdfErrorMessage, "x.pdf: invalid password", "This PDF is password protected."},
        {qpdfErrorMessage, "WARNING: file is damaged", "This PDF is damaged and couldn't be read."},
        {qpdfErrorMessage, "x.pdf: not a PDF file", "This PDF is damaged and couldn't be read."},
        {qpdfErrorMessage, "can't find PDF header", "This PDF is damaged and couldn't be read."},
        {qpdfErrorMessage, "out.pdf: Permission denied; reading trailer",
         "This PDF is damaged and couldn't be read."},
        {qpdfErrorMessage, "out.pdf: Permission denied", "qpdf could not write the staged file."},
        {qpdfErrorMessage, "write: No space left on device", "qpdf could not write the staged file."},
        {qpdfErrorMessage, "", "qpdf exited unexpectedly (status 1)."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.interpreter(1, c.text), c.sentence) << c.text.toStdString();
}

TEST(PDFToolErrorMessages, ExplainRealFailures) {
    QUORVELLE_REQUIRE_TOOL("qpdf");
    QUORVELLE_REQUIRE_TOOL("pdftotext");
    const auto folder = makeTempFolder();
    // A sound PDF, used both as the source of the locked copy and for the run whose output cannot
    // be written.
    const auto source = writeTextPDF(folder / "a.pdf", {"hello"});
    const QString locked = toQString(folder / "locked.pdf");
    // qpdf takes the user password, the owner password and the key length, and "--" ends these
    // options. Because the user password is not empty, the copy cannot be opened without one.
    ASSERT_EQ(
        runTool("qpdf", {"--encrypt", "user", "owner", "256", "--", toQString(source), locked}).exitCode, 0);
    QFile text(toQString(folder / "notes.pdf"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a document\n");
    text.close();
    // The temporary QFile creates the file on opening and closes it at the end of the statement,
    // leaving zero bytes.
    QFile(toQString(folder / "empty.pdf")).open(QIODevice::WriteOnly);

    ProcessRunner runner;
    // Runs one tool, expects it to fail, and returns the sentence for its standard error. The
    // interpreter is passed in, so the same steps serve both tools.
    const auto run = [&](const QString& tool, const QStringList& arguments, auto interpreter) {
        const auto result =
            runner.run({toolPath(tool), arguments, ToolInvocation::defaultEnvironment(), std::nullopt}, {});
        EXPECT_TRUE(result.has_value());
        EXPECT_NE(result->terminationStatus, 0);
        return interpreter(result->terminationStatus, result->stderrText());
    };
    const QString out = toQString(folder / "out.txt");
    EXPECT_EQ(run("pdftotext", {locked, out}, pdfToTextErrorMessage), "This PDF is password protected.");
    EXPECT_EQ(run("pdftotext", {toQString(folder / "notes.pdf"), out}, pdfToTextErrorMessage),
              "This PDF is damaged and couldn't be read.");
    EXPECT_EQ(run("pdftotext", {toQString(folder / "empty.pdf"), out}, pdfToTextErrorMessage),
              "This PDF is damaged and couldn't be read.");
    // The input is readable here and only the output's folder is missing, so the failure can come
    // from writing alone.
    EXPECT_EQ(
        run("pdftotext", {toQString(source), toQString(folder / "no/such/out.txt")}, pdfToTextErrorMessage),
        "pdftotext could not write the staged file.");
    EXPECT_EQ(run("qpdf", {locked, toQString(folder / "o.pdf")}, qpdfErrorMessage),
              "This PDF is password protected.");
    EXPECT_EQ(run("qpdf", {toQString(folder / "notes.pdf"), toQString(folder / "o.pdf")}, qpdfErrorMessage),
              "This PDF is damaged and couldn't be read.");
}

// The text is judged byte by byte as ASCII, and empty text counts as blank.
TEST(IsBlankText, CountsOnlyASCIISpaceAndControlWhitespace) {
    EXPECT_TRUE(isBlankText({}));
    EXPECT_TRUE(isBlankText("\n"));
    EXPECT_TRUE(isBlankText("  \f \f\t\r\v\n"));
    EXPECT_FALSE(isBlankText("a"));
    EXPECT_FALSE(isBlankText("   \n x"));
    EXPECT_FALSE(isBlankText("\xC2\xA0")); // a no-break space is text
    // The length is given because a plain "\0" literal would end at its first byte and make an
    // empty array, which is blank. A NUL byte itself is not.
    EXPECT_FALSE(isBlankText(QByteArray("\0", 1)));
}

// The first argument is the page count to expect, the second what was read from the result; no
// message means the result is accepted.
TEST(QPDFDamageMessage, ComparesPageCounts) {
    const QString missing = "This PDF is damaged, and the result was missing pages.";
    const QString damaged = "This PDF is damaged and couldn't be read.";
    EXPECT_EQ(qpdfDamageMessage(10, PDFProbeResult{10, false}), std::nullopt);
    EXPECT_EQ(qpdfDamageMessage(10, PDFProbeResult{9, false}), missing);
    // A count that is too high gets the same sentence as one too low: any difference from 10 is
    // refused.
    EXPECT_EQ(qpdfDamageMessage(10, PDFProbeResult{11, false}), missing);
    // With no count to compare against, a result that has pages is accepted.
    EXPECT_EQ(qpdfDamageMessage(std::nullopt, PDFProbeResult{4, false}), std::nullopt);
    EXPECT_EQ(qpdfDamageMessage(10, std::nullopt), damaged);
    // A result without a page count passes only when its second field is true; the last check has
    // it false and is damaged.
    EXPECT_EQ(qpdfDamageMessage(10, PDFProbeResult{std::nullopt, true}), std::nullopt);
    // No pages at all is damage, not missing pages, although 0 also differs from 10.
    EXPECT_EQ(qpdfDamageMessage(10, PDFProbeResult{0, false}), damaged);
    EXPECT_EQ(qpdfDamageMessage(std::nullopt, PDFProbeResult{std::nullopt, false}), damaged);
}

} // namespace
} // namespace quorvelle::test
