#pragma once

#include <QString>
#include <QStringList>
#include <filesystem>

namespace quorvelle::test {

// Small real files made by the real tools, for tests. Each returns the path it wrote; a failure
// to make the fixture is reported as a test failure.

// A width × height image with a gradient, in the format the extension names ("x.png", "x.webp").
std::filesystem::path makeImage(const std::filesystem::path& path, int width = 64, int height = 48,
                                const QStringList& extraArguments = {});

// What ImageMagick writes from `arguments` to `path`; `coder` forces its output type ("PNG32:" always
// writes an alpha channel).
std::filesystem::path magickImage(const std::filesystem::path& path, const QStringList& arguments,
                                  const QString& coder = {});

// A 64 × 48 red disc on a fully transparent ground.
std::filesystem::path makeTransparentImage(const std::filesystem::path& path);

// A 64 × 48 gradient carrying the Display P3 colour profile, which is written beside it as "p3.icc".
std::filesystem::path makeWideGamutImage(const std::filesystem::path& path);

// A PDF with one page per text given, each page showing its text (pdftotext reads it back).
std::filesystem::path writeTextPDF(const std::filesystem::path& path, const QStringList& pageTexts);

// A clip of the given length from FFmpeg's test sources; audio only when withVideo is false.
std::filesystem::path makeClip(const std::filesystem::path& path, double seconds = 1.0, bool withVideo = true,
                               bool withAudio = true, const QStringList& extraArguments = {});

// A silent clip that is quick to make and slow to encode, so a run over it stays under way for a few
// seconds: one second of a 320×240 test picture, repeated by stream copy to the given length.
std::filesystem::path makeLongClip(const std::filesystem::path& path, int seconds = 60);

// A black 8-bit greyscale PNG of any size, quick to make and small on disk however many pixels it has
// (written directly, its rows run-length compressed): for what only a huge image shows.
std::filesystem::path makeUniformPNG(const std::filesystem::path& path, int width, int height);

QString toQString(const std::filesystem::path& path);

} // namespace quorvelle::test
