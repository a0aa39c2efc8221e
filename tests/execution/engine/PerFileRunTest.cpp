/*
 * Drives the run of a single planned file and checks how it ends: the final state, its sentence
 * and technical details, the states reported on the way, and what is or isn't on disk afterwards.
 * A typical test writes a source, turns it into a PlannedFile with `plan()`, runs that and reads
 * the Outcome. Failures that real tools don't produce on demand come from shell scripts put into
 * `engine.toolExecutables`. TMPDIR, the umask and the current folder belong to the whole process,
 * so a test that changes one puts it back, and changes of user or mounts happen in a forked child.
 * The plain TEST cases check path rules and argument lists without running a tool.
 */
#include "execution/engine/PerFileRun.h"

#include "core/plan/ExecutionPlan.h"
#include "core/plan/PlannedFile.h"
#include "core/probes/ImageProbe.h"
#include "core/text/PathNames.h"
#include "execution/operations/FileOperations.h"
#include "execution/operations/ImageMagickOperation.h"
#include "execution/operations/JPEGXLOperation.h"
#include "execution/operations/MozJPEGOperation.h"
#include "execution/operations/OperationTestRun.h"
#include "execution/process/ProcessRunner.h"
#include "support/Fixtures.h"
#include "support/TestEnvironment.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTimeZone>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <mutex>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace quorvelle {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::toQString;

using test::OperationTestRun;

// A stand-in tool for what a real one cannot be made to do on demand (hang, exit 0 without output).
QString scriptTool(const fs::path& folder, const QString& name, const QByteArray& body) {
    // The file name matters beyond finding the script: the engine shows it in the technical
    // details, so a script called `cjpeg-fails` is reported as "Tool: cjpeg-fails". Callers create
    // the folder first.
    const fs::path path = folder / name.toStdString();
    // The execute bits let the engine start the script as it would the real tool. The body runs
    // under /bin/sh, so it has to keep to plain shell syntax and gets the tool's arguments as
    // "$1", "$2" and so on.
    OperationTestRun::writeFile(path, "#!/bin/sh\n" + body + "\n",
                                QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                                    QFile::ExeOther);
    return toQString(path);
}

// Gives the target in pixels. Only mode, width and height are set; the other resize settings keep
// their defaults, as they do in `resizeByPercent`.
ExecutionStep resizeTo(std::int64_t width, std::int64_t height, ResizeMode mode = ResizeMode::exact) {
    ResizeParameters parameters;
    parameters.mode = mode;
    parameters.width = width;
    parameters.height = height;
    return ExecutionStep::resize(parameters);
}

// Gives the target relative to the source, so the size a test expects follows from its fixture: 50
// percent of 64 × 48 is 32 × 24.
ExecutionStep resizeByPercent(std::int64_t percentage) {
    ResizeParameters parameters;
    parameters.mode = ResizeMode::percentage;
    parameters.percentage = percentage;
    return ExecutionStep::resize(parameters);
}

// The execution steps a Convert Image step contributes for its target.
std::vector<ExecutionStep> convertSteps(ConvertParameters parameters) {
    // The convert step comes first because ImageMagick has to produce the file that the JPEG or
    // JPEG XL encoder then reads. The other formats end with this one step, which is why some
    // tests take just element [0] for WebP.
    std::vector<ExecutionStep> steps{ExecutionStep::convert(parameters)};
    if (parameters.format == OutputImageFormat::jpeg)
        steps.push_back(ExecutionStep::encodeJPEG(parameters));
    if (parameters.format == OutputImageFormat::jxl)
        steps.push_back(ExecutionStep::encodeJXL(
            JPEGXLEncoding{parameters.jxlQuality, parameters.jxlLossless, parameters.jxlEffort}));
    // JPEG and JPEG XL return two steps and the rest one. Tests that count tool runs depend on
    // this.
    return steps;
}

// Uses the default quality, progressive and effort settings. A test that cares about one of them
// fills in ConvertParameters itself and calls the other overload.
std::vector<ExecutionStep> convertSteps(OutputImageFormat format) {
    ConvertParameters parameters;
    parameters.format = format;
    return convertSteps(parameters);
}

// The operation tests' run, with the image tools only these tests require and ImageMagick's version
// for the technical details.
class PerFileRunTest : public OperationTestRun {
protected:
    void SetUp() override {
        // The base set-up goes first, so that the version below is added to an engine that is
        // already prepared.
        OperationTestRun::SetUp();
        // A fixed text rather than the installed version, so a test can compare the start of the
        // details, "Tool: magick 6.9.11", on any machine.
        engine.toolVersions[ToolID::imageMagick] = "6.9.11";
    }

    void requireImageTools() {
        // djxl is asked for by name here but is not handed to the engine separately: the engine
        // looks for it beside the cjxl it was given, as the "no djxl" case further down shows.
        for (const char* tool : {"magick", "cjpeg", "cjxl", "djxl"})
            QUORVELLE_REQUIRE_TOOL(tool);
    }

    // Compares all three parts exactly. Passing empty details therefore demands that there are
    // none; it doesn't skip the check.
    static void expectFailure(const Outcome& outcome, const QString& message, const QString& details) {
        EXPECT_EQ(outcome.state.kind, RunFileState::Kind::failed);
        EXPECT_EQ(outcome.state.message, message);
        EXPECT_EQ(outcome.state.technicalDetails, details);
    }
};

using Kind = RunFileState::Kind;

