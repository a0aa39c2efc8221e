/*
 * Shows files as table rows, keeps the columns fitted to the viewport and ties the table to shared
 * state: selection, hover, settings and run. Model signals mark rows for measuring, a
 * zero-interval timer measures them in slices, and the columns are then fitted again if the widest
 * needs differ from those last fitted. Selection passes both ways between table and queue, with
 * one flag stopping echoes. Fades and spinners advance by timers that ask for repaints, during
 * which opacity and phase are worked out from running clocks. Measuring must come before fitting,
 * which works from the stored needs.
 */
#include "ui/workbench/FileListTable.h"

#include "core/text/ByteCountText.h"
#include "core/text/PathNames.h"
#include "state/files/FileQueueState.h"
#include "state/focus/StepFocusState.h"
#include "state/run/RunState.h"
#include "state/settings/AppSettings.h"
#include "state/steps/PipelineState.h"
#include "ui/kit/FileManager.h"
#include "ui/kit/Motion.h"
#include "ui/kit/OpeningFailures.h"
#include "ui/mainwindow/WindowRegistry.h"
#include "ui/workbench/FileListDelegate.h"
#include "ui/workbench/FileThumbnails.h"
#include "ui/workbench/StatusChangeEvents.h"

#include <QDrag>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <filesystem>

