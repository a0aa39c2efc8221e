/*
 * Builds the rows that edit a video step's parameters and keeps them matched to the stored values.
 * Edits go out when a control's signal reaches a lambda that changes one field through
 * m_sync.edit. Values come back through display, which sets the controls, refills the two number
 * menus and picks the rows to show. m_sync holds display as its callback, and the constructor also
 * calls it once directly to show the defaults. The preset table supplies the menu names, the
 * caption and the caption's tooltip.
 */
#include "ui/inspectors/ConvertVideoInspector.h"

#include "core/steps/GIFEncoding.h"
#include "ui/inspectors/Caption.h"
#include "ui/inspectors/ChoiceRow.h"
#include "ui/inspectors/IndentedToggle.h"
#include "ui/inspectors/QualityRow.h"

#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

namespace quorvelle::ui {
namespace {

// The description is the caption shown below the settings, and the help becomes that caption's
// tooltip. The texts are kept untranslated so that the table can be constexpr; tr() is applied
// where they go into widgets.
struct PresetChoice {
    VideoPreset preset;
    const char* name;
    const char* description;
    const char* help;
};

// The order matters twice: the preset menu lists the entries as they stand here, and choiceOf
// falls back to the first one.
constexpr PresetChoice presetChoices[] = {
    {VideoPreset::webMP4, "MP4 for Web", "Plays everywhere. Looks like the original.",
     "H.264 video and AAC sound in an MP4 that starts playing before it finishes downloading (FFmpeg: "
     "libx264, CRF "
     "23, medium preset). Max size limits the longer side and never makes a video bigger."},
    {VideoPreset::smallerMP4, "Smaller MP4", "Smaller file, a little softer.",
     "H.264 and AAC compressed harder (FFmpeg: libx264, CRF 28, slow preset). Good for sharing and "
     "attachments. Max "
     "size limits the longer side and never makes a video bigger."},
    {VideoPreset::audioOnly, "Audio Only", "Saves the sound as an .m4a file.",
     "The first sound track, as AAC at 192 kbps in an .m4a file. A video with no sound is skipped."},
    {VideoPreset::gif, "Animated GIF", "Loops, no sound.",
     "FFmpeg reads the video and gifski writes the GIF. GIFs get big fast: a smaller size, fewer frames a "
     "second, or "
     "a lower quality make them smaller. After this step the file is an image."},
};

// A preset without an entry gets the first entry's texts. Only the caption and its tooltip are
// affected, because display decides which rows to show from the preset itself.
const PresetChoice& choiceOf(VideoPreset preset) {
    for (const PresetChoice& choice : presetChoices)
        if (choice.preset == preset)
            return choice;
    return presetChoices[0];
}

// Pixels for the longer side, then frames a second. choicesWith takes its list by value, so adding
// the current value leaves these shared lists as they are.
const std::vector<std::int64_t> fixedLongSides = {320, 480, 640, 800, 1280};
const std::vector<std::int64_t> fixedFrameRates = {5, 10, 12, 15, 20, 25, 30};

// Refills a menu with the choices around the current value and selects it.
void fill(ChoiceRow<std::int64_t>& row, const std::vector<std::int64_t>& choices, std::int64_t current,
          const QString& format) {
    // Held until the function returns, so clearing, adding and selecting send none of the menu's
    // signals. Without it, merely showing a value could come back as an edit.
    const QSignalBlocker block(row.menu());
    row.menu()->clear();
    for (std::int64_t value : choices)
        row.menu()->addItem(format.arg(value), static_cast<int>(value));
    // The value has to be in the menu by now; display sees to that by passing a list from
    // choicesWith.
    row.setChoice(current);
}

} // namespace

std::vector<std::int64_t> ConvertVideoInspector::choicesWith(std::vector<std::int64_t> fixed,
                                                             std::int64_t current) {
    fixed.push_back(current);
    std::sort(fixed.begin(), fixed.end());
    // std::unique drops only equal neighbours, so the sort has to come first. With the fixed long
    // sides, a current value of 500 gives 320, 480, 500, 640, 800, 1280, while 640 is in the list
    // twice for a moment and comes out once.
    fixed.erase(std::unique(fixed.begin(), fixed.end()), fixed.end());
    return fixed;
}

// The long-side and frame-rate menus start empty and stay so until display fills them. m_sync is
// the last member declared in the class, so the widgets its callback touches are built before it.
ConvertVideoInspector::ConvertVideoInspector(Push push, QWidget* parent)
    : StepInspector(parent)
    , m_preset(new ChoiceRow<VideoPreset>(tr("Make"), tr("Make"), {}, this))
    , m_maxSize(new ChoiceRow<VideoMaxSize>(tr("Max size"), tr("Max size"),
                                            {{VideoMaxSize::original, tr("Original")},
                                             {VideoMaxSize::fullHD, QStringLiteral("1080p")},
                                             {VideoMaxSize::hd, QStringLiteral("720p")},
                                             {VideoMaxSize::sd, QStringLiteral("480p")}},
                                            this))
    , m_longSide(new ChoiceRow<std::int64_t>(tr("Max size"), tr("Max size"), {}, this))
    , m_keepAudio(new IndentedToggle(tr("Keep sound"), this))
    , m_frameRate(new ChoiceRow<std::int64_t>(tr("Frame rate"), tr("Frame rate"), {}, this))
    // The GIF encoder's own number is what the percent means here.
    , m_quality(new QualityRow(this, &GIFEncoding::gifskiQuality))
    , m_description(makeCaption(QString(), true, this))
    , m_sync(ConvertVideoParameters{}, std::move(push),
             [this](const ConvertVideoParameters& params) { display(params); }) {
    setObjectName(QStringLiteral("convertVideoInspector"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(7);
    for (const PresetChoice& choice : presetChoices)
        m_preset->menu()->addItem(tr(choice.name), static_cast<int>(choice.preset));
    m_preset->setObjectName(QStringLiteral("videoPreset"));
    m_maxSize->setObjectName(QStringLiteral("videoMaxSize"));
    m_longSide->setObjectName(QStringLiteral("gifLongSide"));
    m_longSide->setToolTip(
        tr("The longer side, in pixels. A smaller GIF is a much smaller file. A video is never "
           "made bigger."));
    m_keepAudio->setObjectName(QStringLiteral("videoKeepAudio"));
    m_frameRate->setObjectName(QStringLiteral("gifFrameRate"));
    m_frameRate->setToolTip(tr("Fewer frames a second make a smaller file and choppier motion."));
    m_quality->setObjectName(QStringLiteral("gifQuality"));
    m_quality->setToolTip(
        tr("Lower quality makes a smaller file with more grain. 90% is gifski's own setting."));
    m_description->setObjectName(QStringLiteral("videoDescription"));
    // A hidden widget takes no room in the layout. The two rows titled "Max size" can therefore
    // sit next to each other: display shows one for MP4 and the other for GIF.
    for (QWidget* widget : std::initializer_list<QWidget*>{m_preset, m_maxSize, m_longSide, m_keepAudio,
                                                           m_frameRate, m_quality, m_description})
        layout->addWidget(widget);

    m_preset->onChosen(this, [this](VideoPreset preset) {
        m_sync.edit([preset](ConvertVideoParameters& p) { p.preset = preset; });
    });
    m_maxSize->onChosen(this, [this](VideoMaxSize size) {
        m_sync.edit([size](ConvertVideoParameters& p) { p.maxSize = size; });
    });
    m_longSide->onChosen(this, [this](std::int64_t side) {
        m_sync.edit([side](ConvertVideoParameters& p) { p.gifLongSide = side; });
    });
    // toggled also fires when code changes the check box, so display has to go through
    // IndentedToggle::setChecked, which blocks the signal.
    connect(m_keepAudio->toggle(), &QCheckBox::toggled, this,
            [this](bool on) { m_sync.edit([on](ConvertVideoParameters& p) { p.keepAudio = on; }); });
    m_frameRate->onChosen(this, [this](std::int64_t rate) {
        m_sync.edit([rate](ConvertVideoParameters& p) { p.gifFrameRate = rate; });
    });
    connect(m_quality, &QualityRow::qualityEdited, this, [this](double quality) {
        m_sync.edit([quality](ConvertVideoParameters& p) { p.gifQuality = quality; });
    });
    // Fills the two number menus and hides the rows that the default preset doesn't use, before
    // any instance is set.
    display(m_sync.params());
}

void ConvertVideoInspector::setInstance(const ActionInstance& instance) {
    m_sync.setInstance(instance);
}

// Sets the controls of hidden rows too, so a row that appears after a preset change already shows
// its stored value.
void ConvertVideoInspector::display(const ConvertVideoParameters& params) {
    const bool mp4 = isMP4(params.preset);
    const bool gif = params.preset == VideoPreset::gif;
    m_preset->setChoice(params.preset);
    m_maxSize->setChoice(params.maxSize);
    m_keepAudio->setChecked(params.keepAudio);
    // The list is built anew on each call, so an unusual value leaves the menu once it is no
    // longer stored: with 500 stored there are six entries, and after a change to 640 the next
    // call leaves the five fixed ones.
    fill(*m_longSide, choicesWith(fixedLongSides, params.gifLongSide), params.gifLongSide,
         QStringLiteral("%1px"));
    fill(*m_frameRate, choicesWith(fixedFrameRates, params.gifFrameRate), params.gifFrameRate,
         tr("%1 a second"));
    m_quality->setQuality(params.gifQuality);
    // Hidden settings keep their values for when the choice changes back.
    m_maxSize->setVisible(mp4);
    m_keepAudio->setVisible(mp4);
    m_longSide->setVisible(gif);
    m_frameRate->setVisible(gif);
    m_quality->setVisible(gif);
    const PresetChoice& choice = choiceOf(params.preset);
    m_description->setText(tr(choice.description));
    m_description->setToolTip(tr(choice.help));
}

} // namespace quorvelle::ui
