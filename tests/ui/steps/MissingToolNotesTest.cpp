/*
 * Checks the note for a tool that has to be fetched from its project's address: its wording, that
 * the address stays on one line, and what a click on it does. The fixture builds an app state that
 * finds only ImageMagick, adds an Optimize Image step and shows the panel. addressIn lays the note
 * out a second time to learn where the address runs, and the test clicks at that point.
 */
#include "LaidOutLabel.h"
#include "StepViewsTesting.h"
#include "SystemToolFixtures.h"
#include "state/tools/ToolState.h"

#include <QLabel>
#include <QMessageBox>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace quorvelle {
namespace {

using test::makeStep;

const QString oxipngAddress = QStringLiteral("https://github.com/shssoichiro/oxipng");

// The step panel on a system without Homebrew whose only tool is ImageMagick: Optimize Image lacks
// jpegoptim (packaged) and oxipng (not packaged: its project's address).
class MissingToolNotesTest : public test::StepViewsTest {
protected:
    // Does not call the base's SetUp, so the state and everything taken from it are made here. A
    // failed ASSERT in it keeps the test body from running.
    void SetUp() override {
        QUORVELLE_REQUIRE_SYSTEM_TOOLS({"convert-im6.q16"});
        AppStateEnvironment environment;
        environment.defaults = test::freshDefaults();
        environment.systemToolSearch = test::systemSearchWith({"convert-im6.q16"});
        // The only place to look for Homebrew is inside a temporary folder, so one installed on
        // the machine does not count.
        environment.homebrewCandidates = {test::toQString(test::makeTempFolder() / "bin" / "brew")};
        state = std::make_unique<AppState>(std::move(environment));
        // The presenter belongs to one state, so it is fetched again for the new one.
        library = &ui::LibraryPresenter::of(*state);
        state->onboarding().setPresented(false);
        state->toolState().refresh();
        ASSERT_TRUE(QTest::qWaitFor([&] { return state->toolState().toolsChecked(); }, 10000));
        setSteps({makeStep("optimize-image")});
        showPanel();
    }

    // Several labels can carry this object name, so the tool's name in the accessible text picks
    // the right one. Gives null if none matches.
    QLabel* note() {
        for (QLabel* label : panel->findChildren<QLabel*>(QStringLiteral("toolStatusLine")))
            if (label->accessibleName().contains(u"oxipng"))
                return label;
        return nullptr;
    }
    // The note laid out at its width as the label lays it out, and where its address runs.
    struct Address {
        int firstLine;
        int lastLine;
        QPoint middle;
    };
    static Address addressIn(QLabel& label) {
        const std::unique_ptr<QTextDocument> document = test::laidOut(label);
        const QString laidOut = document->toPlainText();
        const QTextLayout& layout = *document->firstBlock().layout();
        // The address ends the sentence.
        const qsizetype start = laidOut.indexOf(u"from ") + 5;
        // Index of the last character, not one past it, so that its line can be looked up.
        const qsizetype end = laidOut.size() - 1;
        const QTextLine middle = layout.lineForTextPosition(int((start + end) / 2));
        // If "from " is not found, indexOf gives -1 and start becomes 4. A match gives at least 5,
        // so start < 5 means there is no address.
        if (!middle.isValid() || start < 5) {
            ADD_FAILURE() << "no address laid out in " << laidOut.toStdString();
            // First and last line differ on purpose, so the caller's comparison fails as well.
            return {0, -1, {}};
        }
        return {
            layout.lineForTextPosition(int(start)).lineNumber(),
            layout.lineForTextPosition(int(end)).lineNumber(),
            QPointF(middle.cursorToX(int((start + end) / 2)), middle.y() + middle.height() / 2).toPoint()};
    }
};

TEST_F(MissingToolNotesTest, AnAddressIsOneLinkNeverBrokenInside) {
    QLabel* shown = note();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->accessibleName(),
              QStringLiteral("oxipng isn't installed. Get it from ") + oxipngAddress);
    ASSERT_TRUE(shown->isVisible());
    const Address address = addressIn(*shown);
    EXPECT_EQ(address.firstLine, address.lastLine) << "the address is broken over lines";

    QTest::mouseClick(shown, Qt::LeftButton, {}, address.middle);
    EXPECT_EQ(services.webLinks.opened, QList<QUrl>{QUrl(oxipngAddress)});

    // Where no browser opens, the panel's window says so.
    services.webLinks.answers = false;
    QTest::mouseClick(shown, Qt::LeftButton, {}, address.middle);
    QDialog* alert = nullptr;
    // The assignment keeps the dialog and, as the lambda's result, ends the wait once it is not
    // null.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (alert = test::shownDialog(*panel, "noWebBrowserAlert")); }));
    EXPECT_EQ(qobject_cast<QMessageBox*>(alert)->text(),
              QStringLiteral("No web browser could be opened for %1.").arg(oxipngAddress));
}

} // namespace
} // namespace quorvelle