namespace quorvelle::ui {
namespace {

constexpr double fadedOpacity = 0.3;
constexpr int spinnerTurnMs = 1000;
// About 60 frames a second for fades; the spinners repaint at three times this interval, every 48
// ms, or about 21 pictures a turn.
constexpr int frameMs = 16;

// Raises the ideal and the maximum together and leaves the minimum alone, so minimum ≤ ideal ≤
// maximum still holds and boundedWidth can clamp. If Savings, {56, 60, 64}, needs 70, it becomes
// {56, 70, 70}; if it needs 62, {56, 62, 64}.
std::array<ColumnWidth, FileListModel::columnTotal> fittedColumnWidths(const QFont& font) {
    auto widths = FileListTable::columnWidths;
    auto fit = [&widths](int column, const QFont& textFont, const QStringList& samples) {
        const QFontMetrics metrics(textFont);
        int needed = 0;
        for (const QString& sample : samples)
            needed = std::max(needed, metrics.horizontalAdvance(sample) + 2 * FileListDelegate::padding + 1);
        ColumnWidth& bounds = widths[static_cast<std::size_t>(column)];
        bounds.ideal = std::max(bounds.ideal, needed);
        bounds.maximum = std::max(bounds.maximum, needed);
    };
    // Samples of different magnitudes, because the unit's letters count as well as the digits and
    // the widest text depends on the font.
    fit(FileListModel::sizeColumn, font,
        {byteCountText(999), byteCountText(999'000), byteCountText(999'900'000),
         byteCountText(999'990'000'000)});
    QFont bold = font;
    bold.setWeight(QFont::DemiBold);
    // Savings is fitted twice, its percentage in the heavier weight and its words in the plain
    // one. The second call starts from the bounds the first left, so the wider of the two decides.
    fit(FileListModel::savingsColumn, bold, {QStringLiteral("100.0%")});
    fit(FileListModel::savingsColumn, font, {QStringLiteral("Copied"), QStringLiteral("larger")});
    return widths;
}

} // namespace

// Members are made in the order the header declares them: m_model reads m_sources, not the
// parameter already moved from, and the delegate is handed thumbnails that exist. The body
// measures the rows before the first fit, and sets up the selection's connections before the
// queue's selection is first read.
FileListTable::FileListTable(Sources sources, UiServices services, WindowRegistry& windows, QWidget* parent)
    : QTableView(parent)
    , m_sources(std::move(sources))
    , m_services(services)
    , m_windows(windows)
    , m_thumbnails(new FileThumbnails(decodeThumbnail, this))
    , m_model(new FileListModel(m_sources.model, this))
    , m_delegate(new FileListDelegate(*this, *m_thumbnails))
    , m_columnWidths(fittedColumnWidths(font())) {
    setObjectName(QStringLiteral("fileListTable"));
    setAccessibleName(QStringLiteral("Files"));
    setModel(m_model);
    new StatusChangeEvents(*this, *m_model);
    setItemDelegate(m_delegate);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setAlternatingRowColors(true);
    setShowGrid(false);
    setWordWrap(false);
    setSortingEnabled(false);
    setMouseTracking(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab moves on to the next pane; the arrows move within the list.
    setTabKeyNavigation(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setDefaultDropAction(Qt::CopyAction);
    setContextMenuPolicy(Qt::CustomContextMenu);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(FileListDelegate::rowHeight);

    QHeaderView* header = horizontalHeader();
    header->setSectionsMovable(false);
    header->setHighlightSections(false);
    // One least width for the whole header, so it has to be the smallest, Status's 18; the larger
    // least of each other column is enforced in the sectionResized handler.
    header->setMinimumSectionSize(columnWidths[0].minimum);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    header->setSectionResizeMode(FileListModel::statusColumn, QHeaderView::Fixed);
    // The marks decide the Steps column's width, not a drag.
    header->setSectionResizeMode(FileListModel::stepsColumn, QHeaderView::Fixed);
    for (int column : {FileListModel::fileColumn, FileListModel::detailsColumn, FileListModel::sizeColumn,
                       FileListModel::savingsColumn})
        header->setSectionResizeMode(column, QHeaderView::Interactive);
    connect(header, &QHeaderView::sectionResized, this, [this](int column, int, int width) {
        // A column being hidden goes to no width before it counts as hidden: kept at its least, it would
        // leave a blank band in the row.
        if (width == 0)
            return;
        const int bounded = boundedWidth(column, width);
        // Resizing here sends sectionResized again with the bounded width, and that inner call
        // refits File. With Size's maximum at 72, a drag to 100 is put back to 72, and the second
        // signal then gives File the difference. During fitColumns the flag keeps File from being
        // refitted at each step.
        if (bounded != width && !isColumnHidden(column))
            horizontalHeader()->resizeSection(column, bounded);
        // A column dragged wider or narrower takes its room from File, or gives it to it.
        else if (column != FileListModel::fileColumn && !m_fittingColumns)
            fitFileColumn();
    });
    connect(header, &QWidget::customContextMenuRequested, this, &FileListTable::showHeaderMenu);
    // Every row is measured at once here, without slices, because the fit in applySettingsColumns
    // reads the needs straight away.
    measureAllRows();
    applySettingsColumns();
    connect(&m_sources.settings, &AppSettings::showsStepsColumnChanged, this,
            &FileListTable::applySettingsColumns);
    // Another number of steps changes the width of the marks, which stepsColumnWidth works out
    // anew in the fit.
    connect(&m_sources.model.pipeline, &PipelineState::pipelineChanged, this, &FileListTable::fitColumns);
    // Other rows, names or wordings to make room for: only the changed rows are measured again, and
    // the columns fitted again once per turn of the event loop when the widest of them has changed, so a
    // width the user dragged stays while the run's progress changes the texts.
    m_refitTimer.setSingleShot(true);
    // Zero lets the timer fire once pending events are handled; starting it again before then only
    // restarts it, so a burst of changes ends in one check.
    m_refitTimer.setInterval(0);
    connect(&m_refitTimer, &QTimer::timeout, this, [this] {
        if (widestNeeds() != m_fittedNeeds)
            fitColumns();
    });
    m_measureTimer.setSingleShot(true);
    m_measureTimer.setInterval(0);
    connect(&m_measureTimer, &QTimer::timeout, this, &FileListTable::measureSomeRows);
    connect(m_model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) {
                // m_rowNeeds and m_rowMeasured must keep one entry per model row, in row order.
                // Rows 2 to 4 arriving put three blank entries before the old entry 2; their needs
                // count as zero until they are measured.
                const auto at = static_cast<std::ptrdiff_t>(first);
                const auto count = static_cast<std::size_t>(last - first + 1);
                m_rowNeeds.insert(m_rowNeeds.begin() + at, count, CellNeeds{});
                m_rowMeasured.insert(m_rowMeasured.begin() + at, count, 0);
                remeasure(first, last);
            });
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex&, int first, int last) {
        const auto from = static_cast<std::ptrdiff_t>(first);
        // One past the last removed row, as erase takes a half-open range: rows 2 to 4 erase
        // entries 2 up to but not including 5.
        const auto to = static_cast<std::ptrdiff_t>(last) + 1;
        m_rowNeeds.erase(m_rowNeeds.begin() + from, m_rowNeeds.begin() + to);
        m_rowMeasured.erase(m_rowMeasured.begin() + from, m_rowMeasured.begin() + to);
        // Rows still to measure past the removed ones move down to their place.
        m_measureFrom = std::min(m_measureFrom, static_cast<std::size_t>(first));
        // Nothing new needs measuring, but the widest row may have gone, so only the comparison
        // with the last fit is due.
        m_refitTimer.start();
    });
    // Old row numbers mean nothing after a reset, so every entry starts blank and unmeasured.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        m_rowNeeds.assign(static_cast<std::size_t>(m_model->rowCount()), CellNeeds{});
        m_rowMeasured.assign(m_rowNeeds.size(), 0);
        remeasure(0, m_model->rowCount() - 1);
    });
    connect(m_model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) {
                // Only the File and Details texts are measured, so a range wholly past Details or
                // wholly before File is skipped, as is a change of fading alone. An empty role
                // list, which in Qt means that anything may have changed, does not match and is
                // measured.
                if (topLeft.column() > FileListModel::detailsColumn ||
                    bottomRight.column() < FileListModel::fileColumn ||
                    roles == QList<int>{FileListModel::fadedRole})
                    return;
                remeasure(topLeft.row(), bottomRight.row());
            });

