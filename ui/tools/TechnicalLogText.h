#pragma once

#include <QPlainTextEdit>
#include <QStringList>

namespace quorvelle::ui {

// The Technical Log's text: brew's output lines, read-only and selectable. A newer log is shown by
// appending its new lines and dropping the ones it let go of, so a selection and the place scrolled
// to stay; while the view is at the end it follows the new lines.
class TechnicalLogText final : public QPlainTextEdit {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TechnicalLogText)

public:
    explicit TechnicalLogText(QWidget* parent = nullptr);

    // `lines` after `droppedBefore` older lines were let go of.
    void showLog(const QStringList& lines, qsizetype droppedBefore);

private:
    void replaceAll(const QStringList& lines, qsizetype droppedBefore);

    // The lines shown: the log's lines from `m_shownStart` on, `m_shownCount` of them; none while the
    // placeholder shows.
    qsizetype m_shownStart = 0;
    qsizetype m_shownCount = 0;
};

} // namespace quorvelle::ui
