#include "ui/workbench/FileListTable.h"

#include "ScriptedServices.h"
#include "UiTesting.h"
#include "core/steps/ResizeParameters.h"
#include "core/steps/ResizeStep.h"
#include "core/text/ByteCountText.h"
#include "core/text/PathNames.h"
#include "state/AppState.h"
#include "state/files/FileQueueState.h"
#include "state/focus/StepFocusState.h"
#include "state/preview/PreviewState.h"
#include "state/run/RunState.h"
#include "state/settings/AppSettings.h"
#include "state/steps/PipelineState.h"
#include "ui/kit/Motion.h"
#include "ui/kit/Style.h"
#include "ui/mainwindow/WindowRegistry.h"
#include "ui/workbench/FileListDelegate.h"
#include "ui/workbench/FileThumbnails.h"

#include <QAccessible>
#include <QHeaderView>
#include <QHelpEvent>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <QUrl>
#include <gtest/gtest.h>

namespace quorvelle {
namespace {

namespace fs = std::filesystem;
using ui::FileListDelegate;
using ui::FileListModel;
using ui::FileListTable;

QStringList actionTexts(const QMenu& menu) {
    QStringList texts;
    for (const QAction* action : menu.actions())
        texts << (action->isSeparator() ? QStringLiteral("—") : action->text());
    return texts;
}

// By the name the menu shows.
QAction* actionNamed(const QMenu& menu, const QString& text) {
    for (QAction* action : menu.actions())
        if (test::shownText(*action) == text)
            return action;
    return nullptr;
}

// A real AppState with a folder of small images queued and previewed, and the file list over it in
// a window of its own; the comparison window is declared as the application declares it.
class FileListTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::Motion::setReduced(true);
        windows.declare(
            {FileListTable::previewWindowID, "Preview", QSize(200, 100), [] { return new QWidget; }});
        table = std::make_unique<FileListTable>(
            FileListTable::Sources{{app->fileQueue(), app->previewState(), app->runState(),
                                    app->pipelineState(), app->stepFocusState(), services.clock},
                                   app->settings(),
                                   [this] { return locked || app->isRunOrInstallUnderWay(); },
                                   [this] { return app->isPreviewOpen(); }},
            services.services(), windows);
        table->resize(800, 400);
        table->show();
    }
    void TearDown() override {
        table.reset();
        ui::Motion::setReduced(false);
    }

    void queue(const QStringList& names) {
        folder = test::makeTempFolder() / "batch";
        fs::create_directories(folder);
        QStringList paths;
        for (const QString& name : names)
            paths << test::toQString(test::makeImage(folder / name.toStdString(), 32, 24));
        app->addFiles(paths);
        settle();
    }
    void settle() {
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const FileQueueState& queue = app->fileQueue();
                return queue.activeIngestCount() == 0 && !app->previewState().isComputing() &&
                       !app->previewState().isStale(app->pipelineState().pipeline(), queue.files()) &&
                       model().rowCount() == static_cast<int>(queue.files().size());
            },
            10000));
    }
    FileListModel& model() const { return table->fileListModel(); }
    QUuid id(int row) const { return model().fileID(row); }
    QSet<QUuid> selectedInTable() const {
        QSet<QUuid> ids;
        for (const QModelIndex& index : table->selectionModel()->selectedRows())
            ids.insert(id(index.row()));
        return ids;
    }
    void complete(int row, std::int64_t bytes = 10) {
        const QString result = test::toQString(folder / QString("result-%1.png").arg(row).toStdString());
        app->runState().apply(
            ExecutionEvent::fileStateChanged(id(row), RunFileState::completed(bytes, result)));
    }
    // How far a row's pixels, as painted now, stray from its background: the ink of its cells.
    double inkOf(int row) const {
        const QRect rect = table->visualRect(model().index(row, 0))
                               .united(table->visualRect(model().index(row, FileListModel::columnTotal - 1)));
        const QImage shot = table->viewport()->grab(rect).toImage().convertToFormat(QImage::Format_RGB32);
        const QRgb background = shot.pixel(shot.width() - 1, shot.height() / 2);
        double ink = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QRgb pixel = shot.pixel(x, y);
                ink += std::abs(qRed(pixel) - qRed(background)) +
                       std::abs(qGreen(pixel) - qGreen(background)) +
                       std::abs(qBlue(pixel) - qBlue(background));
            }
        return ink;
    }
    QPoint centreOf(int row, int column) const {
        return table->visualRect(model().index(row, column)).center();
    }

    std::unique_ptr<AppState> app = test::makeAppState();
    test::ScriptedServices services;
    ui::WindowRegistry windows;
    std::unique_ptr<FileListTable> table;
    fs::path folder;
    bool locked = false;
};

