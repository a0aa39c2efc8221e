/*
 * Checks the command lines shown for the steps of a planned file, from single arguments to whole
 * shell lines. Most tests build a plan with planned(), pick a step by its id and pass both to
 * commandsForStep, then compare the commands or their shellLine text. The plans are made in memory
 * and the listed tools are not started here. Outputs appear relative to the folder above the
 * destination, so /photos/Quorvelle Output/a.jpg is shown as "Quorvelle Output/a.jpg".
 */
#include "execution/adapters/CommandPreview.h"

#include "core/plan/PlannedFile.h"
#include "execution/adapters/ExifToolAdapter.h"

#include <gtest/gtest.h>

namespace quorvelle {
namespace {

using CommandPreview::Command;

// A planned file whose steps are the given groups, one per step, each under its own id.
struct Plan {
    PlannedFile file;
    // In the order of the groups passed to planned(), so ids[1] asks for the commands of the
    // second group.
    std::vector<QUuid> ids;
};

// Each inner vector becomes one step that a user would see, although it may hold several execution
// steps, such as a conversion and its encoder. Leaving out the output name leaves the destination
// folder unset as well.
Plan planned(const QString& inputName, std::optional<QString> outputName,
             const std::vector<std::vector<ExecutionStep>>& groups,
             std::optional<ImageFormat> finalFormat = {}) {
    Plan plan;
    plan.file.input.id = QUuid::createUuid();
    plan.file.input.displayName = inputName;
    plan.file.resolvedFileName = outputName;
    if (outputName)
        plan.file.destinationFolder = "/photos/Quorvelle Output";
    // Without a final format the state is still present but its format stays empty, which is how
    // the plans for PDF and audio are built here.
    VirtualFileState final;
    final.format = finalFormat;
    plan.file.finalState = final;
    for (const auto& steps : groups) {
        // The same id goes into the applied actions and the step group, which ties the group to
        // the action it came from. A new id for each group keeps two groups with equal steps
        // apart.
        plan.ids.push_back(QUuid::createUuid());
        plan.file.appliedActionIDs.push_back(plan.ids.back());
        plan.file.stepGroups.push_back({plan.ids.back(), steps});
        // The flat list repeats the steps of all groups in order, so the two views of the plan
        // agree.
        plan.file.steps.insert(plan.file.steps.end(), steps.begin(), steps.end());
    }
    return plan;
}

QStringList shellLines(const QList<Command>& commands) {
    QStringList lines;
    for (const Command& command : commands)
        lines << command.shellLine();
    return lines;
}

ConvertParameters convertTo(OutputImageFormat format) {
    ConvertParameters parameters;
    parameters.format = format;
    return parameters;
}

TEST(CommandPreview, ShellLines) {
    // Letters with accents and the signs - _ . % @ , + need no quotes. A star is quoted in "a*b"
    // but left open in "frame-*.png", so the shell expands only the frames pattern and a star in
    // an ordinary name stays literal.
    const struct {
        Command command;
        QString expected;
    } cases[] = {
        {{"qpdf",
          {"--object-streams=generate", "--recompress-flate", "--compression-level=9", "Annual report.pdf",
           "Annual report.pdf"}},
         "qpdf --object-streams=generate --recompress-flate --compression-level=9 'Annual report.pdf' "
         "'Annual "
         "report.pdf'"},
        {{"pdftotext", {"-enc", "UTF-8", "-nopgbrk", "-layout", "--", "notes.pdf", "notes.txt"}},
         "pdftotext -enc UTF-8 -nopgbrk -layout -- notes.pdf notes.txt"},
        {{"qpdf", {"--rotate=-90", "scan.pdf", "scan.pdf"}}, "qpdf --rotate=-90 scan.pdf scan.pdf"},
        {{"magick", {"photo-1.jpg", "Café_été.png", "50%", "a@b,c+d"}},
         "magick photo-1.jpg Café_été.png 50% a@b,c+d"},
        {{"magick", {"a>b.png", "“quoted”.png", "", "x y", "tab\there"}},
         "magick 'a>b.png' '“quoted”.png' '' 'x y' 'tab\there'"},
        {{"exiftool", {"it's.jpg"}}, "exiftool 'it'\\''s.jpg'"},
        {{"cjpeg", {"./-dash.jpg"}}, "cjpeg ./-dash.jpg"},
        {{"magick", {"$(rm -rf ~)", "`x`", "a;b", "a*b"}}, "magick '$(rm -rf ~)' '`x`' 'a;b' 'a*b'"},
        // The frames pattern stays open for the shell; the folder part is quoted as usual.
        {{"gifski", {"--output", "My clip.gif", "My clip.frames/frame-*.png"}},
         "gifski --output 'My clip.gif' 'My clip.frames'/frame-*.png"},
        {{"gifski", {"clip.frames/frame-*.png"}}, "gifski clip.frames/frame-*.png"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.command.shellLine(), c.expected) << c.expected.toStdString();
}

TEST(CommandPreview, StepsWithoutToolsOrNotInThePlanShowNothing) {
    // One group with no execution steps: the step belongs to the plan but starts no tool. The
    // second check uses an id the plan has never held, and both must give an empty list.
    const Plan rename = planned("a.jpg", "b.jpg", {{}});
    EXPECT_TRUE(CommandPreview::commandsForStep(rename.ids[0], rename.file).isEmpty());
    EXPECT_TRUE(CommandPreview::commandsForStep(QUuid::createUuid(), rename.file).isEmpty());
}

TEST(CommandPreview, WholeLines) {
    // Goes from a plan straight to its shell lines, taking the first group unless another is
    // named.
    const auto lines = [](const Plan& plan, std::size_t group = 0) {
        return shellLines(CommandPreview::commandsForStep(plan.ids[group], plan.file));
    };
    // The source is shown by its bare name and the result under the output folder, so equal names
    // on both sides still read as two different files.
    EXPECT_EQ(lines(planned("Annual report.pdf", "Annual report.pdf", {{ExecutionStep::compressPDF()}})),
              QStringList{"qpdf --object-streams=generate --recompress-flate --compression-level=9 "
                          "'Annual report.pdf' 'Quorvelle Output/Annual report.pdf'"});
    EXPECT_EQ(
        lines(planned("notes.pdf", "notes.txt", {{ExecutionStep::pdfToText({PDFTextLayout::keepLayout})}})),
        QStringList{"pdftotext -enc UTF-8 -nopgbrk -layout -- notes.pdf 'Quorvelle Output/notes.txt'"});
    // qpdf reads a signed angle as a turn relative to the present rotation: left is -90 and upside
    // down is +180, while default parameters give +90 in the last check below.
    EXPECT_EQ(lines(planned("scan.pdf", "scan.pdf", {{ExecutionStep::rotatePDF({PageRotation::left})}})),
              QStringList{"qpdf --rotate=-90 scan.pdf 'Quorvelle Output/scan.pdf'"});
    // Without a planned name the input's own name in the default output folder stands for the output.
    EXPECT_EQ(
        lines(planned("scan.pdf", std::nullopt, {{ExecutionStep::rotatePDF({PageRotation::upsideDown})}})),
        QStringList{"qpdf --rotate=+180 scan.pdf 'Quorvelle Output/scan.pdf'"});
    // A name that starts with "-" can never be read as an option.
    EXPECT_EQ(lines(planned("-rf.pdf", "-rf.pdf", {{ExecutionStep::rotatePDF({})}})),
              QStringList{"qpdf --rotate=+90 ./-rf.pdf 'Quorvelle Output/-rf.pdf'"});
}

TEST(CommandPreview, ConvertToJPEGShowsMagickThenCjpeg) {
    ConvertParameters jpeg = convertTo(OutputImageFormat::jpeg);
    // The fraction becomes cjpeg's whole number, 0.8 giving 80. Full colour is shown as "-sample
    // 1x1", which keeps the colour channels at full resolution.
    jpeg.jpegQuality = 0.8;
    jpeg.jpegFullColor = true;
    const Plan plan =
        planned("photo one.png", "photo one.jpg",
                {{ExecutionStep::convert(jpeg), ExecutionStep::encodeJPEG(jpeg)}}, ImageFormat::jpeg);
    const QList<Command> commands = CommandPreview::commandsForStep(plan.ids[0], plan.file);
    // Two execution steps in one group give two commands under a single id. The assertion protects
    // the indexing that follows.
    ASSERT_EQ(commands.size(), 2);
    EXPECT_EQ(commands[0].executable, "magick");
    EXPECT_EQ(commands[0].arguments.first(), "photo one.png");
    // The second line reads what the first wrote; only the second writes the result's name.
    EXPECT_EQ(commands[0].arguments.last(), "Quorvelle Output/photo one-prepared.jpg");
    EXPECT_FALSE(commands[0].shellLine().contains("QuorvellePreview"));
    EXPECT_EQ(commands[1],
              (Command{"cjpeg",
                       {"-quality", "80", "-sample", "1x1", "-progressive", "-outfile",
                        "Quorvelle Output/photo one.jpg", "Quorvelle Output/photo one-prepared.jpg"}}));

    // Reuses the parameters with quality still at 0.8. Without full colour the -sample option
    // disappears altogether, and turning progressive off replaces -progressive with -baseline.
    jpeg.jpegFullColor = false;
    jpeg.jpegProgressive = false;
    const Plan baseline =
        planned("a.png", "a.jpg", {{ExecutionStep::convert(jpeg), ExecutionStep::encodeJPEG(jpeg)}},
                ImageFormat::jpeg);
    EXPECT_EQ(CommandPreview::commandsForStep(baseline.ids[0], baseline.file)[1].arguments,
              (QStringList{"-quality", "80", "-baseline", "-outfile", "Quorvelle Output/a.jpg",
                           "Quorvelle Output/a-prepared.jpg"}));
}

TEST(CommandPreview, ArgumentsByOperation) {
    OptimizeParameters optimize;
    // Maximum effort is shown as oxipng's "-o 4", and no interlacing as "-i 0".
    optimize.pngEffort = CompressionEffort::maximum;
    optimize.pngInterlace = PNGInterlace::none;
    // The GIF case uses values that the shown commands adjust: a frame rate of 0 becomes fps=1, a
    // long side of 1001 becomes 1000, and the encoder's 0.855, 60 and 10 become quality 86, 50
    // frames per second and width 32. The file: prefix makes ffmpeg take "-a.wav" as a file name
    // and not as an option. The JPEG XL decode shows a.png even though the planned result is
    // a.jpg, because djxl writes the intermediate picture.
    const struct {
        const char* label;
        std::vector<ExecutionStep> steps;
        QString input, output;
        QList<Command> expected;
    } cases[] = {
        {"JPEG XL decode",
         {ExecutionStep::decodeJXL()},
         "a.jxl",
         "a.jpg",
         {{"djxl", {"--quiet", "a.jxl", "Quorvelle Output/a.png"}}}},
        {"PNG optimization",
         {ExecutionStep::optimizePNG(optimize)},
         "a.png",
         "a.png",
         {{"oxipng", {"-o", "4", "--strip", "none", "-i", "0", "Quorvelle Output/a.png"}}}},
        {"animated GIF",
         {ExecutionStep::convertVideo([] {
              ConvertVideoParameters gif;
              gif.preset = VideoPreset::gif;
              gif.gifFrameRate = 0;
              gif.gifLongSide = 1001;
              return gif;
          }()),
          ExecutionStep::encodeGIF({0.855, 60, 10})},
         "my clip.mov",
         "my clip.gif",
         {{"ffmpeg",
           {"-hide_banner",
            "-nostdin",
            "-n",
            "-loglevel",
            "error",
            "-protocol_whitelist",
            "file",
            "-i",
            "file:my clip.mov",
            "-progress",
            "pipe:1",
            "-nostats",
            "-map",
            "0:v:0",
            "-an",
            "-vf",
            "fps=1,scale='min(iw,1000)':'min(ih,1000)':force_original_aspect_ratio=decrease:force_divisible_"
            "by=2"
            ":flags=lanczos",
            "-c:v",
            "png",
            "-pix_fmt",
            "rgb24",
            "-f",
            "image2",
            "file:Quorvelle Output/frame-%06d.png"}},
          {"gifski",
           {"--quiet", "--fps", "50", "--quality", "86", "--width", "32", "--output",
            "Quorvelle Output/my clip.gif", "Quorvelle Output/frame-*.png"}}}},
        {"audio",
         {ExecutionStep::convertAudio({AudioFormat::opus, AudioQuality::high})},
         "-a.wav",
         "-a.opus",
         {{"ffmpeg", {"-hide_banner", "-nostdin",
                      "-n",           "-loglevel",
                      "error",        "-protocol_whitelist",
                      "file",         "-i",
                      "file:-a.wav",  "-progress",
                      "pipe:1",       "-nostats",
                      "-map",         "0:a:0",
                      "-vn",          "-c:a",
                      "libopus",      "-b:a",
                      "160k",         "file:Quorvelle Output/-a.opus"}}}},
    };
    for (const auto& c : cases) {
        // All steps of a case go into one group, so ids[0] returns every command the case expects.
        const Plan plan = planned(c.input, c.output, {c.steps});
        EXPECT_EQ(CommandPreview::commandsForStep(plan.ids[0], plan.file), c.expected) << c.label;
    }

    // Index 2 is the animated GIF case, so a case inserted before it would need this number
    // changed. Here the text is checked as well: the folder is quoted while the star stays outside
    // the quotes.
    const Plan gif = planned("my clip.mov", "my clip.gif", {cases[2].steps});
    EXPECT_EQ(shellLines(CommandPreview::commandsForStep(gif.ids[0], gif.file)).last(),
              "gifski --quiet --fps 50 --quality 86 --width 32 --output 'Quorvelle Output/my clip.gif' "
              "'Quorvelle Output'/frame-*.png");
}

// The lines name the programs a run starts, as the tools in use are named; a full path is quoted.
TEST(CommandPreview, TheProgramsAreNamedAsTheToolsInUse) {
    // A tool can have more than one program. JPEG XL lists its encoder first and its decoder
    // second, and the decoding step below must pick djxl from that pair.
    const CommandPreview::ProgramNames names{
        {ToolID::imageMagick, {"convert-im6.q16"}},
        {ToolID::mozJPEG, {"/home/ada/My Tools/cjpeg"}},
        {ToolID::jpegXL, {"/opt/jxl/cjxl", "/opt/jxl/djxl"}},
    };
    const ConvertParameters jpeg = convertTo(OutputImageFormat::jpeg);
    const Plan convert =
        planned("a.png", "a.jpg", {{ExecutionStep::convert(jpeg), ExecutionStep::encodeJPEG(jpeg)}},
                ImageFormat::jpeg);
    const QList<Command> commands = CommandPreview::commandsForStep(convert.ids[0], convert.file, names);
    ASSERT_EQ(commands.size(), 2);
    EXPECT_EQ(commands[0].executable, "convert-im6.q16");
    EXPECT_TRUE(commands[0].shellLine().startsWith("convert-im6.q16 a.png "))
        << commands[0].shellLine().toStdString();
    EXPECT_EQ(commands[1].executable, "/home/ada/My Tools/cjpeg");
    // The path has a space, so the line must begin with the whole path in quotes, while the
    // executable field above keeps it unquoted.
    EXPECT_TRUE(commands[1].shellLine().startsWith("'/home/ada/My Tools/cjpeg' -quality "))
        << commands[1].shellLine().toStdString();

    const Plan decode = planned("a.jxl", "a.png", {{ExecutionStep::decodeJXL()}});
    // value(0) gives a default Command when the list is empty, so a missing command fails the
    // comparison instead of indexing past the end.
    EXPECT_EQ(CommandPreview::commandsForStep(decode.ids[0], decode.file, names).value(0).executable,
              "/opt/jxl/djxl");
    // A tool not in use is named by the catalog.
    EXPECT_EQ(CommandPreview::commandsForStep(decode.ids[0], decode.file).value(0).executable, "djxl");
}

TEST(CommandPreview, JPEGXLConversionShowsCjxlOnTheFilesOwnNames) {
    const ConvertParameters jxl = convertTo(OutputImageFormat::jxl);
    // The first entry is lossless: it is shown as "-d 0" and its quality of 0.5 has no effect. The
    // others turn the fraction into -q, 0.9 giving 90. Fast, balanced and maximum effort become 3,
    // 7 and 9.
    const std::pair<JPEGXLEncoding, QStringList> encodings[] = {
        {{0.5, true, CompressionEffort::fast},
         {"-d", "0", "-e", "3", "--quiet", "Quorvelle Output/a-prepared.png", "Quorvelle Output/a.jxl"}},
        {{0.9, false, CompressionEffort::maximum},
         {"-q", "90", "-e", "9", "--quiet", "Quorvelle Output/a-prepared.png", "Quorvelle Output/a.jxl"}},
        // cjxl refuses qualities below 5, so the run raises them; the preview must show what runs.
        {{0.02, false, CompressionEffort::balanced},
         {"-q", "5", "-e", "7", "--quiet", "Quorvelle Output/a-prepared.png", "Quorvelle Output/a.jxl"}},
    };
    for (const auto& [encoding, arguments] : encodings) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const Plan plan =
            planned("a.png", "a.jxl", {{ExecutionStep::convert(jxl), ExecutionStep::encodeJXL(encoding)}},
                    ImageFormat::jxl);
        const QList<Command> commands = CommandPreview::commandsForStep(plan.ids[0], plan.file);
        ASSERT_EQ(commands.size(), 2);
        EXPECT_EQ(commands[0].executable, "magick");
        // Compares the program and its full argument list. cjxl must read the "-prepared.png"
        // file, the intermediate picture, and write the planned name.
        EXPECT_EQ(commands[1], (Command{"cjxl", arguments}));
    }
}

TEST(CommandPreview, ToolsThatRewriteTheOutputInPlaceNameIt) {
    StripMetadataParameters strip;
    OptimizeParameters optimize;
    // The two steps are separate groups, so each is asked for under its own id and must show
    // exactly one command.
    const Plan plan =
        planned("in.jpg", "out.jpg",
                {{ExecutionStep::stripMetadata(strip, true)}, {ExecutionStep::optimizeJPEG(optimize)}},
                ImageFormat::jpeg);
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i == 0 ? "strip metadata" : "optimize");
        const QList<Command> commands = CommandPreview::commandsForStep(plan.ids[i], plan.file);
        ASSERT_EQ(commands.size(), 1);
        EXPECT_EQ(commands[0].executable, i == 0 ? "exiftool" : "jpegoptim");
        // Both tools change the file they are given, so the line names the output. Naming in.jpg
        // would suggest that the user's source is rewritten.
        EXPECT_EQ(commands[0].arguments.last(), "Quorvelle Output/out.jpg");
        EXPECT_FALSE(commands[0].arguments.contains("in.jpg"));
    }
}

