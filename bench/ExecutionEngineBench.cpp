#include "execution/engine/ExecutionEngine.h"
#include "execution/process/ProcessRunner.h"

#include <benchmark/benchmark.h>

namespace {

using namespace quorvelle;

ExecutionPlan planOf(int count) {
    ExecutionPlan plan;
    for (int i = 0; i < count; ++i) {
        PlannedFile file;
        file.input.id = QUuid::createUuid();
        file.input.byteCount = 1000;
        file.resolvedFileName = QString("file-%1.png").arg(i);
        file.destinationFolder = "/tmp";
        plan.files.push_back(std::move(file));
    }
    return plan;
}

// The engine's own cost per file: scheduling, a thread per file, events and counting, with a per-file
// run that does nothing.
void BM_EngineOverhead(benchmark::State& state) {
    const ExecutionPlan plan = planOf(static_cast<int>(state.range(0)));
    ExecutionEngine engine;
    engine.concurrency = 6;
    engine.processFile = [](const PlannedFile&, ExecutionEngine::FileStats&,
                            const ExecutionEventHandler& handler, const ExecutionEngine&, std::stop_token) {
        handler(ExecutionEvent::log("working"));
        return RunFileState::completed(500, "/tmp/out");
    };
    std::atomic<int> events = 0;
    for (auto _ : state) {
        const RunSummary summary =
            engine.run(plan, std::nullopt, [&events](const ExecutionEvent&) { ++events; }, {});
        benchmark::DoNotOptimize(summary);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_EngineOverhead)->Arg(1000)->Unit(benchmark::kMillisecond);

// Starting and reaping one process through the runner, the floor under every tool operation.
void BM_RunnerSpawn(benchmark::State& state) {
    ProcessRunner runner;
    const ToolInvocation invocation{"/bin/true", {}, ToolInvocation::defaultEnvironment(), std::nullopt};
    for (auto _ : state)
        benchmark::DoNotOptimize(runner.run(invocation, {}));
}
BENCHMARK(BM_RunnerSpawn)->Unit(benchmark::kMicrosecond);

// Collecting a large standard output (about 6.9 MB) with an output handler attached.
void BM_RunnerLargeOutput(benchmark::State& state) {
    ProcessRunner runner;
    const ToolInvocation invocation{
        "/usr/bin/seq", {"1", "1000000"}, ToolInvocation::defaultEnvironment(), std::nullopt};
    std::size_t characters = 0;
    for (auto _ : state) {
        const auto result = runner.run(invocation, {}, [&characters](OutputStream, const QString& chunk) {
            characters += chunk.size();
        });
        benchmark::DoNotOptimize(result);
        state.SetBytesProcessed(state.bytes_processed() + (result ? result->stdoutBytes.size() : 0));
    }
}
BENCHMARK(BM_RunnerLargeOutput)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
