/*
 * Hashes file facts by threading the seed through one field after another, so each step builds on
 * the ones before.
 */
#include "core/files/FileFacts.h"

#include "core/text/HashSupport.h"

namespace quorvelle {

// Covers the same fields as the defaulted equality. A field that equality ignores must not be
// hashed here, or equal facts could get different hashes.
std::size_t qHash(const FileFacts& facts, std::size_t seed) {
    seed = qHashOptional(facts.pixelSize, seed);
    seed = qHashOptional(facts.frameCount, seed);
    seed = qHashOptional(facts.hasAlpha, seed);
    seed = qHashOptional(facts.orientation, seed);
    seed = qHashOptional(facts.pageCount, seed);
    seed = qHashOptional(facts.isPasswordProtected, seed);
    seed = qHashOptional(facts.duration, seed);
    seed = qHashOptional(facts.hasAudio, seed);
    seed = qHashOptional(facts.videoSizeIsStored, seed);
    seed = qHashOptional(facts.isLosslessJPEGXL, seed);
    seed = qHashOptional(facts.creationDate, seed);
    return qHashOptional(facts.modificationDate, seed);
}

} // namespace quorvelle
