/*
 * Decides whether a JPEG XL file is lossless and whether it is animated by walking its headers bit
 * by bit. A bare codestream goes straight to the metadata walk; a container is first scanned box
 * by box, which joins the codestream payloads into one buffer and notes JPEG reconstruction data.
 * The skip functions share one BitReader whose position carries from one to the next, so they must
 * consume the fields in exactly the format's order: one bit too many or too few shifts everything
 * read after it. Headers that are cut short leave both facts absent.
 */
#include "core/probes/JPEGXLHeader.h"

#include "core/probes/BitReader.h"

#include <QByteArray>
#include <QString>
#include <cerrno>
#include <cstdint>
#include <limits>
#include <unistd.h>

namespace quorvelle {

namespace {

using U32Table = BitReader::U32Table;

// Caps the codestream bytes held in memory. Metadata that runs past the cap ends in EndOfData, so
// the facts become absent.
constexpr qsizetype maxCodestreamBytes = 4096;
// Bounds the scan of a container made of very many tiny boxes; when it is reached, the facts come
// from the boxes seen so far.
constexpr int maxBoxes = 256;

// The distributions of the U32 fields walked, as ISO/IEC 18181-1 gives them.
constexpr U32Table sizeDimension = {BitReader::bitsOffset(9, 1), BitReader::bitsOffset(13, 1),
                                    BitReader::bitsOffset(18, 1), BitReader::bitsOffset(30, 1)};
constexpr U32Table previewDimensionDiv8 = {BitReader::value(16), BitReader::value(32),
                                           BitReader::bitsOffset(5, 1), BitReader::bitsOffset(9, 33)};
// The ranges join without a gap: 6 bits plus 1 gives 1 to 64, 8 bits plus 65 gives 65 to 320, and
// so on. The offsets do not affect the walk's position, but the bit counts do.
constexpr U32Table previewDimension = {BitReader::bitsOffset(6, 1), BitReader::bitsOffset(8, 65),
                                       BitReader::bitsOffset(10, 321), BitReader::bitsOffset(12, 1345)};
constexpr U32Table tpsNumerator = {BitReader::value(100), BitReader::value(1000),
                                   BitReader::bitsOffset(10, 1), BitReader::bitsOffset(30, 1)};
constexpr U32Table tpsDenominator = {BitReader::value(1), BitReader::value(1001), BitReader::bitsOffset(8, 1),
                                     BitReader::bitsOffset(10, 1)};
constexpr U32Table numLoops = {BitReader::value(0), BitReader::bits(3), BitReader::bits(16),
                               BitReader::bits(32)};
constexpr U32Table integerBitsPerSample = {BitReader::value(8), BitReader::value(10), BitReader::value(12),
                                           BitReader::bitsOffset(6, 1)};
constexpr U32Table floatBitsPerSample = {BitReader::value(32), BitReader::value(16), BitReader::value(24),
                                         BitReader::bitsOffset(6, 1)};
constexpr U32Table numExtraChannels = {BitReader::value(0), BitReader::value(1), BitReader::bitsOffset(4, 2),
                                       BitReader::bitsOffset(12, 1)};
constexpr U32Table extraChannelType = {BitReader::value(0), BitReader::value(1), BitReader::bitsOffset(4, 2),
                                       BitReader::bitsOffset(6, 18)};
constexpr U32Table dimShift = {BitReader::value(0), BitReader::value(3), BitReader::value(4),
                               BitReader::bitsOffset(3, 1)};
constexpr U32Table nameLength = {BitReader::value(0), BitReader::bits(4), BitReader::bitsOffset(5, 16),
                                 BitReader::bitsOffset(10, 48)};
constexpr U32Table cfaChannel = {BitReader::value(1), BitReader::bits(2), BitReader::bitsOffset(4, 3),
                                 BitReader::bitsOffset(8, 19)};

// The extra channel types that store further fields after the name; the other types end with the
// name.
constexpr std::uint64_t alphaChannel = 0;
constexpr std::uint64_t spotColorChannel = 2;
constexpr std::uint64_t colorFilterArrayChannel = 5;

// The values are dropped, but the div8 flag and the ratio must be kept while reading, since they
// decide how many bits follow.
void skipSizeHeader(BitReader& reader) {
    const bool div8 = reader.readBool();
    if (div8)
        reader.readBits(5);
    else
        reader.readU32(sizeDimension);
    // A nonzero ratio derives the width from the height, so a width is stored only when the ratio
    // is 0, in the same coding as the height.
    const std::uint64_t ratio = reader.readBits(3);
    if (ratio == 0) {
        if (div8)
            reader.readBits(5);
        else
            reader.readU32(sizeDimension);
    }
}

void skipPreviewHeader(BitReader& reader) {
    const bool div8 = reader.readBool();
    const U32Table& dimension = div8 ? previewDimensionDiv8 : previewDimension;
    reader.readU32(dimension);
    // As in the size header, a second dimension follows only for ratio 0, and it uses the table
    // that div8 chose.
    if (reader.readBits(3) == 0)
        reader.readU32(dimension);
}

void skipAnimationHeader(BitReader& reader) {
    reader.readU32(tpsNumerator);
    reader.readU32(tpsDenominator);
    reader.readU32(numLoops);
    reader.readBool(); // have_timecodes
}

void skipBitDepth(BitReader& reader) {
    const bool floatSample = reader.readBool();
    // Both tables have a 6-bit last entry but different fixed values; the exponent size follows
    // for float samples alone.
    reader.readU32(floatSample ? floatBitsPerSample : integerBitsPerSample);
    if (floatSample)
        reader.readBits(4); // exp_bits_minus_one
}

// The type is read first but acted on last, because its own fields come after the bit depth, the
// shift and the name.
void skipExtraChannelInfo(BitReader& reader) {
    if (reader.readBool()) // d_alpha: all defaults
        return;
    const std::uint64_t type = reader.readU32(extraChannelType);
    skipBitDepth(reader);
    reader.readU32(dimShift);
    const std::uint64_t nameBytes = reader.readU32(nameLength);
    // The name's length is in bytes and the reader counts bits: a 5-byte name skips 40 bits.
    reader.skipBits(8 * nameBytes);
    if (type == alphaChannel)
        reader.readBool(); // alpha_associated
    else if (type == spotColorChannel)
        reader.skipBits(64); // four 16-bit floats
    else if (type == colorFilterArrayChannel)
        reader.readU32(cfaChannel);
}

// The initial values are the answer for an all_default header: not animated and XYB encoded, which
// is reported as not lossless.
struct ImageMetadataFacts {
    bool haveAnimation = false;
    bool xybEncoded = true;
};

// Walks ImageMetadata up to xyb_encoded; the defaults are the standard's when all_default is set.
ImageMetadataFacts readImageMetadata(BitReader& reader) {
    ImageMetadataFacts facts;
    if (reader.readBool()) // all_default
        return facts;
    // Without extra fields there is no animation flag in the stream, so haveAnimation keeps its
    // false.
    if (reader.readBool()) { // extra_fields
        reader.readBits(3);  // orientation
        if (reader.readBool())
            skipSizeHeader(reader);
        if (reader.readBool())
            skipPreviewHeader(reader);
        facts.haveAnimation = reader.readBool();
        if (facts.haveAnimation)
            skipAnimationHeader(reader);
    }
    skipBitDepth(reader);
    reader.readBool(); // modular_16_bit_buffer_sufficient
    // The table allows up to 4,096 channels. They have to be walked one by one, as each has a
    // variable length and xyb_encoded lies behind the last.
    const std::uint64_t extraChannels = reader.readU32(numExtraChannels);
    for (std::uint64_t i = 0; i < extraChannels; ++i)
        skipExtraChannelInfo(reader);
    facts.xybEncoded = reader.readBool();
    return facts;
}

// The headers after the 0xFF 0x0A signature; nothing when they are cut short.
std::optional<ImageMetadataFacts> codestreamMetadata(QByteArray headerBytes) {
    // The reader starts at the first bit after the signature, so callers must have removed those
    // two bytes.
    BitReader reader(std::move(headerBytes));
    try {
        skipSizeHeader(reader);
        return readImageMetadata(reader);
    } catch (const BitReader::EndOfData&) {
        // Thrown from anywhere in the walk. Facts gathered before the cut are dropped too, so a
        // half-read header never gives half an answer.
        return std::nullopt;
    }
}

// Up to `count` bytes from `offset`; empty when the read fails or the file ends there.
QByteArray readFileBytes(int fileDescriptor, std::uint64_t offset, qsizetype count) {
    // An offset beyond off_t would turn negative in the cast below, so it is treated like a
    // position past the end of the file.
    if (count <= 0 || offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()))
        return {};
    QByteArray bytes(count, Qt::Uninitialized);
    qsizetype filled = 0;
    // pread may return fewer bytes than asked, so the loop goes on until the count is met or the
    // file ends. A signal merely repeats the call, while a real error discards what was already
    // read.
    while (filled < count) {
        const ssize_t got =
            ::pread(fileDescriptor, bytes.data() + filled, static_cast<size_t>(count - filled),
                    static_cast<off_t>(offset + static_cast<std::uint64_t>(filled)));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return {};
        if (got == 0)
            break;
        filled += got;
    }
    // Cuts off the uninitialized tail, so a short result tells callers how much the file really
    // had.
    bytes.truncate(filled);
    return bytes;
}

// The caller must ensure that `start + length` lies within the bytes. The cast to an unsigned byte
// stops a value such as 0xFF from being sign-extended over the higher bits. The bytes 00 00 01 02
// give 258.
std::uint64_t bigEndian(const QByteArray& bytes, qsizetype start, int length) {
    std::uint64_t value = 0;
    for (int i = 0; i < length; ++i)
        value = (value << 8) | static_cast<std::uint8_t>(bytes[start + i]);
    return value;
}

// The explicit length is needed because the signature begins with zero bytes, at which a plain C
// string would end.
const QByteArray& containerSignature() {
    static const QByteArray signature("\x00\x00\x00\x0C\x4A\x58\x4C\x20\x0D\x0A\x87\x0A", 12);
    return signature;
}

const QByteArray codestreamSignature("\xFF\x0A", 2);

} // namespace

