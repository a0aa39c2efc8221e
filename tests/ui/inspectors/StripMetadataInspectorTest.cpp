#include "InspectorTesting.h"
#include "core/steps/StripMetadataParameters.h"
#include "ui/inspectors/InspectorRow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

namespace quorvelle::test {
namespace {

const QString stripID = QStringLiteral("com.harvik.quorvelle.action.strip-metadata");

StripMetadataParameters with(const std::function<void(StripMetadataParameters&)>& change) {
    StripMetadataParameters p;
    change(p);
    return p;
}

class StripMetadataInspector : public InspectorFixture {
public:
    QComboBox* preset() const { return child<QWidget>("stripPreset")->findChild<QComboBox*>(); }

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
    const QStringList keep{"Keep", "Color profile=on", "Copyright=off", "Embedded dates=off",
                           "File modification date=off"};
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
    const StripMetadataParameters edited = with([](auto& p) {
        p.preset = MetadataPreset::custom;
        p.removeAll = false;
        p.removeThumbnails = false;
        p.preserveColorProfile = false;
        p.preserveCopyright = true;
    });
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
    flag("Copyright")->click();
    flag("Copyright")->click();
    EXPECT_EQ(StripMetadataParameters::decodeFromData(stored().parameterData),
              with([](auto& p) { p.preset = MetadataPreset::custom; }));
    EXPECT_EQ(preset()->currentText(), QStringLiteral("Custom"));
    EXPECT_EQ(undo->count(), 2);
}

} // namespace
} // namespace quorvelle::test
