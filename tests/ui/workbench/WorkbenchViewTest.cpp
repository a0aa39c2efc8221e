#include "ui/workbench/WorkbenchView.h"

#include "HoldingRunner.h"
#include "ScriptedServices.h"
#include "SystemToolFixtures.h"
#include "UiTesting.h"
#include "core/probes/ImageProbe.h"
#include "core/steps/ConvertImageStep.h"
#include "core/steps/ConvertParameters.h"
#include "core/steps/OptimizeImageStep.h"
#include "core/steps/OptimizeParameters.h"
#include "core/steps/ResizeStep.h"
#include "core/steps/StripMetadataStep.h"
#include "core/text/ByteCountText.h"
#include "execution/process/ProcessRunner.h"
#include "state/files/FileQueueState.h"
#include "state/preview/PreviewState.h"
#include "state/recipes/RecipeState.h"
#include "state/run/RunState.h"
#include "state/steps/PipelineState.h"
#include "state/tools/ToolInstallFlow.h"
#include "state/tools/ToolState.h"
#include "support/BrewSandbox.h"
#include "ui/kit/Motion.h"
#include "ui/mainwindow/MainWindowRegistry.h"
#include "ui/mainwindow/MainWindowView.h"
#include "ui/mainwindow/WindowRegistry.h"
#include "ui/steps/StepPanel.h"
#include "ui/workbench/DropZone.h"
#include "ui/workbench/FileListModel.h"
#include "ui/workbench/FileListTable.h"
#include "ui/workbench/StyledTextLabel.h"
#include "ui/workbench/WorkbenchBottomBar.h"

#include <QDragEnterEvent>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <atomic>
#include <cmath>
#include <gtest/gtest.h>
#include <thread>

namespace quorvelle {
namespace {

namespace fs = std::filesystem;
using ui::BottomBarRow;

#define ASSERT_SOON(condition)                                                                               \
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(condition); }, 30000)) << #condition
#define EXPECT_SOON(condition)                                                                               \
    EXPECT_TRUE(QTest::qWaitFor([&] { return bool(condition); }, 30000)) << #condition

const QStringList everyFormula{"imagemagick", "exiftool", "jpegoptim", "oxipng",  "mozjpeg",
                               "qpdf",        "poppler",  "ffmpeg",    "jpeg-xl", "gifski"};

using test::HoldingRunner;

// A real AppState over a Homebrew of the test's own (or none), launched, with the workbench in a
// window of the main window's default size and a plain stand-in for the step panel.
class WorkbenchViewTest : public ::testing::Test {
protected:
    // Homebrew with those formulae, or none; and the tools the system search finds (none by default).
    void launch(const QStringList* formulae, SystemToolSearch systemSearch = {}) {
        ui::Motion::setReduced(true);
        if (formulae)
            sandbox = std::make_unique<test::BrewSandbox>(*formulae);
        AppStateEnvironment environment;
        environment.defaults = test::freshDefaults();
        environment.timings.previewPause = std::chrono::milliseconds(10);
        environment.timings.refusalNotice = std::chrono::milliseconds(300);
        environment.temporaryFolder = test::makeTempFolder();
        environment.recipeFolder = test::makeTempFolder();
        environment.homebrewCandidates = {sandbox ? sandbox->brewPath()
                                                  : test::toQString(test::makeTempFolder() / "bin" / "brew")};
        environment.runner = runner;
        environment.beep = [this] { ++beeps; };
        environment.systemToolSearch = std::move(systemSearch);
        app = std::make_unique<AppState>(std::move(environment));
        ASSERT_SOON(app->toolState().homebrewChecked() && app->toolState().toolsChecked() &&
                    (!app->toolState().hasHomebrew() || !app->toolState().statuses().empty()));
        stepPanel = new QWidget;
        view = std::make_unique<ui::WorkbenchView>(*app, services.services(), windows, stepPanel);
        view->resize(1120, 680);
        view->show();
    }
    void TearDown() override {
        runner->hold = false;
        view.reset();
        app.reset();
        ui::Motion::setReduced(false);
    }

