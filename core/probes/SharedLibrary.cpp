#include "core/probes/SharedLibrary.h"

#include <dlfcn.h>

namespace quorvelle {

std::optional<SharedLibrary> SharedLibrary::open(const char* name) {
    // Local, so its symbols never stand in for another library's of the same name.
    void* handle = ::dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return std::nullopt;
    return SharedLibrary(handle);
}

void* SharedLibrary::address(const char* name) const {
    return ::dlsym(m_handle, name);
}

} // namespace quorvelle
