/*
 * Checks the list model through the signals it emits and the cell data it returns, with no view
 * attached. Each test changes the queue, steps, run or focus held by a shared fixture, lets the
 * preview settle where a new plan is needed, then reads rows back from the model. Spies started
 * just before a change tell a redraw from a structural change, so a test can require that rows are
 * kept and not rebuilt. Plans arrive asynchronously, so the order of change, settle and check
 * matters throughout.
 */
#include "ui/workbench/FileListModel.h"

#include "WorkbenchStates.h"

#include <QAbstractItemModelTester>
#include <QMimeData>
#include <QSignalSpy>
#include <QUrl>
#include <gtest/gtest.h>
#include <thread>

namespace quorvelle {
namespace {

namespace fs = std::filesystem;
using ui::FileListModel;
using Column = FileListModel::Column;

QStringList shownNames(const FileListModel& model) {
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row)
        names << model.index(row, FileListModel::fileColumn).data().toString();
    return names;
}

// What changed since the spy began: every (row, first column, last column) the model redrew.
struct ChangeSpy {
    // Recording starts at construction, so a test makes a new spy after its setup to leave the
    // earlier signals out.
    explicit ChangeSpy(FileListModel& model)
        : changed(&model, &QAbstractItemModel::dataChanged)
        , inserted(&model, &QAbstractItemModel::rowsInserted)
        , removed(&model, &QAbstractItemModel::rowsRemoved)
        , reset(&model, &QAbstractItemModel::modelReset)
        , layout(&model, &QAbstractItemModel::layoutChanged) {}
    // Each entry is {first row, last row, first column, last column}, in the order the signals
    // came, so comparing whole vectors also checks how many redraws there were.
    std::vector<std::array<int, 4>> ranges() const {
        std::vector<std::array<int, 4>> result;
        for (const QList<QVariant>& args : changed) {
            const auto from = args.at(0).toModelIndex();
            const auto to = args.at(1).toModelIndex();
            result.push_back({from.row(), to.row(), from.column(), to.column()});
        }
        return result;
    }
    // A layout change counts as structural too: it could reorder rows without inserting or
    // removing any.
    bool structureKept() const {
        return inserted.isEmpty() && removed.isEmpty() && reset.isEmpty() && layout.isEmpty();
    }
    QSignalSpy changed, inserted, removed, reset, layout;
};

struct ModelFixture {
    // Tests that never start a run leave the processor empty.
    explicit ModelFixture(ExecutionEngine::FileProcessor processFile = {}) : states(std::move(processFile)) {}
    // Declaration order matters: the model is built from the states' sources and the tester from
    // the model, and destruction runs the other way round, so neither outlives what it watches.
    test::WorkbenchStates states;
    FileListModel model{states.sources()};
    // Checks the model's consistency on its signals throughout the test; Fatal aborts at the first
    // violation, even one that no expectation looks at.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

TEST(FileListModel, RowsFollowThePreviewInQueueOrderAndAPlanChangeRedrawsOnlyWhatChanged) {
    ModelFixture f;
    const fs::path folder = test::imageFolder({"b.png", "a.png", "c.png"});
    // The names are queued out of alphabetical order, so a model that sorted its rows would fail
    // the next check.
    f.states.add({folder / "b.png", folder / "a.png", folder / "c.png"});
    EXPECT_EQ(shownNames(f.model), (QStringList{"b.png", "a.png", "c.png"}));

    // A step changes every row's plan: the rows stay, their cells redraw.
    ChangeSpy spy(f.model);
    f.states.pipeline.addStep("com.harvik.quorvelle.action.convert-image");
    f.states.settle();
    EXPECT_EQ(shownNames(f.model), (QStringList{"b.png → b.webp", "a.png → a.webp", "c.png → c.webp"}));
    EXPECT_TRUE(spy.structureKept());
    EXPECT_FALSE(spy.changed.isEmpty());

    // A file that leaves the queue loses its row at once, before any new plan; only that row goes.
    ChangeSpy removal(f.model);
    f.states.queue.removeFiles({f.states.idOf("a.png")});
    EXPECT_EQ(shownNames(f.model), (QStringList{"b.png → b.webp", "c.png → c.webp"}));
    ASSERT_EQ(removal.removed.count(), 1);
    // Arguments 1 and 2 of rowsRemoved are the first and last row; both are 1, the place of a.png
    // between b.png and c.png.
    EXPECT_EQ(removal.removed.at(0).at(1).toInt(), 1);
    EXPECT_EQ(removal.removed.at(0).at(2).toInt(), 1);
    EXPECT_TRUE(removal.reset.isEmpty());
    // Lets the plan for the two remaining files arrive now, so that its signals are not counted by
    // the next spy.
    f.states.settle();

    // A new file appears at its queue position once its plan is published, as one inserted row.
    test::makeImage(folder / "d.png");
    ChangeSpy addition(f.model);
    f.states.queue.ingest({folder / "d.png"});
    // Read before settling: the file is queued but has no plan yet, so it has no row.
    EXPECT_EQ(f.model.rowCount(), 2);
    f.states.settle();
    EXPECT_EQ(shownNames(f.model), (QStringList{"b.png → b.webp", "c.png → c.webp", "d.png → d.webp"}));
    EXPECT_EQ(addition.inserted.count(), 1);
    EXPECT_TRUE(addition.reset.isEmpty());
    EXPECT_EQ(f.model.rowOf(f.states.idOf("d.png")), 2);
    EXPECT_EQ(f.model.index(2, 0).data(FileListModel::fileIDRole).toUuid(), f.states.idOf("d.png"));
}

TEST(FileListModel, ARunEventRedrawsOnlyItsOwnRowsCells) {
    ModelFixture f;
    const fs::path folder = test::imageFolder({"a.png", "b.png", "c.png"});
    f.states.add({folder});
    f.states.pipeline.addStep("com.harvik.quorvelle.action.convert-image");
    f.states.settle();
    const QUuid b = f.states.idOf("b.png");
    const int row = *f.model.rowOf(b);
    RunState& run = f.states.run;

    ChangeSpy spy(f.model);
    // Events are applied straight to the run state, without starting an engine, so each redraw can
    // be traced to one event.
    run.apply(ExecutionEvent::fileStateChanged(b, RunFileState::running()));
    // Everything of the row but its step marks.
    EXPECT_EQ(spy.ranges(),
              (std::vector<std::array<int, 4>>{{row, row, Column::statusColumn, Column::fileColumn},
                                               {row, row, Column::detailsColumn, Column::savingsColumn}}));
    EXPECT_EQ(f.model.index(row, Column::statusColumn).data(Qt::AccessibleTextRole), "Working");

    // Only the redraws are cleared; the structural spies keep counting, so the later
    // structureKept() covers all the events since the spy was made.
    spy.changed.clear();
    run.apply(ExecutionEvent::fileProgress(b, 0.4));
    EXPECT_EQ(spy.ranges(),
              (std::vector<std::array<int, 4>>{{row, row, Column::statusColumn, Column::statusColumn},
                                               {row, row, Column::detailsColumn, Column::detailsColumn}}));
    EXPECT_EQ(f.model.index(row, Column::statusColumn).data(Qt::AccessibleTextRole), "Working, 40%");
    EXPECT_EQ(f.model.index(row, Column::detailsColumn).data(), "40%");

    // A completed result: its size, its savings, and it can be dragged out (only it).
    const fs::path result = folder / "Quorvelle Output" / "b.webp";
    fs::create_directories(result.parent_path());
    test::makeImage(result);
    const QString resultPath = test::toQString(result);
    run.apply(ExecutionEvent::fileStateChanged(b, RunFileState::completed(250, resultPath)));
    EXPECT_EQ(f.model.index(row, Column::sizeColumn).data(), "250 bytes");
    EXPECT_EQ(f.model.index(row, Column::statusColumn).data(Qt::AccessibleTextRole), "Done");
    EXPECT_TRUE(f.model.flags(f.model.index(row, Column::fileColumn)) & Qt::ItemIsDragEnabled);
    EXPECT_FALSE(f.model.flags(f.model.index(row, Column::detailsColumn)) & Qt::ItemIsDragEnabled);
    EXPECT_FALSE(f.model.flags(f.model.index(0, Column::fileColumn)) & Qt::ItemIsDragEnabled);
    // Row 0 has no result, so of the two indexes passed only b's adds a URL. The caller owns the
    // returned object, hence the unique_ptr.
    const std::unique_ptr<QMimeData> dragged(
        f.model.mimeData({f.model.index(0, Column::fileColumn), f.model.index(row, Column::fileColumn)}));
    ASSERT_TRUE(dragged);
    EXPECT_EQ(dragged->urls(), (QList<QUrl>{QUrl::fromLocalFile(resultPath)}));
    EXPECT_EQ(f.model.mimeData({f.model.index(0, Column::fileColumn)}), nullptr);
    EXPECT_TRUE(spy.structureKept());

    // Forgetting the results redraws every row's run cells, still without a reset.
    spy.changed.clear();
    run.reset();
    EXPECT_TRUE(spy.structureKept());
    EXPECT_FALSE(spy.changed.isEmpty());
    EXPECT_EQ(f.model.index(row, Column::statusColumn).data(Qt::AccessibleTextRole), "Ready");
}

// A stand-in per-file run that keeps a file "running" until Stop, so a run stays under way while
// the test changes the steps.
ExecutionEngine::FileProcessor runUntilStopped() {
    // Reports running first, then polls the stop token every millisecond. It returns only once
    // stop is requested, so a test that uses it must cancel the run.
    return [](const PlannedFile& file, ExecutionEngine::FileStats&, const ExecutionEventHandler& handler,
              const ExecutionEngine&, std::stop_token stop) {
        handler(ExecutionEvent::fileStateChanged(file.id(), RunFileState::running()));
        while (!stop.stop_requested())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return RunFileState::cancelled();
    };
}

TEST(FileListModel, DuringARunTheFrozenPlanIsShownWhateverThePreviewDoes) {
    ModelFixture f(runUntilStopped());
    const fs::path folder = test::imageFolder({"a.png", "b.png"});
    f.states.add({folder});
    f.states.pipeline.addStep("com.harvik.quorvelle.action.convert-image");
    f.states.settle();
    RunState& run = f.states.run;
    run.start(f.states.preview.plan(), {}, {}, 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return run.fileStates().size() == 2; }, 10000));

