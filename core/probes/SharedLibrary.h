#pragma once

#include <optional>

namespace quorvelle {

// A shared library opened while the program runs, so a run that never needs it never pays for loading
// it. The handle is never closed: the library's types and callbacks outlive any one caller.
class SharedLibrary {
public:
    // Nothing when the library is not installed or cannot be loaded.
    static std::optional<SharedLibrary> open(const char* name);

    // Points `function` at the library's symbol `name` (the declaration gives the type); false and
    // null when the library has no such symbol.
    template <typename Function> bool resolve(Function*& function, const char* name) const {
        function = reinterpret_cast<Function*>(address(name));
        return function != nullptr;
    }

private:
    explicit SharedLibrary(void* handle) : m_handle(handle) {}
    void* address(const char* name) const;

    void* m_handle;
};

} // namespace quorvelle
