/*
 * Serves the table's cells by working them out on each read from the displayed plan, the run's
 * states and progress, the pipeline and the clock. What it stores is the row pointers, their plan
 * serial, a lookup by ID and the faded flags. A plan or queue change goes through refreshRows,
 * which chooses the source and lists the wanted rows, then updateRows, which edits the current
 * rows to match or hands over to resetRows. Run, pipeline and hover signals leave the rows alone
 * and only announce changed cells. m_rows and m_faded must keep the same length, and m_rowOf is
 * current only after rebuildIndex.
 */
#include "ui/workbench/FileListModel.h"

#include "core/plan/PlanExplanations.h"
#include "state/files/FileQueueState.h"
#include "state/focus/DisplayedPlan.h"
#include "state/focus/StepFocusState.h"
#include "state/preview/PreviewState.h"
#include "state/run/RunState.h"
#include "state/steps/PipelineState.h"
#include "ui/kit/Clock.h"
#include "ui/kit/FileManager.h"

#include <QMimeData>
#include <QSet>
#include <QUrl>

namespace quorvelle::ui {

FileListModel::FileListModel(Sources sources, QObject* parent)
    : QAbstractTableModel(parent), m_sources(sources) {
    // Rows follow the plan; of the queue's changes only files leaving it take rows away at once.
    connect(&m_sources.queue, &FileQueueState::filesRemoved, this, &FileListModel::refreshRows);
    connect(&m_sources.preview, &PreviewState::planChanged, this, &FileListModel::refreshRows);
    connect(&m_sources.run, &RunState::frozenPlanChanged, this, &FileListModel::refreshRows);
    connect(&m_sources.run, &RunState::fileRunStateChanged, this, &FileListModel::fileRunStateChanged);
    connect(&m_sources.run, &RunState::fileRunProgressChanged, this, &FileListModel::fileRunProgressChanged);
    // The Steps column is left out because its marks come from the plan and the pipeline, not from
    // the run.
    connect(&m_sources.run, &RunState::fileRunsReplaced, this, [this] {
        emitAllChanged(statusColumn, fileColumn);
        emitAllChanged(detailsColumn, savingsColumn);
    });
    // The status mark is built from the step summary, so it changes with the pipeline too, and so
    // does which files the hovered step dims.
    connect(&m_sources.pipeline, &PipelineState::pipelineChanged, this, [this] {
        emitAllChanged(statusColumn, stepsColumn);
        refreshFaded();
    });
    connect(&m_sources.focus, &StepFocusState::hoveredChanged, this, &FileListModel::refreshFaded);
    refreshRows();
}

FileListModel::~FileListModel() = default;

int FileListModel::rowCount(const QModelIndex& parent) const {
    // A valid parent has no children, which keeps the table flat.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int FileListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columnTotal;
}

// The numbers date from the last rebuildIndex, so while updateRows is still inserting or removing
// rows they can be out of step with m_rows.
std::optional<int> FileListModel::rowOf(const QUuid& fileID) const {
    const auto found = m_rowOf.constFind(fileID);
    return found == m_rowOf.constEnd() ? std::nullopt : std::optional<int>(*found);
}

// Null when the run has no state for the file. The result points at the run's own entry, so use it
// at once rather than keep it.
const RunFileState* FileListModel::runState(int row) const {
    const auto& states = m_sources.run.fileStates();
    const auto found = states.constFind(fileID(row));
    return found == states.constEnd() ? nullptr : &*found;
}

const FileProgress* FileListModel::progress(int row) const {
    const auto& entries = m_sources.run.fileProgress();
    const auto found = entries.constFind(fileID(row));
    return found == entries.constEnd() ? nullptr : &*found;
}

QString FileListModel::stepSummary(int row) const {
    return stepMarksSummary(plannedFile(row), m_sources.pipeline.pipeline().actions).value_or(QString());
}

StatusMark FileListModel::statusMark(int row) const {
    // The namespace is spelled out because the member of the same name would otherwise hide the
    // free function.
    return ui::statusMark(plannedFile(row), runState(row), progress(row), stepSummary(row));
}

FileNameCell FileListModel::fileName(int row) const {
    return fileNameCell(plannedFile(row), runState(row));
}

std::optional<std::vector<StepMark>> FileListModel::stepMarks(int row) const {
    return quorvelle::stepMarks(plannedFile(row), m_sources.pipeline.pipeline().actions);
}

DetailsCell FileListModel::details(int row) const {
    // The current time goes in with each call, so the same row can give a different text on a
    // later read with no signal in between.
    return detailsCell(plannedFile(row), runState(row), progress(row), m_sources.clock.now());
}

SizeCell FileListModel::size(int row) const {
    return sizeCell(plannedFile(row), runState(row));
}

SavingsCell FileListModel::savings(int row) const {
    return savingsCell(plannedFile(row), runState(row));
}

QVariant FileListModel::data(const QModelIndex& index, int role) const {
    // Accessors such as plannedFile index m_rows unchecked, so an index out of range or with a
    // parent has to be stopped here.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const int row = index.row();
    // This role and the faded one are answered before the switch, so they work from a cell in any
    // column.
    if (role == fileIDRole)
        return fileID(row);
    if (role == fadedRole)
        return isFaded(row);
    const bool display = role == Qt::DisplayRole;
    const bool spoken = role == Qt::AccessibleTextRole;
    const bool tip = role == Qt::ToolTipRole;
    switch (index.column()) {
    case statusColumn: {
        // Returning early for other roles spares building the mark for each role a view asks
        // about; the file, details and savings cells do the same.
        if (!spoken && !tip && role != Qt::AccessibleDescriptionRole)
            return {};
        const StatusMark mark = statusMark(row);
        return spoken ? mark.accessibleName : tip ? mark.toolTip : mark.accessibleValue;
    }
    case fileColumn: {
        if (!display && !spoken && !tip)
            return {};
        const FileNameCell cell = fileName(row);
        if (display)
            return cell.outputName ? cell.inputName + QStringLiteral(" → ") + *cell.outputName
                                   : cell.inputName;
        return spoken ? cell.accessibleName : cell.toolTip;
    }
    case stepsColumn:
        return spoken ? QVariant(stepSummary(row)) : QVariant();
    case detailsColumn: {
        if (!display && !spoken && !tip)
            return {};
        const DetailsCell cell = details(row);
        // The first wording stands for the whole cell here, so the cell must have at least one
        // variant.
        const QString shown = plainText(cell.variants.front());
        if (display)
            return shown;
        if (spoken)
            return cell.accessibleName.isEmpty() ? shown : cell.accessibleName;
        return cell.toolTip;
    }
    case sizeColumn:
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return display || spoken ? QVariant(size(row).text) : QVariant();
    case savingsColumn: {
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        if (!display && !spoken && !tip)
            return {};
        const SavingsCell cell = savings(row);
        return tip ? cell.toolTip : cell.text;
    }
    default:
        return {};
    }
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnTotal)
        return {};
    if (role == Qt::AccessibleTextRole && section == statusColumn)
        // The status column has no visible title; assistive technology still reads one.
        return QStringLiteral("Status");
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return {};
    switch (section) {
    case fileColumn:
        return QStringLiteral("File");
    case stepsColumn:
        return QStringLiteral("Steps");
    case detailsColumn:
        return QStringLiteral("Details");
    case sizeColumn:
        return QStringLiteral("Size");
    case savingsColumn:
        return QStringLiteral("Savings");
    default:
        // The status column ends up here for the display role and gets an empty title.
        return QString();
    }
}

