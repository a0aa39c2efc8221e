/*
 * Turns resize settings into JSON and back, into a one-line summary, and into the pixel size an
 * image would get. Decoding checks that the fields are there but not their ranges, so a caller
 * runs settingsAreValid before relying on predictedSize. That method derives one scale factor from
 * the mode, applies it to both sides and passes them through roundedDimension; exact mode bypasses
 * the scaling.
 */
#include "core/steps/ResizeParameters.h"

#include "core/text/CanonicalJson.h"
#include "core/text/EnumTable.h"

#include <QHashFunctions>
#include <algorithm>
#include <cmath>

namespace quorvelle {

namespace {
// encodedData writes these strings and decodeFromData looks them up, so changing one makes records
// stored under the old string unreadable.
constexpr auto modes = enumTable<ResizeMode>({
    {ResizeMode::fitWithin, "fitWithin"},
    {ResizeMode::width, "width"},
    {ResizeMode::height, "height"},
    {ResizeMode::exact, "exact"},
    {ResizeMode::percentage, "percentage"},
});

bool isPixelSize(std::int64_t value) {
    return value >= 1 && value <= ResizeParameters::maximumPixelSize;
}
} // namespace

QString toRaw(ResizeMode mode) {
    return rawOf(modes, mode);
}

std::optional<ResizeMode> resizeModeFromRaw(const QString& raw) {
    return caseFromRaw(modes, raw);
}

std::optional<QByteArray> ResizeParameters::encodedData() const {
    CanonicalJsonObject json;
    json.insert("mode", toRaw(mode));
    json.insert("width", width);
    json.insert("height", height);
    json.insert("percentage", percentage);
    json.insert("neverUpscale", neverUpscale);
    return json.toBytes();
}

// The first failed read rejects the whole record, so a default from ResizeParameters doesn't
// silently replace a missing value.
std::optional<ResizeParameters> ResizeParameters::decodeFromData(const QByteArray& data) {
    const auto reader = JsonRecordReader::parse(data);
    ResizeParameters record;
    if (!reader || !reader->read("mode", record.mode, resizeModeFromRaw) ||
        !reader->read("width", record.width) || !reader->read("height", record.height) ||
        !reader->read("percentage", record.percentage) || !reader->read("neverUpscale", record.neverUpscale))
        return std::nullopt;
    return record;
}

QString ResizeParameters::summary() const {
    switch (mode) {
    case ResizeMode::fitWithin:
        return QStringLiteral("Fit within %1 × %2 px").arg(width).arg(height);
    case ResizeMode::width:
        return QStringLiteral("Width %1 px").arg(width);
    case ResizeMode::height:
        return QStringLiteral("Height %1 px").arg(height);
    case ResizeMode::exact:
        return QStringLiteral("Exactly %1 × %2 px").arg(width).arg(height);
    case ResizeMode::percentage:
        return QStringLiteral("Scale to %1%").arg(percentage);
    }
    return {};
}

// Fields the mode doesn't use are ignored: in width mode a height of 0 still passes.
bool ResizeParameters::settingsAreValid() const {
    switch (mode) {
    case ResizeMode::fitWithin:
    case ResizeMode::exact:
        return isPixelSize(width) && isPixelSize(height);
    case ResizeMode::width:
        return isPixelSize(width);
    case ResizeMode::height:
        return isPixelSize(height);
    case ResizeMode::percentage:
        return percentage >= 1 && percentage <= maximumPercentage;
    }
    return false;
}

PixelSize ResizeParameters::predictedSize(std::int64_t sourceWidth, std::int64_t sourceHeight) const {
    // Exact mode skips the clamp and neverUpscale, so bounded sides here depend on
    // settingsAreValid having passed.
    if (mode == ResizeMode::exact)
        return {width, height};
    // Doubles throughout: a zero source side gives an infinite or NaN factor, which roundedDimension
    // turns into a bounded side instead of a division fault or an overflowing product.
    const double w = static_cast<double>(sourceWidth);
    const double h = static_cast<double>(sourceHeight);
    double scale = 1;
    switch (mode) {
    case ResizeMode::fitWithin:
        // The smaller factor keeps both sides inside the box: 4000 × 3000 into 1600 × 1600 gives
        // min(0.4, 0.533) = 0.4, so 1600 × 1200.
        scale = std::min(static_cast<double>(width) / w, static_cast<double>(height) / h);
        break;
    case ResizeMode::width:
        scale = static_cast<double>(width) / w;
        break;
    case ResizeMode::height:
        scale = static_cast<double>(height) / h;
        break;
    case ResizeMode::percentage:
        scale = static_cast<double>(percentage) / 100.0;
        break;
    case ResizeMode::exact:
        break;
    }
    // An 800 × 600 source in a 1600 × 1600 box has factor 2, which becomes 1 here and leaves the
    // size alone. NaN fails the comparison and goes on to roundedDimension.
    if (neverUpscale && scale > 1)
        scale = 1;
    return {roundedDimension(w * scale), roundedDimension(h * scale)};
}

std::int64_t ResizeParameters::roundedDimension(double value) {
    if (std::isnan(value))
        return 1;
    // Clamp before converting: the double may be far outside any integer range, or infinite.
    const double rounded = std::round(value);
    // The upper bound is one past the limit so that ResizeStep::apply can tell an oversized result
    // from one exactly at 1,000,000. The lower bound keeps a thin side alive: 0.4 rounds to 0 and
    // becomes 1.
    return static_cast<std::int64_t>(std::clamp(rounded, 1.0, static_cast<double>(maximumPixelSize + 1)));
}

std::size_t qHash(const ResizeParameters& p, std::size_t seed) {
    return qHashMulti(seed, static_cast<int>(p.mode), p.width, p.height, p.percentage, p.neverUpscale);
}

} // namespace quorvelle
