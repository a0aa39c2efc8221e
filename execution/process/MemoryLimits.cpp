#include "execution/process/MemoryLimits.h"

#include "core/files/RegularFileReading.h"

#include <QByteArray>
#include <QList>
#include <sys/resource.h>

namespace quorvelle {

namespace fs = std::filesystem;

namespace {

// The files here are a few lines; anything longer is not what it should be.
constexpr qint64 largestControlFile = 64 * 1024;

std::optional<QByteArray> readSmall(const fs::path& path) {
    auto bytes = readRegularFile(path, largestControlFile, LinkHandling::follow);
    if (!bytes || bytes->size() > largestControlFile)
        return std::nullopt;
    return std::move(*bytes);
}

bool isLimited(rlim_t limit) {
    return limit != RLIM_INFINITY;
}

// "max" (v2) or v1's page-rounded largest value are no limit; so is anything past 2^62 bytes.
bool isMemoryLimit(const QByteArray& text) {
    const QByteArray value = text.trimmed();
    bool number = false;
    const unsigned long long bytes = value.toULongLong(&number);
    return number && bytes < (1ull << 62);
}

// The count after `key` in a file of "key value" lines.
std::optional<std::uint64_t> countAfter(const QByteArray& text, const QByteArray& key) {
    for (const QByteArray& line : text.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() == 2 && fields[0] == key) {
            bool number = false;
            const unsigned long long count = fields[1].toULongLong(&number);
            if (number)
                return count;
        }
    }
    return std::nullopt;
}

// The group's folder and each of its parents up to the hierarchy's root: a limit on any of them holds.
// A group path that the mount does not show (another cgroup namespace) has no folder and is skipped.
std::vector<fs::path> groupAndParents(const fs::path& hierarchy, const QByteArray& groupPath) {
    std::vector<fs::path> folders;
    fs::path relative = fs::path(groupPath.toStdString()).relative_path().lexically_normal();
    for (;;) {
        const fs::path folder = relative.empty() || relative == "." ? hierarchy : hierarchy / relative;
        std::error_code error;
        if (fs::is_directory(folder, error))
            folders.push_back(folder);
        if (relative.empty() || relative == "." || !relative.has_parent_path())
            break;
        relative = relative.parent_path();
    }
    if (folders.empty() || folders.back() != hierarchy)
        folders.push_back(hierarchy);
    return folders;
}

} // namespace

MemoryLimits MemoryLimits::current(const fs::path& cgroupRoot, const fs::path& cgroupList) {
    MemoryLimits limits;
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_AS, &limit) == 0 && isLimited(limit.rlim_cur))
        limits.addressSpace = true;
    if (::getrlimit(RLIMIT_DATA, &limit) == 0 && isLimited(limit.rlim_cur))
        limits.addressSpace = true;

    const std::optional<QByteArray> groups = readSmall(cgroupList);
    if (!groups)
        return limits;
    // Lines "ID:CONTROLLERS:PATH": v2's is "0::PATH", v1's memory controller names "memory".
    for (const QByteArray& line : groups->split('\n')) {
        const qsizetype first = line.indexOf(':');
        const qsizetype second = first < 0 ? -1 : line.indexOf(':', first + 1);
        if (second < 0)
            continue;
        const QByteArray controllers = line.mid(first + 1, second - first - 1);
        const QByteArray path = line.mid(second + 1);
        const bool unified = line.left(first) == "0" && controllers.isEmpty();
        const bool memory = controllers.split(',').contains("memory");
        if (!unified && !memory)
            continue;
        const fs::path hierarchy = unified ? cgroupRoot : cgroupRoot / "memory";
        const char* limitFile = unified ? "memory.max" : "memory.limit_in_bytes";
        const char* eventsFile = unified ? "memory.events" : "memory.oom_control";
        bool own = true;
        for (const fs::path& folder : groupAndParents(hierarchy, path)) {
            if (const auto value = readSmall(folder / limitFile); value && isMemoryLimit(*value))
                limits.controlGroup = true;
            if (own)
                if (const auto events = readSmall(folder / eventsFile))
                    if (const auto kills = countAfter(*events, "oom_kill"))
                        limits.outOfMemoryKills = limits.outOfMemoryKills.value_or(0) + *kills;
            own = false;
        }
    }
    return limits;
}

} // namespace quorvelle
