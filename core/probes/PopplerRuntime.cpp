/*
 * Loads poppler-cpp, looks up its functions by mangled name and hands out one shared table of
 * them. The table is built on the first call to startedPoppler and is complete or absent, so
 * callers need just one null check and not one for each function.
 */
#include "core/probes/PopplerRuntime.h"

#include "core/probes/SharedLibrary.h"

#include <optional>
#include <poppler-page-renderer.h>
#include <string>

namespace quorvelle {

// The slots stand in for these classes; each holds nothing but its private pointer.
static_assert(sizeof(PopplerCalls::ObjectSlot) == sizeof(poppler::page_renderer) &&
              alignof(PopplerCalls::ObjectSlot) == alignof(poppler::page_renderer));
static_assert(sizeof(PopplerCalls::ObjectSlot) == sizeof(poppler::image) &&
              alignof(PopplerCalls::ObjectSlot) == alignof(poppler::image));

namespace {

// Replaces poppler's own error output; the message is dropped.
void discardPopplerMessage(const std::string&, void*) {}

std::optional<PopplerCalls> openPoppler() {
    const std::optional<SharedLibrary> library = SharedLibrary::open(QUORVELLE_LIBPOPPLER_CPP_NAME);
    if (!library)
        return std::nullopt;
    PopplerCalls c{};
    // The lookup goes by name, so the compiler cannot check a name against its field's declared
    // type: the two must be changed together. The C1 and D1 names are the constructors and
    // destructors of complete objects, which neither allocate nor free the object's own memory.
    // The first failed lookup stops the chain.
    const bool resolved =
        library->resolve(c.setDebugErrorFunction, "_ZN7poppler24set_debug_error_functionEPFvRKNSt7__cxx1112"
                                                  "basic_stringIcSt11char_traitsIcESaIcEEEPvES8_") &&
        library->resolve(c.loadFromFile,
                         "_ZN7poppler8document14load_from_fileERKNSt7__cxx1112basic_stringIcSt11"
                         "char_traitsIcESaIcEEES8_S8_") &&
        library->resolve(c.isLocked, "_ZNK7poppler8document9is_lockedEv") &&
        library->resolve(c.pages, "_ZNK7poppler8document5pagesEv") &&
        library->resolve(c.destroy, "_ZN7poppler8documentD1Ev") &&
        library->resolve(c.createPage, "_ZNK7poppler8document11create_pageEi") &&
        library->resolve(c.destroyPage, "_ZN7poppler4pageD1Ev") &&
        library->resolve(c.pageRect, "_ZNK7poppler4page9page_rectENS_13page_box_enumE") &&
        library->resolve(c.constructRenderer, "_ZN7poppler13page_rendererC1Ev") &&
        library->resolve(c.destroyRenderer, "_ZN7poppler13page_rendererD1Ev") &&
        library->resolve(c.setRenderHints, "_ZN7poppler13page_renderer16set_render_hintsEj") &&
        library->resolve(c.setImageFormat,
                         "_ZN7poppler13page_renderer16set_image_formatENS_5image11format_enumE") &&
        library->resolve(c.renderPage,
                         "_ZNK7poppler13page_renderer11render_pageEPKNS_4pageEddiiiiNS_13rotation_enumE") &&
        library->resolve(c.destroyImage, "_ZN7poppler5imageD1Ev") &&
        library->resolve(c.imageIsValid, "_ZNK7poppler5image8is_validEv") &&
        library->resolve(c.imageFormat, "_ZNK7poppler5image6formatEv") &&
        library->resolve(c.imageWidth, "_ZNK7poppler5image5widthEv") &&
        library->resolve(c.imageHeight, "_ZNK7poppler5image6heightEv") &&
        library->resolve(c.imageBytesPerRow, "_ZNK7poppler5image13bytes_per_rowEv") &&
        library->resolve(c.imageConstData, "_ZNK7poppler5image10const_dataEv");
    if (!resolved)
        return std::nullopt;
    // Installed before the table is returned, so no caller can load a document while messages are
    // still printed.
    c.setDebugErrorFunction(discardPopplerMessage, nullptr);
    return c;
}

} // namespace

const PopplerCalls* startedPoppler() {
    // A function-local static is initialized once, and threads arriving meanwhile wait for it. A
    // failure is remembered as well: later calls return null without trying to load the library
    // again.
    static const std::optional<PopplerCalls> calls = openPoppler();
    return calls ? &*calls : nullptr;
}

} // namespace quorvelle