    fs::path image(const char* name) { return test::makeImage(folder / name, 32, 24); }
    static QMimeData* urls(const std::vector<fs::path>& paths) {
        auto* mime = new QMimeData;
        QList<QUrl> list;
        for (const fs::path& path : paths)
            list << QUrl::fromLocalFile(test::toQString(path));
        mime->setUrls(list);
        return mime;
    }
    // A drag that enters the content area and is dropped there; whether the drop was taken.
    bool drop(const std::vector<fs::path>& paths) {
        const std::unique_ptr<QMimeData> mime(urls(paths));
        QWidget& area = view->contentArea();
        const QPoint centre = area.rect().center();
        QDragEnterEvent enter(centre, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&area, &enter);
        EXPECT_TRUE(enter.isAccepted());
        EXPECT_TRUE(view->isDropTargeted());
        QDropEvent dropped(QPointF(centre), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&area, &dropped);
        EXPECT_FALSE(view->isDropTargeted());
        return dropped.isAccepted();
    }
    void settle() {
        ASSERT_SOON(app->fileQueue().activeIngestCount() == 0 && !app->previewState().isComputing() &&
                    !app->previewState().isStale(app->pipelineState().pipeline(), app->fileQueue().files()));
        QCoreApplication::processEvents(); // the bar's refresh, posted for this turn
    }
    template <typename T> T* find(const char* name) const {
        return view->findChild<T*>(QString::fromLatin1(name));
    }
    // The Details cell of the row whose File cell begins with the name.
    QString detailsOf(const QString& name) const {
        const QAbstractItemModel& rows = *view->findChild<ui::FileListTable*>()->model();
        for (int row = 0; row < rows.rowCount(); ++row)
            if (rows.index(row, ui::FileListModel::fileColumn).data().toString().startsWith(name))
                return rows.index(row, ui::FileListModel::detailsColumn).data().toString();
        return {};
    }
    QString idleText() const { return find<ui::StyledTextLabel>("idleStatus")->plainText(); }

    fs::path folder = test::makeTempFolder();
    std::shared_ptr<HoldingRunner> runner = std::make_shared<HoldingRunner>();
    std::unique_ptr<test::BrewSandbox> sandbox;
    std::unique_ptr<AppState> app;
    test::ScriptedServices services;
    ui::WindowRegistry windows;
    std::unique_ptr<ui::WorkbenchView> view;
    QWidget* stepPanel = nullptr;
    int beeps = 0;
};

TEST_F(WorkbenchViewTest, DroppedFilesAndFoldersReplaceTheDropZoneAtOnceAndRecipesGoToTheImport) {
    launch(nullptr);
    EXPECT_FALSE(view->showsFileList());
    EXPECT_TRUE(view->dropZone().isVisible());

    // A drag that leaves again changes nothing and leaves the highlight off.
    {
        const std::unique_ptr<QMimeData> mime(urls({image("a.png")}));
        QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&view->contentArea(), &enter);
        EXPECT_TRUE(view->isDropTargeted());
        EXPECT_TRUE(view->contentArea().findChild<QWidget*>("dropHighlight")->isVisible());
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(&view->contentArea(), &leave);
        EXPECT_FALSE(view->isDropTargeted());
    }

    // Files: the list shows before any of them has been read.
    EXPECT_TRUE(drop({image("b.png"), image("c.png")}));
    EXPECT_TRUE(view->showsFileList());
    settle();
    EXPECT_EQ(app->fileQueue().files().size(), 2u);

    // A folder and a Recipe file: the folder's images join the list, the Recipe goes to the import.
    const fs::path more = folder / "more";
    fs::create_directories(more);
    test::makeImage(more / "d.png");
    test::makeImage(more / "e.png");
    const QString recipe = test::writeRecipeFile(folder / "Web.quorvellerecipe", "Web");
    EXPECT_TRUE(drop({more, fs::path(recipe.toStdString())}));
    settle();
    EXPECT_EQ(app->fileQueue().files().size(), 4u);
    EXPECT_SOON(app->pendingImport().has_value());

    // Emptied, the content area is the drop zone again; the step panel kept its width throughout.
    app->fileQueue().clear();
    EXPECT_FALSE(view->showsFileList());
    for (const int width : {1400, 900}) {
        view->resize(width, 680);
        QCoreApplication::processEvents();
        EXPECT_EQ(stepPanel->width(), ui::WorkbenchView::stepPanelWidth);
    }
}

