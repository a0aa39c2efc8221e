#include "state/preview/PreviewState.h"

#include "core/plan/PipelineCompiler.h"
#include "core/services/AppLog.h"

#include <QHash>
#include <tuple>

namespace quorvelle {

namespace {

std::optional<ExecutionPlan> compileWithThePipelineCompiler(const OutputPolicy& policy,
                                                            const std::vector<InputFile>& files,
                                                            const Pipeline& pipeline, std::stop_token stop) {
    return PipelineCompiler(policy).compile(files, pipeline, stop);
}

// Which files of `next` equal the file of their id in `previous` (mostly in the same order, so each is
// looked for at its own place first), and whether the plans are equal as a whole.
std::pair<bool, std::vector<char>> compareFiles(std::span<const PlannedFile> previous,
                                                const std::vector<PlannedFile>& next, std::stop_token stop) {
    std::vector<char> unchanged(next.size(), 0);
    bool equal = previous.size() == next.size();
    QHash<QUuid, const PlannedFile*> byID;
    for (std::size_t index = 0; index < next.size(); ++index) {
        if (stop.stop_requested())
            return {false, {}};
        const PlannedFile& file = next[index];
        const PlannedFile* earlier = nullptr;
        if (index < previous.size() && previous[index].id() == file.id()) {
            earlier = &previous[index];
        } else {
            equal = false;
            if (byID.isEmpty()) {
                byID.reserve(static_cast<qsizetype>(previous.size()));
                for (const PlannedFile& old : previous)
                    byID.insert(old.id(), &old);
            }
            earlier = byID.value(file.id());
        }
        unchanged[index] = earlier && *earlier == file ? 1 : 0;
        equal = equal && unchanged[index];
    }
    return {equal, std::move(unchanged)};
}

} // namespace

PreviewState::PreviewState(StateTimings timings, Compile compile, QObject* parent)
    : QObject(parent), m_compile(compile ? std::move(compile) : Compile(compileWithThePipelineCompiler)) {
    m_pause.setSingleShot(true);
    m_pause.setTimerType(Qt::PreciseTimer);
    m_pause.setInterval(timings.previewPause);
    connect(&m_pause, &QTimer::timeout, this, &PreviewState::startCompiling);
}

PreviewState::~PreviewState() = default;

void PreviewState::requestRecompute(const OutputPolicy& policy, std::vector<InputFile> files,
                                    Pipeline pipeline) {
    auto inputs = std::make_shared<Inputs>(Inputs{
        policy, std::make_shared<const std::vector<InputFile>>(std::move(files)), std::move(pipeline)});
    requestRecompute([inputs] { return std::move(*inputs); });
}

void PreviewState::requestRecompute(InputsSource source) {
    // A compilation that has begun is stopped too; its result would be dropped anyway.
    m_compilation.discard();
    m_compiledFiles.reset();
    ++m_generation;
    setComputing(true);
    m_pending = Request{std::move(source), m_generation};
    m_pause.start();
}

void PreviewState::startCompiling() {
    if (!m_pending)
        return;
    const quint64 generation = m_pending->generation;
    Inputs inputs = m_pending->source();
    m_pending.reset();
    // The plan shown now stays unchanged until this compilation publishes, or is kept for it when a
    // newer one replaces it first.
    const std::span<const PlannedFile> shown(m_plan->files);
    m_compilation = m_jobs.run(
        [compile = m_compile, inputs = std::move(inputs), generation, shown,
         keep = m_retired](std::stop_token stop) mutable {
            const auto interval = AppSignposts::pipelineCompile().interval("Compile");
            Compiled compiled;
            if (!inputs.files)
                inputs.files = std::make_shared<const std::vector<InputFile>>();
            compiled.plan = compile(inputs.policy, *inputs.files, inputs.pipeline, stop);
            if (compiled.plan)
                std::tie(compiled.equal, compiled.unchanged) =
                    compareFiles(shown, compiled.plan->files, stop);
            compiled.files = std::move(inputs.files);
            compiled.pipeline = std::move(inputs.pipeline);
            compiled.generation = generation;
            return compiled;
        },
        [this](Compiled compiled) { publish(std::move(compiled)); });
}

void PreviewState::publish(Compiled compiled) {
    if (compiled.generation != m_generation || !compiled.plan)
        return;
    m_compiledFiles = std::move(compiled.files);
    m_compiledPipeline = std::move(compiled.pipeline);
    if (!compiled.equal) {
        // The plan shown so far lives on until the views have moved to the new one (they point into
        // it rather than copy it) and while a compilation that compares with it runs.
        const std::shared_ptr<Retired> retired = std::exchange(m_retired, std::make_shared<Retired>());
        if (std::exchange(m_planLent, false))
            retired->lent = std::exchange(m_plan, std::make_shared<ExecutionPlan>(std::move(*compiled.plan)));
        else
            retired->plan = std::exchange(*m_plan, std::move(*compiled.plan));
        m_unchanged = std::move(compiled.unchanged);
        ++m_planSerial;
        Q_EMIT planChanged();
    }
    setComputing(false);
    AppSignposts::previewPublish().event("PlanPublished");
    Q_EMIT published();
}

void PreviewState::setComputing(bool computing) {
    if (computing == m_isComputing)
        return;
    m_isComputing = computing;
    Q_EMIT isComputingChanged();
}

std::shared_ptr<const ExecutionPlan> PreviewState::sharedPlan() const {
    m_planLent = true;
    return m_plan;
}

const std::vector<InputFile>& PreviewState::compiledFiles() const {
    static const std::vector<InputFile> none;
    return m_compiledFiles ? *m_compiledFiles : none;
}

bool PreviewState::isStale(const Pipeline& steps, const std::vector<InputFile>& files) const {
    if (m_isComputing || m_compiledPipeline != steps)
        return true;
    return &compiledFiles() != &files && compiledFiles() != files;
}

} // namespace quorvelle
