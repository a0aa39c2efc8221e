#pragma once

#include <expected>
#include <sys/types.h>

namespace quorvelle {

// What a tool process starts with. Every pointer must stay valid until spawnChild returns.
struct ChildSetup {
    const char* executable = nullptr;   // an absolute path; never looked up in PATH
    char* const* arguments = nullptr;   // argv, ending with a null pointer
    char* const* environment = nullptr; // exactly these variables, ending with a null pointer
    int standardOutput = -1;            // descriptors the child writes its two streams to
    int standardError = -1;
    const char* directory = nullptr; // the child's working folder, or null to keep ours
};

// Starts the program as a child with standard input from /dev/null, no other inherited descriptor,
// default signal handling and an empty signal mask, in a process group of its own (so Stop can end
// it with everything it started). The child is killed when the calling thread ends, a crash or a
// kill of this program included, so a tool never runs on as an orphan: call it from a thread that
// waits for the child. Returns the child's pid, or the errno of what failed before the program ran.
std::expected<pid_t, int> spawnChild(const ChildSetup& setup);

} // namespace quorvelle
