#pragma once

#include "core/steps/CompressionEffort.h"

#include <QHashFunctions>

namespace quorvelle {

// The settings of one cjxl encode. When a step carries none, the operation planner chooses; its last
// fallback is the default below.
struct JPEGXLEncoding {
    double quality = 0.75;
    bool lossless = false;
    CompressionEffort effort = CompressionEffort::balanced;

    friend bool operator==(const JPEGXLEncoding&, const JPEGXLEncoding&) = default;
};

inline std::size_t qHash(const JPEGXLEncoding& e, std::size_t seed = 0) {
    return qHashMulti(seed, e.quality, e.lossless, static_cast<int>(e.effort));
}

} // namespace quorvelle
