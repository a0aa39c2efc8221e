#pragma once

#include "core/steps/CompressionEffort.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

namespace quorvelle {

enum class OptimizeMode { lossless, smallerFile };

inline constexpr std::array<OptimizeMode, 2> allOptimizeModes = {OptimizeMode::lossless,
                                                                 OptimizeMode::smallerFile};

QString toRaw(OptimizeMode mode);
std::optional<OptimizeMode> optimizeModeFromRaw(const QString& raw);

enum class PNGInterlace { preserve, none };

inline constexpr std::array<PNGInterlace, 2> allPNGInterlaces = {PNGInterlace::preserve, PNGInterlace::none};

QString toRaw(PNGInterlace interlace);
std::optional<PNGInterlace> pngInterlaceFromRaw(const QString& raw);

// The optimize step's settings, passed unchanged as the payload of the steps it emits.
struct OptimizeParameters {
    OptimizeMode mode = OptimizeMode::lossless;
    // Valid from 1 to 100; checked by the step, not here.
    std::int64_t jpegMaxQuality = 82;
    bool jpegProgressive = false;
    CompressionEffort pngEffort = CompressionEffort::balanced;
    PNGInterlace pngInterlace = PNGInterlace::preserve;

    friend bool operator==(const OptimizeParameters&, const OptimizeParameters&) = default;

    std::optional<QByteArray> encodedData() const;
    static std::optional<OptimizeParameters> decodeFromData(const QByteArray& data);

    // "Lossless (JPEG and PNG)" or "Smaller file, JPEG max quality 82".
    QString summary() const;
};

std::size_t qHash(const OptimizeParameters& parameters, std::size_t seed = 0);

} // namespace quorvelle
