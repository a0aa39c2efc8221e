/*
 * Drives a results row inside a real, shown window, with scripted services standing in for the
 * desktop, and checks its text, its buttons and the alert it raises. Two inputs feed the row: the
 * summary passed to setSummary decides the wording and which buttons can be used, while the file
 * states applied to the run state supply the paths to reveal. A test that clicks therefore sets up
 * both first. The scripted file manager records each reveal request and can be told to fail, which
 * is what leads to the alert.
 */
#include "ui/workbench/RunResultsRow.h"

#include "ScriptedServices.h"
#include "UiTesting.h"
#include "state/files/FileQueueState.h"
#include "state/run/RunState.h"
#include "ui/workbench/StyledTextLabel.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace quorvelle {
namespace {

using ui::RunResultsRow;
using ui::SummaryWording;

// The numbers give round wording: 4,000,000 bytes less 1,000,000 is 3 MB saved, or 75%. The two
// failures are what make the retry button appear.
RunSummary savedWithFailures() {
    RunSummary summary;
    summary.completed = 5;
    summary.failed = 2;
    summary.originalBytes = 4'000'000;
    summary.outputBytes = 1'000'000;
    return summary;
}

// The window owns the row and the text field through Qt parenting, so both raw pointers are valid
// just as long as the fixture. The field is there to take keyboard focus away from the row.
struct ResultsFixture {
    ResultsFixture() {
        auto* layout = new QVBoxLayout(&window);
        row = new RunResultsRow(*app, services.services(), &window);
        field = new QLineEdit(&window);
        layout->addWidget(row);
        layout->addWidget(field);
        window.resize(1000, 80);
        // isVisible() is false for a child of a hidden window, so the button checks depend on
        // this.
        window.show();
    }
    QString shownText() const {
        // Found by object name; renaming the label makes findChild return null and this
        // dereference crash.
        return row->findChild<ui::StyledTextLabel*>("runResultsSummary")->plainText();
    }

