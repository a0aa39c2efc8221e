#include "ui/compare/CompareWindow.h"

#include "CompareTesting.h"
#include "SystemToolFixtures.h"
#include "state/run/RunState.h"
#include "state/settings/AppSettings.h"
#include "state/tools/ToolInstallFlow.h"
#include "support/QtPrinters.h"
#include "ui/compare/CompareCanvas.h"
#include "ui/compare/CompareFooter.h"
#include "ui/kit/EmptyStateView.h"
#include "ui/kit/OneLineLabel.h"

#include <QJsonArray>
#include <QLabel>
#include <QSignalSpy>
#include <QToolButton>
#include <gtest/gtest.h>
#include <vector>

namespace quorvelle::test {
namespace {

namespace fs = std::filesystem;
using Kind = ComparePreview::Phase::Kind;

const Pipeline halfSizeWebP{{resizeToWidth(32), convertTo(OutputImageFormat::webp)}};

TEST(CompareWindow, WithAnEmptyListNothingIsSelectedAndNeitherArrowMoves) {
    CompareWorld world;
    ui::CompareWindow& window = world.open();
    EXPECT_TRUE(world.state->isPreviewOpen());
    EXPECT_EQ(window.shownContent(), window.emptyState());
    EXPECT_EQ(window.emptyState()->title(), QStringLiteral("No File Selected"));
    EXPECT_EQ(window.emptyState()->symbolName(), QStringLiteral("photo.on.rectangle"));
    EXPECT_EQ(window.emptyState()->description(),
              QStringLiteral("Select a file in the list to see it before and after."));
    EXPECT_FALSE(window.previousButton()->isEnabled());
    EXPECT_FALSE(window.nextButton()->isEnabled());
    EXPECT_EQ(window.subtitleLabel()->text(), QString());
    EXPECT_FALSE(window.footer()->isVisible());
    EXPECT_EQ(world.window()->windowTitle(), QStringLiteral("Preview"));

    world.window()->close();
    EXPECT_FALSE(world.state->isPreviewOpen());
}

// The window title shows the names as views do: their control characters visible, nothing reordered.
TEST(CompareWindow, TheTitleShowsAHostileNameSafely) {
    CompareWorld world;
    world.queue({QStringLiteral("\u202Eevil\n\tname.jpg")}, halfSizeWebP);
    world.select({0});
    world.windows.openWindow(QStringLiteral("preview"));
    EXPECT_EQ(world.window()->windowTitle(), QStringLiteral("\uFFFDevil\u240A\u2409name.jpg \u2192 "
                                                            "\uFFFDevil\u240A\u2409name.webp"));
}

// The main road: a queued JPEG made half as wide and converted to WebP by the real ImageMagick.
TEST(CompareWindow, ShowsTheTrialRunsResultBesideTheSourceAndFollowsAStepChange) {
    QUORVELLE_REQUIRE_TOOL("magick");
    const BrewSandbox sandbox({"imagemagick"});
    CompareWorld world(&sandbox);
    world.queue({"photo.jpg"}, halfSizeWebP);
    world.select({0});
    std::vector<Kind> phases;
    const QObject listener; // goes before the list it fills
    QObject::connect(&world.preview(), &ComparePreview::phaseChanged, &listener,
                     [&] { phases.push_back(world.preview().phase().kind); });

    // The trial starts as the window opens.
    world.windows.openWindow(QStringLiteral("preview"));
    ui::CompareWindow& window = *world.compare();
    EXPECT_EQ(world.window()->windowTitle(), QStringLiteral("photo.jpg \u2192 photo.webp"));
    EXPECT_EQ(window.subtitleLabel()->text(), QStringLiteral("1 of 1"));
    ASSERT_EQ(phases, std::vector{Kind::working});
    EXPECT_EQ(window.shownContent(), window.progress());
    EXPECT_EQ(window.progress()->findChild<QLabel*>("progressText")->text(),
              QStringLiteral("Making the result…"));
    EXPECT_FALSE(window.footer()->isVisible());

    ASSERT_SOON(world.isReady());
    EXPECT_EQ(phases, (std::vector{Kind::working, Kind::ready}));
    ASSERT_EQ(window.shownContent(), window.canvas());
    EXPECT_EQ(world.preview().original().size(), QSize(64, 48));
    EXPECT_EQ(world.preview().result().size(), QSize(32, 24));

    // The footer: both descriptions, the size change in green, how the result was made.
    ui::CompareFooter& footer = *window.footer();
    EXPECT_TRUE(footer.isVisible());
    EXPECT_TRUE(window.findChild<QWidget*>("footerDivider")->isVisible());
    EXPECT_EQ(footer.originalColumn()->heading(), QStringLiteral("Original"));
    EXPECT_EQ(ui::plainText(footer.originalColumn()->detail()), world.preview().originalSummary());
    EXPECT_TRUE(
        world.preview().originalSummary().startsWith(QStringLiteral("JPEG \u00B7 64\u00D748 \u00B7 ")))
        << world.preview().originalSummary().toStdString();
    EXPECT_TRUE(world.preview().resultSummary().startsWith(QStringLiteral("WebP \u00B7 32\u00D724 \u00B7 ")))
        << world.preview().resultSummary().toStdString();
    ASSERT_TRUE(world.preview().isSmaller());
    ASSERT_FALSE(world.preview().comparison().isEmpty());
    EXPECT_EQ(footer.resultColumn()->detail(),
              (ui::StyledText{{world.preview().resultSummary(), ui::Tone::secondary},
                              {QStringLiteral(" \u00B7 "), ui::Tone::secondary},
                              {world.preview().comparison(), ui::Tone::completed, QFont::DemiBold}}));
    EXPECT_EQ(footer.resultColumn()->accessibleName(),
              QStringLiteral("Result, ") + world.preview().resultSpoken() + QStringLiteral(", ") +
                  world.preview().comparison());
    EXPECT_TRUE(footer.madeByLine()->isVisible());
    EXPECT_FALSE(footer.updatingRow()->isVisible());

    // Drawn: the grey ground, the white divider in the middle, the result right of it.
    const QImage drawn = window.canvas()->grab().toImage();
    const ui::CompareCanvasGeometry geometry = window.canvas()->geometry();
    const QRgb ground = qRgb(28, 28, 28);
    EXPECT_EQ(drawn.pixel(3, drawn.height() / 2), ground);
    EXPECT_EQ(drawn.pixel(int(geometry.dividerX), 40), qRgb(255, 255, 255));
    const QRectF result = geometry.resultRect();
    EXPECT_NE(drawn.pixel(int(result.right()) - 2, int(result.center().y())), ground);

    // A step's new setting: the same file again, the last result on display while the next is made.
    phases.clear();
    const QString earlierSummary = world.preview().originalSummary();
    world.state->pipelineState().setPipeline({{resizeToWidth(16), convertTo(OutputImageFormat::webp)}});
    ASSERT_SOON(world.preview().isUpdating());
    EXPECT_EQ(window.shownContent(), window.canvas());
    EXPECT_TRUE(footer.updatingRow()->isVisible());
    EXPECT_FALSE(footer.madeByLine()->isVisible());
    EXPECT_EQ(footer.updatingRow()->findChild<QLabel*>("updatingText")->text(), QStringLiteral("Updating…"));
    EXPECT_EQ(ui::plainText(footer.originalColumn()->detail()), earlierSummary);
    ASSERT_SOON(world.isReady());
    EXPECT_EQ(world.preview().result().size(), QSize(16, 12));
    EXPECT_TRUE(phases.empty()) << "ready throughout";
    EXPECT_TRUE(world.preview().resultSummary().startsWith(QStringLiteral("WebP \u00B7 16\u00D712")));
}

// Without Homebrew on a known system a run installs nothing, so the window does not say it will.
TEST(CompareWindow, OnTheSystemRouteAMissingToolIsNotPromisedToTheRun) {
    CompareWorld world(nullptr, systemSearchWith({}));
    world.queue({"a.jpg"}, halfSizeWebP);
    ui::CompareWindow& window = world.open();
    EXPECT_TRUE(pressKey(window, Qt::Key_Right));
    ASSERT_SOON(world.preview().phase().kind == Kind::unavailable);
    EXPECT_EQ(window.emptyState()->title(), QStringLiteral("Tool Not Installed"));
    EXPECT_EQ(window.emptyState()->description(),
              QStringLiteral("ImageMagick isn't installed. Tool Setup shows how to get it."));
}

TEST(CompareWindow, ArrowsMoveTheSelectionAndSpaceOrEscapeClose) {
    // No Homebrew: every file is "Tool Not Installed", which is all this needs.
    CompareWorld world;
    world.queue({"a.jpg", "b.jpg", "c.jpg"}, halfSizeWebP);
    ui::CompareWindow& window = world.open();
    const auto selection = [&] { return world.state->fileQueue().selection(); };

    // Nothing selected: both ways go to the first file.
    EXPECT_TRUE(window.previousButton()->isEnabled());
    EXPECT_TRUE(window.nextButton()->isEnabled());
    for (const Qt::Key key : {Qt::Key_Left, Qt::Key_Right}) {
        world.state->fileQueue().setSelection({});
        EXPECT_TRUE(pressKey(window, key));
        EXPECT_EQ(selection(), QSet<QUuid>{world.idAt(0)});
    }
    ASSERT_SOON(world.preview().phase().kind == Kind::unavailable);
    EXPECT_EQ(window.shownContent(), window.emptyState());
    EXPECT_EQ(window.emptyState()->title(), QStringLiteral("Tool Not Installed"));
    EXPECT_EQ(window.emptyState()->description(), world.preview().phase().message);
    EXPECT_FALSE(window.emptyState()->description().isEmpty());

    // At the first file Left changes nothing, yet is taken.
    EXPECT_EQ(window.subtitleLabel()->text(), QStringLiteral("1 of 3"));
    EXPECT_FALSE(window.previousButton()->isEnabled());
    EXPECT_TRUE(pressKey(window, Qt::Key_Left));
    EXPECT_EQ(selection(), QSet<QUuid>{world.idAt(0)});
    window.nextButton()->click();
    EXPECT_EQ(selection(), QSet<QUuid>{world.idAt(1)});
    EXPECT_EQ(window.subtitleLabel()->text(), QStringLiteral("2 of 3"));

    // Several selected: the first in list order counts, and an arrow leaves one.
    world.select({2, 1});
    EXPECT_EQ(window.subtitleLabel()->text(), QStringLiteral("2 of 3"));
    EXPECT_TRUE(pressKey(window, Qt::Key_Right));
    EXPECT_EQ(selection(), QSet<QUuid>{world.idAt(2)});
    EXPECT_FALSE(window.nextButton()->isEnabled());
    EXPECT_TRUE(pressKey(window, Qt::Key_Right));
    EXPECT_EQ(selection(), QSet<QUuid>{world.idAt(2)});
    window.previousButton()->click();
    EXPECT_EQ(selection(), QSet<QUuid>{world.idAt(1)});

    // Space and Escape close the window; it opens again with the keyboard.
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Escape}) {
        SCOPED_TRACE(key == Qt::Key_Space ? "Space" : "Escape");
        world.open();
        ASSERT_TRUE(world.state->isPreviewOpen());
        ASSERT_EQ(QApplication::focusWidget(), world.compare());
        QTest::keyClick(world.compare(), key);
        EXPECT_FALSE(world.window()->isVisible());
        EXPECT_FALSE(world.state->isPreviewOpen());
        EXPECT_EQ(world.preview().phase(), ComparePreview::Phase::noSelection());
    }
}

