/*
 * Drives the widgets of the image resize inspector and checks them against the parameters stored
 * for the step. A test encodes a ResizeParameters record and passes it to showStep, then reads the
 * widgets or edits through them, and finally compares the stored data and the undo count. The
 * fixture finds widgets by object name, and its summary of the visible rows lets one string list
 * cover which rows a mode shows, their labels and their numbers. Showing a step must leave the
 * stored bytes and the undo stack as they were; only an edit may change them.
 */
#include "InspectorTesting.h"
#include "core/steps/ResizeParameters.h"
#include "ui/inspectors/DimensionRow.h"
#include "ui/inspectors/WholeNumberField.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTest>

namespace quorvelle::test {
namespace {

const QString resizeID = QStringLiteral("com.harvik.quorvelle.action.resize-image");

// The values go in by position, and width, height and percentage share one type, so a swapped pair
// would still compile.
ResizeParameters record(ResizeMode mode, std::int64_t width, std::int64_t height, std::int64_t percentage,
                        bool neverUpscale) {
    return ResizeParameters{mode, width, height, percentage, neverUpscale};
}

// Each accessor looks its widget up again on every call, so no pointer is carried over from one
// showStep call to the next.
class ResizeInspector : public InspectorFixture {
public:
    QComboBox* mode() const { return child<QComboBox>("resizeMode"); }
    ui::DimensionRow* width() const { return child<ui::DimensionRow>("resizeWidth"); }
    ui::DimensionRow* height() const { return child<ui::DimensionRow>("resizeHeight"); }
    QSlider* scale() const { return child<QSlider>("resizeScale"); }
    QCheckBox* upscale() const { return child<QCheckBox>("resizeNeverUpscale"); }

