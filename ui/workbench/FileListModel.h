#pragma once

#include "core/plan/PlannedFile.h"
#include "core/plan/StepMark.h"
#include "execution/engine/FileProgress.h"
#include "execution/engine/RunFileState.h"
#include "ui/workbench/DetailsCell.h"
#include "ui/workbench/FileNameCell.h"
#include "ui/workbench/SizeAndSavingsCells.h"
#include "ui/workbench/StatusMark.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QUuid>
#include <optional>
#include <vector>

namespace quorvelle {
class FileQueueState;
class PipelineState;
class PreviewState;
class RunState;
class StepFocusState;
} // namespace quorvelle

namespace quorvelle::ui {

class Clock;

// The file list's rows: the displayed plan (the run's frozen plan from its start until a reset, else
// the preview's planned files in queue order). A new plan moves, inserts and removes only the rows
// that changed and redraws only the rows whose plan changed; a file's run state or progress redraws
// only that row's affected cells, so a run never resets the table.
class FileListModel final : public QAbstractTableModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FileListModel)

public:
    enum Column {
        statusColumn,
        fileColumn,
        stepsColumn,
        detailsColumn,
        sizeColumn,
        savingsColumn,
        columnTotal
    };
    enum Role {
        fileIDRole = Qt::UserRole + 1, // QUuid of the row's input
        fadedRole,                     // bool: a hovered step does not run for this file
    };

    struct Sources {
        FileQueueState& queue;
        PreviewState& preview;
        RunState& run;
        PipelineState& pipeline;
        StepFocusState& focus;
        const Clock& clock;
    };

    explicit FileListModel(Sources sources, QObject* parent = nullptr);
    ~FileListModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    // The completed results among the indexes, as file URLs; null when there is none.
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }

    const PlannedFile& plannedFile(int row) const { return *m_rows[static_cast<std::size_t>(row)]; }
    std::optional<int> rowOf(const QUuid& fileID) const;
    QUuid fileID(int row) const { return plannedFile(row).id(); }

    // The cells' contents, for the delegate that draws them.
    const RunFileState* runState(int row) const;
    const FileProgress* progress(int row) const;
    StatusMark statusMark(int row) const;
    FileNameCell fileName(int row) const;
    // One mark per step in pipeline order; nothing while the file is still being read.
    std::optional<std::vector<StepMark>> stepMarks(int row) const;
    QString stepSummary(int row) const;
    DetailsCell details(int row) const;
    SizeCell size(int row) const;
    SavingsCell savings(int row) const;
    bool isFaded(int row) const { return m_faded[static_cast<std::size_t>(row)]; }

signals:
    // After the rows have been brought in line with a new plan or queue (inserted, removed or reset).
    void rowsRefreshed();

private:
    void refreshRows();
    // `serial`: the preview's plan serial when the rows are the preview's, nothing for the run's.
    void resetRows(std::vector<const PlannedFile*> rows, std::optional<quint64> serial);
    void updateRows(std::vector<const PlannedFile*> rows, std::optional<quint64> serial);
    void rebuildIndex();
    void refreshFaded();
    void emitRowChanged(int row, int firstColumn, int lastColumn, const QList<int>& roles = {});
    void emitAllChanged(int firstColumn, int lastColumn);
    void fileRunStateChanged(const QUuid& fileID);
    void fileRunProgressChanged(const QUuid& fileID);

    Sources m_sources;
    // Into the displayed plan, never copies: the preview and the run keep the plan shown so far alive
    // until they have told of a new one, so the rows are compared with it and then point into the new.
    std::vector<const PlannedFile*> m_rows;
    std::optional<quint64> m_rowsSerial; // of the preview's plan the rows point into
    QHash<QUuid, int> m_rowOf;
    std::vector<char> m_faded; // per row
};

} // namespace quorvelle::ui
