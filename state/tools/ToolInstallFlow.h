#pragma once

#include "core/steps/ToolID.h"
#include "state/tools/ToolInstallRequest.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace quorvelle {

class ToolState;

// Installs the tools a run misses, one after the other through ToolState, before the run starts; holds
// the offer the user is asked about and where the install stands. Lives on the GUI thread.
class ToolInstallFlow : public QObject {
    Q_OBJECT
public:
    // Where the flow stands. Payload fields belong to their kind and stay at their defaults otherwise.
    struct Phase {
        enum class Kind { installing, failed, idle };

        Kind kind = Kind::idle;
        ToolID tool = ToolID::imageMagick; // installing, failed
        int position = 0;                  // installing: the tool's place among the requested, from 1
        int count = 0;                     // installing: how many tools were requested
        QString message;                   // failed: why the tool is not installed

        friend bool operator==(const Phase&, const Phase&) = default;

        static Phase idle() { return {}; }
        static Phase installing(ToolID tool, int position, int count) {
            return {Kind::installing, tool, position, count, {}};
        }
        static Phase failed(ToolID tool, QString message) {
            return {Kind::failed, tool, 0, 0, std::move(message)};
        }
        bool isInstalling() const { return kind == Kind::installing; }
    };

    // None when the flow was already installing or a tool could not be installed; otherwise whether
    // it ended because Stop was asked (false: every tool is installed).
    using Done = std::function<void(std::optional<bool> stopped)>;

    explicit ToolInstallFlow(QObject* parent = nullptr);

    const std::optional<ToolInstallRequest>& request() const { return m_request; }
    void setRequest(std::optional<ToolInstallRequest> request);
    const Phase& phase() const { return m_phase; }
    bool isStopping() const { return m_isStopping; }

    // Installs each tool that ToolState does not report installed, in order, stopping at the first
    // that is still not installed afterwards.
    void installTools(std::vector<ToolID> tools, ToolState& toolState, Done done = {});
    // Starts no further tool: the install under way finishes (or fails) as usual, and the flow then
    // ends as stopped.
    void stop();
    // A failed phase goes back to idle, as when the user asks for the run again.
    void clearFailure();

    // The activity text worth showing beside the tool's name: none when it only repeats the name.
    static std::optional<QString> activityDetail(const std::optional<QString>& activity, ToolID tool);

signals:
    void requestChanged();
    void phaseChanged();
    void isStoppingChanged();

private:
    void installNext();
    void toolInstalled(ToolID tool);
    void fail(ToolID tool);
    void finish(std::optional<bool> result);
    void setPhase(Phase phase);
    void setStopping(bool stopping);

    std::optional<ToolInstallRequest> m_request;
    Phase m_phase;
    bool m_isStopping = false;

    // The install under way.
    std::vector<ToolID> m_tools;
    std::size_t m_next = 0;
    QPointer<ToolState> m_toolState;
    Done m_done;
};

} // namespace quorvelle
