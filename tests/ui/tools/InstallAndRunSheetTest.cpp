/*
 * Checks the sheet that asks before installing missing tools and then running the steps. A request
 * supplies the tools, step names and warning count that become its wording, while the AppState
 * supplies the setting for showing commands and receives the user's answer. The tests read child
 * widgets by object name, so renaming one in the sheet breaks them. The last test follows each
 * answer through to the install flow and Tool Setup.
 */
#include "ui/tools/InstallAndRunSheet.h"

#include "ToolSetupTesting.h"
#include "UiTesting.h"
#include "core/services/UserDefaults.h"
#include "state/AppState.h"
#include "state/settings/AppSettings.h"
#include "state/tools/ToolInstallFlow.h"
#include "support/Fixtures.h"
#include "support/QtPrinters.h"
#include "support/TestEnvironment.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace quorvelle {
namespace {

// A sheet over a real AppState that has no Homebrew, so Install and Run hands the request over and
// the install ends at once.
struct Fixture {
    std::unique_ptr<AppState> state = test::makeAppStateOver(nullptr);

    // The sheet works on the fixture's state, so the fixture must outlive it; the tests declare
    // the fixture first, which destroys it last.
    std::unique_ptr<ui::InstallAndRunSheet> make(ToolInstallRequest request, QWidget* parent = nullptr) {
        return std::make_unique<ui::InstallAndRunSheet>(std::move(request), *state, parent);
    }
};

QString text(QWidget& sheet, const char* name) {
    return sheet.findChild<QLabel*>(QString::fromLatin1(name))->text();
}
// A widget that does not exist counts as not shown. Qt reports a child as visible only when its
// parents are too, so the sheet must be shown before this is asked.
bool shows(QWidget& sheet, const char* name) {
    auto* widget = sheet.findChild<QWidget*>(QString::fromLatin1(name));
    return widget && widget->isVisible();
}

TEST(InstallAndRunSheet, NamesTheToolsTheStepsAndTheWarnings) {
    const struct {
        const char* name;
        ToolInstallRequest request;
        const char* title;
        const char* explanationStart;
        const char* warning; // null: no line
    } rows[] = {
        {"one tool, one step, no warning",
         {{ToolID::mozJPEG}, {"Convert Image"}, 0},
         "Install MozJPEG, then run?",
         "Convert Image uses MozJPEG, a free tool. Homebrew will download it",
         nullptr},
        {"no step names, one warning",
         {{ToolID::ffmpeg}, {}, 1},
         "Install FFmpeg, then run?",
         "Your steps use FFmpeg, a free tool.",
         "1 file has a warning. Check the list before you run."},
        {"three tools, two steps, two warnings",
         {{ToolID::exifTool, ToolID::imageMagick, ToolID::mozJPEG}, {"Strip Metadata", "Convert Image"}, 2},
         "Install ExifTool, ImageMagick, and MozJPEG, then run?",
         "Strip Metadata and Convert Image use ExifTool, ImageMagick, and MozJPEG, free tools. Homebrew will "
         "download them",
         "2 files have warnings. Check the list before you run."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Fixture fixture;
        auto sheet = fixture.make(row.request);
        sheet->show();
        EXPECT_EQ(text(*sheet, "installAndRunTitle"), QString::fromUtf8(row.title));
        // Comparing with the request's own text proves the sheet passes it on unchanged; the fixed
        // beginning checked next keeps that text itself from drifting.
        EXPECT_EQ(text(*sheet, "installAndRunExplanation"), row.request.explanation());
        EXPECT_TRUE(
            text(*sheet, "installAndRunExplanation").startsWith(QString::fromUtf8(row.explanationStart)));
        EXPECT_EQ(shows(*sheet, "installAndRunWarning"), row.warning != nullptr);
        if (row.warning) {
            EXPECT_EQ(text(*sheet, "installAndRunWarningText"), QString::fromUtf8(row.warning));
        }
        EXPECT_EQ(sheet->width(), ui::InstallAndRunSheet::fixedWidth);
        // Nothing is cut: every wrapped line fits in the sheet's height.
        auto* explanation = sheet->findChild<QLabel*>("installAndRunExplanation");
        EXPECT_GE(explanation->height(), explanation->heightForWidth(explanation->width()));
        for (auto* button : sheet->findChildren<QPushButton*>())
            EXPECT_TRUE(button->isEnabled()) << button->text().toStdString();
    }
}

TEST(InstallAndRunSheet, ShowsTheBrewLinesWhileShowCommandsIsOn) {
    Fixture fixture;
    auto sheet = fixture.make({{ToolID::ffmpeg, ToolID::gifski, ToolID::mozJPEG}, {"Convert Video"}, 0});
    sheet->show();
    EXPECT_FALSE(shows(*sheet, "installAndRunCommands"));
    const int heightWithout = sheet->height();

    // The setting changes while the sheet is open, and the lines are expected at once, with no
    // turn of the event loop in between.
    fixture.state->settings().setShowCommands(true);
    ASSERT_TRUE(shows(*sheet, "installAndRunCommands"));
    EXPECT_EQ(
        text(*sheet, "installAndRunCommands"),
        QStringLiteral(
            "brew install --formula ffmpeg\nbrew install --formula gifski\nbrew install --formula mozjpeg"));
    EXPECT_GT(sheet->height(), heightWithout) << "the sheet grows to show them";

    fixture.state->settings().setShowCommands(false);
    EXPECT_FALSE(shows(*sheet, "installAndRunCommands"));

    // One tool, one line.
    fixture.state->settings().setShowCommands(true);
    // This sheet is made with the setting already on, so the lines must come from its first state
    // and not from a change signal.
    auto single = fixture.make({{ToolID::ffmpeg}, {}, 0});
    single->show();
    EXPECT_EQ(text(*single, "installAndRunCommands"), QStringLiteral("brew install --formula ffmpeg"));
}

TEST(InstallAndRunSheet, EachButtonAndKeyDoesItsOneThing) {
    const ToolInstallRequest request{{ToolID::mozJPEG}, {"Convert Image"}, 0};
    // Names in lower case are buttons' object names to click, and the other two are keys. Every
    // answer gets a fresh state, as an install or an opened Tool Setup would carry over into the
    // next.
    for (const char* answer : {"cancel", "Escape", "installAndRunButton", "Return", "toolDetails"}) {
        SCOPED_TRACE(answer);
        Fixture fixture;
        // The check for Homebrew has to be over first, so that the install attempt meets a settled
        // answer.
        ASSERT_SOON(fixture.state->toolState().homebrewChecked());
        ToolInstallFlow& flow = fixture.state->installFlow();
        flow.setRequest(request);
        // Watching starts after the request is set, so only phase changes that follow the answer
        // are counted.
        QSignalSpy phases(&flow, &ToolInstallFlow::phaseChanged);
        QWidget window;
        window.show();
        // The sheet has both a parent and a unique_ptr. It is declared after the window, so it is
        // destroyed first and leaves the parent's children before the window would delete it.
        auto sheet = fixture.make(request, &window);
        // Visibility is recorded at the moment the signal arrives, since checking afterwards could
        // not tell which of the two came first.
        bool goneWhenToolSetupCame = false;
        QObject::connect(fixture.state.get(), &AppState::isToolSetupPresentedChanged,
                         [&] { goneWhenToolSetupCame = !sheet->isVisible(); });
        // Unlike exec(), open() returns at once, which lets the test go on to press something.
        sheet->open();
        // Comparing the bare pointers would test addresses, not the words.
        const std::string_view chosen(answer);
        if (chosen == "Escape")
            QTest::keyClick(sheet.get(), Qt::Key_Escape);
        else if (chosen == "Return")
            QTest::keyClick(sheet.get(), Qt::Key_Return);
        else
            sheet->findChild<QPushButton*>(QString::fromLatin1(answer))->click();

        // Return must do the same as clicking Install and Run, so both share one set of
        // expectations.
        const bool installs = chosen == "installAndRunButton" || chosen == "Return";
        // Install and Run hands the request to the AppState, which clears it and tries the install; the
        // other ways only close the sheet, and the presenter clears the request.
        EXPECT_EQ(flow.request().has_value(), !installs);
        EXPECT_EQ(phases.count() > 0, installs);
        EXPECT_EQ(sheet->isVisible(), installs) << "closing is left to the request it clears";
        EXPECT_EQ(fixture.state->isToolSetupPresented(), chosen == "toolDetails");
        if (chosen == "toolDetails") {
            EXPECT_TRUE(goneWhenToolSetupCame) << "Tool Setup comes once this sheet has gone";
        }
    }
}

} // namespace
} // namespace quorvelle