Qt::ItemFlags FileListModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Only the name cell of a completed file can start a drag, since mimeData has an output to
    // offer for no other state.
    if (index.column() == fileColumn) {
        const RunFileState* state = runState(index.row());
        if (state && state->kind == RunFileState::Kind::completed)
            flags |= Qt::ItemIsDragEnabled;
    }
    return flags;
}

QStringList FileListModel::mimeTypes() const {
    return {QStringLiteral("text/uri-list")};
}

// Several cells of one row give a single URL: two completed rows passed with six cells each make
// twelve indexes but two URLs. The caller owns the returned object.
QMimeData* FileListModel::mimeData(const QModelIndexList& indexes) const {
    QList<QUrl> urls;
    QSet<int> rows;
    for (const QModelIndex& index : indexes) {
        if (!index.isValid() || rows.contains(index.row()))
            continue;
        rows.insert(index.row());
        const RunFileState* state = runState(index.row());
        if (state && state->kind == RunFileState::Kind::completed)
            urls.append(fileUrlOfKey(state->outputURL));
    }
    if (urls.isEmpty())
        return nullptr;
    auto* mime = new QMimeData;
    mime->setUrls(urls);
    return mime;
}

// A frozen plan wins over the preview, and serial then stays empty, which tells updateRows that
// the preview's own comparison does not apply. The pointers go straight into the plan's file list.
void FileListModel::refreshRows() {
    std::vector<const PlannedFile*> next;
    std::optional<quint64> serial;
    if (const auto& frozen = m_sources.run.frozenPlan()) {
        next.reserve(frozen->files.size());
        for (const PlannedFile& file : frozen->files)
            next.push_back(&file);
    } else {
        // The preview's rows in queue order: a file the plan does not hold yet has no row until the
        // next plan, and a planned file that left the queue has none at once.
        const ExecutionPlan& plan = m_sources.preview.plan();
        serial = m_sources.preview.planSerial();
        const std::vector<InputFile>& queued = m_sources.queue.files();
        // Mostly the plan holds the queue's files in its order; only otherwise is each looked up.
        const bool inQueueOrder =
            plan.files.size() == queued.size() &&
            std::equal(plan.files.begin(), plan.files.end(), queued.begin(),
                       [](const PlannedFile& file, const InputFile& input) { return file.id() == input.id; });
        next.reserve(std::min(plan.files.size(), queued.size()));
        if (inQueueOrder) {
            for (const PlannedFile& file : plan.files)
                next.push_back(&file);
        } else {
            QHash<QUuid, const PlannedFile*> planned;
            planned.reserve(static_cast<qsizetype>(plan.files.size()));
            for (const PlannedFile& file : plan.files)
                planned.insert(file.id(), &file);
            // Walking the queue rather than the plan gives the queue's order. A missing ID yields
            // a null pointer and is skipped: queue A, B, C, D with plan C, A, X gives rows A, C.
            for (const InputFile& input : queued)
                if (const PlannedFile* file = planned.value(input.id))
                    next.push_back(file);
        }
    }
    updateRows(std::move(next), serial);
}