    // The selection is the queue's, by file id, whatever the rows do.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &FileListTable::selectionToQueue);
    connect(&m_sources.model.queue, &FileQueueState::selectionChanged, this,
            &FileListTable::selectionFromQueue);
    // While the flag is set, neither selectionToQueue nor selectionFromQueue does anything. After
    // a reset, rowsRefreshed clears it and reads the selection back from the queue by id, since
    // the row numbers may have changed.
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, [this] { m_syncingSelection = true; });
    connect(m_model, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this] { m_syncingSelection = true; });
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, [this] { m_syncingSelection = false; });
    connect(m_model, &FileListModel::rowsRefreshed, this, [this] {
        m_syncingSelection = false;
        selectionFromQueue();
    });
    // The queue may already hold a selection when the table is made, and no signal would announce
    // it.
    selectionFromQueue();

    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            openComparison({m_model->fileID(index.row())});
    });
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        QMenu* menu = makeContextMenu(contextRows(position));
        if (!menu)
            return;
        // popup returns at once, so the menu has to free itself when it closes; otherwise each one
        // would stay as a child until the table goes.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(viewport()->mapToGlobal(position));
    });

    // A second listener on the same signal: the one above sees to widths, this one to fades, and
    // each filters out what is not its own.
    connect(m_model, &QAbstractItemModel::dataChanged, this, &FileListTable::fadedRowsChanged);
    m_fadeTimer.setInterval(frameMs);
    connect(&m_fadeTimer, &QTimer::timeout, this, [this] {
        // A finished fade can be dropped because rowOpacity then returns the row's plain value,
        // the same as the fade's end. The repaint after the loop also runs on the last tick, so
        // that end value is drawn.
        for (auto fade = m_fades.begin(); fade != m_fades.end();)
            fade = fade->started.elapsed() >= Motion::hoverDurationMs ? m_fades.erase(fade) : std::next(fade);
        if (m_fades.isEmpty())
            m_fadeTimer.stop();
        viewport()->update();
    });
    m_spinTimer.setInterval(frameMs * 3);
    // Single shot: each paint that draws a spinner starts it again, so the turning stops by itself
    // once no spinner is drawn.
    m_spinTimer.setSingleShot(true);
    connect(&m_spinTimer, &QTimer::timeout, this, &FileListTable::updateStatusColumn);
    m_clock.start();

    connect(m_thumbnails, &FileThumbnails::pictureReady, this, [this](const QUuid& id) {
        // Pictures arrive later and by file id; the row may have moved or gone by then, so it is
        // looked up anew.
        if (const auto row = m_model->rowOf(id))
            viewport()->update(visualRect(m_model->index(*row, FileListModel::fileColumn)));
    });
}

