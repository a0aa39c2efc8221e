#include "ui/steps/CommandDisclosure.h"

#include "StepViewsTesting.h"
#include "core/steps/ConvertParameters.h"
#include "state/settings/AppSettings.h"

#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>

namespace quorvelle {
namespace {

using test::makeStep;

class CommandDisclosureTest : public test::StepViewsTest {
protected:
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
    EXPECT_EQ(resize.shownTexts(), QStringList{"Add a file this step works on to see its command."});

    // The PDF comes first in the queue; resize passes it by.
    queue({test::writeTextPDF(folder / "scan.pdf", {QStringLiteral("page")}), image("Summer trip.png"),
           image("other.png")});
    const QRectF collapsed = list().stepFrames().value(actions[0].id);
    resize.toggle()->click();
    EXPECT_TRUE(resize.isExpanded());
    const ExecutionPlan& plan = state->previewState().plan();
    const QList<CommandPreview::Command> expected =
        CommandPreview::commandsForStep(actions[0].id, plan.files[1]);
    ASSERT_EQ(expected.size(), 1);
    EXPECT_EQ(resize.shownTexts(),
              (QStringList{expected[0].shellLine(),
                           "Shown for “Summer trip.png”. The run uses temporary copies."}));
    EXPECT_TRUE(expected[0].shellLine().contains(QStringLiteral("'Summer trip.png'")));
    const QList<QTextEdit*> lines = resize.findChildren<QTextEdit*>(QStringLiteral("commandLine"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0]->textInteractionFlags() & Qt::TextSelectableByMouse);
    // The block grows with its open disclosure, and the list makes room.
    QCoreApplication::processEvents();
    EXPECT_GT(list().stepFrames().value(actions[0].id).height(), collapsed.height());
    EXPECT_EQ(list().stepFrames().value(actions[1].id).top(),
              list().stepFrames().value(actions[0].id).bottom());

    QTest::mouseClick(resize.copyButton(), Qt::LeftButton);
    EXPECT_EQ(services.clipboard.texts, QStringList{expected[0].shellLine()});
    EXPECT_EQ(resize.copyButton()->text(), QStringLiteral("Copy"));

    ui::CommandDisclosure& rename = disclosure(actions[1].id);
    rename.setExpanded(true);
    EXPECT_EQ(rename.shownTexts(),
              QStringList{"No tool runs for this step. Quorvelle sets the name itself."});
}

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
    steps().updateParameterData(actions[1].id, *jpeg.encodedData());
    steps().removeStep(actions[0].id);
    waitForPreview();
    ui::CommandDisclosure& convert = disclosure(actions[1].id);
    convert.setExpanded(true);
    const QStringList texts = convert.shownTexts();
    ASSERT_EQ(texts.size(), 3);
    EXPECT_EQ(texts.last(), QStringLiteral("Shown for “a.png”. The run uses temporary copies."));
    convert.copyButton()->click();
    ASSERT_EQ(services.clipboard.texts.size(), 1);
    EXPECT_EQ(services.clipboard.texts[0], texts[0] + QLatin1Char('\n') + texts[1]);
    EXPECT_FALSE(services.clipboard.texts[0].endsWith(QLatin1Char('\n')));
}

} // namespace
} // namespace quorvelle
