#pragma once

#include "core/ExecutionPlan.h"
#include "core/InputFile.h"
#include "core/OutputNameClaims.h"
#include "core/Pipeline.h"

#include <filesystem>
#include <optional>
#include <stop_token>
#include <vector>

namespace quorvelle {

// Turns the queued files and the pipeline into an execution plan. A pure computation over values: the
// only outside fact it consults is whether an item exists at a candidate output path. Takes no lock, so
// it runs on any thread; call it off the GUI thread.
class PipelineCompiler {
public:
    explicit PipelineCompiler(OutputPolicy policy, FileExistsCheck fileExists = defaultFileExists);

    // Whether anything (a link included, followed or not) is at the path: a dangling link takes a name.
    static bool defaultFileExists(const std::filesystem::path& path);

    // One planned file per input, in input order; never fails.
    ExecutionPlan compile(const std::vector<InputFile>& files, const Pipeline& pipeline) const;
    // The same, giving up between two files once stop is requested (nothing is returned then).
    std::optional<ExecutionPlan> compile(const std::vector<InputFile>& files, const Pipeline& pipeline,
                                         std::stop_token stop) const;

private:
    OutputPolicy policy_;
    FileExistsCheck fileExists_;
};

} // namespace quorvelle
