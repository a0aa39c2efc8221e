#pragma once

#include "ui/workbench/StyledText.h"

#include <QWidget>

class QLabel;

namespace quorvelle {
class ComparePreview;
}

namespace quorvelle::ui {

class OneLineLabel;
class Spinner;

// One side's description under the canvas: its heading over one line of detail, both kept to one
// line, aligned to its side. Assistive technology reads it as one text, its label.
class CompareFooterColumn final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CompareFooterColumn)

public:
    CompareFooterColumn(QString heading, Qt::Alignment alignment, QWidget* parent = nullptr);

    const QString& heading() const { return m_heading; }
    const StyledText& detail() const { return m_detail; }
    void setDetail(StyledText detail, const QString& spokenLabel);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_heading;
    Qt::Alignment m_alignment;
    StyledText m_detail;
};

// The footer under the canvas: the source's description on the left, the result's with its size
// change on the right, and a status line that says how the result was made or that a new one is on
// its way. Every variable text is the comparison's own.
class CompareFooter final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CompareFooter)

public:
    explicit CompareFooter(ComparePreview& preview, QWidget* parent = nullptr);

    // The result's line: its summary, then " · " and the size change when there is one, the change
    // in green when the result is smaller.
    static StyledText resultDetail(const QString& summary, const QString& comparison, bool isSmaller);
    // "Result, " with the spoken description, then ", " and the size change when there is one.
    static QString resultLabel(const QString& spoken, const QString& comparison);
    static QString originalLabel(const QString& spoken);

    CompareFooterColumn* originalColumn() const { return m_original; }
    CompareFooterColumn* resultColumn() const { return m_result; }
    QWidget* updatingRow() const { return m_updating; }
    OneLineLabel* madeByLine() const { return m_madeBy; }

private:
    void refresh();

    ComparePreview& m_preview;
    CompareFooterColumn* m_original;
    CompareFooterColumn* m_result;
    QWidget* m_updating;
    OneLineLabel* m_madeBy;
};

} // namespace quorvelle::ui
