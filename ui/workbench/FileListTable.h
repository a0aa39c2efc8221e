#pragma once

#include "ui/kit/UiServices.h"
#include "ui/workbench/FileListModel.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QTableView>
#include <QTimer>
#include <QUuid>
#include <array>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

class QMenu;
class QMimeData;

namespace quorvelle {
class AppSettings;
}

namespace quorvelle::ui {

class FileListDelegate;
class FileThumbnails;
class WindowRegistry;

// A column's width bounds and its width when the table is made, in device-independent pixels.
struct ColumnWidth {
    int minimum;
    int ideal;
    int maximum; // std::numeric_limits<int>::max(): none
};

// The file list: one row per file of the displayed plan, the selection bound to the queue's by file
// id, the Steps column shown by the setting, the context menu, the comparison window on a double-click
// or Space, Delete to remove, hovering a row focusing its file, and finished results dragged out.
// The Steps column is as wide as the marks of every step (their gaps narrowing where the window leaves
// less room); what the other columns leave goes to File up to its names' width, then to Details up to
// its widest wording's, so a name and then a sentence in Details show whole where the window is wide
// enough, and the columns always end at the table's right edge.
class FileListTable final : public QTableView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FileListTable)

public:
    static constexpr int none = std::numeric_limits<int>::max();
    static constexpr std::array<ColumnWidth, FileListModel::columnTotal> columnWidths = {{
        {18, 18, 18},     // status
        {180, 200, none}, // file
        {44, 84, none},   // steps: fitted to the step marks (see stepsColumnWidth)
        {100, 120, none}, // details: up to its widest wording (see fitColumns)
        {60, 64, 72},     // size
        {56, 60, 64},     // savings
    }};
    static constexpr int openedResultsLimit = 10;
    static inline const QString previewWindowID = QStringLiteral("preview");

    struct Sources {
        FileListModel::Sources model;
        AppSettings& settings;
        std::function<bool()> isLocked;      // a run or a tool install under way
        std::function<bool()> isPreviewOpen; // the comparison window is shown
    };

    FileListTable(Sources sources, UiServices services, WindowRegistry& windows, QWidget* parent = nullptr);
    ~FileListTable() override;

    FileListModel& fileListModel() const { return *m_model; }
    FileThumbnails& thumbnails() const { return *m_thumbnails; }

    // The rows a context menu opened at a point of the viewport acts on: the clicked row, or the
    // selection when the clicked row is part of it; none off the rows.
    QSet<QUuid> contextRows(const QPoint& position) const;
    // The menu for those rows, or null for none; the caller owns it.
    QMenu* makeContextMenu(const QSet<QUuid>& rows);
    // The delete command: removes the selected files unless a run or an install is under way.
    void removeSelection();
    // The primary action on rows: selects exactly them and opens the comparison window.
    void openComparison(const QSet<QUuid>& rows);
    // What a drag that starts at a cell offers: the row's completed result, and only from its name
    // cell; an empty item when that file has gone since; null (no drag) for any other cell.
    std::unique_ptr<QMimeData> dragData(const QModelIndex& pressed) const;

    // For the delegate: a row's opacity now (faded rows ease to 0.3), and the spinners' turn (0…1);
    // asking for the turn keeps the spinners turning while any is drawn.
    double rowOpacity(int row) const;
    double spinnerPhase() const;

    // The column's bounds in this table: the Size and Savings columns widen their ideal and maximum to
    // their widest text in the table's font, so a size such as "279 bytes" shows whole on a desktop
    // whose font is wider than the one the widths were chosen for.
    const ColumnWidth& widthBounds(int column) const;
    // A width within the column's bounds.
    int boundedWidth(int column, int width) const;

protected:
    bool viewportEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;

private:
    void applySettingsColumns();
    // What the Steps column takes for the steps' marks: all of them a gap apart, the gaps narrowing
    // to none where the table's width leaves less room.
    int stepsColumnWidth() const;
    void fitColumns();
    // The widths a row's File and Details cells take whole.
    struct CellNeeds {
        int file = 0;
        int details = 0;
        int detailsLeast = 0; // for the shortest wording, which keeps a size change whole
        friend bool operator==(const CellNeeds&, const CellNeeds&) = default;
    };
    // Rows are measured a slice at a time, a few milliseconds each turn of the event loop, so a plan
    // of many rows never holds the window; the columns are fitted again once every row is measured.
    void measureAllRows();
    void remeasure(int first, int last);
    void measureSomeRows();
    CellNeeds widestNeeds() const;
    CellNeeds measured(int row) const;
    // Details' least width for the rows measured so far.
    int detailsLeast() const;
    // File takes the room the other columns leave, never less than its least.
    void fitFileColumn();
    void showHeaderMenu(const QPoint& position);
    void selectionFromQueue();
    void selectionToQueue();
    void hoverRow(std::optional<QUuid> row);
    void fadedRowsChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                          const QList<int>& roles);
    void updateStatusColumn();

    struct Fade {
        double from = 1;
        double to = 1;
        QElapsedTimer started;
    };
    static double opacityOf(const Fade& fade);

    Sources m_sources;
    UiServices m_services;
    WindowRegistry& m_windows;
    FileThumbnails* m_thumbnails;
    FileListModel* m_model;
    FileListDelegate* m_delegate;
    std::array<ColumnWidth, FileListModel::columnTotal> m_columnWidths;
    bool m_syncingSelection = false;
    bool m_fittingColumns = false;
    std::optional<QUuid> m_hovered;
    QHash<QUuid, Fade> m_fades;
    QTimer m_fadeTimer;
    QTimer m_spinTimer;
    QTimer m_refitTimer;
    std::vector<CellNeeds> m_rowNeeds; // by row
    std::vector<char> m_rowMeasured;   // by row: its needs are those of its texts now
    std::size_t m_measureFrom = 0;     // no row before it waits to be measured
    QTimer m_measureTimer;
    CellNeeds m_fittedNeeds; // the widest when the columns were last fitted
    QElapsedTimer m_clock;
    mutable bool m_spinnerDrawn = false;
    QPersistentModelIndex m_pressed;
};

} // namespace quorvelle::ui
