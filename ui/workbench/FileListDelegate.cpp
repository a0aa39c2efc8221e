/*
 * Paints the cells of the file table and works out how wide their contents want to be. paint draws
 * the style's panel first, then asks the FileListModel for the one value its column needs and
 * draws that on top. The width functions add up the same fonts and spacings the drawing uses, so a
 * change to one side has to be made on the other too. For details, shownDetails picks the wording
 * that fits, and detailsToolTip tells what was cut. Row opacity and spinner phase come from the
 * table, pictures from the thumbnails.
 */
#include "ui/workbench/FileListDelegate.h"

#include "ui/kit/ElidedText.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Style.h"
#include "ui/workbench/FileListModel.h"
#include "ui/workbench/FileListTable.h"
#include "ui/workbench/FileThumbnails.h"
#include "ui/workbench/StyledTextLabel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <cmath>
#include <numbers>

namespace quorvelle::ui {
namespace {

constexpr int statusSymbolSide = 14;
constexpr int nameSpacing = 8;
constexpr int arrowSide = 9;

// The cell's palette: on a selected row the texts take the selection's text colour, so their tones
// fade from that instead, and the status colours keep their contrast with the selection.
QPalette cellPalette(const QStyleOptionViewItem& option) {
    QPalette palette = option.palette;
    if (option.state & QStyle::State_Selected)
        palette.setColor(QPalette::WindowText, option.palette.color(QPalette::HighlightedText));
    return palette;
}

Surface surfaceOf(const QStyleOptionViewItem& option) {
    return option.state & QStyle::State_Selected ? Surface::selection : Surface::window;
}

void drawSymbol(QPainter& painter, const QString& name, Tone tone, const QRect& rect, const QPalette& palette,
                Surface surface) {
    // The icon is made anew in the tone's colour at each call, so it follows the palette and the
    // selection.
    symbolIcon(name, toneColour(tone, palette, surface)).paint(&painter, rect);
}

void drawProgressRing(QPainter& painter, const QRectF& rect, double fraction, const QPalette& palette,
                      Surface surface) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Half of the pen's width of 2 falls outside the line it follows, so an inset of 1.5 keeps the
    // whole stroke within the rectangle with half a unit to spare.
    const QRectF ring = rect.adjusted(1.5, 1.5, -1.5, -1.5);
    painter.setPen(QPen(toneColour(Tone::quaternary, palette), 2));
    painter.drawEllipse(ring);
    painter.setPen(QPen(toneColour(Tone::accent, palette, surface), 2, Qt::SolidLine, Qt::FlatCap));
    // Qt measures arcs in sixteenths of a degree, counterclockwise from three o'clock. Starting at
    // 90 degrees puts the start at the top, and the minus sign makes it fill clockwise: a fraction
    // of 0.25 gives -1440, a quarter turn.
    painter.drawArc(ring, 90 * 16, -static_cast<int>(std::lround(fraction * 360 * 16)));
    painter.restore();
}

void drawSpinner(QPainter& painter, const QRectF& rect, double phase, const QPalette& palette,
                 Surface surface) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(toneColour(Tone::secondary, palette, surface), 2, Qt::SolidLine, Qt::RoundCap));
    // The arc covers 270 degrees and leaves a quarter open. A growing phase moves its start
    // clockwise: 0.5 gives -2880, half a turn, and a whole number brings it back to where it
    // began.
    painter.drawArc(rect.adjusted(1.5, 1.5, -1.5, -1.5), static_cast<int>(-phase * 360 * 16), 270 * 16);
    painter.restore();
}

