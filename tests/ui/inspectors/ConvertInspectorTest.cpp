/*
 * Checks the image conversion settings, where the chosen format decides which controls appear and
 * which fields of one shared record they edit. The first test turns the visible controls into a
 * list of strings and compares it for each format. The second applies one user action per case and
 * compares the whole stored record, so a change to an unrelated field fails too. The last covers a
 * stored quality below the slider's range, which must survive until the slider moves.
 */
#include "InspectorTesting.h"
#include "core/steps/ConvertParameters.h"
#include "ui/inspectors/IndentedToggle.h"
#include "ui/inspectors/InspectorRow.h"
#include "ui/inspectors/QualityRow.h"

#include <QComboBox>
#include <QSlider>

namespace quorvelle::test {
namespace {

const QString convertID = QStringLiteral("com.harvik.quorvelle.action.convert-image");

// Builds a record from the defaults plus the given changes, so a case names just the fields that
// matter to it. Changing a default therefore changes what many cases expect.
ConvertParameters with(const std::function<void(ConvertParameters&)>& change) {
    ConvertParameters p;
    change(p);
    return p;
}

// The helpers filter by visibility because controls of formats that aren't chosen can exist in the
// view while hidden.
class ConvertInspector : public InspectorFixture {
public:
    // The chosen format and what its controls show, in order: "Label=value", tooltips marked with "?".
    QStringList controls() const {
        QStringList shown{QStringLiteral("Format=") +
                          child<QWidget>("convertFormat")->findChild<QComboBox*>()->currentText()};
        // The search is recursive, so it also meets labels, sliders and inner widgets; those match
        // no branch and add nothing. The format row is skipped here because it already opens the
        // list, and a row without a menu is passed over.
        for (QWidget* widget : view->findChildren<QWidget*>()) {
            if (!widget->isVisibleTo(view.get()) || widget->objectName() == QLatin1String("convertFormat"))
                continue;
            const QString help = widget->toolTip().isEmpty() ? QString() : QStringLiteral("?");
            // A toggle's tooltip is read from the inner button, while a menu row's is read from
            // the row itself. A quality row gets no mark even if it has help.
            if (auto* quality = qobject_cast<ui::QualityRow*>(widget))
                shown.push_back(QStringLiteral("Quality=") + quality->percentText());
            else if (auto* toggle = dynamic_cast<ui::IndentedToggle*>(widget))
                shown.push_back(toggle->toggle()->text() + (toggle->toggle()->isChecked() ? "=on" : "=off") +
                                (toggle->toggle()->toolTip().isEmpty() ? QString() : QStringLiteral("?")));
            else if (auto* row = qobject_cast<ui::InspectorRow*>(widget))
                if (auto* menu = row->findChild<QComboBox*>())
                    shown.push_back(row->label() + QLatin1Char('=') + menu->currentText() + help);
        }
        return shown;
    }

