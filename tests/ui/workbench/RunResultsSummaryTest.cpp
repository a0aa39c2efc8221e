/*
 * Checks the text of the results line without any widget: each case builds a run summary, asks for
 * its pieces in every wording from the longest to the shortest, and compares the plain text and
 * the emphasised part with a table.
 */
#include "ui/workbench/RunResultsSummary.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace quorvelle {
namespace {

using ui::SummaryWording;

// The saving is not passed in: it follows from the original size less the output size, and an
// output as large as the original or larger means nothing was saved.
RunSummary summary(int completed, int failed, std::int64_t original, std::int64_t output,
                   bool cancelled = false) {
    RunSummary s;
    s.completed = completed;
    s.failed = failed;
    s.originalBytes = original;
    s.outputBytes = output;
    s.wasCancelled = cancelled;
    return s;
}

TEST(RunResultsSummary, EachWordingDropsAPieceAndOnlyTheSavingsAreEmphasised) {
    // Saving 5,000 of 1,000,000 bytes is 0.5%, hence "under 1%" and not a rounded figure. Without
    // a saving the line counts files instead, so there is nothing to emphasise and the wordings
    // differ only in the last one, which drops "originals kept". A stopped run shows no saving
    // even though 4000 bytes became 1000.
    const struct {
        const char* name;
        RunSummary summary;
        const char* lines[4]; // full, noTotal, noPercent, minimal
        const char* emphasis;
    } cases[] = {
        {"saved with failures",
         summary(5, 2, 4'000'000, 1'000'000),
         {"Saved 3 MB out of 4 MB · 75% smaller · 2 failed · originals kept",
          "Saved 3 MB · 75% smaller · 2 failed · originals kept", "Saved 3 MB · 2 failed · originals kept",
          "Saved 3 MB · 2 failed"},
         "3 MB"},
        {"saved under one percent",
         summary(3, 0, 1'000'000, 995'000),
         {"Saved 5 KB out of 1 MB · under 1% smaller · originals kept",
          "Saved 5 KB · under 1% smaller · originals kept", "Saved 5 KB · originals kept", "Saved 5 KB"},
         "5 KB"},
        {"nothing saved",
         summary(4, 0, 1000, 2000),
         {"4 files done · originals kept", "4 files done · originals kept", "4 files done · originals kept",
          "4 files done"},
         ""},
        {"one file, nothing saved",
         summary(1, 0, 1000, 1000),
         {"1 file done · originals kept", "1 file done · originals kept", "1 file done · originals kept",
          "1 file done"},
         ""},
        {"stopped, savings not shown",
         summary(2, 1, 4000, 1000, true),
         {"Stopped · 2 finished · 1 failed · originals kept",
          "Stopped · 2 finished · 1 failed · originals kept",
          "Stopped · 2 finished · 1 failed · originals kept", "Stopped · 2 finished · 1 failed"},
         ""},
        {"every file failed",
         summary(0, 3, 0, 0),
         {"0 files done · 3 failed · originals kept", "0 files done · 3 failed · originals kept",
          "0 files done · 3 failed · originals kept", "0 files done · 3 failed"},
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The index pairs a wording with its line, so the table's columns must keep the order of
        // summaryWordings, and a fifth wording would need a fifth column.
        for (std::size_t i = 0; i < ui::summaryWordings.size(); ++i) {
            SCOPED_TRACE(i);
            const ui::SummaryPieces pieces = ui::summaryPieces(c.summary, ui::summaryWordings[i]);
            EXPECT_EQ(pieces.plainText(), QString::fromUtf8(c.lines[i]));
            // The emphasis is the same in every wording, as the saving is the piece that is not
            // dropped.
            EXPECT_EQ(pieces.emphasis, QString(c.emphasis));
        }
    }
}

} // namespace
} // namespace quorvelle
