/*
 * Breaks a command line into rows itself and hands them to a text edit that no longer wraps. New
 * words, a resize or a font change lead to layOut, which replaces the text when the rows differ.
 * heightForWidth measures the rows for the width it is asked about in a scratch document, and
 * copying walks the rows drawn now to turn their breaks back into the spaces of the line.
 */
#include "ui/steps/CommandLineText.h"

#include <QEvent>
#include <QMimeData>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cmath>

namespace quorvelle::ui {

namespace {

QString joinedRows(const QList<CommandRow>& rows) {
    QStringList texts;
    for (const CommandRow& row : rows)
        texts << row.text;
    return texts.join(QLatin1Char('\n'));
}

// The length of the longest start of `text` that fits, cut between graphemes; at least one grapheme, so
// every row holds something however narrow it is.
qsizetype fittingLength(const QString& text, const QFontMetricsF& metrics, qreal width) {
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype fitting = 0;
    for (qsizetype cut = graphemes.toNextBoundary(); cut > 0; cut = graphemes.toNextBoundary()) {
        if (fitting > 0 && metrics.horizontalAdvance(text.left(cut)) > width)
            break;
        fitting = cut;
    }
    return fitting;
}

} // namespace

QList<CommandRow> commandRows(const QStringList& words, const QFontMetricsF& metrics, qreal width) {
    const auto fits = [&](const QString& text) { return metrics.horizontalAdvance(text) <= width; };
    QList<CommandRow> rows;
    QString row;
    for (const QString& word : words) {
        if (!row.isEmpty()) {
            QString longer = row + QLatin1Char(' ') + word;
            if (fits(longer)) {
                row = std::move(longer);
                continue;
            }
            rows.append({row, false});
        }
        row = word;
        // A word too wide for a row is cut into full pieces, and what is left stays open so that
        // the next word can still join it. With room for four equal characters, "ab" and "cdefghi"
        // become "ab", "cdef" (breaksWord) and "ghi".
        while (!fits(row)) {
            const qsizetype cut = fittingLength(row, metrics, width);
            // A lone grapheme wider than the row can't be cut further. Without this stop it would
            // be marked as broken and followed by an empty row.
            if (cut >= row.size())
                break;
            rows.append({row.left(cut), true});
            row.remove(0, cut);
        }
    }
    // Appended even when there are no words, so the result holds at least one row.
    rows.append({row, false});
    return rows;
}

CommandLineText::CommandLineText(QWidget* parent) : WrappedText(parent) {
    // The rows are broken here, between the words; the text edit only draws them.
    setLineWrapMode(QTextEdit::NoWrap);
    setSelectable(true);
}

void CommandLineText::setWords(const QStringList& words) {
    if (words == m_words)
        return;
    m_words = words;
    layOut();
}

QList<CommandRow> CommandLineText::rowsFor(int width) const {
    const QMargins margins = contentsMargins();
    // One pixel stays free for the text cursor, so a full row never scrolls the text sideways.
    const int rowWidth = std::max(1, width - margins.left() - margins.right() - cursorWidth());
    return commandRows(m_words, QFontMetricsF(document()->defaultFont()), rowWidth);
}

void CommandLineText::layOut() {
    QList<CommandRow> rows = rowsFor(width());
    // A resize that moves no break leaves the text alone.
    if (rows == m_rows)
        return;
    m_rows = std::move(rows);
    setText(joinedRows(m_rows));
    updateGeometry();
}

int CommandLineText::heightForWidth(int width) const {
    QTextDocument measured;
    // Font and document margin must match the real document, or the height would not fit what is
    // drawn.
    measured.setDefaultFont(document()->defaultFont());
    measured.setDocumentMargin(document()->documentMargin());
    measured.setPlainText(joinedRows(rowsFor(width)));
    const QMargins margins = contentsMargins();
    return static_cast<int>(std::ceil(measured.size().height())) + margins.top() + margins.bottom();
}

QMimeData* CommandLineText::createMimeDataFromSelection() const {
    const QTextCursor cursor = textCursor();
    const qsizetype start = cursor.selectionStart();
    const qsizetype end = cursor.selectionEnd();
    // Positions count the rows' characters and one for each break between two rows.
    QString copied;
    qsizetype position = 0;
    for (qsizetype index = 0; index < m_rows.size(); ++index) {
        // With the rows "git add" and "file", a selection from 4 to 10 takes "add" from the first
        // row, a space for the break at 7, and "fi" from the second, which starts at 8.
        const CommandRow& row = m_rows[index];
        const qsizetype from = std::clamp(start - position, qsizetype(0), row.text.size());
        const qsizetype to = std::clamp(end - position, qsizetype(0), row.text.size());
        copied += row.text.mid(from, to - from);
        position += row.text.size();
        if (index + 1 < m_rows.size() && !row.breaksWord && start <= position && position < end)
            copied += QLatin1Char(' ');
        ++position;
    }
    auto* data = new QMimeData;
    data->setText(copied);
    return data;
}

void CommandLineText::changeEvent(QEvent* event) {
    WrappedText::changeEvent(event);
    // The rows are measured with the document's font, so the base class handles the event first.
    if (event->type() == QEvent::FontChange)
        layOut();
}

void CommandLineText::resizeEvent(QResizeEvent* event) {
    WrappedText::resizeEvent(event);
    layOut();
}

} // namespace quorvelle::ui
