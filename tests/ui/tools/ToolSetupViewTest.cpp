/*
 * Exercises the tool setup sheet through its widgets, over real state objects and a sandboxed
 * brew, a folder of system tools, both or neither. A test prepares these, builds a ToolSetupWorld,
 * often refreshes it or publishes a plan, opens a Sheet, then presses buttons and reads labels,
 * badges, the log and the sandbox's record of brew runs. Widgets are found by object name, so
 * those names are a contract with the view. Refreshes and operations end in the event loop, so
 * their results are awaited before they are read. The sandbox's control decides how brew answers
 * from then on.
 */
#include "ui/tools/ToolSetupView.h"

#include "SystemToolFixtures.h"
#include "ToolSetupTesting.h"
#include "core/files/InputFile.h"
#include "core/steps/AnyActionDefinition.h"
#include "core/steps/ConvertImageStep.h"
#include "core/steps/ConvertParameters.h"
#include "core/steps/StripMetadataStep.h"
#include "execution/process/ToolCatalog.h"
#include "state/files/FileProbes.h"
#include "ui/kit/SymbolLabel.h"
#include "ui/tools/StatusBadge.h"
#include "ui/tools/ToolRow.h"
#include "ui/tools/ToolRowContent.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextBlock>
#include <QToolButton>
#include <gtest/gtest.h>
#include <thread>

namespace quorvelle {
namespace {

using namespace std::chrono_literals;
using test::alertButton;
using test::BrewSandbox;
using test::shownAlert;
using test::ToolSetupWorld;

// The sheet under test, shown, over the world's state.
struct Sheet {
    // The view works on the world's state and services, so the world is declared first and
    // outlives the sheet. show() belongs here because isVisible(), on which many helpers rest, is
    // false for the children of a hidden window.
    explicit Sheet(ToolSetupWorld& world) : view(world.sources(), world.services.services()) { view.show(); }

    // findChild gives null for an unknown name or a wrong type, and callers use the result at
    // once, so a name changed in the view must be changed here too.
    template <typename T = QWidget> T* find(const QString& name) { return view.findChild<T*>(name); }
    // Rows are told apart by "toolRow." and the tool's raw value. Widgets inside them, such as
    // "install", have the same name in different rows and so are looked up from the row, not from
    // the view.
    ui::ToolRow* row(ToolID tool) { return find<ui::ToolRow>(QStringLiteral("toolRow.") + toRaw(tool)); }
    QString badge(ToolID tool) { return row(tool)->findChild<ui::StatusBadge*>()->word(); }
    QPushButton* rowButton(ToolID tool, const char* name) {
        return row(tool)->findChild<QPushButton*>(QString::fromLatin1(name));
    }
    // The row's buttons that are shown, left to right.
    QStringList shownButtons(ToolID tool) {
        // A row holds all four buttons in any state and hides those that do not fit, so visibility
        // is what has to be asked. The result holds their texts, ellipsis included, in the order
        // of the names below.
        QStringList shown;
        for (const char* name : {"whyBlocked", "install", "update", "remove"})
            if (rowButton(tool, name)->isVisible())
                shown << rowButton(tool, name)->text();
        return shown;
    }
    // A detail row's value, or none while the row is left out.
    std::optional<QString> detail(ToolID tool, const char* name) {
        auto* value = row(tool)->findChild<QLabel*>(QString::fromLatin1(name));
        // The caption is named after the value, as in "formula" and "formulaLabel". Both must be
        // shown or hidden together, so a row hidden by half fails in whichever test asks for it.
        auto* label = row(tool)->findChild<QLabel*>(QString::fromLatin1(name) + QStringLiteral("Label"));
        EXPECT_EQ(value->isVisible(), label->isVisible()) << name;
        // nullopt means hidden, which is kept apart from a value that is shown but empty.
        return value->isVisible() ? std::optional(value->text()) : std::nullopt;
    }
    QPushButton* button(const char* name) { return find<QPushButton>(QString::fromLatin1(name)); }
    // isVisible() asks the ancestors as well, so a widget inside a collapsed part or a closed
    // sheet counts as not shown.
    bool shows(const char* name) { return find(QString::fromLatin1(name))->isVisible(); }
    QString logText() { return find<QPlainTextEdit>(QStringLiteral("technicalLogText"))->toPlainText(); }
    ui::SymbolLabel* seal() { return find<ui::SymbolLabel>(QStringLiteral("homebrewSeal")); }
    // A row's label, or none while it is hidden.
    std::optional<QString> rowText(ToolID tool, const char* name) {
        // For labels that have no caption to keep in step with, unlike those read by detail().
        auto* label = row(tool)->findChild<QLabel*>(QString::fromLatin1(name));
        return label->isVisible() ? std::optional(label->text()) : std::nullopt;
    }
    // Scrolls the control into view and clicks it with the mouse, as a person would.
    void clickScrolledTo(QWidget* control) {
        // A mouse event needs the control to be in view, while the click() used elsewhere works
        // without the mouse. For a control outside the scrolled content ensureWidgetVisible does
        // nothing, so either kind may be passed.
        find<QScrollArea>(QStringLiteral("toolSetupScroll"))->ensureWidgetVisible(control);
        QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
    }