// With no steps the run goes from preparing straight to validating and moving, and `running` is
// not reported. The final state is kept in `outcome.state` and does not appear in
// `outcome.states`, so the expected list stops at movingOutput.
TEST_F(PerFileRunTest, AFileWithoutToolStepsIsDeliveredAsAByteIdenticalCopy) {
    struct Case {
        std::string sourceName;
        QByteArray bytes;
        QString outputName;
    };
    // The empty file matters: a source of zero bytes is a valid copy with a byte count of 0,
    // whereas an empty file written by a tool is a failure, as a later test checks.
    const std::vector<Case> cases = {
        {"notes.txt", "some notes\n", "renamed notes.txt"},
        {"README", "no extension", "README-1"},
        {"empty.dat", "", "empty copy.dat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sourceName);
        const fs::path source = sources / c.sourceName;
        writeFile(source, c.bytes);
        const Outcome outcome = run(plan(source, c.outputName, {}));
        ASSERT_EQ(outcome.state.kind, Kind::completed) << outcome.state.message.toStdString();
        const fs::path delivered = output / c.outputName.toStdString();
        EXPECT_EQ(outcome.state.outputURL, toQString(delivered));
        EXPECT_EQ(outcome.state.outputByteCount, c.bytes.size());
        EXPECT_EQ(checksum(delivered), checksum(source));
        EXPECT_EQ(outcome.states, (std::vector{Kind::preparing, Kind::validating, Kind::movingOutput}));
        // An ordinary file mode, whatever the staged copy had.
        EXPECT_TRUE(QFileInfo(toQString(delivered)).permissions() & QFile::WriteOwner);
    }
}

TEST_F(PerFileRunTest, ResizesAndConvertsToEveryOutputFormat) {
    requireImageTools();
    struct Case {
        OutputImageFormat target;
        ImageFormat expected;
        // Counts processes, not steps. Resize and convert share one ImageMagick run, so the three
        // steps for JPEG (resize, convert, encode) make 2 runs and the two steps for PNG make 1.
        int toolRuns;
    };
    const std::vector<Case> cases = {
        {OutputImageFormat::jpeg, ImageFormat::jpeg, 2}, {OutputImageFormat::png, ImageFormat::png, 1},
        {OutputImageFormat::webp, ImageFormat::webp, 1}, {OutputImageFormat::avif, ImageFormat::avif, 1},
        {OutputImageFormat::heic, ImageFormat::heic, 1}, {OutputImageFormat::tiff, ImageFormat::tiff, 1},
        {OutputImageFormat::jxl, ImageFormat::jxl, 2},
    };
    const fs::path source = test::makeImage(sources / "photo.png", 64, 48);
    for (const Case& c : cases) {
        SCOPED_TRACE(toRaw(c.target).toStdString());
        // The resize is put before the conversion steps so that both can go to ImageMagick
        // together and the encoder, where there is one, receives the picture at its final size.
        std::vector<ExecutionStep> steps{resizeTo(40, 30)};
        std::ranges::copy(convertSteps(c.target), std::back_inserter(steps));
        const QString name = "photo." + fileExtension(c.expected);
        const Outcome outcome = run(plan(source, name, steps, c.expected, PixelSize{40, 30}));
        ASSERT_EQ(outcome.state.kind, Kind::completed)
            << toRaw(c.target).toStdString() << ": " << outcome.state.message.toStdString() << "\n"
            << outcome.state.technicalDetails.toStdString();
        // Reads the delivered file itself, so format and size are checked against what is on disk
        // and not against what the run reported.
        const auto probe = probeImage(output / name.toStdString());
        ASSERT_TRUE(probe);
        EXPECT_EQ(probe->format, c.expected);
        EXPECT_EQ(probe->pixelSize, (PixelSize{40, 30}));
        EXPECT_EQ(outcome.count(Kind::running), c.toolRuns) << toRaw(c.target).toStdString();
    }
}

// Whatever ImageMagick is installed, a conversion keeps real transparency or fails saying so, and a
// dropped colour profile is noted. (Debian's ImageMagick 6 writes AVIF and HEIC opaque and bare.)
TEST_F(PerFileRunTest, AConversionKeepsTransparencyOrFailsAndNotesADroppedProfile) {
    requireImageTools();
    const fs::path drawing = test::makeTransparentImage(sources / "drawing.png");
    const fs::path photo = test::makeWideGamutImage(sources / "wide.jpg");
    // A file that can't be probed falls back to a default result instead of crashing the test on
    // an empty optional.
    const auto profiled = [](const fs::path& file) {
        return probeImage(file).value_or(ImageProbeResult{}).hasColorProfile == true;
    };
    // The expected note is worked out from whether the source had a profile. Without one in the
    // fixture, the photo cases would pass while checking nothing about a lost profile.
    ASSERT_TRUE(profiled(photo));
    const QString dropped =
        "The installed ImageMagick dropped this image's transparency. Choose another format "
        "to keep it.";

    struct Case {
        fs::path source;
        OutputImageFormat target;
    };
    const std::vector<Case> cases = {
        {drawing, OutputImageFormat::avif}, {drawing, OutputImageFormat::heic},
        {drawing, OutputImageFormat::webp}, {drawing, OutputImageFormat::png},
        {drawing, OutputImageFormat::tiff}, {drawing, OutputImageFormat::jxl},
        {photo, OutputImageFormat::avif},   {photo, OutputImageFormat::heic},
        {photo, OutputImageFormat::webp},
    };
    for (const Case& c : cases) {
        const ImageFormat format = imageFormat(c.target);
        const QString name = toQString(c.source.stem()) + "." + fileExtension(format);
        SCOPED_TRACE(name.toStdString());
        const Outcome outcome = run(plan(c.source, name, convertSteps(c.target), format, PixelSize{64, 48}));
        const fs::path delivered = output / name.toStdString();
        // A failure is accepted for the transparent drawing alone, and only with the sentence
        // about dropped transparency. A photo that fails, or a drawing that fails for another
        // reason, fails the test. Nothing was delivered, so the checks below are skipped.
        if (outcome.state.kind == Kind::failed) {
            EXPECT_EQ(c.source, drawing);
            EXPECT_EQ(outcome.state.message, dropped);
            EXPECT_FALSE(fs::exists(delivered));
            continue;
        }
        ASSERT_EQ(outcome.state.kind, Kind::completed) << outcome.state.message.toStdString();
        if (c.source == drawing) {
            EXPECT_EQ(imageHasTransparentPixels(delivered), true);
        }
        // The result depends on the installed ImageMagick, so the expected note is derived from
        // the delivered file: profile in the source and none in the result requires the note, and
        // every other combination requires that there is none.
        const bool profileLost = profiled(c.source) && !profiled(delivered);
        EXPECT_EQ(outcome.state.note, profileLost
                                          ? std::optional<QString>("ImageMagick dropped the color profile")
                                          : std::nullopt);
    }
}

// A source a tool reads to the end with a warning that it is damaged (ImageMagick fills the rest,
// jpegoptim keeps or shrinks it, both exit 0), or one cut short that ExifTool only rewrites the tags
// of, is delivered, and the result says so first, beside what a later step notes; stray bytes between
// a JPEG's markers leave the whole picture and say nothing.
TEST_F(PerFileRunTest, ASourceReadWithADamageWarningIsDeliveredWithANoteSayingSo) {
    // The same cut, stray and whole files go through conversion, resizing, optimising and tag
    // rewriting, because each tool reports damage in its own way while the note has to read the
    // same.
    requireImageTools();
    QUORVELLE_REQUIRE_TOOL("oxipng");
    QUORVELLE_REQUIRE_TOOL("jpegoptim");
    QUORVELLE_REQUIRE_TOOL("exiftool");
    const fs::path jpeg = test::makeImage(sources / "whole.jpg", 200, 150, {"-quality", "90"});
    QFile source(toQString(jpeg));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray bytes = source.readAll();
    // Keeps the first two fifths of the bytes, so the header is there to be read but the picture
    // data ends early.
    writeFile(sources / "cut.jpg", bytes.first(bytes.size() * 2 / 5));
    QByteArray stray = bytes;
    // FF DA is the marker that starts the scan. The two zero bytes go in just before it, between
    // two segments, so nothing that describes or holds the picture is changed.
    stray.insert(stray.indexOf("\xff\xda"), QByteArray(2, '\0'));
    writeFile(sources / "stray.jpg", stray);
    // A PNG whose gamma chunk fails its checksum: libpng warns and reads on.
    QFile whole(toQString(test::makeImage(sources / "whole.png", 200, 150)));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    QByteArray png = whole.readAll();
    const qsizetype gamma = png.indexOf("gAMA");
    // A search without a match returns -1, and the next line would then alter byte 3, inside the
    // PNG signature. The case would test a different kind of damage.
    ASSERT_GT(gamma, 0);
    // The match points at the four-byte chunk type, so four bytes further on is the first byte of
    // the chunk's data. Flipping its lowest bit without updating the checksum behind it makes the
    // two disagree.
    png[gamma + 4] = static_cast<char>(png[gamma + 4] ^ 1);
    writeFile(sources / "gamma.png", png);

    ConvertParameters toPNG;
    toPNG.format = OutputImageFormat::png;
    // The second optimization finds nothing left and notes "Already optimized".
    std::vector<ExecutionStep> convertAndOptimize = convertSteps(toPNG);
    // The step is added twice on purpose. The expected note for this case is two lines, the damage
    // from the first tool and then the second optimisation's own note, which shows that a later
    // step does not overwrite an earlier note.
    convertAndOptimize.push_back(ExecutionStep::optimizePNG({}));
    convertAndOptimize.push_back(ExecutionStep::optimizePNG({}));
    OptimizeParameters smaller;
    smaller.mode = OptimizeMode::smallerFile;
    smaller.jpegMaxQuality = 60;
    const QString damaged = "The source is damaged; part of the picture may be missing.";
    // Only what a tag rewrite can do to a cut JPEG (ExifTool refuses to remove every tag of one).
    StripMetadataParameters locationOnly;
    locationOnly.removeAll = false;
    const ExecutionStep strip = ExecutionStep::stripMetadata(locationOnly, false);
    struct Case {
        const char* source;
        std::vector<ExecutionStep> steps;
        const char* result;
        // Notes are joined by a newline with the damage first. An empty optional means the result
        // must carry no note at all; the whole and stray sources are there to show that the damage
        // sentence isn't given too freely.
        std::optional<QString> note;
    };
    const std::vector<Case> cases = {
        {"cut.jpg", convertSteps(OutputImageFormat::webp), "cut.webp", damaged},
        {"cut.jpg", {resizeByPercent(50)}, "cut.jpg", damaged},
        {"cut.jpg", convertAndOptimize, "cut.png", damaged + "\nAlready optimized"},
        {"cut.jpg", {strip}, "cut-stripped.jpg", damaged},
        {"whole.jpg", {strip}, "whole-stripped.jpg", std::nullopt},
        {"gamma.png", {resizeByPercent(50)}, "gamma.png", damaged},
        // jpegoptim warns of both without saying which, and keeps the file or rewrites it whole.
        {"cut.jpg", {ExecutionStep::optimizeJPEG({})}, "cut-optimized.jpg", damaged + "\nAlready optimized"},
        {"cut.jpg",
         {ExecutionStep::optimizeJPEG(smaller)},
         "cut-smaller.jpg",
         damaged + "\nAlready optimized"},
        {"stray.jpg", {ExecutionStep::optimizeJPEG({})}, "stray-optimized.jpg", std::nullopt},
        {"stray.jpg", convertSteps(OutputImageFormat::webp), "stray.webp", std::nullopt},
        {"whole.jpg", convertSteps(OutputImageFormat::webp), "whole.webp", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.source) + " → " + c.result);
        const Outcome outcome = run(plan(sources / c.source, c.result, c.steps));
        ASSERT_EQ(outcome.state.kind, Kind::completed) << test::describe(outcome.state);
        // The comparison covers the complete text, so an extra line, a missing line or the reverse
        // order fails the case.
        EXPECT_EQ(outcome.state.note, c.note) << outcome.state.note.value_or("none").toStdString();
        EXPECT_TRUE(fs::exists(delivered(c.result)));
    }
}

TEST_F(PerFileRunTest, ARotatedJPEGAndAnAnimatedGIFComeOutAsPreviewed) {
    requireImageTools();
    // Stored 64 × 48 with orientation 6: shown, and delivered, 48 × 64 before the resize halves it.
    const fs::path rotated = test::makeImage(sources / "rotated.jpg", 64, 48);
    ASSERT_EQ(
        test::runTool("exiftool", {"-q", "-n", "-Orientation=6", "-overwrite_original", toQString(rotated)})
            .exitCode,
        0);
    // Checks that the probe gives the size as shown, not as stored. The plan's expected size
    // depends on it: half of 48 × 64 is 24 × 32, while a resize that ignored the orientation would
    // give 32 × 24 and fail the final check.
    ASSERT_EQ(probeImage(rotated)->pixelSize, (PixelSize{48, 64}));
    Outcome outcome = run(plan(
        rotated, "rotated.png",
        [] {
            std::vector<ExecutionStep> steps{resizeByPercent(50)};
            std::ranges::copy(convertSteps(OutputImageFormat::png), std::back_inserter(steps));
            return steps;
        }(),
        ImageFormat::png, PixelSize{24, 32}));
    ASSERT_EQ(outcome.state.kind, Kind::completed) << outcome.state.message.toStdString();

    // Three frames: a still target gets the first one, an animated target keeps all of them.
    const fs::path animated = sources / "animated.gif";
    const test::CommandResult made =
        test::runTool("magick", {"-size", "32x24", "xc:red", "xc:green", "xc:blue", "-set", "delay", "10",
                                 toQString(animated)});
    ASSERT_EQ(made.exitCode, 0) << made.output.toStdString();
    PlannedFile still = plan(animated, "first frame.png", convertSteps(OutputImageFormat::png),
                             ImageFormat::png, PixelSize{32, 24});
    // Makes sure the plan knows about the three frames before the still conversion runs; with a
    // single-frame source the check for one frame afterwards would prove nothing.
    ASSERT_EQ(still.input.facts.frameCount, 3);
    outcome = run(still);
    ASSERT_EQ(outcome.state.kind, Kind::completed) << outcome.state.message.toStdString();
    EXPECT_EQ(probeImage(output / "first frame.png")->frameCount, 1);

    // There is no convert step here, so the GIF stays a GIF and its three frames have to survive
    // the resize.
    outcome = run(plan(animated, "smaller.gif", {resizeTo(16, 12)}, ImageFormat::gif, PixelSize{16, 12}));
    ASSERT_EQ(outcome.state.kind, Kind::completed) << outcome.state.message.toStdString();
    EXPECT_EQ(probeImage(output / "smaller.gif")->frameCount, 3);
}

