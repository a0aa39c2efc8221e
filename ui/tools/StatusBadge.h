#pragma once

#include "state/tools/ToolDisplayState.h"
#include "ui/kit/TintedPanel.h"

class QLabel;

namespace quorvelle::ui {

class Spinner;

// A tool's state as a word on a capsule of its colour, with a spinner while an operation works on it.
class StatusBadge final : public TintedPanel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StatusBadge)

public:
    explicit StatusBadge(QWidget* parent = nullptr);

    void setState(ToolDisplayState::Kind state);
    QString word() const;
    bool isSpinning() const;

private:
    Spinner* m_spinner;
    QLabel* m_word;
};

} // namespace quorvelle::ui