// Works in a fixed order: remove rows that left, check the order of the rest, insert new ones,
// then swap each pointer to the new plan and announce the differences. Until that swap the staying
// rows still point into the old plan, which must therefore be alive.
void FileListModel::updateRows(std::vector<const PlannedFile*> next, std::optional<quint64> serial) {
    // The same rows of the same plan (a run started with the plan shown): nothing to do.
    if (next == m_rows) {
        // The pointers can be the same while their source is not, as when a run takes over the
        // plan shown; the serial must then follow, because the next update decides by it how to
        // compare.
        m_rowsSerial = serial;
        return;
    }
    // Marks rows inserted by this call, which need no dataChanged because the insertion already
    // announced them.
    std::vector<char> fresh(m_rows.size(), 0);
    const bool sameRows =
        next.size() == m_rows.size() &&
        std::equal(next.begin(), next.end(), m_rows.begin(),
                   [](const PlannedFile* a, const PlannedFile* b) { return a->id() == b->id(); });
    if (!sameRows) {
        QSet<QUuid> nextIDs;
        nextIDs.reserve(static_cast<qsizetype>(next.size()));
        for (const PlannedFile* file : next)
            nextIDs.insert(file->id());
        // Rows that left, bottom up, one contiguous run at a time.
        for (int row = static_cast<int>(m_rows.size()) - 1; row >= 0; --row) {
            if (nextIDs.contains(m_rows[static_cast<std::size_t>(row)]->id()))
                continue;
            const int last = row;
            while (row > 0 && !nextIDs.contains(m_rows[static_cast<std::size_t>(row - 1)]->id()))
                --row;
            beginRemoveRows({}, row, last);
            m_rows.erase(m_rows.begin() + row, m_rows.begin() + last + 1);
            // The flags are erased inside the same begin and end pair, so a view that reads
            // isFaded on the removal finds the matching row.
            m_faded.erase(m_faded.begin() + row, m_faded.begin() + last + 1);
            endRemoveRows();
        }
        // The rows that stay must keep their order (the queue never reorders); otherwise start over.
        std::size_t kept = 0;
        // Counts how many current rows turn up in next in their present order. Rows A, B against
        // B, A, C match only A, so kept is 1 instead of 2 and the model is reset.
        for (const PlannedFile* file : next)
            if (kept < m_rows.size() && m_rows[kept]->id() == file->id())
                ++kept;
        if (kept != m_rows.size()) {
            resetRows(std::move(next), serial);
            return;
        }
        // New rows, one contiguous run at a time.
        fresh.assign(next.size(), 0);
        // Here row walks the current rows and i the wanted ones. With A, D shown and A, B, C, D
        // wanted, A matches, B and C go in as rows 1 to 2, then D matches as row 3. Everything
        // before row already agrees with next, so row equals i at each insertion and fresh can be
        // indexed by either.
        std::size_t row = 0;
        for (std::size_t i = 0; i < next.size();) {
            if (row < m_rows.size() && m_rows[row]->id() == next[i]->id()) {
                ++row;
                ++i;
                continue;
            }
            std::size_t end = i;
            while (end < next.size() && !(row < m_rows.size() && m_rows[row]->id() == next[end]->id()))
                ++end;
            const auto count = end - i;
            beginInsertRows({}, static_cast<int>(row), static_cast<int>(row + count) - 1);
            m_rows.insert(m_rows.begin() + static_cast<std::ptrdiff_t>(row),
                          next.begin() + static_cast<std::ptrdiff_t>(i),
                          next.begin() + static_cast<std::ptrdiff_t>(end));
            m_faded.insert(m_faded.begin() + static_cast<std::ptrdiff_t>(row), count, 0);
            std::fill(fresh.begin() + static_cast<std::ptrdiff_t>(row),
                      fresh.begin() + static_cast<std::ptrdiff_t>(row + count), 1);
            endInsertRows();
            row += count;
            i = end;
        }
    }
    // Every row now points into the new plan; those whose plan changed redraw, in contiguous runs.
    // Rows made from the preview's plan just before this one were compared with it by its
    // compilation; others are compared here.
    const bool compared = serial && m_rowsSerial && *serial == *m_rowsSerial + 1;
    const PlannedFile* planStart = m_sources.preview.plan().files.data();
    const auto isChanged = [&](std::size_t i) {
        if (compared)
            return !m_sources.preview.isUnchangedSincePrevious(static_cast<std::size_t>(next[i] - planStart));
        return !(*m_rows[i] == *next[i]);
    };
    m_rowsSerial = serial;
    int firstChanged = -1;
    // Runs one step past the end so that a run of changes reaching the last row is sent too. With
    // six rows of which 2, 3 and 5 changed, it announces 2 to 3 at i = 4 and 5 to 5 at i = 6.
    for (std::size_t i = 0; i <= m_rows.size(); ++i) {
        // Has to be decided before the pointer is replaced, since isChanged reads the old file
        // through m_rows. Equal pointers skip the comparison, as when only the queue lost files
        // and the plan is the same.
        const bool changed = i < m_rows.size() && !fresh[i] && m_rows[i] != next[i] && isChanged(i);
        if (i < m_rows.size())
            m_rows[i] = next[i];
        if (changed) {
            if (firstChanged < 0)
                firstChanged = static_cast<int>(i);
        } else if (firstChanged >= 0) {
            emit dataChanged(index(firstChanged, 0), index(static_cast<int>(i) - 1, columnTotal - 1));
            firstChanged = -1;
        }
    }
    // The lookup and the flags are brought up to date before rowsRefreshed, so its listeners can
    // rely on rowOf and isFaded.
    rebuildIndex();
    refreshFaded();
    emit rowsRefreshed();
}

