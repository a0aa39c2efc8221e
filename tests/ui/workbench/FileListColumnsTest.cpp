#include "ScriptedServices.h"
#include "UiTesting.h"
#include "core/steps/ResizeParameters.h"
#include "state/run/RunState.h"
#include "state/settings/AppSettings.h"
#include "state/settings/OnboardingState.h"
#include "state/steps/PipelineState.h"
#include "ui/kit/Motion.h"
#include "ui/mainwindow/MainWindowRegistry.h"
#include "ui/mainwindow/MainWindowView.h"
#include "ui/mainwindow/WindowRegistry.h"
#include "ui/steps/StepNumberBadge.h"
#include "ui/workbench/FileListDelegate.h"
#include "ui/workbench/FileListTable.h"
#include "ui/workbench/StyledTextLabel.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QScrollBar>
#include <QToolTip>
#include <gtest/gtest.h>

namespace quorvelle {
namespace {

namespace fs = std::filesystem;
using ui::FileListModel;

// Every step kind, in the order they are added; a list of N steps takes the first N.
const QStringList stepKinds = {
    "resize-image", "convert-image", "optimize-image", "strip-metadata", "rename",
    "rotate-pages", "compress-pdf",  "pdf-to-text",    "convert-video",  "convert-audio",
};

const QString failure = QStringLiteral("The conversion process exited unexpectedly (status 1).");

// The main window at a width, the Steps column shown, over a resized image, a PDF the resize skips and
// an image whose conversion failed.
class FileListColumnsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::Motion::setReduced(true);
        state->onboarding().setPresented(false);
        state->settings().setShowsStepsColumn(true);
        const fs::path folder = test::makeTempFolder();
        state->addFiles({test::toQString(test::makeImage(folder / "a-photo.png", 640, 480)),
                         test::toQString(test::writeTextPDF(folder / "b-leaflet.pdf", {"One"})),
                         test::toQString(test::makeImage(folder / "c-broken.png", 64, 48))});
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override { ui::Motion::setReduced(false); }

