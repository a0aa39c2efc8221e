/*
 * Checks the video conversion settings, where a preset decides which rows appear while the record
 * keeps the settings of all presets. The tests show a record, read menus and rows by object name,
 * and emit menu signals or move controls to edit it. They also cover menus that take in a stored
 * value outside their usual choices, and switching between presets without losing what is hidden.
 */
#include "ui/inspectors/ConvertVideoInspector.h"

#include "InspectorTesting.h"
#include "core/steps/ConvertVideoParameters.h"
#include "ui/inspectors/IndentedToggle.h"
#include "ui/inspectors/QualityRow.h"

#include <QComboBox>
#include <QLabel>
#include <QSlider>

namespace quorvelle::test {
namespace {

const QString videoID = QStringLiteral("com.harvik.quorvelle.action.convert-video");

// Starts from the defaults and applies the changes. The unnamed namespace keeps it apart from the
// helper of the same name for image parameters.
ConvertVideoParameters with(const std::function<void(ConvertVideoParameters&)>& change) {
    ConvertVideoParameters p;
    change(p);
    return p;
}

class ConvertVideoInspector : public InspectorFixture {
public:
    QComboBox* menu(const char* row) const { return child<QWidget>(row)->findChild<QComboBox*>(); }

    // Lists every entry in menu order, so a test can see where an added value was placed and
    // whether it is gone later.
    QStringList entries(const char* row) const {
        QStringList items;
        for (int i = 0; i < menu(row)->count(); ++i)
            items.push_back(menu(row)->itemText(i));
        return items;
    }

    // The rows shown under "Make", by object name.
    QStringList shownRows() const {
        // The result follows the order of this name list, not the layout, so expected rows must be
        // written in the same order. For a GIF that is long side, frame rate, quality, with the
        // two video rows left out.
        QStringList rows;
        for (const char* name :
             {"videoMaxSize", "gifLongSide", "videoKeepAudio", "gifFrameRate", "gifQuality"})
            if (child<QWidget>(name)->isVisibleTo(view.get()))
                rows.push_back(QLatin1String(name));
        return rows;
    }
};

TEST_F(ConvertVideoInspector, ShowsOnlyTheChosenPresetsSettings) {
    const struct {
        VideoPreset preset;
        const char* name;
        QStringList rows;
        const char* description;
    } cases[] = {
        {VideoPreset::webMP4,
         "MP4 for Web",
         {"videoMaxSize", "videoKeepAudio"},
         "Plays everywhere. Looks like the original."},
        {VideoPreset::smallerMP4,
         "Smaller MP4",
         {"videoMaxSize", "videoKeepAudio"},
         "Smaller file, a little softer."},
        {VideoPreset::audioOnly, "Audio Only", {}, "Saves the sound as an .m4a file."},
        {VideoPreset::gif, "Animated GIF", {"gifLongSide", "gifFrameRate", "gifQuality"}, "Loops, no sound."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray data = *with([&](auto& p) { p.preset = c.preset; }).encodedData();
        showStep(videoID, data);
        EXPECT_EQ(menu("videoPreset")->currentText(), QLatin1String(c.name));
        EXPECT_EQ(shownRows(), c.rows);
        EXPECT_EQ(child<QLabel>("videoDescription")->text(), QLatin1String(c.description));
        // The tooltip only has to exist; unlike the description, its wording is not fixed by this
        // test.
        EXPECT_FALSE(child<QLabel>("videoDescription")->toolTip().isEmpty());
        EXPECT_EQ(stored().parameterData, data);
    }
}

TEST_F(ConvertVideoInspector, GIFChoicesListAStoredValueOfTheirOwn) {
    // 24 is not among the seven usual rates. It is expected in numeric order between 20 and 25,
    // making eight entries, while the default long side of 640 is already a usual choice and adds
    // none.
    showStep(videoID, *with([](auto& p) {
                           p.preset = VideoPreset::gif;
                           p.gifFrameRate = 24;
                           p.gifQuality = 0.9;
                       }).encodedData());
    EXPECT_EQ(entries("gifFrameRate"),
              (QStringList{"5 a second", "10 a second", "12 a second", "15 a second", "20 a second",
                           "24 a second", "25 a second", "30 a second"}));
    EXPECT_EQ(menu("gifFrameRate")->currentText(), QStringLiteral("24 a second"));
    EXPECT_EQ(entries("gifLongSide"), (QStringList{"320px", "480px", "640px", "800px", "1280px"}));
    EXPECT_EQ(menu("gifLongSide")->currentText(), QStringLiteral("640px"));
    EXPECT_EQ(child<ui::QualityRow>("gifQuality")->percentText(), QStringLiteral("90%"));

    menu("gifFrameRate")->activated(menu("gifFrameRate")->findText(QStringLiteral("15 a second")));
    // This record leaves the quality at its default, so the comparison relies on that default
    // matching the 0.9 the step started with.
    expectOneEdit(with([](auto& p) {
        p.preset = VideoPreset::gif;
        p.gifFrameRate = 15;
    }));
    // With 15 stored, the extra 24 is no longer needed and the menu drops back to seven entries.
    EXPECT_EQ(entries("gifFrameRate").size(), 7);

    auto* quality = child<ui::QualityRow>("gifQuality");
    // The GIF slider ends at 10%, not at the 1% of the image quality slider. Both ends are read
    // from the slider, so the test fixes the percentages without naming raw positions.
    quality->slider()->setValue(quality->slider()->minimum());
    EXPECT_EQ(quality->percentText(), QStringLiteral("10%"));
    quality->slider()->setValue(quality->slider()->maximum());
    EXPECT_EQ(quality->percentText(), QStringLiteral("100%"));
}

TEST_F(ConvertVideoInspector, SwitchingPresetsKeepsTheHiddenSettings) {
    // Sets video fields under the GIF preset, where their rows are hidden, each to a value that
    // can be recognised when the rows appear.
    const ConvertVideoParameters gif = with([](auto& p) {
        p.preset = VideoPreset::gif;
        p.gifLongSide = 320;
        p.maxSize = VideoMaxSize::hd;
        p.keepAudio = false;
    });
    showStep(videoID, *gif.encodedData());
    // Entry 0 is a preset with the size and audio rows, and entry 3 is the GIF. Reordering the
    // menu would break these indexes.
    menu("videoPreset")->activated(0);
    EXPECT_EQ(menu("videoMaxSize")->currentText(), QStringLiteral("720p"));
    EXPECT_FALSE(child<ui::IndentedToggle>("videoKeepAudio")->toggle()->isChecked());
    // The audio starts off, so the click turns it on. That change must last through the return to
    // the GIF preset, which hides the row again.
    child<ui::IndentedToggle>("videoKeepAudio")->toggle()->click();
    menu("videoPreset")->activated(3);
    EXPECT_EQ(menu("gifLongSide")->currentText(), QStringLiteral("320px"));
    ConvertVideoParameters expected = gif;
    expected.keepAudio = true;
    // Compares decoded records, so only the values count here. Going there and back leaves the
    // original record with keepAudio alone changed, after three undo commands: preset, audio,
    // preset.
    EXPECT_EQ(ConvertVideoParameters::decodeFromData(stored().parameterData), expected);
    EXPECT_EQ(undo->count(), 3);
}

} // namespace
} // namespace quorvelle::test