    // The size rows and scale shown, as "label=value" in order.
    QStringList rows() const {
        // isVisibleTo asks whether a row would show if the view were shown, so the view needs no
        // window on screen. Hidden rows are left out: a record in width mode gives only
        // Width=1024, though it also holds the height 600.
        QStringList shown;
        for (const ui::DimensionRow* row : {width(), height()})
            if (row->isVisibleTo(view.get()))
                shown.push_back(row->label() + QLatin1Char('=') + row->field()->text());
        if (child<QWidget>("resizeScaleRow")->isVisibleTo(view.get()))
            shown.push_back(QStringLiteral("Scale=") + child<QLabel>("resizeScaleText")->text());
        return shown;
    }
};

TEST_F(ResizeInspector, ShowsTheStoredRecordAsItIs) {
    // The sizes 0 and -3 and the scale of 350% must appear unchanged: the inspector shows such
    // numbers rather than clamping them.
    const struct {
        const char* name;
        ResizeParameters stored;
        const char* mode;
        QStringList rows;
        const char* modeHelp;
    } cases[] = {
        {"fit within",
         record(ResizeMode::fitWithin, 800, 600, 50, true),
         "Fit Within",
         {"Max width=800", "Max height=600"},
         "Scales each image to fit inside this size. Proportions are kept."},
        {"width",
         record(ResizeMode::width, 1024, 600, 50, false),
         "Width",
         {"Width=1024"},
         "Sets the width. The height follows, so proportions are kept."},
        {"height",
         record(ResizeMode::height, 1024, 480, 50, true),
         "Height",
         {"Height=480"},
         "Sets the height. The width follows, so proportions are kept."},
        {"exact",
         record(ResizeMode::exact, 0, -3, 50, false),
         "Exact Size",
         {"Width=0", "Height=-3"},
         "Forces this exact size. Images with different proportions are stretched."},
        {"percentage beyond the slider",
         record(ResizeMode::percentage, 1, 1, 350, true),
         "Percentage",
         {"Scale=350%"},
         "Scales by a percentage. Proportions are kept."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray data = *c.stored.encodedData();
        showStep(resizeID, data);
        EXPECT_EQ(mode()->currentText(), QLatin1String(c.mode));
        EXPECT_EQ(mode()->toolTip(), QLatin1String(c.modeHelp));
        EXPECT_EQ(rows(), c.rows);
        EXPECT_EQ(upscale()->isChecked(), c.stored.neverUpscale);
        const bool exact = c.stored.mode == ResizeMode::exact;
        EXPECT_EQ(upscale()->isEnabled(), !exact);
        EXPECT_EQ(upscale()->toolTip(),
                  exact ? QStringLiteral("Exact Size always produces the requested dimensions")
                        : QStringLiteral("Images smaller than the target keep their original size"));
        // Compares bytes, not decoded records, so even a rewrite with the same meaning would fail.
        EXPECT_EQ(stored().parameterData, data);
        EXPECT_EQ(undo->count(), 0);
    }
}

TEST_F(ResizeInspector, EachEditStoresItsRecord) {
    const ResizeParameters start = record(ResizeMode::width, 1024, 600, 40, false);
    // Each case changes one field of start and expects the others to stay. The scale cases move
    // the slider while the mode is width: 40 becomes 1 or 200, the slider's two ends, and the size
    // stays 1024 by 600.
    const struct {
        const char* name;
        std::function<void(ResizeInspector&)> edit;
        ResizeParameters stored;
    } cases[] = {
        {"mode keeps the numbers",
         [](ResizeInspector& t) { t.mode()->activated(t.mode()->findText(QStringLiteral("Fit Within"))); },
         record(ResizeMode::fitWithin, 1024, 600, 40, false)},
        {"width",
         [](ResizeInspector& t) {
             // Selecting the old text first makes the typed digits replace 1024 instead of adding
             // to it.
             t.width()->field()->selectAll();
             QTest::keyClicks(t.width()->field(), QStringLiteral("300"));
             QTest::keyClick(t.width()->field(), Qt::Key_Return);
         },
         record(ResizeMode::width, 300, 600, 40, false)},
        {"never upscale", [](ResizeInspector& t) { t.upscale()->click(); },
         record(ResizeMode::width, 1024, 600, 40, true)},
        {"scale to its low end", [](ResizeInspector& t) { t.scale()->setValue(t.scale()->minimum()); },
         record(ResizeMode::width, 1024, 600, 1, false)},
        {"scale to its high end", [](ResizeInspector& t) { t.scale()->setValue(t.scale()->maximum()); },
         record(ResizeMode::width, 1024, 600, 200, false)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        showStep(resizeID, *start.encodedData());
        c.edit(*this);
        expectOneEdit(c.stored);
    }
}

TEST_F(ResizeInspector, SwitchingModesBackShowsTheEarlierNumbers) {
    showStep(resizeID, *record(ResizeMode::width, 1024, 768, 40, true).encodedData());
    // Emitting activated stands in for the user's pick; setting the index from code would not emit
    // that signal.
    mode()->activated(mode()->findText(QStringLiteral("Percentage")));
    EXPECT_EQ(rows(), QStringList{QStringLiteral("Scale=40%")});
    mode()->activated(mode()->findText(QStringLiteral("Exact Size")));
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("Width=1024"), QStringLiteral("Height=768")}));
    EXPECT_FALSE(upscale()->isEnabled());
    EXPECT_TRUE(upscale()->isChecked()) << "the disabled toggle keeps its value";
    EXPECT_EQ(ResizeParameters::decodeFromData(stored().parameterData),
              record(ResizeMode::exact, 1024, 768, 40, true));
    EXPECT_EQ(undo->count(), 2);
}

TEST_F(ResizeInspector, UndecodableDataShowsTheDefaultsUntilTheFirstEdit) {
    // This mode name does not decode, so the view falls back to Fit Within at 1600 by 1600.
    showStep(resizeID, "{\"mode\":\"sideways\"}");
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("Max width=1600"), QStringLiteral("Max height=1600")}));
    EXPECT_EQ(stored().parameterData, "{\"mode\":\"sideways\"}");
    upscale()->click();
    // One click stores a whole default record with neverUpscale turned off, so that field is on by
    // default.
    ResizeParameters edited;
    edited.neverUpscale = false;
    expectOneEdit(edited);
}

} // namespace
} // namespace quorvelle::test