// The hover is held in the shared focus state, which would go on showing this file as hovered
// after the table is gone.
FileListTable::~FileListTable() {
    hoverRow(std::nullopt);
}

const ColumnWidth& FileListTable::widthBounds(int column) const {
    return m_columnWidths[static_cast<std::size_t>(column)];
}

int FileListTable::boundedWidth(int column, int width) const {
    // A column number outside the table has no bounds to look up, so its width comes back
    // unchanged.
    if (column < 0 || column >= FileListModel::columnTotal)
        return width;
    const ColumnWidth& bounds = widthBounds(column);
    return std::clamp(width, bounds.minimum, bounds.maximum);
}

// Gives the marks their natural width where there is room and squeezes them down to the gapless
// width where there is not. With a viewport of 700 and the others needing 18 + 180 + 100 + 64 + 60
// = 422, 278 is left: marks natural at 300 and tight at 200 get 278. Relies on m_fittedNeeds
// through detailsLeast, so fitColumns sets that first.
int FileListTable::stepsColumnWidth() const {
    const int count = static_cast<int>(m_sources.model.pipeline.pipeline().actions.size());
    const ColumnWidth& bounds = widthBounds(FileListModel::stepsColumn);
    const int natural = std::max(bounds.minimum, FileListDelegate::stepMarksWidth(count));
    const int tight = std::max(bounds.minimum, FileListDelegate::stepMarksWidth(count, 0));
    // The room the table leaves once every other column has its least.
    const QHeaderView& header = *horizontalHeader();
    int others = widthBounds(FileListModel::fileColumn).minimum + detailsLeast();
    for (int column : {FileListModel::statusColumn, FileListModel::sizeColumn, FileListModel::savingsColumn})
        others += header.sectionSize(column);
    return std::clamp(viewport()->width() - others, tight, natural);
}

void FileListTable::fitColumns() {
    // Resizing sections can lead back here, for instance through a viewport resize when a scroll
    // bar comes or goes; the flag makes such an inner call do nothing.
    if (m_fittingColumns)
        return;
    m_fittingColumns = true;
    QHeaderView& header = *horizontalHeader();
    // Must come before stepsColumnWidth and detailsLeast, which both read it, and is what later
    // checks compare against to decide on a refit.
    m_fittedNeeds = widestNeeds();
    const bool showsSteps = !isColumnHidden(FileListModel::stepsColumn);
    if (showsSteps)
        header.resizeSection(FileListModel::stepsColumn, stepsColumnWidth());
    // What the others leave goes to File first, up to what its names need whole, then to Details up to
    // what its widest wording needs, neither below its least; File takes what is left over.
    int spare = viewport()->width();
    for (int column : {FileListModel::statusColumn, FileListModel::sizeColumn, FileListModel::savingsColumn})
        spare -= header.sectionSize(column);
    if (showsSteps)
        spare -= header.sectionSize(FileListModel::stepsColumn);
    const int fileLeast = widthBounds(FileListModel::fileColumn).minimum;
    // With 608 to spare, names needing 300, and Details needing 250 and at least 100: File is held
    // at 300 of the possible 508, Details gets min(308, 250) = 250, and fitFileColumn then gives
    // File the other 358. With only 250 to spare, File stays at 180 and Details at 100, so the row
    // is wider than the viewport.
    const int file = std::clamp(spare - detailsLeast(), fileLeast, std::max(fileLeast, m_fittedNeeds.file));
    const int details = std::min(spare - file, m_fittedNeeds.details);
    header.resizeSection(FileListModel::detailsColumn, boundedWidth(FileListModel::detailsColumn, details));
    fitFileColumn();
    m_fittingColumns = false;
}

void FileListTable::measureAllRows() {
    m_rowNeeds.resize(static_cast<std::size_t>(m_model->rowCount()));
    m_rowMeasured.assign(m_rowNeeds.size(), 1);
    // Past the end means that no row is waiting.
    m_measureFrom = m_rowNeeds.size();
    for (int row = 0; row < m_model->rowCount(); ++row)
        m_rowNeeds[static_cast<std::size_t>(row)] = measured(row);
}

