#include "execution/adapters/ExifToolAdapter.h"

#include "core/steps/MetadataCategory.h"
#include "core/steps/ToolID.h"
#include "core/text/Graphemes.h"
#include "execution/adapters/ErrorPhrases.h"
#include "execution/diagnostics/DiagnosticRedaction.h"

#include <QStringTokenizer>
#include <array>

namespace quorvelle {

namespace {

constexpr qsizetype longestErrorLine = 160;

// ExifTool's own first "Error: …" line, without the " - <file>" it appends, redacted and shortened;
// empty when there is none.
QString exifToolErrorLine(const QString& output) {
    static const QLatin1String prefix("Error: ");
    for (QStringView line : QStringTokenizer(output, u'\n')) {
        line = line.trimmed();
        if (!line.startsWith(prefix))
            continue;
        QString message = line.mid(prefix.size()).toString();
        // The file is named by its absolute path, which may itself hold " - ".
        if (const qsizetype file = message.indexOf(QLatin1String(" - /")); file >= 0)
            message.truncate(file);
        message = redactForDiagnostics(message.trimmed());
        if (graphemeCount(message) > longestErrorLine)
            message = leftGraphemes(message, longestErrorLine - 1).trimmed() + QStringLiteral("…");
        return message;
    }
    return {};
}

const QStringList cameraTags = {"-EXIF:Make=",      "-EXIF:Model=",        "-EXIF:LensMake=",
                                "-EXIF:LensModel=", "-EXIF:SerialNumber=", "-EXIF:LensSerialNumber=",
                                "-EXIF:Software=",  "-MakerNotes:all="};
const QStringList descriptiveTags = {
    "-XMP-dc:all=",   "-IPTC:all=",       "-EXIF:ImageDescription=", "-EXIF:UserComment=",
    "-EXIF:XPTitle=", "-EXIF:XPComment=", "-EXIF:XPKeywords="};
const QStringList editingHistoryTags = {"-XMP-xmpMM:all=", "-Photoshop:all="};
const QStringList thumbnailTags = {"-ThumbnailImage=", "-PreviewImage="};
const QStringList copyrightKept = {"-EXIF:Copyright", "-XMP-dc:Rights", "-IPTC:CopyrightNotice"};
const QStringList datesKept = {"-EXIF:DateTimeOriginal", "-EXIF:CreateDate", "-EXIF:ModifyDate"};

// "-all=" cannot delete a TIFF's main image directory, so its removable tags survive unless named.
// What the image needs to be read (size, samples, strips, compression, resolution, colour
// description, page number) is not listed.
struct DirectoryTag {
    const char* argument;
    MetadataCategory category;
};
constexpr std::array<DirectoryTag, 18> tiffDirectoryTags = {{
    {"-IFD0:Make=", MetadataCategory::camera},
    {"-IFD0:Model=", MetadataCategory::camera},
    {"-IFD0:Software=", MetadataCategory::camera},
    {"-IFD0:HostComputer=", MetadataCategory::camera},
    {"-IFD0:DocumentName=", MetadataCategory::descriptive},
    {"-IFD0:ImageDescription=", MetadataCategory::descriptive},
    {"-IFD0:PageName=", MetadataCategory::descriptive},
    {"-IFD0:Artist=", MetadataCategory::descriptive},
    {"-IFD0:XPTitle=", MetadataCategory::descriptive},
    {"-IFD0:XPComment=", MetadataCategory::descriptive},
    {"-IFD0:XPAuthor=", MetadataCategory::descriptive},
    {"-IFD0:XPKeywords=", MetadataCategory::descriptive},
    {"-IFD0:XPSubject=", MetadataCategory::descriptive},
    {"-IFD0:Rating=", MetadataCategory::descriptive},
    {"-IFD0:RatingPercent=", MetadataCategory::descriptive},
    {"-IFD0:Copyright=", MetadataCategory::copyright},
    {"-IFD0:ModifyDate=", MetadataCategory::dates},
    {"-IFD0:Orientation=", MetadataCategory::orientation},
}};

// The categories the strip removes: with remove-all every one the user did not choose to keep.
bool removesCategory(MetadataCategory category, const StripMetadataParameters& parameters,
                     bool preserveOrientation) {
    if (!parameters.removeAll)
        return (category == MetadataCategory::camera && parameters.removeCamera) ||
               (category == MetadataCategory::descriptive && parameters.removeDescriptive);
    switch (category) {
    case MetadataCategory::copyright:
        return !parameters.preserveCopyright;
    case MetadataCategory::dates:
        return !parameters.preserveEmbeddedDates;
    case MetadataCategory::orientation:
        return !preserveOrientation;
    case MetadataCategory::colorProfile:
        return !parameters.preserveColorProfile;
    default:
        return true;
    }
}

QStringList tiffDirectoryArguments(const StripMetadataParameters& parameters, bool preserveOrientation) {
    QStringList arguments;
    for (const DirectoryTag& tag : tiffDirectoryTags)
        if (removesCategory(tag.category, parameters, preserveOrientation))
            arguments << QString::fromLatin1(tag.argument);
    return arguments;
}

} // namespace

ToolInvocation exifToolStripInvocation(const QString& exifToolExecutable, const QString& filePath,
                                       const StripMetadataParameters& parameters, bool preserveOrientation,
                                       std::optional<ImageFormat> format) {
    const bool tiff = format == ImageFormat::tiff;
    QStringList arguments;
    if (parameters.removeAll) {
        arguments << "-all=";
        if (tiff)
            arguments << tiffDirectoryArguments(parameters, preserveOrientation);
        QStringList kept;
        // The profile is one block: "-icc_profile:all" copies nothing back and the profile is lost
        // with exit status 0, so the tag itself is named.
        if (parameters.preserveColorProfile)
            kept << "-icc_profile";
        if (parameters.preserveCopyright)
            kept << copyrightKept;
        if (parameters.preserveEmbeddedDates)
            kept << datesKept;
        if (preserveOrientation)
            kept << "-Orientation";
        if (!kept.isEmpty())
            arguments << "-tagsfromfile"
                      << "@" << kept;
    } else {
        if (parameters.removeLocation)
            arguments << "-gps:all=";
        if (parameters.removeCamera)
            arguments << cameraTags;
        if (parameters.removeDescriptive)
            arguments << descriptiveTags;
        if (parameters.removeEditingHistory)
            arguments << editingHistoryTags;
        if (parameters.removeThumbnails)
            arguments << thumbnailTags;
        if (tiff)
            arguments << tiffDirectoryArguments(parameters, preserveOrientation);
    }
    arguments << "-overwrite_original" << filePath;

    ToolInvocation invocation;
    invocation.executableURL = exifToolExecutable;
    invocation.arguments = arguments;
    invocation.environment = ToolInvocation::defaultEnvironment();
    return invocation;
}

QString exifToolErrorMessage(std::int32_t exitStatus, const QString& standardError,
                             const QString& additionalOutput) {
    const QString text = (standardError + QLatin1Char('\n') + additionalOutput).toLower();
    const auto has = [&](const char* phrase) { return text.contains(QLatin1String(phrase)); };
    // ExifTool says "File format error" (reading, as -tagsfromfile does) or "Format error in file"
    // (writing) of a file whose type it knows but whose content it cannot follow: a damaged image.
    if (has("file format error") || has("format error in file"))
        return damagedImageSentence();
    // The last is ExifTool's own sentence for a type it cannot write.
    if (has("unknown file type") || has("writing of this type of file is not supported"))
        return QStringLiteral("This format does not support removable metadata.");
    if (has("not writable") || has("permission"))
        return QStringLiteral("The staged file is not writable.");
    if (has("corrupt") || has("bad format"))
        return QStringLiteral("The image metadata could not be parsed. The file may be damaged.");
    const QString ownLine = exifToolErrorLine(standardError + QLatin1Char('\n') + additionalOutput);
    if (!ownLine.isEmpty()) {
        const bool ended = ownLine.endsWith(u'.') || ownLine.endsWith(u'!') || ownLine.endsWith(u'?') ||
                           ownLine.endsWith(u'…');
        return toolReportedSentence(toolDisplayName(ToolID::exifTool), ownLine + (ended ? "" : "."));
    }
    return unexpectedExitSentence(toolDisplayName(ToolID::exifTool), exitStatus);
}

} // namespace quorvelle
