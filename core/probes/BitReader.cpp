/*
 * Pulls bit fields from a byte array, checking each read or skip against the end before the
 * position moves.
 */
#include "core/probes/BitReader.h"

namespace quorvelle {

std::uint64_t BitReader::readBits(int count) {
    const std::uint64_t available = 8 * static_cast<std::uint64_t>(m_bytes.size());
    // A negative count needs its own test: cast and added, -3 at position 5 would wrap round to 2
    // and pass.
    if (count < 0 || m_position + static_cast<std::uint64_t>(count) > available)
        throw EndOfData{};
    std::uint64_t result = 0;
    for (int k = 0; k < count; ++k) {
        const std::uint64_t p = m_position + static_cast<std::uint64_t>(k);
        const auto byte = static_cast<std::uint8_t>(m_bytes[static_cast<qsizetype>(p / 8)]);
        // Reading 3 bits at position 3 of a first byte 0xB4 takes 0, 1, 1 and gives 6.
        result |= static_cast<std::uint64_t>((byte >> (p % 8)) & 1U) << k;
    }
    m_position += static_cast<std::uint64_t>(count);
    return result;
}

std::uint64_t BitReader::readU32(const U32Table& table) {
    const Distribution& choice = table[readBits(2)];
    switch (choice.kind) {
    case Distribution::Kind::value:
        return choice.constant;
    case Distribution::Kind::bits:
        return readBits(static_cast<int>(choice.bitCount));
    case Distribution::Kind::bitsOffset:
        return readBits(static_cast<int>(choice.bitCount)) + choice.constant;
    }
    return 0;
}

void BitReader::skipBits(std::uint64_t count) {
    const std::uint64_t available = 8 * static_cast<std::uint64_t>(m_bytes.size());
    // Subtracting keeps a huge count from wrapping round, as position + count could; the position
    // never exceeds available.
    if (count > available - m_position)
        throw EndOfData{};
    m_position += count;
}

} // namespace quorvelle