// Flags and lookup are replaced inside the reset, so views that read again at its end find them
// matching the rows. refreshFaded waits until afterwards because it emits dataChanged, which has
// no place within a reset.
void FileListModel::resetRows(std::vector<const PlannedFile*> next, std::optional<quint64> serial) {
    beginResetModel();
    m_rows = std::move(next);
    m_rowsSerial = serial;
    m_faded.assign(m_rows.size(), 0);
    rebuildIndex();
    endResetModel();
    refreshFaded();
    emit rowsRefreshed();
}

void FileListModel::rebuildIndex() {
    m_rowOf.clear();
    m_rowOf.reserve(static_cast<qsizetype>(m_rows.size()));
    for (std::size_t row = 0; row < m_rows.size(); ++row)
        m_rowOf.insert(m_rows[row]->id(), static_cast<int>(row));
}

// Recomputes each row's flag and announces only those that flipped, in contiguous runs, with the
// extra last pass flushing a run at the end. When the focus is not on a step, the flags all drop
// to 0. m_faded must already be as long as m_rows.
void FileListModel::refreshFaded() {
    const std::optional<StepFocus> focus = currentFocus(m_sources.focus, m_sources.queue);
    const bool onStep = focus && focus->is<StepFocus::Step>();
    const auto& actions = m_sources.pipeline.pipeline().actions;
    int firstChanged = -1;
    for (std::size_t row = 0; row <= m_rows.size(); ++row) {
        bool changed = false;
        if (row < m_rows.size()) {
            const char faded = onStep && dimsFile(*m_rows[row], focus, actions) ? 1 : 0;
            changed = faded != m_faded[row];
            m_faded[row] = faded;
        }
        if (changed && firstChanged < 0) {
            firstChanged = static_cast<int>(row);
        } else if (!changed && firstChanged >= 0) {
            // Naming the one role tells views that the cells' contents are unchanged.
            emit dataChanged(index(firstChanged, 0), index(static_cast<int>(row) - 1, columnTotal - 1),
                             {fadedRole});
            firstChanged = -1;
        }
    }
}