TEST_F(WorkbenchViewTest, DuringARunDropsAreRefusedAndAfterItAnAddStartsAFreshList) {
    for (const char* tool : {"magick", "cjpeg"})
        QUORVELLE_REQUIRE_TOOL(tool);
    launch(&everyFormula);
    app->addFiles({test::toQString(image("a.png")), test::toQString(image("b.png"))});
    app->pipelineState().addStep(QString::fromLatin1(ConvertImageStep::id));
    settle();
    ASSERT_EQ(app->runBlocker(), std::nullopt);
    EXPECT_EQ(idleText(), "2 files ready · results go to “Quorvelle Output”");
    auto* run = find<QPushButton>("runButton");
    EXPECT_TRUE(run->isEnabled());
    EXPECT_EQ(run->text(), "Run");
    EXPECT_EQ(run->toolTip(), "Run (Ctrl+R)");

    // The run stays under way while its tools are held: the bar shows its progress and Stop.
    runner->hold = true;
    run->click();
    ASSERT_TRUE(app->runState().phase().is(RunState::Phase::Kind::running));
    QCoreApplication::processEvents();
    EXPECT_EQ(view->bottomBar().row(), BottomBarRow::running);
    EXPECT_FALSE(find<QToolButton>("addFilesButton")->isEnabled());
    EXPECT_SOON(find<QLabel>("runCount")->text() == "0 of 2");
    EXPECT_EQ(find<QProgressBar>("runProgress")->value(), 0);

    // A drop now is refused: nothing queued, no beep (the drag shows it), and for a while the window
    // says why, over the list.
    auto* notice = find<QLabel>("refusedFilesNotice");
    EXPECT_FALSE(notice->isVisible());
    EXPECT_FALSE(drop({image("c.png")}));
    EXPECT_EQ(app->fileQueue().files().size(), 2u);
    EXPECT_EQ(beeps, 0);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->text(), "Files can't be added while a run is in progress.");
    EXPECT_TRUE(view->contentArea().rect().contains(notice->geometry()));
    EXPECT_GE(notice->width(), notice->sizeHint().width()) << "the sentence is whole";
    EXPECT_SOON(!notice->isVisible());

    find<QPushButton>("stopRun")->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(find<QLabel>("stopping")->isVisible());
    EXPECT_FALSE(find<QPushButton>("stopRun")->isVisible());
    runner->hold = false;
    ASSERT_SOON(view->bottomBar().row() == BottomBarRow::results);
    EXPECT_TRUE(find<ui::StyledTextLabel>("runResultsSummary")->plainText().startsWith("Stopped · "));

    // After the run, dropped files make a new list: the old files and the results are gone.
    EXPECT_TRUE(drop({image("d.png")}));
    settle();
    ASSERT_EQ(app->fileQueue().files().size(), 1u);
    EXPECT_EQ(app->fileQueue().files().front().displayName, "d.png");
    EXPECT_TRUE(app->runState().phase().is(RunState::Phase::Kind::idle));
    EXPECT_TRUE(app->runState().fileStates().isEmpty());
    EXPECT_EQ(view->bottomBar().row(), BottomBarRow::idle);
}

