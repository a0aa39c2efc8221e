#pragma once

#include "core/files/PixelSize.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

namespace quorvelle {

enum class ResizeMode { fitWithin, width, height, exact, percentage };

inline constexpr std::array<ResizeMode, 5> allResizeModes = {
    ResizeMode::fitWithin, ResizeMode::width, ResizeMode::height, ResizeMode::exact, ResizeMode::percentage};

QString toRaw(ResizeMode mode);
std::optional<ResizeMode> resizeModeFromRaw(const QString& raw);

// The resize step's settings. Every field is kept whatever the mode; unused ones travel along unchanged.
struct ResizeParameters {
    static constexpr std::int64_t maximumPixelSize = 1'000'000;
    static constexpr std::int64_t maximumPercentage = 100'000;

    ResizeMode mode = ResizeMode::fitWithin;
    std::int64_t width = 1600;
    std::int64_t height = 1600;
    std::int64_t percentage = 50;
    bool neverUpscale = true;

    friend bool operator==(const ResizeParameters&, const ResizeParameters&) = default;

    std::optional<QByteArray> encodedData() const;
    // All five keys are required.
    static std::optional<ResizeParameters> decodeFromData(const QByteArray& data);

    // "Fit within 1600 × 1600 px" and the like; limits are not checked here.
    QString summary() const;

    // The fields this mode uses are within the limits.
    bool settingsAreValid() const;

    // The size an image of sourceWidth × sourceHeight gets. `exact` returns width × height as they are;
    // every other mode gives sides from 1 to maximumPixelSize + 1, whatever the inputs.
    PixelSize predictedSize(std::int64_t sourceWidth, std::int64_t sourceHeight) const;

    // Rounded half away from zero and clamped to 1…maximumPixelSize + 1; NaN gives 1.
    static std::int64_t roundedDimension(double value);
};

std::size_t qHash(const ResizeParameters& parameters, std::size_t seed = 0);

} // namespace quorvelle