// The thumbnail: a picture cut to a rounded square with a hairline border, a type icon fitted
// without either, or a neutral rounded placeholder.
void drawThumbnail(QPainter& painter, const QRect& frame, const FileThumbnails::Picture& picture,
                   const QPalette& palette) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    if (picture.isIcon && !picture.image.isNull()) {
        // An icon is fitted whole into the frame. Dividing by the pixel ratio leaves its
        // proportions alone, and the scaling then sets the final size.
        const QSizeF size = QSizeF(picture.image.size() / ratio).scaled(frame.size(), Qt::KeepAspectRatio);
        const QRectF target(frame.center().x() - size.width() / 2 + 0.5,
                            frame.center().y() - size.height() / 2 + 0.5, size.width(), size.height());
        painter.drawImage(target, picture.image);
        painter.restore();
        return;
    }
    const qreal radius = frame.width() > 30 ? 6 : 4;
    QPainterPath clip;
    clip.addRoundedRect(QRectF(frame), radius, radius);
    painter.setClipPath(clip);
    if (!picture.image.isNull()) {
        // A picture fills the frame and the clip cuts what sticks out: 400×200 in a 32×32 frame is
        // drawn at 64×32, losing about a quarter of its width on either side.
        const QSizeF size = QSizeF(picture.image.size()).scaled(frame.size(), Qt::KeepAspectRatioByExpanding);
        const QRectF target(frame.center().x() - size.width() / 2 + 0.5,
                            frame.center().y() - size.height() / 2 + 0.5, size.width(), size.height());
        painter.drawImage(target, picture.image);
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(toneColour(Tone::quaternary, palette));
        painter.drawRoundedRect(QRectF(frame), 6, 6);
    }
    // The clip has to go before the border is drawn, or its edge would cut into the line. The
    // half-unit inset centres the one-unit pen inside the frame's outermost pixels.
    painter.setClipping(false);
    painter.setPen(QPen(toneColour(Tone::quaternary, palette), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(frame).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter.restore();
}

void drawFileName(QPainter& painter, const FileNameCell& cell, const QRect& rect, const QPalette& palette,
                  Surface surface) {
    const QFont primaryFont = textFont(TextStyle::body);
    const QFontMetrics primary(primaryFont);
    const auto drawName = [&](const QString& name, const QFont& font, Tone tone, const QRect& room) {
        painter.setFont(font);
        painter.setPen(toneColour(tone, palette, surface));
        painter.drawText(room, Qt::AlignLeft | Qt::AlignVCenter,
                         elidedToFit(QFontMetrics(font), name, Qt::ElideMiddle, room.width()));
    };
    // Without an output name there is no arrow, and the input name gets the whole width.
    if (!cell.outputName) {
        drawName(cell.inputName, primaryFont, cell.inputTone, rect);
        return;
    }
    const QFont outputFont = textFont(TextStyle::body, QFont::Medium);
    const int arrowRoom = arrowSide + 2 * nameSpacing;
    const int inputWidth = primary.horizontalAdvance(cell.inputName);
    const int outputWidth = QFontMetrics(outputFont).horizontalAdvance(*cell.outputName);
    // The arrow takes 9 plus 8 on either side, 25 in all. In a cell narrower than that the room is
    // 0 rather than negative.
    const int room = std::max(0, rect.width() - arrowRoom);
    // Two names cut in their middles share the room; a short one keeps its whole width.
    int inputRoom = inputWidth;
    // With a room of 200, widths of 60 and 300 give the input 60; 300 and 60 give it 140; 300 and
    // 300 give it 100. Both can't be under half here, since together they exceed the room.
    if (inputWidth + outputWidth > room) {
        const int half = room / 2;
        inputRoom = inputWidth < half ? inputWidth : outputWidth < half ? room - outputWidth : half;
    }
    const QRect inputRect(rect.left(), rect.top(), inputRoom, rect.height());
    drawName(cell.inputName, primaryFont, cell.inputTone, inputRect);
    // QRect::right() is the last pixel inside the rectangle, so 1 is added to reach the first one
    // after it.
    const QRect arrow(inputRect.right() + 1 + nameSpacing, rect.center().y() - arrowSide / 2, arrowSide,
                      arrowSide);
    drawSymbol(painter, QStringLiteral("arrow.right"), Tone::tertiary, arrow, palette, surface);
    const int outputLeft = arrow.right() + 1 + nameSpacing;
    // The output name takes all that remains up to the cell's edge, which may be more than its
    // text needs. The lower bound of 0 covers a column too narrow to reach it.
    drawName(*cell.outputName, outputFont, Tone::primary,
             QRect(outputLeft, rect.top(), std::max(0, rect.right() + 1 - outputLeft), rect.height()));
}

} // namespace

// A step that is off looks the same as one that skips the file. The return after the switch covers
// a value outside the listed marks.
StepNumberBadge::Style badgeStyleForMark(StepMark mark) {
    switch (mark) {
    case StepMark::runs:
        return StepNumberBadge::Style::runs;
    case StepMark::cannot:
        return StepNumberBadge::Style::cannot;
    case StepMark::skips:
    case StepMark::off:
        return StepNumberBadge::Style::skips;
    }
    return StepNumberBadge::Style::skips;
}

// The table is also the QObject parent, so it deletes this delegate. The thumbnails are held by
// reference and must outlive it.
FileListDelegate::FileListDelegate(FileListTable& table, FileThumbnails& thumbnails)
    : QStyledItemDelegate(&table), m_table(table), m_thumbnails(thumbnails) {}