// The strip names a TIFF's own directory tags when the file is a TIFF as the strip reaches it.
TEST(CommandPreview, AStripShowsTheTIFFTagsWhenTheFileIsATIFFThen) {
    const StripMetadataParameters clean = StripMetadataParameters::privacyClean();
    const ExecutionStep strip = ExecutionStep::stripMetadata(clean, true);
    const ExecutionStep toTIFF = ExecutionStep::convert(convertTo(OutputImageFormat::tiff));
    const ExecutionStep toPNG = ExecutionStep::convert(convertTo(OutputImageFormat::png));
    struct Case {
        const char* name;
        // The format the file has before any step, which decides the result only where no
        // conversion comes ahead of the strip.
        ImageFormat source;
        std::vector<std::vector<ExecutionStep>> groups;
        bool namesTIFFTags;
    };
    // What counts is the format at the moment of the strip. A JPEG converted to TIFF earlier gets
    // the tags and a TIFF converted to PNG earlier does not; a conversion that comes later makes
    // no difference.
    const std::vector<Case> cases = {
        {"TIFF source", ImageFormat::tiff, {{strip}}, true},
        {"JPEG source", ImageFormat::jpeg, {{strip}}, false},
        {"converted to TIFF first", ImageFormat::jpeg, {{toTIFF}, {strip}}, true},
        {"converted from TIFF first", ImageFormat::tiff, {{toPNG}, {strip}}, false},
        {"converted to TIFF after", ImageFormat::jpeg, {{strip}, {toTIFF}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Plan plan = planned("in", "out", c.groups);
        // planned() doesn't set a file kind, so the source format has to be filled in before the
        // commands are asked for.
        plan.file.input.fileKind = FileKind::image(c.source);
        // The strip is either the first group or the second. Comparing the first group's only step
        // with it finds the right id for both orders.
        const std::size_t stripGroup = c.groups.front().front() == strip ? 0 : 1;
        const QList<Command> commands = CommandPreview::commandsForStep(plan.ids[stripGroup], plan.file);
        ASSERT_EQ(commands.size(), 1);
        // The expected arguments come from the ExifTool adapter itself, so the preview has to
        // match its option list for the same inputs, with the TIFF format passed only where the
        // tags are due.
        EXPECT_EQ(commands[0].arguments,
                  (exifToolStripInvocation(QString(), "Quorvelle Output/out", clean, true,
                                           c.namesTIFFTags ? std::optional(ImageFormat::tiff) : std::nullopt)
                       .arguments));
        // Looks for one literal tag as well, so the test does not rest only on comparing the
        // adapter's output with itself.
        EXPECT_EQ(commands[0].arguments.contains("-IFD0:DocumentName="), c.namesTIFFTags);
    }
}

TEST(CommandPreview, SharedImageMagickCall) {
    const ResizeParameters resize;
    const ConvertParameters webp = convertTo(OutputImageFormat::webp);
    // A resize directly followed by a conversion, each in its own group. Both ids must report the
    // shared call, whichever of the two steps is asked about.
    const Plan merged =
        planned("a.png", "a.webp", {{ExecutionStep::resize(resize)}, {ExecutionStep::convert(webp)}},
                ImageFormat::webp);
    EXPECT_TRUE(CommandPreview::sharesImageMagickCall(merged.ids[0], merged.file));
    EXPECT_TRUE(CommandPreview::sharesImageMagickCall(merged.ids[1], merged.file));
    // Each step still shows a magick call of its own.
    EXPECT_EQ(CommandPreview::commandsForStep(merged.ids[0], merged.file).size(), 1);

    // A lone resize has no neighbour to share a call with.
    const Plan alone = planned("a.png", "a.png", {{ExecutionStep::resize(resize)}}, ImageFormat::png);
    EXPECT_FALSE(CommandPreview::sharesImageMagickCall(alone.ids[0], alone.file));
    // The metadata strip runs exiftool, not ImageMagick, so the resize after it does not make it
    // part of a shared call. An id from outside the plan must also answer false.
    const Plan other = planned("a.jpg", "a.jpg",
                               {{ExecutionStep::stripMetadata({}, false)}, {ExecutionStep::resize(resize)}},
                               ImageFormat::jpeg);
    EXPECT_FALSE(CommandPreview::sharesImageMagickCall(other.ids[0], other.file));
    EXPECT_FALSE(CommandPreview::sharesImageMagickCall(QUuid::createUuid(), other.file));
}

} // namespace
} // namespace quorvelle
