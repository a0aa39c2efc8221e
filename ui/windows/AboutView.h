#pragma once

#include "ui/windows/AppVersion.h"

#include <QString>
#include <QWidget>

namespace quorvelle::ui {

class WindowRegistry;

// The About window's content: icon, name, version, the tools the program drives, a credit, and
// buttons to help and diagnostics. Reads no application state.
class AboutView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AboutView)

public:
    static constexpr int contentWidth = 380;

    AboutView(WindowRegistry& windows, const AppVersion& version, QWidget* parent = nullptr);

    // Every tool of the catalog, in its order, as the locale writes a list.
    static QString toolList();
};

} // namespace quorvelle::ui
