#include "ToolTesting.h"
#include "execution/process/ToolCatalog.h"
#include "state/run/RunReadiness.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <gtest/gtest.h>

namespace quorvelle::test {
namespace {

const QString toolsBin = systemToolFolders().back();

std::shared_ptr<HomebrewManager> noHomebrew() {
    const auto nowhere = QString::fromStdString((makeTempFolder() / "bin/brew").string());
    return HomebrewManager::create(std::make_shared<ProcessRunner>(), freshDefaults(), {nowhere});
}

QString debianOsRelease() {
    const QString path = QString::fromStdString((makeTempFolder() / "os-release").string());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("NAME=\"Debian GNU/Linux\"\nID=debian\n");
    return path;
}

SystemToolSearch searchOf(std::vector<QString> folders) {
    SystemToolSearch search;
    search.folders = std::move(folders);
    search.osReleasePath = debianOsRelease();
    return search;
}

void requireEveryTool() {
    for (const char* tool : {"magick", "exiftool", "jpegoptim", "oxipng", "cjpeg", "qpdf", "pdftotext",
                             "ffmpeg", "cjxl", "gifski"})
        QUORVELLE_REQUIRE_TOOL(tool);
}

// No Homebrew at all: the tools of /usr/bin and install-deps' folder are ready everywhere a tool is
// looked at — display state, install test, the run's executables and versions, the ImageMagick probe.
TEST(ToolStateSystemTools, WithoutHomebrewTheSystemsToolsAreReadyEverywhere) {
    requireEveryTool();
    ToolState state(noHomebrew(), nullptr, searchOf(systemToolFolders()));
    QSignalSpy checked(&state, &ToolState::toolsCheckedChanged);
    EXPECT_FALSE(state.toolsChecked());
    ASSERT_TRUE(refreshed(state));

    EXPECT_FALSE(state.hasHomebrew());
    EXPECT_TRUE(state.toolsChecked());
    EXPECT_EQ(checked.count(), 1);
    EXPECT_TRUE(state.usesSystemTools());
    for (ToolID tool : allToolIDs) {
        SCOPED_TRACE(toRaw(tool).toStdString());
        EXPECT_EQ(state.displayState(tool), ToolDisplayState::ready());
        EXPECT_TRUE(state.isInstalled(tool));
        EXPECT_EQ(state.source(tool), ToolSource::system);
        EXPECT_FALSE(state.offersHomebrewInstall(tool));
        ASSERT_TRUE(state.executableURL(tool).has_value());
        EXPECT_TRUE(state.executableURL(tool)->startsWith(u'/'));
    }
    EXPECT_EQ(state.executableURL(ToolID::imageMagick), "/usr/bin/convert-im6.q16");
    EXPECT_EQ(state.executableURL(ToolID::mozJPEG), toolsBin + "/cjpeg");

    const std::set<ToolID> every(allToolIDs.begin(), allToolIDs.end());
    EXPECT_TRUE(missingTools(state, every).empty());
    const ToolExecutables executables = toolExecutables(state, every);
    EXPECT_EQ(executables.executables.size(), 10u);
    EXPECT_EQ(executables.versions.size(), 10u);
    // ImageMagick 6's convert was probed like any magick.
    ASSERT_TRUE(state.magickCapabilities().has_value());
    EXPECT_TRUE(state.magickCapabilities()->version.startsWith(u'6'));
    EXPECT_TRUE(state.magickCapabilities()->writableFormats.contains(ImageFormat::jpeg));
}

// Only install-deps' folder: its three tools are ready, every other one is missing with no Homebrew to
// install it, and its hint is Debian's command, or the project's page where Debian has no package.
TEST(ToolStateSystemTools, AToolThatIsNowhereShowsHowToGetItOnThisSystem) {
    for (const char* tool : {"oxipng", "cjpeg", "gifski"})
        QUORVELLE_REQUIRE_TOOL(tool);
    ToolState state(noHomebrew(), nullptr, searchOf({toolsBin}));
    ASSERT_TRUE(refreshed(state));

    EXPECT_EQ(state.osRelease().id, "debian");
    for (ToolID tool : {ToolID::oxiPng, ToolID::mozJPEG, ToolID::gifski})
        EXPECT_EQ(state.displayState(tool), ToolDisplayState::ready()) << toRaw(tool).toStdString();
    EXPECT_EQ(state.displayState(ToolID::imageMagick), ToolDisplayState::homebrewMissing());
    EXPECT_FALSE(state.isInstalled(ToolID::imageMagick));
    EXPECT_EQ(state.source(ToolID::imageMagick), std::nullopt);
    EXPECT_FALSE(state.magickCapabilities().has_value());
    EXPECT_EQ(state.systemInstallHint(ToolID::imageMagick).command, "sudo apt install imagemagick");
    EXPECT_EQ(state.systemInstallHint(ToolID::exifTool).command, "sudo apt install libimage-exiftool-perl");
    EXPECT_EQ(state.systemInstallHint(ToolID::mozJPEG).downloadURL, definition(ToolID::mozJPEG).upstreamURL);
    EXPECT_EQ(missingTools(state, {ToolID::gifski, ToolID::qpdf, ToolID::ffmpeg}),
              (std::vector{ToolID::ffmpeg, ToolID::qpdf}));
}

// Homebrew first when its formula is installed; a formula it lacks is stood in for by the system's
// tool, ready, with Install still offered, until Homebrew's own takes over once installed.
TEST(ToolStateSystemTools, HomebrewsFormulaFirstAndTheSystemsToolForTheFormulaeItLacks) {
    requireEveryTool();
    const BrewSandbox sandbox({"qpdf"});
    ToolState state(managerOver(sandbox), nullptr, searchOf(systemToolFolders()));
    ASSERT_TRUE(refreshed(state));
    ASSERT_TRUE(state.hasHomebrew());

    EXPECT_EQ(state.source(ToolID::qpdf), ToolSource::homebrew);
    EXPECT_EQ(state.executableURL(ToolID::qpdf), sandbox.prefix() + "/bin/qpdf");
    EXPECT_FALSE(state.offersHomebrewInstall(ToolID::qpdf));

    EXPECT_EQ(state.source(ToolID::ffmpeg), ToolSource::system);
    EXPECT_EQ(state.executableURL(ToolID::ffmpeg), "/usr/bin/ffmpeg");
    EXPECT_EQ(state.displayState(ToolID::ffmpeg), ToolDisplayState::ready());
    EXPECT_TRUE(state.isInstalled(ToolID::ffmpeg));
    EXPECT_TRUE(state.offersHomebrewInstall(ToolID::ffmpeg));
    // Homebrew's answer still tells what its formula would bring.
    EXPECT_TRUE(state.statuses().at(ToolID::ffmpeg).availableVersion.has_value());

    ASSERT_TRUE(finishes([&](ToolState::Done done) { state.install(ToolID::ffmpeg, std::move(done)); }));

    EXPECT_EQ(state.lastOperationError(), std::nullopt);
    EXPECT_EQ(state.source(ToolID::ffmpeg), ToolSource::homebrew);
    EXPECT_EQ(state.executableURL(ToolID::ffmpeg), sandbox.prefix() + "/bin/ffmpeg");
    EXPECT_FALSE(state.offersHomebrewInstall(ToolID::ffmpeg));
}

} // namespace
} // namespace quorvelle::test
