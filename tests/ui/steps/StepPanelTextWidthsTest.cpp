/*
 * Checks that texts in the step panel are not cut off and that an opened command stays within the
 * list's width. Each test puts files and steps into the state, lets the events run, then measures
 * the visible widgets at two font sizes. The helpers count what they measured, and each test ends
 * by requiring a minimum, so a search that finds no texts cannot pass.
 */
#include "StepViewsTesting.h"
#include "TextShortfall.h"
#include "core/steps/ConvertParameters.h"
#include "state/settings/AppSettings.h"
#include "ui/steps/CommandDisclosure.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>

namespace quorvelle {
namespace {

using test::makeStep;

class StepPanelTextWidthsTest : public test::StepViewsTest {
protected:
    // Every visible text under the widget shows whole; returns how many were measured.
    static int expectWholeTexts(const QWidget& root) {
        // Descendants are searched at any depth, but the root itself is not measured.
        int checked = 0;
        for (const QWidget* widget : root.findChildren<QWidget*>()) {
            if (!widget->isVisible())
                continue;
            // No value means there is nothing to measure on this widget, so it does not count
            // towards the total.
            const std::optional<test::Shortfall> fit = test::shortfall(*widget);
            if (!fit)
                continue;
            ++checked;
            EXPECT_EQ(fit->missing, 0)
                << '"' << fit->text.toStdString() << "\" in " << widget->metaObject()->className() << ' '
                << widget->objectName().toStdString() << ", " << widget->width() << " × " << widget->height()
                << " px";
        }
        return checked;
    }
    // The widget lies within the list's viewport sideways, clear of its scroll bar.
    void expectInsideTheList(const QWidget& widget, const char* what) {
        // The viewport has to be an ancestor of the widget, as mapTo requires.
        const QWidget& viewport = *panel->scrollArea()->viewport();
        EXPECT_GE(widget.mapTo(&viewport, QPoint(0, 0)).x(), 0) << what;
        // Maps the point just past the widget's last column, so equality is allowed: a widget at 0
        // and 266 wide fits a viewport of 266.
        EXPECT_LE(widget.mapTo(&viewport, QPoint(widget.width(), 0)).x(), viewport.width())
            << what << " runs past the list, under its scroll bar";
    }

    // The two sizes the views are made for: the pinned test font and a desktop's 9 points.
    template <typename Check> void inEachFontSize(Check check) {
        // The font belongs to the whole application, so it is saved here and restored after both
        // sizes. An ASSERT inside a check given as a lambda returns from that lambda only, so the
        // restore is still reached.
        const QFont pinned = QApplication::font();
        for (const int pointSize : {pinned.pointSize(), 9}) {
            SCOPED_TRACE(std::to_string(pointSize) + " pt");
            QFont font = pinned;
            font.setPointSize(pointSize);
            QApplication::setFont(font);
            check();
        }
        QApplication::setFont(pinned);
    }
};

// The Recipes an empty step panel suggests for each kind of file queued: names and descriptions whole.
TEST_F(StepPanelTextWidthsTest, EverySuggestionShowsWholeAtThePanelsWidth) {
    // Files come from functions so that each row's are made only when its turn comes, when the
    // case name is already in the trace.
    const struct {
        const char* queued;
        std::function<std::vector<std::filesystem::path>()> files;
    } cases[] = {
        {"nothing", [] { return std::vector<std::filesystem::path>{}; }},
        {"photos",
         [&] {
             return std::vector{image("a.jpg"), image("b.png")};
         }},
        {"a PDF",
         [&] { return std::vector{test::writeTextPDF(folder / "scan.pdf", {QStringLiteral("page")})}; }},
        {"a clip", [&] { return std::vector{test::makeClip(folder / "clip.mp4")}; }},
        {"a song", [&] { return std::vector{test::makeClip(folder / "song.m4a", 1.0, false)}; }},
    };
    ui::StepPanel& shown = showPanel();
    int checked = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("queued: ") + c.queued);
        // One panel serves all rows, so the files of the row before must go or the suggestions
        // would answer to both.
        state->fileQueue().clear();
        queue(c.files());
        // Events run first because a new application font reaches the widgets and their layouts
        // through the event loop.
        inEachFontSize([&] {
            QCoreApplication::processEvents();
            QWidget* suggestions = shown.suggestions();
            ASSERT_TRUE(suggestions->isVisible());
            ASSERT_FALSE(
                suggestions->findChildren<QAbstractButton*>(QStringLiteral("recipeSuggestionRow")).isEmpty());
            checked += expectWholeTexts(*suggestions);
        });
    }
    // Five rows at two sizes make ten rounds, so this asks for more than five texts a round on
    // average.
    EXPECT_GT(checked, 50) << "the texts were found";
}