// A row of n marks has n - 1 gaps: 3 marks take three sides and two gaps. With no marks only the
// padding is left, not a negative gap.
int FileListDelegate::stepMarksWidth(int count, int gap) {
    return count <= 0 ? 2 * padding : 2 * padding + count * StepNumberBadge::side + (count - 1) * gap;
}

// The width at which neither name is cut: it mirrors the layout of drawFileName, including the
// medium weight of the output name, and adds one spare pixel.
int FileListDelegate::fileNameWidth(const FileNameCell& cell) {
    int names = QFontMetrics(textFont(TextStyle::body)).horizontalAdvance(cell.inputName);
    if (cell.outputName)
        names += arrowSide + 2 * nameSpacing +
                 QFontMetrics(textFont(TextStyle::body, QFont::Medium)).horizontalAdvance(*cell.outputName);
    return 2 * padding + thumbnailSide + nameSpacing + names + 1;
}

namespace {

// A shorter wording leaves out part of the whole, and says so as a cut text does.
StyledText shortened(StyledText variant) {
    variant.push_back({QStringLiteral(" …"), Tone::tertiary});
    return variant;
}

} // namespace

// The narrowest width at which the last wording still fits with its ellipsis. A cell with a single
// wording has nothing shorter to fall back on and asks for no minimum, so it returns 0.
int FileListDelegate::leastDetailsWidth(const DetailsCell& cell) {
    if (cell.variants.size() < 2)
        return 0;
    return 2 * padding + 1 + styledTextWidth(shortened(cell.variants.back()));
}

// The width is that of the text alone, without the cell's padding. The first wording is read
// unconditionally, so the list must not be empty.
StyledText FileListDelegate::shownDetails(const DetailsCell& details, int width) {
    const StyledText& whole = details.variants.front();
    if (styledTextWidth(whole) <= width)
        return whole;
    // A sole wording is returned as it is, without the added ellipsis, since no shorter one
    // replaced it.
    if (details.variants.size() == 1)
        return whole;
    // The ellipsis is added before measuring; otherwise a wording could pass the test and then be
    // too wide once marked.
    for (std::size_t index = 1; index < details.variants.size(); ++index)
        if (StyledText variant = shortened(details.variants[index]); styledTextWidth(variant) <= width)
            return variant;
    return shortened(details.variants.back());
}

// The widest of all wordings is taken by measuring them, so the result doesn't depend on their
// order.
int FileListDelegate::detailsWidth(const DetailsCell& cell) {
    int widest = 0;
    for (const StyledText& variant : cell.variants)
        widest = std::max(widest, styledTextWidth(variant));
    return 2 * padding + widest;
}

// Here the width is the whole cell's, padding included, unlike the one shownDetails takes.
QString FileListDelegate::detailsToolTip(const DetailsCell& details, int cellWidth) {
    const StyledText& whole = details.variants.front();
    // Only what is cut needs telling in full; the explanation follows it.
    if (styledTextWidth(whole) <= cellWidth - 2 * padding)
        return details.toolTip;
    const QString text = plainText(whole);
    // A tooltip that merely repeats the cut text is left out, so the same line isn't told twice.
    if (details.toolTip.isEmpty() || details.toolTip == text)
        return text;
    return text + u'\n' + details.toolTip;
}

bool FileListDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                 const QStyleOptionViewItem& option, const QModelIndex& index) {
    const auto* model = qobject_cast<const FileListModel*>(index.model());
    // Only tooltips of the details column are handled here. Other events, columns and models keep
    // the base behaviour.
    if (!event || !view || !model || event->type() != QEvent::ToolTip ||
        index.column() != FileListModel::detailsColumn)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const QString tip = detailsToolTip(model->details(index.row()), option.rect.width());
    if (tip.isEmpty()) {
        // With nothing to tell, a tip left over from another cell is taken away, and the event is
        // passed on as unhandled.
        QToolTip::hideText();
        event->ignore();
        return false;
    }
    // Giving the cell's rectangle makes Qt hide the tip once the pointer leaves that cell.
    QToolTip::showText(event->globalPos(), tip, view->viewport(), option.rect);
    return true;
}

QSize FileListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    return {QStyledItemDelegate::sizeHint(option, index).width(), rowHeight};
}

void FileListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    // The cast needs the index to come from the FileListModel itself. An index of any other model,
    // a proxy included, gets the base class's painting.
    const auto* model = qobject_cast<const FileListModel*>(index.model());
    if (!model)
        return QStyledItemDelegate::paint(painter, option, index);
    const int row = index.row();

    // The row's background and selection, as the style draws them.
    QStyleOptionViewItem background = option;
    // This call also fills in the model's text and icon. Both are cleared because the columns
    // below draw their own content.
    initStyleOption(&background, index);
    background.text.clear();
    background.icon = {};
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &background, painter, widget);

    // From here on each case must leave by break, not return, so that the restore at the end
    // undoes the opacity and any clip. The panel is already drawn, so a faded row keeps its
    // selection at full strength.
    painter->save();
    painter->setOpacity(m_table.rowOpacity(row));
    const QPalette palette = cellPalette(option);
    const Surface surface = surfaceOf(option);
    const QRect cell = option.rect.adjusted(padding, 0, -padding, 0);
    switch (index.column()) {
    case FileListModel::statusColumn: {
        const StatusMark mark = model->statusMark(row);
        // QRect::center() rounds down, and the added 1 makes up for it with an even side: in a
        // cell 14 wide starting at 0 the centre is 6, and 6 - 7 + 1 puts the symbol at 0.
        const QRect symbol(option.rect.center().x() - statusSymbolSide / 2 + 1,
                           option.rect.center().y() - statusSymbolSide / 2 + 1, statusSymbolSide,
                           statusSymbolSide);
        if (mark.indicator == StatusMark::Indicator::symbol)
            drawSymbol(*painter, mark.symbolName, mark.tone, symbol, palette, surface);
        else if (mark.indicator == StatusMark::Indicator::progressRing)
            drawProgressRing(*painter, symbol, mark.fraction, palette, surface);
        else
            drawSpinner(*painter, symbol, m_table.spinnerPhase(), palette, surface);
        break;
    }
    case FileListModel::fileColumn: {
        const FileNameCell name = model->fileName(row);
        const QRect frame(cell.left(), cell.center().y() - thumbnailSide / 2 + 1, thumbnailSide,
                          thumbnailSide);
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        // The picture is asked for in device pixels, rounded up, so a fractional ratio doesn't
        // yield one slightly too small for the frame.
        const auto picture = m_thumbnails.picture(model->fileID(row), name.thumbnailPath,
                                                  static_cast<int>(std::ceil(thumbnailSide * ratio)));
        drawThumbnail(*painter, frame, picture, palette);
        drawFileName(*painter, name, cell.adjusted(thumbnailSide + nameSpacing, 0, 0, 0), palette, surface);
        break;
    }
    case FileListModel::stepsColumn: {
        const auto marks = model->stepMarks(row);
        if (!marks)
            break;
        painter->setClipRect(option.rect);
        // The gaps narrow to fit a narrower column, down to marks side by side; past that the column
        // cuts them.
        const int count = static_cast<int>(marks->size());
        const int side = StepNumberBadge::side;
        // The marks take one side plus count - 1 advances, so the width left after one side is
        // divided among those. The clamp keeps an advance between touching marks and the full gap,
        // and a count of 0 or 1 skips the division.
        const int advance =
            count > 1 ? std::clamp((cell.width() - side) / (count - 1), side, side + markGap) : side;
        int x = cell.left();
        for (int i = 0; i < count; ++i) {
            const QRectF badge(x, cell.center().y() - side / 2.0 + 0.5, side, side);
            StepNumberBadge::paint(*painter, badge, i + 1,
                                   badgeStyleForMark((*marks)[static_cast<std::size_t>(i)]), palette,
                                   surface);
            x += advance;
            // Marks that would start beyond the column's right edge can't be seen, so the loop
            // ends there.
            if (x > option.rect.right())
                break;
        }
        break;
    }
    case FileListModel::detailsColumn: {
        const DetailsCell details = model->details(row);
        // The choice is made for the padded width, the same rectangle the text is then drawn in.
        drawStyledText(*painter, shownDetails(details, cell.width()), cell, palette, Qt::AlignLeft, surface);
        break;
    }
    case FileListModel::sizeColumn: {
        const SizeCell size = model->size(row);
        drawStyledText(*painter, {{size.text, size.tone}}, cell, palette, Qt::AlignRight, surface);
        break;
    }
    case FileListModel::savingsColumn: {
        const SavingsCell savings = model->savings(row);
        drawStyledText(*painter, {{savings.text, savings.tone, savings.weight}}, cell, palette,
                       Qt::AlignRight, surface);
        break;
    }
    default:
        break;
    }
    painter->restore();
}

} // namespace quorvelle::ui
