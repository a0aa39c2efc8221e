#include "core/probes/VipsRuntime.h"

#include "core/probes/SharedLibrary.h"

#include <QByteArray>
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <mutex>

namespace quorvelle {

namespace {

// The loaders the probes and thumbnails use: the image formats we read. All but HEIF and JPEG XL are
// built into libvips; those two come from its modules.
constexpr std::array<const char*, 7> allowedLoaders = {
    "VipsForeignLoadJpeg",  "VipsForeignLoadPng",  "VipsForeignLoadWebp", "VipsForeignLoadTiff",
    "VipsForeignLoadNsgif", "VipsForeignLoadHeif", "VipsForeignLoadJxl",
};
constexpr std::array<const char*, 2> moduleLoaderFiles = {"vips-heif.so", "vips-jxl.so"};

// Each allowed loader's class that reads from a source, once libvips has the loader; filled as
// modules load while other threads read them.
std::array<std::atomic<GType>, allowedLoaders.size()> sourceLoaderTypes{};

void discardLogMessage(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

// Whether the dynamic loader's last error was a mapping that didn't fit the address space left
// (glibc names no cause then), rather than a library that is missing or broken.
bool loadingWasShortOfMemory() {
    const char* why = ::dlerror();
    return why && (std::strstr(why, "failed to map segment") || std::strstr(why, "Cannot allocate memory"));
}

// libvips' own error calls, behind errorClear and vipsErrorIsOutOfMemory.
struct ErrorCalls {
    decltype(&::vips_error_buffer_copy) takeCopy = nullptr; // copies and clears under libvips' lock
    decltype(&::g_free) free = nullptr;
};
ErrorCalls errorCalls;
std::mutex errorLock;
std::atomic<std::uint64_t> memoryMessagesCleared = 0;

bool tellsOfMemory(const char* buffer) {
    if (!buffer)
        return false;
    const QByteArray text = QByteArray(buffer).toLower();
    for (const char* phrase :
         {"out of memory", "cannot allocate memory", "unable to create thread", "error creating thread"})
        if (text.contains(phrase))
            return true;
    return false;
}

// The VipsCalls' errorClear: what it clears is read first, in the same step of libvips' own lock, so
// a memory failure's message another thread has not read yet is at least counted.
void clearErrorsCounting() {
    const std::lock_guard guard(errorLock);
    char* taken = errorCalls.takeCopy();
    if (tellsOfMemory(taken))
        ++memoryMessagesCleared;
    errorCalls.free(taken);
}

std::optional<VipsCalls> openVips(bool& shortOfMemory) {
    const std::optional<SharedLibrary> library = SharedLibrary::open(QUORVELLE_LIBVIPS_NAME);
    if (!library) {
        shortOfMemory = loadingWasShortOfMemory();
        return std::nullopt;
    }
    VipsCalls c{};
    const bool resolved =
        library->resolve(c.init, "vips_init") && library->resolve(c.version, "vips_version") &&
        library->resolve(c.cacheSetMax, "vips_cache_set_max") &&
        library->resolve(c.cacheSetMaxMem, "vips_cache_set_max_mem") &&
        library->resolve(c.cacheSetMaxFiles, "vips_cache_set_max_files") &&
        library->resolve(c.concurrencySet, "vips_concurrency_set") &&
        library->resolve(c.operationBlockSet, "vips_operation_block_set") &&
        library->resolve(c.errorClear, "vips_error_clear") &&
        library->resolve(c.errorBuffer, "vips_error_buffer") &&
        library->resolve(c.sourceNewFromFile, "vips_source_new_from_file") &&
        library->resolve(c.sourceRewind, "vips_source_rewind") &&
        library->resolve(c.objectSet, "vips_object_set") &&
        library->resolve(c.objectBuild, "vips_object_build") &&
        library->resolve(c.objectUnrefOutputs, "vips_object_unref_outputs") &&
        library->resolve(c.imageGetNPages, "vips_image_get_n_pages") &&
        library->resolve(c.imageGetTypeof, "vips_image_get_typeof") &&
        library->resolve(c.imageGetInt, "vips_image_get_int") &&
        library->resolve(c.imageGetString, "vips_image_get_string") &&
        library->resolve(c.imageGetWidth, "vips_image_get_width") &&
        library->resolve(c.imageGetHeight, "vips_image_get_height") &&
        library->resolve(c.imageHasalpha, "vips_image_hasalpha") &&
        library->resolve(c.typeFromName, "g_type_from_name") &&
        library->resolve(c.typeClassRef, "g_type_class_ref") &&
        library->resolve(c.objectNew, "g_object_new") && library->resolve(c.objectGet, "g_object_get") &&
        library->resolve(c.objectUnref, "g_object_unref") &&
        library->resolve(c.logSetHandler, "g_log_set_handler") &&
        library->resolve(c.moduleOpen, "g_module_open") &&
        library->resolve(c.moduleMakeResident, "g_module_make_resident") &&
        library->resolve(c.moduleError, "g_module_error") &&
        library->resolve(c.imageGetBands, "vips_image_get_bands") &&
        library->resolve(c.imageGetInterpretation, "vips_image_get_interpretation") &&
        library->resolve(c.imageGetFormat, "vips_image_get_format") &&
        library->resolve(c.extractBand, "vips_extract_band") && library->resolve(c.min, "vips_min") &&
        library->resolve(c.thumbnailSource, "vips_thumbnail_source") &&
        library->resolve(c.colourspace, "vips_colourspace") &&
        library->resolve(c.iccTransform, "vips_icc_transform") &&
        library->resolve(c.castUchar, "vips_cast_uchar") &&
        library->resolve(c.imageNewFromMemory, "vips_image_new_from_memory") &&
        library->resolve(c.imageWrite, "vips_image_write") &&
        library->resolve(c.imageSetKill, "vips_image_set_kill") && library->resolve(c.error, "vips_error") &&
        library->resolve(errorCalls.takeCopy, "vips_error_buffer_copy") &&
        library->resolve(errorCalls.free, "g_free");
    if (!resolved)
        return std::nullopt;
    c.errorClear = clearErrorsCounting;
    return c;
}

// Blocks every loader but ours (so a file read through libvips' own format search, as thumbnails
// are, never reaches another) and notes the source loaders libvips has so far. Every loader is
// blocked once, at the start, before any file is read; the modules we load bring only allowed
// loaders, so after them those are only unblocked: blocking every loader again would refuse, for a
// moment, the files other threads are reading.
void allowOnlyOurLoaders(const VipsCalls& vips, bool blockingTheOthers) {
    if (blockingTheOthers)
        vips.operationBlockSet("VipsForeignLoad", TRUE);
    for (std::size_t i = 0; i < allowedLoaders.size(); ++i) {
        vips.operationBlockSet(allowedLoaders[i], FALSE);
        const QByteArray sourceLoader = QByteArray(allowedLoaders[i]) + "Source";
        if (const GType type = vips.typeFromName(sourceLoader.constData())) {
            vips.typeClassRef(type); // classes are made on first use; made once, never freed
            sourceLoaderTypes[i].store(type);
        }
    }
}

// libvips installs its modules beside itself, in vips-modules-MAJOR.MINOR.
std::filesystem::path moduleFolder(const VipsCalls& vips) {
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(vips.init), &info) == 0 || !info.dli_fname)
        return {};
    const QByteArray folder =
        "vips-modules-" + QByteArray::number(vips.version(0)) + "." + QByteArray::number(vips.version(1));
    return std::filesystem::path(info.dli_fname).parent_path() / folder.toStdString();
}

// Whether the dynamic loader's words for a module it could not open tell of memory, not of the file.
bool moduleOpenWasShortOfMemory(const char* error) {
    if (!error)
        return false;
    const QByteArray text = QByteArray(error).toLower();
    return tellsOfMemory(error) || text.contains("failed to map segment") ||
           text.contains("cannot map zero-fill pages") || text.contains("cannot allocate");
}

// Loads the modules not loaded yet; whether one could not be loaded for want of memory. That one is
// tried again on the next call, so a module that failed under a passing shortage is not lost for the
// rest of the process; one that is missing or broken is not tried again.
bool loadModuleLoaders(const VipsCalls& vips) {
    static std::mutex lock;
    static std::array<bool, std::size(moduleLoaderFiles)> settled{};
    const std::lock_guard guard(lock);
    if (std::ranges::all_of(settled, [](bool done) { return done; }))
        return false;
    const std::filesystem::path folder = moduleFolder(vips);
    if (folder.empty()) {
        settled.fill(true);
        return false;
    }
    bool shortOfMemory = false;
    bool loaded = false;
    for (std::size_t i = 0; i < settled.size(); ++i) {
        if (settled[i])
            continue;
        // A module registers types, so it can never be unloaded; a missing one leaves its formats
        // unreadable, as an installation without it does.
        if (GModule* module = vips.moduleOpen((folder / moduleLoaderFiles[i]).c_str(), G_MODULE_BIND_LAZY)) {
            vips.moduleMakeResident(module);
            settled[i] = true;
            loaded = true;
        } else if (moduleOpenWasShortOfMemory(vips.moduleError())) {
            shortOfMemory = true;
        } else {
            settled[i] = true;
        }
    }
    if (loaded)
        allowOnlyOurLoaders(vips, false);
    return shortOfMemory;
}

GType claimingLoaderSoFar(const VipsCalls& vips, VipsSource* source) {
    for (const std::atomic<GType>& slot : sourceLoaderTypes) {
        const GType type = slot.load();
        if (type == 0)
            continue;
        const auto* loader = static_cast<VipsForeignLoadClass*>(vips.typeClassRef(type));
        // A loader's test may read rather than sniff, so every test starts at the beginning.
        if (vips.sourceRewind(source) != 0)
            return 0;
        if (loader->is_a_source && loader->is_a_source(source))
            return vips.sourceRewind(source) == 0 ? type : 0;
    }
    return 0;
}

std::atomic<bool> startShortOfMemory = false;

const VipsCalls* startVips() {
    static std::optional<VipsCalls> calls;
    if (!calls) {
        bool shortOfMemory = false;
        calls = openVips(shortOfMemory);
        startShortOfMemory = shortOfMemory;
    }
    if (!calls)
        return nullptr;
    // vips_init loads every module in <VIPSHOME>/<lib folder>/vips-modules-x.y; a home without that
    // folder makes it load none (libvips sets the variable itself when it is unset).
    ::setenv("VIPSHOME", "/nonexistent", 1);
    // Starting fails only for want of memory or threads.
    if (calls->init("quorvelle") != 0) {
        startShortOfMemory = true;
        return nullptr;
    }
    calls->cacheSetMax(0);
    calls->cacheSetMaxMem(0);
    calls->cacheSetMaxFiles(0);
    // Files are read side by side already, each on a thread of its own; a pool per image (libvips'
    // own, and libjxl's inside its JPEG XL loader, which take this number) would multiply the
    // threads, and under a memory limit one that cannot be made ends the program.
    calls->concurrencySet(1);
    const auto levels = static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE |
                                                    G_LOG_LEVEL_INFO | G_LOG_LEVEL_DEBUG);
    calls->logSetHandler("VIPS", levels, discardLogMessage, nullptr);
    allowOnlyOurLoaders(*calls, true);
    return &*calls;
}

} // namespace

const VipsCalls* startedVips() {
    static std::atomic<const VipsCalls*> started = nullptr;
    static std::mutex lock;
    static bool final = false;
    if (const VipsCalls* calls = started.load())
        return calls;
    std::lock_guard guard(lock);
    if (!started.load() && !final) {
        started = startVips();
        final = started.load() || !startShortOfMemory;
    }
    return started.load();
}

bool vipsStartWasShortOfMemory() {
    return startShortOfMemory;
}

void ensureVipsStarted() {
    startedVips();
}

bool vipsErrorIsOutOfMemory(const VipsCalls& vips) {
    const std::lock_guard guard(errorLock);
    return tellsOfMemory(vips.errorBuffer());
}

std::uint64_t vipsMemoryMessagesCleared() {
    return memoryMessagesCleared.load();
}

GType claimingVipsLoader(const VipsCalls& vips, VipsSource* source, bool* shortOfMemory) {
    if (const GType type = claimingLoaderSoFar(vips, source))
        return type;
    const bool modulesShort = loadModuleLoaders(vips);
    const GType type = claimingLoaderSoFar(vips, source);
    if (shortOfMemory)
        *shortOfMemory = type == 0 && modulesShort;
    return type;
}

} // namespace quorvelle