TEST(CompareWindow, HandsTheComparisonARequestOnlyWhenItChanges) {
    CompareWorld world;
    world.queue({"a.jpg", "b.jpg"}, halfSizeWebP);
    world.select({0});
    std::vector<ui::CompareWindow::Request> sent;
    ui::CompareWindow* window = &world.open();
    const QObject listener;
    QObject::connect(window, &ui::CompareWindow::requestSent, &listener,
                     [&] { sent.push_back(window->request()); });
    // The window's opening handed the first.
    EXPECT_EQ(window->request().file, world.state->selectedPlannedFile());

    // A file added to the list leaves the selected file's row as it was: nothing is sent.
    world.state->addFiles({toQString(makeImage(world.folder / "c.jpg"))});
    world.waitForPreview();
    QCoreApplication::processEvents();
    EXPECT_EQ(window->subtitleLabel()->text(), QStringLiteral("1 of 3"));
    EXPECT_TRUE(sent.empty());

    // A new setting changes the selected file's row: one request.
    world.state->pipelineState().setPipeline({{resizeToWidth(20), convertTo(OutputImageFormat::webp)}});
    world.waitForPreview();
    QCoreApplication::processEvents();
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_TRUE(sent[0].file);
    EXPECT_EQ(sent[0].file->finalState->pixelSize, (PixelSize{20, 15}));

    // Another file selected: one more; the same selection again: none.
    world.select({1});
    QCoreApplication::processEvents();
    world.select({1});
    QCoreApplication::processEvents();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].file->id(), world.idAt(1));

    // Closed, nothing is sent; reopened, the request is sent afresh.
    world.window()->close();
    world.select({0});
    QCoreApplication::processEvents();
    EXPECT_EQ(sent.size(), 2u);
    world.open();
    EXPECT_EQ(sent.size(), 3u);
}

