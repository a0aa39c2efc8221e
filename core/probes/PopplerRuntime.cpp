#include "core/probes/PopplerRuntime.h"

#include "core/probes/SharedLibrary.h"

#include <optional>
#include <string>

namespace quorvelle {

namespace {

void discardPopplerMessage(const std::string&, void*) {}

std::optional<PopplerCalls> openPoppler() {
    const std::optional<SharedLibrary> library = SharedLibrary::open(QUORVELLE_LIBPOPPLER_CPP_NAME);
    if (!library)
        return std::nullopt;
    PopplerCalls c{};
    const bool resolved =
        library->resolve(c.setDebugErrorFunction, "_ZN7poppler24set_debug_error_functionEPFvRKNSt7__cxx1112"
                                                  "basic_stringIcSt11char_traitsIcESaIcEEEPvES8_") &&
        library->resolve(c.loadFromFile,
                         "_ZN7poppler8document14load_from_fileERKNSt7__cxx1112basic_stringIcSt11"
                         "char_traitsIcESaIcEEES8_S8_") &&
        library->resolve(c.isLocked, "_ZNK7poppler8document9is_lockedEv") &&
        library->resolve(c.pages, "_ZNK7poppler8document5pagesEv") &&
        library->resolve(c.destroy, "_ZN7poppler8documentD1Ev");
    if (!resolved)
        return std::nullopt;
    c.setDebugErrorFunction(discardPopplerMessage, nullptr);
    return c;
}

} // namespace

const PopplerCalls* startedPoppler() {
    static const std::optional<PopplerCalls> calls = openPoppler();
    return calls ? &*calls : nullptr;
}

} // namespace quorvelle
