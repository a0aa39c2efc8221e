/*
 * Runs PDF rotation, compression and text extraction with the real qpdf and pdftotext, then checks
 * the delivered files as well as the state, note and statistics of each run. Sources are written
 * by the fixture helpers and sometimes altered afterwards, to give damaged, blank or oddly named
 * files. Each run goes through plan() and run() of the base fixture, which also compares the
 * source before and after. The last test looks only at the argument lists and starts no tool.
 */
#include "OperationTestRun.h"
#include "execution/operations/PDFToTextOperation.h"
#include "execution/operations/QPDFOperation.h"

namespace quorvelle {
namespace {

namespace fs = std::filesystem;
using Kind = RunFileState::Kind;
using test::describe;
using test::toQString;

// Gives an empty array when the file can't be opened, so comparisons of content should follow a
// check that the run completed.
QByteArray readAll(const fs::path& path) {
    QFile file(toQString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The page rotations qpdf wrote, read back through qpdf's own view of the file.
QString rotations(const fs::path& pdf) {
    // In QDF form without object streams, page dictionaries are written as plain text, so /Rotate
    // entries can be counted as strings. The final "-" sends the file to standard output.
    return QString::fromUtf8(
        test::runTool("qpdf", {"--qdf", "--object-streams=disable", toQString(pdf), "-"}).output);
}

class PDFOperationsTest : public test::OperationTestRun {
protected:
    // The base SetUp comes first because it creates the folders and fills in the engine's tools.
    void SetUp() override {
        OperationTestRun::SetUp();
        for (const char* tool : {"qpdf", "pdftotext"})
            QUORVELLE_REQUIRE_TOOL(tool);
    }

    static ExecutionStep rotate(PageRotation rotation) { return ExecutionStep::rotatePDF({rotation}); }
    static ExecutionStep toText(PDFTextLayout layout = PDFTextLayout::readingOrder) {
        return ExecutionStep::pdfToText({layout});
    }
};

TEST_F(PDFOperationsTest, RotatesEveryPage) {
    const fs::path pdf = test::writeTextPDF(sources / "scan.pdf", {"one", "two", "three"});
    struct Case {
        PageRotation rotation;
        QString rotate;
    };
    // A quarter turn left is stored as 270, since /Rotate counts clockwise. None of the three
    // strings is part of another, so a wrong angle can't be counted as the right one.
    for (const Case& c : std::vector<Case>{{PageRotation::right, "/Rotate 90"},
                                           {PageRotation::left, "/Rotate 270"},
                                           {PageRotation::upsideDown, "/Rotate 180"}}) {
        SCOPED_TRACE(toRaw(c.rotation).toStdString());
        const QString name = toRaw(c.rotation) + ".pdf";
        const auto outcome = run(plan(pdf, name, {rotate(c.rotation)}));
        ASSERT_EQ(outcome.state.kind, Kind::completed) << describe(outcome.state);
        EXPECT_EQ(outcome.state.note, std::nullopt);
        EXPECT_EQ(probePDF(delivered(name))->pageCount, 3);
        // One entry for each of the three pages; a rotation of the first page alone would give 1.
        EXPECT_EQ(rotations(delivered(name)).count(c.rotate), 3) << name.toStdString();
    }
}

TEST_F(PDFOperationsTest, CompressionKeepsTheSmallerFileAndOtherwiseTheInput) {
    // Thirty pages of nearly the same text leave qpdf something to shrink, which the size
    // comparison below depends on.
    QStringList pages;
    for (int page = 0; page < 30; ++page)
        pages << QString("Page %1 of a long and rather repetitive report").arg(page + 1);
    const fs::path pdf = test::writeTextPDF(sources / "report.pdf", pages);
    const auto first = run(plan(pdf, "report small.pdf", {ExecutionStep::compressPDF()}));
    ASSERT_EQ(first.state.kind, Kind::completed) << describe(first.state);
    EXPECT_TRUE(first.stats.optimizeReducedBytes);
    EXPECT_EQ(first.state.note, std::nullopt);
    EXPECT_LT(fs::file_size(delivered("report small.pdf")), fs::file_size(pdf));
    EXPECT_EQ(probePDF(delivered("report small.pdf"))->pageCount, 30);

    // Already compressed: the input itself goes on, byte for byte.
    const auto second =
        run(plan(delivered("report small.pdf"), "report again.pdf", {ExecutionStep::compressPDF()}));
    ASSERT_EQ(second.state.kind, Kind::completed) << describe(second.state);
    // Finding nothing to gain is a completed run, not a failure, and it is told apart from a real
    // reduction by these two flags and the note.
    EXPECT_TRUE(second.stats.optimizeFoundNothing);
    EXPECT_FALSE(second.stats.optimizeReducedBytes);
    EXPECT_EQ(second.state.note, "Already optimized");
    EXPECT_EQ(readAll(delivered("report again.pdf")), readAll(delivered("report small.pdf")));
}

TEST_F(PDFOperationsTest, ARepairedPDFCompletesWithANote) {
    // A wrong cross-reference offset: qpdf rebuilds the table and finishes with warnings (exit 3).
    const fs::path pdf = test::writeTextPDF(sources / "damaged.pdf", {"one", "two"});
    QByteArray bytes = readAll(pdf);
    // "startxref" and its line break are 10 bytes, so this is where the offset's first digit
    // stands. The last occurrence is the one a reader starts from. Only the digits up to the next
    // line break are replaced: "startxref\n1234\n" would become "startxref\n12\n".
    const qsizetype at = bytes.lastIndexOf("startxref\n") + 10;
    bytes.replace(at, bytes.indexOf('\n', at) - at, "12");
    writeFile(pdf, bytes);
    for (const ExecutionStep& step : {rotate(PageRotation::right), ExecutionStep::compressPDF()}) {
        SCOPED_TRACE(step.as<ExecutionStep::CompressPDF>() ? "compress" : "rotate");
        const auto outcome = run(plan(pdf, "repaired.pdf", {step}));
        ASSERT_EQ(outcome.state.kind, Kind::completed) << describe(outcome.state);
        EXPECT_EQ(outcome.state.note, "Damaged PDF, check the output");
        // A repaired file must not count as already optimized, because in that case the input
        // itself, damage included, would be passed on.
        EXPECT_FALSE(outcome.stats.optimizeFoundNothing);
        EXPECT_EQ(probePDF(delivered("repaired.pdf"))->pageCount, 2);
        // Both steps deliver under the same name, so the first result is removed before the second
        // run.
        fs::remove(delivered("repaired.pdf"));
    }
}

TEST_F(PDFOperationsTest, UnreadablePDFsFailClearly) {
    const fs::path fake = sources / "fake.pdf";
    writeFile(fake, "this is not a PDF at all\n");
    // The same message is expected whether qpdf or pdftotext meets the unreadable file, and
    // nothing may be delivered. That is also why the three runs can share one output name.
    for (const ExecutionStep& step : {rotate(PageRotation::right), ExecutionStep::compressPDF(), toText()}) {
        SCOPED_TRACE(step.as<ExecutionStep::CompressPDF>() ? "compress"
                     : step.as<ExecutionStep::PDFToText>() ? "to text"
                                                           : "rotate");
        const auto outcome = run(plan(fake, "fake out", {step}));
        EXPECT_EQ(outcome.state.kind, Kind::failed);
        EXPECT_EQ(outcome.state.message, "This PDF is damaged and couldn't be read.")
            << describe(outcome.state);
        EXPECT_FALSE(fs::exists(delivered("fake out")));
    }
}

TEST_F(PDFOperationsTest, APageCountThatChangedFailsTheFile) {
    // The queue saw three pages; the file now holds two (it was replaced after being added).
    const fs::path pdf = test::writeTextPDF(sources / "shrunk.pdf", {"one", "two"});
    PlannedFile file = plan(pdf, "shrunk rotated.pdf", {rotate(PageRotation::right)});
    // Set after plan(), whose own probe has just stored the real count of two.
    file.input.facts.pageCount = 3;
    const auto outcome = run(file);
    EXPECT_EQ(outcome.state.kind, Kind::failed);
    EXPECT_EQ(outcome.state.message, "This PDF is damaged, and the result was missing pages.");
    // qpdf itself succeeded with exit code 0, so the failure comes from comparing the page counts:
    // 3 expected, 2 in the result.
    EXPECT_EQ(outcome.state.technicalDetails, "qpdf exited 0. Pages: source 3, result 2.");
}

TEST_F(PDFOperationsTest, ExtractsTextInEitherLayoutAfterOtherSteps) {
    const fs::path pdf = test::writeTextPDF(sources / "letter.pdf", {"Dear reader", "Kind regards"});
    for (const PDFTextLayout layout : {PDFTextLayout::readingOrder, PDFTextLayout::keepLayout}) {
        SCOPED_TRACE(toRaw(layout).toStdString());
        const QString name = toRaw(layout) + ".txt";
        // Rotated first: the text is read from qpdf's artifact, not from the source.
        const auto outcome = run(plan(pdf, name, {rotate(PageRotation::left), toText(layout)}));
        ASSERT_EQ(outcome.state.kind, Kind::completed) << describe(outcome.state);
        // Each of the two operations reports running once, qpdf first and then pdftotext.
        EXPECT_EQ(outcome.count(Kind::running), 2);
        const QString text = QString::fromUtf8(readAll(delivered(name)));
        EXPECT_TRUE(text.contains("Dear reader")) << text.toStdString();
        EXPECT_TRUE(text.contains("Kind regards")) << text.toStdString();
        EXPECT_FALSE(text.contains('\f')) << "page breaks are left out";
    }
}

TEST_F(PDFOperationsTest, APDFWithoutTextIsRefused) {
    // Two pages with empty strings: a valid PDF that pdftotext can read, so the refusal comes from
    // the missing text and not from damage.
    const fs::path blank = test::writeTextPDF(sources / "blank.pdf", {"", ""});
    const auto outcome = run(plan(blank, "blank.txt", {toText()}));
    EXPECT_EQ(outcome.state.kind, Kind::failed);
    EXPECT_EQ(outcome.state.message, "This PDF has no text to extract. It may be scanned pages.");
    // The number of bytes between the two fixed parts is left open, as it depends on what
    // pdftotext writes for blank pages.
    EXPECT_TRUE(outcome.state.technicalDetails.startsWith("pdftotext wrote ")) << describe(outcome.state);
    EXPECT_TRUE(outcome.state.technicalDetails.endsWith(" byte(s) with no readable text."));
    EXPECT_FALSE(fs::exists(delivered("blank.txt")));
}

// A name that is not valid UTF-8 cannot be handed to a tool as text: the tools read a staged copy, never
// the sibling whose name the decoded text would spell.
TEST_F(PDFOperationsTest, ASourceNameThatIsNotUTF8IsReadThroughACopy) {
    // The fixture writers take text paths, so the odd name is given by renaming.
    const fs::path source = sources / std::string("r\xE9sum\xE9.pdf");
    fs::rename(test::writeTextPDF(sources / "genuine.pdf", {"genuine", "two"}), source);
    // Decoding replaces each bad byte with U+FFFD, which spells exactly this name. A tool given
    // the decoded path would open the decoy without any error, so only the content can show which
    // file was read.
    test::writeTextPDF(sources / "r\uFFFDsum\uFFFD.pdf", {"decoy"});

    const auto text = run(plan(source, "resume.txt", {toText()}));
    ASSERT_EQ(text.state.kind, Kind::completed) << describe(text.state);
    EXPECT_TRUE(readAll(delivered("resume.txt")).contains("genuine"));

    const auto rotated = run(plan(source, "resume.pdf", {rotate(PageRotation::right)}));
    ASSERT_EQ(rotated.state.kind, Kind::completed) << describe(rotated.state);
    // The genuine file has two pages and the decoy one, so the count tells them apart.
    EXPECT_EQ(probePDF(delivered("resume.pdf"))->pageCount, 2);
}

// The paths are made up, as the functions only build argument lists. A left turn is passed to qpdf
// as -90, the same angle that the finished file stores as 270.
TEST(PDFArguments, CommandLines) {
    EXPECT_EQ(qpdfRotateArguments(PageRotation::left, "/w/in.pdf", "/w/out.pdf"),
              (QStringList{"--rotate=-90", "/w/in.pdf", "/w/out.pdf"}));
    EXPECT_EQ(qpdfRotateArguments(PageRotation::upsideDown, "/w/in.pdf", "/w/out.pdf").first(),
              "--rotate=+180");
    // The "--" ends the options, so whatever follows is taken as a path. Page breaks are turned
    // off in both layouts.
    EXPECT_EQ(pdfToTextArguments(PDFTextLayout::keepLayout, "/w/-in.pdf", "/w/out.txt"),
              (QStringList{"-enc", "UTF-8", "-nopgbrk", "-layout", "--", "/w/-in.pdf", "/w/out.txt"}));
    // Reading order differs only by leaving out -layout, which takes the seven arguments above
    // down to six.
    EXPECT_EQ(pdfToTextArguments(PDFTextLayout::readingOrder, "/w/in.pdf", "/w/out.txt").size(), 6);
}

} // namespace
} // namespace quorvelle
