/*
 * Sends a hand-built plan of thirteen images through ExecutionEngine with real tools and checks
 * both the reported states and the files written. Two source folders hold the same file names and
 * go to separate output folders, one as JPEG and one as WebP, with a JPEG XL file added to the
 * second. One output name is occupied before the run, so exactly that file must fail while the
 * rest complete. The plan's final states serve as the expected format and size when each output is
 * probed afterwards.
 */
#include "core/ExecutionPlan.h"
#include "core/ImageProbe.h"
#include "execution/ExecutionEngine.h"
#include "execution/ProcessRunner.h"
#include "support/Fixtures.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <mutex>

namespace quorvelle {
namespace {

namespace fs = std::filesystem;
using test::toQString;
using Kind = RunFileState::Kind;

// A whole batch of images through the engine with its real per-file run and the real tools.
TEST(BatchRun, ABatchOfImagesRunsEndToEndIntoTheOutputFolders) {
    for (const char* tool : {"magick", "cjpeg", "cjxl", "djxl"})
        QUORVELLE_REQUIRE_TOOL(tool);
    const fs::path root = test::makeTempFolder();
    fs::create_directories(root / "a");
    fs::create_directories(root / "b");

    ExecutionEngine engine;
    engine.runner = std::make_shared<ProcessRunner>();
    engine.toolExecutables = {{ToolID::imageMagick, test::toolPath("magick")},
                              {ToolID::mozJPEG, test::toolPath("cjpeg")},
                              {ToolID::jpegXL, test::toolPath("cjxl")}};
    engine.concurrency = 4;

    ResizeParameters fit;
    // A 64 × 48 source fitted into 32 × 32 is halved to 32 × 24, the size each planned file
    // expects.
    fit.width = 32;
    fit.height = 32;
    ConvertParameters toJPEG;
    toJPEG.format = OutputImageFormat::jpeg;
    ConvertParameters toWebP;
    toWebP.format = OutputImageFormat::webp;

    struct Source {
        fs::path path;
        std::vector<ExecutionStep> steps;
        ImageFormat format;
        PixelSize size;
    };
    // JPEG output takes a separate encoding step after the conversion, while WebP is finished by
    // the conversion itself.
    const std::vector<ExecutionStep> jpegSteps = {ExecutionStep::resize(fit), ExecutionStep::convert(toJPEG),
                                                  ExecutionStep::encodeJPEG(toJPEG)};
    const std::vector<ExecutionStep> webpSteps = {ExecutionStep::resize(fit), ExecutionStep::convert(toWebP)};
    std::vector<Source> sources;
    // The same names in both folders: each goes to its own output folder.
    for (const char* folder : {"a", "b"})
        for (const char* name :
             {"one.png", "two.jpg", "three.tiff", "four.webp", "five.gif", "six [1].png"}) {
            // Names such as "six [1].png" hold a space and brackets, which ImageMagick can read as
            // a pattern, so this also checks that the names arrive literally.
            const fs::path path = test::makeImage(root / folder / name, 64, 48);
            sources.push_back({path, folder == std::string("a") ? jpegSteps : webpSteps,
                               folder == std::string("a") ? ImageFormat::jpeg : ImageFormat::webp,
                               PixelSize{32, 24}});
        }
    // Made from a/one.png, so this has to follow the loop that writes it. It is the one source
    // that needs decoding before the resize.
    const fs::path jxl = root / "b" / "seven.jxl";
    ASSERT_EQ(test::runTool("cjxl", {toQString(root / "a" / "one.png"), toQString(jxl), "--quiet"}).exitCode,
              0);
    sources.push_back({jxl,
                       {ExecutionStep::decodeJXL(), ExecutionStep::resize(fit), ExecutionStep::encodeJXL()},
                       ImageFormat::jxl,
                       PixelSize{32, 24}});

    ExecutionPlan plan;
    for (const Source& source : sources) {
        PlannedFile file;
        file.input = InputFile::initFromURL(source.path);
        file.input.facts.frameCount = 1;
        file.steps = source.steps;
        // States what the steps should produce. The checks after the run compare each probed
        // output with these same values.
        VirtualFileState state;
        state.format = source.format;
        state.pixelSize = source.size;
        file.finalState = state;
        file.resolvedFileName =
            QFile::decodeName(source.path.stem().c_str()) + "." + fileExtension(source.format);
        // Keeps the source folder's name: a/one.png goes to out/a/one.jpg and b/one.png to
        // out/b/one.webp, so equal names do not meet.
        file.destinationFolder = root / "out" / source.path.parent_path().filename();
        plan.files.push_back(file);
    }
    // A file whose name was taken after the preview fails alone.
    fs::create_directories(root / "out" / "a");
    QFile taken(toQString(root / "out" / "a" / "two.jpg"));
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.write("already here");
    taken.close();

    // Up to four files run at once, so the callback takes this lock before it touches the shared
    // map.
    std::mutex lock;
    // Keeps each file's states in the order they were reported, keyed by the input's id, so
    // interleaved files can be checked separately.
    std::map<QUuid, std::vector<Kind>> states;
    const RunSummary summary = engine.run(plan, std::nullopt,
                                          [&](const ExecutionEvent& event) {
                                              std::lock_guard guard(lock);
                                              if (event.kind == ExecutionEvent::Kind::fileState)
                                                  states[event.fileID].push_back(event.state.kind);
                                          },
                                          {});

    // Of the thirteen sources only a/two.jpg fails, which leaves twelve completed: one file's
    // failure must not stop or cancel the others.
    EXPECT_EQ(summary.completed, static_cast<int>(sources.size()) - 1);
    EXPECT_EQ(summary.failed, 1);
    EXPECT_EQ(summary.cancelled, 0);
    for (const PlannedFile& file : plan.files) {
        // A file that reported nothing gets an empty list here, and the size check below then ends
        // the test before front() and [1] are used.
        const std::vector<Kind>& reported = states[file.input.id];
        ASSERT_GE(reported.size(), 3u);
        EXPECT_EQ(reported.front(), Kind::waiting);
        EXPECT_EQ(reported[1], Kind::preparing);
        const fs::path output = *file.destinationPath();
        // The folder is checked along with the name, since only the output in "a" was occupied
        // beforehand.
        if (file.resolvedFileName == "two.jpg" && output.parent_path().filename() == "a") {
            EXPECT_EQ(reported.back(), Kind::failed);
            continue;
        }
        EXPECT_EQ(reported.back(), Kind::completed) << output;
        // Reads the written file itself, so a wrong format behind the right extension would be
        // noticed.
        const auto probe = probeImage(output);
        ASSERT_TRUE(probe) << output;
        EXPECT_EQ(probe->format, file.finalState->format) << output;
        EXPECT_EQ(probe->pixelSize, file.finalState->pixelSize) << output;
    }
    QFile kept(toQString(root / "out" / "a" / "two.jpg"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // The failed file must leave the earlier content as it was, neither overwritten nor truncated.
    EXPECT_EQ(kept.readAll(), "already here");
    // Hidden entries are listed too, so a working file left behind under a dotted name that
    // matches the pattern would also show.
    EXPECT_TRUE(QDir(QDir::tempPath()).entryList({"Quorvelle-*"}, QDir::AllEntries | QDir::Hidden).isEmpty());
}

} // namespace
} // namespace quorvelle