TEST_F(WorkbenchViewTest, TheIdleRowSaysWhatKeepsTheRunFromStartingWithoutHomebrew) {
    launch(nullptr);
    settle();
    // An empty queue.
    auto* run = find<QPushButton>("runButton");
    EXPECT_EQ(idleText(), "Results go into a “Quorvelle Output” folder next to the originals");
    EXPECT_FALSE(run->isEnabled());
    EXPECT_EQ(run->toolTip(), "Add files to get started.");
    EXPECT_FALSE(find<QPushButton>("setUpTools")->isVisible());

    // Tools that no Homebrew can install.
    app->addFiles({test::toQString(image("a.png"))});
    app->pipelineState().addStep(QString::fromLatin1(ConvertImageStep::id));
    settle();
    ASSERT_TRUE(app->runBlocker().has_value());
    ASSERT_EQ(app->runBlocker()->kind, RunBlocker::Kind::needsHomebrew);
    EXPECT_EQ(idleText(), app->runBlocker()->message);
    EXPECT_EQ(find<ui::StyledTextLabel>("idleStatus")->toolTip(), app->runBlocker()->message);
    EXPECT_FALSE(run->isEnabled());
    auto* setUp = find<QPushButton>("setUpTools");
    ASSERT_TRUE(setUp->isVisible());
    EXPECT_EQ(setUp->text(), "Set Up Tools…");
    setUp->click();
    EXPECT_TRUE(app->isToolSetupPresented());
}

// A sentence too long for the bar is never cut: the bar names the tools and points to Tool Setup,
// whose banner and the tooltip say the whole of it.
TEST_F(WorkbenchViewTest, WithoutHomebrewATooLongSentenceGivesWayToTheToolsNames) {
    QUORVELLE_REQUIRE_SYSTEM_TOOLS({"convert-im6.q16"});
    launch(nullptr, test::systemSearchWith({"convert-im6.q16"}));
    app->addFiles({test::toQString(image("a.png"))});
    ConvertParameters jpeg;
    jpeg.format = OutputImageFormat::jpeg;
    app->pipelineState().setPipeline(Pipeline{
        {{QUuid::createUuid(), QString::fromLatin1(ConvertImageStep::id), true, 1, *jpeg.encodedData()},
         {QUuid::createUuid(), QString::fromLatin1(OptimizeImageStep::id), true, 1,
          *OptimizeParameters{}.encodedData()}}});
    settle();
    auto* status = find<ui::StyledTextLabel>("idleStatus");
    const QString sentence = app->runBlocker()->message;
    ASSERT_TRUE(sentence.contains(QStringLiteral("https://github.com/mozilla/mozjpeg")))
        << sentence.toStdString();
    EXPECT_GT(ui::styledTextWidth(status->text()), status->width()) << "the whole sentence is too long here";
    EXPECT_EQ(ui::plainText(status->shownText()),
              "jpegoptim and MozJPEG aren't installed. Tool Setup says how to get them.");
    EXPECT_LE(ui::styledTextWidth(status->shownText()), status->width()) << "the bar cuts what it shows";
    EXPECT_EQ(status->toolTip(), sentence);
}

TEST_F(WorkbenchViewTest, WithoutHomebrewTheIdleRowNamesTheMissingToolAndHowThisSystemGetsIt) {
    QUORVELLE_REQUIRE_SYSTEM_TOOLS({"convert-im6.q16"});
    launch(nullptr, test::systemSearchWith({"convert-im6.q16"}));
    app->addFiles({test::toQString(image("a.png"))});
    app->pipelineState().addStep(QString::fromLatin1(StripMetadataStep::id));
    settle();
    const QString sentence =
        "ExifTool isn't installed. Install it with sudo apt install libimage-exiftool-perl";
    EXPECT_EQ(idleText(), sentence);
    EXPECT_EQ(find<ui::StyledTextLabel>("idleStatus")->toolTip(), sentence);
    EXPECT_FALSE(find<QPushButton>("runButton")->isEnabled());
    auto* setUp = find<QPushButton>("setUpTools");
    ASSERT_TRUE(setUp->isVisible());
    QTest::mouseClick(setUp, Qt::LeftButton);
    EXPECT_TRUE(app->isToolSetupPresented());

    // With the step the system's ImageMagick does, nothing is missing and Run is ready.
    app->pipelineState().setPipeline(Pipeline{});
    app->pipelineState().addStep(QString::fromLatin1(ResizeStep::id));
    settle();
    EXPECT_FALSE(app->runBlocker().has_value());
    EXPECT_TRUE(find<QPushButton>("runButton")->isEnabled());
    EXPECT_FALSE(find<QPushButton>("setUpTools")->isVisible());
}

