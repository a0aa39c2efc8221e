#pragma once

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-image.h>
#include <poppler-page.h>

namespace quorvelle {

// The poppler-cpp calls the PDF probe makes. poppler and the libraries it brings are opened when a PDF
// is first probed, so other runs never load them. poppler-cpp is a C++ library: its functions are
// found by their mangled names (the Itanium C++ ABI that GCC and Debian's build share), and a member
// function is called as a function that takes the object first, which that ABI makes the same call.
struct PopplerCalls {
    decltype(&poppler::set_debug_error_function) setDebugErrorFunction;
    decltype(&poppler::document::load_from_file) loadFromFile;
    bool (*isLocked)(const poppler::document*);
    int (*pages)(const poppler::document*);
    void (*destroy)(poppler::document*); // the destructor; the memory is freed with operator delete

    // Rendering a page, for thumbnails. poppler's page renderer and image are value classes holding one
    // private pointer, so they live in a slot the library constructs and destroys.
    struct ObjectSlot {
        void* d = nullptr;
        ObjectSlot() = default;
        ObjectSlot(const ObjectSlot&) = delete;
        ObjectSlot& operator=(const ObjectSlot&) = delete;
        // User-provided, so a function returning a slot by value gets a return slot as the real class does.
        ~ObjectSlot() {}
    };
    poppler::page* (*createPage)(const poppler::document*, int index);
    void (*destroyPage)(poppler::page*); // the destructor, as for the document
    poppler::rectf (*pageRect)(const poppler::page*, poppler::page_box_enum);
    void (*constructRenderer)(ObjectSlot*);
    void (*destroyRenderer)(ObjectSlot*);
    void (*setRenderHints)(ObjectSlot*, unsigned int hints);
    void (*setImageFormat)(ObjectSlot*, poppler::image::format_enum);
    ObjectSlot (*renderPage)(const ObjectSlot* renderer, const poppler::page*, double xResolution,
                             double yResolution, int x, int y, int width, int height, poppler::rotation_enum);
    void (*destroyImage)(ObjectSlot*);
    bool (*imageIsValid)(const ObjectSlot*);
    poppler::image::format_enum (*imageFormat)(const ObjectSlot*);
    int (*imageWidth)(const ObjectSlot*);
    int (*imageHeight)(const ObjectSlot*);
    int (*imageBytesPerRow)(const ObjectSlot*);
    const char* (*imageConstData)(const ObjectSlot*);
};

// Opens poppler-cpp once per process, safely under concurrent first use, with its error output
// silenced (probes never log). Null when it cannot be loaded.
const PopplerCalls* startedPoppler();

} // namespace quorvelle
