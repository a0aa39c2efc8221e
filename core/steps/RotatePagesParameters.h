/*
 * Holds the single setting of the rotate-pages step, a quarter turn either way or a half turn,
 * with its stored and displayed forms.
 */
#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <optional>

namespace quorvelle {

enum class PageRotation { right, left, upsideDown };

// Kept by hand: a new PageRotation value must be added here as well as to the name table in the
// source file.
inline constexpr std::array<PageRotation, 3> allPageRotations = {PageRotation::right, PageRotation::left,
                                                                 PageRotation::upsideDown};

QString toRaw(PageRotation rotation);
std::optional<PageRotation> pageRotationFromRaw(const QString& raw);
// "90° Right", "90° Left", "180°".
QString displayName(PageRotation rotation);

// The rotate-pages step's settings.
struct RotatePagesParameters {
    PageRotation rotation = PageRotation::right;

    // A defaulted comparison picks up new fields by itself; qHash, encodedData and decodeFromData
    // have to be extended by hand.
    friend bool operator==(const RotatePagesParameters&, const RotatePagesParameters&) = default;

    std::optional<QByteArray> encodedData() const;
    static std::optional<RotatePagesParameters> decodeFromData(const QByteArray& data);

    // The rotation's display name.
    QString summary() const;
    // "Rotate all pages 90° right" and the like.
    QString detailText() const;
};

std::size_t qHash(const RotatePagesParameters& parameters, std::size_t seed = 0);

} // namespace quorvelle