TEST_F(PerFileRunTest, NamesImageMagickWouldReadDifferentlyAreReadThroughACopy) {
    requireImageTools();
    // Decoys that a glob or a frame selection in the name would pick up instead of the source.
    test::makeImage(sources / "dx.png", 80, 60);
    // The decoys are 80 × 60 and the real source is 64 × 48, so a wrong pick shows in the size:
    // half of a decoy is 40 × 30, not the expected 32 × 24. `scan1.png` is what `scan[1].png`
    // matches as a pattern, and `dx.png` is what `d*.png` and `d?.png` match.
    test::makeImage(sources / "scan1.png", 80, 60);
    // Kept as byte strings, not QString, because the last name is Latin-1 and not valid UTF-8, so
    // it would not survive a round trip through text.
    const std::vector<std::string> names = {
        "scan[1].png",
        "a]b.tif",
        "d*.png",
        "d?.png",
        "{dx,scan1}.png",
        "sp ace.png",
        "it's \"quoted\".png",
        "naïve 日本語.png",
        "scan[1]",
        "odd.p[n]g",
        std::string("latin1 \xE9t\xE9.png"),
    };
    for (const std::string& name : names) {
        // The image is made under a plain name and renamed afterwards, so the fixture doesn't
        // depend on how ImageMagick treats the odd name when writing. The content is PNG whatever
        // extension the new name has.
        const fs::path source = test::makeImage(sources / "plain.png", 64, 48);
        const fs::path oddlyNamed = sources / name;
        fs::rename(source, oddlyNamed);
        const Outcome outcome =
            run(plan(oddlyNamed, "half.webp", {resizeByPercent(50), convertSteps(OutputImageFormat::webp)[0]},
                     ImageFormat::webp, PixelSize{32, 24}));
        ASSERT_EQ(outcome.state.kind, Kind::completed)
            << name << ": " << outcome.state.message.toStdString() << "\n"
            << outcome.state.technicalDetails.toStdString();
        EXPECT_EQ(probeImage(output / "half.webp")->pixelSize, (PixelSize{32, 24})) << name;
        // Each round delivers to the same name, and a file already at the destination would end
        // the next run with "The destination changed after preview".
        fs::remove(output / "half.webp");
        // Removed so that it can't act as a decoy for the next round: a leftover `d*.png` would
        // match the pattern `d?.png`.
        fs::remove(oddlyNamed);
    }
}

// ImageMagick expands "%d" in output paths and globs brackets: a temporary folder whose path holds
// them must not change what it reads or writes.
TEST_F(PerFileRunTest, ATemporaryFolderWithImageMagickSyntaxInItsPathChangesNothing) {
    requireImageTools();
    const fs::path temporary = root / "t%d[ab]";
    fs::create_directories(temporary);
    const QByteArray previous = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(toQString(temporary)));
    // The guard puts TMPDIR back even when an ASSERT leaves the test early. Without it later tests
    // in the process would go on using this folder.
    const auto restore = qScopeGuard([&] { qputenv("TMPDIR", previous); });
    // Confirms that Qt picks up the changed variable. Otherwise the work folders would be made
    // elsewhere and the test would pass without touching the awkward path.
    ASSERT_EQ(QDir::tempPath(), toQString(temporary));

    test::makeImage(sources / "scan1.png", 80, 60); // what a glob of the copy's name could pick up
    const fs::path source = sources / "scan[1].png";
    fs::rename(test::makeImage(sources / "plain.png", 64, 48), source);
    struct Case {
        const char* name;
        std::vector<ExecutionStep> steps;
        ImageFormat format;
    };
    // Not const, because the JPEG and JPEG XL cases get their conversion steps appended below by
    // position. Keep them at indexes 2 and 3, or change those loops too.
    std::vector<Case> cases = {
        {"half.png", {resizeByPercent(50)}, ImageFormat::png},
        {"half.webp", {resizeByPercent(50), convertSteps(OutputImageFormat::webp)[0]}, ImageFormat::webp},
        {"half.jpg", {resizeByPercent(50)}, ImageFormat::jpeg},
        {"half.jxl", {resizeByPercent(50)}, ImageFormat::jxl},
    };
    for (const ExecutionStep& step : convertSteps(OutputImageFormat::jpeg))
        cases[2].steps.push_back(step);
    for (const ExecutionStep& step : convertSteps(OutputImageFormat::jxl))
        cases[3].steps.push_back(step);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = run(plan(source, c.name, c.steps, c.format, PixelSize{32, 24}));
        ASSERT_EQ(outcome.state.kind, Kind::completed) << outcome.state.message.toStdString() << "\n"
                                                       << outcome.state.technicalDetails.toStdString();
        const auto probe = probeImage(output / c.name);
        ASSERT_TRUE(probe);
        EXPECT_EQ(probe->format, c.format);
        EXPECT_EQ(probe->pixelSize, (PixelSize{32, 24}));
    }
    // Hidden entries are listed as well, so a work folder or a stray temporary file that outlives
    // the runs is noticed.
    EXPECT_TRUE(QDir(toQString(temporary))
                    .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                    .isEmpty());
}

TEST(ImageMagickSafeCopy, IsMadeForSyntaxAndUndecodableNamesAndKeepsASafeExtension) {
    struct Case {
        // A byte string, so the list can hold a name that isn't valid UTF-8. Syntax characters
        // count anywhere in the path, the folder included, while spaces, ampersands and quotes
        // need no copy.
        std::string path;
        bool copied;
    };
    for (const Case& c : std::vector<Case>{{"/in/photo.png", false},
                                           {"/in/sp ace & 'quote'.png", false},
                                           {"/in/scan[1].png", true},
                                           {"/in/d*.png", true},
                                           {"/in/what?.png", true},
                                           {"/in/{a,b}.png", true},
                                           {"/in[1]/photo.png", true},
                                           {"/in/caf\xE9.png", true}})
        EXPECT_EQ(needsImageMagickSafeCopy(c.path), c.copied) << c.path;
    // The extension is kept when it is plain. One with pattern characters is dropped whole, since
    // keeping it would give the copy the same trouble as the original, and an empty one must not
    // leave a trailing dot.
    EXPECT_EQ(imageMagickSafeCopyName("png"), "input.png");
    EXPECT_EQ(imageMagickSafeCopyName(""), "input");
    EXPECT_EQ(imageMagickSafeCopyName("p[n]g"), "input");
}

TEST(StagingRoot, OnlyFilesBelowTheWorkFolderItselfAreInside) {
    // The comparison goes by path components, not by text: `Quorvelle-1234-other` begins with the
    // same letters and is still outside. A trailing slash on the folder makes no difference, the
    // folder does not count as inside itself, and `..` is resolved first, so
    // `Quorvelle-1234/../photo.jpg` is outside.
    const fs::path folder = "/tmp/Quorvelle-1234";
    EXPECT_TRUE(isInsideWorkFolder("/tmp/Quorvelle-1234/artifact-1.jpg", folder));
    EXPECT_TRUE(isInsideWorkFolder("/tmp/Quorvelle-1234/artifact-1.jpg", "/tmp/Quorvelle-1234/"));
    EXPECT_FALSE(isInsideWorkFolder("/tmp/Quorvelle-1234-other/artifact-1.jpg", folder));
    EXPECT_FALSE(isInsideWorkFolder("/tmp/Quorvelle-1234", folder));
    EXPECT_FALSE(isInsideWorkFolder("/tmp/Quorvelle-1234/../photo.jpg", folder));
    EXPECT_FALSE(isInsideWorkFolder("/home/user/photo.jpg", folder));
}

TEST_F(PerFileRunTest, ChecksBeforeTheFirstToolEndTheFileWithOneSentence) {
    const fs::path source = sources / "photo.jpg";
    // Text under a .jpg name is enough, because each run here has to end before anything looks at
    // the content.
    writeFile(source, "not really a photo");

    // Cancelled before it starts: nothing reported, nothing made.
    std::stop_source stopped;
    stopped.request_stop();
    Outcome outcome = run(plan(source, "photo.jpg", {}), stopped.get_token());
    EXPECT_EQ(outcome.state, RunFileState::cancelled());
    // An empty list means that not even `preparing` was reported. The missing destination folder
    // below behaves the same, while the check for a taken name comes after `preparing`.
    EXPECT_TRUE(outcome.states.empty());

    PlannedFile unplanned = plan(source, "photo.jpg", {});
    // The plan is otherwise complete; only the folder is taken away, so the sentence can have no
    // other cause.
    unplanned.destinationFolder.reset();
    outcome = run(unplanned);
    expectFailure(outcome, "This file has no planned output.", "");
    EXPECT_TRUE(outcome.states.empty());

    // Something appeared at the destination after the preview: left alone.
    writeFile(output / "taken.jpg", "someone else's file");
    outcome = run(plan(source, "taken.jpg", {}));
    expectFailure(outcome, "The destination changed after preview. A file named “taken.jpg” now exists.",
                  "Destination: " + toQString(output / "taken.jpg"));
    EXPECT_EQ(outcome.states, std::vector{Kind::preparing});
    EXPECT_EQ(checksum(output / "taken.jpg"),
              QCryptographicHash::hash("someone else's file", QCryptographicHash::Sha256));

    // The source went away after the preview.
    const PlannedFile gone = plan(source, "photo.jpg", {});
    // The plan was made while the source still existed, so the file disappears between preview and
    // run. Removing it earlier would test planning instead.
    fs::remove(source);
    outcome = run(gone);
    expectFailure(outcome, "The source file no longer exists.", "Missing: photo.jpg");
    EXPECT_FALSE(itemExists(output / "photo.jpg"));

    // The run made its output folder before the file started: one missing now was removed, and is
    // not made again.
    writeFile(source, "back again");
    // The source is written again first, or this run would stop at the missing source and not
    // reach the output folder.
    PlannedFile nowhere = plan(source, "photo.jpg", {});
    nowhere.destinationFolder = root / "missing";
    outcome = run(nowhere);
    expectFailure(outcome, "The output folder was removed during the run.",
                  "Output folder: " + toQString(root / "missing"));
    EXPECT_FALSE(itemExists(root / "missing"));
}

