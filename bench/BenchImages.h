/*
 * Makes a folder of identical small images for benchmarks by encoding one PNG and copying its
 * file, and aborts if that first save fails.
 */
#pragma once

#include <QChar>
#include <QImage>
#include <QString>
#include <cstdlib>
#include <filesystem>

namespace quorvelle::bench {

// Fills `folder` with `count` copies of one 16×12 PNG under distinct names (image-00000.png, …).
inline void writeImageCopies(const std::filesystem::path& folder, int count) {
    std::filesystem::create_directories(folder);
    QImage image(16, 12, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const std::filesystem::path first = folder / "image-00000.png";
    if (!image.save(QString::fromStdString(first.string())))
        std::abort();
    // Index 0 is the encoded original; 7 is padded to image-00007.png.
    for (int i = 1; i < count; ++i)
        std::filesystem::copy_file(first,
                                   folder / QString("image-%1.png").arg(i, 5, 10, QChar('0')).toStdString());
}

} // namespace quorvelle::bench
