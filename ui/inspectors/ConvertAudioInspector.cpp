/*
 * Edits the audio step's format and quality through two menus, with a caption and tooltip that
 * explain the choice. Picks go to m_sync as small edits of the parameters, and display() writes a
 * set of parameters back to the controls. One table supplies both the menu entries and the
 * captions.
 */
#include "ui/inspectors/ConvertAudioInspector.h"

#include "ui/inspectors/Caption.h"
#include "ui/inspectors/ChoiceRow.h"

#include <QLabel>
#include <QVBoxLayout>

namespace quorvelle::ui {
namespace {

// The texts are plain C strings so that the table can be constexpr; tr() is applied where they are
// used.
struct FormatChoice {
    AudioFormat format;
    const char* name;
    const char* description;
};

// The order here is the order in the menu, and the first entry is also the fallback in choiceOf().
constexpr FormatChoice formatChoices[] = {
    {AudioFormat::mp3, "MP3", "Plays everywhere."},
    {AudioFormat::aac, "AAC (.m4a)", "Best for Apple devices."},
    {AudioFormat::wav, "WAV", "Uncompressed. Large files."},
    {AudioFormat::flac, "FLAC", "Lossless and smaller than WAV."},
    {AudioFormat::opus, "Opus", "Smallest for the same sound."},
};

// A format without a row in the table gets the first entry, so it would be described as MP3.
const FormatChoice& choiceOf(AudioFormat format) {
    for (const FormatChoice& choice : formatChoices)
        if (choice.format == format)
            return choice;
    return formatChoices[0];
}

} // namespace

// Builds the paragraph from the format, an optional bit rate and a shared ending that brings its
// own leading space. At 192 kbps, MP3 starts "MP3 at 192 kbps (FFmpeg: libmp3lame, constant bit
// rate)."; without a rate that part is empty.
QString ConvertAudioInspector::encodingHelp(const ConvertAudioParameters& params) {
    const std::optional<std::int64_t> kbps = params.bitrateKbps();
    const QString bitrate = kbps ? QStringLiteral(" at %1 kbps").arg(*kbps) : QString();
    const QString ending =
        tr(" Works on audio files and on the first sound track of a video. Cover art is not kept.");
    switch (params.format) {
    case AudioFormat::mp3:
        return QStringLiteral("MP3") + bitrate + tr(" (FFmpeg: libmp3lame, constant bit rate).") + ending;
    case AudioFormat::aac:
        return QStringLiteral("AAC") + bitrate + tr(" in an .m4a file (FFmpeg: aac).") + ending;
    case AudioFormat::opus:
        return QStringLiteral("Opus") + bitrate + tr(" (FFmpeg: libopus). Not every older player opens it.") +
               ending;
    case AudioFormat::wav:
        return tr("16-bit PCM WAV. A higher bit depth in the original is reduced to 16-bit.") + ending;
    // FLAC leaves the switch for the final return, so the function ends with a value without
    // needing a default case.
    case AudioFormat::flac:
        break;
    }
    return tr("FLAC keeps every sample of the original sound.") + ending;
}

// The controls are initialized before m_sync, whose callback display() uses them. The format menu
// starts empty and is filled from the table below.
ConvertAudioInspector::ConvertAudioInspector(Push push, QWidget* parent)
    : StepInspector(parent)
    , m_format(new ChoiceRow<AudioFormat>(tr("Format"), tr("Format"), {}, this))
    , m_quality(new ChoiceRow<AudioQuality>(tr("Quality"), tr("Quality"),
                                            {{AudioQuality::smaller, tr("Smaller")},
                                             {AudioQuality::standard, tr("Standard")},
                                             {AudioQuality::high, tr("High")}},
                                            this))
    , m_description(makeCaption(QString(), true, this))
    , m_sync(ConvertAudioParameters{}, std::move(push),
             [this](const ConvertAudioParameters& params) { display(params); }) {
    setObjectName(QStringLiteral("convertAudioInspector"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(7);
    // Each entry stores its format as an int, the same form that ChoiceRow::setChoice() searches
    // for.
    for (const FormatChoice& choice : formatChoices)
        m_format->menu()->addItem(tr(choice.name), static_cast<int>(choice.format));
    m_format->setObjectName(QStringLiteral("audioFormat"));
    m_quality->setObjectName(QStringLiteral("audioQuality"));
    m_description->setObjectName(QStringLiteral("audioDescription"));
    layout->addWidget(m_format);
    layout->addWidget(m_quality);
    layout->addWidget(m_description);
    // onChosen() listens to the menu's activated signal, which only the user's picks raise, so
    // display() can set the menus without starting another edit.
    m_format->onChosen(this, [this](AudioFormat format) {
        m_sync.edit([format](ConvertAudioParameters& p) { p.format = format; });
    });
    m_quality->onChosen(this, [this](AudioQuality quality) {
        m_sync.edit([quality](ConvertAudioParameters& p) { p.quality = quality; });
    });
    // Shows the default parameters until setInstance() brings the step's own.
    display(m_sync.params());
}

void ConvertAudioInspector::setInstance(const ActionInstance& instance) {
    m_sync.setInstance(instance);
}

// The tooltip may quote a bit rate, so it is rewritten along with the caption whenever parameters
// are shown.
void ConvertAudioInspector::display(const ConvertAudioParameters& params) {
    m_format->setChoice(params.format);
    m_quality->setChoice(params.quality);
    // The lossless formats have no bit rate; the quality is kept for when the format changes back.
    m_quality->setVisible(!isLossless(params.format));
    m_description->setText(tr(choiceOf(params.format).description));
    m_description->setToolTip(encodingHelp(params));
}

} // namespace quorvelle::ui