// Each step's Command disclosure opened with the mouse on a file it runs on, alone and among enough
// steps for the list to scroll: the lines, the note and Copy stay inside the step and show whole.
TEST_F(StepPanelTextWidthsTest, EveryCommandDisclosureStaysInsideItsStep) {
    ConvertParameters webp;
    webp.format = OutputImageFormat::webp;
    const struct {
        const char* step;
        ActionInstance action;
        const char* file;
    } cases[] = {
        {"resize", makeStep("resize-image"), "photo"},
        {"convert image", makeStep("convert-image", webp.encodedData().value()), "photo"},
        {"optimize", makeStep("optimize-image"), "photo"},
        {"strip metadata", makeStep("strip-metadata"), "photo"},
        {"rotate pages", makeStep("rotate-pages"), "pdf"},
        {"compress PDF", makeStep("compress-pdf"), "pdf"},
        {"PDF to text", makeStep("pdf-to-text"), "pdf"},
        {"convert video", makeStep("convert-video"), "clip"},
        {"convert audio", makeStep("convert-audio"), "clip"},
        {"rename", makeStep("rename"), "photo"},
    };
    // Names as people give them, in a folder a few levels down, so the command's paths are long.
    const std::filesystem::path deep = folder / "Pictures" / "Holidays 2024" / "Lake Garda, day three";
    // The image, PDF and clip below are written into this folder, so it has to exist first.
    std::filesystem::create_directories(deep);
    const std::map<std::string, std::filesystem::path> files{
        {"photo", test::makeImage(deep / "IMG_20240817_184512_sunset_over_the_lake.png")},
        {"pdf",
         test::writeTextPDF(deep / "Boarding_pass_and_hotel_confirmation.pdf", {QStringLiteral("page")})},
        {"clip", test::makeClip(deep / "VID_20240817_190233_fireworks.mp4")},
    };
    state->settings().setShowCommands(true);
    ui::StepPanel& shown = showPanel();
    const QScrollBar& bar = *shown.scrollArea()->verticalScrollBar();
    int checked = 0;
    for (const auto& c : cases) {
        // Alone the step has the list's full width; among several the scroll bar takes some of it,
        // which is the tighter case.
        for (const bool amongSeveral : {false, true}) {
            SCOPED_TRACE(std::string(c.step) + (amongSeveral ? ", among several steps" : ", alone"));
            ActionInstance step = c.action;
            // A new id for each round, so nothing kept under the id of the round before, such as
            // an open disclosure, can carry over and make the click close it.
            step.id = QUuid::createUuid();
            std::vector<ActionInstance> actions{step};
            // Six more make seven steps, enough to overflow the panel. The check on the scroll bar
            // below confirms both cases.
            if (amongSeveral)
                for (int i = 0; i < 6; ++i)
                    actions.push_back(makeStep("rename"));
            setSteps(std::move(actions));
            state->fileQueue().clear();
            // Queued after the steps are set, with the one kind of file the step runs on, so that
            // there is a command to show.
            queue({files.at(c.file)});
            QCoreApplication::processEvents();
            // Looked up again in each round, because setSteps has replaced the steps.
            ui::CommandDisclosure* disclosure = block(step.id).commandDisclosure();
            ASSERT_NE(disclosure, nullptr);
            QTest::mouseClick(disclosure->toggle(), Qt::LeftButton);
            ASSERT_TRUE(disclosure->isExpanded());
            inEachFontSize([&] {
                QCoreApplication::processEvents();
                // Checked at both sizes, since a smaller font could make seven steps fit and
                // quietly turn this into the other case.
                ASSERT_EQ(bar.isVisible(), amongSeveral) << "the list's scroll bar";
                expectInsideTheList(block(step.id), "the step");
                expectInsideTheList(*disclosure, "the disclosure");
                // Copy is measured only while shown, as a hidden button has no place on the screen
                // to check.
                if (disclosure->copyButton()->isVisible())
                    expectInsideTheList(*disclosure->copyButton(), "Copy");
                for (const QWidget* line : disclosure->findChildren<QWidget*>(QStringLiteral("commandLine")))
                    expectInsideTheList(*line, "a command line");
                checked += expectWholeTexts(*disclosure);
            });
        }
    }
    // Ten steps, each in two lists and at two sizes, make forty rounds, so more than 60 texts
    // means over one and a half a round.
    EXPECT_GT(checked, 60) << "the texts were found";
}

} // namespace
} // namespace quorvelle
