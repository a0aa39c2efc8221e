#pragma once

#include <cstdint>
#include <gmodule.h>
#include <memory>
#include <new>
#include <system_error>
#include <vips/vips.h>

namespace quorvelle {

// The libvips (and GLib) calls core makes. libvips is opened when an image is first probed, so a run
// with no images never loads it and the hundred libraries it brings. (libvips' macros call into it
// too, so core uses none of those that do.)
struct VipsCalls {
    decltype(&::vips_init) init;
    decltype(&::vips_version) version;
    decltype(&::vips_cache_set_max) cacheSetMax;
    decltype(&::vips_cache_set_max_mem) cacheSetMaxMem;
    decltype(&::vips_cache_set_max_files) cacheSetMaxFiles;
    decltype(&::vips_concurrency_set) concurrencySet;
    decltype(&::vips_operation_block_set) operationBlockSet;
    decltype(&::vips_error_clear) errorClear;
    decltype(&::vips_error_buffer) errorBuffer;
    // Appends to the error buffer, as a failing operation does (tests stand in for failures with it).
    decltype(&::vips_error) error;
    decltype(&::vips_source_new_from_file) sourceNewFromFile;
    decltype(&::vips_source_rewind) sourceRewind;
    decltype(&::vips_object_set) objectSet;
    decltype(&::vips_object_build) objectBuild;
    decltype(&::vips_object_unref_outputs) objectUnrefOutputs;
    decltype(&::vips_image_get_n_pages) imageGetNPages;
    decltype(&::vips_image_get_typeof) imageGetTypeof;
    decltype(&::vips_image_get_int) imageGetInt;
    decltype(&::vips_image_get_string) imageGetString;
    decltype(&::vips_image_get_width) imageGetWidth;
    decltype(&::vips_image_get_height) imageGetHeight;
    decltype(&::vips_image_hasalpha) imageHasalpha;
    decltype(&::g_type_from_name) typeFromName;
    decltype(&::g_type_class_ref) typeClassRef;
    decltype(&::g_object_new) objectNew;
    decltype(&::g_object_get) objectGet;
    decltype(&::g_object_unref) objectUnref;
    decltype(&::g_log_set_handler) logSetHandler;
    decltype(&::g_module_open) moduleOpen;
    decltype(&::g_module_make_resident) moduleMakeResident;
    decltype(&::g_module_error) moduleError;
    // Reading an alpha channel's pixels.
    decltype(&::vips_image_get_bands) imageGetBands;
    decltype(&::vips_image_get_interpretation) imageGetInterpretation;
    decltype(&::vips_image_get_format) imageGetFormat;
    decltype(&::vips_extract_band) extractBand;
    decltype(&::vips_min) min;
    // Decoding whole images.
    decltype(&::vips_thumbnail_source) thumbnailSource;
    decltype(&::vips_colourspace) colourspace;
    decltype(&::vips_icc_transform) iccTransform;
    decltype(&::vips_cast_uchar) castUchar;
    decltype(&::vips_image_new_from_memory) imageNewFromMemory;
    decltype(&::vips_image_write) imageWrite;
    decltype(&::vips_image_set_kill) imageSetKill;
};

// Opens and starts libvips once per process, safely under concurrent first use: its operation cache
// off (a file rewritten in place must read as the new file), its warnings silenced (probes never log),
// none of its loadable modules loaded, and every loader blocked but those of the image formats we
// read, so no ImageMagick, OpenSlide or other loader ever reads a user's file in this process. Null
// when libvips cannot be loaded.
const VipsCalls* startedVips();

// Whether the last start of libvips failed for want of memory; such a start is tried again by the
// next startedVips, while any other failure is final.
bool vipsStartWasShortOfMemory();

// As startedVips, for code that calls libvips directly (tests, benchmarks).
void ensureVipsStarted();

// The type of the allowed loader (one of the image formats we read) that claims the source: only
// those loaders even look at the file. The loaders of HEIF/AVIF and JPEG XL are libvips modules,
// loaded when no built-in loader claims a file, so runs without such files never pay for them.
// Zero when none claims it; then `shortOfMemory`, when given, tells whether a module could not be
// loaded for want of memory (such a module is tried again by the next call, a missing one is not).
GType claimingVipsLoader(const VipsCalls& vips, VipsSource* source, bool* shortOfMemory = nullptr);

// Unreferences through the libvips that made the object.
class GObjectRelease {
public:
    explicit GObjectRelease(const VipsCalls* vips) : m_vips(vips) {}
    void operator()(gpointer object) const { m_vips->objectUnref(object); }

private:
    const VipsCalls* m_vips;
};
template <typename T> using GObjectPointer = std::unique_ptr<T, GObjectRelease>;

// Whether libvips' error buffer tells of a memory or thread allocation that failed, rather than of
// the file: its own "out of memory", and GLib's and the system's words for a thread it couldn't make.
// Read under the lock errorClear takes, so no clear of this program's empties it meanwhile.
bool vipsErrorIsOutOfMemory(const VipsCalls& vips);

// Runs a libvips call that may start threads. libjxl, inside libvips' JPEG XL loader, throws when a
// thread cannot be made; that is caught here, as a failed call, instead of ending the program.
// `outOfMemory` is set when the call failed for want of memory or threads.
// How many messages of a memory or thread failure errorClear has cleared so far. libvips' error
// buffer is the process's: another thread's clear may take a failure's message before its own thread
// reads it, so a call that failed while this count rose may have failed for memory.
std::uint64_t vipsMemoryMessagesCleared();

template <typename Call> int guardedVipsCall(const VipsCalls& vips, bool& outOfMemory, Call&& call) {
    const std::uint64_t clearedBefore = vipsMemoryMessagesCleared();
    int result = -1;
    try {
        result = call();
    } catch (const std::system_error&) {
        outOfMemory = true;
        return -1;
    } catch (const std::bad_alloc&) {
        outOfMemory = true;
        return -1;
    }
    if (result != 0 && (vipsErrorIsOutOfMemory(vips) || vipsMemoryMessagesCleared() != clearedBefore))
        outOfMemory = true;
    return result;
}

} // namespace quorvelle