TEST_F(FileListTableTest, TheSelectionIsTheQueuesByFileIdAcrossNewPlansAndRemovals) {
    queue({"a.png", "b.png", "c.png", "d.png"});
    table->selectionModel()->select(QItemSelection(model().index(1, 0), model().index(2, 5)),
                                    QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(app->fileQueue().selection(), (QSet<QUuid>{id(1), id(2)}));

    // The queue's selection shows in the table.
    app->fileQueue().setSelection({id(0), id(3)});
    EXPECT_EQ(selectedInTable(), (QSet<QUuid>{id(0), id(3)}));

    // A new plan redraws the rows and keeps the selection; so does removing another file.
    const QUuid first = id(0);
    const QUuid last = id(3);
    app->pipelineState().addStep("com.harvik.quorvelle.action.convert-image");
    settle();
    EXPECT_EQ(selectedInTable(), (QSet<QUuid>{first, last}));
    app->fileQueue().removeFiles({id(1)});
    EXPECT_EQ(selectedInTable(), (QSet<QUuid>{first, last}));
    EXPECT_EQ(app->fileQueue().selection(), (QSet<QUuid>{first, last}));
}

TEST_F(FileListTableTest, TheStepsColumnFollowsTheSettingAndWidthsKeepTheirBounds) {
    QHeaderView& header = *table->horizontalHeader();
    EXPECT_TRUE(table->isColumnHidden(FileListModel::stepsColumn));
    EXPECT_EQ(header.sectionSize(FileListModel::statusColumn), 18);
    // The columns shown, side by side.
    const auto rowWidth = [&] {
        int width = 0;
        for (int column = 0; column < FileListModel::columnTotal; ++column)
            if (!header.isSectionHidden(column))
                width += header.sectionSize(column);
        return width;
    };
    // With no rows Details needs no more than its least, and File takes the room the others leave.
    const auto fillTheRoom = [&] {
        QCoreApplication::processEvents();
        EXPECT_EQ(header.sectionSize(FileListModel::detailsColumn),
                  table->widthBounds(FileListModel::detailsColumn).minimum);
        EXPECT_EQ(rowWidth(), table->viewport()->width());
    };
    fillTheRoom();
    EXPECT_FALSE(header.sectionsMovable());
    // The widest size and saving show whole in the table's font, which is wider than the one the
    // ideal widths were chosen for.
    const int padding = 2 * FileListDelegate::padding;
    const QFontMetrics metrics(table->font());
    const int sizeIdeal = header.sectionSize(FileListModel::sizeColumn);
    EXPECT_GE(sizeIdeal, 64);
    for (const QString& size : {byteCountText(279), byteCountText(999), byteCountText(999'900'000)})
        EXPECT_GE(sizeIdeal, metrics.horizontalAdvance(size) + padding) << size.toStdString();
    EXPECT_GE(header.sectionSize(FileListModel::savingsColumn),
              metrics.horizontalAdvance("Copied") + padding);

    // Dragged widths stay within the column's bounds; File gives or takes the difference.
    header.resizeSection(FileListModel::detailsColumn, 400);
    EXPECT_EQ(header.sectionSize(FileListModel::detailsColumn), 400);
    EXPECT_EQ(rowWidth(), table->viewport()->width());
    header.resizeSection(FileListModel::detailsColumn, 50);
    EXPECT_EQ(header.sectionSize(FileListModel::detailsColumn), 100);
    header.resizeSection(FileListModel::sizeColumn, 10);
    EXPECT_EQ(header.sectionSize(FileListModel::sizeColumn), 60);
    header.resizeSection(FileListModel::sizeColumn, 400);
    EXPECT_EQ(header.sectionSize(FileListModel::sizeColumn),
              table->widthBounds(FileListModel::sizeColumn).maximum);
    // A narrow table keeps File and Details at their least; a wide one gives File the room again.
    table->resize(300, 400);
    QCoreApplication::processEvents();
    EXPECT_GE(header.sectionSize(FileListModel::fileColumn), 180);
    EXPECT_GE(header.sectionSize(FileListModel::detailsColumn), 100);
    table->resize(1200, 400);
    fillTheRoom();

    // The header's menu shows the Steps column, persists it, and the widths go back to their ideals.
    Q_EMIT header.customContextMenuRequested(QPoint(5, 5));
    QMenu* menu = table->findChild<QMenu*>();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(actionTexts(*menu), QStringList{"&Steps"});
    actionNamed(*menu, "Steps")->trigger();
    EXPECT_TRUE(app->settings().showsStepsColumn());
    EXPECT_EQ(app->defaults().boolValue(AppSettings::showsStepsColumnKey), true);
    EXPECT_FALSE(table->isColumnHidden(FileListModel::stepsColumn));
    EXPECT_EQ(header.sectionSize(FileListModel::stepsColumn), 44) << "no steps: the column at its least";
    EXPECT_EQ(header.sectionSize(FileListModel::sizeColumn), sizeIdeal);
    app->settings().setShowsStepsColumn(false);
    EXPECT_TRUE(table->isColumnHidden(FileListModel::stepsColumn));
}

TEST_F(FileListTableTest, TheContextMenuOffersWhatTheRowsAllow) {
    queue({"a.png", "b.png", "c.png"});
    EXPECT_EQ(table->makeContextMenu({}), nullptr);
    EXPECT_TRUE(table->contextRows(QPoint(5, table->viewport()->height() - 2)).isEmpty());

    // Nothing finished: the originals and removal, no divider.
    std::unique_ptr<QMenu> plain(table->makeContextMenu({id(0)}));
    EXPECT_EQ(actionTexts(*plain), (QStringList{"Show Ori&ginal in File Manager", "&Remove from List"}));

    // A finished row adds its result, and the originals are revealed in queue order.
    complete(2);
    std::unique_ptr<QMenu> menu(table->makeContextMenu({id(2), id(0)}));
    EXPECT_EQ(actionTexts(*menu), (QStringList{"&Show Result in File Manager", "&Open Result", "—",
                                               "Show Ori&ginal in File Manager", "&Remove from List"}));
    actionNamed(*menu, "Show Original in File Manager")->trigger();
    ASSERT_EQ(services.fileManager.revealed.size(), 1u);
    EXPECT_EQ(services.fileManager.revealed[0],
              (QStringList{test::toQString(folder / "a.png"), test::toQString(folder / "c.png")}));
    actionNamed(*menu, "Show Result in File Manager")->trigger();
    EXPECT_EQ(services.fileManager.revealed.back(), QStringList{test::toQString(folder / "result-2.png")});

    // Removal is refused while locked, and removes the rows' files otherwise.
    locked = true;
    std::unique_ptr<QMenu> whileLocked(table->makeContextMenu({id(1)}));
    EXPECT_FALSE(actionNamed(*whileLocked, "Remove from List")->isEnabled());
    locked = false;
    std::unique_ptr<QMenu> unlocked(table->makeContextMenu({id(1)}));
    const QUuid removed = id(1);
    actionNamed(*unlocked, "Remove from List")->trigger();
    EXPECT_EQ(app->fileQueue().file(removed), nullptr);

    // The clicked row alone, or the whole selection when the click lands inside it.
    table->selectionModel()->select(QItemSelection(model().index(0, 0), model().index(1, 5)),
                                    QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(table->contextRows(centreOf(1, FileListModel::detailsColumn)), (QSet<QUuid>{id(0), id(1)}));
    table->selectionModel()->select(QItemSelection(model().index(0, 0), model().index(0, 5)),
                                    QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(table->contextRows(centreOf(1, FileListModel::detailsColumn)), QSet<QUuid>{id(1)});
}

TEST_F(FileListTableTest, OpenResultOpensAtMostTen) {
    QStringList names;
    for (int i = 0; i < 12; ++i)
        names << QString("f%1.png").arg(i, 2, 10, QChar('0'));
    queue(names);
    QSet<QUuid> all;
    for (int row = 0; row < 12; ++row) {
        complete(row);
        all.insert(id(row));
    }
    std::unique_ptr<QMenu> menu(table->makeContextMenu(all));
    actionNamed(*menu, "Open Result")->trigger();
    EXPECT_EQ(services.fileManager.opened.size(), 10);
    actionNamed(*menu, "Show Result in File Manager")->trigger();
    EXPECT_EQ(services.fileManager.revealed.back().size(), 12);
}

TEST_F(FileListTableTest, DoubleClickSpaceAndDelete) {
    queue({"a.png", "b.png", "c.png"});
    // (A first click, as a user's pointer has made one before; QTest's very first double-click is lost.)
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, centreOf(1, FileListModel::detailsColumn));
    app->fileQueue().setSelection({id(0), id(1), id(2)});

    // A double-click on one row of a selection selects only that row and opens the comparison.
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, centreOf(1, FileListModel::detailsColumn));
    EXPECT_EQ(app->fileQueue().selection(), QSet<QUuid>{id(1)});
    ASSERT_NE(windows.window(FileListTable::previewWindowID), nullptr);
    EXPECT_TRUE(windows.window(FileListTable::previewWindowID)->isVisible());

    // Space closes it while it is open, even with nothing selected, and opens it for a selection.
    app->setPreviewOpen(true);
    app->fileQueue().setSelection({});
    table->setFocus();
    QTest::keyClick(table.get(), Qt::Key_Space);
    EXPECT_FALSE(windows.window(FileListTable::previewWindowID)->isVisible());
    app->setPreviewOpen(false);
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
    QCoreApplication::sendEvent(table.get(), &space);
    EXPECT_FALSE(space.isAccepted()); // nothing selected, nothing open: passed on
    app->fileQueue().setSelection({id(2)});
    QTest::keyClick(table.get(), Qt::Key_Space);
    EXPECT_TRUE(windows.window(FileListTable::previewWindowID)->isVisible());

    // Delete removes the selected files, except while locked.
    locked = true;
    QTest::keyClick(table.get(), Qt::Key_Delete);
    EXPECT_EQ(app->fileQueue().files().size(), 3u);
    locked = false;
    QTest::keyClick(table.get(), Qt::Key_Delete);
    EXPECT_EQ(app->fileQueue().files().size(), 2u);
    EXPECT_EQ(model().rowCount(), 2);
}

TEST_F(FileListTableTest, HoveringARowFocusesItsFileAndAHoveredStepFadesTheRowsItSkips) {
    queue({"a.png", "b.png"});
    {
        QFile notes(test::toQString(folder / "notes.txt"));
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
        notes.write("hi");
    }
    app->addFiles({test::toQString(folder / "notes.txt")});
    app->pipelineState().addStep("com.harvik.quorvelle.action.resize-image");
    settle();
    StepFocusState& focus = app->stepFocusState();

    QTest::mouseMove(table->viewport(), centreOf(1, FileListModel::detailsColumn));
    EXPECT_EQ(focus.hovered(), StepFocus::file(id(1)));
    QTest::mouseMove(table->viewport(), centreOf(0, FileListModel::sizeColumn));
    EXPECT_EQ(focus.hovered(), StepFocus::file(id(0)));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(table.get(), &leave);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !focus.hovered().has_value(); }, 5000));

    const int notesRow = *model().rowOf(app->fileQueue().files().back().id);
    const double notesInk = inkOf(notesRow);
    const double imageInk = inkOf(0);
    focus.hoverStep(app->pipelineState().pipeline().actions.at(0).id);
    EXPECT_DOUBLE_EQ(table->rowOpacity(notesRow), 0.3);
    EXPECT_DOUBLE_EQ(table->rowOpacity(0), 1.0);
    // And it is drawn so: the faded row's cells keep about a third of their ink, the other row all.
    EXPECT_LT(inkOf(notesRow), notesInk * 0.5);
    EXPECT_GT(inkOf(notesRow), notesInk * 0.15);
    EXPECT_NEAR(inkOf(0), imageInk, imageInk * 0.05);
    focus.hoverStep(std::nullopt);
    EXPECT_DOUBLE_EQ(table->rowOpacity(notesRow), 1.0);
    EXPECT_NEAR(inkOf(notesRow), notesInk, notesInk * 0.05);
}

