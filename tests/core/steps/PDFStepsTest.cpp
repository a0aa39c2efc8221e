/*
 * Checks the three PDF steps against hand-built states, partly one by one and partly through a
 * shared table that gives them the same call signature. Rotation and compression keep the file a
 * PDF, while text extraction removes the PDF part of the state. After that, the other steps can
 * tell from the original extension in the context that the file used to be a PDF, and they answer
 * with advice on the order of steps.
 */
#include "core/steps/CompressPDFStep.h"
#include "core/steps/PDFToTextStep.h"
#include "core/steps/RotatePagesStep.h"

#include <gtest/gtest.h>

namespace quorvelle {
namespace {

using Kind = ActionSkip::Kind;

PreviewContext contextFor(const QString& extension) {
    PreviewContext context;
    context.original.stem = "Report";
    context.original.fileExtension = extension;
    return context;
}

// An empty page count means that the number of pages is unknown. The upper-case extension lets the
// tests see whether a step leaves the file name's spelling alone.
VirtualFileState pdf(bool locked = false, std::optional<std::int64_t> pages = 12) {
    VirtualFileState state;
    state.stem = "Report";
    state.fileExtension = "PDF";
    state.pdf = PDFState{pages, locked};
    state.exactByteCount = 50'000;
    return state;
}

VirtualFileState jpeg() {
    VirtualFileState state;
    state.stem = "photo";
    state.fileExtension = "jpg";
    state.format = ImageFormat::jpeg;
    state.pixelSize = PixelSize{64, 48};
    return state;
}

using Apply = ActionOutcome (*)(const VirtualFileState&, const PreviewContext&);
// The order matters: the last test runs the table from top to bottom, and text extraction must
// come last because nothing after it finds a PDF. The names matter too, since the expected skip
// messages are built from them. The lambdas capture nothing, which is what lets them convert to
// the plain function pointer.
const std::pair<const char*, Apply> pdfSteps[] = {
    {"Rotate Pages",
     [](const VirtualFileState& s, const PreviewContext& c) {
         return RotatePagesStep::apply(RotatePagesParameters{}, s, c);
     }},
    {"Compress PDF",
     [](const VirtualFileState& s, const PreviewContext& c) {
         return CompressPDFStep::apply(CompressPDFParameters{}, s, c);
     }},
    {"PDF to Text",
     [](const VirtualFileState& s, const PreviewContext& c) {
         return PDFToTextStep::apply(PDFToTextParameters{}, s, c);
     }},
};

TEST(PDFSteps, SkipsWhatIsNoUsablePDF) {
    for (const auto& [name, apply] : pdfSteps) {
        // A locked PDF is the right type of file but cannot be worked on, so it is a problem and
        // not unsupportedInput.
        EXPECT_EQ(apply(pdf(true), contextFor("pdf")),
                  ActionOutcome::skipped("This PDF is password protected.", Kind::problem))
            << name;
        EXPECT_EQ(apply(jpeg(), contextFor("jpg")),
                  ActionOutcome::skipped(QString(name) + " works on PDF files.", Kind::unsupportedInput))
            << name;
    }
}

TEST(PDFSteps, RotateAndCompressKeepThePDFAndClearTheByteCount) {
    // A known page count and an unknown one both pass through unchanged; neither step needs the
    // number in order to apply.
    for (const std::optional<std::int64_t> pages :
         {std::optional<std::int64_t>(12), std::optional<std::int64_t>()}) {
        SCOPED_TRACE(testing::PrintToString(pages));
        VirtualFileState expected = pdf(false, pages);
        expected.exactByteCount.reset();
        RotatePagesParameters left{PageRotation::left};
        EXPECT_EQ(RotatePagesStep::apply(left, pdf(false, pages), contextFor("PDF")),
                  ActionOutcome::applied(expected, {}, {ExecutionStep::rotatePDF(left)}));
        EXPECT_EQ(CompressPDFStep::apply({}, pdf(false, pages), contextFor("PDF")),
                  ActionOutcome::applied(expected, {}, {ExecutionStep::compressPDF()}));
    }
}

TEST(PDFSteps, TextExtractionEndsThePDFForLaterSteps) {
    const PreviewContext context = contextFor("PDF");
    const PDFToTextParameters layout{PDFTextLayout::keepLayout};
    const ActionOutcome text = PDFToTextStep::apply(layout, pdf(), context);
    ASSERT_TRUE(text.isApplied());
    VirtualFileState expected = pdf();
    // The new extension is lower case whatever the input had, the PDF part goes, and the stem
    // stays.
    expected.fileExtension = "txt";
    expected.pdf.reset();
    expected.exactByteCount.reset();
    EXPECT_EQ(text, ActionOutcome::applied(expected, {}, {ExecutionStep::pdfToText(layout)}));

    // The source's extension is compared without regard to case.
    for (const auto& [name, apply] : pdfSteps)
        EXPECT_EQ(apply(text.asApplied()->state, context),
                  ActionOutcome::skipped(QString("This file is no longer a PDF at this step. Move ") + name +
                                             " above PDF to Text.",
                                         Kind::problem))
            << name;
}

TEST(PDFSteps, AllThreeInOrder) {
    const PreviewContext context = contextFor("pdf");
    VirtualFileState state = pdf();
    std::vector<ExecutionStep> steps;
    for (const auto& [name, apply] : pdfSteps) {
        const ActionOutcome outcome = apply(state, context);
        ASSERT_TRUE(outcome.isApplied()) << name;
        // Each step receives the state the previous one left, as in a real pipeline. The context
        // stays that of the original file throughout.
        state = outcome.asApplied()->state;
        steps.insert(steps.end(), outcome.asApplied()->steps.begin(), outcome.asApplied()->steps.end());
    }
    EXPECT_EQ(steps, (std::vector<ExecutionStep>{ExecutionStep::rotatePDF({}), ExecutionStep::compressPDF(),
                                                 ExecutionStep::pdfToText({})}));
    // The name joins the untouched stem with the extension set by the last step.
    EXPECT_EQ(state.fileName(), "Report.txt");
}

} // namespace
} // namespace quorvelle
