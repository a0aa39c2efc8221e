/*
 * Edits the optimize step's mode, JPEG settings and PNG settings. User changes go through
 * m_sync.edit one field at a time, and display writes stored parameters back into the controls.
 * The quality slider needs the most care, because its number has to follow a drag while the
 * parameter changes only at the end of it. The mode decides the explanation text and whether the
 * quality row is shown; the other rows stay visible in both modes.
 */
#include "ui/inspectors/OptimizeInspector.h"

#include "ui/inspectors/ChoiceRow.h"
#include "ui/inspectors/IndentedToggle.h"
#include "ui/inspectors/SectionTitle.h"
#include "ui/kit/Style.h"

#include <QFontDatabase>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>

namespace quorvelle::ui {
// The slider and its number take m_qualityRow as parent, so that row has to be initialized before
// them. Members are initialized in the order the class declares them, whatever the order written
// here.
OptimizeInspector::OptimizeInspector(Push push, QWidget* parent)
    : StepInspector(parent)
    , m_mode(new ChoiceRow<OptimizeMode>(
          tr("Mode"), tr("Mode"),
          {{OptimizeMode::lossless, tr("Lossless")}, {OptimizeMode::smallerFile, tr("Smaller File")}}, this))
    , m_explanation(new QLabel(this))
    , m_qualityRow(new InspectorRow(tr("Max quality"), this))
    , m_quality(new QSlider(Qt::Horizontal, m_qualityRow))
    , m_qualityText(new QLabel(m_qualityRow))
    , m_progressive(new IndentedToggle(tr("Progressive output"), this))
    , m_effort(new ChoiceRow<CompressionEffort>(tr("Effort"), tr("Effort"),
                                                namedChoices(allCompressionEfforts), this))
    , m_interlace(new ChoiceRow<PNGInterlace>(
          tr("Interlacing"), tr("Interlacing"),
          {{PNGInterlace::preserve, tr("Keep as is")}, {PNGInterlace::none, tr("Remove interlacing")}}, this))
    , m_sync(OptimizeParameters{}, std::move(push),
             [this](const OptimizeParameters& params) { display(params); }) {
    setObjectName(QStringLiteral("optimizeInspector"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(7);

    m_mode->setObjectName(QStringLiteral("optimizeMode"));
    layout->addWidget(m_mode);
    m_explanation->setObjectName(QStringLiteral("optimizeExplanation"));
    m_explanation->setTextFormat(Qt::PlainText);
    m_explanation->setWordWrap(true);
    m_explanation->setContentsMargins(InspectorRow::labelWidth() + 8, 0, 0, 0);
    applyTextStyle(*m_explanation, TextStyle::caption, Tone::secondary);
    layout->addWidget(m_explanation);

    layout->addWidget(makeSectionTitle(tr("JPEG"), {InspectorRow::labelWidth() + 8, 4, 0, 0}, this));
    m_qualityRow->setObjectName(QStringLiteral("optimizeQualityRow"));
    m_quality->setObjectName(QStringLiteral("optimizeQuality"));
    m_quality->setAccessibleName(tr("Max quality"));
    // The same limits are used for the clamp in display; change both together.
    m_quality->setRange(40, 100);
    // A drag is one edit (one undo entry), taken when the slider is let go; the number follows along.
    m_quality->setTracking(false);
    m_qualityText->setObjectName(QStringLiteral("optimizeQualityText"));
    m_qualityText->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // The fixed width keeps the slider from changing size when the number goes from two digits to
    // three, as from 99 to 100.
    m_qualityText->setFixedWidth(30);
    m_qualityText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_qualityRow->addContent(m_quality);
    m_qualityRow->addContent(m_qualityText);
    layout->addWidget(m_qualityRow);
    m_progressive->setObjectName(QStringLiteral("optimizeProgressive"));
    layout->addWidget(m_progressive);

    layout->addWidget(
        makeSectionTitle(tr("PNG (always lossless)"), {InspectorRow::labelWidth() + 8, 4, 0, 0}, this));
    m_effort->setObjectName(QStringLiteral("optimizeEffort"));
    layout->addWidget(m_effort);
    m_interlace->setObjectName(QStringLiteral("optimizeInterlace"));
    layout->addWidget(m_interlace);

    m_mode->onChosen(
        this, [this](OptimizeMode mode) { m_sync.edit([mode](OptimizeParameters& p) { p.mode = mode; }); });
    // Updates only the number. With tracking off, valueChanged stays silent during a drag, so
    // moving from 80 to 60 shows the values passed on the way but makes a single edit, with the
    // value at release.
    connect(m_quality, &QSlider::sliderMoved, this,
            [this](int value) { m_qualityText->setText(QString::number(value)); });
    connect(m_quality, &QSlider::valueChanged, this,
            [this](int value) { m_sync.edit([value](OptimizeParameters& p) { p.jpegMaxQuality = value; }); });
    // display sets this box through IndentedToggle::setChecked, which blocks toggled, so only a
    // real change by the user reaches this edit.
    connect(m_progressive->toggle(), &QCheckBox::toggled, this,
            [this](bool on) { m_sync.edit([on](OptimizeParameters& p) { p.jpegProgressive = on; }); });
    m_effort->onChosen(this, [this](CompressionEffort effort) {
        m_sync.edit([effort](OptimizeParameters& p) { p.pngEffort = effort; });
    });
    m_interlace->onChosen(this, [this](PNGInterlace interlace) {
        m_sync.edit([interlace](OptimizeParameters& p) { p.pngInterlace = interlace; });
    });

    display(m_sync.params());
}

void OptimizeInspector::setInstance(const ActionInstance& instance) {
    m_sync.setInstance(instance);
}

// Sets the controls from the parameters alone, including the quality in lossless mode, so the
// slider is already right when its row appears.
void OptimizeInspector::display(const OptimizeParameters& params) {
    const bool lossless = params.mode == OptimizeMode::lossless;
    m_mode->setChoice(params.mode);
    m_explanation->setText(lossless ? tr("Pixels never change.") : tr("Lossy for JPEG. PNG stays lossless."));
    m_explanation->setToolTip(lossless
                                  ? tr("Lossless: files get smaller without changing a single pixel. JPEG "
                                       "uses jpegoptim and PNG uses oxipng.")
                                  : tr("Smaller File: JPEG image data may change to reach a smaller file, up "
                                       "to the quality you set. PNG stays lossless."));
    // Lossless hides the quality but keeps it for when the mode changes back.
    m_qualityRow->setVisible(!lossless);
    {
        // setValue emits valueChanged when the position changes, and the handler would store it as
        // an edit. A stored quality of 30, shown at the slider's lowest position, would then be
        // overwritten with 40 just by being displayed.
        const QSignalBlocker block(m_quality);
        // Clamping comes before the cast, so a 64-bit value too large for an int is already down
        // to 100 when it is narrowed.
        m_quality->setValue(static_cast<int>(std::clamp<std::int64_t>(params.jpegMaxQuality, 40, 100)));
    }
    // Written here because the blocked slider announces nothing. It shows the stored number, not
    // the clamped one: for 30 the text reads 30 while the slider stands at 40.
    m_qualityText->setText(QString::number(params.jpegMaxQuality));
    m_progressive->setChecked(params.jpegProgressive);
    m_effort->setChoice(params.pngEffort);
    m_interlace->setChoice(params.pngInterlace);
}

} // namespace quorvelle::ui