// The address of a tool this system doesn't package is a link in the bar as under the step: a click
// opens it, and where no browser opens the alert says so.
TEST_F(WorkbenchViewTest, WithoutHomebrewTheMissingToolsAddressInTheBarIsALink) {
    QUORVELLE_REQUIRE_SYSTEM_TOOLS({"convert-im6.q16"});
    launch(nullptr, test::systemSearchWith({"convert-im6.q16"}));
    app->addFiles({test::toQString(image("a.png"))});
    ConvertParameters jpeg;
    jpeg.format = OutputImageFormat::jpeg;
    app->pipelineState().setPipeline(Pipeline{
        {{QUuid::createUuid(), QString::fromLatin1(ConvertImageStep::id), true, 1, *jpeg.encodedData()}}});
    settle();
    auto* status = find<ui::StyledTextLabel>("idleStatus");
    ASSERT_EQ(ui::plainText(status->shownText()),
              "MozJPEG isn't installed. Get it from https://github.com/mozilla/mozjpeg");
    const QUrl address(QStringLiteral("https://github.com/mozilla/mozjpeg"));
    EXPECT_TRUE(test::clickAcrossUntil(*status, [&] { return !services.webLinks.opened.isEmpty(); }))
        << "no click on the bar's sentence opened its address";
    EXPECT_EQ(services.webLinks.opened, QList<QUrl>{address});

    services.webLinks.answers = false;
    services.webLinks.opened.clear();
    ASSERT_TRUE(test::clickAcrossUntil(*status, [&] { return !services.webLinks.opened.isEmpty(); }));
    EXPECT_SOON(test::shownDialog(*view, QStringLiteral("noWebBrowserAlert")) != nullptr);
}

TEST_F(WorkbenchViewTest, MissingToolsAreInstalledFirstAndTheInstallRowFollowsTheInstall) {
    QUORVELLE_REQUIRE_TOOL("magick");
    const QStringList none;
    launch(&none);
    sandbox->setControl(QJsonObject{{"hold", QJsonArray{"install"}}});
    app->addFiles({test::toQString(image("a.png")), test::toQString(image("b.png"))});
    app->pipelineState().addStep(QString::fromLatin1(ConvertImageStep::id));
    settle();
    ASSERT_TRUE(app->runBlocker().has_value());
    ASSERT_EQ(app->runBlocker()->kind, RunBlocker::Kind::needsTools);
    auto* run = find<QPushButton>("runButton");
    EXPECT_EQ(run->text(), "Run…");
    EXPECT_TRUE(run->isEnabled());
    EXPECT_EQ(run->toolTip(), "Install what's missing, then run (Ctrl+R)");
    EXPECT_EQ(idleText(), "2 files ready · " + app->runBlocker()->message);

    // Run asks for the install; confirmed, the bar follows it.
    run->click();
    ASSERT_TRUE(app->installFlow().request().has_value());
    const ToolInstallRequest request = *app->installFlow().request(); // what the sheet confirms
    app->installMissingToolsAndRun(request);
    ASSERT_SOON(view->bottomBar().row() == BottomBarRow::installing);
    EXPECT_EQ(find<QLabel>("installTitle")->text(), "Installing ImageMagick…");
    EXPECT_EQ(find<QLabel>("installTitle")->toolTip(), "The run starts when it's ready");
    EXPECT_FALSE(find<QToolButton>("addFilesButton")->isEnabled());
    EXPECT_TRUE(find<QPushButton>("installDetails")->isVisible());
    EXPECT_EQ(find<QPushButton>("stopInstall")->toolTip(),
              "Don't run. Homebrew finishes the tool it is installing.");
    EXPECT_FALSE(view->bottomBar().installRowIsCompact());
    EXPECT_TRUE(find<QLabel>("installNote")->isVisible());
    find<QPushButton>("installDetails")->click();
    EXPECT_TRUE(app->isToolSetupPresented());

    // Narrow, the row drops its reassurance.
    view->resize(700, 680);
    QCoreApplication::processEvents();

    EXPECT_TRUE(view->bottomBar().installRowIsCompact());
    EXPECT_FALSE(find<QLabel>("installNote")->isVisible());

    // Stop: the buttons give way to the sentence that the install under way finishes and the run will
    // not start.
    find<QPushButton>("stopInstall")->click();
    QCoreApplication::processEvents();
    ASSERT_EQ(view->bottomBar().row(), BottomBarRow::installing);
    EXPECT_EQ(find<QLabel>("installStopping")->text(), "Finishing this install. The run won't start.");
    EXPECT_TRUE(find<QLabel>("installStopping")->isVisible());
    EXPECT_FALSE(find<QPushButton>("stopInstall")->isVisible());
    EXPECT_FALSE(find<QPushButton>("installDetails")->isVisible());
    // brew finishes the tool; nothing runs.
    sandbox->releaseHeld();
    ASSERT_SOON(view->bottomBar().row() == BottomBarRow::idle);
    EXPECT_TRUE(app->runState().phase().is(RunState::Phase::Kind::idle));
    EXPECT_TRUE(app->toolState().isInstalled(ToolID::imageMagick));
}

