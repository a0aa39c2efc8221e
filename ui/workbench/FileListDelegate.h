#pragma once

#include "core/plan/StepMark.h"
#include "ui/steps/StepNumberBadge.h"
#include "ui/workbench/DetailsCell.h"
#include "ui/workbench/FileNameCell.h"

#include <QStyledItemDelegate>

namespace quorvelle::ui {

class FileListTable;
class FileThumbnails;

// A file row's badge for what a step does to the file; a turned-off step is drawn as skipped, so the
// numbers stay continuous.
StepNumberBadge::Style badgeStyleForMark(StepMark mark);

// Draws the file list's cells from the model's cell contents: the status mark, the thumbnail and the
// names, the step badges, the details in the widest wording that fits, the size and the savings. A
// row faded by the hovered step is drawn at its current opacity.
class FileListDelegate final : public QStyledItemDelegate {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FileListDelegate)

public:
    static constexpr int rowHeight = 28;
    static constexpr int thumbnailSide = 22;
    static constexpr int padding = 4;
    static constexpr int markGap = 3;

    // The Steps cell's width for that many step marks the gap apart, its padding included.
    static int stepMarksWidth(int count, int gap = markGap);
    // The width a File cell needs for its thumbnail and names whole, and a Details cell for its widest
    // wording, their padding included.
    static int fileNameWidth(const FileNameCell& cell);
    static int detailsWidth(const DetailsCell& cell);
    // The Details text drawn in that much room: the whole wording where it fits; else the widest shorter
    // wording that fits with an ellipsis after it; else the shortest with it, which the drawing cuts.
    static StyledText shownDetails(const DetailsCell& details, int width);
    // The width a Details cell needs for its shortest wording whole, with its ellipsis, padding included;
    // 0 for a cell of one wording, which is cut.
    static int leastDetailsWidth(const DetailsCell& cell);

    // The Details cell's tooltip at that cell width: the whole text first when the cell cuts it (or shows
    // a shorter wording), then its explanation.
    static QString detailsToolTip(const DetailsCell& details, int cellWidth);

    FileListDelegate(FileListTable& table, FileThumbnails& thumbnails);

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    FileListTable& m_table;
    FileThumbnails& m_thumbnails;
};

} // namespace quorvelle::ui