// Marks the rows as out of date but keeps their old needs until they are measured, so the widest
// values do not dip in between. An empty model passes 0 and -1 and returns at once.
void FileListTable::remeasure(int first, int last) {
    if (first > last || first < 0)
        return;
    const auto end = std::min(static_cast<std::size_t>(last) + 1, m_rowMeasured.size());
    std::fill(m_rowMeasured.begin() + first, m_rowMeasured.begin() + static_cast<std::ptrdiff_t>(end), 0);
    // Only ever moved down here, so it never skips a row still waiting from an earlier call;
    // measureSomeRows passes over the measured rows in between.
    m_measureFrom = std::min(m_measureFrom, static_cast<std::size_t>(first));
    m_measureTimer.start();
}

// Works for about 8 ms, then leaves the rest to the next turn of the event loop. The clock is read
// before each row that needs measuring, so a slice can run over by the time of one row. The
// columns are compared and fitted only on the pass that reaches the end.
void FileListTable::measureSomeRows() {
    constexpr qint64 sliceNs = 8'000'000;
    QElapsedTimer slice;
    slice.start();
    const std::size_t rows = m_rowMeasured.size();
    for (std::size_t row = m_measureFrom; row < rows; ++row) {
        if (m_rowMeasured[row])
            continue;
        if (slice.nsecsElapsed() > sliceNs) {
            // This row is still unmeasured, so the next slice starts with it.
            m_measureFrom = row;
            m_measureTimer.start();
            return;
        }
        const int at = static_cast<int>(row);
        m_rowNeeds[row] = measured(at);
        m_rowMeasured[row] = 1;
    }
    m_measureFrom = rows;
    // Already a turn of its own: the columns follow in it.
    m_refitTimer.stop();
    if (widestNeeds() != m_fittedNeeds)
        fitColumns();
}

// Each field is widened on its own, so the result may join several rows: {300, 100, 60} and {200,
// 180, 90} give {300, 180, 90}. No rows give zeros, and the column minimums then decide.
FileListTable::CellNeeds FileListTable::widestNeeds() const {
    CellNeeds widest;
    for (const CellNeeds& row : m_rowNeeds)
        widest = {std::max(widest.file, row.file), std::max(widest.details, row.details),
                  std::max(widest.detailsLeast, row.detailsLeast)};
    return widest;
}

FileListTable::CellNeeds FileListTable::measured(int row) const {
    const DetailsCell details = m_model->details(row);
    return {FileListDelegate::fileNameWidth(m_model->fileName(row)), FileListDelegate::detailsWidth(details),
            FileListDelegate::leastDetailsWidth(details)};
}

int FileListTable::detailsLeast() const {
    // A size change's short wording stays whole, taking its room from the others' spare.
    const ColumnWidth& bounds = widthBounds(FileListModel::detailsColumn);
    // A short wording of 80 still gets the minimum of 100, while one of 130 raises the least width
    // to 130.
    return std::clamp(m_fittedNeeds.detailsLeast, bounds.minimum, bounds.maximum);
}

// Sets File from the sizes the others have now, so it must run after them. Its own sectionResized
// causes no further fitting, because the width is already within bounds and the handler leaves
// File out.
void FileListTable::fitFileColumn() {
    QHeaderView& header = *horizontalHeader();
    int others = 0;
    for (int column = 0; column < FileListModel::columnTotal; ++column)
        if (column != FileListModel::fileColumn && !isColumnHidden(column))
            others += header.sectionSize(column);
    header.resizeSection(FileListModel::fileColumn,
                         boundedWidth(FileListModel::fileColumn, viewport()->width() - others));
}

void FileListTable::applySettingsColumns() {
    // A change of the setting makes the columns anew: every width goes back to its ideal or its fit.
    setColumnHidden(FileListModel::stepsColumn, !m_sources.settings.showsStepsColumn());
    // File is passed over because the fit sets it last, from what remains. The ideals of Steps and
    // Details are only a start that fitColumns replaces; Status, Size and Savings keep theirs
    // until dragged.
    for (int column = 0; column < FileListModel::columnTotal; ++column)
        if (column != FileListModel::fileColumn)
            horizontalHeader()->resizeSection(column, widthBounds(column).ideal);
    fitColumns();
}

bool FileListTable::viewportEvent(QEvent* event) {
    const bool handled = QTableView::viewportEvent(event);
    // A wider or narrower table, or a scroll bar come or gone.
    if (event->type() == QEvent::Resize)
        fitColumns();
    return handled;
}

