#pragma once

#include <QHashFunctions>
#include <optional>

namespace quorvelle {

// Hashes an optional so that an absent value and any present one differ.
template <typename T> std::size_t qHashOptional(const std::optional<T>& value, std::size_t seed = 0) {
    using ::qHash; // our own qHash overloads would hide Qt's
    if (!value)
        return qHash(false, seed);
    return qHash(*value, qHash(true, seed));
}

} // namespace quorvelle
