#pragma once

#include <QByteArray>
#include <array>
#include <cstdint>

namespace quorvelle {

// Reads a JPEG XL codestream header least significant bit first: bit k of a read is stream bit
// (position + k), and stream bit p is bit (p mod 8) of byte p / 8.
class BitReader {
public:
    // Thrown when a read or skip would pass the end; the position is left unchanged.
    struct EndOfData {};

    // One of the four choices of a U32 field.
    struct Distribution {
        enum class Kind { value, bits, bitsOffset };
        Kind kind = Kind::value;
        std::uint32_t bitCount = 0;
        std::uint32_t constant = 0; // the value, or the offset added to the bits read
    };
    using U32Table = std::array<Distribution, 4>;

    static constexpr Distribution value(std::uint32_t v) { return {Distribution::Kind::value, 0, v}; }
    static constexpr Distribution bits(std::uint32_t n) { return {Distribution::Kind::bits, n, 0}; }
    static constexpr Distribution bitsOffset(std::uint32_t n, std::uint32_t offset) {
        return {Distribution::Kind::bitsOffset, n, offset};
    }

    explicit BitReader(QByteArray bytes) : m_bytes(std::move(bytes)) {}

    std::uint64_t readBits(int count);
    bool readBool() { return readBits(1) != 0; }
    // A 2-bit selector, then the chosen distribution's bits.
    std::uint64_t readU32(const U32Table& table);
    void skipBits(std::uint64_t count);

    std::uint64_t position() const { return m_position; }

private:
    QByteArray m_bytes;
    std::uint64_t m_position = 0;
};

} // namespace quorvelle