    // The steps are locked while running; a new plan of the preview would not reach the rows either.
    ChangeSpy spy(f.model);
    // An empty pipeline would plan plain names, so the arrows still shown below can only come from
    // the plan the run started with.
    f.states.preview.requestRecompute(OutputPolicy{}, f.states.queue.files(), Pipeline{});
    // Without this wait the names could pass merely because the new plan had not arrived yet.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.states.preview.isComputing(); }, 10000));
    EXPECT_EQ(shownNames(f.model), (QStringList{"a.png → a.webp", "b.png → b.webp"}));
    EXPECT_TRUE(spy.structureKept());

    run.cancel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return run.phase().is(RunState::Phase::Kind::finished); }, 10000));
    EXPECT_EQ(shownNames(f.model), (QStringList{"a.png → a.webp", "b.png → b.webp"}));
    EXPECT_EQ(f.model.index(0, Column::detailsColumn).data(), "Stopped before it finished");
    // Resetting releases the run's plan, and the rows turn to the preview's latest one, made from
    // the empty pipeline: no arrows.
    run.reset();
    EXPECT_EQ(shownNames(f.model), (QStringList{"a.png", "b.png"}));
}

TEST(FileListModel, AHoveredStepFadesTheRowsItDoesNotRunFor) {
    ModelFixture f;
    const fs::path folder = test::imageFolder({"a.png"});
    {
        // The inner scope closes the file, and so flushes its text, before it is queued.
        QFile notes(test::toQString(folder / "notes.txt"));
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
        notes.write("hello");
    }
    f.states.add({folder / "a.png", folder / "notes.txt"});
    f.states.pipeline.addStep("com.harvik.quorvelle.action.resize-image");
    f.states.settle();
    const QUuid resize = f.states.pipeline.pipeline().actions.at(0).id;
    const int notesRow = *f.model.rowOf(f.states.idOf("notes.txt"));
    const int imageRow = *f.model.rowOf(f.states.idOf("a.png"));

    ChangeSpy spy(f.model);
    f.states.focus.hoverStep(resize);
    EXPECT_TRUE(f.model.index(notesRow, 3).data(FileListModel::fadedRole).toBool());
    EXPECT_FALSE(f.model.index(imageRow, 3).data(FileListModel::fadedRole).toBool());
    // Asserted, not expected, because front() below needs at least one range.
    ASSERT_EQ(spy.changed.count(), 1); // only the faded row, all its cells
    EXPECT_EQ(spy.ranges().front(),
              (std::array<int, 4>{notesRow, notesRow, 0, FileListModel::columnTotal - 1}));

    // A file focus never fades rows; the step's focus going away brings the row back.
    f.states.focus.hoverStep(std::nullopt);
    EXPECT_FALSE(f.model.index(notesRow, 3).data(FileListModel::fadedRole).toBool());
    f.states.focus.setHover(StepFocus::file(f.states.idOf("notes.txt")), true);
    EXPECT_FALSE(f.model.index(notesRow, 3).data(FileListModel::fadedRole).toBool());
}

TEST(FileListModel, TheUntitledStatusColumnIsReadAsStatus) {
    ModelFixture f;
    // Indexed by section in the loop below, so this list must grow with columnTotal.
    const QStringList titles = {"", "File", "Steps", "Details", "Size", "Savings"};
    for (int section = 0; section < FileListModel::columnTotal; ++section) {
        SCOPED_TRACE(section);
        EXPECT_EQ(f.model.headerData(section, Qt::Horizontal).toString(), titles[section]);
    }
    EXPECT_EQ(f.model.headerData(0, Qt::Horizontal, Qt::AccessibleTextRole), "Status");
    EXPECT_EQ(f.model.headerData(1, Qt::Horizontal, Qt::AccessibleTextRole), "File");
    EXPECT_EQ(f.model.rowCount(), 0);
}

} // namespace
} // namespace quorvelle