TEST_F(FileListTableTest, OnlyAFinishedResultIsDraggedOutAndOnlyFromItsNameCell) {
    queue({"a.png", "b.png", "c.png"});
    complete(1);
    test::makeImage(folder / "result-1.png");
    complete(2); // its result is gone by the time of the drag
    table->selectionModel()->select(QItemSelection(model().index(0, 0), model().index(2, 5)),
                                    QItemSelectionModel::ClearAndSelect);

    const auto file = [&](int row) { return model().index(row, FileListModel::fileColumn); };
    const std::unique_ptr<QMimeData> result = table->dragData(file(1));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->urls(), QList<QUrl>{QUrl::fromLocalFile(test::toQString(folder / "result-1.png"))});
    // Not from another cell of the row, and not from an unfinished row inside a finished selection.
    EXPECT_EQ(table->dragData(model().index(1, FileListModel::detailsColumn)), nullptr);
    EXPECT_EQ(table->dragData(file(0)), nullptr);
    // A vanished result offers an empty item, which drops nothing.
    const std::unique_ptr<QMimeData> vanished = table->dragData(file(2));
    ASSERT_NE(vanished, nullptr);
    EXPECT_FALSE(vanished->hasUrls());
    EXPECT_TRUE(vanished->formats().isEmpty());
}

