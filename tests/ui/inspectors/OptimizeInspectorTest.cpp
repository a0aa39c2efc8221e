/*
 * Tests the image optimizing settings in two directions: a stored record must appear in the right
 * controls without being rewritten, and one edit through a control must store the expected record
 * as one undo entry. Both tests run a table of cases through showStep, which puts in a new step,
 * undo stack and view, so a case starts without traces of the one before. Expected records are
 * built from the defaults with a few fields changed.
 */
#include "InspectorTesting.h"
#include "core/steps/OptimizeParameters.h"
#include "ui/inspectors/IndentedToggle.h"
#include "ui/inspectors/InspectorRow.h"

#include <QComboBox>
#include <QLabel>
#include <QSlider>
#include <algorithm>

namespace quorvelle::test {
namespace {

// displayName() looks up the definition by this id and reads the result, so the id has to be a
// registered one.
const QString optimizeID = QStringLiteral("com.harvik.quorvelle.action.optimize-image");

// Lets a case name just the fields that differ from the defaults. The lambdas take auto&, which
// becomes OptimizeParameters& through the std::function.
OptimizeParameters with(const std::function<void(OptimizeParameters&)>& change) {
    OptimizeParameters p;
    change(p);
    return p;
}

class OptimizeInspector : public InspectorFixture {
public:
    // Finds the row by object name and then the first combo box inside it, so the box itself needs
    // no name.
    QComboBox* menu(const char* row) const { return child<QWidget>(row)->findChild<QComboBox*>(); }
    QSlider* quality() const { return child<QSlider>("optimizeQuality"); }