    // Members are destroyed in reverse order, so the window and its row go before the services and
    // the state the row was built on. Keep the window declared after both.
    std::unique_ptr<AppState> app = test::makeAppState();
    test::ScriptedServices services;
    QWidget window;
    RunResultsRow* row;
    QLineEdit* field;
};

// The order of the SummaryWording enumerators matters here, as a greater value has to mean a
// shorter line.
TEST(RunResultsRow, TheLineStepsDownAsTheRowNarrowsAndItsTooltipIsTheFullLine) {
    ResultsFixture f;
    f.row->setSummary(savedWithFailures());
    const QString full = "Saved 3 MB out of 4 MB · 75% smaller · 2 failed · originals kept";
    EXPECT_EQ(f.row->wording(), SummaryWording::full);
    EXPECT_EQ(f.shownText(), full);
    SummaryWording last = SummaryWording::full;
    // From 1000 down to 200 in steps of 20. Each width may keep the wording or move to a shorter
    // one, but never go back to a longer one.
    for (int width = 1000; width >= 200; width -= 20) {
        f.window.resize(width, 80);
        // Lets the resize reach the layout and the row before the wording is read.
        QCoreApplication::processEvents();
        EXPECT_GE(static_cast<int>(f.row->wording()), static_cast<int>(last)) << width;
        last = f.row->wording();
        EXPECT_EQ(f.row->findChild<ui::StyledTextLabel*>("runResultsSummary")->toolTip(), full);
    }
    EXPECT_EQ(last, SummaryWording::minimal);
    EXPECT_EQ(f.shownText(), "Saved 3 MB · 2 failed");
}

TEST(RunResultsRow, ButtonsFollowTheCountsAndClearEmptiesTheList) {
    ResultsFixture f;
    auto* retry = f.row->findChild<QPushButton*>("tryFailedAgain");
    auto* reveal = f.row->findChild<QPushButton*>("showResults");
    f.row->setSummary(savedWithFailures());
    EXPECT_TRUE(retry->isVisible());
    EXPECT_TRUE(reveal->isEnabled());
    RunSummary clean = savedWithFailures();
    clean.failed = 0;
    f.row->setSummary(clean);
    EXPECT_FALSE(retry->isVisible());
    // Nothing is completed here, so there is something to retry but nothing to show.
    RunSummary allFailed;
    allFailed.failed = 3;
    f.row->setSummary(allFailed);
    EXPECT_TRUE(retry->isVisible());
    EXPECT_FALSE(reveal->isEnabled());
    EXPECT_EQ(f.row->clearButton().toolTip(), "Clear the list for the next batch");

    // Show in File Manager reveals every completed result.
    RunState& run = f.app->runState();
    const QUuid done = QUuid::createUuid();
    // One completed and one failed state: only the completed one has a path to reveal.
    run.apply(ExecutionEvent::fileStateChanged(done, RunFileState::completed(5, "/out/a.webp")));
    run.apply(ExecutionEvent::fileStateChanged(QUuid::createUuid(), RunFileState::failed("No.", "")));
    // The button was left disabled by the summary where all failed, and click() does nothing on a
    // disabled button.
    f.row->setSummary(savedWithFailures());
    reveal->click();
    ASSERT_EQ(f.services.fileManager.revealed.size(), 1u);
    EXPECT_EQ(f.services.fileManager.revealed[0], QStringList{"/out/a.webp"});

    // Clear: the results go, the run state is forgotten and the queue is emptied.
    const auto folder = test::makeTempFolder();
    f.app->addFiles({test::toQString(test::makeImage(folder / "a.png"))});
    // Adding files finishes later, so the queue has to settle first; otherwise an empty queue at
    // the end would not show that Clear emptied it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.app->fileQueue().activeIngestCount() == 0; }, 10000));
    run.finish(savedWithFailures());
    ASSERT_TRUE(run.phase().is(RunState::Phase::Kind::finished));
    f.row->clearButton().click();
    EXPECT_TRUE(run.phase().is(RunState::Phase::Kind::idle));
    EXPECT_TRUE(run.fileStates().isEmpty());
    EXPECT_TRUE(f.app->fileQueue().files().empty());
}

// The same key is tried twice on a finished run: first in the text field, where the run must stay
// finished, then with focus elsewhere, where it must become idle.
TEST(RunResultsRow, ReturnClearsUnlessATextFieldHasFocus) {
    ResultsFixture f;
    RunState& run = f.app->runState();
    f.row->setSummary(savedWithFailures());
    run.finish(savedWithFailures());

    f.field->setFocus();
    QTest::keyClick(f.field, Qt::Key_Return);
    EXPECT_TRUE(run.phase().is(RunState::Phase::Kind::finished));

    f.row->clearButton().setFocus();
    // Sent to the window and not to the focused button, so clearing does not rest on the button
    // receiving the key press.
    QTest::keyClick(&f.window, Qt::Key_Return);
    EXPECT_TRUE(run.phase().is(RunState::Phase::Kind::idle));

    // Null stands for no widget having focus.
    EXPECT_TRUE(RunResultsRow::returnClears(nullptr));
    EXPECT_FALSE(RunResultsRow::returnClears(f.field));
}

// Where no file manager answers, Show in File Manager says so instead of doing nothing.
TEST(RunResultsRow, ShowInFileManagerSaysSoWhenNoFileManagerOpens) {
    ResultsFixture f;
    f.services.fileManager.answers = false;
    f.app->runState().apply(
        ExecutionEvent::fileStateChanged(QUuid::createUuid(), RunFileState::completed(5, "/out/a.webp")));
    f.row->setSummary(savedWithFailures());
    auto* reveal = f.row->findChild<QPushButton*>("showResults");
    QTest::mouseClick(reveal, Qt::LeftButton);
    QDialog* alert = nullptr;
    // The assignment inside the condition is intended: it keeps the dialog for the checks below
    // and ends the wait once the pointer is not null.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (alert = test::shownDialog(f.window, "noFileManagerAlert")); }));
    auto* box = qobject_cast<QMessageBox*>(alert);
    ASSERT_NE(box, nullptr);
    // The title has the bare file name; the full path goes in the informative text, which must be
    // selectable with the mouse.
    EXPECT_EQ(box->text(), QStringLiteral("No file manager could be opened to show \u201Ca.webp\u201D."));
    EXPECT_EQ(box->informativeText(), QStringLiteral("/out/a.webp"));
    EXPECT_TRUE(box->textInteractionFlags() & Qt::TextSelectableByMouse);
}

// The results are revealed in the list's order, so the alert names the first row's result and lists
// every result it counts, each once; a result whose file left the list comes last.
TEST(RunResultsRow, ResultsAreRevealedAndCountedInTheListsOrder) {
    ResultsFixture f;
    f.services.fileManager.answers = false;
    const auto folder = test::makeTempFolder();
    QStringList sources;
    for (int index = 0; index < 8; ++index)
        sources << test::toQString(test::makeImage(
            folder / QStringLiteral("IMG_%1.png").arg(index, 4, 10, QChar(u'0')).toStdString()));
    f.app->addFiles(sources);
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.app->fileQueue().files().size() == 8; }, 10000));
    RunState& run = f.app->runState();
    // Finished last to first, as a run's files may; the last one's result a numbered name.
    QStringList expected;
    const auto& files = f.app->fileQueue().files();
    // The name up to its first dot gets the new ending, so IMG_0000.png becomes
    // /out/IMG_0000-3.webp.
    for (const InputFile& file : files)
        expected << QStringLiteral("/out/") + file.displayName.section(u'.', 0, 0) +
                        QStringLiteral("-3.webp");
    // The test compares before it decrements, so the unsigned index runs from 7 to 0 without
    // wrapping. Applying the states backwards shows that the order revealed comes from the list
    // and not from when files finished.
    for (std::size_t index = files.size(); index-- > 0;)
        run.apply(ExecutionEvent::fileStateChanged(
            files[index].id, RunFileState::completed(5, expected[static_cast<qsizetype>(index)])));
    // This id belongs to no queued file, so its result has no place in the list and is expected at
    // the end.
    run.apply(
        ExecutionEvent::fileStateChanged(QUuid::createUuid(), RunFileState::completed(5, "/out/gone.webp")));
    expected << QStringLiteral("/out/gone.webp");
    f.row->setSummary(savedWithFailures());

    QTest::mouseClick(f.row->findChild<QPushButton*>("showResults"), Qt::LeftButton);
    ASSERT_EQ(f.services.fileManager.revealed.size(), 1u);
    EXPECT_EQ(f.services.fileManager.revealed[0], expected);
    QDialog* alert = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (alert = test::shownDialog(f.window, "noFileManagerAlert")); }));
    auto* box = qobject_cast<QMessageBox*>(alert);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(
        box->text(),
        QStringLiteral("No file manager could be opened to show \u201CIMG_0000-3.webp\u201D and 8 more."));
    // Of the nine paths the first five are listed, then an ellipsis. mid() returns a copy, so
    // appending leaves the expected list as it was.
    EXPECT_EQ(box->informativeText(), (expected.mid(0, 5) << QStringLiteral("\u2026")).join(u'\n'));
}

