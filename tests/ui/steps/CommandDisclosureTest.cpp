/*
 * Drives a step's command disclosure in the shown panel and checks what it displays, copies and
 * tells a screen reader. A test sets the steps, turns the command setting on, shows the panel and
 * queues files, then opens the disclosure by its toggle or by setExpanded. The shown texts hold
 * the command lines first and the note last, and they are compared with commands taken from the
 * preview's plan or from the disclosure's own content. Copied text is read back from the clipboard
 * double in the services, which keeps a list of what was written to it.
 */
#include "ui/steps/CommandDisclosure.h"

#include "StepViewsTesting.h"
#include "SystemToolFixtures.h"
#include "core/steps/ConvertParameters.h"
#include "state/settings/AppSettings.h"
#include "state/settings/OnboardingState.h"
#include "state/tools/ToolState.h"
#include "support/QtPrinters.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QToolButton>

namespace quorvelle {
namespace {

using test::makeStep;

// A control's name and value as its accessible interface gives them.
using Spoken = std::pair<QString, QString>;
// A null control, or one without an accessible interface, gives a pair of empty strings. The
// result of findChild can therefore be passed straight in, and a missing widget fails the
// comparison instead of crashing the test.
Spoken spoken(QWidget* control) {
    QAccessibleInterface* node = control ? QAccessible::queryAccessibleInterface(control) : nullptr;
    if (!node)
        return {};
    return {node->text(QAccessible::Name), node->text(QAccessible::Value)};
}

class CommandDisclosureTest : public test::StepViewsTest {
protected:
    // Needs a shown panel, a block for the id and the command setting on, since a block has no
    // disclosure while that setting is off.
    ui::CommandDisclosure& disclosure(const QUuid& id) {
        ui::CommandDisclosure* shown = block(id).commandDisclosure();
        EXPECT_NE(shown, nullptr);
        return *shown;
    }
};

TEST_F(CommandDisclosureTest, TheLinesOfTheFirstFileTheStepRunsOnAndCopy) {
    const auto actions = setSteps({makeStep("resize-image"), makeStep("rename")});
    state->settings().setShowCommands(true);
    showPanel();
    ui::CommandDisclosure& resize = disclosure(actions[0].id);
    EXPECT_EQ(resize.toggle()->text(), QStringLiteral("Command"));
    EXPECT_FALSE(resize.isExpanded());
    // With nothing queued there is no file to build a command for, so the prompt is the only text.
    EXPECT_EQ(resize.shownTexts(), QStringList{"Add a file this step works on to see its command."});

    // The PDF comes first in the queue; resize passes it by.
    queue({test::writeTextPDF(folder / "scan.pdf", {QStringLiteral("page")}), image("Summer trip.png"),
           image("other.png")});
    // Taken before the click, as the collapsed height that the opened block is measured against
    // further down.
    const QRectF collapsed = list().stepFrames().value(actions[0].id);
    resize.toggle()->click();
    EXPECT_TRUE(resize.isExpanded());
    // Read only after the files are queued, so that it holds an entry for each of them.
    const ExecutionPlan& plan = state->previewState().plan();
    // The plan keeps the queue's order: index 0 is the PDF, 1 is "Summer trip.png" and 2 is
    // "other.png". Index 1 is the first file that resize works on, so its commands are the ones to
    // expect.
    const QList<CommandPreview::Command> expected =
        CommandPreview::commandsForStep(actions[0].id, plan.files[1]);
    // Stops the test here if the count is off, because expected[0] is read from now on.
    ASSERT_EQ(expected.size(), 1);
    EXPECT_EQ(resize.shownTexts(),
              (QStringList{expected[0].shellLine(),
                           "Shown for “Summer trip.png”. The run uses temporary copies."}));
    // The name holds a space, so it has to be quoted. Without quotes a shell would read it as two
    // arguments.
    EXPECT_TRUE(expected[0].shellLine().contains(QStringLiteral("'Summer trip.png'")));
    const QList<QTextEdit*> lines = resize.findChildren<QTextEdit*>(QStringLiteral("commandLine"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0]->textInteractionFlags() & Qt::TextSelectableByMouse);
    // A screen reader hears what the line is and the program it starts, then its text as the value.
    EXPECT_EQ(spoken(lines[0]),
              (Spoken{"Command, " + QFileInfo(expected[0].executable).fileName(), lines[0]->toPlainText()}));
    EXPECT_EQ(spoken(resize.findChild<QTextEdit*>(QStringLiteral("commandDisclosureNote"))),
              (Spoken{"Note", "Shown for “Summer trip.png”. The run uses temporary copies."}));
    // The block grows with its open disclosure, and the list makes room.
    QCoreApplication::processEvents();
    EXPECT_GT(list().stepFrames().value(actions[0].id).height(), collapsed.height());
    // The next block starts exactly where this one ends, so the growth neither overlaps it nor
    // leaves a gap.
    EXPECT_EQ(list().stepFrames().value(actions[1].id).top(),
              list().stepFrames().value(actions[0].id).bottom());

    QTest::mouseClick(resize.copyButton(), Qt::LeftButton);
    // The whole list is compared, so one click must write exactly one text, and the note must not
    // be part of it.
    EXPECT_EQ(services.clipboard.texts, QStringList{expected[0].shellLine()});
    EXPECT_EQ(resize.copyButton()->text(), QStringLiteral("Copy"));

    ui::CommandDisclosure& rename = disclosure(actions[1].id);
    // Renaming starts no tool, so even an open disclosure holds only the note, with no command
    // line before it.
    rename.setExpanded(true);
    EXPECT_EQ(rename.shownTexts(),
              QStringList{"No tool runs for this step. Quorvelle sets the name itself."});
}

// Starts with two steps that share one ImageMagick call, then edits the pipeline so that a single
// step needs two programs. That covers both forms of the note and the joining of several lines.
TEST_F(CommandDisclosureTest, TheLinesFollowTheStepsAndCopyJoinsThemWithLineFeeds) {
    const auto actions = setSteps({makeStep("resize-image"), makeStep("convert-image")});
    state->settings().setShowCommands(true);
    showPanel();
    queue({image("a.png")});
    ui::CommandDisclosure& resize = disclosure(actions[0].id);
    resize.setExpanded(true);
    EXPECT_EQ(
        resize.shownTexts().last(),
        QStringLiteral("Shown for “a.png”. The run uses temporary copies. ImageMagick runs this in one call "
                       "with this file’s other ImageMagick steps."));

    // A JPEG target: ImageMagick, then MozJPEG.
    ConvertParameters jpeg;
    jpeg.format = OutputImageFormat::jpeg;
    // The edit replaces the settings of the step in place. Its id stays the same, so the block can
    // still be looked up by actions[1].id.
    steps().updateParameterData(actions[1].id, *jpeg.encodedData());
    // With resize gone, convert is the only ImageMagick step left, which is why the note below
    // lacks the sentence about one call.
    steps().removeStep(actions[0].id);
    // Both edits have to reach the preview's plan first, otherwise the disclosure would still be
    // read with the old commands.
    waitForPreview();
    ui::CommandDisclosure& convert = disclosure(actions[1].id);
    convert.setExpanded(true);
    const QStringList texts = convert.shownTexts();
    // Two command lines and the note. The check also guards texts[0] and texts[1] below.
    ASSERT_EQ(texts.size(), 3);
    EXPECT_EQ(texts.last(), QStringLiteral("Shown for “a.png”. The run uses temporary copies."));
    const QList<CommandPreview::Command> commands = convert.content().commands;
    const QList<QTextEdit*> lines = convert.findChildren<QTextEdit*>(QStringLiteral("commandLine"));
    ASSERT_EQ(lines.size(), 2);
    // The spoken numbering starts at 1: index 0 gives "Command 1 of 2, " followed by the file name
    // of the first executable.
    for (int index = 0; index < 2; ++index)
        EXPECT_EQ(spoken(lines[index]), (Spoken{QStringLiteral("Command %1 of 2, ").arg(index + 1) +
                                                    QFileInfo(commands[index].executable).fileName(),
                                                lines[index]->toPlainText()}));
    convert.copyButton()->click();
    ASSERT_EQ(services.clipboard.texts.size(), 1);
    EXPECT_EQ(services.clipboard.texts[0], texts[0] + QLatin1Char('\n') + texts[1]);
    // A line feed at the end could make a terminal run the last command as soon as the text is
    // pasted.
    EXPECT_FALSE(services.clipboard.texts[0].endsWith(QLatin1Char('\n')));
}

// PATH for as long as it lives.
class ScopedPath {
public:
    // The member initializer runs before the body, so the old value is saved before it is
    // replaced.
    explicit ScopedPath(const QByteArray& path) : m_old(qgetenv("PATH")) { qputenv("PATH", path); }
    // Runs on every way out of the scope, including the early return of a failed ASSERT, so a
    // changed PATH does not reach later tests.
    ~ScopedPath() { qputenv("PATH", m_old); }
    // A copy would put the old PATH back a second time, at the end of its own life.
    ScopedPath(const ScopedPath&) = delete;
    ScopedPath& operator=(const ScopedPath&) = delete;

private:
    QByteArray m_old;
};

// Debian's ImageMagick is convert-im6.q16: the line shows and copies the program the run starts, by
// its bare name where a terminal's PATH finds that very file, else by its full path.
TEST_F(CommandDisclosureTest, TheLinesNameTheProgramTheRunStarts) {
    QUORVELLE_REQUIRE_SYSTEM_TOOLS({"convert-im6.q16"});
    // A copy of its own, so the one in /usr/bin is another file.
    const SystemToolSearch search = test::systemSearchWithCopies({"convert-im6.q16"}, {});
    const QString folder = search.folders.front();
    // The same program is expected in two spellings: folder + "/convert-im6.q16" in the first
    // round and plain "convert-im6.q16" in the second.
    for (const bool onPath : {false, true}) {
        SCOPED_TRACE(onPath ? "its folder on PATH" : "its folder not on PATH");
        // The folder goes in front, so a lookup meets the copy before a file of the same name in
        // /usr/bin. The guard ends with each round, so the next one starts from the original PATH.
        const ScopedPath path(onPath ? QFile::encodeName(folder) + ':' + qgetenv("PATH") : qgetenv("PATH"));
        // The panel of the round before goes before its state is replaced below. showPanel then
        // makes one for the new state.
        panel.reset();
        AppStateEnvironment environment;
        environment.defaults = test::freshDefaults();
        environment.timings.previewPause = std::chrono::milliseconds(10);
        // Copied rather than moved, because the second round needs the same search again.
        environment.systemToolSearch = search;
        state = std::make_unique<AppState>(std::move(environment));
        state->onboarding().setPresented(false);
        // The tools are checked in the background, and the executable asserted next is known only
        // once that is done.
        ASSERT_TRUE(QTest::qWaitFor([&] { return state->toolState().toolsChecked(); }, 20000));
        // Makes sure the run would start the copy. If another file had been found, the two
        // spellings below would prove nothing.
        ASSERT_EQ(state->toolState().executableURL(ToolID::imageMagick), folder + "/convert-im6.q16");

        const auto actions = setSteps({makeStep("resize-image")});
        state->settings().setShowCommands(true);
        showPanel();
        queue({image("a.png")});
        ui::CommandDisclosure& resize = disclosure(actions[0].id);
        QTest::mouseClick(resize.toggle(), Qt::LeftButton);
        const QString program = onPath ? QStringLiteral("convert-im6.q16") : folder + "/convert-im6.q16";
        // Only the start is compared, program and input file, so the options after them may change
        // freely. The space after "a.png" makes sure the argument ends there.
        EXPECT_TRUE(resize.shownTexts().front().startsWith(program + " a.png "))
            << resize.shownTexts().front().toStdString();
        QTest::mouseClick(resize.copyButton(), Qt::LeftButton);
        ASSERT_FALSE(services.clipboard.texts.isEmpty());
        // The clipboard double is not emptied between rounds, so in the second round the newest
        // text is the last one.
        EXPECT_TRUE(services.clipboard.texts.last().startsWith(program + " a.png "))
            << services.clipboard.texts.last().toStdString();
    }
}

// The rows each command line is drawn in, as its text layout has them.
QList<QStringList> drawnRows(const ui::CommandDisclosure& disclosure) {
    QList<QStringList> lines;
    for (QTextEdit* line : disclosure.findChildren<QTextEdit*>(QStringLiteral("commandLine"))) {
        QStringList rows;
        for (QTextBlock block = line->document()->begin(); block.isValid(); block = block.next()) {
            const QTextLayout* layout = block.layout();
            for (int index = 0; index < layout->lineCount(); ++index) {
                const QTextLine row = layout->lineAt(index);
                // Checks that the row fits the visible width. It is an EXPECT, so the remaining
                // rows are still collected and the caller can compare them.
                EXPECT_LE(row.naturalTextWidth(), line->viewport()->width()) << block.text().toStdString();
                // textStart counts from the start of the block, not of the document, so the piece
                // is cut out of the block's own text.
                rows << block.text().mid(row.textStart(), row.textLength());
            }
        }
        lines << rows;
    }
    return lines;
}

// At the panel's own width the long lines of a JPEG conversion and a metadata strip take several rows,
// each ending between two arguments, and everything stays inside the block's padding.
TEST_F(CommandDisclosureTest, TheLinesBreakBetweenArgumentsInsideTheBlock) {
    ConvertParameters jpeg;
    jpeg.format = OutputImageFormat::jpeg;
    const auto actions =
        setSteps({makeStep("convert-image", *jpeg.encodedData()), makeStep("strip-metadata")});
    state->settings().setShowCommands(true);
    showPanel();
    queue({image("photo1.png")});
    for (const ActionInstance& action : actions) {
        ui::CommandDisclosure& shown = disclosure(action.id);
        QTest::mouseClick(shown.toggle(), Qt::LeftButton);
        ASSERT_TRUE(shown.isExpanded());
        // Lets the opened block be laid out at the panel's width before its rows are read.
        QCoreApplication::processEvents();
        const QList<CommandPreview::Command>& commands = shown.content().commands;
        const QList<QStringList> lines = drawnRows(shown);
        // One entry of rows for each command, so the same index can be used for both lists below.
        ASSERT_EQ(lines.size(), commands.size());
        for (qsizetype index = 0; index < commands.size(); ++index) {
            const QStringList words = commands[index].shellWords();
            SCOPED_TRACE(commands[index].shellLine().toStdString());
            // A line that fits on one row would pass the checks below without ever being broken.
            EXPECT_GT(lines[index].size(), 1) << "the line is long enough to need rows";
            // The space at which a row ends is not part of its text, so joining the rows with
            // single spaces must give the line again. A row cut inside a word would bring in an
            // extra space here.
            EXPECT_EQ(lines[index].join(' '), words.join(' '));
            // Each row holds whole words (a quoted one may hold a space).
            qsizetype next = 0;
            for (const QString& row : lines[index]) {
                QStringList taken;
                // Takes words until they are at least as long as the row. For a row "-quality 100"
                // of 12 characters it takes "-quality" (8), then "100" (12 with the space) and
                // stops. For a row cut to "-qual" it would take the whole "-quality", and the
                // comparison would fail.
                while (next < words.size() && taken.join(' ').size() < row.size())
                    taken << words[next++];
                EXPECT_EQ(taken.join(' '), row) << "a row cut inside a word";
            }
        }
        EXPECT_EQ(shown.shownTexts().last(), "Shown for “photo1.png”. The run uses temporary copies.");

        const QWidget* padded = block(action.id).findChild<QWidget*>(QStringLiteral("stepSettingsArea"));
        ASSERT_NE(padded, nullptr);
        QList<QWidget*> parts{shown.copyButton()};
        for (QTextEdit* line : shown.findChildren<QTextEdit*>(QStringLiteral("commandLine")))
            parts << line;
        for (QWidget* part : parts) {
            // mapTo needs the area to be an ancestor of the part. It gives the part's corner in
            // the area's coordinates, the same ones that rect() uses.
            const QRect inPadding(part->mapTo(padded, QPoint(0, 0)), part->size());
            EXPECT_TRUE(padded->rect().contains(inPadding))
                << part->objectName().toStdString() << " reaches x " << inPadding.right() << " of "
                << padded->rect().right();
        }
    }
}

} // namespace
} // namespace quorvelle
