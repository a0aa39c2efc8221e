#include "support/ColourProfile.h"

#include "core/probes/VipsRuntime.h"

#include <vips/vips.h>

namespace quorvelle::test {

QByteArray srgbProfile() {
    ensureVipsStarted();
    VipsBlob* blob = nullptr;
    if (vips_profile_load("srgb", &blob, nullptr) != 0)
        return {};
    std::size_t length = 0;
    const void* data = vips_blob_get(blob, &length);
    QByteArray profile(static_cast<const char*>(data), static_cast<qsizetype>(length));
    vips_area_unref(reinterpret_cast<VipsArea*>(blob));
    return profile;
}

} // namespace quorvelle::test
