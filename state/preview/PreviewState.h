#pragma once

#include "core/files/InputFile.h"
#include "core/plan/ExecutionPlan.h"
#include "core/plan/Pipeline.h"
#include "state/StateTimings.h"
#include "state/jobs/BackgroundJobs.h"

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

namespace quorvelle {

// The plan the main window shows before anything runs: one planned row per queued file. Requests
// that follow each other within the pause merge into one compilation of the last state, which runs
// off the GUI thread; a result is published only when no newer request has been made since. The
// state also remembers what the published plan was compiled from, so a stale plan can be told apart.
class PreviewState : public QObject {
    Q_OBJECT
public:
    // Compiles off the GUI thread; nothing when stopped. The default is the pipeline compiler.
    using Compile = std::function<std::optional<ExecutionPlan>(
        const OutputPolicy&, const std::vector<InputFile>&, const Pipeline&, std::stop_token)>;

    explicit PreviewState(StateTimings timings = {}, Compile compile = {}, QObject* parent = nullptr);
    ~PreviewState() override;

    // The same object for the state's life; its files are replaced only just before planChanged.
    const ExecutionPlan& plan() const { return m_plan; }
    // From a request until its plan is published.
    bool isComputing() const { return m_isComputing; }
    // What the published plan was compiled from; nothing while a newer request is pending.
    const std::vector<InputFile>& compiledFiles() const;
    const Pipeline& compiledPipeline() const { return m_compiledPipeline; }
    quint64 generation() const { return m_generation; }

    // What a compilation is made from. The files are shared with whoever gave them (the queue), so
    // neither a request nor its compilation copies them.
    struct Inputs {
        OutputPolicy policy;
        std::shared_ptr<const std::vector<InputFile>> files;
        Pipeline pipeline;
    };
    using InputsSource = std::function<Inputs()>;

    // Replaces any pending request: its compilation, begun or not, will publish nothing. The pause
    // starts again, then these values are compiled.
    void requestRecompute(const OutputPolicy& policy, std::vector<InputFile> files, Pipeline pipeline);
    // The same, with the values read from `source` when the pause ends. Any change after this request
    // makes a newer one, so they are the values of this request, and a burst of changes during a
    // large ingest costs no copy of the queue per change.
    void requestRecompute(InputsSource source);

    // The published plan does not show these steps and files: a request is pending, or it was
    // compiled from other steps or other files. Files shared with the compilation compare at once.
    bool isStale(const Pipeline& steps, const std::vector<InputFile>& files) const;

Q_SIGNALS:
    void planChanged();
    void isComputingChanged();
    // After every publication, also of a plan equal to the one shown.
    void published();

private:
    struct Request {
        InputsSource source;
        quint64 generation = 0;
    };
    struct Compiled {
        std::optional<ExecutionPlan> plan;
        std::shared_ptr<const std::vector<InputFile>> files;
        Pipeline pipeline;
        quint64 generation = 0;
    };

    void startCompiling();
    void publish(Compiled compiled);
    void setComputing(bool computing);

    const Compile m_compile;
    ExecutionPlan m_plan;
    bool m_isComputing = false;
    // Let go while a request is pending, so the queue need not copy its files to change them.
    std::shared_ptr<const std::vector<InputFile>> m_compiledFiles;
    Pipeline m_compiledPipeline;
    quint64 m_generation = 0;
    std::optional<Request> m_pending; // waiting out the pause
    QTimer m_pause;
    JobHandle m_compilation;
    BackgroundJobs m_jobs{this};
};

} // namespace quorvelle
