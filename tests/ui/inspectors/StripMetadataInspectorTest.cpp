/*
 * Checks the inspector for a metadata removal step in two parts. The first compares the preset box
 * and the flag toggles with the stored StripMetadataParameters, and clicks through them to see
 * which preset and flags an edit stores. The second tests the metadata line, which needs a found
 * ExifTool: its fixture builds an AppState over a sandboxed Homebrew, queues real images and waits
 * for the metadata probe to finish. Those waits matter because tool lookup and probing finish
 * while the event loop runs, so the line's text can be judged only afterwards.
 */
#include "InspectorTesting.h"
#include "core/steps/StripMetadataParameters.h"
#include "state/files/FileQueueState.h"
#include "state/metadata/MetadataProbeState.h"
#include "state/tools/ToolState.h"
#include "support/BrewSandbox.h"
#include "ui/inspectors/InspectorRow.h"
#include "ui/inspectors/MetadataLine.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTest>

namespace quorvelle::test {
namespace {

const QString stripID = QStringLiteral("com.harvik.quorvelle.action.strip-metadata");

// Starts from the defaults and applies the change, so each expected value names only what differs
// from a new step.
StripMetadataParameters with(const std::function<void(StripMetadataParameters&)>& change) {
    StripMetadataParameters p;
    change(p);
    return p;
}

class StripMetadataInspector : public InspectorFixture {
public:
    // The object name belongs to a widget around the combo box, so the box itself is found by type
    // inside it.
    QComboBox* preset() const { return child<QWidget>("stripPreset")->findChild<QComboBox*>(); }

    // The toggles share one object name and are told apart by their title. A title that matches
    // none records a test failure and returns null.
    QCheckBox* flag(const char* title) const {
        for (QCheckBox* toggle : view->findChildren<QCheckBox*>(QStringLiteral("stripFlag")))
            if (toggle->text() == QLatin1String(title))
                return toggle;
        ADD_FAILURE() << "no toggle " << title;
        return nullptr;
    }

