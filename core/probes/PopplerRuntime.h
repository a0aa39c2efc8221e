#pragma once

#include <poppler-document.h>
#include <poppler-global.h>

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
};

// Opens poppler-cpp once per process, safely under concurrent first use, with its error output
// silenced (probes never log). Null when it cannot be loaded.
const PopplerCalls* startedPoppler();

} // namespace quorvelle
