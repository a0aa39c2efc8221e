#pragma once

#include "ui/kit/UiServices.h"

#include <QWidget>

namespace quorvelle {
class AppState;
}

namespace quorvelle::ui {

// What the content area shows while nothing is queued: an invitation to drop files, and the two
// buttons that choose files or a folder instead.
class DropZone final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DropZone)

public:
    DropZone(AppState& appState, UiServices services, QWidget* parent = nullptr);
};

} // namespace quorvelle::ui