// A result whose name is not UTF-8 is dragged out as its own bytes, percent-encoded.
TEST_F(FileListTableTest, AResultNamedInLatin1IsDraggedOutByItsBytes) {
    queue({"a.png"});
    const fs::path result = folder / "lat\xe9 x.png";
    fs::copy_file(folder / "a.png", result);
    app->runState().apply(
        ExecutionEvent::fileStateChanged(id(0), RunFileState::completed(10, keyText(result))));
    const std::unique_ptr<QMimeData> mime = table->dragData(model().index(0, FileListModel::fileColumn));
    ASSERT_NE(mime, nullptr);
    ASSERT_EQ(mime->urls().size(), 1);
    const QByteArray expected =
        "file://" + QByteArray::fromStdString(folder.native()).toPercentEncoding("/") + "/lat%E9%20x.png";
    EXPECT_EQ(mime->urls().front().toEncoded(), expected);
    EXPECT_EQ(mime->data(QStringLiteral("text/uri-list")).trimmed(), expected);
}

TEST_F(FileListTableTest, TheUntitledStatusHeaderIsReadAsStatus) {
    queue({"a.png"});
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(table.get());
    ASSERT_NE(accessible, nullptr);
    QAccessibleInterface* statusHeader = nullptr;
    for (int i = 0; i < accessible->childCount() && !statusHeader; ++i) {
        QAccessibleInterface* child = accessible->child(i);
        if (child && child->role() == QAccessible::ColumnHeader)
            statusHeader = child;
    }
    ASSERT_NE(statusHeader, nullptr);
    EXPECT_EQ(statusHeader->text(QAccessible::Name), "Status");
    EXPECT_EQ(model().headerData(FileListModel::statusColumn, Qt::Horizontal).toString(), "");
}

