/*
 * Builds JPEG XL headers bit by bit and checks what readJPEGXLHeaderFacts makes of them, without
 * an encoder. codestream() lays out the image metadata with BitWriter, box() wraps such bytes in
 * container boxes, and factsOf() writes them to a temp file and hands the reader a descriptor. The
 * tests go from BitReader on its own through bare codestreams and optional fields to containers,
 * malformed sizes and the limit on boxes.
 */
#include "core/probes/JPEGXLHeader.h"

#include "core/probes/BitReader.h"
#include "support/TestEnvironment.h"

#include <QByteArray>
#include <QFile>
#include <QtEndian>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace quorvelle::test {
namespace {

// Writes bits least significant first, the way JPEG XL headers are read.
class BitWriter {
public:
    // Appends the lowest count bits of value and returns the writer, so that fields chain. The
    // puts of sizeHeader() give 1, then 1,1,1,0,0, then 1,0,0: a first byte of 0x4F and one zero
    // bit in the next.
    BitWriter& put(std::uint64_t value, int count) {
        for (int k = 0; k < count; ++k) {
            if (m_bitCount % 8 == 0)
                m_bytes.append('\0');
            // k is tested first because shifting a 64-bit value by 64 or more is undefined in C++;
            // the 128-bit name further down depends on it.
            if (k < 64 && ((value >> k) & 1U)) // longer runs are zeros past the value's bits
                m_bytes[m_bytes.size() - 1] = static_cast<char>(m_bytes.back() | (1 << (m_bitCount % 8)));
            ++m_bitCount;
        }
        return *this;
    }
    QByteArray bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
    int m_bitCount = 0;
};

// SizeHeader: div8, 64 high, 1:1 ratio.
BitWriter& sizeHeader(BitWriter& w) {
    // The height is (7 + 1) * 8 = 64. The ratio gives the width, so no width field follows.
    return w.put(1, 1).put(7, 5).put(1, 3);
}

// Codestream with non-default ImageMetadata ending in the given xyb_encoded bit.
QByteArray codestream(bool xybEncoded, const std::function<void(BitWriter&)>& beforeBitDepth = {},
                      const std::function<void(BitWriter&)>& extraChannels = {}) {
    // Without callbacks this makes 25 bits, four bytes after the two-byte signature, with
    // xyb_encoded as the 18th bit. Fields have to be written even when zero, since a missing bit
    // shifts all that come after it.
    BitWriter w;
    sizeHeader(w);
    w.put(0, 1); // all_default
    // The callback has to write all the fields from the orientation to the animation, as setting
    // extra_fields announces them.
    if (beforeBitDepth) {
        w.put(1, 1); // extra_fields
        beforeBitDepth(w);
    } else {
        w.put(0, 1);
    }
    w.put(0, 1).put(0, 2); // integer samples, 8 bits
    w.put(1, 1);           // modular_16_bit_buffer_sufficient
    if (extraChannels)
        extraChannels(w);
    else
        w.put(0, 2); // no extra channels
    w.put(xybEncoded ? 1 : 0, 1);
    w.put(0, 7); // padding, as more headers would follow
    return QByteArray("\xFF\x0A", 2) + w.bytes();
}

QByteArray box(const char* type, const QByteArray& payload) {
    QByteArray size(4, '\0');
    // The size counts the 8 header bytes as well, so an empty box has size 8.
    qToBigEndian<quint32>(static_cast<quint32>(8 + payload.size()), size.data());
    return size + QByteArray(type, 4) + payload;
}

// The lengths are given because the data begins with zero bytes, which would end a plain C string
// at once.
const QByteArray signatureBox("\x00\x00\x00\x0C\x4A\x58\x4C\x20\x0D\x0A\x87\x0A", 12);
const QByteArray partIndex("\x00\x00\x00\x00", 4);

JPEGXLHeaderFacts factsOf(const QByteArray& bytes) {
    const std::filesystem::path path = makeTempFolder() / "image.jxl";
    QFile file(QString::fromStdString(path.string()));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ::lseek(descriptor, 5, SEEK_SET); // the reader must not depend on the descriptor's offset
    const JPEGXLHeaderFacts facts = readJPEGXLHeaderFacts(descriptor);
    ::close(descriptor);
    return facts;
}

// Empty when the header could not be read, which differs from false for a readable header that is
// not lossless.
std::optional<bool> losslessOf(const QByteArray& bytes) {
    return factsOf(bytes).isLossless;
}

TEST(BitReader, ReadsLeastSignificantBitFirstAndStopsAtTheEnd) {
    BitReader reader(QByteArray("\xB1\x03", 2)); // 1011 0001, 0000 0011
    EXPECT_EQ(reader.readBits(1), 1U);
    EXPECT_EQ(reader.readBits(3), 0U);
    EXPECT_EQ(reader.readBits(6), 0b111011U); // crosses into the second byte
    // Ten of the 16 bits are used, so 7 more can't be had. The failed read must leave the position
    // at 10, so that the last 6 can still be read.
    EXPECT_THROW(reader.readBits(7), BitReader::EndOfData);
    EXPECT_EQ(reader.position(), 10U);
    EXPECT_EQ(reader.readBits(6), 0U);
    EXPECT_THROW(reader.skipBits(1), BitReader::EndOfData);
    BitReader u32(QByteArray("\x0E", 1)); // selector 2, then 3 bits = 3, with offset 10
    EXPECT_EQ(u32.readU32({BitReader::value(1), BitReader::bits(2), BitReader::bitsOffset(3, 10),
                           BitReader::value(4)}),
              13U);
}

TEST(JPEGXLHeader, ReadsBareCodestreams) {
    BitWriter allDefault;
    // all_default set ends the metadata here; xyb_encoded then has its default, true, which means
    // not lossless.
    sizeHeader(allDefault).put(1, 1);
    EXPECT_EQ(losslessOf(QByteArray("\xFF\x0A", 2) + allDefault.bytes()), false);
    EXPECT_EQ(losslessOf(codestream(false)), true);
    EXPECT_EQ(losslessOf(codestream(true)), false);
    // Four bytes leave 16 bits after the signature, and xyb_encoded is the 18th.
    EXPECT_EQ(losslessOf(codestream(false).left(4)), std::nullopt); // cut inside ImageMetadata
    EXPECT_EQ(losslessOf(QByteArray("\xFF\xD8\xFF\xE0", 4)), std::nullopt);
    EXPECT_EQ(losslessOf({}), std::nullopt);
}

TEST(JPEGXLHeader, WalksTheOptionalHeaderBundles) {
    const auto everything = [](BitWriter& w) {
        w.put(5, 3);                                 // orientation
        w.put(1, 1).put(0, 1).put(3, 2).put(99, 30); // intrinsic size, 30-bit height
        w.put(0, 3).put(2, 2).put(7, 18);            // ratio 0, so a width
        w.put(1, 1).put(0, 1).put(3, 2).put(5, 12);  // preview, not div8, 12-bit height
        w.put(0, 3).put(1, 2).put(3, 8);             // ratio 0, width
        w.put(1, 1).put(2, 2).put(9, 10);            // animation: numerator 1 + u(10)
        w.put(3, 2).put(4, 10).put(1, 2).put(5, 3);  // denominator 1 + u(10), loops u(3)
        w.put(1, 1);                                 // have_timecodes
    };
    const auto channels = [](BitWriter& w) {
        w.put(2, 2).put(1, 4); // 3 extra channels
        // A spot colour with a two-byte name and floating-point samples.
        w.put(0, 1).put(2, 2).put(0, 4).put(1, 1).put(3, 2).put(15, 6).put(4, 4).put(1, 2).put(1, 2).put(2,
                                                                                                         4);
        w.put(0x4142, 16).put(0, 64);
        // A colour filter array channel with a 16 + u(5) name length.
        w.put(0, 1).put(2, 2).put(3, 4).put(0, 1).put(0, 2).put(0, 2).put(2, 2).put(0, 5);
        w.put(0, 8 * 16).put(3, 2).put(200, 8);
        // An alpha channel that is not all-default: alpha_associated follows.
        w.put(0, 1).put(0, 2).put(0, 1).put(1, 2).put(3, 2).put(2, 3).put(0, 2).put(1, 1);
    };
    // The two inputs differ only in the xyb_encoded bit. A reader that miscounts an optional field
    // looks at another bit, gets the same answer for both and fails one of these checks.
    EXPECT_EQ(losslessOf(codestream(false, everything, channels)), true);
    EXPECT_EQ(losslessOf(codestream(true, everything, channels)), false);

    // A channel name longer than the bytes that are left.
    const auto longName = [](BitWriter& w) {
        // The name length is 48 + 900 = 948 bytes, far more than follows.
        w.put(1, 2).put(0, 1).put(1, 2).put(0, 1).put(0, 2).put(0, 2).put(3, 2).put(900, 10);
    };
    EXPECT_EQ(losslessOf(codestream(false, {}, longName)), std::nullopt);
}

TEST(JPEGXLHeader, ReadsTheAnimationFlag) {
    const auto animation = [](BitWriter& w) {
        w.put(0, 3).put(0, 1).put(0, 1);                     // orientation, no intrinsic size, no preview
        w.put(1, 1).put(0, 2).put(0, 2).put(0, 2).put(0, 1); // 100/1 ticks a second, no loop count
    };
    const auto orientationOnly = [](BitWriter& w) { w.put(5, 3).put(0, 1).put(0, 1).put(0, 1); };
    BitWriter allDefault;
    sizeHeader(allDefault).put(1, 1);
    const QByteArray animated = codestream(true, animation);
    struct Case {
        const char* name;
        QByteArray bytes;
        JPEGXLHeaderFacts expected;
    };
    // The expected facts are lossless, then animated. The case cut at 5 bytes keeps 24 header
    // bits, which hold all the animation fields but not xyb_encoded, and still nothing is
    // reported. Reconstruction data makes the answer not lossless even with xyb_encoded unset.
    const std::vector<Case> cases = {
        {"all default", QByteArray("\xFF\x0A", 2) + allDefault.bytes(), {false, false}},
        {"extra fields without animation", codestream(false, orientationOnly), {true, false}},
        {"animation", animated, {false, true}},
        {"lossless animation", codestream(false, animation), {true, true}},
        {"animation in parts",
         signatureBox + box("jxlp", partIndex + animated.left(3)) + box("jxlp", partIndex + animated.mid(3)),
         {false, true}},
        {"animation with reconstruction data",
         signatureBox + box("jbrd", "x") + box("jxlc", codestream(false, animation)),
         {false, true}},
        {"cut inside the image metadata", animated.left(5), {}},
        {"no JPEG XL", QByteArray("GIF89a", 6), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(factsOf(c.bytes), c.expected);
    }
}

TEST(JPEGXLHeader, WalksContainerBoxes) {
    const QByteArray lossless = codestream(false);
    const QByteArray jbrd = box("jbrd", "reconstruction");
    EXPECT_EQ(losslessOf(signatureBox + box("ftyp", "jxl ") + box("jxlc", lossless)), true);
    EXPECT_EQ(losslessOf(signatureBox + box("jxlc", codestream(true))), false);
    EXPECT_EQ(losslessOf(signatureBox + jbrd + box("jxlc", lossless)), false);
    // The jbrd box may come after the codestream, so the walk can't stop at the first jxlc.
    EXPECT_EQ(losslessOf(signatureBox + box("jxlc", lossless) + jbrd), false);

    // Parts joined in file order with their indexes dropped; the header straddles the two parts.
    const QByteArray parts = signatureBox + box("jxlp", partIndex + lossless.left(3)) + box("Exif", "xx") +
                             box("jxlp", partIndex + lossless.mid(3));
    EXPECT_EQ(losslessOf(parts), true);

    // Size 0: the last box, running to the end of the file.
    QByteArray last = box("jxlc", lossless);
    last.replace(0, 4, QByteArray(4, '\0'));
    EXPECT_EQ(losslessOf(signatureBox + last), true);

    // A 64-bit size.
    QByteArray large = QByteArray::fromHex("00000001") + "jxlc" + QByteArray(8, '\0') + lossless;
    // The 4-byte size field, the type and the 8-byte size make 16, so this box has 16 + 6 = 22
    // bytes. The value 1 in the size field announces the long form.
    qToBigEndian<quint64>(static_cast<quint64>(16 + lossless.size()), large.data() + 8);
    // The jbrd box is found only if the walk steps over exactly those 22 bytes.
    EXPECT_EQ(losslessOf(signatureBox + large + jbrd), false);
    EXPECT_EQ(losslessOf(signatureBox + large), true);
}

TEST(JPEGXLHeader, GivesNothingForMalformedContainers) {
    // A good codestream to place after a bad box: a reader that skipped the bad one would answer
    // true.
    const QByteArray jxlc = box("jxlc", codestream(false));
    QByteArray sizeFive = box("free", "");
    sizeFive[3] = 5;
    QByteArray topBit = QByteArray::fromHex("00000001") + "jxlc" + QByteArray::fromHex("8000000000000020");
    QByteArray smallLarge =
        QByteArray::fromHex("00000001") + "jxlc" + QByteArray::fromHex("000000000000000A");
    QByteArray shortLarge = QByteArray::fromHex("00000001") + "jxlc" + QByteArray::fromHex("0000");
    // The largest signed 64-bit number. Adding it to the box's offset of 12 would overflow, so the
    // step has to be checked before it is taken.
    QByteArray overflow = QByteArray::fromHex("00000001") + "free" + QByteArray::fromHex("7FFFFFFFFFFFFFFF");

    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const std::vector<Case> cases = {
        {"signature only", signatureBox},
        {"size below the header", signatureBox + sizeFive + jxlc},
        {"64-bit size with the top bit", signatureBox + topBit + jxlc},
        {"64-bit size below 16", signatureBox + smallLarge + jxlc},
        {"64-bit size cut short", signatureBox + shortLarge},
        {"offset past the file", signatureBox + overflow + overflow},
        {"codestream without its signature", signatureBox + box("jxlc", "\x01\x02\x03\x04")},
        {"empty codestream box", signatureBox + box("jxlc", "")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(losslessOf(c.bytes), std::nullopt);
    }
}

TEST(JPEGXLHeader, VisitsAtMost256Boxes) {
    // The signature box isn't counted: 255 fillers and jxlc make 256, and one filler more puts the
    // codestream out of reach.
    QByteArray fillers;
    for (int i = 0; i < 255; ++i)
        fillers += box("free", "");
    const QByteArray jxlc = box("jxlc", codestream(false));
    EXPECT_EQ(losslessOf(signatureBox + fillers + jxlc), true); // the codestream is box 256
    EXPECT_EQ(losslessOf(signatureBox + fillers + box("free", "") + jxlc), std::nullopt);
}

} // namespace
} // namespace quorvelle::test