// The bytes of a fresh width × height image written into the file, which keeps its inode, as an image
// editor saving in place does.
void rewriteInPlace(const fs::path& file, int width, int height) {
    const fs::path made = test::makeImage(test::makeTempFolder() / file.filename(), width, height);
    QFile fresh(test::toQString(made));
    ASSERT_TRUE(fresh.open(QIODevice::ReadOnly));
    QFile target(test::toQString(file));
    ASSERT_TRUE(target.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(target.write(fresh.readAll()), fresh.size());
}

std::optional<PixelSize> pixelSizeOf(const fs::path& image) {
    const auto probe = probeImage(image);
    return probe ? probe->pixelSize : std::nullopt;
}

// Sources edited after they were listed are read again, the watch's way or Run's check, and run as
// they are now: one written anew with other dimensions, one only touched, one replaced by rename.
TEST_F(WorkbenchViewTest, SourcesEditedAfterTheyWereListedRunAsTheyAreNow) {
    QUORVELLE_REQUIRE_TOOL("magick");
    launch(&everyFormula);
    ConvertParameters toPNG;
    toPNG.format = OutputImageFormat::png;
    app->pipelineState().setPipeline(
        {{{QUuid::createUuid(), QString::fromLatin1(ConvertImageStep::id), true, 1, *toPNG.encodedData()}}});
    const fs::path edited = test::makeImage(folder / "edited.jpg", 320, 240);
    const fs::path touched = test::makeImage(folder / "touched.jpg", 64, 48);
    const fs::path replaced = test::makeImage(folder / "replaced.jpg", 64, 48);
    ASSERT_TRUE(drop({edited, touched, replaced}));
    settle();

    // Found by the watch alone, the new facts reach the row before any Run.
    rewriteInPlace(edited, 40, 30);
    ASSERT_SOON(detailsOf("edited.jpg") == "40×30");
    fs::remove(touched);
    ASSERT_SOON(detailsOf("touched.jpg") == "This file was moved or deleted.");
    // Back again, it is planned again.
    test::makeImage(touched, 64, 48);
    ASSERT_SOON(detailsOf("touched.jpg") == "64×48");
    settle();

    rewriteInPlace(edited, 200, 100);
    const auto later = fs::last_write_time(touched) + std::chrono::seconds(5);
    fs::last_write_time(touched, later);
    fs::rename(test::makeImage(test::makeTempFolder() / "replaced.jpg", 48, 96), replaced);
    // Pressed at once: whatever the watch has not reported yet, Run reads again before anything runs.
    QTest::mouseClick(find<QPushButton>("runButton"), Qt::LeftButton);
    ASSERT_SOON(view->bottomBar().row() == BottomBarRow::results);
    EXPECT_EQ(app->runState().phase().summary.failed, 0);
    EXPECT_EQ(app->runState().phase().summary.completed, 3);
    const fs::path output = folder / "Quorvelle Output";
    EXPECT_EQ(pixelSizeOf(output / "edited.png"), (PixelSize{200, 100}));
    EXPECT_EQ(pixelSizeOf(output / "touched.png"), (PixelSize{64, 48}));
    EXPECT_EQ(pixelSizeOf(output / "replaced.png"), (PixelSize{48, 96}));
}

// A list too long to check on the spot: Run's check of the sources runs on workers, and the window
// answers meanwhile.
class WorkersCheckTest : public WorkbenchViewTest {
protected:
    void list(const std::vector<fs::path>& files) {
        launch(&everyFormula);
        ConvertParameters toPNG;
        toPNG.format = OutputImageFormat::png;
        app->pipelineState().setPipeline({{{QUuid::createUuid(), QString::fromLatin1(ConvertImageStep::id),
                                            true, 1, *toPNG.encodedData()}}});
        ASSERT_TRUE(drop(files));
        settle();
        app->fileQueue().setSourcesCheckedOnTheSpot(0);
        QObject::connect(&app->runState(), &RunState::phaseChanged, [this] {
            runs += app->runState().phase().is(RunState::Phase::Kind::running) ? 1 : 0;
        });
    }
    int runs = 0;
    const fs::path output = folder / "Quorvelle Output";
};

// Pressed again while the check is under way, Run starts no second run, and the edited source is read
// again before anything runs.
TEST_F(WorkersCheckTest, RunPressedTwiceRunsTheEditedSourceOnce) {
    QUORVELLE_REQUIRE_TOOL("magick");
    const fs::path edited = test::makeImage(folder / "edited.jpg", 320, 240);
    list({edited, image("other.png")});
    rewriteInPlace(edited, 200, 100);
    auto* run = find<QPushButton>("runButton");
    QTest::mouseClick(run, Qt::LeftButton);
    QTest::mouseClick(run, Qt::LeftButton);
    ASSERT_SOON(view->bottomBar().row() == BottomBarRow::results);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(app->runState().phase().summary.completed, 2);
    // What ran was planned from the edited file, not from what was listed.
    const auto& planned = app->runState().frozenPlan()->files;
    const auto ran = std::ranges::find(planned, QStringLiteral("edited.jpg"),
                                       [](const PlannedFile& file) { return file.input.displayName; });
    ASSERT_NE(ran, planned.end());
    EXPECT_EQ(ran->input.facts.pixelSize, (PixelSize{200, 100}));
    EXPECT_EQ(pixelSizeOf(output / "edited.png"), (PixelSize{200, 100}));
}

// A changed file taken out of the list while the check is under way stays out of the run.
TEST_F(WorkersCheckTest, AFileRemovedDuringTheCheckStaysOut) {
    QUORVELLE_REQUIRE_TOOL("magick");
    const fs::path removed = test::makeImage(folder / "removed.jpg", 64, 48);
    list({removed, image("kept.png")});
    auto* table = view->findChild<ui::FileListTable*>();
    const QAbstractItemModel& rows = *table->model();
    const int removedRow =
        rows.index(0, ui::FileListModel::fileColumn).data().toString().startsWith("removed") ? 0 : 1;
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                      table->visualRect(rows.index(removedRow, ui::FileListModel::fileColumn)).center());
    ASSERT_EQ(app->fileQueue().selection().size(), 1);

    rewriteInPlace(removed, 48, 96);
    QTest::mouseClick(find<QPushButton>("runButton"), Qt::LeftButton);
    table->setFocus();
    QTest::keyClick(table, Qt::Key_Delete);
    ASSERT_EQ(app->fileQueue().files().size(), 1u) << "the list was locked before the check had answered";
    // The press was made over the list as it was, so it is not run: Run runs what the list holds now.
    settle();
    QTest::mouseClick(find<QPushButton>("runButton"), Qt::LeftButton);
    ASSERT_SOON(view->bottomBar().row() == BottomBarRow::results);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(app->runState().phase().summary.completed, 1);
    EXPECT_TRUE(fs::exists(output / "kept.png"));
    EXPECT_FALSE(fs::exists(output / "removed.png"));
}

