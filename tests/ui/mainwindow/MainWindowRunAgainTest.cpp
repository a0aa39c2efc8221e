#include "MainWindowOverBrew.h"
#include "state/run/RunState.h"

#include <QAction>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace quorvelle {
namespace {

namespace fs = std::filesystem;

#define ASSERT_SOON(condition)                                                                               \
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(condition); }, 30000)) << #condition

// Runs pressed again on shown results, through the window: each run is planned against the disk as it
// is by then, so the outputs of the runs before are never in its way.
class MainWindowRunAgainTest : public test::MainWindowOverBrew {
protected:
    void SetUp() override {
        QUORVELLE_REQUIRE_TOOL("magick");
        open({"imagemagick"});
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(state->toolState().isInstalled(ToolID::imageMagick));
        QObject::connect(&state->runState(), &RunState::phaseChanged, [this] {
            if (state->runState().phase().is(RunState::Phase::Kind::finished))
                ++runsFinished;
        });
        state->pipelineState().addStep(QStringLiteral("com.harvik.quorvelle.action.convert-image"));
        state->addFiles({test::toQString(test::makeImage(folder / "p1.png")),
                         test::toQString(test::makeImage(folder / "p2.png"))});
        ASSERT_TRUE(test::waitForSettledPreview(*state));
    }

    // Ctrl+R as a person presses it, once the results and the plan made after them are on screen.
    void pressRunAndWait() {
        ASSERT_TRUE(test::waitForSettledPreview(*state));
        auto* run = window->findChild<QAction*>(QStringLiteral("run"));
        ASSERT_NE(run, nullptr);
        ASSERT_SOON(run->isEnabled());
        const int runsBefore = runsFinished;
        window->activateWindow();
        QTest::keyClick(window.get(), Qt::Key_R, Qt::ControlModifier);
        ASSERT_SOON(runsFinished == runsBefore + 1);
    }
    // The names the shown plan gives the outputs, in file order.
    QStringList plannedNames() const {
        QStringList names;
        for (const PlannedFile& file : state->previewState().plan().files)
            names << file.resolvedFileName.value_or(QString());
        return names;
    }
    QStringList outputs() const {
        QStringList names;
        for (const auto& entry : fs::directory_iterator(folder / "Quorvelle Output"))
            names << test::toQString(entry.path().filename());
        names.sort();
        return names;
    }
    const RunSummary& summary() const { return state->runState().phase().summary; }

    int runsFinished = 0;
};

TEST_F(MainWindowRunAgainTest, RunAgainOnShownResultsNumbersItsOutputsAndARetryPlansATakenNameAfresh) {
    const QStringList first = plannedNames();
    ASSERT_EQ(first.size(), 2);
    pressRunAndWait();
    EXPECT_EQ(summary().completed, 2);
    EXPECT_TRUE(state->runState().isResultsPresented());

    // Again, with the results still shown: numbered outputs beside the first ones, nothing failed.
    pressRunAndWait();
    EXPECT_EQ(summary().completed, 2);
    EXPECT_EQ(summary().failed, 0);
    const QStringList second = plannedNames();
    EXPECT_NE(second, first);
    for (const QString& name : second)
        EXPECT_TRUE(name.contains("-2.")) << name.toStdString();
    EXPECT_EQ(outputs().size(), 4);

    // The next plan is shown; another program takes its first name before Run is pressed. That file
    // fails, and Try Failed Again plans it afresh instead of failing the same way again.
    ASSERT_TRUE(test::waitForSettledPreview(*state));
    const QString taken = plannedNames().value(0);
    {
        QFile outside(test::toQString(folder / "Quorvelle Output" / taken.toStdString()));
        ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
        outside.write("someone else's");
    }
    pressRunAndWait();
    EXPECT_EQ(summary().completed, 1);
    ASSERT_EQ(summary().failed, 1);
    ASSERT_TRUE(test::waitForSettledPreview(*state));
    auto* retry = window->findChild<QPushButton*>(QStringLiteral("tryFailedAgain"));
    ASSERT_NE(retry, nullptr);
    ASSERT_SOON(retry->isVisible() && retry->isEnabled());
    const int runsBefore = runsFinished;
    QTest::mouseClick(retry, Qt::LeftButton);
    ASSERT_SOON(runsFinished == runsBefore + 1);
    EXPECT_EQ(summary().completed, 2);
    EXPECT_EQ(summary().failed, 0);
    EXPECT_EQ(outputs().size(), 7);
    QFile outside(test::toQString(folder / "Quorvelle Output" / taken.toStdString()));
    ASSERT_TRUE(outside.open(QIODevice::ReadOnly));
    EXPECT_EQ(outside.readAll(), "someone else's");
}

} // namespace
} // namespace quorvelle
