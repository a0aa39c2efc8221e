/*
 * Covers the values a run reports: the summary's savings text and equality, and the per-file
 * states with their kinds and payloads. Each test builds plain values and compares them, so no
 * engine or tool runs.
 */
#include "execution/engine/ExecutionEvent.h"
#include "execution/engine/RunSummary.h"

#include <gtest/gtest.h>

namespace quorvelle {
namespace {

TEST(RunSummary, SavingsTextIsTheFlooredPercentOfBytesSaved) {
    // 371 of 1000 bytes left is 62.9% saved, shown as 62. Flooring also keeps one byte left of ten
    // trillion at 99%, so 100% means an empty output. Output that did not shrink gives no text,
    // and neither does an original of 0 bytes, where no percentage exists.
    const std::vector<std::tuple<std::int64_t, std::int64_t, std::optional<QString>>> cases = {
        {1000, 995, "under 1% smaller"}, {1000, 371, "62% smaller"},
        {1000, 0, "100% smaller"},       {1000, 1000, std::nullopt},
        {1000, 1200, std::nullopt},      {0, 0, std::nullopt},
        {0, -5, std::nullopt},           {10'000'000'000'000, 1, "99% smaller"},
    };
    for (const auto& [original, output, text] : cases) {
        RunSummary summary;
        summary.originalBytes = original;
        summary.outputBytes = output;
        EXPECT_EQ(summary.savingsText(), text) << original << " " << output;
    }
}

TEST(RunSummary, EveryFieldTakesPartInEquality) {
    const RunSummary base;
    EXPECT_EQ(base, RunSummary{});
    EXPECT_FALSE(base.wasCancelled);
    EXPECT_EQ(base.elapsed.count(), 0.0);
    // Each entry changes one field to a value other than its default. A field added to RunSummary
    // needs an entry here, or nothing in this test notices that equality skips it.
    const std::vector<std::function<void(RunSummary&)>> changes = {
        [](RunSummary& s) { s.completed = 1; },
        [](RunSummary& s) { s.failed = 1; },
        [](RunSummary& s) { s.skipped = 1; },
        [](RunSummary& s) { s.cancelled = 1; },
        [](RunSummary& s) { s.warnings = 1; },
        [](RunSummary& s) { s.originalBytes = 1; },
        [](RunSummary& s) { s.outputBytes = 1; },
        [](RunSummary& s) { s.optimized = 1; },
        [](RunSummary& s) { s.alreadyOptimized = 1; },
        [](RunSummary& s) { s.metadataStripped = 1; },
        [](RunSummary& s) { s.elapsed = std::chrono::duration<double>(0.5); },
        [](RunSummary& s) { s.wasCancelled = true; },
    };
    for (std::size_t i = 0; i < changes.size(); ++i) {
        // A fresh copy each time, so the inequality rests on one field alone.
        RunSummary changed = base;
        changes[i](changed);
        EXPECT_NE(changed, base) << "field " << i;
    }
}

TEST(RunFileState, StatesCompareByKindAndPayload) {
    EXPECT_NE(RunFileState::completed(10, "/out/a.png", "Already optimized"),
              RunFileState::completed(10, "/out/a.png"));
    EXPECT_EQ(RunFileState::completed(10, "/out/a.png"), RunFileState::completed(10, "/out/a.png"));
    EXPECT_NE(RunFileState::failed("A", "x"), RunFileState::failed("A", "y"));
    EXPECT_NE(RunFileState::waiting(), RunFileState::preparing());
    // With an empty message and detail on the failed side, the kind has to tell the two apart.
    EXPECT_NE(RunFileState::cancelled(), RunFileState::failed({}, {}));
    for (const RunFileState& state :
         {RunFileState::completed(1, "/a"), RunFileState::failed("m", "d"), RunFileState::cancelled()}) {
        SCOPED_TRACE(static_cast<int>(state.kind));
        EXPECT_TRUE(state.isTerminal());
    }
    for (const RunFileState& state :
         {RunFileState::waiting(), RunFileState::preparing(), RunFileState::running(),
          RunFileState::validating(), RunFileState::movingOutput()}) {
        SCOPED_TRACE(static_cast<int>(state.kind));
        EXPECT_FALSE(state.isTerminal());
    }
}

} // namespace
} // namespace quorvelle