void FileListTable::showHeaderMenu(const QPoint& position) {
    // Only the Steps column can be shown or hidden; the others always stay.
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* steps = menu->addAction(QStringLiteral("&Steps"));
    steps->setCheckable(true);
    steps->setChecked(m_sources.settings.showsStepsColumn());
    // Connected after setChecked, so opening the menu does not write the setting. The toggle
    // changes only the setting; the column follows through showsStepsColumnChanged.
    connect(steps, &QAction::toggled, this, [this](bool shown) {
        FileListColumns columns;
        columns.steps = shown ? FileListColumns::Visibility::visible : FileListColumns::Visibility::hidden;
        m_sources.settings.setFileListColumns(columns);
    });
    menu->popup(horizontalHeader()->mapToGlobal(position));
}

void FileListTable::selectionToQueue() {
    if (m_syncingSelection)
        return;
    QSet<QUuid> ids;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        ids.insert(m_model->fileID(index.row()));
    // If the queue announces this change, selectionFromQueue selects the same rows under the flag,
    // so the two do not call each other without end.
    m_sources.model.queue.setSelection(std::move(ids));
}

// Turns the queue's ids into rows and replaces the table's selection with them. An id without a
// row is left out, and an empty set clears the selection.
void FileListTable::selectionFromQueue() {
    if (m_syncingSelection)
        return;
    const QSet<QUuid>& ids = m_sources.model.queue.selection();
    std::vector<int> rows;
    rows.reserve(static_cast<std::size_t>(ids.size()));
    for (const QUuid& id : ids)
        if (const auto row = m_model->rowOf(id))
            rows.push_back(*row);
    // The set has no order, and the runs below are found only among ascending rows.
    std::ranges::sort(rows);
    QItemSelection selection;
    const int lastColumn = FileListModel::columnTotal - 1;
    // Joins neighbouring rows into one range each: rows 1, 2, 3, 7 become 1–3 and 7–7, so
    // selecting thousands of rows in a block costs a single range.
    for (std::size_t i = 0; i < rows.size();) {
        std::size_t end = i;
        while (end + 1 < rows.size() && rows[end + 1] == rows[end] + 1)
            ++end;
        selection.select(m_model->index(rows[i], 0), m_model->index(rows[end], lastColumn));
        i = end + 1;
    }
    m_syncingSelection = true;
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    m_syncingSelection = false;
}

QSet<QUuid> FileListTable::contextRows(const QPoint& position) const {
    const QModelIndex index = indexAt(position);
    if (!index.isValid())
        return {};
    const QUuid clicked = m_model->fileID(index.row());
    if (!selectionModel()->isRowSelected(index.row(), {}))
        return {clicked};
    QSet<QUuid> rows;
    for (const QModelIndex& selected : selectionModel()->selectedRows())
        rows.insert(m_model->fileID(selected.row()));
    return rows;
}

QMenu* FileListTable::makeContextMenu(const QSet<QUuid>& rows) {
    if (rows.isEmpty())
        return nullptr;
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("fileListContextMenu"));
    QStringList results;
    // Walks the table rather than the set, so the results come in the order shown. The lists are
    // copied into the actions and stay as they were when the menu was made.
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (!rows.contains(m_model->fileID(row)))
            continue;
        const RunFileState* state = m_model->runState(row);
        if (state && state->kind == RunFileState::Kind::completed)
            results << state->outputURL;
    }
    if (!results.isEmpty()) {
        connect(menu->addAction(QStringLiteral("&Show Result in File Manager")), &QAction::triggered, this,
                [this, results] { revealInFileManager(m_services.fileManager, results, *this); });
        connect(menu->addAction(QStringLiteral("&Open Result")), &QAction::triggered, this, [this, results] {
            // Opens at most openedResultsLimit files: of 25 results the first 10, of 3 all three.
            for (const QString& result : results.mid(0, openedResultsLimit))
                m_services.fileManager.open(result);
        });
        menu->addSeparator();
    }
    QStringList sources;
    for (const InputFile& file : m_sources.model.queue.files())
        if (rows.contains(file.id))
            sources << keyText(file.sourceURL);
    connect(menu->addAction(QStringLiteral("Show Ori&ginal in File Manager")), &QAction::triggered, this,
            [this, sources] { revealInFileManager(m_services.fileManager, sources, *this); });
    QAction* remove = menu->addAction(QStringLiteral("&Remove from List"));
    remove->setEnabled(!m_sources.isLocked());
    connect(remove, &QAction::triggered, this, [this, rows] { m_sources.model.queue.removeFiles(rows); });
    return menu;
}

