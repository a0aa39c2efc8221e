#pragma once

#include <QLatin1String>
#include <QString>
#include <array>
#include <cstddef>
#include <optional>

namespace quorvelle {

// Raw values of a string-valued enumeration kept in one array indexed by the case, so `toRaw` and
// `…FromRaw` cannot disagree.
template <typename E, std::size_t N> QString rawValue(const std::array<const char*, N>& raws, E value) {
    return QString::fromLatin1(raws[static_cast<std::size_t>(value)]);
}

template <typename E, std::size_t N>
std::optional<E> caseFromRaw(const std::array<const char*, N>& raws, const QString& raw) {
    for (std::size_t i = 0; i < N; ++i)
        if (raw == QLatin1String(raws[i]))
            return static_cast<E>(i);
    return std::nullopt;
}

} // namespace quorvelle
