/*
 * Edits how the resize step scales an image: by a bounding size, one side, an exact size or a
 * percentage. Every control writes its own field through m_sync.edit, and display then sets all
 * controls from the record, showing just those the mode uses. Fields of hidden controls keep their
 * values, so changing the mode loses nothing. Since display sets widgets whose signals also start
 * edits, it blocks the signals of the mode menu, the slider and the checkbox while it works.
 */
#include "ui/inspectors/ResizeInspector.h"

#include "ui/inspectors/DimensionRow.h"
#include "ui/kit/AccessibleControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>

namespace quorvelle::ui {
namespace {

struct ModeChoice {
    ResizeMode mode;
    const char* name;
    const char* help;
};

// The order here is the order in the menu, and the first entry is also what choiceOf falls back
// to.
constexpr ModeChoice modeChoices[] = {
    {ResizeMode::fitWithin, "Fit Within", "Scales each image to fit inside this size. Proportions are kept."},
    {ResizeMode::width, "Width", "Sets the width. The height follows, so proportions are kept."},
    {ResizeMode::height, "Height", "Sets the height. The width follows, so proportions are kept."},
    {ResizeMode::exact, "Exact Size",
     "Forces this exact size. Images with different proportions are stretched."},
    {ResizeMode::percentage, "Percentage", "Scales by a percentage. Proportions are kept."},
};

// Returns a reference into the static table, so it stays valid. A mode that is not in the table
// gets the Fit Within entry.
const ModeChoice& choiceOf(ResizeMode mode) {
    for (const ModeChoice& choice : modeChoices)
        if (choice.mode == mode)
            return choice;
    return modeChoices[0];
}

} // namespace

// The slider and its text take m_scaleRow as parent, so that member must be declared before them:
// members are initialised in the order of their declaration, not of this list.
ResizeInspector::ResizeInspector(Push push, QWidget* parent)
    : StepInspector(parent)
    , m_mode(new LabelledComboBox(this))
    , m_width(new DimensionRow(QString(), this))
    , m_height(new DimensionRow(QString(), this))
    , m_scaleRow(new InspectorRow(tr("Scale"), this))
    , m_scale(new QSlider(Qt::Horizontal, m_scaleRow))
    , m_scaleText(new QLabel(m_scaleRow))
    , m_neverUpscale(new QCheckBox(tr("Never upscale"), this))
    , m_sync(ResizeParameters{}, std::move(push),
             [this](const ResizeParameters& params) { display(params); }) {
    setObjectName(QStringLiteral("resizeInspector"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(7);

    auto* modeRow = new InspectorRow(tr("Mode"), this);
    m_mode->setObjectName(QStringLiteral("resizeMode"));
    m_mode->setAccessibleName(tr("Mode"));
    m_mode->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // Each item carries its mode as data, so code that reads or selects a mode does not depend on
    // the item's position.
    for (const ModeChoice& choice : modeChoices)
        m_mode->addItem(tr(choice.name), static_cast<int>(choice.mode));
    modeRow->addContent(m_mode);
    layout->addWidget(modeRow);

    m_width->setObjectName(QStringLiteral("resizeWidth"));
    m_height->setObjectName(QStringLiteral("resizeHeight"));
    layout->addWidget(m_width);
    layout->addWidget(m_height);

    m_scaleRow->setObjectName(QStringLiteral("resizeScaleRow"));
    m_scale->setObjectName(QStringLiteral("resizeScale"));
    m_scale->setAccessibleName(tr("Scale"));
    // Set before valueChanged is connected, because raising the slider from its initial 0 to 1
    // emits that signal and would count as an edit.
    m_scale->setRange(1, 200);
    // A drag is one edit (one undo entry), taken when the slider is let go; the text follows along.
    m_scale->setTracking(false);
    connect(m_scale, &QSlider::sliderMoved, this,
            [this](int value) { m_scaleText->setText(QStringLiteral("%1%").arg(value)); });
    m_scaleText->setObjectName(QStringLiteral("resizeScaleText"));
    m_scaleText->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_scaleText->setFixedWidth(36);
    m_scaleText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_scaleRow->addContent(m_scale);
    m_scaleRow->addContent(m_scaleText);
    layout->addWidget(m_scaleRow);

    m_neverUpscale->setObjectName(QStringLiteral("resizeNeverUpscale"));
    auto* toggleIndent = new QHBoxLayout;
    // Moves the checkbox past the label column, as it has no row label of its own.
    toggleIndent->setContentsMargins(InspectorRow::labelWidth() + 8, 0, 0, 0);
    toggleIndent->addWidget(m_neverUpscale);
    toggleIndent->addStretch(1);
    layout->addLayout(toggleIndent);

    // The activated signal comes from the user's choice and not from setCurrentIndex. It also
    // comes when the current entry is picked again, and edit then finds an equal record and stops.
    connect(m_mode, &QComboBox::activated, this, [this](int index) {
        const auto mode = static_cast<ResizeMode>(m_mode->itemData(index).toInt());
        m_sync.edit([mode](ResizeParameters& p) { p.mode = mode; });
    });
    connect(m_width, &DimensionRow::valueEdited, this,
            [this](std::int64_t value) { m_sync.edit([value](ResizeParameters& p) { p.width = value; }); });
    connect(m_height, &DimensionRow::valueEdited, this,
            [this](std::int64_t value) { m_sync.edit([value](ResizeParameters& p) { p.height = value; }); });
    // Stores the slider's position, so the first real move replaces a value beyond its range: with
    // 350 stored the slider stands at 200, and dragging it to 150 stores 150.
    connect(m_scale, &QSlider::valueChanged, this,
            [this](int value) { m_sync.edit([value](ResizeParameters& p) { p.percentage = value; }); });
    connect(m_neverUpscale, &QCheckBox::toggled, this,
            [this](bool on) { m_sync.edit([on](ResizeParameters& p) { p.neverUpscale = on; }); });

    display(m_sync.params());
}

void ResizeInspector::setInstance(const ActionInstance& instance) {
    m_sync.setInstance(instance);
}

void ResizeInspector::display(const ResizeParameters& params) {
    // Showing a record never edits it: a stored 350% keeps its number though the slider ends at 200.
    const QSignalBlocker blockMode(m_mode);
    // Without this, a stored 350 would set the slider to 200, valueChanged would call edit with
    // 200, and merely showing the step would change and push it.
    const QSignalBlocker blockScale(m_scale);
    const QSignalBlocker blockToggle(m_neverUpscale);

    const ModeChoice& choice = choiceOf(params.mode);
    // For a mode without an item findData returns -1, which leaves the menu with no selection.
    m_mode->setCurrentIndex(m_mode->findData(static_cast<int>(params.mode)));
    m_mode->setToolTip(tr(choice.help));

    const bool fit = params.mode == ResizeMode::fitWithin;
    m_width->setLabel(fit ? tr("Max width") : tr("Width"));
    m_height->setLabel(fit ? tr("Max height") : tr("Height"));
    m_width->setValue(params.width);
    m_height->setValue(params.height);
    // Fit Within and Exact Size show both rows, Width and Height one each, and Percentage neither.
    // The values above are set even for a hidden row.
    m_width->setVisible(fit || params.mode == ResizeMode::width || params.mode == ResizeMode::exact);
    m_height->setVisible(fit || params.mode == ResizeMode::height || params.mode == ResizeMode::exact);

    m_scaleRow->setVisible(params.mode == ResizeMode::percentage);
    // Clamped as a 64-bit number before the cast, so that a very large stored percentage cannot be
    // cut down to a wrong int. The text below uses the stored number unclamped.
    m_scale->setValue(static_cast<int>(std::clamp<std::int64_t>(params.percentage, 1, 200)));
    m_scaleText->setText(QStringLiteral("%1%").arg(params.percentage));

    const bool exact = params.mode == ResizeMode::exact;
    m_neverUpscale->setChecked(params.neverUpscale);
    // Exact Size greys the checkbox out but keeps its stored state, which applies again once
    // another mode is chosen.
    m_neverUpscale->setEnabled(!exact);
    m_neverUpscale->setToolTip(exact ? tr("Exact Size always produces the requested dimensions")
                                     : tr("Images smaller than the target keep their original size"));
}

} // namespace quorvelle::ui