// A source replaced after the preview by a link to a private file, or by a pipe, is neither followed
// nor waited on, whether a plain copy or ImageMagick would read it first.
TEST_F(PerFileRunTest, ASourceSwappedAfterThePreviewIsNotRead) {
    requireImageTools();
    // A valid image of the same size as the expected source, so if the link were followed the run
    // could succeed. Only the refusal to follow it makes the file fail.
    const fs::path secret = test::makeImage(root / "secret.png", 64, 48);
    ::chmod(secret.c_str(), 0600);
    struct Case {
        const char* name;
        bool pipe;
        std::vector<ExecutionStep> steps;
    };
    const std::vector<Case> cases = {
        {"link, plain copy", false, {}},
        {"link, ImageMagick", false, {resizeByPercent(50)}},
        {"pipe, plain copy", true, {}},
        {"pipe, ImageMagick", true, {resizeByPercent(50)}},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path source = test::makeImage(sources / "photo.png", 64, 48);
        // Each case has its own result name, so a file delivered by mistake in one case can't
        // affect the next.
        const std::string name = "result-" + std::to_string(++index) + ".png";
        // The preview saw a regular file.
        const PlannedFile file = plan(source, QString::fromStdString(name), c.steps);
        // The plan above holds the facts of the regular file; the swap happens between planning
        // and running. The pipe has no writer, so a plain open for reading would block.
        fs::remove(source);
        if (c.pipe)
            ASSERT_EQ(::mkfifo(source.c_str(), 0600), 0);
        else
            fs::create_symlink(secret, source);

        // A tool blocked on the pipe would only end by Stop: stop it after a while, so a hang fails.
        std::stop_source stop;
        std::jthread watchdog([&stop](std::stop_token finished) {
            std::mutex mutex;
            std::condition_variable_any wake;
            std::unique_lock lock(mutex);
            // The predicate is constantly false, so the wait returns false both after 20 seconds
            // and when the thread is told to finish. The second condition tells these apart: the
            // run is stopped only when the time is up and the run hasn't ended by itself.
            if (!wake.wait_for(lock, finished, 20s, [] { return false; }) && !finished.stop_requested())
                stop.request_stop();
        });
        ExecutionEngine::FileStats stats;
        // Called directly, with no event handler. If the watchdog had to step in, the state would
        // be cancelled instead of failed and the checks below would report the hang.
        const RunFileState state = processFile(file, stats, {}, engine, stop.get_token());
        // Wakes the watchdog at once. Without it a case that ends quickly would still wait for the
        // full timeout when the thread is joined.
        watchdog.request_stop();
        EXPECT_EQ(state.kind, Kind::failed);
        EXPECT_EQ(state.message.toStdString(), "The file changed after preview.");
        EXPECT_EQ(state.technicalDetails.toStdString(), "Not a regular file: photo.png");
        EXPECT_FALSE(itemExists(output / name));
        EXPECT_EQ(workFolders(), QStringList());
        // The link or pipe has to go before the next round makes its image at the same path;
        // writing there could otherwise reach the private file through the link or block on the
        // pipe.
        fs::remove(source);
    }
}

// As cp does: the delivered file has the source's permission bits within the umask, whatever mode
// the tool or the staged copy gave it.
TEST_F(PerFileRunTest, TheResultIsNoMoreReadableThanItsSource) {
    requireImageTools();
    struct Case {
        mode_t source;
        mode_t umask;
        bool tool;
        mode_t delivered;
    };
    // The expected mode is the source's bits without those in the umask: 0666 with 022 gives 0644,
    // and 0644 with 027 gives 0640. A source of 0600 stays 0600 although the umask would allow
    // more, and the read-only 0444 shows that no write bit is added.
    const std::vector<Case> cases = {
        {0600, 022, false, 0600}, {0600, 022, true, 0600}, {0640, 022, true, 0640},
        {0644, 027, false, 0640}, {0666, 022, true, 0644}, {0444, 022, false, 0444},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::oct << "source " << c.source << ", umask " << c.umask
                                        << (c.tool ? ", ImageMagick" : ", plain copy"));
        const fs::path source = test::makeImage(sources / ("photo-" + std::to_string(++index) + ".png"));
        ASSERT_EQ(::chmod(source.c_str(), c.source), 0);
        const std::string name = "result-" + std::to_string(index) + ".png";
        const PlannedFile file =
            plan(source, QString::fromStdString(name),
                 c.tool ? std::vector{resizeByPercent(50)} : std::vector<ExecutionStep>{});
        // The umask is shared by the whole process, so it is changed only around the run: after
        // the fixture and its mode are set, and back again before the first ASSERT that could
        // leave the loop.
        const mode_t previous = ::umask(c.umask);
        const Outcome outcome = run(file);
        ::umask(previous);
        ASSERT_EQ(outcome.state.kind, Kind::completed) << outcome.state.message.toStdString();
        struct stat info {};
        ASSERT_EQ(::stat((output / name).c_str(), &info), 0);
        // The mask takes in the set-user, set-group and sticky bits too, so an extra special bit
        // on the result would also fail.
        EXPECT_EQ(info.st_mode & 07777, c.delivered) << std::oct << (info.st_mode & 07777);
    }
}

TEST_F(PerFileRunTest, MissingToolsAreNamedBeforeAnythingRuns) {
    requireImageTools();
    const fs::path png = test::makeImage(sources / "photo.png");
    const fs::path jxl = sources / "photo.jxl";
    ASSERT_EQ(test::runTool("cjxl", {toQString(png), toQString(jxl), "--quiet"}).exitCode, 0);
    const auto jpeg = [&] { return convertSteps(OutputImageFormat::jpeg); };
    const auto full = engine.toolExecutables;

    struct Case {
        const char* what;
        std::map<ToolID, QString> tools;
        fs::path source;
        std::vector<ExecutionStep> steps;
        QString message, details;
        // How often `running` was reported before the failure. A tool is looked up when its step
        // comes, so a missing cjpeg is noticed after ImageMagick has run once, while a missing
        // ImageMagick or JPEG XL decoder stops the file at 0.
        int running;
        // Chooses the wording of the hint: with Homebrew the details name the formula to install,
        // otherwise just the tool.
        bool fromHomebrew = true;
    };
    // Works on a copy of the complete map, so each case lacks exactly one tool and the cases don't
    // affect each other.
    auto without = [&](ToolID tool) {
        auto tools = full;
        tools.erase(tool);
        return tools;
    };
    // A folder that holds a cjxl and nothing else. The engine looks for djxl beside cjxl, so this
    // gives an installation that is present but incomplete.
    const fs::path lonely = root / "lonely";
    fs::create_directories(lonely);
    const QString cjxlAlone = scriptTool(lonely, "cjxl", "exit 0");
    auto cjxlWithoutDecoder = full;
    cjxlWithoutDecoder[ToolID::jpegXL] = cjxlAlone;
    auto magickNowhere = full;
    // The engine has a path, but no file is there. This differs from having no entry at all: the
    // run is reported as started, so `running` is 1, and the message speaks of the executable
    // rather than the installation.
    magickNowhere[ToolID::imageMagick] = toQString(root / "nowhere" / "magick");

    const std::vector<Case> cases = {
        {"no tools",
         {},
         png,
         {resizeTo(10, 10)},
         "ImageMagick is not installed.",
         "Resize and Convert require the imagemagick formula.",
         0},
        {"no cjpeg", without(ToolID::mozJPEG), png, jpeg(), "MozJPEG is not installed.",
         "Convert to JPEG requires the mozjpeg formula.", 1},
        {"no cjpeg, on the system route", without(ToolID::mozJPEG), png, jpeg(), "MozJPEG is not installed.",
         "Convert to JPEG requires MozJPEG.", 1, false},
        {"no cjxl to write", without(ToolID::jpegXL), png, convertSteps(OutputImageFormat::jxl),
         "JPEG XL is not installed.", "Writing JPEG XL requires the jpeg-xl formula.", 1},
        {"no cjxl to read",
         without(ToolID::jpegXL),
         jxl,
         {ExecutionStep::decodeJXL(), resizeTo(10, 10)},
         "JPEG XL is not installed.",
         "Reading JPEG XL requires the jpeg-xl formula.",
         0},
        {"no djxl",
         cjxlWithoutDecoder,
         jxl,
         {ExecutionStep::decodeJXL(), resizeTo(10, 10)},
         "JPEG XL is not installed completely.",
         "djxl is missing beside " + cjxlAlone + ".",
         0},
        {"magick gone",
         magickNowhere,
         png,
         {resizeTo(10, 10)},
         "The magick executable could not be found.",
         "",
         1},
    };
    for (const Case& c : cases) {
        engine.toolExecutables = c.tools;
        engine.toolsFromHomebrew = c.fromHomebrew;
        const Outcome outcome = run(plan(c.source, "out.png", c.steps));
        EXPECT_EQ(outcome.state.kind, Kind::failed) << c.what;
        EXPECT_EQ(outcome.state.message, c.message) << c.what;
        // Empty details here mean "not compared", unlike in `expectFailure`. The "magick gone"
        // case relies on that.
        if (!c.details.isEmpty()) {
            EXPECT_EQ(outcome.state.technicalDetails, c.details) << c.what;
        }
        EXPECT_EQ(outcome.count(Kind::running), c.running) << c.what;
        EXPECT_EQ(outcome.count(Kind::validating), 0) << c.what;
    }
}

