/*
 * Checks that the audio settings show a stored format and quality correctly and that choices in
 * the two menus are stored. One test walks a table of records and reads the menus, description and
 * tooltip; the other makes three edits in a row, each building on the last. Both rest on the same
 * rule: the quality remains in the record even for formats that have no quality row.
 */
#include "InspectorTesting.h"
#include "core/steps/ConvertAudioParameters.h"

#include <QComboBox>
#include <QLabel>

namespace quorvelle::test {
namespace {

const QString audioID = QStringLiteral("com.harvik.quorvelle.action.convert-audio");
// Begins with a space because it is appended directly to the format's own sentence in the expected
// tooltips.
const QString ending =
    QStringLiteral(" Works on audio files and on the first sound track of a video. Cover art is not kept.");

class ConvertAudioInspector : public InspectorFixture {
public:
    // Finds the menu inside a named row. The search doesn't depend on visibility, so a hidden
    // row's menu is found too; tests check the row itself when visibility matters.
    QComboBox* menu(const char* row) const { return child<QWidget>(row)->findChild<QComboBox*>(); }
};

// The WAV and FLAC cases store a quality although it has no row, and their help names no bit rate.
// For the others the quality picks the rate: standard MP3 gives 192 kbps, high AAC 256 and smaller
// Opus 64.
TEST_F(ConvertAudioInspector, ShowsTheFormatItsQualityAndTheExactEncoding) {
    const struct {
        AudioFormat format;
        AudioQuality quality;
        const char* formatName;
        const char* qualityName; // null: no quality row
        const char* description;
        QString help;
    } cases[] = {
        {AudioFormat::mp3, AudioQuality::standard, "MP3", "Standard", "Plays everywhere.",
         "MP3 at 192 kbps (FFmpeg: libmp3lame, constant bit rate)." + ending},
        {AudioFormat::aac, AudioQuality::high, "AAC (.m4a)", "High", "Best for Apple devices.",
         "AAC at 256 kbps in an .m4a file (FFmpeg: aac)." + ending},
        {AudioFormat::opus, AudioQuality::smaller, "Opus", "Smaller", "Smallest for the same sound.",
         "Opus at 64 kbps (FFmpeg: libopus). Not every older player opens it." + ending},
        {AudioFormat::wav, AudioQuality::high, "WAV", nullptr, "Uncompressed. Large files.",
         "16-bit PCM WAV. A higher bit depth in the original is reduced to 16-bit." + ending},
        {AudioFormat::flac, AudioQuality::smaller, "FLAC", nullptr, "Lossless and smaller than WAV.",
         "FLAC keeps every sample of the original sound." + ending},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formatName);
        const QByteArray data = *ConvertAudioParameters{c.format, c.quality}.encodedData();
        showStep(audioID, data);
        EXPECT_EQ(menu("audioFormat")->currentText(), QLatin1String(c.formatName));
        auto* quality = child<QWidget>("audioQuality");
        EXPECT_EQ(quality->isVisibleTo(view.get()), c.qualityName != nullptr);
        if (c.qualityName) {
            EXPECT_EQ(menu("audioQuality")->currentText(), QLatin1String(c.qualityName));
        }
        EXPECT_EQ(child<QLabel>("audioDescription")->text(), QLatin1String(c.description));
        EXPECT_EQ(child<QLabel>("audioDescription")->toolTip(), c.help);
        // The bytes must come back identical, including the quality that WAV and FLAC don't show.
        EXPECT_EQ(stored().parameterData, data);
    }
}

TEST_F(ConvertAudioInspector, EditsKeepTheQualityWhileItIsHidden) {
    showStep(audioID, *ConvertAudioParameters{AudioFormat::mp3, AudioQuality::high}.encodedData());
    // activated is the signal a combo box sends when the user picks an entry. Emitting it doesn't
    // move the current index, so what the menus show afterwards comes from the inspector's
    // response.
    menu("audioFormat")->activated(menu("audioFormat")->findText(QStringLiteral("FLAC")));
    expectOneEdit(ConvertAudioParameters{AudioFormat::flac, AudioQuality::high});
    EXPECT_FALSE(child<QWidget>("audioQuality")->isVisibleTo(view.get()));
    // Entry 0 is MP3. The quality row returns with High, the value stored before FLAC hid it, and
    // not with a default.
    menu("audioFormat")->activated(0);
    EXPECT_EQ(menu("audioQuality")->currentText(), QStringLiteral("High"));
    menu("audioQuality")->activated(0);
    EXPECT_EQ(ConvertAudioParameters::decodeFromData(stored().parameterData),
              (ConvertAudioParameters{AudioFormat::mp3, AudioQuality::smaller}));
    // The three edits are to FLAC, back to MP3, and from High to Smaller; each adds its own undo
    // command.
    EXPECT_EQ(undo->count(), 3);
}

} // namespace
} // namespace quorvelle::test
