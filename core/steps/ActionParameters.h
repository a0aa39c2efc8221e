#pragma once

#include <QByteArray>
#include <concepts>
#include <optional>

namespace quorvelle {

// What every step kind's parameter record offers: value equality and its canonical JSON bytes both ways.
template <typename P>
concept ActionParameters = std::equality_comparable<P> && requires(const P& record, const QByteArray& data) {
    { record.encodedData() } -> std::same_as<std::optional<QByteArray>>;
    { P::decodeFromData(data) } -> std::same_as<std::optional<P>>;
};

// The record's JSON bytes, or nothing when it cannot be encoded (a non-finite number).
template <ActionParameters P> std::optional<QByteArray> encodedData(const P& record) {
    return record.encodedData();
}

// The record read from JSON bytes, or nothing when they do not decode as this record.
template <ActionParameters P> std::optional<P> decodeFromData(const QByteArray& data) {
    return P::decodeFromData(data);
}

} // namespace quorvelle
