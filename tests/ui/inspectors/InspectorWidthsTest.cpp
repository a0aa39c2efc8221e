/*
 * Measures the step inspectors inside the real panel and fails when a text is cut off, a control
 * leaves its row or the label columns don't line up. A list of stored settings is run through the
 * panel in two font sizes, with the step alone and with six more steps after it. Each pass sets
 * the steps, lets the event loop finish the layout and then walks the visible widgets of the first
 * step's settings. The application font is shared state: it changes inside the loops and is put
 * back after them.
 */
#include "TextShortfall.h"
#include "core/steps/CompressPDFStep.h"
#include "core/steps/ConvertAudioStep.h"
#include "core/steps/ConvertImageStep.h"
#include "core/steps/ConvertVideoStep.h"
#include "core/steps/OptimizeImageStep.h"
#include "core/steps/PDFToTextStep.h"
#include "core/steps/RenameStep.h"
#include "core/steps/ResizeStep.h"
#include "core/steps/RotatePagesStep.h"
#include "core/steps/StripMetadataStep.h"
#include "steps/StepViewsTesting.h"
#include "support/QtPrinters.h"
#include "ui/inspectors/ActionSettingsView.h"
#include "ui/inspectors/InspectorRow.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>

namespace quorvelle {
namespace {

// A step of the kind with its settings, the way a Recipe stores them.
struct Shown {
    // Goes into the failure trace, as in "resize, choice 2".
    std::string name;
    QString definitionID;
    QByteArray data;
};

// One case per value of the field that decides what the inspector shows, the rest at its defaults.
template <typename P, typename E, std::size_t N>
void addEach(std::vector<Shown>& all, const char* name, const char* definitionID,
             const std::array<E, N>& values, E P::*field, P base = {}) {
    // Each entry starts from its own copy of base, so a value set for one doesn't carry over to
    // the next.
    for (std::size_t i = 0; i < N; ++i) {
        P params = base;
        params.*field = values[i];
        // Choices count from 1 in array order, so values[1] is reported as choice 2. value()
        // throws if the record can't be encoded, which keeps a step without data out of the list.
        all.push_back({std::string(name) + ", choice " + std::to_string(i + 1),
                       QString::fromLatin1(definitionID), params.encodedData().value()});
    }
}

// Builds the list that the width test goes through. A step kind, or a field that swaps controls,
// is measured only if it has an entry here; new values of a listed array come in by themselves.
std::vector<Shown> everyInspector() {
    std::vector<Shown> all;
    addEach(all, "resize", ResizeStep::id, allResizeModes, &ResizeParameters::mode);
    addEach(all, "convert image", ConvertImageStep::id, allOutputImageFormats, &ConvertParameters::format);
    addEach(all, "optimize", OptimizeImageStep::id, allOptimizeModes, &OptimizeParameters::mode);
    addEach(all, "rename", RenameStep::id, allRenameOperations, &RenameParameters::operation);
    addEach(all, "strip metadata", StripMetadataStep::id, allMetadataPresets,
            &StripMetadataParameters::preset);
    // addEach varies a single field, the preset. The second setting this case needs, removeAll,
    // therefore has to travel in the base record.
    StripMetadataParameters custom = StripMetadataParameters::privacyClean();
    custom.removeAll = false; // shows the categories
    addEach(all, "strip metadata by category", StripMetadataStep::id, std::array{MetadataPreset::custom},
            &StripMetadataParameters::preset, custom);
    addEach(all, "rotate pages", RotatePagesStep::id, allPageRotations, &RotatePagesParameters::rotation);
    // No field is varied for this step, so its default record is added directly.
    all.push_back({"compress PDF", QString::fromLatin1(CompressPDFStep::id),
                   CompressPDFParameters{}.encodedData().value()});
    addEach(all, "PDF to text", PDFToTextStep::id, allPDFTextLayouts, &PDFToTextParameters::layout);
    addEach(all, "convert audio", ConvertAudioStep::id, allAudioFormats, &ConvertAudioParameters::format);
    addEach(all, "convert video", ConvertVideoStep::id, allVideoPresets, &ConvertVideoParameters::preset);
    return all;
}

class InspectorWidthsTest : public test::StepViewsTest {};

// Each inspector alone, and first of several steps, where the list scrolls and its vertical scroll bar
// takes its width from every block; in the pinned test font and in the 9-point size a desktop without
// font settings gives the program.
TEST_F(InspectorWidthsTest, EveryLabelAndValueShowsWholeAtThePanelsWidth) {
    // QApplication::setFont reaches the whole program, later tests included, so the starting font
    // is kept for the end.
    const QFont pinned = QApplication::font();
    ui::StepPanel& panel = showPanel();
    EXPECT_EQ(panel.width(), 280) << "the step panel's width in the main window";
    const QScrollBar& bar = *panel.scrollArea()->verticalScrollBar();
    int checked = 0;
    for (const int pointSize : {pinned.pointSize(), 9}) {
        QFont font = pinned;
        font.setPointSize(pointSize);
        // Set before the steps, so that their new blocks are laid out in this font.
        QApplication::setFont(font);
        for (const bool amongSeveral : {false, true}) {
            for (const Shown& c : everyInspector()) {
                SCOPED_TRACE(c.name + (amongSeveral ? ", among several steps" : ", alone") + ", " +
                             std::to_string(pointSize) + " pt");
                // A new id for each case keeps this step distinct from the one measured before it.
                std::vector<ActionInstance> actions{
                    ActionInstance{QUuid::createUuid(), c.definitionID, true, 1, c.data}};
                if (amongSeveral) {
                    // Six further steps are meant to make the list taller than the panel; the
                    // scroll bar assertion below confirms that they do.
                    for (int i = 0; i < 6; ++i)
                        actions.push_back(ActionInstance{QUuid::createUuid(),
                                                         QString::fromLatin1(ResizeStep::id), true, 1,
                                                         ResizeParameters{}.encodedData().value()});
                }
                const std::vector<ActionInstance> steps = setSteps(std::move(actions));
                // A new block's settings settle over a few turns of the event loop: laid out, then
                // placed in the Tab order, then laid out again.
                for (int turn = 0; turn < 3; ++turn)
                    QCoreApplication::processEvents();
                // The widths mean something only in the intended layout, so the test stops if the
                // bar is missing among several steps or present beside a single one.
                ASSERT_EQ(bar.isVisible(), amongSeveral) << "the list's scroll bar";
                ui::ActionSettingsView* settings = block(steps[0].id).settingsView();
                ASSERT_NE(settings, nullptr);
                ASSERT_TRUE(settings->isVisible());
                const QWidget& viewport = *panel.scrollArea()->viewport();
                // The right edge is mapped into the viewport, the area left beside the scroll bar.
                // Comparing it with the panel's own width would miss settings that run under the
                // bar.
                EXPECT_LE(settings->mapTo(&viewport, QPoint(settings->width(), 0)).x(), viewport.width())
                    << "the settings reach under the scroll bar";

                // One label column: the rows' controls start at the same place.
                std::optional<int> column;
                // Kept for the failure message, which names the row that fixed the column.
                QString columnSetBy;
                // The search goes through every depth, so rows, their labels and the controls
                // inside them all come up as separate widgets.
                for (const QWidget* widget : settings->findChildren<QWidget*>()) {
                    // Hidden widgets may never have been laid out, so their geometry says nothing.
                    if (!widget->isVisible())
                        continue;
                    if (const auto* row = qobject_cast<const ui::InspectorRow*>(widget)) {
                        const auto* label = row->findChild<QLabel*>(QStringLiteral("inspectorRowLabel"));
                        ASSERT_NE(label, nullptr);
                        // The QLabel holds the drawn text and label() the full one. A shortened
                        // label ends in an ellipsis, so the two differ.
                        EXPECT_EQ(label->text().toStdString(), row->label().toStdString())
                            << "the row's label is cut short";
                        // Every inspector's column, so a step's controls line up with the next step's.
                        EXPECT_GE(label->width(), ui::InspectorRow::labelWidth())
                            << "\"" << row->label().toStdString() << "\" keeps to its own text's width";
                        // Direct children only: their geometry is in the row's coordinates, like
                        // the label's and rect(). A widget deeper down is placed relative to its
                        // own parent and can't be compared with them.
                        for (const QWidget* control :
                             row->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                            if (control != label && control->isVisible()) {
                                EXPECT_FALSE(control->geometry().intersects(label->geometry()))
                                    << control->metaObject()->className() << " over \""
                                    << row->label().toStdString() << '"';
                                EXPECT_TRUE(row->rect().contains(control->geometry()))
                                    << control->metaObject()->className() << " out of its row";
                            }
                        }
                        // The label's right edge in the settings view's coordinates, so that rows
                        // with different parents can be compared.
                        const int edge = label->mapTo(settings, QPoint(label->width(), 0)).x();
                        // The first row is compared with itself and passes, and later rows with
                        // the first one's edge. With edges at 96, 96 and 100, the third row fails
                        // and the message names the first.
                        EXPECT_EQ(edge, column.value_or(edge))
                            << "the label column of \"" << row->label().toStdString() << "\", after \""
                            << columnSetBy.toStdString() << '"';
                        // Has to come before column is set, because an empty column is what marks
                        // the first row.
                        if (!column)
                            columnSetBy = row->label();
                        column = column.value_or(edge);
                    }

                    // A field that takes the whole width keeps clear of the list's scroll bar.
                    if (qobject_cast<const QLineEdit*>(widget)) {
                        // At least 4 pixels must stay free: in a viewport 266 pixels wide, the
                        // field may end at 262 but not at 263.
                        EXPECT_LE(widget->mapTo(&viewport, QPoint(widget->width(), 0)).x(),
                                  viewport.width() - 4)
                            << widget->objectName().toStdString() << " runs to the edge";
                    }
                    // A widget that gives no result is neither checked nor counted.
                    const std::optional<test::Shortfall> fit = test::shortfall(*widget);
                    if (!fit)
                        continue;
                    ++checked;
                    EXPECT_EQ(fit->missing, 0)
                        << '"' << fit->text.toStdString() << "\" in " << widget->metaObject()->className()
                        << ' ' << widget->objectName().toStdString() << ", " << widget->width() << " px wide";
                }
            }
        }
    }
    QApplication::setFont(pinned);
    // Without this the test would also pass if no text had been measured. The count adds up over
    // both font sizes and both layouts.
    EXPECT_GT(checked, 400) << "the texts were found";
}

} // namespace
} // namespace quorvelle
