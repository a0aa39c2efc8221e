/*
 * Builds one group of settings for each image format offered and shows only the group of the
 * chosen format. The helpers for quality, toggles and effort each create a control, send its edits
 * to m_sync through a pointer to the parameter field, and add to m_shows a function that writes
 * that field back to the control. display() runs those functions and then switches the groups, so
 * a new setting needs no change there. Choosing a format edits only the format field and leaves
 * the settings of the other formats as they were.
 */
#include "ui/inspectors/ConvertInspector.h"

#include "ui/inspectors/ChoiceRow.h"
#include "ui/inspectors/IndentedToggle.h"
#include "ui/inspectors/QualityRow.h"

#include <QVBoxLayout>

namespace quorvelle::ui {
ConvertInspector::ConvertInspector(Push push, QWidget* parent)
    : StepInspector(parent)
    , m_sync(ConvertParameters{}, std::move(push),
             [this](const ConvertParameters& params) { display(params); }) {
    setObjectName(QStringLiteral("convertInspector"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(7);

    // This row belongs to the inspector and not to a group, so it stays visible whichever format
    // is chosen.
    auto* format = new ChoiceRow<OutputImageFormat>(tr("Format"), tr("Format"),
                                                    {{OutputImageFormat::jpeg, tr("JPEG")},
                                                     {OutputImageFormat::png, tr("PNG")},
                                                     {OutputImageFormat::webp, tr("WebP")},
                                                     {OutputImageFormat::avif, tr("AVIF")},
                                                     {OutputImageFormat::jxl, tr("JPEG XL")},
                                                     {OutputImageFormat::heic, tr("HEIC")},
                                                     {OutputImageFormat::tiff, tr("TIFF")}},
                                                    this);
    format->setObjectName(QStringLiteral("convertFormat"));
    format->onChosen(this, [this](OutputImageFormat chosen) {
        m_sync.edit([chosen](ConvertParameters& p) { p.format = chosen; });
    });
    // The function holds a plain pointer to the row, which is a child of this inspector and must
    // not be deleted while m_shows still refers to it.
    m_shows.push_back([format](const ConvertParameters& p) { format->setChoice(p.format); });
    layout->addWidget(format);

    // Within a group, the controls appear in the order of the calls that add them.
    QWidget* jpeg = addGroup(OutputImageFormat::jpeg, layout);
    addQuality(jpeg, &ConvertParameters::jpegQuality);
    addToggle(jpeg, tr("Progressive"), &ConvertParameters::jpegProgressive);
    // Worded once because the JPEG, AVIF and HEIC groups share the same toggle, each bound to its
    // own field.
    const QString fullColor = tr("Full color detail");
    const QString fullColorHelp = tr("Keeps color at full resolution (4:4:4) for sharper colored edges and "
                                     "text. Files are larger. Off matches Squoosh.");
    addToggle(jpeg, fullColor, &ConvertParameters::jpegFullColor, fullColorHelp);
    // Wired by hand because no helper handles this type; it follows the same three steps of
    // creating the row, sending its edits and registering how it is shown.
    auto* background = new ChoiceRow<FlattenBackground>(
        tr("Background"), tr("Background for transparent areas"), namedChoices(allFlattenBackgrounds), jpeg);
    background->setObjectName(QStringLiteral("convertBackground"));
    background->setToolTip(
        tr("JPEG can't store transparency; transparent areas are flattened to this color."));
    background->onChosen(this, [this](FlattenBackground chosen) {
        m_sync.edit([chosen](ConvertParameters& p) { p.jpegBackground = chosen; });
    });
    m_shows.push_back([background](const ConvertParameters& p) { background->setChoice(p.jpegBackground); });
    jpeg->layout()->addWidget(background);

    addEffort(addGroup(OutputImageFormat::png, layout), &ConvertParameters::pngEffort);

    QWidget* webp = addGroup(OutputImageFormat::webp, layout);
    addToggle(webp, tr("Lossless"), &ConvertParameters::webpLossless);
    // The third argument names the flag that hides the row: while webpLossless is true the quality
    // disappears, and the compression row below it stays.
    addQuality(webp, &ConvertParameters::webpQuality, &ConvertParameters::webpLossless);
    addEffort(webp, &ConvertParameters::webpEffort);

    QWidget* avif = addGroup(OutputImageFormat::avif, layout);
    addQuality(avif, &ConvertParameters::avifQuality);
    addEffort(avif, &ConvertParameters::avifEffort);
    addToggle(avif, fullColor, &ConvertParameters::avifFullColor, fullColorHelp);

    QWidget* jxl = addGroup(OutputImageFormat::jxl, layout);
    addToggle(jxl, tr("Lossless"), &ConvertParameters::jxlLossless);
    addQuality(jxl, &ConvertParameters::jxlQuality, &ConvertParameters::jxlLossless);
    addEffort(jxl, &ConvertParameters::jxlEffort);

    QWidget* heic = addGroup(OutputImageFormat::heic, layout);
    addQuality(heic, &ConvertParameters::heicQuality);
    addToggle(heic, fullColor, &ConvertParameters::heicFullColor, fullColorHelp);

    QWidget* tiff = addGroup(OutputImageFormat::tiff, layout);
    // It carries the same label as the effort rows but picks from a different enumeration, so
    // addEffort() cannot serve here.
    auto* compression = new ChoiceRow<TIFFCompressionOption>(tr("Compression"), tr("Compression"),
                                                             namedChoices(allTIFFCompressionOptions), tiff);
    compression->setObjectName(QStringLiteral("convertTIFFCompression"));
    compression->onChosen(this, [this](TIFFCompressionOption chosen) {
        m_sync.edit([chosen](ConvertParameters& p) { p.tiffCompression = chosen; });
    });
    m_shows.push_back(
        [compression](const ConvertParameters& p) { compression->setChoice(p.tiffCompression); });
    tiff->layout()->addWidget(compression);

    // Runs after all controls are registered, so the defaults reach each of them and a single
    // group is left visible.
    display(m_sync.params());
}

// Registers the group under its format for display() to find. Call it once for each format: a
// second call would replace the entry, and display() would no longer show or hide the first group.
// Hidden groups take no room, so all of them can share one column.
QWidget* ConvertInspector::addGroup(OutputImageFormat format, QVBoxLayout* layout) {
    auto* group = new QWidget(this);
    group->setObjectName(QStringLiteral("convertGroup-") + toRaw(format));
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->setContentsMargins(0, 0, 0, 0);
    groupLayout->setSpacing(7);
    layout->addWidget(group);
    m_groups[format] = group;
    return group;
}

// Binds a quality row to whichever field the caller names. A null hiddenBy means that no flag can
// hide the row.
void ConvertInspector::addQuality(QWidget* group, double ConvertParameters::*field,
                                  bool ConvertParameters::*hiddenBy) {
    auto* row = new QualityRow(group);
    // Several groups use this same object name, so a search for one particular row has to start
    // from its group.
    row->setObjectName(QStringLiteral("convertQuality"));
    connect(row, &QualityRow::qualityEdited, this, [this, field](double fraction) {
        // The edit refers to this handler's local values by reference, so it must run before the
        // handler returns.
        m_sync.edit([&](ConvertParameters& p) { p.*field = fraction; });
    });
    m_shows.push_back([row, field, hiddenBy](const ConvertParameters& p) {
        row->setQuality(p.*field);
        // Lossless hides the quality but keeps it for when lossless is turned off again.
        row->setVisible(!hiddenBy || !(p.*hiddenBy));
    });
    group->layout()->addWidget(row);
}

// Unlike the menus' activated signal, toggled also reports changes made by code. Keep this in mind
// when changing how the value is written back to the box.
void ConvertInspector::addToggle(QWidget* group, const QString& title, bool ConvertParameters::*field,
                                 const QString& help) {
    auto* toggle = new IndentedToggle(title, group);
    toggle->toggle()->setToolTip(help);
    connect(toggle->toggle(), &QCheckBox::toggled, this,
            [this, field](bool on) { m_sync.edit([&](ConvertParameters& p) { p.*field = on; }); });
    m_shows.push_back([toggle, field](const ConvertParameters& p) { toggle->setChecked(p.*field); });
    group->layout()->addWidget(toggle);
}

// Shared by PNG, WebP, AVIF and JPEG XL; the field pointer gives each format an effort value of
// its own.
void ConvertInspector::addEffort(QWidget* group, CompressionEffort ConvertParameters::*field) {
    auto* row = new ChoiceRow<CompressionEffort>(tr("Compression"), tr("Compression"),
                                                 namedChoices(allCompressionEfforts), group);
    row->setObjectName(QStringLiteral("convertEffort"));
    row->setToolTip(
        tr("Slower compression makes smaller files at the same quality. Balanced is Squoosh's setting."));
    row->onChosen(this, [this, field](CompressionEffort chosen) {
        m_sync.edit([&](ConvertParameters& p) { p.*field = chosen; });
    });
    m_shows.push_back([row, field](const ConvertParameters& p) { row->setChoice(p.*field); });
    group->layout()->addWidget(row);
}

void ConvertInspector::setInstance(const ActionInstance& instance) {
    m_sync.setInstance(instance);
}

// Writes the values into the hidden groups as well, so a group is already correct when it appears.
// A quality row's own visibility is independent of its group's, so the second loop does not undo
// what the first one set. A format without a group leaves all groups hidden.
void ConvertInspector::display(const ConvertParameters& params) {
    for (const Shows& show : m_shows)
        show(params);
    for (const auto& [format, group] : m_groups)
        group->setVisible(format == params.format);
}

} // namespace quorvelle::ui