    // The preset, the section titles and the shown toggles with their values, top to bottom.
    QStringList shown() const {
        QStringList lines{QStringLiteral("Preset=") + preset()->currentText()};
        // findChildren walks the widget tree in child order, so the list matches the layout only
        // while widgets are added from top to bottom. The object name sectionTitle must stay on
        // labels, since the cast below is unchecked.
        for (QWidget* widget : view->findChildren<QWidget*>()) {
            if (!widget->isVisibleTo(view.get()))
                continue;
            if (widget->objectName() == QLatin1String("sectionTitle"))
                lines.push_back(static_cast<QLabel*>(widget)->text());
            else if (auto* toggle = qobject_cast<QCheckBox*>(widget))
                lines.push_back(toggle->text() + (toggle->isChecked() ? "=on" : "=off"));
        }
        return lines;
    }
};

TEST_F(StripMetadataInspector, ShowsThePresetAndTheFlags) {
    // These four toggles and their title end the list in both cases, whatever the remove flags
    // are.
    const QStringList keep{"Keep", "Color profile=on", "Copyright=off", "Embedded dates=off",
                           "File modification date=off"};
    // While removeAll is on, the five category toggles are hidden and only its own toggle stands
    // under Remove. Turning it off reveals them, each with its stored value: removeCamera set to
    // false reads Camera and device=off.
    const struct {
        const char* name;
        StripMetadataParameters stored;
        QStringList shown;
    } cases[] = {
        {"a new step", {}, QStringList{"Preset=Privacy Clean", "Remove", "All removable metadata=on"} + keep},
        {"custom, by category", with([](auto& p) {
             p.preset = MetadataPreset::custom;
             p.removeAll = false;
             p.removeCamera = false;
         }),
         QStringList{"Preset=Custom", "Remove", "All removable metadata=off", "Location (GPS)=on",
                     "Camera and device=off", "Descriptions and keywords=on", "Editing history=on",
                     "Thumbnails and previews=on"} +
             keep},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray data = *c.stored.encodedData();
        showStep(stripID, data);
        EXPECT_EQ(shown(), c.shown);
        EXPECT_EQ(stored().parameterData, data);
        EXPECT_EQ(undo->count(), 0);
    }
    EXPECT_EQ(flag("All removable metadata")->accessibleName(),
              QStringLiteral("Remove all removable metadata"));
}

TEST_F(StripMetadataInspector, PresetsSetTheFlagsAndEveryFlagEditIsCustom) {
    // Differs from both presets in remove flags and keep flags alike, so a preset that reset only
    // one group would be caught.
    const StripMetadataParameters edited = with([](auto& p) {
        p.preset = MetadataPreset::custom;
        p.removeAll = false;
        p.removeThumbnails = false;
        p.preserveColorProfile = false;
        p.preserveCopyright = true;
    });
    // The activated indexes follow the combo box order: 0 is privacyClean, 1 is
    // removeEverythingSafe, 2 is custom. Picking one of the first two brings back that preset's
    // flags, while picking custom changes only the preset. The last case also shows that
    // removeEverythingSafe has the same flags as a default record.
    const struct {
        const char* name;
        StripMetadataParameters start;
        std::function<void(StripMetadataInspector&)> edit;
        StripMetadataParameters stored;
    } cases[] = {
        {"a flag",
         {},
         [](StripMetadataInspector& t) { t.flag("All removable metadata")->click(); },
         with([](auto& p) {
             p.preset = MetadataPreset::custom;
             p.removeAll = false;
         })},
        {"a keep flag under another preset", StripMetadataParameters::removeEverythingSafe(),
         [](StripMetadataInspector& t) { t.flag("Embedded dates")->click(); }, with([](auto& p) {
             p.preset = MetadataPreset::custom;
             p.preserveEmbeddedDates = true;
         })},
        {"remove everything safe after custom edits", edited,
         [](StripMetadataInspector& t) { t.preset()->activated(1); },
         StripMetadataParameters::removeEverythingSafe()},
        {"privacy clean after custom edits", edited,
         [](StripMetadataInspector& t) { t.preset()->activated(0); },
         StripMetadataParameters::privacyClean()},
        {"custom keeps every flag", StripMetadataParameters::removeEverythingSafe(),
         [](StripMetadataInspector& t) { t.preset()->activated(2); },
         with([](auto& p) { p.preset = MetadataPreset::custom; })},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        showStep(stripID, *c.start.encodedData());
        c.edit(*this);
        expectOneEdit(c.stored);
    }
}

TEST_F(StripMetadataInspector, AFlagTurnedOnAndOffAgainStaysCustom) {
    showStep(stripID, *StripMetadataParameters{}.encodedData());
    // After two clicks the flags equal those of the starting record, yet the preset must not jump
    // back to Privacy Clean just because they match again. Each click is its own undo entry, hence
    // the count of 2.
    flag("Copyright")->click();
    flag("Copyright")->click();
    EXPECT_EQ(StripMetadataParameters::decodeFromData(stored().parameterData),
              with([](auto& p) { p.preset = MetadataPreset::custom; }));
    EXPECT_EQ(preset()->currentText(), QStringLiteral("Custom"));
    EXPECT_EQ(undo->count(), 2);
}

// The metadata line over a Homebrew of the test's own with ExifTool installed and real images.
class StripMetadataLine : public InspectorFixture {
public:
    void SetUp() override {
        for (const char* tool : {"magick", "exiftool"})
            QUORVELLE_REQUIRE_TOOL(tool);
        // The sandbox has to exist before the environment is filled in, because its brew path
        // becomes the sole Homebrew candidate.
        sandbox = std::make_unique<BrewSandbox>(QStringList{"exiftool"});
        AppStateEnvironment environment;
        environment.defaults = freshDefaults();
        environment.timings.previewPause = std::chrono::milliseconds(10);
        environment.temporaryFolder = makeTempFolder();
        environment.recipeFolder = makeTempFolder();
        environment.homebrewCandidates = {sandbox->brewPath()};
        // The environment is moved into the new AppState, so its settings have to be made above
        // this point.
        state = std::make_unique<AppState>(std::move(environment));
    }

    ui::MetadataLine* line() const { return child<ui::MetadataLine>("stripMetadataLine"); }

