#pragma once

#include "ui/inspectors/InspectorRow.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QWidget>

namespace quorvelle::ui {

// A toggle lined up with the controls of the labelled rows above it.
class IndentedToggle final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(IndentedToggle)

public:
    IndentedToggle(const QString& title, QWidget* parent = nullptr)
        : QWidget(parent), m_toggle(new QCheckBox(title, this)) {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(InspectorRow::labelWidth() + 8, 0, 0, 0);
        layout->addWidget(m_toggle);
        layout->addStretch(1);
    }

    QCheckBox* toggle() const { return m_toggle; }
    // Shows the value without announcing it as a change.
    void setChecked(bool on) {
        const QSignalBlocker block(m_toggle);
        m_toggle->setChecked(on);
    }

private:
    QCheckBox* m_toggle;
};

} // namespace quorvelle::ui