    ui::ToolSetupView view;
};

// The probe runs right here and its outcome is put into the returned file, which is then ready to
// be planned without waiting for anything.
InputFile queued(const std::filesystem::path& path) {
    InputFile file = InputFile::initFromURL(path);
    return withProbeOutcome(file, probeFile({file.id, file.sourceURL, file.fileKind}));
}

// Parameter version and data come from the same registry entry, so they fit each other. The result
// of the lookup is used unchecked, so kind has to be a registered id.
ActionInstance stepOf(const char* kind) {
    const AnyActionDefinition* entry = AnyActionDefinition::lookup(QString::fromLatin1(kind));
    return {QUuid::createUuid(), entry->id, true, entry->parameterVersion, entry->defaultParameterData()};
}

// Publishes the plan of a JPEG that is stripped (ExifTool) and converted (ImageMagick), or of no file.
bool planNeedingExifToolAndImageMagick(ToolSetupWorld& world, bool withFile = true) {
    std::vector<InputFile> files;
    if (withFile)
        files.push_back(queued(test::makeImage(test::makeTempFolder() / "photo.jpg")));
    // wait() counts only signals that arrive while it runs. This relies on the plan being
    // published from the event loop, after requestRecompute has returned; without one in 30 s the
    // result is false.
    QSignalSpy published(&world.preview, &PreviewState::published);
    world.preview.requestRecompute(OutputPolicy{}, files,
                                   Pipeline{{stepOf(StripMetadataStep::id), stepOf(ConvertImageStep::id)}});
    return published.wait(30000);
}

// Builds a control that makes brew answer one command with the given stdout, stderr or exit
// status. The command may be shortened: "install" is used below to answer "install --formula
// gifski".
QJsonObject respond(const QString& command, const QJsonObject& answer) {
    return {{"respond", QJsonObject{{command, answer}}}};
}

// Counts runs by their first argument, so "upgrade" matches "upgrade --formula qpdf". value(0)
// gives an empty string for a run without arguments instead of reading past the end.
int brewRuns(const BrewSandbox& sandbox, const QString& verb) {
    int count = 0;
    for (const QStringList& arguments : sandbox.argumentLists())
        count += arguments.value(0) == verb;
    return count;
}

TEST(ToolSetupView, WithoutHomebrewEveryToolWaitsForItAndTheSheetPointsToHomebrewsSite) {
    ToolSetupWorld world(nullptr);
    // The steps do need two tools, so the hidden banner below is owed to the missing Homebrew and
    // not to an empty plan.
    ASSERT_TRUE(planNeedingExifToolAndImageMagick(world));
    Sheet sheet(world);

    // Opened before Homebrew was ever looked for: it looks once.
    EXPECT_TRUE(sheet.shows("checkingHomebrew"));
    // Read straight after the constructor, before the event loop has turned: the search that
    // opening started cannot have reported back yet.
    EXPECT_EQ(sheet.find<QLabel>("checkingHomebrew")->text(), QStringLiteral("Checking for Homebrew\u2026"));
    // The warning seal is there during the search already and stays when nothing is found, so it
    // does not flicker between the two.
    EXPECT_EQ(sheet.seal()->symbolName(), QStringLiteral("xmark.seal"));
    EXPECT_EQ(sheet.seal()->tone(), ui::Tone::warning);
    ASSERT_SOON(world.tools.homebrewChecked());

    EXPECT_FALSE(sheet.shows("checkingHomebrew"));
    EXPECT_TRUE(sheet.shows("homebrewNotFound"));
    EXPECT_EQ(
        sheet.find<QLabel>("homebrewNotFound")->text(),
        QStringLiteral("Homebrew wasn't found. Homebrew is the engine behind Quorvelle's tools. It installs "
                       "and updates trusted command-line programs like ImageMagick. Quorvelle never installs "
                       "Homebrew itself."));
    EXPECT_EQ(sheet.seal()->symbolName(), QStringLiteral("xmark.seal"));
    EXPECT_FALSE(sheet.shows("homebrewLocation"));
    EXPECT_FALSE(sheet.shows("homebrewVersion"));
    EXPECT_FALSE(sheet.shows("neededToolsBanner")) << "no banner without Homebrew, whatever the steps need";
    EXPECT_FALSE(sheet.shows("updateAllOutdated"));
    for (ToolID tool : allToolIDs) {
        SCOPED_TRACE(toRaw(tool).toStdString());
        EXPECT_EQ(sheet.badge(tool), QStringLiteral("Homebrew Missing"));
        EXPECT_TRUE(sheet.shownButtons(tool).isEmpty());
        // The formula's name comes from the tool's definition and needs no Homebrew. Version and
        // path describe an installed copy, so their rows are left out.
        EXPECT_EQ(sheet.detail(tool, "formula"), definition(tool).formula);
        EXPECT_FALSE(sheet.detail(tool, "installedVersion"));
        EXPECT_FALSE(sheet.detail(tool, "executable"));
    }

    ASSERT_TRUE(sheet.shows("openHomebrewWebsite"));
    sheet.button("openHomebrewWebsite")->click();
    EXPECT_EQ(world.services.webLinks.opened, QList<QUrl>{QUrl(QStringLiteral("https://brew.sh"))});
    sheet.row(ToolID::ffmpeg)->findChild<QPushButton*>(QStringLiteral("upstreamProject"))->click();
    // The list grows with each link pressed: Homebrew's site is entry 0 and FFmpeg's project page
    // entry 1. value() gives an empty address, and so a plain failure, if the second press opened
    // nothing.
    EXPECT_EQ(world.services.webLinks.opened.value(1), QUrl(definition(ToolID::ffmpeg).upstreamURL));
}

// On a desktop without a browser the links say so, the address selectable to open it elsewhere.
TEST(ToolSetupView, WhereNoBrowserOpensTheLinksSaySoWithTheAddress) {
    ToolSetupWorld world(nullptr);
    // Makes the service report that no browser opened. The address asked for is recorded all the
    // same, which is what the loop reads with back().
    world.services.webLinks.answers = false;
    Sheet sheet(world);
    ASSERT_SOON(world.tools.homebrewChecked());
    const QString upstream = definition(ToolID::ffmpeg).upstreamURL;
    const struct {
        QWidget* link;
        QString address;
    } links[] = {
        {sheet.button("openHomebrewWebsite"), QStringLiteral("https://brew.sh")},
        {sheet.row(ToolID::ffmpeg)->findChild<QPushButton*>(QStringLiteral("upstreamProject")), upstream},
    };
    for (const auto& [link, address] : links) {
        SCOPED_TRACE(address.toStdString());
        // Pressed with the mouse, so the link in FFmpeg's row has to be scrolled into view first.
        sheet.clickScrolledTo(link);
        EXPECT_EQ(world.services.webLinks.opened.back(), QUrl(address));
        QMessageBox* alert = nullptr;
        ASSERT_SOON(alert = test::shownAlert(sheet.view, QStringLiteral("noWebBrowserAlert")));
        EXPECT_EQ(alert->text(), QStringLiteral("No web browser could be opened for %1.").arg(address));
        EXPECT_TRUE(alert->textInteractionFlags() & Qt::TextSelectableByMouse);
        QTest::mouseClick(test::alertButton(*alert, "ok"), Qt::LeftButton);
        // Both links bring an alert of the same object name, so the first must be gone before the
        // next turn looks for its own.
        EXPECT_SOON(!test::shownAlert(sheet.view, QStringLiteral("noWebBrowserAlert")));
    }
}

// Only a copy the distribution's package database lists is the system's; one that someone put in a
// folder of the search says where it was found, and that nothing here updates it.
TEST(ToolSetupView, ACopyNoPackageOwnsSaysWhereItWasFound) {
    QUORVELLE_REQUIRE_SYSTEM_TOOLS({"qpdf", "convert-im6.q16"});
    // The first list goes into a folder as plain copies, the second into one whose tools the
    // package database lists; folders[0] and folders[1] are read in that order below.
    const SystemToolSearch search = test::systemSearchWithCopies({"qpdf"}, {"convert-im6.q16"});
    ToolSetupWorld world(nullptr, {}, search);
    Sheet sheet(world);
    // Waits for the check of the tools and not just for the answer about Homebrew, since the rows
    // need versions and owners.
    ASSERT_SOON(world.tools.toolsChecked());
    const QString found = search.folders[0];
    const QString listed = search.folders[1];

    // The version depends on the computer that runs the test, so it is taken from the state and
    // only the words around it are fixed.
    const std::optional<QString> qpdf = world.tools.statuses().at(ToolID::qpdf).installedVersion;
    ASSERT_TRUE(qpdf);
    EXPECT_EQ(sheet.detail(ToolID::qpdf, "executable"), found + QStringLiteral("/qpdf"));
    EXPECT_EQ(sheet.detail(ToolID::qpdf, "installedVersion"), *qpdf + QStringLiteral(", found in ") + found);
    EXPECT_EQ(sheet.rowText(ToolID::qpdf, "systemOwnership"),
              QStringLiteral("Found in ") + found + QStringLiteral(". Quorvelle doesn't update this copy."));
    EXPECT_EQ(sheet.detail(ToolID::qpdf, "formula"), std::nullopt) << "no package holds it";
    // Without Homebrew there is nothing to install over this copy, and the sheet does not remove
    // what it did not install.
    EXPECT_TRUE(sheet.shownButtons(ToolID::qpdf).isEmpty());

    const std::optional<QString> magick = world.tools.statuses().at(ToolID::imageMagick).installedVersion;
    ASSERT_TRUE(magick);
    EXPECT_EQ(sheet.detail(ToolID::imageMagick, "executable"), listed + QStringLiteral("/convert-im6.q16"));
    EXPECT_EQ(sheet.detail(ToolID::imageMagick, "installedVersion"),
              *magick + QStringLiteral(", from the system"));
    EXPECT_EQ(sheet.rowText(ToolID::imageMagick, "systemOwnership"),
              QStringLiteral("The system's package manager owns this copy and keeps it up to date."));
    // With an owner known, the row is back and holds the name of the system's package.
    EXPECT_EQ(sheet.detail(ToolID::imageMagick, "formula"), QStringLiteral("imagemagick"));
}

TEST(ToolSetupView, WithoutHomebrewTheSystemsToolsAreInUseAndAMissingOneSaysHowToGetIt) {
    // cjpeg is put there to show that a program of the right name is not enough: MozJPEG has to
    // stay "Not Installed" below.
    const QStringList onTheSystem{"convert-im6.q16", "qpdf", "cjpeg"}; // cjpeg: libjpeg-turbo's, refused
    QUORVELLE_REQUIRE_SYSTEM_TOOLS(onTheSystem);
    const SystemToolSearch search = test::systemSearchWith(onTheSystem);
    const QString folder = search.folders.front();
    ToolSetupWorld world(nullptr, {}, search);
    // The plan needs one tool that the search finds, ImageMagick, and one that it does not,
    // ExifTool; the banner at the end rests on this.
    ASSERT_TRUE(planNeedingExifToolAndImageMagick(world));
    Sheet sheet(world);
    ASSERT_SOON(world.tools.toolsChecked());

    EXPECT_EQ(
        sheet.find<QLabel>("homebrewNotFound")->text(),
        QStringLiteral("Homebrew wasn't found. Quorvelle uses the tools installed on this computer, and "
                       "each missing tool below shows how to get it for this system. Quorvelle never "
                       "installs Homebrew itself."));
    EXPECT_EQ(sheet.seal()->symbolName(), QStringLiteral("xmark.seal"));
    EXPECT_TRUE(sheet.shows("selectHomebrew") && sheet.shows("openHomebrewWebsite"))
        << "Homebrew's own way stays";

    const QString owner =
        QStringLiteral("The system's package manager owns this copy and keeps it up to date.");
    const struct {
        ToolID tool;
        const char* badge;
        const char* executable; // in the search's folder; null: none
        // An empty optional stands for a hidden label. In these rows ownership goes with an
        // installed tool, and a missing one has either a command or a download address, not both.
        std::optional<QString> ownership, hintText, command, download;
        std::optional<QString> package; // the distribution's, in place of Homebrew's formula
    } rows[] = {
        {ToolID::imageMagick, "Ready", "convert-im6.q16", owner, {}, {}, {}, "imagemagick"},
        {ToolID::qpdf, "Ready", "qpdf", owner, {}, {}, {}, "qpdf"},
        {ToolID::exifTool,
         "Not Installed",
         nullptr,
         {},
         "Install it with",
         "sudo apt install libimage-exiftool-perl",
         {},
         "libimage-exiftool-perl"},
        {ToolID::mozJPEG,
         "Not Installed",
         nullptr,
         {},
         "Not packaged for this system. Get it from",
         {},
         "https://github.com/mozilla/mozjpeg",
         {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(toRaw(row.tool).toStdString());
        EXPECT_EQ(sheet.badge(row.tool), QString::fromUtf8(row.badge));
        EXPECT_TRUE(sheet.shownButtons(row.tool).isEmpty())
            << "no Install, Update or Remove without Homebrew";
        if (row.executable) {
            const std::optional<QString> version = world.tools.statuses().at(row.tool).installedVersion;
            // What is installed here cannot be known beforehand, so a leading digit has to do: it
            // shows that the number was found and stands without the program's name.
            ASSERT_TRUE(version && version->front().isDigit());
            EXPECT_EQ(sheet.detail(row.tool, "installedVersion"),
                      *version + QStringLiteral(", from the system"));
            EXPECT_EQ(sheet.detail(row.tool, "executable"),
                      folder + u'/' + QString::fromUtf8(row.executable));
        } else {
            EXPECT_FALSE(sheet.detail(row.tool, "installedVersion"));
            EXPECT_FALSE(sheet.detail(row.tool, "executable"));
        }
        EXPECT_EQ(sheet.rowText(row.tool, "systemOwnership"), row.ownership);
        EXPECT_EQ(sheet.rowText(row.tool, "systemInstallText"), row.hintText);
        EXPECT_EQ(sheet.rowText(row.tool, "systemInstallCommand"), row.command);
        // The copy button has no use without a command, so the two have to come and go together.
        EXPECT_EQ(sheet.row(row.tool)->findChild<QPushButton*>("copyInstallCommand")->isVisible(),
                  row.command.has_value());
        auto* download = sheet.row(row.tool)->findChild<QPushButton*>("systemDownload");
        // The button's text is the address itself, so one comparison covers both whether it shows
        // and where it leads.
        EXPECT_EQ(download->isVisible() ? std::optional(download->text()) : std::nullopt, row.download);
        EXPECT_EQ(sheet.detail(row.tool, "formula"), row.package);
        if (row.package) {
            // The caption follows the content: where the distribution's package stands in for the
            // formula, it has to say so.
            EXPECT_EQ(sheet.row(row.tool)->findChild<QLabel*>("formulaLabel")->text(),
                      QStringLiteral("Package"));
        }
    }

    // The command goes to the clipboard as it stands; the project's page opens in the browser.
    sheet.clickScrolledTo(sheet.row(ToolID::exifTool)->findChild<QPushButton*>("copyInstallCommand"));
    EXPECT_EQ(world.services.clipboard.texts, QStringList{"sudo apt install libimage-exiftool-perl"});
    sheet.clickScrolledTo(sheet.row(ToolID::mozJPEG)->findChild<QPushButton*>("systemDownload"));
    EXPECT_EQ(world.services.webLinks.opened, QList<QUrl>{QUrl("https://github.com/mozilla/mozjpeg")});

    // The banner names what the steps still lack and how to get it; nothing installs from here.
    ASSERT_TRUE(sheet.shows("neededToolsBanner"));
    // ImageMagick, the other tool of the plan, is found on the system and therefore not named.
    EXPECT_EQ(
        sheet.find<QLabel>("neededToolsText")->text(),
        QStringLiteral("ExifTool isn't installed. Install it with sudo apt install libimage-exiftool-perl"));
    EXPECT_FALSE(sheet.shows("installNeeded"));
}

// The banner's address of a tool this system doesn't package is a link, as under the step: it opens in
// the browser, and where none opens the alert says so.
TEST(ToolSetupView, TheBannersAddressOfAMissingToolIsALink) {
    QUORVELLE_REQUIRE_SYSTEM_TOOLS({"convert-im6.q16"});
    ToolSetupWorld world(nullptr, {}, test::systemSearchWith({"convert-im6.q16"}));
    // Writing a JPEG brings in MozJPEG, which this system does not package, while ImageMagick is
    // there. So the one missing tool has an address and no install command.
    ConvertParameters jpeg;
    jpeg.format = OutputImageFormat::jpeg;
    QSignalSpy published(&world.preview, &PreviewState::published);
    // The step is put together by hand because stepOf gives default parameters, and this one needs
    // its output format set.
    world.preview.requestRecompute(OutputPolicy{},
                                   {queued(test::makeImage(test::makeTempFolder() / "photo.png"))},
                                   Pipeline{{{QUuid::createUuid(), QString::fromLatin1(ConvertImageStep::id),
                                              true, 1, *jpeg.encodedData()}}});
    ASSERT_TRUE(published.wait(30000));
    Sheet sheet(world);
    ASSERT_SOON(world.tools.toolsChecked());
    ASSERT_TRUE(sheet.shows("neededToolsBanner"));
    auto* text = sheet.find<QLabel>("neededToolsText");
    // The sentence is read from the accessible name, which carries it as plain text, while the
    // label's own text holds the link.
    ASSERT_SOON(text->accessibleName() ==
                QStringLiteral("MozJPEG isn't installed. Get it from https://github.com/mozilla/mozjpeg"));
    const QUrl address(QStringLiteral("https://github.com/mozilla/mozjpeg"));
    // Where the link lies within the label depends on font and line breaks, so clicks are tried
    // across it until one opens something.
    EXPECT_TRUE(test::clickAcrossUntil(*text, [&] { return !world.services.webLinks.opened.isEmpty(); }))
        << "no click on the banner opened its address";
    EXPECT_EQ(world.services.webLinks.opened, QList<QUrl>{address});

    world.services.webLinks.answers = false;
    // Emptied so that the next wait ends on a new click and not on the address opened before.
    world.services.webLinks.opened.clear();
    ASSERT_TRUE(test::clickAcrossUntil(*text, [&] { return !world.services.webLinks.opened.isEmpty(); }));
    EXPECT_SOON(test::shownDialog(sheet.view, QStringLiteral("noWebBrowserAlert")) != nullptr);
}

// With nothing the steps need missing on the system route, the banner is hidden and says nothing: when
// the sheet opens that way, and when a Recheck finds the last missing tool.
TEST(ToolSetupView, WithoutHomebrewNothingMissingHidesTheBannerWhenOpenedAndAfterARecheck) {
    QUORVELLE_REQUIRE_SYSTEM_TOOLS({"convert-im6.q16", "exiftool"});
    // The two cases reach the same end by different ways: the first never has a banner to hide,
    // the second has to take one down.
    const struct {
        const char* name;
        QStringList atOpening;     // in the search's folder when the sheet opens
        QStringList beforeRecheck; // put there while it is open
    } cases[] = {
        {"opened with nothing missing", {"convert-im6.q16", "exiftool"}, {}},
        {"the Recheck finds the last missing tool", {"convert-im6.q16"}, {"exiftool"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SystemToolSearch search = test::systemSearchWith(c.atOpening);
        ToolSetupWorld world(nullptr, {}, search);
        // Refreshed and planned before the sheet is built, so that it opens with everything known
        // and its first banner can be checked without waiting.
        ASSERT_TRUE(world.refreshed());
        ASSERT_TRUE(planNeedingExifToolAndImageMagick(world));
        Sheet sheet(world);
        // Shown only in the second case, where ExifTool is still lacking at this point.
        EXPECT_EQ(sheet.shows("neededToolsBanner"), !c.beforeRecheck.isEmpty());

        // Links the programs into the searched folder while the sheet is open, as if they had been
        // installed meanwhile. In the first case the list is empty and the Recheck finds what was
        // there before.
        for (const QString& name : c.beforeRecheck)
            ASSERT_TRUE(
                QFile::link(QStringLiteral("/usr/bin/") + name, search.folders.front() + u'/' + name));
        sheet.clickScrolledTo(sheet.button("recheck"));
        // The refresh begins within the click, so the spinner must be up before the event loop
        // turns; its vanishing then marks the end.
        EXPECT_TRUE(sheet.shows("recheckSpinner"));
        ASSERT_SOON(!sheet.shows("recheckSpinner"));
        EXPECT_TRUE(world.tools.isInstalled(ToolID::exifTool));
        EXPECT_FALSE(sheet.shows("neededToolsBanner"));
        EXPECT_TRUE(sheet.find<QLabel>("neededToolsText")->text().isEmpty());
        EXPECT_EQ(sheet.badge(ToolID::exifTool), QStringLiteral("Ready"));

        QTest::mouseClick(sheet.button("done"), Qt::LeftButton);
        EXPECT_FALSE(sheet.view.isVisible());
    }
}

// As the Debian package installs it without its Recommends (here all but ExifTool): Debian's tools from
// /usr/bin, the three Debian lacks beside the program. Those come with Quorvelle: version, path, no
// buttons, no formula or package, a line saying who updates them; the system's own name their Debian
// package; no licence speaks of Homebrew's build.
TEST(ToolSetupView, AsThePackageInstallsItTheToolsDebianLacksComeWithQuorvelle) {
    const QStringList debianTools{"convert-im6.q16", "jpegoptim", "qpdf", "pdftotext",
                                  "ffmpeg",          "cjxl",      "djxl"};
    QUORVELLE_REQUIRE_SYSTEM_TOOLS(debianTools);
    const QString program = test::makeInstalledLayout();
    // An empty path means that the installed layout could not be made, and the bundled folder
    // below is worked out from it.
    ASSERT_FALSE(program.isEmpty());
    SystemToolSearch search = test::systemSearchWith(debianTools);
    // The folder is derived from the program's own path and not simply named, so the derivation is
    // tested along with the search.
    search.bundledFolder = SystemToolSearch::bundledFolderOf(program);
    ToolSetupWorld world(nullptr, {}, search);
    ASSERT_TRUE(planNeedingExifToolAndImageMagick(world));
    Sheet sheet(world);
    ASSERT_SOON(world.tools.toolsChecked());

    // The program's name can differ from the tool's, as with MozJPEG and its cjpeg, so both are
    // given.
    const std::pair<ToolID, const char*> bundled[] = {
        {ToolID::mozJPEG, "cjpeg"}, {ToolID::oxiPng, "oxipng"}, {ToolID::gifski, "gifski"}};
    for (const auto& [tool, name] : bundled) {
        SCOPED_TRACE(name);
        EXPECT_EQ(sheet.badge(tool), QStringLiteral("Ready"));
        EXPECT_TRUE(sheet.shownButtons(tool).isEmpty());
        const std::optional<QString> version = world.tools.statuses().at(tool).installedVersion;
        ASSERT_TRUE(version && version->front().isDigit());
        // The ending names where the copy comes from. It differs from the ", from the system" of
        // the packaged tools below, though neither kind has buttons.
        EXPECT_EQ(sheet.detail(tool, "installedVersion"),
                  *version + QStringLiteral(", comes with Quorvelle"));
        EXPECT_EQ(sheet.detail(tool, "executable"), search.bundledFolder + u'/' + QString::fromUtf8(name));
        EXPECT_FALSE(sheet.detail(tool, "formula"));
        EXPECT_EQ(sheet.rowText(tool, "systemOwnership"),
                  QStringLiteral("This copy comes with Quorvelle's package and is updated with Quorvelle."));
        EXPECT_FALSE(sheet.rowText(tool, "systemInstallText"));
    }
    // The names must be the packages' and not the formulae's: JPEG XL is libjxl-tools here and
    // jpeg-xl at Homebrew, so a row that still showed the formula would fail.
    const std::pair<ToolID, const char*> packaged[] = {{ToolID::imageMagick, "imagemagick"},
                                                       {ToolID::poppler, "poppler-utils"},
                                                       {ToolID::ffmpeg, "ffmpeg"},
                                                       {ToolID::jpegXL, "libjxl-tools"}};
    for (const auto& [tool, package] : packaged) {
        SCOPED_TRACE(package);
        EXPECT_TRUE(sheet.detail(tool, "installedVersion")->endsWith(QStringLiteral(", from the system")));
        EXPECT_EQ(sheet.row(tool)->findChild<QLabel*>("formulaLabel")->text(), QStringLiteral("Package"));
        EXPECT_EQ(sheet.detail(tool, "formula"), QString::fromUtf8(package));
    }
    // Goes through the whole catalog, ExifTool included although it is missing, since the licence
    // is shown whether or not a tool is installed.
    for (ToolID tool : allToolIDs) {
        SCOPED_TRACE(toRaw(tool).toStdString());
        ASSERT_TRUE(sheet.detail(tool, "license"));
        EXPECT_FALSE(sheet.detail(tool, "license")->contains(QStringLiteral("Homebrew")));
    }
    // FFmpeg's terms depend on how it was built, so its line is checked in full: it must cover
    // both kinds of build, not just one.
    EXPECT_EQ(sheet.detail(ToolID::ffmpeg, "license"),
              QStringLiteral("LGPL-2.1 or later, or GPL-2.0 or later when built with GPL parts such as x264 "
                             "(as most distributions build it). Free and open source."));
    ASSERT_TRUE(sheet.shows("neededToolsBanner"));
    EXPECT_EQ(
        sheet.find<QLabel>("neededToolsText")->text(),
        QStringLiteral("ExifTool isn't installed. Install it with sudo apt install libimage-exiftool-perl"));
}

TEST(ToolSetupView, WithoutHomebrewOrAKnownSystemTheSheetKeepsHomebrewsWords) {
    QUORVELLE_REQUIRE_SYSTEM_TOOLS({"qpdf"});
    // ExifTool is missing in both cases. What differs is whether the system has some other tool,
    // and that decides which sentence is shown.
    const struct {
        const char* name;
        QStringList tools;
        QString text;
        const char* badge; // ExifTool's, missing from every search
    } cases[] = {
        {"an unknown system that has a tool",
         {"qpdf"},
         "Homebrew wasn't found. Quorvelle uses the tools installed on this computer; Homebrew could install "
         "the ones it lacks. Quorvelle never installs Homebrew itself.",
         "Homebrew Missing"},
        {"an unknown system with no tools",
         {},
         "Homebrew wasn't found. Homebrew is the engine behind Quorvelle's tools. It installs and updates "
         "trusted command-line programs like ImageMagick. Quorvelle never installs Homebrew itself.",
         "Homebrew Missing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The second argument gives the system's identity in the form of an os-release file. For
        // an ID that is not known there is no package command to offer.
        ToolSetupWorld world(nullptr, {}, test::systemSearchWith(c.tools, QStringLiteral("ID=plan9\n")));
        ASSERT_TRUE(planNeedingExifToolAndImageMagick(world));
        Sheet sheet(world);
        ASSERT_SOON(world.tools.toolsChecked());
        EXPECT_EQ(sheet.find<QLabel>("homebrewNotFound")->text(), c.text);
        // "Homebrew Missing" and not "Not Installed", as on a known system: with no hint for this
        // system, the row points back to Homebrew.
        EXPECT_EQ(sheet.badge(ToolID::exifTool), QString::fromUtf8(c.badge));
        EXPECT_FALSE(sheet.rowText(ToolID::exifTool, "systemInstallText"));
        // The plan needs ExifTool here too, yet the banner stays away, as it would have no way of
        // getting the tool to name.
        EXPECT_FALSE(sheet.shows("neededToolsBanner"));
    }
}

TEST(ToolSetupView, WithHomebrewASystemToolStandsInForAMissingFormulaUntilHomebrewInstallsIt) {
    QUORVELLE_REQUIRE_TOOL("magick");
    QUORVELLE_REQUIRE_SYSTEM_TOOLS({"convert-im6.q16", "qpdf"});
    // qpdf is both in the sandbox and on the system, to show that Homebrew's copy is preferred;
    // ImageMagick is on the system alone.
    const BrewSandbox sandbox({"qpdf"});
    const SystemToolSearch search = test::systemSearchWith({"convert-im6.q16", "qpdf"});
    ToolSetupWorld world(&sandbox, {}, search);
    ASSERT_TRUE(world.refreshed());
    Sheet sheet(world);

    // ImageMagick comes from the system, with Homebrew's Install still offered; qpdf is Homebrew's.
    EXPECT_EQ(sheet.badge(ToolID::imageMagick), QStringLiteral("Ready"));
    EXPECT_EQ(sheet.shownButtons(ToolID::imageMagick), QStringList{"Install\u2026"});
    EXPECT_TRUE(sheet.rowButton(ToolID::imageMagick, "install")->isEnabled());
    EXPECT_TRUE(sheet.detail(ToolID::imageMagick, "installedVersion")->endsWith(", from the system"));
    // One row draws on two sources here: the installed version is the system's, the available one
    // is what Homebrew would install.
    EXPECT_EQ(sheet.detail(ToolID::imageMagick, "availableVersion"), QStringLiteral("7.1.1-43"));
    EXPECT_EQ(sheet.detail(ToolID::imageMagick, "executable"), search.folders.front() + "/convert-im6.q16");
    EXPECT_EQ(
        sheet.rowText(ToolID::imageMagick, "systemOwnership"),
        QStringLiteral("The system's package manager owns this copy and keeps it up to date. Install puts "
                       "Homebrew's own in its place."));
    EXPECT_EQ(sheet.shownButtons(ToolID::qpdf), QStringList{"Remove\u2026"});
    EXPECT_TRUE(sheet.detail(ToolID::qpdf, "executable")->startsWith(sandbox.prefix()));
    // Homebrew's qpdf is in use, so the system's copy, though present, is not mentioned anywhere
    // in the row.
    EXPECT_FALSE(sheet.rowText(ToolID::qpdf, "systemOwnership"));
    EXPECT_FALSE(sheet.detail(ToolID::qpdf, "installedVersion")->contains("system"));
    EXPECT_FALSE(sheet.rowText(ToolID::exifTool, "systemInstallText")) << "Homebrew installs what is missing";
    EXPECT_EQ(sheet.shownButtons(ToolID::exifTool), QStringList{"Install\u2026"});

    // Installed through Homebrew, Homebrew's takes over and the row is an ordinary Homebrew row.
    sheet.clickScrolledTo(sheet.rowButton(ToolID::imageMagick, "install"));
    QMessageBox* alert = nullptr;
    ASSERT_SOON(alert = shownAlert(sheet.view, "installConfirmation"));
    alertButton(*alert, "confirm")->click();
    // Waits for the source as well as for the end of the operation, since the checks below read
    // the status as it is after the install.
    ASSERT_SOON(!world.tools.isOperationActive() &&
                world.tools.source(ToolID::imageMagick) == ToolSource::homebrew);
    EXPECT_EQ(sheet.shownButtons(ToolID::imageMagick), QStringList{"Remove\u2026"});
    // Now brew's version alone, without the ", from the system" that stood behind it before.
    EXPECT_EQ(sheet.detail(ToolID::imageMagick, "installedVersion"), QStringLiteral("7.1.1-43"));
    EXPECT_TRUE(sheet.detail(ToolID::imageMagick, "executable")->startsWith(sandbox.prefix()));
    EXPECT_FALSE(sheet.rowText(ToolID::imageMagick, "systemOwnership"));
}

TEST(ToolSetupView, ShowsEachToolsStateVersionsExecutableAndButtonsFromHomebrew) {
    QUORVELLE_REQUIRE_TOOL("magick");
    // ImageMagick brings JPEG XL along; MozJPEG is keg-only; qpdf has a newer version.
    const BrewSandbox sandbox({"imagemagick", "qpdf", "mozjpeg"});
    // Sets the version brew has on offer. The sandbox installs qpdf 11.9.1, so 12.0.0 makes it
    // outdated.
    sandbox.setControl({{"stable", QJsonObject{{"qpdf", "12.0.0"}}}});
    ToolSetupWorld world(&sandbox);
    Sheet sheet(world);
    ASSERT_SOON(world.tools.homebrewChecked() && !world.tools.statuses().empty());
    // What ImageMagick can write is awaited separately, because having the statuses does not mean
    // that this has been found out as well.
    ASSERT_SOON(world.tools.magickCapabilities());

    EXPECT_EQ(sheet.seal()->symbolName(), QStringLiteral("checkmark.seal.fill"));
    EXPECT_EQ(sheet.seal()->tone(), ui::Tone::completed);
    EXPECT_EQ(sheet.find<QLabel>("homebrewVersion")->text(), QStringLiteral("4.4.15"));
    EXPECT_EQ(sheet.find<QLabel>("homebrewExecutable")->text(), sandbox.brewPath());
    EXPECT_EQ(sheet.find<QLabel>("homebrewPrefix")->text(), sandbox.prefix());
    EXPECT_FALSE(sheet.shows("homebrewNotFound"));
    EXPECT_FALSE(sheet.shows("openHomebrewWebsite"));
    EXPECT_FALSE(sheet.shows("updateAllOutdated")) << "one outdated tool is updated from its own row";

    const struct {
        ToolID tool;
        const char* badge;
        QStringList buttons;
        std::optional<QString> installed, available;
        // Only the end is fixed, as the sandbox's prefix is not known beforehand. A keg-only
        // formula is not linked into the prefix's bin, which is why cjpeg is expected under
        // opt/mozjpeg.
        const char* executableEnd; // null: no executable row
    } rows[] = {
        {ToolID::imageMagick, "Ready", {"Remove\u2026"}, "7.1.1-43", "7.1.1-43", "/bin/magick"},
        {ToolID::jpegXL, "Ready", {"Remove\u2026"}, "0.11.1", "0.11.1", "/bin/cjxl"},
        {ToolID::qpdf, "Update Available", {"Update\u2026", "Remove\u2026"}, "11.9.1", "12.0.0", "/bin/qpdf"},
        {ToolID::mozJPEG, "Ready", {"Remove\u2026"}, "4.1.5", "4.1.5", "/opt/mozjpeg/bin/cjpeg"},
        {ToolID::ffmpeg, "Not Installed", {"Install\u2026"}, std::nullopt, "7.1", nullptr},
        {ToolID::exifTool, "Not Installed", {"Install\u2026"}, std::nullopt, "13.10", nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(toRaw(row.tool).toStdString());
        EXPECT_EQ(sheet.badge(row.tool), QString::fromUtf8(row.badge));
        EXPECT_EQ(sheet.shownButtons(row.tool), row.buttons);
        EXPECT_EQ(sheet.detail(row.tool, "installedVersion"), row.installed);
        EXPECT_EQ(sheet.detail(row.tool, "availableVersion"), row.available);
        const auto executable = sheet.detail(row.tool, "executable");
        if (row.executableEnd) {
            // The path is read below, so a missing row has to end the test here.
            ASSERT_TRUE(executable);
            EXPECT_TRUE(executable->startsWith(sandbox.prefix()) && executable->endsWith(row.executableEnd))
                << executable->toStdString();
        } else {
            EXPECT_FALSE(executable);
        }
        EXPECT_EQ(sheet.detail(row.tool, "unlocks"), ui::unlocksText(row.tool));
        EXPECT_EQ(sheet.detail(row.tool, "license"), definition(row.tool).licenseSummary);
        // In other rows this label does not exist at all instead of being hidden. It is therefore
        // looked up directly: detail() would use a null pointer for them.
        EXPECT_EQ(sheet.row(row.tool)->findChild<QLabel*>("canWrite") != nullptr,
                  row.tool == ToolID::imageMagick);
    }
    // What this ImageMagick build writes, by name and sorted.
    const auto canWrite = sheet.detail(ToolID::imageMagick, "canWrite");
    ASSERT_TRUE(canWrite);
    // Formats vary from build to build, so the list is compared with what the state learned of
    // this one. The check after it names two formats, so that an empty list on both sides cannot
    // pass.
    EXPECT_EQ(*canWrite,
              ui::writableFormatNames(world.tools.magickCapabilities()->writableFormats).join(", "));
    EXPECT_TRUE(canWrite->contains(QStringLiteral("JPEG, ")) && canWrite->contains(QStringLiteral("PNG")));
    for (const auto* enabled :
         {sheet.rowButton(ToolID::qpdf, "update"), sheet.rowButton(ToolID::ffmpeg, "install")})
        EXPECT_TRUE(enabled->isEnabled());

    // A second outdated tool brings the Update All button; Recheck reads Homebrew again, with its spinner.
    sandbox.setControl({{"stable", QJsonObject{{"qpdf", "12.0.0"}, {"mozjpeg", "4.2.0"}}}});
    // The new control has changed nothing on the sheet so far: it only shapes brew's next answers.
    // With qpdf still behind and MozJPEG going from 4.1.5 to 4.2.0, the Recheck will find two
    // outdated tools.
    EXPECT_FALSE(sheet.shows("recheckSpinner"));
    sheet.button("recheck")->click();
    // Checked before the event loop turns, so the spinner has to be raised by the click itself.
    EXPECT_TRUE(sheet.shows("recheckSpinner"));
    EXPECT_TRUE(sheet.button("recheck")->isEnabled()) << "Recheck stays enabled while it runs";
    ASSERT_SOON(!sheet.shows("recheckSpinner"));
    EXPECT_EQ(sheet.badge(ToolID::mozJPEG), QStringLiteral("Update Available"));
    EXPECT_TRUE(sheet.shows("updateAllOutdated"));
}

TEST(ToolSetupView, OpeningAgainAfterHomebrewWasLookedForReadsNothingAgain) {
    const BrewSandbox sandbox;
    ToolSetupWorld world(&sandbox);
    ASSERT_TRUE(world.refreshed());
    // Drops the runs of the refresh, so that what is found at the end was caused by the sheet
    // alone.
    sandbox.clearRuns();
    {
        // The block destroys the sheet before the runs are counted, which covers closing it as
        // well as opening it.
        Sheet sheet(world);
        EXPECT_TRUE(sheet.shows("homebrewLocation"));
        // Gives a query that should not have been started the time to appear in the record.
        QTest::qWait(300);
    }
    EXPECT_TRUE(sandbox.runs().isEmpty());
}

TEST(ToolSetupView, EverythingThatStartsAnOperationWaitsWhileOneOrARunIsUnderWay) {
    const BrewSandbox sandbox({"qpdf", "oxipng"});
    // Two outdated tools bring up Update All, and an install that hangs keeps the operation going
    // for as long as the checks need.
    sandbox.setControl(
        {{"stable", QJsonObject{{"qpdf", "12.0.0"}, {"oxipng", "10.0.0"}}}, {"hang", QJsonArray{"install"}}});
    // A run whose one file works until it is stopped.
    ToolSetupWorld world(&sandbox,
                         [](const PlannedFile&, ExecutionEngine::FileStats&, const ExecutionEventHandler&,
                            const ExecutionEngine&, std::stop_token stop) {
                             // Holds the run in its running phase until cancel() sets the stop
                             // token; the short sleep keeps the loop from using up a processor.
                             while (!stop.stop_requested())
                                 std::this_thread::sleep_for(1ms);
                             return RunFileState::cancelled();
                         });
    ASSERT_TRUE(world.refreshed());
    ASSERT_TRUE(planNeedingExifToolAndImageMagick(world));
    Sheet sheet(world);
    // Gathered anew on each call, because the visible row buttons change with the state:
    // ExifTool's row has no Install while it is installing. The four named buttons are taken
    // whether they show or not.
    const auto startButtons = [&] {
        std::vector<QPushButton*> buttons = {sheet.button("recheck"), sheet.button("selectHomebrew"),
                                             sheet.button("updateAllOutdated"),
                                             sheet.button("installNeeded")};
        for (ToolID tool : allToolIDs)
            for (const char* name : {"install", "update", "remove"})
                if (sheet.rowButton(tool, name)->isVisible())
                    buttons.push_back(sheet.rowButton(tool, name));
        return buttons;
    };
    // Makes sure that Update All and the banner's button can really be pressed here, since the
    // list below holds them even when hidden.
    ASSERT_TRUE(sheet.shows("updateAllOutdated") && sheet.shows("neededToolsBanner"));
    for (QPushButton* button : startButtons())
        EXPECT_TRUE(button->isEnabled()) << button->objectName().toStdString();

    // An install under way (brew waits for ever, until stopped).
    ASSERT_TRUE(world.tools.install(ToolID::exifTool));
    EXPECT_EQ(sheet.badge(ToolID::exifTool), QStringLiteral("Installing\u2026"));
    EXPECT_TRUE(sheet.row(ToolID::exifTool)->findChild<ui::StatusBadge*>()->isSpinning());
    // The spinner belongs to the tool at work, although the buttons of all rows are held back.
    EXPECT_FALSE(sheet.row(ToolID::qpdf)->findChild<ui::StatusBadge*>()->isSpinning());
    for (QPushButton* button : startButtons())
        EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
    // Done is left out of the list, as it starts nothing and the sheet may be closed at any time.
    EXPECT_TRUE(sheet.button("done")->isEnabled());
    world.tools.stopOperation();
    // Stopping ends the brew process and so takes a moment; the buttons are read only once the
    // operation is over.
    ASSERT_SOON(!world.tools.isOperationActive());
    for (QPushButton* button : startButtons())
        EXPECT_TRUE(button->isEnabled()) << button->objectName().toStdString();

    // A run under way leaves the Homebrew buttons alone and waits the tools' buttons.
    ExecutionPlan plan;
    // One file with an id, a name and a folder is enough to have a run going: the work is done by
    // the processor given above, which looks at none of them.
    PlannedFile file;
    file.input.id = QUuid::createUuid();
    file.resolvedFileName = QStringLiteral("photo.webp");
    file.destinationFolder = test::makeTempFolder();
    plan.files.push_back(file);
    world.run.start(plan, {}, {}, 1);
    ASSERT_TRUE(world.run.phase().is(RunState::Phase::Kind::running));
    // Unlike startButtons this asks hidden buttons too, so a row that changes its state during the
    // run cannot bring up an enabled one.
    for (ToolID tool : allToolIDs)
        for (const char* name : {"install", "update", "remove"})
            EXPECT_FALSE(sheet.rowButton(tool, name)->isEnabled())
                << toRaw(tool).toStdString() << " " << name;
    // Reading Homebrew again changes no installed tool, so a run need not hold it back, whereas an
    // operation does.
    EXPECT_TRUE(sheet.button("recheck")->isEnabled());
    world.run.cancel();
    ASSERT_SOON(!world.run.phase().is(RunState::Phase::Kind::running));
    EXPECT_TRUE(sheet.rowButton(ToolID::qpdf, "update")->isEnabled());
}

TEST(ToolSetupView, TheBannerNamesTheMissingToolsTheStepsNeedInRawValueOrder) {
    const BrewSandbox sandbox;
    ToolSetupWorld world(&sandbox);
    ASSERT_TRUE(world.refreshed());
    Sheet sheet(world);
    EXPECT_FALSE(sheet.shows("neededToolsBanner")) << "no steps, nothing needed";
    EXPECT_TRUE(sheet.find<QLabel>("neededToolsText")->text().isEmpty()) << "nothing to say";

    ASSERT_TRUE(planNeedingExifToolAndImageMagick(world));
    ASSERT_TRUE(sheet.shows("neededToolsBanner"));
    EXPECT_EQ(sheet.find<QLabel>("neededToolsText")->text(),
              QStringLiteral("Your steps need: ExifTool and ImageMagick"));
    // One button with two texts: "Install All…" while several tools are missing and "Install…"
    // once a single one is left, as further down.
    EXPECT_EQ(sheet.button("installNeeded")->text(), QStringLiteral("Install All\u2026"));

    bool installed = false;
    // The callback comes when the operation has ended, and by then the banner must already have
    // dropped the tool, as it is read with no further wait.
    world.tools.install(ToolID::exifTool, [&] { installed = true; });
    ASSERT_SOON(installed);
    EXPECT_EQ(sheet.find<QLabel>("neededToolsText")->text(), QStringLiteral("Your steps need: ImageMagick"));
    EXPECT_EQ(sheet.button("installNeeded")->text(), QStringLiteral("Install\u2026"));

    // The same steps with no file to produce need nothing.
    ASSERT_TRUE(planNeedingExifToolAndImageMagick(world, false));
    EXPECT_FALSE(sheet.shows("neededToolsBanner"));
    EXPECT_TRUE(sheet.find<QLabel>("neededToolsText")->text().isEmpty());
}

TEST(ToolSetupView, InstallUpdateAndRemoveRunAfterTheirConfirmationAndTheLogFollows) {
    const BrewSandbox sandbox({"qpdf", "oxipng"});
    // qpdf gets a newer version so that its row has an Update. The delay between brew's lines
    // keeps an operation active long enough to be looked at before it ends.
    sandbox.setControl({{"stable", QJsonObject{{"qpdf", "12.0.0"}}}, {"lineDelay", 0.05}});
    ToolSetupWorld world(&sandbox);
    // Makes the alerts end with their command, which the loop compares with what brew was then
    // given.
    world.settings.setShowCommands(true);
    ASSERT_TRUE(world.refreshed());
    Sheet sheet(world);
    auto* disclosure = sheet.find<QToolButton>("technicalLogDisclosure");
    EXPECT_FALSE(sheet.shows("technicalLogText")) << "the log is closed at first";
    disclosure->click();
    ASSERT_TRUE(sheet.shows("technicalLogText"));
    // These words are the view's placeholder and no line of the log, as the copy below shows.
    EXPECT_EQ(sheet.logText(), QStringLiteral("No operations yet."));
    sheet.button("copyTechnicalLog")->click();
    EXPECT_EQ(world.services.clipboard.texts, QStringList{QString()}) << "an empty log copies an empty text";

    const struct {
        ToolID tool;
        const char* button;
        const char* alert;
        // The operation writes startLine before brew has said anything and endLine when brew is
        // done; brew's own output lies between the two.
        QString command, startLine, endLine;
        const char* badgeAfter;
    } rows[] = {
        {ToolID::exifTool, "install", "installConfirmation", "brew install --formula exiftool",
         "Install ExifTool:", "\u2713 Install finished", "Ready"},
        {ToolID::qpdf, "update", "updateConfirmation", "brew upgrade --formula qpdf",
         "Update qpdf:", "\u2713 Update finished", "Ready"},
        {ToolID::oxiPng, "remove", "removeConfirmation", "brew uninstall --formula oxipng",
         "Remove oxipng:", "\u2713 Remove finished", "Not Installed"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.alert);
        sheet.rowButton(row.tool, row.button)->click();
        QMessageBox* alert = nullptr;
        // Awaited for all three, because Remove first asks brew which formulae use the tool and
        // shows its alert only after the answer.
        ASSERT_SOON(alert = shownAlert(sheet.view, row.alert));
        EXPECT_TRUE(alert->informativeText().endsWith(QStringLiteral("\n\n") + row.command))
            << alert->informativeText().toStdString();
        // Taken before confirming, since the log is shared by all operations and goes on growing
        // from row to row.
        const qsizetype linesBefore = world.tools.operationLog().size();
        alertButton(*alert, "confirm")->click();
        EXPECT_FALSE(shownAlert(sheet.view, row.alert));
        ASSERT_TRUE(world.tools.isOperationActive());
        EXPECT_TRUE(sheet.logText().endsWith(row.startLine)) << "the log shows the operation as it starts";
        ASSERT_SOON(!world.tools.isOperationActive());
        // At least three new lines: the start and end lines make two, so something from brew has
        // to be among them.
        EXPECT_GT(world.tools.operationLog().size(), linesBefore + 2);
        EXPECT_TRUE(sheet.logText().endsWith(row.endLine));
        EXPECT_EQ(sheet.badge(row.tool), QString::fromUtf8(row.badgeAfter));
        // mid(1) drops the word "brew", since the sandbox records the arguments alone: "brew
        // upgrade --formula qpdf" is looked for as {"upgrade", "--formula", "qpdf"}.
        EXPECT_TRUE(sandbox.argumentLists().contains(row.command.split(' ').mid(1)));
    }
    sheet.button("copyTechnicalLog")->click();
    EXPECT_EQ(world.services.clipboard.texts.constLast(), world.tools.operationLog().join('\n'));
    EXPECT_EQ(sheet.logText(), world.tools.operationLog().join('\n'));
}

TEST(ToolSetupView, CancellingAConfirmationStartsNothingAndAsksAfreshNextTime) {
    const BrewSandbox sandbox({"qpdf", "oxipng"});
    sandbox.setControl({{"stable", QJsonObject{{"qpdf", "12.0.0"}, {"oxipng", "10.0.0"}}}});
    ToolSetupWorld world(&sandbox);
    ASSERT_TRUE(world.refreshed());
    // Two missing tools the steps need bring up Install All, as the two outdated ones bring up
    // Update All.
    ASSERT_TRUE(planNeedingExifToolAndImageMagick(world));
    Sheet sheet(world);
    const struct {
        const char* name;
        // A function and not a button, as some of the buttons belong to a row and others to the
        // sheet.
        std::function<void()> press;
        const char* alert;
    } rows[] = {
        {"install", [&] { sheet.rowButton(ToolID::ffmpeg, "install")->click(); }, "installConfirmation"},
        {"update", [&] { sheet.rowButton(ToolID::qpdf, "update")->click(); }, "updateConfirmation"},
        {"remove", [&] { sheet.rowButton(ToolID::qpdf, "remove")->click(); }, "removeConfirmation"},
        {"install all", [&] { sheet.button("installNeeded")->click(); }, "installAllConfirmation"},
        {"update all", [&] { sheet.button("updateAllOutdated")->click(); }, "updateAllConfirmation"},
    };
    // Clears what the refresh ran. Remove still asks brew who uses the tool below, so the end
    // counts only the verbs that change something and does not ask for an empty record.
    sandbox.clearRuns();
    for (const auto& row : rows) {
        // Opening the same alert a second time also shows that the first answer left nothing
        // behind that would hold it back.
        for (const bool escape : {false, true}) {
            SCOPED_TRACE(std::string(row.name) + (escape ? " by Escape" : " by Cancel"));
            row.press();
            QMessageBox* alert = nullptr;
            ASSERT_SOON(alert = shownAlert(sheet.view, row.alert));
            if (escape)
                QTest::keyClick(alert, Qt::Key_Escape);
            else
                alertButton(*alert, "cancel")->click();
            EXPECT_FALSE(shownAlert(sheet.view, row.alert));
            // Lets the event loop turn, so that an alert raised again by a late change would be
            // seen.
            QTest::qWait(50);
            EXPECT_FALSE(shownAlert(sheet.view, row.alert)) << "the field was cleared";
        }
    }
    EXPECT_FALSE(world.tools.isOperationActive());
    for (const char* verb : {"install", "upgrade", "uninstall"})
        EXPECT_EQ(brewRuns(sandbox, verb), 0) << verb;
}

TEST(ToolSetupView, RemoveAsksHomebrewFirstAndShowsWhoStillNeedsTheTool) {
    const BrewSandbox sandbox({"gifski", "oxipng"}); // gifski needs FFmpeg
    ToolSetupWorld world(&sandbox);
    ASSERT_TRUE(world.refreshed());
    Sheet sheet(world);

    // FFmpeg is used by gifski, and (as this brew answers) by one more formula: blocked, both named.
    sandbox.setControl(respond("uses --installed ffmpeg", {{"stdout", "gifski\nmpv\n"}}));
    // FFmpeg was installed along with gifski, so there is a copy to ask about although the sandbox
    // was not told of it by name.
    sheet.rowButton(ToolID::ffmpeg, "remove")->click();
    QMessageBox* blocked = nullptr;
    ASSERT_SOON(blocked = shownAlert(sheet.view, "removalBlockedAlert"));
    // brew's answer "gifski\nmpv\n" is split into lines and joined with ", "; the last newline
    // must not add an empty name.
    EXPECT_TRUE(blocked->informativeText().startsWith(
        QStringLiteral("These installed formulae depend on it: gifski, mpv.")));
    EXPECT_FALSE(shownAlert(sheet.view, "removeConfirmation"));
    EXPECT_FALSE(world.tools.isOperationActive()) << "the query is no tool operation";
    alertButton(*blocked, "ok")->click();
    // The alert offers no way on, so closing it ends the matter and brew is not asked to
    // uninstall.
    EXPECT_EQ(brewRuns(sandbox, "uninstall"), 0);

    // Nothing uses oxipng: its confirmation, then the removal.
    sandbox.setControl({});
    sheet.rowButton(ToolID::oxiPng, "remove")->click();
    QMessageBox* confirm = nullptr;
    ASSERT_SOON(confirm = shownAlert(sheet.view, "removeConfirmation"));
    EXPECT_EQ(confirm->text(), QStringLiteral("Remove oxipng?"));
    EXPECT_FALSE(confirm->informativeText().contains(QStringLiteral("brew uninstall")))
        << "Show Commands is off";

    // A dependent that appears after the check: the removal refuses, and the row says why.
    sandbox.setControl(respond("uses --installed oxipng", {{"stdout", "pngquant\n"}}));
    // The answer was changed with the alert already open: the query before it found nobody, and
    // the removal's own query finds pngquant.
    alertButton(*confirm, "confirm")->click();
    ASSERT_SOON(!world.tools.isOperationActive());
    EXPECT_EQ(sheet.badge(ToolID::oxiPng), QStringLiteral("Removal Blocked"));
    // The blocked state takes Remove away too, so the way on from here is the explanation.
    EXPECT_EQ(sheet.shownButtons(ToolID::oxiPng), QStringList{"Why Blocked?"});
    EXPECT_EQ(sheet.find<QLabel>("lastOperationError")->text(),
              QStringLiteral("Removal is blocked: pngquant still depend(s) on it."));
    // Still none in the whole test: neither the blocked FFmpeg nor the refused oxipng came as far
    // as an uninstall.
    EXPECT_EQ(brewRuns(sandbox, "uninstall"), 0);
    sheet.rowButton(ToolID::oxiPng, "whyBlocked")->click();
    ASSERT_SOON(blocked = shownAlert(sheet.view, "removalBlockedAlert"));
    EXPECT_TRUE(blocked->informativeText().startsWith(
        QStringLiteral("These installed formulae depend on it: pngquant.")));
}

TEST(ToolSetupView, TheTechnicalLogTakesNewLinesOnlyWhileShownAndKeepsTheReadersPlace) {
    ToolSetupWorld world(nullptr);
    Sheet sheet(world);
    // Scroll positions and text coordinates mean something only once the window is laid out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet.view));
    // Feeds the log through the state, with no brew involved, so that counts are exact and lines
    // can be told apart: a prefix "x" with count 2 appends "x 0" and "x 1".
    const auto logLines = [&](const QString& prefix, int count) {
        QStringList lines;
        for (int index = 0; index < count; ++index)
            lines << QStringLiteral("%1 %2").arg(prefix).arg(index);
        world.tools.appendToOperationLog(lines.join(u'\n') + u'\n');
    };
    const auto wholeLog = [&] { return world.tools.operationLog().join(u'\n'); };

    // Collapsed, brew's lines change nothing shown; opened, it shows all of them.
    logLines(QStringLiteral("==> Fetching"), 40);
    // Still the placeholder, although the log holds 40 lines: a closed view leaves its text alone.
    EXPECT_EQ(sheet.logText(), QStringLiteral("No operations yet."));
    sheet.find<QToolButton>("technicalLogDisclosure")->click();
    EXPECT_EQ(sheet.logText(), wholeLog());
    auto* log = sheet.find<QPlainTextEdit>(QStringLiteral("technicalLogText"));
    QScrollBar* bar = log->verticalScrollBar();
    // The lines have to overflow the view, or a bar that stays at 0 would pass for one that is at
    // its end.
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum()) << "opened at the newest line";
    logLines(QStringLiteral("==> Pouring"), 5);
    EXPECT_EQ(sheet.logText(), wholeLog());
    EXPECT_EQ(bar->value(), bar->maximum()) << "at the end it follows the new lines";

    // Scrolled up with the wheel and a word chosen with a double click, more lines keep both.
    QWidget* viewport = log->viewport();
    test::turnWheel(*viewport, viewport->rect().center(), 3);
    // The view must really have left the end, for only then are new lines not allowed to pull it
    // down.
    ASSERT_LT(bar->value(), bar->maximum());
    // The line under the top one in view.
    const auto secondShownLine = [&] { return log->cursorForPosition(QPoint(2, 2)).block().next(); };
    const QTextBlock line = secondShownLine();
    // The rectangle of a cursor at the start of a line is a thin bar at its left edge, so a few
    // pixels to the right are added to hit the first word.
    const QPoint onLine = log->cursorRect(QTextCursor(line)).center() + QPoint(4, 0);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, onLine);
    ASSERT_TRUE(log->textCursor().hasSelection());
    const QString selected = log->textCursor().selectedText();
    const int place = bar->value();
    logLines(QStringLiteral("==> Linking"), 5);
    EXPECT_EQ(sheet.logText(), wholeLog());
    // Setting the whole text anew would clear the selection, so new lines have to be appended to
    // the document that is already there.
    EXPECT_EQ(log->textCursor().selectedText(), selected);
    EXPECT_EQ(bar->value(), place);
    // The bar's value alone would not show it if other lines had moved to the same place, hence
    // the text as well.
    EXPECT_EQ(secondShownLine().text(), line.text()) << "the same lines in view";

    // Past the log's limit the oldest lines go here as they go from the log.
    logLines(QStringLiteral("==> Summary"), int(ToolState::maximumLogLines));
    // As many new lines as the log can hold push out everything older, so its size is now exactly
    // the limit.
    EXPECT_EQ(world.tools.operationLog().size(), ToolState::maximumLogLines);
    EXPECT_EQ(sheet.logText(), wholeLog());
    // Three more lines drive out the three oldest, "==> Summary 0" to "==> Summary 2", and they
    // have to go from the view too.
    logLines(QStringLiteral("\u2713 Install finished"), 3);
    EXPECT_EQ(sheet.logText(), wholeLog());

    // Collapsed again and shown again, it catches up.
    sheet.find<QToolButton>("technicalLogDisclosure")->click();
    logLines(QStringLiteral("Install ExifTool:"), 2);
    // Closed again, the view is two lines behind, which shows that the equality after reopening is
    // the work of the opening.
    EXPECT_NE(sheet.logText(), wholeLog());
    sheet.find<QToolButton>("technicalLogDisclosure")->click();
    EXPECT_EQ(sheet.logText(), wholeLog());
}

TEST(ToolSetupView, ListsGoOnPastAFailureAndTheFailedRowWaitsForARecheck) {
    const BrewSandbox sandbox({"qpdf", "oxipng", "jpegoptim"});
    // All three tools are outdated, but one upgrade is answered with an error and status 1. It is
    // the middle one, so there is a success to see on either side of it.
    sandbox.setControl(
        {{"stable", QJsonObject{{"qpdf", "12.0.0"}, {"oxipng", "10.0.0"}, {"jpegoptim", "1.6.0"}}},
         {"respond",
          QJsonObject{{"upgrade --formula oxipng",
                       QJsonObject{{"stderr", "Error: oxipng: download failed\n"}, {"status", 1}}}}}});
    ToolSetupWorld world(&sandbox);
    world.settings.setShowCommands(true);
    ASSERT_TRUE(world.refreshed());
    Sheet sheet(world);

    // Update All, in catalog order: jpegoptim, oxipng (fails), qpdf.
    sheet.button("updateAllOutdated")->click();
    QMessageBox* alert = nullptr;
    ASSERT_SOON(alert = shownAlert(sheet.view, "updateAllConfirmation"));
    EXPECT_TRUE(alert->informativeText().endsWith(
        "\n\nbrew upgrade --formula jpegoptim\nbrew upgrade --formula oxipng\nbrew upgrade --formula qpdf"));
    alertButton(*alert, "confirm")->click();
    // The count is needed beside the idle state: between two items of the list no operation may be
    // active for a moment, and that alone would end the wait too early.
    ASSERT_SOON(brewRuns(sandbox, "upgrade") == 3 && !world.tools.isOperationActive());
    EXPECT_EQ(sheet.badge(ToolID::jpegOptim), QStringLiteral("Ready"));
    EXPECT_EQ(sheet.badge(ToolID::oxiPng), QStringLiteral("Failed"));
    // The failed state offers no button, so the row cannot be tried again until a Recheck has read
    // what is really installed.
    EXPECT_TRUE(sheet.shownButtons(ToolID::oxiPng).isEmpty());
    EXPECT_EQ(sheet.badge(ToolID::qpdf), QStringLiteral("Ready"));
    EXPECT_FALSE(sheet.shows("lastOperationError")) << "the last operation of the list succeeded";
    sheet.find<QToolButton>("technicalLogDisclosure")->click();
    // The footer speaks of the last operation alone, so the log is where this failure can still be
    // read.
    EXPECT_TRUE(sheet.logText().contains(QStringLiteral("\u2717 Update failed: ")));

    // Recheck drops the mark and shows what Homebrew says.
    sheet.button("recheck")->click();
    ASSERT_SOON(!sheet.shows("recheckSpinner"));
    // The failed upgrade left 10.0.0 uninstalled, so the tool is outdated as before and its row
    // offers Update again.
    EXPECT_EQ(sheet.badge(ToolID::oxiPng), QStringLiteral("Update Available"));
}

TEST(ToolSetupView, InstallAllInstallsTheNeededToolsInTurnPastAFailure) {
    QUORVELLE_REQUIRE_TOOL("magick");
    const BrewSandbox sandbox;
    // The failing tool is the first of the two, so ImageMagick being ready at the end shows that
    // the list went on after it.
    sandbox.setControl(respond("install --formula exiftool",
                               {{"stderr", "Error: exiftool: checksum mismatch\n"}, {"status", 1}}));
    ToolSetupWorld world(&sandbox);
    ASSERT_TRUE(world.refreshed());
    ASSERT_TRUE(planNeedingExifToolAndImageMagick(world));
    Sheet sheet(world);

    sheet.button("installNeeded")->click();
    QMessageBox* alert = nullptr;
    ASSERT_SOON(alert = shownAlert(sheet.view, "installAllConfirmation"));
    // Two names are joined with "and" alone; the comma before it appears from three names on.
    EXPECT_EQ(alert->text(), QStringLiteral("Install ExifTool and ImageMagick?"));
    alertButton(*alert, "confirm")->click();
    // Both installs must have been started before an idle state counts as the end of the list.
    ASSERT_SOON(brewRuns(sandbox, "install") == 2 && !world.tools.isOperationActive());
    EXPECT_EQ(sheet.badge(ToolID::exifTool), QStringLiteral("Failed"));
    EXPECT_EQ(sheet.badge(ToolID::imageMagick), QStringLiteral("Ready"));
    // A tool whose install failed is still missing, so the banner goes on naming it, and with one
    // name left the button takes its single form.
    EXPECT_EQ(sheet.find<QLabel>("neededToolsText")->text(), QStringLiteral("Your steps need: ExifTool"));
    EXPECT_EQ(sheet.button("installNeeded")->text(), QStringLiteral("Install\u2026"));
}

TEST(ToolSetupView, AFailedInstallShowsItsSentenceInTheFooter) {
    const BrewSandbox sandbox;
    // "install" without a formula is enough to make the install of gifski fail.
    sandbox.setControl(respond("install", {{"stderr", "Error: no bottle available\n"}, {"status", 1}}));
    ToolSetupWorld world(&sandbox);
    ASSERT_TRUE(world.refreshed());
    Sheet sheet(world);
    EXPECT_FALSE(sheet.shows("lastOperationError"));
    sheet.rowButton(ToolID::gifski, "install")->click();
    QMessageBox* alert = nullptr;
    ASSERT_SOON(alert = shownAlert(sheet.view, "installConfirmation"));
    alertButton(*alert, "confirm")->click();
    ASSERT_SOON(!world.tools.isOperationActive());
    ASSERT_TRUE(sheet.shows("lastOperationError"));
    // First the same text as the state's, so the sheet adds nothing of its own, then brew's words
    // within it, so the reason is not lost on the way.
    EXPECT_EQ(sheet.find<QLabel>("lastOperationError")->text(), *world.tools.lastOperationError());
    EXPECT_TRUE(
        sheet.find<QLabel>("lastOperationError")->text().contains(QStringLiteral("no bottle available")));
    EXPECT_EQ(sheet.badge(ToolID::gifski), QStringLiteral("Failed"));
}

TEST(ToolSetupView, SelectHomebrewHandsTheChosenFileToTheToolState) {
    // The sandbox exists but the world is not told of it, so its brew can be found only by way of
    // the file dialog.
    const BrewSandbox sandbox;
    ToolSetupWorld world(nullptr);
    ASSERT_TRUE(world.refreshed());
    Sheet sheet(world);

    // Cancelled: nothing changes.
    sheet.button("selectHomebrew")->click();
    // The request is recorded although no answer was set; without one the dialog counts as
    // cancelled.
    ASSERT_EQ(world.services.fileDialogs.openRequests.size(), 1u);
    // Used only up to the next press: that one adds a request to the list, which may move its
    // elements and leave this reference dangling.
    const ui::OpenPanelRequest& request = world.services.fileDialogs.openRequests[0];
    EXPECT_EQ(request.title, QStringLiteral("Select Homebrew"));
    EXPECT_EQ(sheet.button("selectHomebrew")->toolTip(),
              QStringLiteral("Choose the \u201Cbrew\u201D executable of an existing Homebrew installation."));
    EXPECT_EQ(request.prompt, QStringLiteral("Validate"));
    EXPECT_FALSE(request.choosesFolders);
    EXPECT_FALSE(request.allowsMultiple);
    // Homebrew's usual place on Linux is a folder whose name begins with a dot, so it could not be
    // reached with hidden files left out.
    EXPECT_TRUE(request.showsHiddenFiles);
    EXPECT_TRUE(request.keepsLinks) << "brew is a link; its prefix is read from the path as chosen";
    QTest::qWait(100);
    EXPECT_FALSE(world.tools.hasHomebrew());
    EXPECT_TRUE(sheet.shows("homebrewNotFound"));

    // A file that is not brew: still not found, and no message of the sheet's own.
    const auto notBrew = test::makeTempFolder() / "brew";
    // The file has the right name but is plain text without the right to be executed, so the name
    // alone must not be accepted.
    QFile file(test::toQString(notBrew));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a program\n");
    file.close();
    world.services.fileDialogs.answerOpen({test::toQString(notBrew)});
    sheet.button("selectHomebrew")->click();
    // A refusal changes nothing that could be waited for, so a fixed pause gives the check time to
    // finish.
    QTest::qWait(300);
    EXPECT_FALSE(world.tools.hasHomebrew());
    EXPECT_TRUE(sheet.shows("homebrewNotFound"));

    // The sandbox's brew: found, with its rows.
    world.services.fileDialogs.answerOpen({sandbox.brewPath()});
    sheet.button("selectHomebrew")->click();
    // Two waits follow each other because brew is accepted first and the statuses are read from
    // its answers after that.
    ASSERT_SOON(world.tools.hasHomebrew());
    EXPECT_EQ(sheet.find<QLabel>("homebrewExecutable")->text(), sandbox.brewPath());
    EXPECT_EQ(sheet.find<QLabel>("homebrewPrefix")->text(), sandbox.prefix());
    EXPECT_FALSE(sheet.shows("openHomebrewWebsite"));
    ASSERT_SOON(!world.tools.statuses().empty());
    EXPECT_EQ(sheet.badge(ToolID::ffmpeg), QStringLiteral("Not Installed"));
}

TEST(ToolSetupView, DoneClosesTheSheetAndTheOperationGoesOn) {
    const BrewSandbox sandbox;
    // Slow output keeps the install running while the sheet is closed and destroyed.
    sandbox.setControl({{"lineDelay", 0.1}});
    ToolSetupWorld world(&sandbox);
    ASSERT_TRUE(world.refreshed());
    // Held by a pointer so that it can be destroyed in the middle of the operation while the world
    // lives on.
    auto sheet = std::make_unique<Sheet>(world);
    sheet->rowButton(ToolID::exifTool, "install")->click();
    QMessageBox* alert = nullptr;
    ASSERT_SOON(alert = shownAlert(sheet->view, "installConfirmation"));
    alertButton(*alert, "confirm")->click();
    ASSERT_TRUE(world.tools.isOperationActive());
    QSignalSpy finished(&sheet->view, &QDialog::finished);
    sheet->button("done")->click();
    // finished is emitted within the click, so the count is read without waiting, and closing must
    // not report twice.
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(sheet->view.isVisible());
    // Takes the view and its connections away while brew is still running. From here on the
    // operation has only the state to rely on, and its end must not reach for the sheet.
    sheet.reset();
    ASSERT_SOON(!world.tools.isOperationActive());
    EXPECT_TRUE(world.tools.isInstalled(ToolID::exifTool));
}

// Tool Setup over a Homebrew that does not answer as it should: queries that hang, a brew that leaves
// a child holding its output, one that colours its output.

// The label's text while it shows, else none.
std::optional<QString> shownText(Sheet& sheet, const char* name) {
    // Does for the sheet's own labels what Sheet::rowText does for those inside a row.
    auto* label = sheet.find<QLabel>(QString::fromLatin1(name));
    return label->isVisible() ? std::optional(label->text()) : std::nullopt;
}

// The brew processes of that command still running, and the children they started.
int alive(const BrewSandbox& sandbox, const QString& command) {
    int count = 0;
    // The record keeps runs that have ended as well, so a match counts only while its process id
    // is still alive; the bool adds 0 or 1.
    for (const QJsonObject& run : sandbox.runs())
        if (run.value("argv").toArray().first().toString() == command)
            count += test::processIsAlive(run.value("pid").toInt());
    return count;
}

bool childrenEnded(const BrewSandbox& sandbox) {
    const std::vector<int> children = sandbox.childProcesses();
    // An empty list gives true, so this alone does not prove that there ever was a child. Where
    // that matters, the test first checks that some were started.
    return std::none_of(children.begin(), children.end(), test::processIsAlive);
}

// The limit is how long a query to brew may take before it is given up. Tests that want the giving
// up pass 1500 ms; those in which it must not happen pass 60 s or 120 s.
StateTimings quickQueries(std::chrono::milliseconds limit) {
    StateTimings timings;
    timings.previewPause = 1ms;
    timings.homebrewQueryLimit = limit;
    return timings;
}

// ImageMagick and ExifTool from the system, oxipng in Quorvelle's own folder.
SystemToolSearch systemAndBundledTools() {
    SystemToolSearch search = test::systemSearchWith({"convert-im6.q16", "exiftool"});
    const std::filesystem::path bundled = test::makeTempFolder();
    // The existing program comes first and the name of the new link second; through the link the
    // folder holds a program that really runs.
    QFile::link(test::toolPath("oxipng"), test::toQString(bundled / "oxipng"));
    search.bundledFolder = test::toQString(bundled);
    return search;
}

// A `brew info` that never answers ends at its time limit: the sheet says Homebrew didn't answer, and
// the rows show the tools the system and Quorvelle have; meanwhile it shows that it is checking.
TEST(ToolSetupView, ABrewInfoThatNeverAnswersEndsAndTheRowsShowTheSystemsTools) {
    if (!test::hasSystemTools({"convert-im6.q16", "exiftool"}))
        GTEST_SKIP() << "needs Debian's ImageMagick and ExifTool";
    QUORVELLE_REQUIRE_TOOL("oxipng");
    const BrewSandbox sandbox;
    sandbox.setControl({{"hang", QJsonArray{"info"}}});
    ToolSetupWorld world(&sandbox, {}, systemAndBundledTools(), quickQueries(1500ms));
    Sheet sheet(world);
    // The query has to be running before its words are read, and the two checks that follow must
    // fit into the 1500 ms it may hang.
    ASSERT_SOON(alive(sandbox, "info") == 1);
    EXPECT_EQ(shownText(sheet, "homebrewQuery"), QStringLiteral("Checking the tools\u2026"));
    EXPECT_TRUE(sheet.find("recheckSpinner")->isVisible());

    ASSERT_SOON(!world.tools.isRefreshing());
    // The refresh is over although brew gave no answer: reaching the limit ends it with a problem
    // to show in place of the checking line.
    EXPECT_EQ(shownText(sheet, "homebrewProblem"), QStringLiteral("Homebrew didn't answer."));
    EXPECT_EQ(shownText(sheet, "homebrewQuery"), std::nullopt);
    EXPECT_FALSE(sheet.find("recheckSpinner")->isVisible());
    EXPECT_EQ(sheet.badge(ToolID::imageMagick), QStringLiteral("Ready"));
    // Takes the file name from the path: "/tools/convert-im6.q16" gives "convert-im6.q16". Without
    // a path the text is empty and the comparison fails without reading a missing value.
    EXPECT_EQ(world.tools.executableURL(ToolID::imageMagick).value_or(QString()).section(u'/', -1),
              QStringLiteral("convert-im6.q16"));
    EXPECT_EQ(sheet.badge(ToolID::exifTool), QStringLiteral("Ready"));
    EXPECT_EQ(sheet.badge(ToolID::oxiPng), QStringLiteral("Ready"));
    EXPECT_EQ(world.tools.source(ToolID::oxiPng), ToolSource::bundled);
    // Giving up must also end the process and its children, not just stop listening. That takes a
    // moment, so it is awaited.
    EXPECT_SOON(alive(sandbox, "info") == 0 && childrenEnded(sandbox));

    // Answering again, Homebrew is believed again.
    sandbox.setControl({});
    sheet.clickScrolledTo(sheet.find<QPushButton>("recheck"));
    ASSERT_SOON(!world.tools.isRefreshing() && !world.tools.statusProblem());
    EXPECT_EQ(shownText(sheet, "homebrewProblem"), std::nullopt);
}

// A brew that prints its answer and exits, leaving a child that holds its output open, has answered.
TEST(ToolSetupView, AnAnswerCountsWhenBrewExitsThoughAChildHoldsItsOutput) {
    QUORVELLE_REQUIRE_TOOL("oxipng");
    const BrewSandbox sandbox({"oxipng"});
    // The queries of the whole test linger: those of the refresh and, with "uses", the one that
    // Remove makes before its alert.
    sandbox.setControl({{"linger", QJsonArray{"--version", "info", "uses"}}});
    // refreshed() waits at most 60 s, which is less than this limit of 120 s, so an answer
    // accepted only when the limit ran out would fail the test.
    ToolSetupWorld world(&sandbox, {}, {}, quickQueries(120s));
    ASSERT_TRUE(world.refreshed());
    Sheet sheet(world);
    EXPECT_EQ(world.tools.statusProblem(), std::nullopt);
    EXPECT_EQ(sheet.badge(ToolID::oxiPng), QStringLiteral("Ready"));
    EXPECT_EQ(world.tools.source(ToolID::oxiPng), ToolSource::homebrew);
    EXPECT_EQ(sheet.badge(ToolID::gifski), QStringLiteral("Not Installed"));

    sheet.clickScrolledTo(sheet.rowButton(ToolID::oxiPng, "remove"));
    QMessageBox* confirm = nullptr;
    ASSERT_SOON(confirm = shownAlert(sheet.view, "removeConfirmation"));
    // Shows that children really were left behind, without which the next check would hold for an
    // empty list.
    EXPECT_FALSE(sandbox.childProcesses().empty());
    EXPECT_SOON(childrenEnded(sandbox)) << "what brew left behind is ended with it";
    alertButton(*confirm, "cancel")->click();
}

// Pressing Recheck while brew info hangs, or Remove… while brew uses does, leaves one query running,
// and the sheet shows what it is checking.
TEST(ToolSetupView, OneQueryOfAKindRunsAtATime) {
    QUORVELLE_REQUIRE_TOOL("oxipng");
    const BrewSandbox sandbox({"oxipng", "qpdf"});
    // Long enough for the hanging queries to outlast the checks on them, so none is ended by the
    // limit and hidden from the count.
    ToolSetupWorld world(&sandbox, {}, {}, quickQueries(60s));
    ASSERT_TRUE(world.refreshed());
    Sheet sheet(world);

    sandbox.setControl({{"hang", QJsonArray{"info", "uses"}}});
    // The first press starts the query and the other four meet one that is still hanging, which
    // they must not add to.
    for (int press = 0; press < 5; ++press)
        sheet.clickScrolledTo(sheet.find<QPushButton>("recheck"));
    ASSERT_SOON(alive(sandbox, "info") == 1);
    // A second query would need a moment to appear, so the count is read once more after a pause.
    QTest::qWait(300);
    EXPECT_EQ(alive(sandbox, "info"), 1);
    EXPECT_EQ(shownText(sheet, "homebrewQuery"), QStringLiteral("Checking the tools\u2026"));

    for (int press = 0; press < 3; ++press)
        sheet.clickScrolledTo(sheet.rowButton(ToolID::oxiPng, "remove"));
    ASSERT_SOON(alive(sandbox, "uses") == 1);
    EXPECT_EQ(shownText(sheet, "homebrewQuery"), QStringLiteral("Checking what needs oxipng\u2026"));
    // Another tool's question replaces it.
    sheet.clickScrolledTo(sheet.rowButton(ToolID::qpdf, "remove"));
    EXPECT_SOON(world.tools.dependentsCheck() == ToolID::qpdf);
    EXPECT_EQ(shownText(sheet, "homebrewQuery"), QStringLiteral("Checking what needs qpdf\u2026"));
    // Time for a second process to show itself: the query about oxipng must have been ended when
    // the one about qpdf began, so one is left and not two.
    QTest::qWait(300);
    EXPECT_EQ(alive(sandbox, "uses"), 1);

    // Once brew answers, the sheet asks about the tool last pressed, once.
    sandbox.setControl({});
    world.tools.refresh();
    sheet.clickScrolledTo(sheet.rowButton(ToolID::oxiPng, "remove"));
    QMessageBox* confirm = nullptr;
    ASSERT_SOON(confirm = shownAlert(sheet.view, "removeConfirmation"));
    // Three questions were asked in turn, about oxipng, qpdf and oxipng again, and the alert has
    // to belong to the last.
    EXPECT_EQ(confirm->text(), QStringLiteral("Remove oxipng?"));
    EXPECT_SOON(alive(sandbox, "uses") == 0);
    alertButton(*confirm, "cancel")->click();
    ASSERT_SOON(!world.tools.isRefreshing());
    // Nothing may stay behind: the info queries that hung have ended along with any children.
    EXPECT_SOON(alive(sandbox, "info") == 0 && childrenEnded(sandbox));
}

// brew's colours and other terminal controls never reach the Technical Log or the failure's sentence.
TEST(ToolSetupView, TheTechnicalLogShowsBrewsColouredOutputAsText) {
    QUORVELLE_REQUIRE_TOOL("exiftool");
    const BrewSandbox sandbox;
    // Has brew put terminal control sequences into its output, as it would when writing to a
    // terminal.
    sandbox.setControl({{"colour", true}});
    ToolSetupWorld world(&sandbox);
    ASSERT_TRUE(world.refreshed());
    Sheet sheet(world);
    sheet.clickScrolledTo(sheet.find<QToolButton>("technicalLogDisclosure"));
    sheet.clickScrolledTo(sheet.rowButton(ToolID::exifTool, "install"));
    QMessageBox* confirm = nullptr;
    ASSERT_SOON(confirm = shownAlert(sheet.view, "installConfirmation"));
    alertButton(*confirm, "confirm")->click();
    ASSERT_SOON(!world.tools.isOperationActive());
    const QString log = sheet.find<QPlainTextEdit>("technicalLogText")->toPlainText();
    // The newlines on both sides make sure that nothing of a colour code is left before or after
    // the line's text.
    EXPECT_TRUE(log.contains(QStringLiteral("\n==> Fetching exiftool\n"))) << log.toStdString();
    // 0x1B is the escape character that begins a terminal control sequence, so its absence covers
    // other controls than colours too.
    EXPECT_FALSE(log.contains(QChar(0x1B))) << log.toStdString();
    EXPECT_EQ(sheet.badge(ToolID::exifTool), QStringLiteral("Ready"));

    // Colour is set again beside the unknown formula, so the error that ends up in the footer is
    // coloured output as well.
    sandbox.setControl({{"colour", true}, {"unknown", QJsonArray{"gifski"}}});
    sheet.clickScrolledTo(sheet.rowButton(ToolID::gifski, "install"));
    ASSERT_SOON(confirm = shownAlert(sheet.view, "installConfirmation"));
    alertButton(*confirm, "confirm")->click();
    ASSERT_SOON(!world.tools.isOperationActive());
    const QString footer = sheet.find<QLabel>("lastOperationError")->text();
    // The footer takes its sentence from brew's error output by a way of its own, so it is checked
    // apart from the log.
    EXPECT_TRUE(footer.contains(QStringLiteral("Error: No formulae or casks found for gifski.")))
        << footer.toStdString();
    EXPECT_FALSE(footer.contains(QChar(0x1B)));
}

} // namespace
} // namespace quorvelle
