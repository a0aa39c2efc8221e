#pragma once

#include "ui/library/LibraryModel.h"

#include <QAbstractButton>

namespace quorvelle::ui {

// A filter chip of the Library's left column: the chip's title and, at the right, how many entries it
// holds; the selected one stands on a faint rounded fill. The whole chip takes clicks.
class LibraryChip final : public QAbstractButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LibraryChip)

public:
    LibraryChip(LibraryFilter filter, qsizetype count, QWidget* parent = nullptr);

    const LibraryFilter& filter() const { return m_filter; }
    qsizetype count() const { return m_count; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    LibraryFilter m_filter;
    qsizetype m_count;
    bool m_selected = false;
};

} // namespace quorvelle::ui