TEST_F(FileListTableTest, EveryKindOfRowPaints) {
    queue({"a.png", "b.png", "c.png", "d.png", "e.png"});
    app->settings().setShowsStepsColumn(true);
    app->pipelineState().addStep("com.harvik.quorvelle.action.convert-image");
    settle();
    RunState& run = app->runState();
    run.apply(ExecutionEvent::fileStateChanged(id(0), RunFileState::running()));
    run.apply(ExecutionEvent::fileProgress(id(0), 0.5));
    run.apply(ExecutionEvent::fileStateChanged(id(1), RunFileState::preparing()));
    run.apply(ExecutionEvent::fileStateChanged(id(2), RunFileState::failed("It broke.", "")));
    complete(3, 5);
    const QImage shot = table->grab().toImage();
    EXPECT_FALSE(shot.isNull());
    shot.save(QStringLiteral("file-list.png")); // beside the tests in the build folder, for review
}

// On a selected row the green of a saving and the red of a failure stay readable on the highlight:
// the cell's strongest ink keeps 4.5:1 with it, and is still the tone's own hue, not plain text.
TEST_F(FileListTableTest, ASelectedRowsColouredTextsKeepTheirContrastWithTheHighlight) {
    queue({"a.png", "b.png"});
    complete(0, 10);
    app->runState().apply(ExecutionEvent::fileStateChanged(id(1), RunFileState::failed("No.", "")));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, centreOf(0, FileListModel::fileColumn));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      centreOf(1, FileListModel::fileColumn));
    ASSERT_EQ(selectedInTable(), (QSet<QUuid>{id(0), id(1)}));
    const QColor highlight = table->palette().color(QPalette::Active, QPalette::Highlight);
    struct Cell {
        int row;
        int column;
        bool greenest;
    };
    for (const Cell cell :
         {Cell{0, FileListModel::savingsColumn, true}, Cell{1, FileListModel::detailsColumn, false}}) {
        SCOPED_TRACE(cell.column);
        const QImage shot = table->viewport()
                                ->grab(table->visualRect(model().index(cell.row, cell.column)))
                                .toImage()
                                .convertToFormat(QImage::Format_RGB32);
        QColor strongest = highlight;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (const QColor pixel = shot.pixelColor(x, y);
                    ui::contrastRatio(pixel, highlight) > ui::contrastRatio(strongest, highlight))
                    strongest = pixel;
        EXPECT_GE(ui::contrastRatio(strongest, highlight), ui::readableContrast)
            << strongest.name().toStdString();
        if (cell.greenest)
            EXPECT_GT(strongest.green(), std::max(strongest.red(), strongest.blue()));
        else
            EXPECT_GT(strongest.red(), std::max(strongest.green(), strongest.blue()));
    }
}