void FileListTable::removeSelection() {
    if (m_sources.isLocked())
        return;
    m_sources.model.queue.removeFiles(m_sources.model.queue.selection());
}

void FileListTable::openComparison(const QSet<QUuid>& rows) {
    if (rows.isEmpty())
        return;
    // Selected first, so the window opens with these rows already the queue's selection.
    m_sources.model.queue.setSelection(rows);
    m_windows.openWindow(previewWindowID);
}

void FileListTable::keyPressEvent(QKeyEvent* event) {
    // Space closes an open comparison even with nothing selected, and otherwise opens it for the
    // selection. With neither, the event is ignored and passes to the parent; the base class never
    // sees a plain Space, which it would use to change the selection.
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        if (m_sources.isPreviewOpen()) {
            m_windows.dismissWindow(previewWindowID);
            return event->accept();
        }
        if (!m_sources.model.queue.selection().isEmpty()) {
            m_windows.openWindow(previewWindowID);
            return event->accept();
        }
        return event->ignore();
    }
    if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) &&
        event->modifiers() == Qt::NoModifier) {
        removeSelection();
        // Accepted even when the list is locked and nothing was removed, so the key does not
        // travel on to a parent.
        return event->accept();
    }
    QTableView::keyPressEvent(event);
}

// Turns the old file's hover off before the new one's on, so this table holds at most one. Moves
// within the same row end at the comparison and do not touch the focus state.
void FileListTable::hoverRow(std::optional<QUuid> row) {
    if (row == m_hovered)
        return;
    if (m_hovered)
        m_sources.model.focus.setHover(StepFocus::file(*m_hovered), false);
    m_hovered = row;
    if (m_hovered)
        m_sources.model.focus.setHover(StepFocus::file(*m_hovered), true);
}

void FileListTable::mouseMoveEvent(QMouseEvent* event) {
    // Only the height counts, so the empty space beside a row's last column still hovers that row;
    // below the last row rowAt gives -1 and the hover is cleared.
    const int row = rowAt(event->position().toPoint().y());
    hoverRow(row >= 0 ? std::optional<QUuid>(m_model->fileID(row)) : std::nullopt);
    QTableView::mouseMoveEvent(event);
}

void FileListTable::mousePressEvent(QMouseEvent* event) {
    // Kept for startDrag, which comes only after the pointer has moved away from the pressed cell.
    // Being persistent, the index follows its row when rows shift and turns invalid when the row
    // is removed.
    m_pressed = indexAt(event->position().toPoint());
    QTableView::mousePressEvent(event);
}

void FileListTable::leaveEvent(QEvent* event) {
    hoverRow(std::nullopt);
    QTableView::leaveEvent(event);
}

std::unique_ptr<QMimeData> FileListTable::dragData(const QModelIndex& pressed) const {
    if (!pressed.isValid() || pressed.model() != m_model || pressed.column() != FileListModel::fileColumn)
        return nullptr;
    // The pressed row's own result, whatever else is selected: a row that has not finished drags
    // nothing, even inside a selection of finished ones.
    std::unique_ptr<QMimeData> mime(m_model->mimeData({pressed}));
    if (!mime)
        return nullptr;
    const QList<QUrl> urls = mime->urls();
    std::error_code error;
    // The overload with an error code does not throw; a path that cannot be checked gives false
    // and counts as gone.
    if (urls.isEmpty() || !std::filesystem::exists(pathFromKeyText(keyOfFileUrl(urls.front())), error))
        return std::make_unique<QMimeData>();
    return mime;
}

