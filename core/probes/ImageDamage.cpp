#include "core/probes/ImageDamage.h"

#include "core/probes/VipsRuntime.h"

#include <sys/stat.h>

namespace quorvelle {

std::optional<bool> imageDecodesCompletely(const std::filesystem::path& path) {
    // Only regular files: a FIFO or a device named like an image would block or never end.
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    const VipsCalls* vips = startedVips();
    if (!vips)
        return std::nullopt;
    // A source, not a file name: libvips would read "[...]" in a name as load options.
    const GObjectPointer<VipsSource> source(vips->sourceNewFromFile(path.c_str()), GObjectRelease(vips));
    if (!source || claimingVipsLoader(*vips, source.get()) == 0) {
        vips->errorClear();
        return std::nullopt;
    }
    // A decode that ran out of memory or threads tells nothing of the file.
    bool outOfMemory = false;
    VipsImage* out = nullptr;
    // At full size: the thumbnail path only picks the loader and passes the option on.
    if (guardedVipsCall(*vips, outOfMemory, [&] {
            return vips->thumbnailSource(source.get(), &out, VIPS_MAX_COORD, "height", VIPS_MAX_COORD, "size",
                                         VIPS_SIZE_DOWN, "option_string", "fail_on=truncated", nullptr);
        }) != 0) {
        vips->errorClear();
        return outOfMemory ? std::nullopt : std::optional(false);
    }
    const GObjectPointer<VipsImage> image(out, GObjectRelease(vips));
    double least = 0;
    if (guardedVipsCall(*vips, outOfMemory, [&] { return vips->min(image.get(), &least, nullptr); }) != 0) {
        vips->errorClear();
        return outOfMemory ? std::nullopt : std::optional(false);
    }
    return true;
}

} // namespace quorvelle
