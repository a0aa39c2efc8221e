#include "core/probes/VipsSRGB.h"

namespace quorvelle {

namespace {

// Replaces `image` by the result of one libvips operation; false (image untouched) when it fails.
template <typename Operation> bool transform(GObjectPointer<VipsImage>& image, Operation operation) {
    VipsImage* out = nullptr;
    if (operation(image.get(), &out) != 0 || out == nullptr)
        return false;
    image.reset(out);
    return true;
}

} // namespace

bool makeSRGB8(const VipsCalls& vips, GObjectPointer<VipsImage>& image) {
    // An embedded profile says what the samples mean; without one they are taken as sRGB already
    // (sending them through libvips' fallback profiles would shift pure colours).
    if (vips.imageGetTypeof(image.get(), VIPS_META_ICC_NAME) != 0 &&
        !transform(image, [&](VipsImage* in, VipsImage** out) {
            return vips.iccTransform(in, out, "srgb", "embedded", TRUE, "intent", VIPS_INTENT_RELATIVE,
                                     nullptr);
        }))
        return false;
    if (vips.imageGetInterpretation(image.get()) != VIPS_INTERPRETATION_sRGB &&
        !transform(image, [&](VipsImage* in, VipsImage** out) {
            return vips.colourspace(in, out, VIPS_INTERPRETATION_sRGB, nullptr);
        }))
        return false;
    if (vips.imageGetFormat(image.get()) != VIPS_FORMAT_UCHAR &&
        !transform(image, [&](VipsImage* in, VipsImage** out) { return vips.castUchar(in, out, nullptr); }))
        return false;
    if (vips.imageGetBands(image.get()) > 4 && !transform(image, [&](VipsImage* in, VipsImage** out) {
            return vips.extractBand(in, out, 0, "n", 4, nullptr);
        }))
        return false;
    const int bands = vips.imageGetBands(image.get());
    return bands == 3 || bands == 4;
}

} // namespace quorvelle
