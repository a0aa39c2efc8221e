/*
 * Makes test files in two ways: by running magick or ffmpeg through runTool(), or by putting the
 * bytes of a PNG or PDF together here. The tool-based makers add the output path as the last
 * argument and check the exit code. Checks are EXPECT ones, so after a failure the function goes
 * on and still returns the path, whether or not a usable file is there.
 */
#include "support/Fixtures.h"

#include "support/ColourProfile.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <gtest/gtest.h>
#include <vector>
#include <zlib.h>

namespace quorvelle::test {

QString toQString(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

std::filesystem::path makeImage(const std::filesystem::path& path, int width, int height,
                                const QStringList& extraArguments) {
    // The extra arguments come after the gradient is read and before the output path, so
    // ImageMagick applies them to the finished gradient.
    QStringList arguments{"-size", QStringLiteral("%1x%2").arg(width).arg(height), "gradient:red-blue"};
    arguments += extraArguments;
    arguments.append(toQString(path));
    const CommandResult result = runTool("magick", arguments);
    EXPECT_EQ(result.exitCode, 0) << result.output.toStdString();
    return path;
}

std::filesystem::path magickImage(const std::filesystem::path& path, const QStringList& arguments,
                                  const QString& coder) {
    // The coder is glued to the front of the path, as in "PNG32:/tmp/x.png", which is how
    // ImageMagick takes an explicit output format.
    const CommandResult result = runTool("magick", arguments + QStringList{coder + toQString(path)});
    EXPECT_EQ(result.exitCode, 0) << result.output.toStdString();
    return path;
}

std::filesystem::path makeTransparentImage(const std::filesystem::path& path) {
    return magickImage(path, {"-size", "64x48", "xc:none", "-fill", "red", "-draw", "circle 32,24 32,10"});
}

std::filesystem::path makeWideGamutImage(const std::filesystem::path& path) {
    const std::filesystem::path profile = path.parent_path() / "p3.icc";
    QFile file(toQString(profile));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(displayP3Profile());
    // Closing flushes the profile to disk before magick, a separate process, reads it.
    file.close();
    return makeImage(path, 64, 48, {"-profile", toQString(profile)});
}

std::filesystem::path makeUniformPNG(const std::filesystem::path& path, int width, int height) {
    // PNG stores its numbers with the highest byte first: 64 becomes 00 00 00 40.
    const auto bigEndian = [](QByteArray& bytes, quint32 value) {
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.append(char((value >> shift) & 0xFF));
    };
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    // The length counts the data alone, while the checksum covers the type and the data: IHDR
    // states 13 bytes, but its CRC runs over 17.
    const auto chunk = [&](const char* type, const QByteArray& data) {
        bigEndian(png, static_cast<quint32>(data.size()));
        const QByteArray typed = QByteArray(type, 4) + data;
        png += typed;
        bigEndian(png, static_cast<quint32>(
                           ::crc32(0, reinterpret_cast<const Bytef*>(typed.constData()), typed.size())));
    };
    QByteArray header;
    bigEndian(header, static_cast<quint32>(width));
    bigEndian(header, static_cast<quint32>(height));
    // The size is given because the bytes include zeros, which would end a plain C string.
    header += QByteArray("\x08\x00\x00\x00\x00", 5); // 8-bit greyscale, no interlace
    chunk("IHDR", header);

    z_stream stream{};
    // 15 window bits give the zlib wrapper that PNG requires. Z_RLE looks only for repeats of the
    // byte just before, which is quick and enough for rows of equal bytes.
    EXPECT_EQ(deflateInit2(&stream, 1, Z_DEFLATED, 15, 9, Z_RLE), Z_OK);
    // One byte per pixel plus the filter byte: a width of 64 gives 65 bytes. The same row is fed
    // for each y, and deflate only reads it.
    const std::vector<Bytef> row(static_cast<std::size_t>(width) + 1, 0); // filter byte "none", then black
    QByteArray compressed;
    std::vector<Bytef> out(1 << 16);
    for (int y = 0; y < height; ++y) {
        stream.next_in = const_cast<Bytef*>(row.data());
        stream.avail_in = static_cast<uInt>(row.size());
        const int flush = y + 1 == height ? Z_FINISH : Z_NO_FLUSH;
        int result = Z_OK;
        // A full output buffer may mean that more is waiting, so deflate is called again. On the
        // last row the loop also goes on until Z_STREAM_END, or the stream would be cut off.
        do {
            stream.next_out = out.data();
            stream.avail_out = static_cast<uInt>(out.size());
            result = deflate(&stream, flush);
            compressed.append(reinterpret_cast<const char*>(out.data()),
                              static_cast<qsizetype>(out.size() - stream.avail_out));
        } while (stream.avail_out == 0 || (flush == Z_FINISH && result != Z_STREAM_END));
    }
    deflateEnd(&stream);
    chunk("IDAT", compressed);
    chunk("IEND", {});
    QFile file(toQString(path));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(png);
    return path;
}

std::filesystem::path writeTextPDF(const std::filesystem::path& path, const QStringList& pageTexts) {
    // Objects: 1 catalog, 2 pages, 3 font, then a page and its content stream per text.
    QList<QByteArray> objects;
    QByteArray kids;
    const int pageCount = static_cast<int>(pageTexts.size());
    // Page i is object 4 + 2i and its content stream 5 + 2i, so two texts give pages 4 and 6 with
    // streams 5 and 7. The order of the appends below must match these numbers.
    for (int i = 0; i < pageCount; ++i)
        kids += QByteArray::number(4 + 2 * i) + " 0 R ";
    objects.append("<< /Type /Catalog /Pages 2 0 R >>");
    objects.append("<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pageCount) + " >>");
    objects.append("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    for (int i = 0; i < pageCount; ++i) {
        // Td starts the text 72 points from the left and 720 from the bottom, near the top of the
        // 792-point page.
        const QByteArray stream = "BT /F1 24 Tf 72 720 Td (" + pageTexts[i].toLatin1() + ") Tj ET";
        objects.append(
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R "
            ">> >> /Contents " +
            QByteArray::number(5 + 2 * i) + " 0 R >>");
        objects.append("<< /Length " + QByteArray::number(stream.size()) + " >>\nstream\n" + stream +
                       "\nendstream");
    }
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        // Taken before the object is added, so it points at the object's number: the first is 9,
        // the length of the header line.
        offsets.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    // Entry 0 is the head of the free list, so the table has one entry more than there are
    // objects: one page makes 5 objects and "0 6".
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    // Entries must be exactly 20 bytes long, hence the padding to 10 digits and the space before
    // the newline.
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    QFile file(toQString(path));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(pdf);
    return path;
}

std::filesystem::path makeClip(const std::filesystem::path& path, double seconds, bool withVideo,
                               bool withAudio, const QStringList& extraArguments) {
    const QString duration = QString::number(seconds);
    QStringList arguments{"-hide_banner", "-loglevel", "error", "-y"};
    // Each source is an input of its own. The extra arguments follow them, so ffmpeg takes them as
    // options for the output; sound is input 1 after a picture, or input 0 alone.
    if (withVideo)
        arguments += {"-f", "lavfi", "-i", "testsrc=size=64x48:rate=10:duration=" + duration};
    if (withAudio)
        arguments += {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=22050:duration=" + duration};
    arguments += extraArguments;
    arguments.append(toQString(path));
    const CommandResult result = runTool("ffmpeg", arguments);
    EXPECT_EQ(result.exitCode, 0) << result.output.toStdString();
    return path;
}

std::filesystem::path makeLongClip(const std::filesystem::path& path, int seconds) {
    // Named after the target, so "long.mp4" uses "long-second.mkv" in the same folder.
    const std::filesystem::path second = path.parent_path() / (path.stem().string() + "-second.mkv");
    const CommandResult made =
        runTool("ffmpeg", {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                           "testsrc=size=320x240:rate=25:duration=1", "-c:v", "mpeg4", toQString(second)});
    EXPECT_EQ(made.exitCode, 0) << made.output.toStdString();
    // The option counts repeats after the first play: 60 seconds need 59. The length must be at
    // least 1, since 0 would pass -1, which ffmpeg takes as endless.
    const CommandResult repeated = runTool("ffmpeg", {"-hide_banner", "-loglevel", "error", "-y",
                                                      "-stream_loop", QString::number(seconds - 1), "-i",
                                                      toQString(second), "-c", "copy", toQString(path)});
    EXPECT_EQ(repeated.exitCode, 0) << repeated.output.toStdString();
    std::filesystem::remove(second);
    return path;
}

} // namespace quorvelle::test