void FileListTable::startDrag(Qt::DropActions) {
    std::unique_ptr<QMimeData> mime = dragData(m_pressed);
    if (!mime)
        return;
    auto* drag = new QDrag(this);
    const FileNameCell cell = m_model->fileName(m_pressed.row());
    // The row's picture as the list draws it (the same size, so the one already made).
    const qreal ratio = devicePixelRatioF();
    // Rounded up to whole device pixels: a side of 25 at a ratio of 1.5 is 37.5, so 38 are asked
    // for. The pixmap is then given the same ratio, or it would be shown 1.5 times too large.
    const int side = static_cast<int>(std::ceil(FileListDelegate::thumbnailSide * ratio));
    const FileThumbnails::Picture picture =
        m_thumbnails->picture(m_model->fileID(m_pressed.row()), cell.thumbnailPath, side);
    if (!picture.image.isNull()) {
        QPixmap pixmap = QPixmap::fromImage(picture.image);
        pixmap.setDevicePixelRatio(ratio);
        drag->setPixmap(pixmap);
    }
    // QDrag takes ownership of the data, hence the release; Qt frees the drag object itself.
    drag->setMimeData(mime.release());
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}

void FileListTable::fadedRowsChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                     const QList<int>& roles) {
    if (!roles.contains(FileListModel::fadedRole))
        return;
    if (Motion::isReduced()) {
        // Without running fades, rowOpacity gives each row its end value at once.
        m_fades.clear();
        return;
    }
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        const QUuid id = m_model->fileID(row);
        const double target = m_model->isFaded(row) ? fadedOpacity : 1.0;
        // From where the row is drawn now: the other end, or partway through an earlier fade.
        const auto running = m_fades.constFind(id);
        Fade fade;
        // A row drawn at 0.65 on its way down to 0.3 turns back from 0.65 towards 1.0 without a
        // jump. With no fade running, a target of 1.0 starts at 0.3 and a target of 0.3 at 1.0.
        fade.from =
            running != m_fades.constEnd() ? opacityOf(*running) : (target == 1.0 ? fadedOpacity : 1.0);
        fade.to = target;
        fade.started.start();
        m_fades.insert(id, fade);
    }
    m_fadeTimer.start();
}

double FileListTable::opacityOf(const Fade& fade) {
    // Held at 1 because a paint can come after the duration has passed but before the timer drops
    // the fade. From 1.0 to 0.3, a curve value of 0.5 gives 1.0 - 0.7 × 0.5 = 0.65.
    const double progress =
        std::min(1.0, static_cast<double>(fade.started.elapsed()) / Motion::hoverDurationMs);
    return fade.from + (fade.to - fade.from) * Motion::hoverCurve().valueForProgress(progress);
}

double FileListTable::rowOpacity(int row) const {
    // Fades are kept by file id, so one carries on with its file when rows are inserted or removed
    // above it.
    const auto fade = m_fades.constFind(m_model->fileID(row));
    if (fade != m_fades.constEnd())
        return opacityOf(*fade);
    return m_model->isFaded(row) ? fadedOpacity : 1.0;
}

double FileListTable::spinnerPhase() const {
    // Tells paintEvent that a spinner was drawn in this pass; asking for the phase is the only
    // sign of it.
    m_spinnerDrawn = true;
    if (Motion::isReduced())
        return 0;
    // The remainder keeps the phase from 0 up to but not including 1: at 1250 ms it is 0.25. All
    // spinners share one clock and so turn together.
    return static_cast<double>(m_clock.elapsed() % spinnerTurnMs) / spinnerTurnMs;
}

void FileListTable::paintEvent(QPaintEvent* event) {
    // Cleared before the base class paints the cells, since the flag must speak for this pass
    // alone.
    m_spinnerDrawn = false;
    QTableView::paintEvent(event);
    // A timer already running is left alone: fades repaint every 16 ms, and restarting the 48 ms
    // wait each time would keep it from ever firing while they run.
    if (m_spinnerDrawn && !Motion::isReduced() && !m_spinTimer.isActive())
        m_spinTimer.start();
}

// Repaints only the strip of the Status column, at its place after any sideways scrolling. The
// paint it causes starts the timer again if a spinner is still there.
void FileListTable::updateStatusColumn() {
    const int x = columnViewportPosition(FileListModel::statusColumn);
    viewport()->update(QRect(x, 0, columnWidth(FileListModel::statusColumn), viewport()->height()));
}

} // namespace quorvelle::ui
