#pragma once

#include <QString>

namespace quorvelle {

// Why Qt could not open the display, in one sentence for the terminal: a Wayland session whose display
// is there while Qt's Wayland platform plugin is not installed names the plugin and its package; any
// other failure says the display could not be opened.
class PlatformFailure {
public:
    // Each message Qt logs while it picks its platform plugin; the last one is its fatal message.
    void note(const QString& message);
    QString sentence() const;

private:
    bool m_waylandPluginMissing = false;
};

} // namespace quorvelle
