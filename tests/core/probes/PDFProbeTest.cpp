/*
 * Checks the page count and the locked flag that probePDF reads from a three-page PDF, from copies
 * encrypted with qpdf, and from files that are no PDF or are cut short. The fixture writes the
 * source document anew for each test, and the encrypted copies derive from it.
 */
#include "core/probes/PDFProbe.h"

#include "support/Fixtures.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <gtest/gtest.h>

namespace quorvelle::test {
namespace {

class PDFProbe : public ::testing::Test {
protected:
    std::filesystem::path folder = makeTempFolder();
    // Must stay below folder, since members are initialized in the order of declaration.
    std::filesystem::path source = writeTextPDF(folder / "three.pdf", {"one", "two", "three"});

    // An empty userPassword gives a file that opens without a password and is merely restricted by
    // the owner's. With a user password the pages can't be counted, so the probe reports no count
    // and locked as true.
    std::filesystem::path encrypted(const char* name, const QString& userPassword) {
        const std::filesystem::path out = folder / name;
        const CommandResult result = runTool("qpdf", {"--encrypt", userPassword, "owner-secret", "256", "--",
                                                      toQString(source), toQString(out)});
        EXPECT_EQ(result.exitCode, 0) << result.output.toStdString();
        return out;
    }
};

TEST_F(PDFProbe, CountsPagesAndTellsLockedFromRestricted) {
    QUORVELLE_REQUIRE_TOOL("qpdf");
    EXPECT_EQ(probePDF(source), (PDFProbeResult{3, false}));
    EXPECT_EQ(probePDF(encrypted("locked.pdf", "open-secret")), (PDFProbeResult{std::nullopt, true}));
    EXPECT_EQ(probePDF(encrypted("restricted.pdf", "")), (PDFProbeResult{3, false}));
}

TEST_F(PDFProbe, GivesNothingForWhatIsNotAPDF) {
    const auto write = [&](const char* name, const QByteArray& bytes) {
        QFile file(toQString(folder / name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return folder / name;
    };
    EXPECT_EQ(probePDF(write("text.pdf", "not a document\n")), std::nullopt);
    EXPECT_EQ(probePDF(write("empty.pdf", {})), std::nullopt);
    EXPECT_EQ(probePDF(folder / "missing.pdf"), std::nullopt);

    QFile file(toQString(source));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    // Losing the last 30 bytes damages the end of the file, where a PDF reader looks for the
    // offset of the cross-reference table.
    for (qsizetype length : {qsizetype(9), whole.size() / 2, whole.size() - 30})
        probePDF(write("cut.pdf", whole.left(length))); // any answer, but an answer
}

} // namespace
} // namespace quorvelle::test