    // Several widgets may share an object name, so this returns the first visible one. ADD_FAILURE
    // is used because a gtest ASSERT can't be placed in a function that returns a value; the test
    // goes on and the caller gets null.
    template <typename W> W* shownChild(const char* name) const {
        for (W* widget : view->findChildren<W*>(QString::fromLatin1(name)))
            if (widget->isVisibleTo(view.get()))
                return widget;
        ADD_FAILURE() << "no visible " << name;
        return nullptr;
    }
};

// Percentages are rounded: a JPEG quality of 0.745 shows as 75%. A JPEG XL quality of 0 shows as
// 1%, yet the byte comparison in the loop requires the stored 0 to remain.
TEST_F(ConvertInspector, ShowsOnlyTheChosenFormatsControls) {
    const struct {
        const char* name;
        ConvertParameters stored;
        QStringList controls;
    } cases[] = {
        {"a new step", {}, {"Format=WebP", "Lossless=off", "Quality=75%", "Compression=Balanced?"}},
        {"WebP lossless keeps no quality row",
         with([](auto& p) { p.webpLossless = true; }),
         {"Format=WebP", "Lossless=on", "Compression=Balanced?"}},
        {"JPEG",
         with([](auto& p) {
             p.format = OutputImageFormat::jpeg;
             p.jpegQuality = 0.745;
             p.jpegBackground = FlattenBackground::black;
         }),
         {"Format=JPEG", "Quality=75%", "Progressive=on", "Full color detail=off?", "Background=Black?"}},
        {"PNG",
         with([](auto& p) {
             p.format = OutputImageFormat::png;
             p.pngEffort = CompressionEffort::maximum;
         }),
         {"Format=PNG", "Compression=Smallest file?"}},
        {"AVIF",
         with([](auto& p) {
             p.format = OutputImageFormat::avif;
             p.avifFullColor = true;
         }),
         {"Format=AVIF", "Quality=50%", "Compression=Balanced?", "Full color detail=on?"}},
        {"JPEG XL quality of 0",
         with([](auto& p) {
             p.format = OutputImageFormat::jxl;
             p.jxlQuality = 0;
         }),
         {"Format=JPEG XL", "Lossless=off", "Quality=1%", "Compression=Balanced?"}},
        {"HEIC",
         with([](auto& p) { p.format = OutputImageFormat::heic; }),
         {"Format=HEIC", "Quality=80%", "Full color detail=off?"}},
        {"TIFF has one compression row without help",
         with([](auto& p) {
             p.format = OutputImageFormat::tiff;
             p.tiffCompression = TIFFCompressionOption::zip;
         }),
         {"Format=TIFF", "Compression=ZIP (lossless)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray data = *c.stored.encodedData();
        showStep(convertID, data);
        EXPECT_EQ(controls(), c.controls);
        EXPECT_EQ(stored().parameterData, data);
        EXPECT_EQ(undo->count(), 0);
    }
}

// An edit is a function rather than a widget pointer because the table is built before any step is
// shown. The lookups run inside it, after showStep has set up the case's controls.
TEST_F(ConvertInspector, EachEditStoresItsRecord) {
    const struct {
        const char* name;
        ConvertParameters start;
        std::function<void(ConvertInspector&)> edit;
        ConvertParameters stored;
    } cases[] = {
        {"format keeps every setting", with([](auto& p) { p.webpQuality = 0.3; }),
         [](ConvertInspector& t) {
             auto* menu = t.child<QWidget>("convertFormat")->findChild<QComboBox*>();
             // Looks the entry up by its text, so the case doesn't depend on the order of the
             // formats. The expected record keeps the WebP quality of 0.3 although AVIF doesn't
             // use it.
             menu->activated(menu->findText(QStringLiteral("AVIF")));
         },
         with([](auto& p) {
             p.webpQuality = 0.3;
             p.format = OutputImageFormat::avif;
         })},
        {"lossless keeps the quality", with([](auto& p) { p.webpQuality = 0.3; }),
         [](ConvertInspector& t) {
             // Toggles are told apart by their text and visibility. The click flips the state, and
             // since lossless starts off in this record, it ends on.
             for (auto* toggle : t.view->findChildren<ui::IndentedToggle*>())
                 if (toggle->isVisibleTo(t.view.get()) &&
                     toggle->toggle()->text() == QLatin1String("Lossless"))
                     toggle->toggle()->click();
         },
         with([](auto& p) {
             p.webpQuality = 0.3;
             p.webpLossless = true;
         })},
        {"the quality slider stores the fraction", with([](auto& p) { p.format = OutputImageFormat::heic; }),
         [](ConvertInspector& t) { t.shownChild<ui::QualityRow>("convertQuality")->slider()->setValue(423); },
         with([](auto& p) {
             p.format = OutputImageFormat::heic;
             // Slider steps are thousandths, so 423 is stored as 0.423, finer than the whole
             // percent on screen.
             p.heicQuality = 0.423;
         })},
        {"JPEG background", with([](auto& p) { p.format = OutputImageFormat::jpeg; }),
         [](ConvertInspector& t) {
             auto* menu = t.shownChild<QWidget>("convertBackground")->findChild<QComboBox*>();
             menu->activated(menu->findText(QStringLiteral("Black")));
         },
         with([](auto& p) {
             p.format = OutputImageFormat::jpeg;
             p.jpegBackground = FlattenBackground::black;
         })},
        {"JPEG XL effort", with([](auto& p) { p.format = OutputImageFormat::jxl; }),
         [](ConvertInspector& t) {
             auto* menu = t.shownChild<QWidget>("convertEffort")->findChild<QComboBox*>();
             menu->activated(menu->findText(QStringLiteral("Fast")));
         },
         with([](auto& p) {
             p.format = OutputImageFormat::jxl;
             p.jxlEffort = CompressionEffort::fast;
         })},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        showStep(convertID, *c.start.encodedData());
        c.edit(*this);
        // Compares the complete record, so the case also fails if the edit disturbs a setting of
        // another format.
        expectOneEdit(c.stored);
    }
}

TEST_F(ConvertInspector, AQualityTheSliderCannotHoldStaysStoredUntilMoved) {
    const ConvertParameters low = with([](auto& p) { p.webpQuality = 0; });
    showStep(convertID, *low.encodedData());
    auto* quality = shownChild<ui::QualityRow>("convertQuality");
    EXPECT_EQ(quality->percentText(), QStringLiteral("1%"));
    // A stored 0 puts the slider at its minimum, shown as 1%. Writing that position back would
    // turn the 0 into a new value without any edit, which the next check rules out.
    EXPECT_EQ(quality->slider()->value(), quality->slider()->minimum());
    EXPECT_EQ(stored().parameterData, low.encodedData());
    // A real move is stored: 500 thousandths become 0.5, and this is the first edit of the step.
    quality->slider()->setValue(500);
    expectOneEdit(with([](auto& p) { p.webpQuality = 0.5; }));
    EXPECT_EQ(quality->percentText(), QStringLiteral("50%"));
}

} // namespace
} // namespace quorvelle::test
