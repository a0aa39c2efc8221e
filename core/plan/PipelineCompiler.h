#pragma once

#include "core/files/InputFile.h"
#include "core/plan/ExecutionPlan.h"
#include "core/plan/OutputNameClaims.h"
#include "core/plan/Pipeline.h"

#include <QString>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <vector>

namespace quorvelle {

// Why no output can go into a folder (something else at its path, or a path too long to open), as the
// sentence the preview shows; nothing when outputs can go there.
using FolderObstacle = std::function<std::optional<QString>(const std::filesystem::path&)>;

// Turns the queued files and the pipeline into an execution plan. A pure computation over values: the
// only outside facts it consults are whether an item exists at a candidate output path, where an
// output folder really is and whether something else is in its place. Takes no lock, so it runs on any
// thread; call it off the GUI thread.
class PipelineCompiler {
public:
    // Asks the file system, without following links. Folders that receive many outputs are read once
    // instead of asking about every candidate; output folders are resolved through their links.
    explicit PipelineCompiler(OutputPolicy policy);
    // Asks fileExists about every candidate path; output folders are compared as spelled, normalised,
    // and never found in the way.
    PipelineCompiler(OutputPolicy policy, FileExistsCheck fileExists);

    // Whether anything is at the path, a link counting as itself: a dangling link takes a name.
    static bool defaultFileExists(const std::filesystem::path& path);
    // A file, a link or anything else but a folder at the output folder's path is in the way.
    static std::optional<QString> defaultOutputFolderObstacle(const std::filesystem::path& folder);
    // The entry names of a folder, or nothing when it cannot be read.
    static std::optional<std::unordered_set<std::string>>
    defaultFolderListing(const std::filesystem::path& folder);
    // The folder's path with "." and ".." gone and every link in its existing part resolved, so two
    // spellings of one folder claim names together.
    static std::filesystem::path defaultFolderResolution(const std::filesystem::path& folder);

    // One planned file per input, in input order; never fails.
    ExecutionPlan compile(const std::vector<InputFile>& files, const Pipeline& pipeline) const;
    // The same, giving up between two files once stop is requested (nothing is returned then).
    std::optional<ExecutionPlan> compile(const std::vector<InputFile>& files, const Pipeline& pipeline,
                                         std::stop_token stop) const;

private:
    OutputPolicy m_policy;
    FileExistsCheck m_fileExists;
    FolderListing m_folderListing;
    FolderResolution m_folderResolution;
    FolderObstacle m_folderObstacle;
};

} // namespace quorvelle
