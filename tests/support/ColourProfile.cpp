/*
 * Copies ICC profiles built into libvips into Qt byte arrays, which are empty when libvips can't
 * load one.
 */
#include "support/ColourProfile.h"

#include "core/probes/VipsRuntime.h"

#include <vips/vips.h>

namespace quorvelle::test {

namespace {

QByteArray builtInProfile(const char* name) {
    ensureVipsStarted();
    VipsBlob* blob = nullptr;
    if (vips_profile_load(name, &blob, nullptr) != 0)
        return {};
    std::size_t length = 0;
    const void* data = vips_blob_get(blob, &length);
    QByteArray profile(static_cast<const char*>(data), static_cast<qsizetype>(length));
    // The array has its own copy of the bytes by now, so the reference from vips_profile_load can
    // go.
    vips_area_unref(reinterpret_cast<VipsArea*>(blob));
    return profile;
}

} // namespace

QByteArray srgbProfile() {
    return builtInProfile("srgb");
}

QByteArray displayP3Profile() {
    return builtInProfile("p3");
}

} // namespace quorvelle::test