TEST(CompareWindow, AHoldKeepsAShownResultAndOtherwiseWaits) {
    QUORVELLE_REQUIRE_TOOL("magick");
    const BrewSandbox sandbox({"imagemagick"});
    CompareWorld world(&sandbox);
    world.queue({"photo.jpg"}, halfSizeWebP);
    world.select({0});
    ui::CompareWindow& window = world.open();
    ASSERT_SOON(world.isReady());

    // A run of the list: the result stays on display throughout.
    std::vector<std::optional<ComparePreview::Hold>> holds;
    const QObject listener;
    QObject::connect(&window, &ui::CompareWindow::requestSent, &listener,
                     [&] { holds.push_back(window.request().hold); });
    QSignalSpy phaseChanges(&world.preview(), &ComparePreview::phaseChanged);
    world.state->settings().setConfirmRunsWithWarnings(false);
    world.state->requestRun();
    ASSERT_TRUE(world.state->runState().phase().is(RunState::Phase::Kind::running));
    ASSERT_SOON(world.state->runState().phase().is(RunState::Phase::Kind::finished));
    QCoreApplication::processEvents();
    ASSERT_FALSE(holds.empty());
    EXPECT_EQ(holds.front(), ComparePreview::Hold::running);
    EXPECT_EQ(holds.back(), std::nullopt);
    EXPECT_EQ(phaseChanges.count(), 0);
    EXPECT_EQ(window.shownContent(), window.canvas());

    // A tool operation with no result shown: the comparison waits for Homebrew, then is made.
    world.window()->close();
    sandbox.setControl({{"hold", QJsonArray{"install"}}});
    world.state->installFlow().installTools({ToolID::qpdf}, world.state->toolState());
    ASSERT_SOON(world.state->toolState().isOperationActive());
    world.open();
    ASSERT_EQ(world.preview().phase().kind, Kind::unavailable);
    EXPECT_EQ(window.emptyState()->title(), QStringLiteral("Waiting for Homebrew"));
    EXPECT_EQ(window.emptyState()->description(),
              QStringLiteral("The preview comes back when Homebrew finishes."));
    sandbox.releaseHeld();
    ASSERT_SOON(!world.state->toolState().isOperationActive());
    ASSERT_SOON(world.isReady());
    EXPECT_EQ(window.shownContent(), window.canvas());
}

