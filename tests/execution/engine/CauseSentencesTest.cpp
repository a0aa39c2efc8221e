/*
 * Puts a different obstacle between a source and its output in each case of one table, and checks
 * the sentence that comes out. previewAndRun compiles the plan, calls a hook that may change the
 * disk, then runs the engine with a second hook that fires while the result is validated. The
 * Outcome brings the plan, the summary and the end state back to the checks. A case's atPreview
 * flag decides whether its sentence is looked for in the plan's explanations or in the failed
 * state.
 */
#include "core/files/InputFile.h"
#include "core/plan/PipelineCompiler.h"
#include "core/plan/PlanExplanations.h"
#include "core/steps/RenameParameters.h"
#include "execution/engine/ExecutionEngine.h"
#include "execution/process/ProcessRunner.h"
#include "support/DeepFolder.h"
#include "support/QtPrinters.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>

namespace quorvelle {
namespace {

namespace fs = std::filesystem;

// A failed ASSERT here only leaves this helper. The calling case carries on without the file,
// although the test is marked as failed.
void writeFile(const fs::path& path, const QByteArray& bytes) {
    QFile file(QFile::decodeName(path.c_str()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A rename applies to every file and runs no tool: what a case shows comes from the files alone.
Pipeline numbering() {
    RenameParameters parameters;
    parameters.operation = RenameOperation::sequence;
    parameters.sequencePrefix = "n";
    parameters.sequencePadding = 1;
    return Pipeline{{{QUuid::createUuid(), QStringLiteral("com.harvik.quorvelle.action.rename"), true, 1,
                      *parameters.encodedData()}}};
}

struct Outcome {
    ExecutionPlan plan;
    RunSummary summary;
    std::optional<RunFileState> state; // the file's terminal state, when it ran
};

// Previews the file as the program does, lets `afterPreview` change the disk, then runs it;
// `asTheResultIsChecked` runs on the file's worker as its result is verified, before it is placed.
Outcome previewAndRun(const fs::path& source, const std::function<void()>& afterPreview,
                      const std::function<void()>& asTheResultIsChecked) {
    Outcome outcome;
    // Whatever the disk looks like at this moment is what the plan knows. Changes made by the
    // hooks come too late for it.
    outcome.plan = PipelineCompiler(OutputPolicy{}).compile({InputFile::initFromURL(source)}, numbering());
    if (afterPreview)
        afterPreview();
    // No tool executables are set, which is enough because the rename starts none.
    ExecutionEngine engine;
    engine.runner = std::make_shared<ProcessRunner>();
    std::mutex mutex;
    outcome.summary =
        engine.run(outcome.plan, std::nullopt,
                   [&](const ExecutionEvent& event) {
                       if (event.kind != ExecutionEvent::Kind::fileState)
                           return;
                       // The hook runs inside the event handler, so the worker can't move on to
                       // placing the result until the hook's changes to the disk are done.
                       if (event.state.kind == RunFileState::Kind::validating && asTheResultIsChecked)
                           asTheResultIsChecked();
                       // The plan holds one file, so at most one end state arrives. A file the run
                       // skips sends none, and the optional stays empty.
                       if (event.state.isTerminal()) {
                           std::lock_guard lock(mutex);
                           outcome.state = event.state;
                       }
                   },
                   {});
    return outcome;
}

// Each cause a person can act on is named as such: at the preview when it is known there (and then no
// tool runs for the file), else by the run when it meets it. Nothing is ever written through a link
// put in the output folder's place.
TEST(CauseSentences, NameWhatStoodInTheWay) {
    struct Case {
        const char* name;
        // Makes the source in the case's folder and returns the path the user adds.
        std::function<fs::path(const fs::path& folder, std::unique_ptr<test::DeepFolder>& deep)> source;
        std::function<void(const fs::path& folder, const fs::path& source)> afterPreview;
        std::function<void(const fs::path& folder)> asTheResultIsChecked;
        QString sentence;
        // True when the plan already refuses the file: it has no resolved name and the run counts
        // it as skipped. False when the plan accepts it and the run fails it.
        bool atPreview;
    };
    const auto notes = [](const fs::path& folder, std::unique_ptr<test::DeepFolder>&) {
        writeFile(folder / "notes.txt", "some notes");
        return folder / "notes.txt";
    };
    // Spells out the folder name that a default OutputPolicy uses. If that default changes, this
    // must change too, or the obstacles below land beside the real output folder.
    const auto outputFolder = [](const fs::path& folder) { return folder / "Quorvelle Output"; };
    // The folder has to exist, as the rename throws otherwise, and it has to move first so that
    // its name is free for the link.
    const auto linkToElsewhere = [&](const fs::path& folder) {
        fs::rename(outputFolder(folder), folder / "moved away");
        fs::create_directory_symlink(folder / "elsewhere", outputFolder(folder));
    };
    const std::vector<Case> cases = {
        {"a source whose path is longer than the system allows",
         [](const fs::path& folder, std::unique_ptr<test::DeepFolder>& deep) {
             // The 44-character file name pushes the source itself past the limit. The later case
             // with the same depth uses the 5-character "a.txt", so its source still fits and only
             // the output, longer by the folder name, goes over.
             deep = std::make_unique<test::DeepFolder>(folder, 4080);
             return deep->writeFile(std::string(40, 'n') + ".txt", "deep notes");
         },
         {},
         {},
         "The file's path is too long for the system.",
         true},
        {"a link given directly whose file is gone",
         [](const fs::path& folder, std::unique_ptr<test::DeepFolder>&) {
             // The target is never created. A symlink can be made without one, so the link dangles
             // from the start.
             fs::create_symlink(folder / "deleted.txt", folder / "shortcut.txt");
             return folder / "shortcut.txt";
         },
         {},
         {},
         "This link points to a file that doesn't exist.",
         true},
        {"an output whose path is longer than the system allows",
         [](const fs::path& folder, std::unique_ptr<test::DeepFolder>& deep) {
             deep = std::make_unique<test::DeepFolder>(folder, 4080);
             return deep->writeFile("a.txt", "notes");
         },
         {},
         {},
         "The output's path is too long for the system.",
         true},
        {"a file where the output folder would go",
         [&](const fs::path& folder, std::unique_ptr<test::DeepFolder>& deep) {
             // Written before the preview, so the plan can already name the file in the way.
             writeFile(outputFolder(folder), "not a folder");
             return notes(folder, deep);
         },
         {},
         {},
         "A file named “Quorvelle Output” is in the way.",
         true},
        {"the source replaced by another file after the preview",
         notes,
         [](const fs::path& folder, const fs::path& source) {
             // "some notez" has the same ten bytes in length as "some notes", so a comparison of
             // sizes alone would miss the swap.
             writeFile(folder / "other.txt", "some notez");
             // The rename puts a different file at the source's path instead of rewriting the old
             // one in place.
             fs::rename(folder / "other.txt", source);
         },
         {},
         "The file changed after preview.",
         false},
        {"the output folder replaced by a link after the preview",
         [&](const fs::path& folder, std::unique_ptr<test::DeepFolder>& deep) {
             // The output folder exists before the preview here, so the plan has seen it and the
             // hook has something to move away.
             fs::create_directory(outputFolder(folder));
             return notes(folder, deep);
         },
         [&](const fs::path& folder, const fs::path&) { linkToElsewhere(folder); },
         {},
         "The output folder changed after preview.",
         false},
        {"a file put where the output folder would go after the preview",
         notes,
         [&](const fs::path& folder, const fs::path&) { writeFile(outputFolder(folder), "in the way"); },
         {},
         "The output folder changed after preview.",
         false},
        {"the output folder replaced by a link during the run",
         notes,
         {},
         linkToElsewhere,
         "The output folder changed after preview.",
         false},
        {"the output folder removed during the run",
         notes,
         {},
         [&](const fs::path& folder) { fs::remove(outputFolder(folder)); },
         "The output folder was removed during the run.",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = test::makeTempFolder();
        // Made for every case, so the emptiness check at the end works even where no link is ever
        // set up.
        fs::create_directory(folder / "elsewhere");
        // Declared here so that the deep folder created by a source function stays alive until the
        // case's checks are over.
        std::unique_ptr<test::DeepFolder> deep;
        const fs::path source = c.source(folder, deep);
        const Outcome outcome = previewAndRun(
            source,
            [&] {
                // previewAndRun always gets a callable from this loop, so whether the case has a
                // hook of its own must be tested here. Calling an empty std::function would throw.
                if (c.afterPreview)
                    c.afterPreview(folder, source);
            },
            [&] {
                if (c.asTheResultIsChecked)
                    c.asTheResultIsChecked(folder);
            });
        ASSERT_EQ(outcome.plan.files.size(), 1u);
        const PlannedFile& file = outcome.plan.files.front();
        if (c.atPreview) {
            // Only asks that the sentence is among the lines, since the plan may explain other
            // things about the file as well.
            EXPECT_TRUE(explanationLines(file).contains(c.sentence))
                << explanationLines(file).join('\n').toStdString();
            EXPECT_FALSE(file.resolvedFileName);
            EXPECT_FALSE(outcome.state) << "the file ran";
            EXPECT_EQ(outcome.summary.skipped, 1);
        } else {
            ASSERT_TRUE(file.resolvedFileName);
            // Stops the test before the state is dereferenced below if the run never reported an
            // end.
            ASSERT_TRUE(outcome.state);
            EXPECT_EQ(outcome.state->kind, RunFileState::Kind::failed);
            EXPECT_EQ(outcome.state->message, c.sentence) << outcome.state->technicalDetails.toStdString();
            EXPECT_EQ(outcome.summary.completed, 0);
        }
        EXPECT_TRUE(fs::is_empty(folder / "elsewhere")) << "a result went through the link";
        // Exists only where the output folder was swapped for a link. It must be empty too: the
        // result may go neither through the link nor into the folder that was moved.
        if (fs::exists(folder / "moved away")) {
            EXPECT_TRUE(fs::is_empty(folder / "moved away"));
        }
    }
}

} // namespace
} // namespace quorvelle
