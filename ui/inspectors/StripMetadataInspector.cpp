/*
 * Builds the strip-metadata settings from a preset picker and a set of checkboxes, and keeps them
 * in step with the record held by m_sync. A user's choice goes through m_sync.edit(), which
 * changes the record. display() works the other way, running the closures in m_shows to put a
 * record into the controls. The picker and each checkbox add their closure as the constructor
 * builds them, so the first display() has to come after the last of them.
 */
#include "ui/inspectors/StripMetadataInspector.h"

#include "ui/inspectors/ChoiceRow.h"
#include "ui/inspectors/MetadataLine.h"
#include "ui/inspectors/SectionTitle.h"
#include "ui/kit/Style.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

namespace quorvelle::ui {
// The two named presets return a fixed record and ignore the one before. Custom copies the earlier
// record and changes only its preset, so going from Privacy Clean to Custom flips no checkbox.
StripMetadataParameters StripMetadataInspector::choosing(MetadataPreset preset,
                                                         const StripMetadataParameters& before) {
    switch (preset) {
    case MetadataPreset::privacyClean:
        return StripMetadataParameters::privacyClean();
    case MetadataPreset::removeEverythingSafe:
        return StripMetadataParameters::removeEverythingSafe();
    case MetadataPreset::custom:
        break;
    }
    StripMetadataParameters custom = before;
    custom.preset = MetadataPreset::custom;
    return custom;
}

// m_categories starts without a parent because the widget it belongs in is only built in the body.
// m_sync is declared last, so the members that display() reads exist before its callback is handed
// over.
StripMetadataInspector::StripMetadataInspector(AppState& appState, Push push, QWidget* parent)
    : StepInspector(parent)
    , m_categories(new QWidget)
    , m_metadataLine(new MetadataLine(appState, this))
    , m_sync(StripMetadataParameters{}, std::move(push),
             [this](const StripMetadataParameters& params) { display(params); }) {
    setObjectName(QStringLiteral("stripMetadataInspector"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(7);

    auto* preset =
        new ChoiceRow<MetadataPreset>(tr("Preset"), tr("Preset"),
                                      {{MetadataPreset::privacyClean, tr("Privacy Clean")},
                                       {MetadataPreset::removeEverythingSafe, tr("Remove Everything Safe")},
                                       {MetadataPreset::custom, tr("Custom")}},
                                      this);
    preset->setObjectName(QStringLiteral("stripPreset"));
    // The panel is too narrow for the shared label column beside the longest preset, and for the
    // longest flag behind an indent: the picker goes under its label where it must, and the flags start
    // at the edge, so every name shows whole.
    preset->placeControlsUnderLabelWhenNarrow();
    preset->onChosen(this, [this](MetadataPreset chosen) {
        m_sync.edit([chosen](StripMetadataParameters& p) { p = choosing(chosen, p); });
    });
    m_shows.push_back([preset](const StripMetadataParameters& p) { preset->setChoice(p.preset); });
    layout->addWidget(preset);

    auto* flags = new QWidget(this);
    auto* flagsLayout = new QVBoxLayout(flags);
    flagsLayout->setContentsMargins(0, 0, 0, 0);
    flagsLayout->setSpacing(7);
    layout->addWidget(flags);

    flagsLayout->addWidget(makeSectionTitle(tr("Remove"), {}, flags));
    addFlag(flags, tr("All removable metadata"), &StripMetadataParameters::removeAll,
            tr("Remove all removable metadata"));
    m_categories->setParent(flags);
    m_categories->setObjectName(QStringLiteral("stripCategories"));
    // This layout has to be in place before the addFlag() calls for m_categories, which add their
    // checkbox to parent->layout().
    auto* categories = new QVBoxLayout(m_categories);
    categories->setContentsMargins(12, 0, 0, 0);
    categories->setSpacing(6);
    flagsLayout->addWidget(m_categories);
    addFlag(m_categories, tr("Location (GPS)"), &StripMetadataParameters::removeLocation);
    addFlag(m_categories, tr("Camera and device"), &StripMetadataParameters::removeCamera);
    addFlag(m_categories, tr("Descriptions and keywords"), &StripMetadataParameters::removeDescriptive);
    addFlag(m_categories, tr("Editing history"), &StripMetadataParameters::removeEditingHistory);
    addFlag(m_categories, tr("Thumbnails and previews"), &StripMetadataParameters::removeThumbnails);

    flagsLayout->addWidget(makeSectionTitle(tr("Keep"), {0, 4, 0, 0}, flags));
    addFlag(flags, tr("Color profile"), &StripMetadataParameters::preserveColorProfile);
    addFlag(flags, tr("Copyright"), &StripMetadataParameters::preserveCopyright);
    addFlag(flags, tr("Embedded dates"), &StripMetadataParameters::preserveEmbeddedDates);
    addFlag(flags, tr("File modification date"), &StripMetadataParameters::preserveFileModificationDate);

    layout->addWidget(m_metadataLine);

    display(m_sync.params());
}

// Ties one checkbox to one bool of the record through a member pointer, in both directions:
// toggling writes the field, and the closure in m_shows reads it back. An empty accessible name
// falls back to the title.
void StripMetadataInspector::addFlag(QWidget* parent, const QString& title,
                                     bool StripMetadataParameters::*field, const QString& accessibleName) {
    auto* toggle = new QCheckBox(title, parent);
    toggle->setObjectName(QStringLiteral("stripFlag"));
    toggle->setAccessibleName(accessibleName.isEmpty() ? title : accessibleName);
    connect(toggle, &QCheckBox::toggled, this, [this, field](bool on) {
        m_sync.edit([&](StripMetadataParameters& p) {
            p.*field = on;
            // Changed in the same edit as the flag, so no record pairs a hand-picked flag with the
            // name of a fixed preset.
            p.preset = MetadataPreset::custom;
        });
    });
    m_shows.push_back([toggle, field](const StripMetadataParameters& p) {
        // setChecked() emits toggled when the state changes. Unblocked, showing a newly chosen
        // Privacy Clean would run the edit above at the first box that flips and turn the preset
        // into Custom.
        const QSignalBlocker block(toggle);
        toggle->setChecked(p.*field);
    });
    parent->layout()->addWidget(toggle);
}

void StripMetadataInspector::setInstance(const ActionInstance& instance) {
    m_sync.setInstance(instance);
}

void StripMetadataInspector::display(const StripMetadataParameters& params) {
    for (const Shows& show : m_shows)
        show(params);
    // Only hides the category boxes: their flags keep their values and show again once removeAll
    // is off.
    m_categories->setVisible(!params.removeAll);
}

} // namespace quorvelle::ui