    void useSteps(int count) {
        PipelineState& steps = state->pipelineState();
        steps.setPipeline({});
        for (const QString& kind : stepKinds.mid(0, count))
            steps.addStep("com.harvik.quorvelle.action." + kind);
        // The resize halves the image, so its Details show the size it gets.
        ResizeParameters half;
        half.mode = ResizeMode::percentage;
        Pipeline pipeline = steps.pipeline();
        for (ActionInstance& action : pipeline.actions)
            if (action.definitionID.endsWith("resize-image"))
                action.parameterData = half.encodedData().value();
        steps.setPipeline(pipeline);
        ASSERT_EQ(steps.pipeline().actions.size(), static_cast<std::size_t>(count));
        ASSERT_TRUE(test::waitForSettledPreview(*state));
        const int fileCount = static_cast<int>(state->fileQueue().files().size());
        ASSERT_TRUE(QTest::qWaitFor([&] { return table().model()->rowCount() == fileCount; }));
        const auto& files = state->fileQueue().files();
        const auto broken = std::find_if(files.begin(), files.end(), [](const InputFile& file) {
            return file.displayName == "c-broken.png";
        });
        ASSERT_NE(broken, files.end());
        state->runState().apply(
            ExecutionEvent::fileStateChanged(broken->id, RunFileState::failed(failure, "")));
    }
    ui::FileListTable& table() const { return *window->findChild<ui::FileListTable*>("fileListTable"); }
    int rowNamed(const QString& name) const {
        for (int row = 0; row < table().model()->rowCount(); ++row)
            if (table().fileListModel().plannedFile(row).input.displayName == name)
                return row;
        return -1;
    }
    // The cell's rectangle in the viewport, as far as the viewport shows it.
    QRect shownCell(int row, int column) const {
        const ui::FileListTable& list = table();
        return list.visualRect(list.model()->index(row, column)).intersected(list.viewport()->rect());
    }
    // How far to the right the Steps cell's marks are drawn along the row's middle, from the cell's left
    // edge: where the last pixel unlike the cell's empty top corner is; -1 for none.
    int marksReach(int row) const {
        const ui::FileListTable& list = table();
        const QRect cell = list.visualRect(list.model()->index(row, FileListModel::stepsColumn));
        const QImage shot = list.viewport()->grab(cell).toImage().convertToFormat(QImage::Format_RGB32);
        const QRgb empty = shot.pixel(0, 1);
        int reach = -1;
        for (int x = 0; x < shot.width(); ++x) {
            const QRgb pixel = shot.pixel(x, shot.height() / 2);
            if (std::abs(qRed(pixel) - qRed(empty)) + std::abs(qGreen(pixel) - qGreen(empty)) +
                    std::abs(qBlue(pixel) - qBlue(empty)) >
                60)
                reach = x;
        }
        return reach;
    }
    // The text the Details cell draws at its width.
    QString shownDetails(int row) const {
        const ui::DetailsCell cell = table().fileListModel().details(row);
        const int room =
            shownCell(row, FileListModel::detailsColumn).width() - 2 * ui::FileListDelegate::padding;
        return ui::plainText(ui::shownRuns(ui::FileListDelegate::shownDetails(cell, room), room));
    }
    // What the Details cell's tooltip says when the pointer rests on it, as the view asks for it.
    QString detailsToolTip(int row) const {
        ui::FileListTable& list = table();
        const QPoint at = list.visualRect(list.model()->index(row, FileListModel::detailsColumn)).center();
        QToolTip::hideText();
        QHelpEvent help(QEvent::ToolTip, at, list.viewport()->mapToGlobal(at));
        QApplication::sendEvent(list.viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    }

    std::unique_ptr<AppState> state = test::makeAppState();
    test::ScriptedServices services;
    ui::WindowRegistry windows;
    ui::MainWindowRegistry mainWindows;
    std::unique_ptr<ui::MainWindowView> window =
        std::make_unique<ui::MainWindowView>(*state, services.services(), windows, mainWindows);
};

// Over the widths people run the window at, a maximized one on a 1600 px screen among them: the Steps
// column shows every step's mark whole, and File and Details share the rest, so the image's size
// change always shows whole and, in a wide window, every row's fullest wording: the skip reason, the
// page count and the failure sentence.
TEST_F(FileListColumnsTest, EveryStepMarkAndTheDetailsShowWholeAtEveryWidth) {
    for (const int width : {900, 1366, 1600}) {
        window->resize(width, 900);
        for (const int steps : {1, 5, 10}) {
            SCOPED_TRACE(QString("%1 px, %2 steps").arg(width).arg(steps).toStdString());
            useSteps(steps);
            QCoreApplication::processEvents();
            ui::FileListTable& list = table();
            EXPECT_EQ(list.horizontalScrollBar()->maximum(), 0) << "nothing out of sight to the side";
            for (int row = 0; row < list.model()->rowCount(); ++row) {
                // All of the cell in view, its marks drawn as far as every mark needs side by side, and
                // none cut at the cell's edge.
                const QRect marks = list.visualRect(list.model()->index(row, FileListModel::stepsColumn));
                EXPECT_EQ(shownCell(row, FileListModel::stepsColumn), marks);
                const int reach = marksReach(row);
                EXPECT_GE(reach, ui::FileListDelegate::padding + steps * ui::StepNumberBadge::side - 2);
                EXPECT_LT(reach, marks.width() - 2) << "the last mark runs into the edge";
            }
            // The size it gets whole, alone with an ellipsis for the size it had where that does not fit.
            const int photo = rowNamed("a-photo.png");
            EXPECT_TRUE(shownDetails(photo) == QStringLiteral("640×480 → 320×240") ||
                        shownDetails(photo) == QStringLiteral("→ 320×240 …"))
                << shownDetails(photo).toStdString();
            if (width < 1600)
                continue;
            const int leaflet = rowNamed("b-leaflet.pdf");
            EXPECT_EQ(shownDetails(leaflet), steps == 1
                                                 ? QStringLiteral("Resize doesn't support this file type.")
                                                 : QStringLiteral("1 page"));
            EXPECT_EQ(shownDetails(rowNamed("c-broken.png")), failure);
            EXPECT_EQ(shownDetails(photo), QStringLiteral("640×480 → 320×240"));
        }
    }
    table().grab().save(QStringLiteral("file-list-ten-steps.png")); // beside the tests, for review
}

// With the Steps column off, as it is at first: no band where it would be, every column whole and the
// last one ending at the table's right edge, with no scrolling to the side from the window's least
// width up. File takes the room first, up to its longest name, and only then Details up to its widest
// wording.
TEST_F(FileListColumnsTest, WithoutTheStepsColumnEveryColumnShowsWholeAndNamesComeFirst) {
    const QString longName = QStringLiteral("holiday snapshots from the long summer by the sea 2.jpg");
    state->addFiles(
        {test::toQString(test::makeImage(test::makeTempFolder() / longName.toStdString(), 32, 24))});
    state->settings().setShowsStepsColumn(false);
    for (const int width : {900, 1120, 1366, 1600}) {
        window->resize(width, 900);
        for (const int steps : {0, 1, 5, 10}) {
            SCOPED_TRACE(QString("%1 px, %2 steps").arg(width).arg(steps).toStdString());
            useSteps(steps);
            QCoreApplication::processEvents();
            ui::FileListTable& list = table();
            ASSERT_TRUE(list.isColumnHidden(FileListModel::stepsColumn));
            EXPECT_EQ(list.horizontalScrollBar()->maximum(), 0) << "nothing out of sight to the side";
            const QHeaderView& header = *list.horizontalHeader();
            EXPECT_EQ(header.sectionSize(FileListModel::stepsColumn), 0) << "a band where Steps would be";
            EXPECT_EQ(list.columnViewportPosition(FileListModel::detailsColumn),
                      list.columnViewportPosition(FileListModel::fileColumn) +
                          list.columnWidth(FileListModel::fileColumn));
            const int last = FileListModel::savingsColumn;
            EXPECT_EQ(list.columnViewportPosition(last) + list.columnWidth(last), list.viewport()->width())
                << "the last column ends at the table's edge";
            for (const int column : {FileListModel::fileColumn, FileListModel::detailsColumn,
                                     FileListModel::sizeColumn, FileListModel::savingsColumn})
                EXPECT_GE(list.columnWidth(column), list.widthBounds(column).minimum) << column;
            // The widest Savings and Size texts show whole.
            EXPECT_GE(list.columnWidth(FileListModel::savingsColumn),
                      list.widthBounds(FileListModel::savingsColumn).ideal);
            const int named = rowNamed(longName);
            const int nameNeeds = ui::FileListDelegate::fileNameWidth(list.fileListModel().fileName(named));
            int detailsNeeds = 0;
            // Its least, or what its shortest wordings need whole with their ellipses.
            int detailsLeast = list.widthBounds(FileListModel::detailsColumn).minimum;
            for (int row = 0; row < list.model()->rowCount(); ++row) {
                const ui::DetailsCell cell = list.fileListModel().details(row);
                detailsNeeds = std::max(detailsNeeds, ui::FileListDelegate::detailsWidth(cell));
                detailsLeast = std::max(detailsLeast, ui::FileListDelegate::leastDetailsWidth(cell));
            }
            const int details = list.columnWidth(FileListModel::detailsColumn);
            if (list.columnWidth(FileListModel::fileColumn) < nameNeeds) {
                EXPECT_EQ(details, detailsLeast) << "Details wider than its least while a name is cut";
            }
            EXPECT_LE(details, std::max(detailsNeeds, list.widthBounds(FileListModel::detailsColumn).minimum))
                << "Details wider than its widest wording";
            // Until a Rename step gives it a second long name, the long name shows whole in a wide window.
            if (width >= 1366 && steps < 5) {
                EXPECT_GE(list.columnWidth(FileListModel::fileColumn), nameNeeds) << "the long name cut";
            }
        }
    }
}

// At the window's least width, beside a 200-character name, every Details text is drawn whole or says
// that it is not: a cut text and a shorter wording end in an ellipsis, and the cell's tooltip starts
// with the whole text. The size an image gets stays whole.
TEST_F(FileListColumnsTest, AtTheLeastWidthADetailsTextShownInPartEndsInAnEllipsis) {
    const QString longName = QString(196, u'n') + QStringLiteral(".png");
    state->addFiles(
        {test::toQString(test::makeImage(test::makeTempFolder() / longName.toStdString(), 2400, 1600))});
    state->settings().setShowsStepsColumn(false);
    window->resize(900, 700);
    useSteps(1);
    QCoreApplication::processEvents();
    ASSERT_EQ(window->width(), 900);
    const struct {
        QString name;
        QString whole;
        QString kept; // what a shorter wording keeps whole
    } rows[] = {
        {longName, QStringLiteral("2400×1600 → 1200×800"), QStringLiteral("→ 1200×800")},
        {QStringLiteral("a-photo.png"), QStringLiteral("640×480 → 320×240"), QStringLiteral("→ 320×240")},
        {QStringLiteral("b-leaflet.pdf"), QStringLiteral("Resize doesn't support this file type."), {}},
        {QStringLiteral("c-broken.png"), failure, {}},
    };
    int partial = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name.left(20).toStdString());
        const int at = rowNamed(row.name);
        ASSERT_GE(at, 0);
        ASSERT_EQ(ui::plainText(table().fileListModel().details(at).variants.front()), row.whole);
        const QString shown = shownDetails(at);
        if (shown == row.whole)
            continue;
        ++partial;
        EXPECT_TRUE(shown.endsWith(u'…')) << shown.toStdString();
        if (!row.kept.isEmpty()) {
            EXPECT_TRUE(shown.startsWith(row.kept)) << shown.toStdString();
        }
        EXPECT_TRUE(detailsToolTip(at).startsWith(row.whole)) << detailsToolTip(at).toStdString();
    }
    EXPECT_GE(partial, 2) << "the least width shows every text whole";
}

} // namespace
} // namespace quorvelle