JPEGXLHeaderFacts readJPEGXLHeaderFacts(int fileDescriptor) {
    // XYB encoding and JPEG reconstruction data each rule out lossless. A file with xybEncoded
    // false and no reconstruction data is lossless; the same file with a jbrd box is not.
    const auto factsOf = [](const std::optional<ImageMetadataFacts>& metadata,
                            bool hasReconstructionData) -> JPEGXLHeaderFacts {
        if (!metadata)
            return {};
        return {!(hasReconstructionData || metadata->xybEncoded), metadata->haveAnimation};
    };
    const QByteArray head = readFileBytes(fileDescriptor, 0, 12);
    if (head.startsWith(codestreamSignature))
        return factsOf(codestreamMetadata(readFileBytes(fileDescriptor, 2, maxCodestreamBytes)), false);
    if (head != containerSignature())
        return {};

    // Reconstruction data may come before or after the codestream, so the scan goes on even once
    // the codestream buffer is full.
    QByteArray codestream;
    bool hasReconstructionData = false;
    bool sawCodestreamBox = false;
    std::uint64_t offset = 12;
    for (int box = 0; box < maxBoxes; ++box) {
        // 16 bytes cover both the short box header and the one with a 64-bit size. Fewer than 8
        // means the file has ended, which is the normal way out when the last box states its size.
        const QByteArray header = readFileBytes(fileDescriptor, offset, 16);
        if (header.size() < 8)
            break;
        const std::uint64_t size = bigEndian(header, 0, 4);
        const QString type = QString::fromUtf8(header.mid(4, 4));
        bool isLast = false;
        std::uint64_t headerLength = 8;
        std::int64_t payload = 0;
        std::uint64_t fullSize = size;
        // Size 0 means the box runs to the end of the file. The payload is then set to the cap,
        // and the read itself stops at the file's end.
        if (size == 0) {
            isLast = true;
            payload = maxCodestreamBytes;
        } else if (size == 1) {
            // Size 1 moves the real size into the 8 bytes after the type, which must therefore be
            // present.
            if (header.size() < 16)
                return {};
            const auto largeSize = static_cast<std::int64_t>(bigEndian(header, 8, 8));
            headerLength = 16;
            if (largeSize == 0) {
                isLast = true;
                payload = maxCodestreamBytes;
            } else if (largeSize < 16) { // 1 to 15, or the top bit set
                return {};
            } else {
                payload = largeSize - 16;
                fullSize = static_cast<std::uint64_t>(largeSize);
            }
        } else if (size < 8) {
            return {};
        } else {
            // A stated size includes the header: a box of size 20 at offset 12 has 12 bytes of
            // payload, and the next box starts at 32.
            payload = static_cast<std::int64_t>(size) - 8;
        }

        if (type == QLatin1String("jbrd")) {
            hasReconstructionData = true;
        } else if (type == QLatin1String("jxlc") || type == QLatin1String("jxlp")) {
            // A part's 4-byte index is not checked: parts are joined in file order.
            const std::int64_t skip = type == QLatin1String("jxlp") ? 4 : 0;
            // Takes no more than the room left in the buffer. It can be zero or negative, when the
            // buffer is full or a jxlp box is too short for its index, and then nothing is read.
            const std::int64_t wanted =
                std::min<std::int64_t>(maxCodestreamBytes - codestream.size(), payload - skip);
            if (wanted > 0)
                codestream +=
                    readFileBytes(fileDescriptor, offset + headerLength + static_cast<std::uint64_t>(skip),
                                  static_cast<qsizetype>(wanted));
            sawCodestreamBox = true;
        }
        if (isLast)
            break;
        // Without this check a huge size could wrap the offset round to an earlier box and have it
        // read again.
        if (fullSize > std::numeric_limits<std::uint64_t>::max() - offset)
            return {};
        offset += fullSize;
    }

    // The signature is checked on the joined bytes, because parts may split the codestream at any
    // point.
    if (!sawCodestreamBox || !codestream.startsWith(codestreamSignature))
        return {};
    return factsOf(codestreamMetadata(codestream.mid(2)), hasReconstructionData);
}

} // namespace quorvelle
