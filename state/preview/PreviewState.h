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
#include <span>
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

    // The same object until a run takes it (sharedPlan); its files are replaced only just before
    // planChanged.
    const ExecutionPlan& plan() const { return *m_plan; }
    // The published plan for a run to keep as it is, without a copy: from now on it never changes,
    // and the next plan is published into a new object.
    std::shared_ptr<const ExecutionPlan> sharedPlan() const;
    // Counts the plans published; for telling whether rows were made from the one just before.
    quint64 planSerial() const { return m_planSerial; }
    // Whether the published plan's file at `index` equals the file of its id in the plan published
    // just before it (found by the compilation, off the GUI thread); false for a file that is new.
    bool isUnchangedSincePrevious(std::size_t index) const {
        return index < m_unchanged.size() && m_unchanged[index];
    }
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
    // The plan shown when a compilation began, which it compares its plan with: once replaced, its
    // files are kept here for as long as such a compilation (or the publication) holds them.
    struct Retired {
        ExecutionPlan plan;
        std::shared_ptr<const ExecutionPlan> lent; // replaced while a run held it
    };
    struct Compiled {
        std::optional<ExecutionPlan> plan;
        bool equal = false;          // to the plan shown when the compilation began
        std::vector<char> unchanged; // per file of plan: equal to the file of its id in that plan
        std::shared_ptr<const std::vector<InputFile>> files;
        Pipeline pipeline;
        quint64 generation = 0;
    };

    void startCompiling();
    void publish(Compiled compiled);
    void setComputing(bool computing);

    const Compile m_compile;
    std::shared_ptr<ExecutionPlan> m_plan = std::make_shared<ExecutionPlan>();
    mutable bool m_planLent = false;
    std::shared_ptr<Retired> m_retired = std::make_shared<Retired>();
    std::vector<char> m_unchanged;
    quint64 m_planSerial = 0;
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
