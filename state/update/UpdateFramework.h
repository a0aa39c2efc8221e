#pragma once

#include <QString>
#include <functional>
#include <memory>

namespace quorvelle {

// What the application uses of an application-update framework. No framework is part of this build
// (on Linux there is no update feed), so only tests provide one; nothing here downloads or runs code.

// An update the framework found.
struct UpdateItem {
    QString displayVersion;
};

// How the framework came to show an update.
struct UpdateUserState {
    bool userInitiated = false;
};

// The framework's updater delegate: asked on the GUI thread before it relaunches to install.
class UpdaterDelegate {
public:
    virtual ~UpdaterDelegate() = default;
    // True keeps the relaunch back until the application runs `relaunch` itself.
    virtual bool shouldPostponeRelaunch(std::function<void()> relaunch) = 0;
};

// The framework's user-driver delegate, for quiet reminders of scheduled updates.
class UpdateUserDriverDelegate {
public:
    virtual ~UpdateUserDriverDelegate() = default;
    virtual bool supportsGentleScheduledUpdateReminders() const = 0;
    // Whether the framework shows a scheduled update itself.
    virtual bool shouldHandleShowingScheduledUpdate(const UpdateItem& update, bool immediateFocus) = 0;
    virtual void willHandleShowingUpdate(bool handledByFramework, const UpdateItem& update,
                                         const UpdateUserState& state) = 0;
    virtual void willFinishUpdateSession() = 0;
};

// The framework's standard updater controller, started when made.
class UpdateController {
public:
    virtual ~UpdateController() = default;
    virtual void checkForUpdates() = 0; // user-initiated
    virtual bool automaticallyChecksForUpdates() const = 0;
    virtual void setAutomaticallyChecksForUpdates(bool on) = 0;
};

// Makes the controller with the two delegates, which outlive it.
using UpdateControllerFactory =
    std::function<std::unique_ptr<UpdateController>(UpdaterDelegate&, UpdateUserDriverDelegate&)>;

} // namespace quorvelle
