/*
 * Checks the lines that tell the user which tools a step still lacks. toolStatusLines takes a
 * step, a flag for whether tools have been checked, a map of statuses and a function that writes
 * the line for one tool; the tests feed it steps built by the helpers. toolStatusLine is also
 * tested alone, turning one tool and its display state into text, with an optional hint for
 * systems without Homebrew. The inputs are plain values, so no widget or application state is set
 * up.
 */
#include "ui/inspectors/ToolStatusLines.h"

#include "core/steps/ConvertParameters.h"
#include "core/steps/ConvertVideoParameters.h"

#include <gtest/gtest.h>

namespace quorvelle::ui {
namespace {

using Kind = ToolDisplayState::Kind;

// Without data the step carries empty parameters, which is enough for the compress-pdf and
// unknown-kind cases.
ActionInstance step(const char* kind, const QByteArray& data = {}) {
    ActionInstance instance;
    instance.id = QUuid::createUuid();
    instance.definitionID = QStringLiteral("com.harvik.quorvelle.action.") + QLatin1String(kind);
    instance.parameterData = data;
    return instance;
}

QByteArray convertTo(OutputImageFormat format) {
    ConvertParameters p;
    p.format = format;
    return *p.encodedData();
}

QByteArray videoToGIF() {
    ConvertVideoParameters p;
    p.preset = VideoPreset::gif;
    return *p.encodedData();
}

// Gives each ID in allToolIDs an entry, ready if listed and notInstalled otherwise, so an empty
// list yields a full map of missing tools. That differs from an empty map, where no tool has an
// entry at all.
std::map<ToolID, ManagedToolStatus> installed(std::initializer_list<ToolID> tools) {
    std::map<ToolID, ManagedToolStatus> statuses;
    for (ToolID tool : allToolIDs) {
        ManagedToolStatus status;
        status.toolID = tool;
        status.state = std::find(tools.begin(), tools.end(), tool) != tools.end()
                           ? ManagedToolState::ready
                           : ManagedToolState::notInstalled;
        statuses[tool] = status;
    }
    return statuses;
}

TEST(ToolStatusLines, OneLineForEachMissingToolInRawOrder) {
    // Words every tool as not installed, so the cases test which tools are listed and in what
    // order, not the choice of display state.
    const auto notInstalled = [](ToolID tool) {
        return toolStatusLine(tool, ToolDisplayState::notInstalled());
    };
    // JPEG needs ImageMagick and MozJPEG, so with only ImageMagick ready one line remains. WebP
    // needs ImageMagick alone, and a ready MozJPEG does not help it. An empty map gives no lines
    // while checked is false, but counts as missing tools once it is true. An unknown kind needs
    // no tool, so it gives no lines either.
    const struct {
        const char* name;
        ActionInstance instance;
        bool checked;
        std::map<ToolID, ManagedToolStatus> statuses;
        QStringList lines;
    } cases[] = {
        {"before the first refresh",
         step("convert-image", convertTo(OutputImageFormat::jpeg)),
         false,
         {},
         {}},
        {"JPEG, MozJPEG missing",
         step("convert-image", convertTo(OutputImageFormat::jpeg)),
         true,
         installed({ToolID::imageMagick}),
         {"MozJPEG isn't installed yet. Run installs it."}},
        {"JPEG, both missing",
         step("convert-image", convertTo(OutputImageFormat::jpeg)),
         true,
         installed({}),
         {"ImageMagick isn't installed yet. Run installs it.",
          "MozJPEG isn't installed yet. Run installs it."}},
        {"WebP needs ImageMagick only",
         step("convert-image", convertTo(OutputImageFormat::webp)),
         true,
         installed({ToolID::mozJPEG}),
         {"ImageMagick isn't installed yet. Run installs it."}},
        {"no status entry counts as missing",
         step("compress-pdf"),
         true,
         {},
         {"qpdf isn't installed yet. Run installs it."}},
        {"GIF from video: FFmpeg before gifski",
         step("convert-video", videoToGIF()),
         true,
         installed({}),
         {"FFmpeg isn't installed yet. Run installs it.", "gifski isn't installed yet. Run installs it."}},
        {"everything installed",
         step("convert-image", convertTo(OutputImageFormat::jpeg)),
         true,
         installed({ToolID::imageMagick, ToolID::mozJPEG}),
         {}},
        {"unknown kind", step("from-the-future"), true, installed({}), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(toolStatusLines(c.instance, c.checked, c.statuses, notInstalled), c.lines);
    }
}

TEST(ToolStatusLines, TheLineFollowsTheToolsDisplayState) {
    // The reason for a failure and the names that block a removal are not repeated in the line.
    // The last three states share one fallback wording, so even ready reads as not ready here.
    const struct {
        ToolDisplayState state;
        const char* line;
    } cases[] = {
        {ToolDisplayState::homebrewMissing(), "MozJPEG needs Homebrew"},
        {ToolDisplayState::notInstalled(), "MozJPEG isn't installed yet. Run installs it."},
        {ToolDisplayState::installing(), "Installing MozJPEG…"},
        {ToolDisplayState::updating(), "Updating MozJPEG…"},
        {ToolDisplayState::removing(), "Removing MozJPEG…"},
        {ToolDisplayState::failed(QStringLiteral("The download failed.")), "MozJPEG couldn't be set up"},
        {ToolDisplayState::removalBlocked({QStringLiteral("x")}), "MozJPEG isn't ready"},
        {ToolDisplayState::ready(), "MozJPEG isn't ready"},
        {ToolDisplayState::updateAvailable(), "MozJPEG isn't ready"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Some expected lines hold an ellipsis outside ASCII, so the bytes are read as UTF-8;
        // Latin-1 would turn it into three characters.
        EXPECT_EQ(toolStatusLine(ToolID::mozJPEG, c.state), QString::fromUtf8(c.line));
    }
    EXPECT_EQ(toolStatusLine(ToolID::jpegXL, ToolDisplayState::homebrewMissing()),
              QStringLiteral("JPEG XL needs Homebrew"));
    // Without Homebrew on a known system, the line says how that system gets the tool.
    const OsRelease debian{QStringLiteral("debian"), {}};
    EXPECT_EQ(toolStatusLine(ToolID::jpegXL, ToolDisplayState::homebrewMissing(),
                             systemInstallHint(ToolID::jpegXL, debian)),
              QStringLiteral("JPEG XL isn't installed. Install it with sudo apt install libjxl-tools"));
    // A hint need not be an install command: for this tool it gives a place to get it from.
    EXPECT_EQ(toolStatusLine(ToolID::mozJPEG, ToolDisplayState::homebrewMissing(),
                             systemInstallHint(ToolID::mozJPEG, debian)),
              QStringLiteral("MozJPEG isn't installed. Get it from https://github.com/mozilla/mozjpeg"));
    // The hint counts while Homebrew is missing; an installation in progress reads the same with
    // or without it.
    EXPECT_EQ(toolStatusLine(ToolID::mozJPEG, ToolDisplayState::installing(),
                             systemInstallHint(ToolID::mozJPEG, debian)),
              QStringLiteral("Installing MozJPEG…"));
}

} // namespace
} // namespace quorvelle::ui