// An empty roles list is Qt's way of saying that any role may have changed.
void FileListModel::emitRowChanged(int row, int firstColumn, int lastColumn, const QList<int>& roles) {
    emit dataChanged(index(row, firstColumn), index(row, lastColumn), roles);
}

void FileListModel::emitAllChanged(int firstColumn, int lastColumn) {
    // Without rows the last index would be row -1, which is not a valid range to announce.
    if (!m_rows.empty())
        emit dataChanged(index(0, firstColumn), index(rowCount() - 1, lastColumn));
}

void FileListModel::fileRunStateChanged(const QUuid& fileID) {
    // The run may report a file that has no row at present; there is then nothing to redraw.
    const auto row = rowOf(fileID);
    if (!row)
        return;
    // Everything but the step marks follows the run state.
    emitRowChanged(*row, statusColumn, fileColumn);
    emitRowChanged(*row, detailsColumn, savingsColumn);
}

void FileListModel::fileRunProgressChanged(const QUuid& fileID) {
    if (const auto row = rowOf(fileID)) {
        // Only the status mark and the details read the progress. They go out as two signals
        // because one range from first to last would also redraw the name and step cells between
        // them.
        emitRowChanged(*row, statusColumn, statusColumn);
        emitRowChanged(*row, detailsColumn, detailsColumn);
    }
}

} // namespace quorvelle::ui