// A finished run under a dark palette whose alternate rows are light (qt6ct's "darker"): as drawn, every
// text of every row keeps 4.5:1 with its row, alternate and selected ones included. The strongest ink of
// a cell is its text's own colour.
TEST_F(FileListTableTest, UnderADarkPaletteAFinishedRunReadsOnEveryRow) {
    QPalette dark = table->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        dark.setColor(group, QPalette::Window, QColor(0x42, 0x42, 0x42));
        dark.setColor(group, QPalette::Base, QColor(0x2b, 0x2b, 0x2b));
        dark.setColor(group, QPalette::AlternateBase, QColor(0x6e, 0x6e, 0x6e));
        dark.setColor(group, QPalette::WindowText, QColor(0xf0, 0xf0, 0xf0));
        dark.setColor(group, QPalette::Text, QColor(0xf0, 0xf0, 0xf0));
        dark.setColor(group, QPalette::Highlight, QColor(0x30, 0x8c, 0xc6));
        dark.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    table->setPalette(dark);
    queue({"a.png", "b.png", "c.png", "d.png", "e.png"});
    complete(0, 10);
    app->runState().apply(ExecutionEvent::fileStateChanged(id(1), RunFileState::failed("It broke.", "")));
    complete(3, 10);
    app->runState().apply(ExecutionEvent::fileStateChanged(id(4), RunFileState::failed("It broke.", "")));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, centreOf(2, FileListModel::fileColumn));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      centreOf(4, FileListModel::fileColumn));
    ASSERT_EQ(selectedInTable(), (QSet<QUuid>{id(2), id(4)}));
    table->grab().save(QStringLiteral("file-list-dark.png")); // beside the tests in the build folder

    const struct {
        int row;
        int column;
        const char* what;
    } cells[] = {
        {0, FileListModel::savingsColumn, "a saving, on a row"},
        {1, FileListModel::detailsColumn, "a failure, on an alternate row"},
        {2, FileListModel::detailsColumn, "the facts, on a selected row"},
        {2, FileListModel::fileColumn, "the name, on a selected row"},
        {3, FileListModel::savingsColumn, "a saving, on an alternate row"},
        {3, FileListModel::sizeColumn, "a size, on an alternate row"},
        {4, FileListModel::detailsColumn, "a failure, on a selected row"},
    };
    for (const auto& cell : cells) {
        SCOPED_TRACE(cell.what);
        QRect rect = table->visualRect(model().index(cell.row, cell.column));
        if (cell.column == FileListModel::fileColumn) // the names, past the thumbnail
            rect.setLeft(rect.left() + FileListDelegate::padding + FileListDelegate::thumbnailSide + 4);
        const QImage shot = table->viewport()->grab(rect).toImage().convertToFormat(QImage::Format_RGB32);
        const QColor background = shot.pixelColor(1, 1);
        QColor strongest = background;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (const QColor pixel = shot.pixelColor(x, y);
                    ui::contrastRatio(pixel, background) > ui::contrastRatio(strongest, background))
                    strongest = pixel;
        EXPECT_GE(ui::contrastRatio(strongest, background), ui::readableContrast)
            << strongest.name().toStdString() << " on " << background.name().toStdString();
    }
}

