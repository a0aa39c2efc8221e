/*
 * Writes begin, end and event lines to Qt logging categories, and defines the accessors that hand
 * out those categories and the signposters built on them. An interval logs once when constructed
 * and once when destroyed, so its scope is what gets timed. Each accessor keeps its object in a
 * function-local static, which C++ initialises once even when first calls race.
 */
#include "core/services/AppLog.h"

namespace quorvelle {

// Holds a reference and a bare pointer, so the signposter and the text of `name` must outlive the
// interval.
Signposter::Interval::Interval(const Signposter& owner, const char* name)
    : m_owner(owner), m_name(name), m_start(std::chrono::steady_clock::now()) {
    qCDebug(m_owner.category(), "begin %s", m_name);
}

Signposter::Interval::~Interval() {
    // Taken before the end line is logged, so writing that line isn't counted; 1500 microseconds
    // prints as 1.500 ms.
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - m_start;
    qCDebug(m_owner.category(), "end %s (%.3f ms)", m_name, elapsed.count());
}

void Signposter::event(const char* name) const {
    qCDebug(m_category, "event %s", name);
}

// `name` must be a string literal, because it is joined to the prefix by literal concatenation.
#define QUORVELLE_LOGGER(function, name)                                                                     \
    const QLoggingCategory& function() {                                                                     \
        static const QLoggingCategory category("com.harvik.Quorvelle." name, QtInfoMsg);                     \
        return category;                                                                                     \
    }
#define QUORVELLE_SIGNPOSTER(function, name)                                                                 \
    const Signposter& function() {                                                                           \
        static const Signposter signposter("com.harvik.Quorvelle." name);                                    \
        return signposter;                                                                                   \
    }

namespace AppLog {
QUORVELLE_LOGGER(app, "App")
QUORVELLE_LOGGER(fileQueue, "FileQueue")
QUORVELLE_LOGGER(homebrew, "Homebrew")
QUORVELLE_LOGGER(execution, "Execution")
} // namespace AppLog

namespace AppSignposts {
QUORVELLE_SIGNPOSTER(fileScan, "FileScan")
QUORVELLE_SIGNPOSTER(probe, "Probe")
QUORVELLE_SIGNPOSTER(pipelineCompile, "PipelineCompile")
QUORVELLE_SIGNPOSTER(previewPublish, "PreviewPublish")
QUORVELLE_SIGNPOSTER(toolStatus, "ToolStatus")
QUORVELLE_SIGNPOSTER(execution, "Execution")
QUORVELLE_SIGNPOSTER(recipeLibrary, "RecipeLibrary")
QUORVELLE_SIGNPOSTER(launch, "Launch")
} // namespace AppSignposts

} // namespace quorvelle
