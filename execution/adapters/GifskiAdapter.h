#pragma once

#include "core/steps/GIFEncoding.h"
#include "execution/operations/FileOperations.h"
#include "execution/process/ProcessRunning.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <expected>
#include <filesystem>

namespace quorvelle {

// An animated GIF is made in two runs: ffmpeg writes the frames, already at the GIF's frame rate and
// size, as numbered PNG files into a frames folder in the work folder; gifski then encodes those files
// in order. (PNG frames are what every gifski build reads; builds without video input exist.)
namespace GIFFrames {

// The name pattern ffmpeg writes the frames under, inside the frames folder.
inline constexpr char fileNamePattern[] = "frame-%06d.png";
// The same names as a shell pattern, for the command preview.
inline constexpr char shellPattern[] = "frame-*.png";

// Creates the (private) frames folder before ffmpeg runs; it must not exist yet.
std::expected<void, FileOperationError> createFolder(const std::filesystem::path& folder);

// The names of the frame files in the folder, in frame order; empty when there are none or the folder
// is unreadable.
QStringList frameFiles(const std::filesystem::path& folder);

} // namespace GIFFrames

// gifski on the frames ffmpeg wrote: "--quiet", "--fps", the frame rate, "--quality", the percent,
// "--width", the long side, "--output", the (absolute) output path, then every frame file's name in
// order. Default tool environment; it works in the frames folder.
ToolInvocation gifskiInvocation(const QString& gifskiExecutable, const std::filesystem::path& framesFolder,
                                const QString& outputPath, const GIFEncoding& encoding);

// The arguments before the frame files (shared with the command preview).
QStringList gifskiOptionArguments(const QString& outputPath, const GIFEncoding& encoding);

// One sentence for a failed gifski run.
QString gifskiErrorMessage(std::int32_t exitStatus, const QString& standardError);

} // namespace quorvelle
