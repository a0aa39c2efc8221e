#pragma once

#include "core/probes/VipsRuntime.h"

namespace quorvelle {

// Turns what a libvips loader handed over (grey, 16-bit, CMYK, a wide-gamut profile…) into sRGB with
// 8-bit samples and three or four bands: an embedded colour profile is converted to sRGB, so the
// pixels look as the file means them. False, leaving `image` as far as it got, when libvips fails;
// the caller clears libvips' error.
bool makeSRGB8(const VipsCalls& vips, GObjectPointer<VipsImage>& image);

} // namespace quorvelle