// What the tooltip of a cell says when the pointer rests on it, as the view asks for it.
QString toolTipAt(FileListTable& table, const QPoint& at) {
    QToolTip::hideText();
    QHelpEvent help(QEvent::ToolTip, at, table.viewport()->mapToGlobal(at));
    QApplication::sendEvent(table.viewport(), &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

// A Details cell too narrow for its text says the whole text in its tooltip, before its explanation;
// one that shows it whole keeps its explanation alone. The name's tooltip tells the folder.
TEST_F(FileListTableTest, ACutDetailsTextIsWholeInItsTooltipAndTheNameTellsItsFolder) {
    queue({"a.png"});
    ResizeParameters half;
    half.mode = ResizeMode::width;
    half.width = 16;
    app->pipelineState().setPipeline(
        Pipeline{{{QUuid::createUuid(), QString::fromLatin1(ResizeStep::id), true, 1, *half.encodedData()}}});
    settle();
    const QModelIndex details = model().index(0, FileListModel::detailsColumn);
    const QString whole = details.data(Qt::DisplayRole).toString();
    ASSERT_EQ(whole, QStringLiteral("32×24 → 16×12"));
    const QString explanation = details.data(Qt::ToolTipRole).toString();

    QHeaderView& header = *table->horizontalHeader();
    header.resizeSection(FileListModel::detailsColumn, 400);
    EXPECT_EQ(toolTipAt(*table, centreOf(0, FileListModel::detailsColumn)), explanation) << "shown whole";
    header.resizeSection(FileListModel::detailsColumn, 40);
    const QString cut = toolTipAt(*table, centreOf(0, FileListModel::detailsColumn));
    EXPECT_TRUE(cut.startsWith(whole)) << cut.toStdString();
    if (!explanation.isEmpty() && explanation != whole) {
        EXPECT_EQ(cut, whole + u'\n' + explanation);
    }

    const QString name = toolTipAt(*table, centreOf(0, FileListModel::fileColumn));
    EXPECT_TRUE(name.startsWith(QStringLiteral("a.png"))) << name.toStdString();
    EXPECT_TRUE(name.endsWith(u'\n' + test::toQString(folder))) << name.toStdString();
}

// A PDF whose result is its text keeps a picture in its row after the run (its own, or the text's
// icon): never the black frame FFmpeg draws of a text file.
TEST_F(FileListTableTest, AResultWithoutAPictureLeavesTheRowsThumbnailNotBlack) {
    QUORVELLE_REQUIRE_TOOL("pdftotext");
    folder = test::makeTempFolder() / "papers";
    fs::create_directories(folder);
    // Pages enough for a text that FFmpeg takes for a terminal's (a kilobyte or more).
    QStringList pages;
    for (int page = 1; page <= 40; ++page)
        pages << QStringLiteral("Quarterly report, page %1: sales, costs and what comes next").arg(page);
    const fs::path pdf = test::writeTextPDF(folder / "report.pdf", pages);
    app->addFiles({test::toQString(pdf)});
    settle();
    const auto thumbnail = [&] {
        const QRect cell = table->visualRect(model().index(0, FileListModel::fileColumn));
        const QRect frame(cell.left() + FileListDelegate::padding,
                          cell.center().y() - FileListDelegate::thumbnailSide / 2 + 1,
                          FileListDelegate::thumbnailSide, FileListDelegate::thumbnailSide);
        return table->viewport()->grab(frame).toImage().convertToFormat(QImage::Format_RGB32);
    };
    const auto darkShare = [](const QImage& image) {
        int dark = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                dark += qGray(image.pixel(x, y)) < 40;
        return double(dark) / (image.width() * image.height());
    };
    const auto loaded = [&] {
        table->viewport()->repaint();
        return !table->thumbnails().isLoading();
    };
    ASSERT_TRUE(QTest::qWaitFor(loaded, 10000));
    const double before = darkShare(thumbnail());

    const fs::path text = folder / "Quorvelle Output" / "report.txt";
    fs::create_directories(text.parent_path());
    ASSERT_EQ(test::runTool("pdftotext", {test::toQString(pdf), test::toQString(text)}).exitCode, 0);
    app->runState().apply(ExecutionEvent::fileStateChanged(
        id(0),
        RunFileState::completed(static_cast<std::int64_t>(fs::file_size(text)), test::toQString(text))));
    ASSERT_TRUE(QTest::qWaitFor(loaded, 10000));
    QTest::qWait(50);
    ASSERT_TRUE(QTest::qWaitFor(loaded, 10000));
    const QImage after = thumbnail();
    after.save(QStringLiteral("file-list-text-result.png"));
    EXPECT_LT(darkShare(after), 0.5) << "before the run " << before;
}

} // namespace
} // namespace quorvelle
