#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace quorvelle {

// The memory limits a tool started now would run under: this process's own, which it inherits, and
// those of the control group it is in. Read fresh each time; nothing here is cached.
struct MemoryLimits {
    bool addressSpace = false; // RLIMIT_AS or RLIMIT_DATA is set
    bool controlGroup = false; // cgroup v2 memory.max, or v1 memory.limit_in_bytes, below "unlimited"
    // The cgroup's count of processes its OOM killer ended (v2 memory.events, v1 memory.oom_control),
    // where readable.
    std::optional<std::uint64_t> outOfMemoryKills;

    // Where a killing of a tool nobody asked for is taken for the kernel's want of memory.
    bool any() const { return addressSpace || controlGroup; }

    // The limits of this process; `cgroupRoot` is where the control-group file systems are mounted
    // (v2 there itself, v1 in its "memory" folder), `cgroupList` the process's list of its groups.
    static MemoryLimits current(const std::filesystem::path& cgroupRoot = "/sys/fs/cgroup",
                                const std::filesystem::path& cgroupList = "/proc/self/cgroup");
};

} // namespace quorvelle