// Where the folders open in place of a file manager, the alert names only the results of a folder that
// did not open, its count those it lists; when every folder opened there is none.
TEST(RunResultsRow, TheAlertNamesOnlyTheResultsOfFoldersThatDidNotOpen) {
    const QStringList results{"/out/a/a1.webp", "/out/a/a2.webp", "/out/b/b1.webp", "/out/b/b2.webp",
                              "/out/b/b3.webp"};
    struct Case {
        const char* name;
        QSet<QString> unopenedFolders;
        QString title; // none: no alert
        QStringList listed;
    };
    // With only /out/b failing, mid(2) drops the two results of /out/a and leaves three: b1 is
    // named and 2 more are counted. With both failing, a1 is named and 4 more are counted.
    const Case cases[] = {
        {"every folder opens", {}, {}, {}},
        {"one folder fails",
         {"/out/b"},
         QStringLiteral("No file manager could be opened to show \u201Cb1.webp\u201D and 2 more."),
         results.mid(2)},
        {"every folder fails",
         {"/out/a", "/out/b"},
         QStringLiteral("No file manager could be opened to show \u201Ca1.webp\u201D and 4 more."),
         results},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each case, so that neither file states, recorded reveals nor an open
        // alert carry over.
        ResultsFixture f;
        f.services.fileManager.unopenedFolders = c.unopenedFolders;
        for (const QString& result : results)
            f.app->runState().apply(
                ExecutionEvent::fileStateChanged(QUuid::createUuid(), RunFileState::completed(5, result)));
        f.row->setSummary(savedWithFailures());

        QTest::mouseClick(f.row->findChild<QPushButton*>("showResults"), Qt::LeftButton);
        ASSERT_EQ(f.services.fileManager.revealed.size(), 1u);
        // All five results are requested in every case; the folders that fail affect the alert
        // alone.
        EXPECT_EQ(f.services.fileManager.revealed[0], results);
        QDialog* alert = nullptr;
        // The wait is short because the case without an alert has to sit through all of it.
        const bool shown =
            QTest::qWaitFor([&] { return (alert = test::shownDialog(f.window, "noFileManagerAlert")); }, 200);
        if (c.title.isEmpty()) {
            EXPECT_FALSE(shown);
            continue;
        }
        ASSERT_TRUE(shown);
        auto* box = qobject_cast<QMessageBox*>(alert);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), c.title);
        // Five results are listed in full with no ellipsis, so the shortening starts above five.
        EXPECT_EQ(box->informativeText(), c.listed.join(u'\n'));
    }
}

} // namespace
} // namespace quorvelle