TEST_F(PerFileRunTest, AToolThatFailsOrWritesNothingEndsTheChainThere) {
    requireImageTools();
    const fs::path png = test::makeImage(sources / "photo.png");
    const fs::path tools = root / "tools";
    fs::create_directories(tools);
    const auto real = engine.toolExecutables;

    struct Case {
        const char* what;
        ToolID tool;
        QString script;
        std::vector<ExecutionStep> steps;
        QString message, detailsStart;
        int running;
    };
    // In the scripts, `for last; do :; done` walks through the arguments and leaves the last one,
    // the output path, in `last`. The cjxl script copies "$6" because its arguments are -q, the
    // quality, -e, the effort, --quiet, the input and the output, which makes the input number
    // six; the PNG it copies is thus a non-empty file of the wrong format.
    const std::vector<Case> cases = {
        {"magick writes nothing", ToolID::imageMagick, scriptTool(tools, "magick", "exit 0"),
         convertSteps(OutputImageFormat::jpeg), "The tool finished but produced no output file.",
         "After ImageMagick step", 1},
        {"magick writes an empty file", ToolID::imageMagick,
         scriptTool(tools, "magick-empty", "for last; do :; done; : > \"$last\""),
         convertSteps(OutputImageFormat::webp), "The output file was empty.", "After ImageMagick step", 1},
        {"cjpeg writes nothing", ToolID::mozJPEG, scriptTool(tools, "cjpeg", "exit 0"),
         convertSteps(OutputImageFormat::jpeg), "The tool finished but produced no output file.",
         "After MozJPEG step", 2},
        {"cjpeg fails", ToolID::mozJPEG,
         scriptTool(tools, "cjpeg-fails", "echo 'Not a JPEG file' >&2; exit 1"),
         convertSteps(OutputImageFormat::jpeg), "This image is damaged or incomplete.", "Tool: cjpeg-fails ",
         2},
        {"cjxl writes a PNG", ToolID::jpegXL,
         scriptTool(tools, "cjxl", "for last; do :; done; cp \"$6\" \"$last\""),
         convertSteps(OutputImageFormat::jxl),
         "The output format (PNG) did not match the previewed format (JPEG XL).", "After JPEG XL encode", 2},
    };
    for (const Case& c : cases) {
        // Starts again from the real tools in each round, so only the tool named by the case is
        // replaced and the steps before it do real work.
        engine.toolExecutables = real;
        engine.toolExecutables[c.tool] = c.script;
        const Outcome outcome = run(plan(png, "out.jpg", c.steps));
        EXPECT_EQ(outcome.state.kind, Kind::failed) << c.what;
        EXPECT_EQ(outcome.state.message, c.message) << c.what;
        EXPECT_TRUE(outcome.state.technicalDetails.startsWith(c.detailsStart))
            << c.what << ": " << outcome.state.technicalDetails.toStdString();
        EXPECT_EQ(outcome.count(Kind::running), c.running) << c.what;
        // Output is checked after each tool and not just at the end, so a missing, empty or wrong
        // file stops the chain before validation begins.
        EXPECT_EQ(outcome.count(Kind::validating), 0) << c.what;
        EXPECT_FALSE(itemExists(output / "out.jpg")) << c.what;
    }

    // A damaged source: the real tool's own error, with its report as the details.
    engine.toolExecutables = real;
    const fs::path damaged = sources / "damaged.png";
    QByteArray bytes = checksum(png); // a header-less jumble
    // A correct PNG signature followed by checksum bytes that form no chunk: enough to be
    // recognised as a PNG, not enough to be read as one.
    writeFile(damaged, "\x89PNG\r\n\x1a\n" + bytes);
    const Outcome outcome = run(plan(damaged, "out.webp", convertSteps(OutputImageFormat::webp)));
    EXPECT_EQ(outcome.state.kind, Kind::failed);
    EXPECT_EQ(outcome.state.message, "This image is damaged or incomplete.");
    EXPECT_TRUE(outcome.state.technicalDetails.startsWith("Tool: magick 6.9.11\nExit status: 1\n"))
        << outcome.state.technicalDetails.toStdString();
}

