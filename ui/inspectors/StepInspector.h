#pragma once

#include "core/plan/Pipeline.h"

#include <QByteArray>
#include <QWidget>
#include <functional>

namespace quorvelle::ui {

// The settings editor of one step kind. The settings view hands it every new copy of its step and
// the operation that stores edited parameter data.
class StepInspector : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StepInspector)

public:
    using Push = std::function<void(const QByteArray&)>;

    using QWidget::QWidget;

    virtual void setInstance(const ActionInstance& instance) = 0;
};

} // namespace quorvelle::ui
