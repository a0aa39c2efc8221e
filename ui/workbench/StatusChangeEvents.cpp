/*
 * Tells assistive technology when a status text changes. The model's change signal leads to
 * rowsChanged, which narrows the range to the rows in view plus the current one, and then to tell,
 * which sends an event only if the text differs from the last one told. Those texts are kept by
 * file id, so they still match after a file moves to another row.
 */
#include "ui/workbench/StatusChangeEvents.h"

#include "ui/workbench/FileListModel.h"

#include <QAccessible>
#include <QAccessibleTableInterface>
#include <QTableView>
#include <algorithm>

namespace quorvelle::ui {

namespace {

// More rows than any screen shows: past it the texts kept for rows scrolled away are dropped.
constexpr qsizetype keptTexts = 4096;

} // namespace

StatusChangeEvents::StatusChangeEvents(QTableView& table, FileListModel& model)
    : QObject(&table), m_table(table), m_model(model) {
    connect(&model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) {
                // An empty role list is Qt's way of saying that any role may have changed.
                if (topLeft.column() == FileListModel::statusColumn &&
                    (roles.isEmpty() || roles.contains(Qt::AccessibleTextRole)))
                    rowsChanged(topLeft.row(), bottomRight.row());
            });
    connect(&model, &QAbstractItemModel::modelReset, this, [this] { m_told.clear(); });
}

void StatusChangeEvents::rowsChanged(int first, int last) {
    if (!QAccessible::isActive()) {
        // Forgotten while nobody listens, so that a client starting later is not denied a change
        // because its text was remembered from before.
        m_told.clear();
        return;
    }
    const int top = m_table.rowAt(0);
    if (top < 0)
        return;
    int bottom = m_table.rowAt(m_table.viewport()->height() - 1);
    // No row lies under the viewport's last pixel when the rows end above it; the model's last row
    // is then the lowest in view.
    if (bottom < 0)
        bottom = m_model.rowCount() - 1;
    for (int row = std::max(first, top); row <= std::min(last, bottom); ++row)
        tell(row);
    const int current = m_table.currentIndex().row();
    // The current row may be scrolled out of view. Requiring it to lie outside top to bottom keeps
    // it from being handled twice.
    if (current >= first && current <= last && (current < top || current > bottom))
        tell(current);
}

void StatusChangeEvents::tell(int row) {
    const QString text =
        m_model.index(row, FileListModel::statusColumn).data(Qt::AccessibleTextRole).toString();
    const QUuid id = m_model.fileID(row);
    const auto told = m_told.constFind(id);
    if (told != m_told.cend() && *told == text)
        return;
    // Dropping everything costs at most a repeated event for a text already told.
    if (m_told.size() >= keptTexts)
        m_told.clear();
    m_told.insert(id, text);
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(&m_table);
    QAccessibleTableInterface* cells = table ? table->tableInterface() : nullptr;
    QAccessibleInterface* cell = cells ? cells->cellAt(row, FileListModel::statusColumn) : nullptr;
    if (!cell)
        return;
    QAccessibleEvent event(cell, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

} // namespace quorvelle::ui