    // A JPEG with a camera model and a GPS position.
    std::filesystem::path photo(const char* name) const {
        const std::filesystem::path path = makeImage(folder / name);
        // ExifTool writes the tags into the image itself; -overwrite_original stops it from
        // leaving a backup copy beside it.
        const CommandResult tagged =
            runTool("exiftool", {"-q", "-overwrite_original", "-Model=Test Camera", "-GPSLatitude=47.5",
                                 "-GPSLatitudeRef=N", toQString(path)});
        EXPECT_EQ(tagged.exitCode, 0) << tagged.output.toStdString();
        return path;
    }

    // Queues the files and waits until the probe has read them all and the line says so.
    void queue(std::vector<std::filesystem::path> paths, const QString& expected) {
        // The expected total is the number already read plus the new files, taken before paths is
        // moved from. With two summaries present and two photos added, the wait is for four.
        const qsizetype images = state->metadataProbe().summaries().size() + qsizetype(paths.size());
        state->fileQueue().ingest(std::move(paths));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const MetadataProbeState& probe = state->metadataProbe();
                // All three conditions are needed: an idle probe may simply not have started, and
                // a full count or a matching text does not show that it has ended.
                return probe.summaries().size() == images && !probe.isProbing() && line()->text() == expected;
            },
            30000))
            << line()->text().toStdString();
    }

    std::filesystem::path folder = makeTempFolder();
    std::unique_ptr<BrewSandbox> sandbox;
};

TEST_F(StripMetadataInspector, WithoutExifToolThereIsNoMetadataLine) {
    showStep(stripID, *StripMetadataParameters{}.encodedData());
    // The line is hidden before the first check as well. Waiting until Homebrew has been looked
    // for makes sure it stays hidden for lack of ExifTool, not because nothing has been checked
    // yet.
    state->toolState().refresh();
    ASSERT_TRUE(QTest::qWaitFor([&] { return state->toolState().homebrewChecked(); }, 10000));
    // Lets events already posted reach the view before the line is read.
    QCoreApplication::processEvents();
    EXPECT_FALSE(child<ui::MetadataLine>("stripMetadataLine")->isVisibleTo(view.get()));
}

TEST_F(StripMetadataLine, CountsTheQueuedImagesThatHoldMetadata) {
    showStep(stripID, *StripMetadataParameters{}.encodedData());
    // ExifTool is not known before the first status refresh has found it.
    EXPECT_FALSE(line()->isVisibleTo(view.get()));
    // The wait runs the event loop so the lookup can finish; the line is expected to show as soon
    // as the executable is known.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return state->toolState().executableURL(ToolID::exifTool).has_value(); }, 30000));
    EXPECT_TRUE(line()->isVisibleTo(view.get()));
    EXPECT_EQ(line()->toolTip(),
              QStringLiteral("Orientation is handled automatically: when pixels haven't been normalized "
                             "by an earlier Resize or Convert, the orientation tag is kept so photos "
                             "never appear rotated. Available metadata varies by file and format."));

    // What the line says each time the probe starts or ends.
    QStringList seen;
    QObject::connect(&state->metadataProbe(), &MetadataProbeState::isProbingChanged, view.get(),
                     [&] { seen.push_back(line()->text()); });

    // The stripped PNG adds a summary but nothing to the number in the text. After the three calls
    // there are four summaries, and the line says 3 files.
    queue({makeImage(folder / "clean.png", 64, 48, {"-strip"})},
          QStringLiteral("No removable metadata found"));
    EXPECT_TRUE(line()->findChild<QWidget*>("stripMetadataProbing")->isHidden());
    queue({photo("one.jpg")}, QStringLiteral("Metadata found in 1 file"));
    queue({photo("two.jpg"), photo("three.jpg")}, QStringLiteral("Metadata found in 3 files"));

    // Every probe showed the spinner's text while it ran and the count once it ended.
    ASSERT_GE(seen.size(), 6);
    // The signal comes in pairs, start then end, so even entries hold the probing text and odd
    // entries a result. Three queue calls give at least six entries, and a call split over two
    // probes would add another pair.
    for (qsizetype index = 0; index < seen.size(); ++index)
        EXPECT_EQ(seen[index] == QStringLiteral("Inspecting metadata…"), index % 2 == 0) << index;
}

} // namespace
} // namespace quorvelle::test
