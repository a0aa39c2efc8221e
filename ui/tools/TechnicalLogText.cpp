#include "ui/tools/TechnicalLogText.h"

#include <QScrollBar>
#include <QTextCursor>
#include <algorithm>

namespace quorvelle::ui {

TechnicalLogText::TechnicalLogText(QWidget* parent) : QPlainTextEdit(parent) {
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Nothing to undo in a log; the history would only grow with it.
    setUndoRedoEnabled(false);
    replaceAll({}, 0);
}

void TechnicalLogText::showLog(const QStringList& lines, qsizetype droppedBefore) {
    const qsizetype shownEnd = m_shownStart + m_shownCount;
    const qsizetype end = droppedBefore + lines.size();
    // Only a log that went on from the one shown is brought up to date in place.
    if (m_shownCount == 0 || droppedBefore < m_shownStart || droppedBefore > shownEnd || end < shownEnd)
        return replaceAll(lines, droppedBefore);
    const qsizetype dropped = droppedBefore - m_shownStart;
    if (dropped == m_shownCount)
        return replaceAll(lines, droppedBefore);
    QScrollBar* bar = verticalScrollBar();
    const bool following = bar->value() == bar->maximum();
    const int place = bar->value();

    QTextCursor cursor(document());
    cursor.beginEditBlock();
    if (end > shownEnd) {
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(u'\n' + lines.sliced(shownEnd - droppedBefore).join(u'\n'));
    }
    if (dropped > 0) {
        cursor.movePosition(QTextCursor::Start);
        cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, int(dropped));
        cursor.removeSelectedText();
    }
    cursor.endEditBlock();
    m_shownStart = droppedBefore;
    m_shownCount = lines.size();
    // The scroll bar counts lines: the same lines stay in view, or the end when it was followed.
    bar->setValue(following ? bar->maximum() : std::max(0, place - int(dropped)));
}

void TechnicalLogText::replaceAll(const QStringList& lines, qsizetype droppedBefore) {
    setPlainText(lines.isEmpty() ? tr("No operations yet.") : lines.join(u'\n'));
    m_shownStart = droppedBefore;
    m_shownCount = lines.size();
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

} // namespace quorvelle::ui