// A PNG that claims width × height pixels: a small one's header with those sizes, so it stays a few
// hundred bytes on disk. Its header reads back; its pixels are never decoded.
fs::path pngClaimingSize(const fs::path& path, std::uint32_t width, std::uint32_t height) {
    // Lets ImageMagick write a correct small file first, so that only the two size fields and the
    // checksum over them have to be changed.
    test::magickImage(path, {"-size", "8x8", "xc:white", "-type", "bilevel"});
    QFile file(toQString(path));
    // On failure the small file stays as it is. The caller asserts the size it reads back, so this
    // can't go unnoticed.
    if (!file.open(QIODevice::ReadWrite))
        return path;
    QByteArray bytes = file.readAll();
    // Writes the highest byte first, as PNG stores its numbers: 100000 is 0x000186A0 and becomes
    // 00 01 86 A0.
    const auto putBigEndian = [&bytes](qsizetype at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<char>(value >> (24 - 8 * i));
    };
    putBigEndian(16, width); // IHDR: length, type, then width and height
    putBigEndian(20, height);
    std::uint32_t crc = 0xFFFFFFFFu; // over the chunk's type and data
    // The signature takes bytes 0 to 7 and the chunk length 8 to 11. The checksum covers the 4
    // bytes of type and 13 of data, so bytes 12 to 28, and is itself stored from byte 29. It has
    // to be computed after both sizes are in place, or the header would be rejected as damaged.
    for (qsizetype i = 12; i < 29; ++i) {
        crc ^= static_cast<std::uint8_t>(bytes[i]);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    putBigEndian(29, ~crc);
    // Reading left the position at the end of the file. Nothing changed length, so writing from
    // the start replaces the content exactly and needs no truncation.
    file.seek(0);
    file.write(bytes);
    return path;
}

// Past ImageMagick's width, height or area limits the file fails with a sentence that says so, whether
// ImageMagick names its limit or, as its PNG reader does, reads nothing and only says so.
TEST_F(PerFileRunTest, AnImagePastImageMagicksLimitsSaysSo) {
    requireImageTools();
    const fs::path huge = pngClaimingSize(sources / "huge.png", 100000, 100000);
    // Shows that the header with the new sizes and checksum is readable. Otherwise the failures
    // below could come from a broken file instead of its size.
    ASSERT_EQ(probeImage(huge)->pixelSize, (PixelSize{100000, 100000}));
    const fs::path small = test::makeImage(sources / "small.png", 64, 48);
    struct Case {
        const char* what;
        fs::path source;
        std::vector<ExecutionStep> steps;
    };
    // The first two cases have a source that is too large, the last two a 64 × 48 source with a
    // target that is too large. 16,000 × 16,000 is 256 million pixels.
    const std::vector<Case> cases = {
        {"a huge PNG converted", huge, convertSteps(OutputImageFormat::webp)},
        {"a huge PNG resized", huge, {resizeByPercent(50)}},
        {"an exact resize to a million pixels a side", small, {resizeTo(1'000'000, 1'000'000)}},
        {"an exact resize to 16000 pixels a side", small, {resizeTo(16'000, 16'000)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome outcome = run(plan(c.source, "out.webp", c.steps));
        EXPECT_EQ(outcome.state.kind, Kind::failed);
        EXPECT_EQ(outcome.state.message, "The image is too large for ImageMagick's limits.")
            << test::describe(outcome.state);
        // The details name the tool, so the sentence is drawn from ImageMagick's own failed run
        // and not from a size check made beforehand.
        EXPECT_TRUE(outcome.state.technicalDetails.startsWith("Tool: magick"));
    }

    // A cut PNG, which ImageMagick also reads nothing of without a reason, within the limits is
    // called damaged.
    QFile whole(toQString(test::makeImage(sources / "whole.png", 400, 300)));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    // Half the file keeps the header with its modest 400 × 300, so the run can tell this failure
    // from one over the limits even though ImageMagick gives no reason for either.
    writeFile(sources / "cut.png", whole.read(whole.size() / 2));
    const Outcome cut = run(plan(sources / "cut.png", "out.webp", convertSteps(OutputImageFormat::webp)));
    EXPECT_EQ(cut.state.kind, Kind::failed);
    EXPECT_EQ(cut.state.message, "This image is damaged or incomplete.") << test::describe(cut.state);
}

TEST_F(PerFileRunTest, StoppingDuringAToolRunCancelsTheFile) {
    requireImageTools();
    const fs::path png = test::makeImage(sources / "photo.png");
    const fs::path tools = root / "tools";
    fs::create_directories(tools);
    // The script sleeps for longer than the 20 seconds allowed below, so the test passes only if
    // the stop ends the process and doesn't wait for it.
    engine.toolExecutables[ToolID::imageMagick] = scriptTool(tools, "magick", "sleep 30");
    std::stop_source stop;
    const auto started = std::chrono::steady_clock::now();
    const Outcome outcome = run(plan(png, "out.jpg", convertSteps(OutputImageFormat::jpeg)), stop.get_token(),
                                [&](const ExecutionEvent& event) {
                                    if (event.state.kind == Kind::running)
                                        std::thread([&stop] {
                                            // `running` is reported around the start of the
                                            // process. The short delay makes it likely that the
                                            // stop meets a tool that is already running and not
                                            // the moment before.
                                            std::this_thread::sleep_for(200ms);
                                            stop.request_stop();
                                        }).detach();
                                });
    EXPECT_EQ(outcome.state, RunFileState::cancelled());
    // JPEG needs a second tool. A single `running` shows that cjpeg was not started after the
    // stop, and the missing `validating` that no result was checked.
    EXPECT_EQ(outcome.states, (std::vector{Kind::preparing, Kind::running}));
    EXPECT_LT(std::chrono::steady_clock::now() - started, 20s);
    EXPECT_FALSE(itemExists(output / "out.jpg"));
}

// Runs `body` in a child process, for what this one must not be changed by (another user, a mount
// namespace of its own), and returns the text it gave.
QString inChildProcess(const std::function<QString()>& body) {
    // The child writes to channel[1] and the parent reads from channel[0]. Each closes the end it
    // doesn't use; if the parent kept its write end open, its read loop would never see the end of
    // the text.
    int channel[2];
    if (::pipe(channel) != 0)
        return "pipe failed";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        // Everything the caller needs has to be in this text, because changes to variables and
        // failed expectations in the child do not reach the parent. `_exit` then ends the child
        // without running the exit handlers and destructors it inherited from the test program.
        const QByteArray text = body().toUtf8();
        [[maybe_unused]] const auto written =
            ::write(channel[1], text.data(), static_cast<size_t>(text.size()));
        ::_exit(0);
    }
    ::close(channel[1]);
    QByteArray text;
    char buffer[512];
    // Reads until the child has closed its end, and only then waits for it. The other way round, a
    // text larger than the pipe's buffer would leave the child blocked in write and the parent
    // blocked in waitpid.
    for (ssize_t count; (count = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, count);
    ::close(channel[0]);
    ::waitpid(child, nullptr, 0);
    return QString::fromUtf8(text);
}

// Waits (at most ten seconds) for a file a tool writes.
bool appears(const fs::path& path) {
    for (int i = 0; i < 1000 && !itemExists(path); ++i)
        std::this_thread::sleep_for(10ms);
    // Looks once more after the loop, so the result is right whether the file appeared or the time
    // ran out.
    return itemExists(path);
}

// Gives an empty string for a file that can't be opened, and removes the newline that `echo` adds,
// so the text can be used as a path.
QString firstLine(const fs::path& path) {
    QFile file(toQString(path));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readLine()).trimmed() : QString();
}

// ImageMagick keeps the pixel cache of a large image in its temporary folder, and a tool that is
// killed leaves its temporary files behind: a file's tools keep them inside its work folder, which
// goes when the file ends and is swept at the next start when the program itself was killed.
TEST_F(PerFileRunTest, WhatAKilledToolLeftInItsTemporaryFolderGoesWithTheWorkFolder) {
    QUORVELLE_REQUIRE_TOOL("magick");
    const fs::path png = test::makeImage(sources / "photo.png");
    const fs::path tools = root / "tools";
    // Lies outside the work folder, so it is still there to be read after the run. The script
    // writes it last, after both temporary files, so its appearance means they exist and the stop
    // can follow. A signal ignored by the shell stays ignored after `exec`, so the sleeping
    // process is deaf to SIGTERM as well.
    const fs::path seen = root / "seen.txt";
    fs::create_directories(tools);
    // Deaf to SIGTERM, so Stop has to kill it, as it had to kill a hung convert.
    engine.toolExecutables[ToolID::imageMagick] = scriptTool(
        tools, "magick",
        "trap '' TERM\n"
        "cache=\"${MAGICK_TEMPORARY_PATH:-$TMPDIR}\"\n"
        "echo pixels > \"${cache%/}/magick-pixel-cache\" && echo notes > \"${TMPDIR%/}/tool-notes\" &&\n"
        "  echo \"$cache\" > '" +
            QFile::encodeName(toQString(seen)) + "'\n" + "exec sleep 30");
    std::stop_source stop;
    // Declared outside the handler so that it can be joined: it uses `stop` and `seen`, which must
    // outlive it. The WebP conversion is one tool run, so the handler assigns it once; assigning
    // over a thread that is still joinable would end the program.
    std::thread stopper;
    const Outcome outcome = run(plan(png, "out.webp", convertSteps(OutputImageFormat::webp)),
                                stop.get_token(), [&](const ExecutionEvent& event) {
                                    if (event.state.kind == Kind::running)
                                        stopper = std::thread([&] {
                                            EXPECT_TRUE(appears(seen));
                                            stop.request_stop();
                                        });
                                });
    if (stopper.joinable())
        stopper.join();
    EXPECT_EQ(outcome.state, RunFileState::cancelled());

    // It wrote into a work folder directly in the temporary folder, which the start-up sweep takes.
    const fs::path cache = pathFromKeyText(firstLine(seen));
    // Compared against the canonical temporary path, as that path may itself contain a link. The
    // first component of the relative path is then the work folder's own name.
    const fs::path inTemporary = cache.lexically_relative(fs::canonical(QDir::tempPath().toStdString()));
    ASSERT_FALSE(inTemporary.empty()) << cache;
    EXPECT_TRUE(inTemporary.begin()->string().starts_with("Quorvelle-")) << cache;
    // Fixes the length of the name as well: the prefix and 36 more characters. A change to how
    // work folders are named has to be matched here.
    EXPECT_EQ(inTemporary.begin()->string().size(), std::string("Quorvelle-").size() + 36) << cache;
    EXPECT_FALSE(itemExists(cache));
    // Looks in the temporary folder itself for the files the script left, in case one was written
    // beside the work folder instead of inside it.
    EXPECT_EQ(QDir(QDir::tempPath()).entryList({"magick-*", "tool-notes"}, QDir::AllEntries | QDir::Hidden),
              QStringList());
}

// A TMPDIR that does not exist left QDir::tempPath() empty: work folders were made in the current
// folder (the user's source folder, when the program was started there) and tools got TMPDIR=/.
TEST_F(PerFileRunTest, AMissingTMPDIRPutsNothingInTheCurrentFolder) {
    QUORVELLE_REQUIRE_TOOL("magick");
    const fs::path png = test::makeImage(sources / "photo.png", 64, 48);
    const fs::path tools = root / "tools";
    const fs::path seen = root / "seen.txt";
    const fs::path current = root / "current";
    fs::create_directories(tools);
    fs::create_directories(current);
    // A wrapper around the real tool: it exits with 9 unless both temporary folders exist, records
    // the TMPDIR it was given and then becomes the real magick with the same arguments. The
    // conversion can therefore only complete if the environment was usable.
    engine.toolExecutables[ToolID::imageMagick] =
        scriptTool(tools, "magick",
                   "[ -d \"$TMPDIR\" ] && [ -d \"$MAGICK_TEMPORARY_PATH\" ] || exit 9\n"
                   "echo \"$TMPDIR\" > '" +
                       QFile::encodeName(toQString(seen)) + "'\nexec '" +
                       QFile::encodeName(test::toolPath("magick")) + "' \"$@\"");

    const fs::path previousFolder = fs::current_path();
    const QByteArray previous = qgetenv("TMPDIR");
    // Both the folder and the variable belong to the whole process. The guard is in place before
    // either is changed, so an early exit can't leave the other tests in a folder that is about to
    // be removed.
    const auto restore = qScopeGuard([&] {
        qputenv("TMPDIR", previous);
        fs::current_path(previousFolder);
    });
    fs::current_path(current);
    qputenv("TMPDIR", QFile::encodeName(toQString(root / "missing")));

    EXPECT_EQ(ToolInvocation::defaultEnvironment().at("TMPDIR"), "/tmp/");
    const Outcome converted = run(plan(png, "half.png", {resizeByPercent(50)}, ImageFormat::png));
    EXPECT_EQ(converted.state.kind, Kind::completed) << test::describe(converted.state);
    EXPECT_TRUE(firstLine(seen).startsWith("/tmp/Quorvelle-")) << firstLine(seen).toStdString();
    writeFile(sources / "notes.txt", "notes");
    EXPECT_EQ(run(plan(sources / "notes.txt", "copy.txt", {})).state.kind, Kind::completed);
    // Covers both routes, the tool run and the plain copy, since both stage their result in a work
    // folder. One made relative to the current folder would show up here.
    EXPECT_TRUE(fs::is_empty(current));
}

// Neither TMPDIR nor /tmp usable: every file fails before any tool runs, with one sentence. /tmp is
// made read-only in a mount namespace of a child process, which needs root (as in CI).
TEST_F(PerFileRunTest, WithNoUsableTemporaryFolderEveryFileFailsBeforeItsTools) {
    QUORVELLE_REQUIRE_TOOL("magick");
    if (::geteuid() != 0)
        GTEST_SKIP() << "making /tmp read-only for one process needs root";
    const fs::path png = test::makeImage(sources / "photo.png", 64, 48);
    // Planned in the parent, before /tmp changes, so the child meets the read-only folder only
    // while running the file.
    const PlannedFile file = plan(png, "half.png", {resizeByPercent(50)}, ImageFormat::png);
    const fs::path missing = root / "missing";

    const QString text = inChildProcess([&]() -> QString {
        // The order matters. The child first gets its own mount namespace, then marks the mounts
        // private so that nothing spreads back to the system. /tmp is bound onto itself to become
        // a mount of its own, and only that mount is made read-only, which takes a separate
        // remount after the bind.
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("/tmp", "/tmp", nullptr, MS_BIND, nullptr) != 0 ||
            ::mount(nullptr, "/tmp", nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
            return "mount refused: " + QString::fromLocal8Bit(std::strerror(errno));
        qputenv("TMPDIR", QFile::encodeName(toQString(missing)));
        // Passes each call on to the real runner and counts it. The count is part of the child's
        // text, so the 0 expected at the end proves that no tool was started.
        struct Counting final : ProcessRunning {
            std::atomic<int> runs = 0;
            std::expected<ProcessResult, ProcessRunnerError>
            run(const ToolInvocation& invocation, std::stop_token token, OutputHandler handler) override {
                ++runs;
                return ProcessRunner().run(invocation, token, std::move(handler));
            }
        };
        auto counting = std::make_shared<Counting>();
        // A copy with its own runner. The whole engine is run here, not just `processFile`, and
        // the handler keeps the terminal state of the file.
        ExecutionEngine isolated = engine;
        isolated.runner = counting;
        std::optional<RunFileState> ended;
        isolated.run(ExecutionPlan{{file}}, std::nullopt,
                     [&](const ExecutionEvent& event) {
                         if (event.kind == ExecutionEvent::Kind::fileState && event.state.isTerminal())
                             ended = event.state;
                     },
                     {});
        if (!ended)
            return "no end";
        return ended->message + "\n" + ended->technicalDetails + "\n" + QString::number(counting->runs);
    });
    // Some systems refuse these mounts even to root, for instance in a container. That says
    // nothing about the engine, so the test is skipped and the reason shown.
    if (text.startsWith("mount refused"))
        GTEST_SKIP() << text.toStdString();
    EXPECT_EQ(text, "The temporary folder “/tmp” can't be used.\nTMPDIR “" + toQString(missing) +
                        "” doesn't exist, and “/tmp” is not writable\n0");
    EXPECT_FALSE(itemExists(output / "half.png"));
}

// The real runner, with a stop requested as soon as the first process has ended.
class StopAfterFirstRun final : public ProcessRunning {
public:
    // A copy of a stop_source shares its state with the original, so a request made through the
    // member reaches the token the test passed to the run.
    explicit StopAfterFirstRun(std::stop_source stop) : m_stop(std::move(stop)) {}
    std::expected<ProcessResult, ProcessRunnerError>
    run(const ToolInvocation& invocation, std::stop_token token, OutputHandler handler) override {
        // The successful result is kept and returned after the stop is requested, so the engine
        // sees a tool that ended well and a stop at the same moment. It has to check the token
        // itself before starting the next tool.
        auto result = m_real.run(invocation, token, std::move(handler));
        m_stop.request_stop();
        return result;
    }

private:
    ProcessRunner m_real;
    std::stop_source m_stop;
};

TEST_F(PerFileRunTest, AStopAsTheFirstToolEndsStartsNoFurtherTool) {
    requireImageTools();
    const fs::path png = test::makeImage(sources / "photo.png");
    std::stop_source stop;
    engine.runner = std::make_shared<StopAfterFirstRun>(stop);
    const Outcome outcome =
        run(plan(png, "out.jpg", convertSteps(OutputImageFormat::jpeg)), stop.get_token());
    EXPECT_EQ(outcome.state, RunFileState::cancelled());
    // cjpeg would have been the second tool. One `running` shows that the engine looked at the
    // stop between the two steps.
    EXPECT_EQ(outcome.states, (std::vector{Kind::preparing, Kind::running}));
}

TEST(CJPEGArguments, FollowTheStepsSettings) {
    // The quality is scaled to 100, rounded and kept between 1 and 100: 0.825 becomes 83, 1.2
    // becomes 100, and both 0 and NaN become 1. Full colour adds `-sample 1x1`, and leaving out
    // progressive asks for `-baseline` explicitly.
    struct Case {
        double quality;
        bool progressive, fullColor;
        QStringList expected;
    };
    for (const Case& c : std::vector<Case>{
             {0.75, true, false, {"-quality", "75", "-progressive", "-outfile", "/w/out.jpg", "/w/in.jpg"}},
             {0.825,
              false,
              true,
              {"-quality", "83", "-sample", "1x1", "-baseline", "-outfile", "/w/out.jpg", "/w/in.jpg"}},
             {0, true, false, {"-quality", "1", "-progressive", "-outfile", "/w/out.jpg", "/w/in.jpg"}},
             {std::nan(""),
              true,
              false,
              {"-quality", "1", "-progressive", "-outfile", "/w/out.jpg", "/w/in.jpg"}},
             {1.2, true, false, {"-quality", "100", "-progressive", "-outfile", "/w/out.jpg", "/w/in.jpg"}},
         }) {
        ConvertParameters parameters;
        parameters.jpegQuality = c.quality;
        parameters.jpegProgressive = c.progressive;
        parameters.jpegFullColor = c.fullColor;
        EXPECT_EQ(cjpegArguments(parameters, "/w/in.jpg", "/w/out.jpg"), c.expected) << c.quality;
    }
}

TEST(CJXLArguments, FollowTheEncodingWithinWhatCJXLAccepts) {
    // Lossless replaces the quality by `-d 0`, so the 0.2 in that case has no effect. Otherwise
    // the quality is scaled and kept between 5 and 100: 0.03 would be 3 and becomes 5. The efforts
    // fast, balanced and maximum map to 3, 7 and 9.
    struct Case {
        JPEGXLEncoding encoding;
        QStringList expected;
    };
    for (const Case& c : std::vector<Case>{
             {{0.75, false, CompressionEffort::balanced},
              {"-q", "75", "-e", "7", "--quiet", "/w/a.png", "/w/b.jxl"}},
             {{0.2, true, CompressionEffort::fast},
              {"-d", "0", "-e", "3", "--quiet", "/w/a.png", "/w/b.jxl"}},
             {{1.2, false, CompressionEffort::maximum},
              {"-q", "100", "-e", "9", "--quiet", "/w/a.png", "/w/b.jxl"}},
             // cjxl 0.7 refuses qualities below 5.
             {{0, false, CompressionEffort::balanced},
              {"-q", "5", "-e", "7", "--quiet", "/w/a.png", "/w/b.jxl"}},
             {{0.03, false, CompressionEffort::balanced},
              {"-q", "5", "-e", "7", "--quiet", "/w/a.png", "/w/b.jxl"}},
         })
        EXPECT_EQ(cjxlArguments(c.encoding, "/w/a.png", "/w/b.jxl"), c.expected) << c.encoding.quality;
    EXPECT_EQ(djxlArguments("/in/a.jxl", "/w/artifact-1.png"),
              (QStringList{"--quiet", "/in/a.jxl", "/w/artifact-1.png"}));
}

// Whether a JPEG's first frame header is progressive (SOF2) rather than baseline.
bool isProgressiveJPEG(const fs::path& path) {
    QFile file(toQString(path));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    // Starts behind the two-byte start marker and goes from segment to segment. The bound leaves
    // room for the marker and the two length bytes that are read in each round, so a file that is
    // cut short ends the loop.
    for (qsizetype i = 2; i + 3 < bytes.size();) {
        // Each segment has to begin with FF. Anything else means the walk has lost its place, and
        // the answer is then "not progressive".
        if (static_cast<unsigned char>(bytes[i]) != 0xFF)
            return false;
        const auto marker = static_cast<unsigned char>(bytes[i + 1]);
        if (marker == 0xC2)
            return true;
        if (marker == 0xC0 || marker == 0xC1)
            return false;
        // The stored length counts its own two bytes but not the marker. A segment FF E0 00 10 has
        // length 16, so the next marker is 2 + 16 = 18 bytes further on.
        i += 2 + ((static_cast<unsigned char>(bytes[i + 2]) << 8) | static_cast<unsigned char>(bytes[i + 3]));
    }
    return false;
}

TEST_F(PerFileRunTest, MozJPEGWritesProgressiveOrBaselineJPEGs) {
    requireImageTools();
    const fs::path png = test::makeImage(sources / "photo.png");
    for (const bool progressive : {true, false}) {
        SCOPED_TRACE(progressive ? "progressive" : "baseline");
        ConvertParameters parameters;
        parameters.format = OutputImageFormat::jpeg;
        parameters.jpegProgressive = progressive;
        const QString name = progressive ? "progressive.jpg" : "baseline.jpg";
        const Outcome outcome =
            run(plan(png, name, convertSteps(parameters), ImageFormat::jpeg, PixelSize{64, 48}));
        ASSERT_EQ(outcome.state.kind, Kind::completed) << outcome.state.message.toStdString();
        // Looks at the frame header in the delivered file, so it covers the whole path from the
        // setting through cjpeg's arguments to the result.
        EXPECT_EQ(isProgressiveJPEG(output / name.toStdString()), progressive);
    }
}

TEST_F(PerFileRunTest, JPEGXLIsReadAndWrittenBothWays) {
    requireImageTools();
    const fs::path png = test::makeImage(sources / "photo.png", 64, 48);

    ConvertParameters lossless;
    lossless.format = OutputImageFormat::jxl;
    lossless.jxlLossless = true;
    Outcome outcome =
        run(plan(png, "photo.jxl", convertSteps(lossless), ImageFormat::jxl, PixelSize{64, 48}));
    ASSERT_EQ(outcome.state.kind, Kind::completed) << outcome.state.message.toStdString();
    const fs::path jxl = output / "photo.jxl";
    // Read from the file itself, which shows that the lossless setting got as far as the encoder.
    // The delivered file is then the source for the remaining runs in this test.
    EXPECT_EQ(probeImage(jxl)->isLosslessJPEGXL, true);

    // Read in place by djxl, resized by ImageMagick, written again by cjxl.
    outcome = run(plan(jxl, "smaller.jxl",
                       {ExecutionStep::decodeJXL(), resizeTo(32, 24), ExecutionStep::encodeJXL()},
                       ImageFormat::jxl, PixelSize{32, 24}));
    ASSERT_EQ(outcome.state.kind, Kind::completed) << outcome.state.message.toStdString();
    // Decode, resize and encode are three separate processes, as ImageMagick isn't used to read or
    // write JPEG XL here.
    EXPECT_EQ(outcome.count(Kind::running), 3);
    EXPECT_EQ(probeImage(output / "smaller.jxl")->pixelSize, (PixelSize{32, 24}));

    // A name that cannot be passed as text is read through a copy.
    const fs::path undecodable = sources / "caf\xE9.jxl";
    // Copied with the standard library, which takes the path as bytes. The name is Latin-1 and not
    // valid UTF-8.
    fs::copy_file(jxl, undecodable);
    outcome = run(plan(undecodable, "cafe.jxl",
                       {ExecutionStep::decodeJXL(), resizeTo(16, 12), ExecutionStep::encodeJXL()},
                       ImageFormat::jxl, PixelSize{16, 12}));
    fs::remove(undecodable); // Qt cannot remove what it cannot name
    ASSERT_EQ(outcome.state.kind, Kind::completed) << outcome.state.message.toStdString();

    // And out of JPEG XL altogether.
    outcome =
        run(plan(jxl, "photo.webp", {ExecutionStep::decodeJXL(), convertSteps(OutputImageFormat::webp)[0]},
                 ImageFormat::webp, PixelSize{64, 48}));
    ASSERT_EQ(outcome.state.kind, Kind::completed) << outcome.state.message.toStdString();
}

TEST_F(PerFileRunTest, NeverUpscaleHoldsForPercentagesAbove100) {
    requireImageTools();
    const fs::path png = test::makeImage(sources / "photo.png", 64, 48);
    // Upscaling isn't mentioned here, so the test rests on the default of ResizeParameters. 250
    // percent of 64 × 48 would be 160 × 120; the plan expects 64 × 48, and the run's own final
    // check compares the size.
    ResizeParameters parameters;
    parameters.mode = ResizeMode::percentage;
    parameters.percentage = 250;
    const Outcome outcome =
        run(plan(png, "same.png", {ExecutionStep::resize(parameters)}, ImageFormat::png, PixelSize{64, 48}));
    ASSERT_EQ(outcome.state.kind, Kind::completed) << outcome.state.message.toStdString();
}

// Every descriptor the process may open taken, for as long as it lives; the limit and the
// descriptors are given back after.
class DescriptorsTaken {
public:
    DescriptorsTaken() {
        ::getrlimit(RLIMIT_NOFILE, &m_limit);
        // Only the soft limit is lowered, and to at most 1024, so the loop below stays short where
        // the limit is very high. The hard limit is untouched, which is what allows the old value
        // to be restored.
        rlimit low = m_limit;
        low.rlim_cur = std::min<rlim_t>(m_limit.rlim_cur, 1024);
        ::setrlimit(RLIMIT_NOFILE, &low);
        // Duplicates standard input until the system refuses, which leaves no free descriptor in
        // the process for any thread. Descriptor 0 has to be open for this to work.
        for (int descriptor = ::dup(0); descriptor >= 0; descriptor = ::dup(0))
            m_taken.push_back(descriptor);
    }
    ~DescriptorsTaken() {
        // Closes only what this object opened, and then restores the limit saved before it was
        // lowered.
        for (const int descriptor : m_taken)
            ::close(descriptor);
        ::setrlimit(RLIMIT_NOFILE, &m_limit);
    }

private:
    rlimit m_limit{};
    std::vector<int> m_taken;
};

// The output folder's own open short of descriptors names the limit when no other file can free
// any, and a stop while it waits for one that could is a cancel.
TEST_F(PerFileRunTest, AnOutputFolderOpenShortOfDescriptorsNamesTheLimitOrIsCancelled) {
    const auto gate = std::make_shared<ToolStartGate>();
    engine.toolStarts = gate;
    // Counts one file as started, the one whose folder is opened below. With no other file under
    // way nothing can give a descriptor back, so the open has to fail at once and not wait.
    gate->fileStarted();
    std::optional<RunFileState> alone;
    {
        // Lives only as long as this block. The error is carried out in `alone` and checked
        // afterwards, because reporting a failed check may itself need a descriptor.
        const DescriptorsTaken taken;
        auto opened = openOutputFolder(output, engine, {}, std::nullopt);
        if (!opened)
            alone = opened.error();
    }
    ASSERT_TRUE(alone);
    EXPECT_EQ(alone->kind, Kind::failed);
    EXPECT_EQ(alone->message, "The system's limit on open files was reached.");

#if defined(__SANITIZE_ADDRESS__)
    // The sanitizers' checks in a thread short of descriptors cannot read what they check.
    GTEST_SKIP() << "the stop half needs a thread without descriptors, which the sanitizers can't check";
#endif
    gate->fileStarted(); // another file, which never finishes
    std::stop_source stop;
    std::optional<RunFileState> stopped;
    // Started before the descriptors are taken: a thread's start may need one.
    std::atomic<bool> running = false;
    // The two flags order the threads: the test waits until the thread runs, then takes the
    // descriptors, and only then lets it open the folder. Without the second flag the open could
    // succeed before the descriptors are gone.
    std::atomic<bool> taken = false;
    std::thread waiting([&] {
        running = true;
        while (!taken)
            std::this_thread::yield();
        auto opened = openOutputFolder(output, engine, stop.get_token(), std::nullopt);
        if (!opened)
            stopped = opened.error();
    });
    while (!running)
        std::this_thread::yield();
    {
        const DescriptorsTaken descriptors;
        taken = true;
        // Gives the thread time to reach its wait for a descriptor, so that the stop interrupts
        // that wait.
        std::this_thread::sleep_for(50ms);
        stop.request_stop();
        // Joined while the descriptors are still taken. Released any earlier, they could let the
        // open succeed and `stopped` would stay empty.
        waiting.join();
    }
    ASSERT_TRUE(stopped);
    EXPECT_EQ(stopped->kind, Kind::cancelled);
}

TEST_F(PerFileRunTest, TheFinalCheckHoldsTheResultToThePreview) {
    requireImageTools();
    const fs::path png = test::makeImage(sources / "photo.png", 64, 48);
    // The plan expects a height of 49 where the conversion gives 48, so a difference of one pixel
    // has to be enough to refuse the result.
    Outcome outcome =
        run(plan(png, "a.webp", convertSteps(OutputImageFormat::webp), ImageFormat::webp, PixelSize{64, 49}));
    EXPECT_EQ(outcome.state.kind, Kind::failed);
    EXPECT_EQ(outcome.state.technicalDetails, "Staged output: artifact-1.webp");
    // The run ended in validation and did not go on to movingOutput, so the staged file never got
    // near the output folder.
    EXPECT_EQ(outcome.states.back(), Kind::validating);
    EXPECT_FALSE(itemExists(output / "a.webp"));

    // Cancelling once validation has begun still delivers the file.
    std::stop_source stop;
    outcome = run(plan(png, "b.webp", convertSteps(OutputImageFormat::webp), ImageFormat::webp),
                  stop.get_token(), [&](const ExecutionEvent& event) {
                      if (event.state.kind == Kind::validating)
                          stop.request_stop();
                  });
    // A stop counts up to the last tool. From validation on the file is nearly done, and the run
    // finishes it instead of throwing the work away.
    EXPECT_EQ(outcome.state.kind, Kind::completed);
}

TEST_F(PerFileRunTest, OnlyAStripStepWithTheDateFlagRestoresTheSourcesDate) {
    const fs::path source = sources / "old.txt";
    writeFile(source, "old");
    const QDateTime date = QDateTime::fromSecsSinceEpoch(1'000'000'000, QTimeZone::utc());
    ASSERT_TRUE(setModificationDate(source, date));
    const PlannedFile file = plan(source, "old copy.txt", {});
    // Makes sure the plan has the old date, so the run would have been able to restore it. The
    // copy has no strip step, and its date must therefore differ.
    ASSERT_EQ(file.input.facts.modificationDate, date);
    ASSERT_EQ(run(file).state.kind, Kind::completed);
    EXPECT_NE(QFileInfo(toQString(output / "old copy.txt")).lastModified().toUTC(), date);
}

// Runs the file's run in a child process as the unprivileged user "nobody", so permission checks
// hold even when the tests run as root. Returns the child's state as "kind|message".
QString runAsNobody(const PlannedFile& file, const ExecutionEngine& engine, const fs::path& temporary) {
    return inChildProcess([&]() -> QString {
        // The order is fixed: groups first, then the group id, then the user id, because once root
        // is given up the others can no longer be changed. A refusal returns an empty text, which
        // matches none of the expected ones. When the tests aren't run as root, the child keeps
        // the current user.
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
                                 ::setresuid(65534, 65534, 65534) != 0))
            return {};
        // Set in the child only, so the parent's temporary folder is unaffected and nothing has to
        // be restored.
        qputenv("TMPDIR", QFile::encodeName(toQString(temporary)));
        ExecutionEngine::FileStats stats;
        const RunFileState state = processFile(file, stats, {}, engine, {});
        return QString::number(static_cast<int>(state.kind)) + "|" + state.message;
    });
}

TEST_F(PerFileRunTest, PermissionsAreHonouredForAnUnprivilegedUser) {
    requireImageTools();
    // Everything the child touches lies in a folder the unprivileged user can reach.
    char pattern[] = "/tmp/quorvelle-nobody-XXXXXX";
    // mkdtemp fills in the pattern in place and makes a folder that only its owner can enter,
    // which is why its mode is opened up below.
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const fs::path shared = pattern;
    // Serves as a scope guard, not as an owner of memory: `pattern` is a local array, and the
    // deleter removes the folder it names, also after an early return.
    const auto cleanup = std::unique_ptr<const char, void (*)(const char*)>(
        pattern, [](const char* path) { removeTree(path); });
    // The modes are set with chmod afterwards because the umask applies to new folders. "out" and
    // "tmp" can be written by anyone, "locked" by nobody but root, and "in" can only be read.
    for (const char* folder : {"in", "out", "locked", "tmp"})
        fs::create_directories(shared / folder);
    ::chmod(shared.c_str(), 0755);
    ::chmod((shared / "in").c_str(), 0755);
    ::chmod((shared / "out").c_str(), 0777);
    ::chmod((shared / "locked").c_str(), 0555);
    ::chmod((shared / "tmp").c_str(), 01777);

    const fs::path source = test::makeImage(shared / "in" / "read-only.png", 64, 48);
    ::chmod(source.c_str(), 0444);
    const QByteArray before = checksum(source);

    PlannedFile file =
        plan(source, "converted.webp", convertSteps(OutputImageFormat::webp), ImageFormat::webp);
    // Replaces the folder chosen by `plan()`, since the unprivileged user may not be able to reach
    // the test's usual output folder.
    file.destinationFolder = shared / "out";
    EXPECT_EQ(runAsNobody(file, engine, shared / "tmp"),
              QString::number(static_cast<int>(Kind::completed)) + "|");
    EXPECT_TRUE(itemExists(shared / "out" / "converted.webp"));

    // A plain copy of a read-only source, into a folder the user may not write.
    PlannedFile copy = plan(source, "copy.png", {});
    copy.destinationFolder = shared / "locked";
    // The source is readable, so the refusal comes from the output folder alone. Run as root this
    // would succeed, because root isn't held to the folder's mode.
    EXPECT_EQ(runAsNobody(copy, engine, shared / "tmp"),
              QString::number(static_cast<int>(Kind::failed)) + "|The output folder is not writable.");
    EXPECT_FALSE(itemExists(shared / "locked" / "copy.png"));

    // A TMPDIR the user may not write is passed over for /tmp.
    copy.destinationFolder = shared / "out";
    // The same plain copy as before with the two folders swapped in role: the output can be
    // written and the temporary folder can't, and this time the file completes.
    EXPECT_EQ(runAsNobody(copy, engine, shared / "locked"),
              QString::number(static_cast<int>(Kind::completed)) + "|");
    EXPECT_TRUE(itemExists(shared / "out" / "copy.png"));

    // The source went through a conversion, a refused copy and a completed copy; its bytes have to
    // be the same as at the start.
    EXPECT_EQ(checksum(source), before);
    // The run removes its work folder when it is an unprivileged user too, so nothing may be left
    // in the shared temporary folder.
    EXPECT_TRUE(QDir(toQString(shared / "tmp")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

} // namespace
} // namespace quorvelle
