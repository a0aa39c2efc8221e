/*
 * Takes one batch through the state classes and the real command-line tools, from ingest to a
 * retry and a reset. The test does the joining itself: a tracker watches the queue and the steps,
 * and on a change it resets a run that is not under way and asks for a new preview. The published
 * plan is copied and handed to the run, whose state changes are recorded by file id and compared
 * with the allowed order. The parts share the defaults store, in which the run keeps its
 * in-progress flag.
 */
#include "StateTesting.h"
#include "core/steps/ConvertParameters.h"
#include "core/steps/ResizeParameters.h"
#include "execution/process/ProcessRunner.h"
#include "execution/process/ToolCatalog.h"
#include "state/ChangeTracker.h"
#include "state/diagnostics/DiagnosticsLog.h"
#include "state/files/FileQueueState.h"
#include "state/focus/DisplayedPlan.h"
#include "state/preview/PreviewState.h"
#include "state/run/RunState.h"
#include "state/steps/PipelineState.h"
#include "support/Fixtures.h"

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <map>

namespace quorvelle {
namespace {

namespace fs = std::filesystem;
using Kind = RunFileState::Kind;

// The order a file's states may come in; a file may pass some by, never go back.
bool followsTheRunOrder(const std::vector<Kind>& kinds) {
    static const std::vector<Kind> order = {Kind::waiting,    Kind::preparing,    Kind::running,
                                            Kind::validating, Kind::movingOutput, Kind::completed};
    // A file without any recorded state fails too, as it was not taken up by the run.
    if (kinds.empty() || kinds.front() != Kind::waiting)
        return false;
    std::size_t position = 0;
    for (std::size_t i = 1; i < kinds.size(); ++i) {
        // Failing or being cancelled may follow whatever came before but must be the last entry:
        // waiting, failed passes, while waiting, failed, running does not.
        if (kinds[i] == Kind::failed || kinds[i] == Kind::cancelled)
            return i + 1 == kinds.size();
        // The search starts at the current position, so steps may be passed over but not taken
        // back. Waiting, running, completed moves through 0, 2 and 5; waiting, running, preparing
        // fails, because preparing lies at 1 and the search starts at 2.
        const auto found = std::find(order.begin() + position, order.end(), kinds[i]);
        if (found == order.end())
            return false;
        position = found - order.begin();
    }
    // Reaching completed is not demanded here; waiting, running alone passes. The test checks the
    // final states separately.
    return true;
}

// The application's road without its windows: a folder of images and a PDF is queued and probed, a
// few quick edits give one new preview, the plan runs through the real tools with every event
// applied in order, a file that failed is tried again, and the summaries merge.
TEST(StateEndToEnd, AFolderIsQueuedPreviewedRunAndRetried) {
    for (const char* tool : {"magick", "cjpeg", "qpdf"})
        QUORVELLE_REQUIRE_TOOL(tool);
    const fs::path folder = test::makeTempFolder() / "batch";
    fs::create_directories(folder);
    for (int i = 1; i <= 6; ++i)
        test::makeImage(folder / QString("img-%1.png").arg(i).toStdString(), 64, 48);
    test::writeTextPDF(folder / "doc.pdf", {"one", "two"});

    const auto defaults = test::freshDefaults();
    FileQueueState queue;
    PipelineState steps(defaults);
    PreviewState preview;
    RunState run(defaults, std::make_shared<ProcessRunner>());
    DiagnosticsLog diagnostics(defaults);
    run.setDiagnostics(&diagnostics);
    ChangeTracker previewInputs([&] {
        // A run under way keeps its states when the inputs change. One that has finished is
        // forgotten, since its results no longer belong to the steps on show.
        if (!run.phase().is(RunState::Phase::Kind::running))
            run.reset();
        // The inputs are handed over as a function, which lets the preview read the queue and the
        // steps when it begins to compute instead of when it is asked.
        preview.requestRecompute([&] {
            return PreviewState::Inputs{OutputPolicy{}, queue.sharedFiles(), steps.pipeline()};
        });
    });
    previewInputs.watch(&queue, &FileQueueState::filesChanged);
    previewInputs.watch(&steps, &PipelineState::pipelineChanged);

    queue.ingest({folder});
    // The preview caused by the ingest must be finished as well, or its publication would be
    // counted among those of the edits below.
    ASSERT_EVENTUALLY(queue.activeIngestCount() == 0 && !preview.isComputing());
    // Six images and one PDF.
    ASSERT_EQ(queue.files().size(), 7u);
    for (const InputFile& file : queue.files()) {
        SCOPED_TRACE(file.displayName.toStdString());
        EXPECT_TRUE(file.status.is<FileStatus::Ready>());
        if (file.displayName == "doc.pdf")
            EXPECT_EQ(file.facts.pageCount, 2);
        else
            EXPECT_EQ(file.facts.pixelSize, (PixelSize{64, 48}));
    }

    // Quick edits: one publication, of the last of them.
    QSignalSpy published(&preview, &PreviewState::published);
    steps.addStep("com.harvik.quorvelle.action.resize-image");
    ResizeParameters fit;
    fit.width = 32;
    fit.height = 32;
    // Adding a step creates its id, so it is read back from the pipeline before the parameters can
    // be replaced.
    steps.updateParameterData(steps.pipeline().actions[0].id, *fit.encodedData());
    steps.addStep("com.harvik.quorvelle.action.convert-image");
    ConvertParameters toJPEG;
    toJPEG.format = OutputImageFormat::jpeg;
    steps.updateParameterData(steps.pipeline().actions[1].id, *toJPEG.encodedData());
    steps.addStep("com.harvik.quorvelle.action.compress-pdf");
    ASSERT_TRUE(published.wait(5000));
    // Lets a second publication that is already waiting in the event loop arrive, so that the
    // count would show it.
    QCoreApplication::processEvents();
    EXPECT_EQ(published.count(), 1);
    EXPECT_FALSE(preview.isStale(steps.pipeline(), queue.files()));
    // A copy, so the run and the later checks keep this plan whatever the preview computes
    // afterwards.
    const ExecutionPlan plan = preview.plan();
    ASSERT_EQ(plan.outputFileCount(), 7);
    // The plan is in name order, so the PDF comes before the images. The image's extension already
    // follows the convert step.
    EXPECT_EQ(plan.files[0].resolvedFileName, "doc.pdf");
    EXPECT_EQ(plan.files[1].resolvedFileName, "img-1.jpg");

    // One source goes away before the run, so that file fails for real.
    const fs::path missing = folder / "img-3.png";
    const fs::path keptAside = folder.parent_path() / "img-3.png";
    // Moved after planning and out of the batch folder: the plan still lists the file, and the run
    // finds it gone.
    fs::rename(missing, keptAside);

    std::map<ToolID, QString> executables;
    for (const ToolID tool : plan.requiredTools())
        executables[tool] = test::toolPath(definition(tool).executableNames.first());
    std::map<QUuid, std::vector<Kind>> seen;
    QObject::connect(&run, &RunState::fileStatesChanged, [&] {
        for (auto entry = run.fileStates().cbegin(); entry != run.fileStates().cend(); ++entry) {
            std::vector<Kind>& kinds = seen[entry.key()];
            // The signal tells of a change somewhere in the map, so a file's state is added just
            // when it differs from the last one recorded for it.
            if (kinds.empty() || kinds.back() != entry.value().kind)
                kinds.push_back(entry.value().kind);
        }
    });
    run.start(plan, executables, {}, 2);
    // While there is a run, its own plan is shown and not the preview's.
    EXPECT_EQ(displayedPlan(run, preview), plan);
    ASSERT_EVENTUALLY(run.phase().is(RunState::Phase::Kind::finished));
    const RunSummary first = run.phase().summary;
    EXPECT_EQ(first.completed, 6);
    EXPECT_EQ(first.failed, 1);
    EXPECT_TRUE(first.savingsText().has_value());
    ASSERT_EQ(seen.size(), 7u);
    for (const auto& [id, kinds] : seen)
        EXPECT_TRUE(followsTheRunOrder(kinds));
    for (const PlannedFile& file : plan.files) {
        SCOPED_TRACE(file.input.displayName.toStdString());
        const RunFileState state = run.fileStates().value(file.id());
        if (file.input.displayName == "img-3.png") {
            EXPECT_EQ(state.kind, Kind::failed);
            EXPECT_EQ(state.message, "The source file no longer exists.");
        } else {
            ASSERT_EQ(state.kind, Kind::completed);
            EXPECT_TRUE(fs::exists(state.outputURL.toStdString()));
        }
    }
    // One failed file leaves one entry; the six that completed leave none.
    ASSERT_EQ(diagnostics.events().size(), 1);
    EXPECT_EQ(diagnostics.events()[0].category, "FileFailed");

    // Back in place, the failed file is tried again; the others keep their results.
    fs::rename(keptAside, missing);
    seen.clear();
    run.retryFailed();
    // The phase was already finished before the retry, so this wait relies on retryFailed leaving
    // that phase before it returns.
    ASSERT_EVENTUALLY(run.phase().is(RunState::Phase::Kind::finished));
    const RunSummary merged = run.phase().summary;
    EXPECT_EQ(merged.completed, 7);
    EXPECT_EQ(merged.failed, 0);
    // The retried file's source bytes join the total: the first summary counted six files, the
    // merged one counts seven.
    EXPECT_GT(merged.originalBytes, first.originalBytes);
    EXPECT_EQ(run.finishedFileCount(), 7);
    // A missing flag reads as true here and fails the check, so the run must have written false.
    EXPECT_FALSE(defaults->boolValue(RunState::runInProgressKey).value_or(true));

    // An edit after the run forgets its results and shows the preview again.
    steps.toggleStep(steps.pipeline().actions[2].id);
    // The edit reaches the tracker, which finds the run finished rather than running and resets
    // it.
    ASSERT_EVENTUALLY(run.phase().is(RunState::Phase::Kind::idle));
    EXPECT_TRUE(run.fileStates().isEmpty());
    // The addresses are compared: what is returned must be the preview's own plan, not an equal
    // copy.
    EXPECT_EQ(&displayedPlan(run, preview), &preview.plan());
}

} // namespace
} // namespace quorvelle
