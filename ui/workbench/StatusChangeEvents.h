#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QUuid>

class QTableView;

namespace quorvelle::ui {

class FileListModel;

// Tells assistive tools when a row's status reads differently ("Waiting" becoming "Working, 31%"):
// Qt's item views send only a table-model change, which the AT-SPI bridge drops, so a screen reader
// following the list would hear nothing. Only while accessibility is active, and only for the rows on
// screen and the current row, those a reader can be following: nothing is read or kept for the others.
class StatusChangeEvents final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StatusChangeEvents)

public:
    StatusChangeEvents(QTableView& table, FileListModel& model);

private:
    void rowsChanged(int first, int last);
    void tell(int row);

    QTableView& m_table;
    FileListModel& m_model;
    // The status last told for each row that was on screen.
    QHash<QUuid, QString> m_told;
};

} // namespace quorvelle::ui
