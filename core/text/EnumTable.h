#pragma once

#include <QLatin1String>
#include <QString>
#include <array>
#include <cstddef>
#include <optional>
#include <type_traits>

namespace quorvelle {

// One case of a string-valued enumeration: its stored raw value (ASCII) and, where people see the
// case, its display name (UTF-8).
template <typename E> struct EnumCase {
    E value{};
    const char* raw = "";
    const char* name = "";
};

// A table's rows: EnumCase<E> for an enumeration, or a row type of its own with further columns
// (its first members `value`, `raw` and `name` as in EnumCase).
template <typename T> using EnumRow = std::conditional_t<std::is_enum_v<T>, EnumCase<T>, T>;

// Every case of an enumeration in one table, one row a case in declaration order, so the raw value,
// the display name and the further columns of a case cannot drift apart. A row out of order stops the
// build.
template <typename T, std::size_t N>
consteval std::array<EnumRow<T>, N> enumTable(const EnumRow<T> (&rows)[N]) {
    std::array<EnumRow<T>, N> table{};
    for (std::size_t i = 0; i < N; ++i) {
        if (static_cast<std::size_t>(rows[i].value) != i)
            throw "an enumeration table's rows follow the declaration order";
        table[i] = rows[i];
    }
    return table;
}

template <typename Row, std::size_t N>
constexpr const Row& rowOf(const std::array<Row, N>& table, decltype(Row::value) value) {
    return table[static_cast<std::size_t>(value)];
}

template <typename Row, std::size_t N>
QString rawOf(const std::array<Row, N>& table, decltype(Row::value) value) {
    return QString::fromLatin1(rowOf(table, value).raw);
}

template <typename Row, std::size_t N>
QString displayNameOf(const std::array<Row, N>& table, decltype(Row::value) value) {
    return QString::fromUtf8(rowOf(table, value).name);
}

template <typename Row, std::size_t N>
std::optional<decltype(Row::value)> caseFromRaw(const std::array<Row, N>& table, const QString& raw) {
    for (const Row& row : table)
        if (raw == QLatin1String(row.raw))
            return row.value;
    return std::nullopt;
}

} // namespace quorvelle