// A source written while its tool reads it fails without keeping what was made, and nothing is
// counted as saved; Try Failed Again then runs the file as it is now.
TEST_F(WorkbenchViewTest, ASourceEditedDuringItsRunFailsAndTryFailedAgainRunsItAsItIsNow) {
    QUORVELLE_REQUIRE_TOOL("magick");
    launch(&everyFormula);
    ConvertParameters toPNG;
    toPNG.format = OutputImageFormat::png;
    app->pipelineState().setPipeline(
        {{{QUuid::createUuid(), QString::fromLatin1(ConvertImageStep::id), true, 1, *toPNG.encodedData()}}});
    const fs::path source = test::makeImage(folder / "photo.jpg", 320, 240);
    ASSERT_TRUE(drop({source}));
    settle();

    runner->hold = true;
    QTest::mouseClick(find<QPushButton>("runButton"), Qt::LeftButton);
    ASSERT_SOON(!app->runState().fileStates().isEmpty() &&
                app->runState().fileStates().values().front().kind == RunFileState::Kind::running);
    rewriteInPlace(source, 100, 50);
    runner->hold = false;
    ASSERT_SOON(view->bottomBar().row() == BottomBarRow::results);
    EXPECT_EQ(app->runState().phase().summary.failed, 1);
    const RunFileState failed = app->runState().fileStates().values().front();
    EXPECT_EQ(failed.message.toStdString(), "The file changed while it was being processed.");
    const fs::path output = folder / "Quorvelle Output" / "photo.png";
    EXPECT_FALSE(fs::exists(output));
    const QAbstractItemModel& rows = *view->findChild<ui::FileListTable*>()->model();
    EXPECT_FALSE(rows.index(0, ui::FileListModel::savingsColumn).data().toString().endsWith(u'%'));

    QTest::mouseClick(find<QPushButton>("tryFailedAgain"), Qt::LeftButton);
    ASSERT_SOON(app->runState().phase().is(RunState::Phase::Kind::finished) &&
                app->runState().phase().summary.completed == 1);
    EXPECT_EQ(app->runState().phase().summary.failed, 0);
    EXPECT_EQ(pixelSizeOf(output), (PixelSize{100, 50}));
}