TEST(CompareWindow, ClosingEndsTheComparisonAndRemovesItsWorkFolders) {
    QUORVELLE_REQUIRE_TOOL("magick");
    const BrewSandbox sandbox({"imagemagick"});
    CompareWorld world(&sandbox);
    world.queue({"photo.jpg"}, halfSizeWebP);
    world.select({0});
    world.open();
    ASSERT_SOON(world.isReady());
    world.preview().setZoom(CompareZoom::doubled);
    world.preview().setSplit(0.3);
    EXPECT_FALSE(fs::is_empty(world.temporary));

    world.window()->close();
    EXPECT_FALSE(world.state->isPreviewOpen());
    EXPECT_EQ(world.preview().phase(), ComparePreview::Phase::noSelection());
    EXPECT_TRUE(world.preview().result().isNull());
    EXPECT_TRUE(fs::is_empty(world.temporary));

    // Opened again: the same file made again, at the zoom and divider it had.
    ui::CompareWindow& window = world.open();
    ASSERT_SOON(world.isReady());
    EXPECT_EQ(world.preview().zoom(), CompareZoom::doubled);
    EXPECT_EQ(world.preview().split(), 0.3);
    EXPECT_TRUE(window.canvas()->findChild<QToolButton*>("zoomDouble")->isChecked());
}

} // namespace
} // namespace quorvelle::test
