/*
 * Turns a compiled-in list of recipe entries into Recipe values with fixed ids, and answers
 * lookups on them. Small helper functions fill in the settings of one step kind and encode them;
 * recipeEntries() combines their results into rows, and table() builds the groups, the flat list
 * and the icon map from those rows in a single pass. The public functions are thin reads of that
 * one shared table, which the first call to reach it builds. Ids come from the number in each row
 * and not from its place in the list, so rows can move without changing identity.
 */
#include "recipes/BuiltInRecipes.h"

#include "core/steps/CompressPDFParameters.h"
#include "core/steps/ConvertAudioParameters.h"
#include "core/steps/ConvertParameters.h"
#include "core/steps/ConvertVideoParameters.h"
#include "core/steps/OptimizeParameters.h"
#include "core/steps/PDFToTextParameters.h"
#include "core/steps/RenameParameters.h"
#include "core/steps/ResizeParameters.h"
#include "core/steps/RotatePagesParameters.h"
#include "core/steps/StripMetadataParameters.h"
#include "core/text/JsonValues.h"

#include <QTimeZone>
#include <map>

namespace quorvelle::BuiltInRecipes {
namespace {

// One step before it has an id. The suffix is joined to the common action prefix in table(), so
// "rename" becomes "com.harvik.quorvelle.action.rename".
struct StepEntry {
    const char* kindSuffix;
    std::optional<QByteArray> data; // nothing when the kind's encoder failed
};

// One row of the list. The number is the Recipe's identity, since both its id and its steps' ids
// are made from it: it must be unique, and changing it makes a different Recipe.
struct RecipeEntry {
    StepFamily family;
    int number;
    const char* name;
    const char* description;
    const char* icon;
    std::vector<StepEntry> steps;
};

// The text must be a well-formed UUID, because the parsed result is dereferenced without a check.
// The callers below meet this by filling fixed templates with digits only.
QUuid fixedUuid(const QString& text) {
    return *uuidFromText(text);
}

// The number is padded to two decimal digits to complete the last group of twelve: 7 gives an id
// ending in 000000000007. Numbers from 1 to 99 keep that length.
QUuid recipeID(int number) {
    return fixedUuid(
        QStringLiteral("9DF9A0A4-32F5-4E44-9E41-0000000000%1").arg(number, 2, 10, QLatin1Char('0')));
}

// The last group is nine zeros, the recipe number in two digits and the position in one: recipe 4,
// position 3 ends in 000000000043. A position must therefore stay a single digit, which limits a
// built-in to nine steps.
QUuid stepID(int number, int position) {
    return fixedUuid(QStringLiteral("B0170000-0000-4000-8000-000000000%1%2")
                         .arg(number, 2, 10, QLatin1Char('0'))
                         .arg(position));
}

// Gives width and height the same limit, so portrait and landscape pictures are treated alike. The
// percentage is stored as well, although the mode chosen here is the one that fits within a box.
StepEntry resize(std::int64_t side) {
    ResizeParameters parameters;
    parameters.mode = ResizeMode::fitWithin;
    parameters.width = side;
    parameters.height = side;
    parameters.percentage = 50;
    parameters.neverUpscale = true;
    return {"resize-image", parameters.encodedData()};
}

// The convert step kind's own defaults, spelled out so that a change there does not change a built-in.
StepEntry convert(OutputImageFormat format) {
    // The settings of every format are filled in, not just those of the chosen one, so a WebP step
    // also carries JPEG, AVIF and TIFF values in its encoded data.
    ConvertParameters parameters;
    parameters.format = format;
    parameters.jpegQuality = 0.75;
    parameters.jpegProgressive = true;
    parameters.jpegBackground = FlattenBackground::white;
    parameters.jpegFullColor = false;
    parameters.pngEffort = CompressionEffort::balanced;
    parameters.webpQuality = 0.75;
    parameters.webpLossless = false;
    parameters.webpEffort = CompressionEffort::balanced;
    parameters.avifQuality = 0.5;
    parameters.avifEffort = CompressionEffort::balanced;
    parameters.avifFullColor = false;
    parameters.jxlQuality = 0.75;
    parameters.jxlLossless = false;
    parameters.jxlEffort = CompressionEffort::balanced;
    parameters.heicQuality = 0.8;
    parameters.heicFullColor = false;
    parameters.tiffCompression = TIFFCompressionOption::lzw;
    return {"convert-image", parameters.encodedData()};
}

// Takes its settings from the shared privacyClean() preset, so unlike convert() it follows a
// change made there.
StepEntry privacyClean() {
    return {"strip-metadata", StripMetadataParameters::privacyClean().encodedData()};
}

// The JPEG quality limit is written into the data along with the lossless mode, so the stored
// settings are complete for both.
StepEntry optimizeLossless() {
    OptimizeParameters parameters;
    parameters.mode = OptimizeMode::lossless;
    parameters.jpegMaxQuality = 82;
    parameters.jpegProgressive = false;
    parameters.pngEffort = CompressionEffort::balanced;
    parameters.pngInterlace = PNGInterlace::preserve;
    return {"optimize-image", parameters.encodedData()};
}

// Start 1, padding 3 and the prefix "photo-" give the photo-001, photo-002 that the Recipe's
// description promises; change them together. The fields of the other rename operations are filled
// with neutral values.
StepEntry numberInOrder() {
    RenameParameters parameters;
    parameters.operation = RenameOperation::sequence;
    parameters.sequenceStart = 1;
    parameters.sequencePadding = 3;
    parameters.sequencePrefix = QStringLiteral("photo-");
    parameters.sequenceSuffix = QString();
    parameters.caseStyle = CaseStyle::lowercase;
    parameters.customPattern = QStringLiteral("{name}");
    parameters.findText = parameters.replaceText = parameters.prependText = parameters.appendText = QString();
    return {"rename", parameters.encodedData()};
}

// Uses the default-made parameters, so this built-in changes whenever the defaults of
// CompressPDFParameters do.
StepEntry compressPDF() {
    return {"compress-pdf", CompressPDFParameters{}.encodedData()};
}

StepEntry pdfToText() {
    PDFToTextParameters parameters;
    parameters.layout = PDFTextLayout::readingOrder;
    return {"pdf-to-text", parameters.encodedData()};
}

StepEntry rotateRight() {
    RotatePagesParameters parameters;
    parameters.rotation = PageRotation::right;
    return {"rotate-pages", parameters.encodedData()};
}

// The GIF settings are stored for the MP4 presets too; only the preset and the size limit differ
// between the built-ins that use this.
StepEntry video(VideoPreset preset, VideoMaxSize maxSize) {
    ConvertVideoParameters parameters;
    parameters.preset = preset;
    parameters.maxSize = maxSize;
    parameters.keepAudio = true;
    parameters.gifQuality = 0.9;
    parameters.gifFrameRate = 12;
    parameters.gifLongSide = 640;
    return {"convert-video", parameters.encodedData()};
}

// The three audio formats share one quality setting, WAV included.
StepEntry audio(AudioFormat format) {
    ConvertAudioParameters parameters;
    parameters.format = format;
    parameters.quality = AudioQuality::standard;
    return {"convert-audio", parameters.encodedData()};
}

// The order of the rows is the order of the groups and of the Recipes in them. Rows of one family
// must stay next to each other, because table() compares a row only with the last group: an image
// row after the PDF rows would open a second images group. The numbers need not ascend; the image
// rows run 1, 2, 6, 5, 4, 3.
std::vector<RecipeEntry> recipeEntries() {
    using F = StepFamily;
    return {
        {F::images,
         1,
         "Web Images",
         "Smaller WebP files, at most 1600 px, ready for a website.",
         "globe",
         {resize(1600), convert(OutputImageFormat::webp)}},
        {F::images,
         2,
         "Email-Ready",
         "Small JPEGs, at most 1200 px, that attach easily.",
         "envelope",
         {resize(1200), convert(OutputImageFormat::jpeg)}},
        {F::images,
         6,
         "Convert to JPEG",
         "Turns HEIC, AVIF, JPEG XL, PNG, and WebP into JPEG at full size.",
         "photo",
         {convert(OutputImageFormat::jpeg)}},
        {F::images,
         5,
         "Remove Location",
         "Removes GPS location and camera details. The picture itself is unchanged.",
         "location.slash",
         {privacyClean()}},
        {F::images,
         4,
         "Private Web Images",
         "Web-ready JPEGs with location and camera details removed.",
         "lock.shield",
         {resize(1600), convert(OutputImageFormat::jpeg), privacyClean(), optimizeLossless()}},
        {F::images,
         3,
         "Number in Order",
         "Renames to photo-001, photo-002, and so on.",
         "number",
         {numberInOrder()}},
        {F::pdf,
         7,
         "Smaller PDF",
         "Same pages, smaller file. Nothing is lost.",
         "arrow.down.doc",
         {compressPDF()}},
        {F::pdf, 8, "PDF to Text", "The words, as a plain text file.", "doc.plaintext", {pdfToText()}},
        {F::pdf,
         9,
         "Rotate Pages Right",
         "Turns every page a quarter turn to the right.",
         "rotate.right",
         {rotateRight()}},
        {F::video,
         10,
         "MP4 for Web",
         "Plays everywhere. Looks like the original.",
         "film",
         {video(VideoPreset::webMP4, VideoMaxSize::original)}},
        {F::video,
         11,
         "Smaller MP4",
         "720p and a smaller file, for sending.",
         "arrow.down.right.and.arrow.up.left",
         {video(VideoPreset::smallerMP4, VideoMaxSize::hd)}},
        // The sound of a video through the audio step, not the video step's audio-only preset.
        {F::video, 12, "Video to MP3", "Keeps only the sound.", "music.note", {audio(AudioFormat::mp3)}},
        {F::video,
         13,
         "Animated GIF",
         "A silent loop. Best for short clips.",
         "photo.stack",
         {video(VideoPreset::gif, VideoMaxSize::original)}},
        {F::audio,
         14,
         "Convert to MP3",
         "Plays on almost anything.",
         "music.note",
         {audio(AudioFormat::mp3)}},
        {F::audio,
         15,
         "Convert to M4A",
         "The format iPhone and Apple Music use.",
         "music.note.list",
         {audio(AudioFormat::aac)}},
        {F::audio, 16, "Convert to WAV", "Uncompressed, for editing.", "waveform", {audio(AudioFormat::wav)}},
    };
}

// The same Recipes held twice, grouped and flat, so that both accessors can return references
// instead of building a list on each call.
struct Table {
    std::vector<BuiltInRecipeGroup> groups;
    std::vector<Recipe> all;
    std::map<QUuid, QString> icons;
};

// A function-local static is initialised once, even when several threads make the first call
// together, and is not changed afterwards. References handed out by groups() and all() therefore
// stay valid until the program's statics are destroyed.
const Table& table() {
    static const Table built = [] {
        Table table;
        for (const RecipeEntry& entry : recipeEntries()) {
            Recipe recipe;
            recipe.id = recipeID(entry.number);
            recipe.name = QString::fromUtf8(entry.name);
            recipe.summary = QString::fromUtf8(entry.description);
            recipe.createdAt = date();
            recipe.updatedAt = date();
            // Positions start again at 1 for each Recipe; the recipe number in stepID() keeps the
            // ids of different Recipes apart.
            int position = 1;
            // A step whose settings failed to encode is still added, with empty parameter data, so
            // the Recipe keeps its number of steps and the later steps keep their ids.
            for (const StepEntry& step : entry.steps)
                recipe.pipeline.actions.push_back(
                    {stepID(entry.number, position++),
                     QStringLiteral("com.harvik.quorvelle.action.") + QLatin1String(step.kindSuffix), true, 1,
                     step.data.value_or(QByteArray())});
            // Starts a group for the first row and whenever the family changes; back() is read
            // only once the list is known not to be empty.
            if (table.groups.empty() || table.groups.back().family != entry.family)
                table.groups.push_back({entry.family, {}});
            table.groups.back().recipes.push_back(recipe);
            table.icons.emplace(recipe.id, QString::fromUtf8(entry.icon));
        }
        // Runs after the groups are complete, so the flat list has exactly their order.
        for (const BuiltInRecipeGroup& group : table.groups)
            table.all.insert(table.all.end(), group.recipes.begin(), group.recipes.end());
        return table;
    }();
    return built;
}

} // namespace

const std::vector<BuiltInRecipeGroup>& groups() {
    return table().groups;
}

const std::vector<Recipe>& all() {
    return table().all;
}

// Compares the ids one by one, which is enough for so short a list, and returns a copy that the
// caller may change without touching the table.
std::optional<Recipe> recipe(const QUuid& id) {
    for (const Recipe& candidate : all())
        if (candidate.id == id)
            return candidate;
    return std::nullopt;
}

bool isBuiltIn(const QUuid& id) {
    return recipe(id).has_value();
}

// The map is filled from the same rows as the Recipes, so an id that recipe() finds has an entry
// here.
QString iconName(const QUuid& id) {
    const auto found = table().icons.find(id);
    return found == table().icons.end() ? QString() : found->second;
}

// A fixed moment rather than the current time, so the built-ins are equal from one run to the
// next. The number is 20454 whole days of 86400 seconds, hence midnight UTC.
QDateTime date() {
    return QDateTime::fromSecsSinceEpoch(1'767'225'600, QTimeZone::utc());
}

} // namespace quorvelle::BuiltInRecipes