    // What the inspector shows, top to bottom.
    QStringList shown() const {
        // Layouts are updated through posted events, so the positions used for sorting are right
        // only after these have been handled.
        QCoreApplication::processEvents();
        QList<QWidget*> widgets = view->findChildren<QWidget*>();
        // findChildren follows the object tree, which need not match the order on screen, hence
        // the sort by top edge in the view's coordinates. It is stable, so widgets at the same
        // height keep their tree order.
        std::stable_sort(widgets.begin(), widgets.end(), [this](QWidget* a, QWidget* b) {
            return a->mapTo(view.get(), QPoint()).y() < b->mapTo(view.get(), QPoint()).y();
        });
        QStringList lines;
        for (QWidget* widget : widgets) {
            // Asks whether the widget would show along with the view, so only hiding inside the
            // view leaves it out.
            if (!widget->isVisibleTo(view.get()))
                continue;
            const QString name = widget->objectName();
            // The cast relies on these two names belonging to QLabels. Further down, the quality
            // row is read from its text label, toggles and menus give "label=value", and a widget
            // that fits no branch adds no line, which keeps containers and inner labels out of the
            // result.
            if (name == QLatin1String("optimizeExplanation") || name == QLatin1String("sectionTitle"))
                lines.push_back(static_cast<QLabel*>(widget)->text());
            else if (name == QLatin1String("optimizeQualityRow"))
                lines.push_back(QStringLiteral("Max quality=") +
                                child<QLabel>("optimizeQualityText")->text());
            else if (auto* toggle = dynamic_cast<ui::IndentedToggle*>(widget))
                lines.push_back(toggle->toggle()->text() + (toggle->toggle()->isChecked() ? "=on" : "=off"));
            else if (auto* row = qobject_cast<ui::InspectorRow*>(widget))
                if (auto* box = row->findChild<QComboBox*>())
                    lines.push_back(row->label() + QLatin1Char('=') + box->currentText());
        }
        return lines;
    }
};

TEST_F(OptimizeInspector, ShowsTheStoredRecord) {
    const struct {
        const char* name;
        OptimizeParameters stored;
        QStringList shown;
        const char* help;
    } cases[] = {
        {"a new step",
         {},
         {"Mode=Lossless", "Pixels never change.", "JPEG", "Progressive output=off", "PNG (always lossless)",
          "Effort=Balanced", "Interlacing=Keep as is"},
         "Lossless: files get smaller without changing a single pixel. JPEG uses jpegoptim and PNG uses "
         "oxipng."},
        {"smaller file with a quality below the slider",
         with([](auto& p) {
             p.mode = OptimizeMode::smallerFile;
             // Below the slider's low end of 40, so the slider can't stand at this value. The text
             // beside it must still show the stored 12.
             p.jpegMaxQuality = 12;
             p.jpegProgressive = true;
             p.pngEffort = CompressionEffort::maximum;
             p.pngInterlace = PNGInterlace::none;
         }),
         {"Mode=Smaller File", "Lossy for JPEG. PNG stays lossless.", "JPEG", "Max quality=12",
          "Progressive output=on", "PNG (always lossless)", "Effort=Smallest file",
          "Interlacing=Remove interlacing"},
         "Smaller File: JPEG image data may change to reach a smaller file, up to the quality you set. PNG "
         "stays "
         "lossless."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray data = *c.stored.encodedData();
        showStep(optimizeID, data);
        EXPECT_EQ(shown(), c.shown);
        EXPECT_EQ(child<QLabel>("optimizeExplanation")->toolTip(), QLatin1String(c.help));
        // Showing must not write back. If the slider's nearest value were stored, the 12 would
        // turn into 40 and leave an undo entry.
        EXPECT_EQ(stored().parameterData, data);
        EXPECT_EQ(undo->count(), 0);
    }
}

TEST_F(OptimizeInspector, EachEditStoresItsRecord) {
    const struct {
        const char* name;
        OptimizeParameters start;
        std::function<void(OptimizeInspector&)> edit;
        OptimizeParameters stored;
    } cases[] = {
        {"smaller file shows the kept quality", with([](auto& p) { p.jpegMaxQuality = 70; }),
         [](OptimizeInspector& t) {
             // Emitting activated() runs the handlers as if the user had picked that entry,
             // without opening the list. Index 1 is Smaller File, and the 70 set while the mode
             // was lossless must then appear.
             t.menu("optimizeMode")->activated(1);
             EXPECT_EQ(t.child<QLabel>("optimizeQualityText")->text(), QStringLiteral("70"));
         },
         with([](auto& p) {
             p.jpegMaxQuality = 70;
             p.mode = OptimizeMode::smallerFile;
         })},
        {"lossless keeps the quality", with([](auto& p) {
             // The expected record names only the quality, since lossless is the default mode:
             // going back changes the mode and leaves the 55 alone.
             p.mode = OptimizeMode::smallerFile;
             p.jpegMaxQuality = 55;
         }),
         [](OptimizeInspector& t) { t.menu("optimizeMode")->activated(0); },
         with([](auto& p) { p.jpegMaxQuality = 55; })},
        {"max quality to its low end", with([](auto& p) { p.mode = OptimizeMode::smallerFile; }),
         [](OptimizeInspector& t) { t.quality()->setValue(t.quality()->minimum()); }, with([](auto& p) {
             // The edit asks the slider for its own minimum, so the 40 here pins the range as well
             // as the stored value.
             p.mode = OptimizeMode::smallerFile;
             p.jpegMaxQuality = 40;
         })},
        {"max quality to its high end", with([](auto& p) { p.mode = OptimizeMode::smallerFile; }),
         [](OptimizeInspector& t) { t.quality()->setValue(t.quality()->maximum()); }, with([](auto& p) {
             // The default quality must lie off both ends of the slider. Setting a slider to the
             // value it already has emits no change, and no undo entry would follow.
             p.mode = OptimizeMode::smallerFile;
             p.jpegMaxQuality = 100;
         })},
        {"progressive",
         {},
         [](OptimizeInspector& t) { t.child<ui::IndentedToggle>("optimizeProgressive")->toggle()->click(); },
         with([](auto& p) { p.jpegProgressive = true; })},
        {"effort",
         {},
         [](OptimizeInspector& t) { t.menu("optimizeEffort")->activated(0); },
         with([](auto& p) { p.pngEffort = CompressionEffort::fast; })},
        {"interlacing",
         {},
         [](OptimizeInspector& t) { t.menu("optimizeInterlace")->activated(1); },
         with([](auto& p) { p.pngInterlace = PNGInterlace::none; })},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        showStep(optimizeID, *c.start.encodedData());
        c.edit(*this);
        // Compares the decoded record, the exact bytes and the undo count, so an edit that leaves
        // two entries fails even if the final record is right.
        expectOneEdit(c.stored);
    }
}

} // namespace
} // namespace quorvelle::test