TEST_F(WorkbenchViewTest, WhileFilesAreAddedTheBarOffersStopAdding) {
    launch(nullptr);
    const fs::path many = folder / "many";
    fs::create_directories(many);
    const fs::path first = test::makeImage(many / "0000.png");
    for (int i = 1; i < 300; ++i)
        fs::copy_file(first, many / QString("%1.png").arg(i, 4, 10, QChar('0')).toStdString());
    view->findChild<QPushButton*>("dropZoneAddFolder");
    services.fileDialogs.answerOpen({test::toQString(many)});
    find<QToolButton>("addFilesButton")->click();
    ASSERT_SOON(view->bottomBar().row() == BottomBarRow::adding || app->fileQueue().activeIngestCount() == 0);
    if (view->bottomBar().row() == BottomBarRow::adding) {
        EXPECT_TRUE(find<QToolButton>("addFilesButton")->isEnabled());
        find<QPushButton>("stopAdding")->click();
    }
    ASSERT_SOON(app->fileQueue().activeIngestCount() == 0 && view->bottomBar().row() == BottomBarRow::idle);
    EXPECT_LE(app->fileQueue().files().size(), 300u); // what was queued before the stop stays
}

TEST(WorkbenchInMainWindow, IsTheMainWindowsWorkAreaWithTheStepPanelBesideTheFileList) {
    auto app = test::makeAppState();
    test::ScriptedServices services;
    ui::WindowRegistry windows;
    ui::MainWindowRegistry mainWindows;
    ui::MainWindowView window(*app, services.services(), windows, mainWindows);
    auto* workbench = qobject_cast<ui::WorkbenchView*>(window.centralWidget());
    ASSERT_NE(workbench, nullptr);
    const auto* panel = workbench->findChild<ui::StepPanel*>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->width(), ui::WorkbenchView::stepPanelWidth);
    EXPECT_NE(workbench->findChild<ui::FileListTable*>(), nullptr);
    EXPECT_NE(workbench->findChild<ui::WorkbenchBottomBar*>(), nullptr);
}

} // namespace
} // namespace quorvelle
