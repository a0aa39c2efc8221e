#include "SystemToolFixtures.h"
#include "ToolSetupTesting.h"
#include "execution/process/ToolCatalog.h"
#include "ui/tools/StatusBadge.h"
#include "ui/tools/ToolRow.h"
#include "ui/tools/ToolSetupView.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QToolButton>
#include <gtest/gtest.h>

namespace quorvelle {
namespace {

using namespace std::chrono_literals;
using test::alertButton;
using test::BrewSandbox;
using test::shownAlert;
using test::ToolSetupWorld;

// Tool Setup over a Homebrew that does not answer as it should: queries that hang, a brew that leaves
// a child holding its output, one that colours its output.
struct Sheet {
    explicit Sheet(ToolSetupWorld& world) : view(world.sources(), world.services.services()) { view.show(); }

    template <typename T = QWidget> T* find(const QString& name) { return view.findChild<T*>(name); }
    ui::ToolRow* row(ToolID tool) { return find<ui::ToolRow>(QStringLiteral("toolRow.") + toRaw(tool)); }
    QString badge(ToolID tool) { return row(tool)->findChild<ui::StatusBadge*>()->word(); }
    void click(QWidget* control) {
        find<QScrollArea>(QStringLiteral("toolSetupScroll"))->ensureWidgetVisible(control);
        QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
    }
    void clickRowButton(ToolID tool, const char* name) {
        click(row(tool)->findChild<QPushButton*>(QString::fromLatin1(name)));
    }
    // The label's text while it shows, else none.
    std::optional<QString> shownText(const char* name) {
        auto* label = find<QLabel>(QString::fromLatin1(name));
        return label->isVisible() ? std::optional(label->text()) : std::nullopt;
    }

    ui::ToolSetupView view;
};

// The brew processes of that command still running, and the children they started.
int alive(const BrewSandbox& sandbox, const QString& command) {
    int count = 0;
    for (const QJsonObject& run : sandbox.runs())
        if (run.value("argv").toArray().first().toString() == command)
            count += test::processIsAlive(run.value("pid").toInt());
    return count;
}

bool childrenEnded(const BrewSandbox& sandbox) {
    const std::vector<int> children = sandbox.childProcesses();
    return std::none_of(children.begin(), children.end(), test::processIsAlive);
}

StateTimings quickQueries(std::chrono::milliseconds limit) {
    StateTimings timings;
    timings.previewPause = 1ms;
    timings.homebrewQueryLimit = limit;
    return timings;
}

// ImageMagick and ExifTool from the system, oxipng in Quorvelle's own folder.
SystemToolSearch systemAndBundledTools() {
    SystemToolSearch search = test::systemSearchWith({"convert-im6.q16", "exiftool"});
    const std::filesystem::path bundled = test::makeTempFolder();
    QFile::link(test::toolPath("oxipng"), test::toQString(bundled / "oxipng"));
    search.bundledFolder = test::toQString(bundled);
    return search;
}

// A `brew info` that never answers ends at its time limit: the sheet says Homebrew didn't answer, and
// the rows show the tools the system and Quorvelle have; meanwhile it shows that it is checking.
TEST(ToolSetupUnanswered, ABrewInfoThatNeverAnswersEndsAndTheRowsShowTheSystemsTools) {
    if (!test::hasSystemTools({"convert-im6.q16", "exiftool"}))
        GTEST_SKIP() << "needs Debian's ImageMagick and ExifTool";
    QUORVELLE_REQUIRE_TOOL("oxipng");
    const BrewSandbox sandbox;
    sandbox.setControl({{"hang", QJsonArray{"info"}}});
    ToolSetupWorld world(&sandbox, {}, systemAndBundledTools(), quickQueries(1500ms));
    Sheet sheet(world);
    ASSERT_SOON(alive(sandbox, "info") == 1);
    EXPECT_EQ(sheet.shownText("homebrewQuery"), QStringLiteral("Checking the tools\u2026"));
    EXPECT_TRUE(sheet.find("recheckSpinner")->isVisible());

    ASSERT_SOON(!world.tools.isRefreshing());
    EXPECT_EQ(sheet.shownText("homebrewProblem"), QStringLiteral("Homebrew didn't answer."));
    EXPECT_EQ(sheet.shownText("homebrewQuery"), std::nullopt);
    EXPECT_FALSE(sheet.find("recheckSpinner")->isVisible());
    EXPECT_EQ(sheet.badge(ToolID::imageMagick), QStringLiteral("Ready"));
    EXPECT_EQ(world.tools.executableURL(ToolID::imageMagick).value_or(QString()).section(u'/', -1),
              QStringLiteral("convert-im6.q16"));
    EXPECT_EQ(sheet.badge(ToolID::exifTool), QStringLiteral("Ready"));
    EXPECT_EQ(sheet.badge(ToolID::oxiPng), QStringLiteral("Ready"));
    EXPECT_EQ(world.tools.source(ToolID::oxiPng), ToolSource::bundled);
    EXPECT_SOON(alive(sandbox, "info") == 0 && childrenEnded(sandbox));

    // Answering again, Homebrew is believed again.
    sandbox.setControl({});
    sheet.click(sheet.find<QPushButton>("recheck"));
    ASSERT_SOON(!world.tools.isRefreshing() && !world.tools.statusProblem());
    EXPECT_EQ(sheet.shownText("homebrewProblem"), std::nullopt);
}

// A brew that prints its answer and exits, leaving a child that holds its output open, has answered.
TEST(ToolSetupUnanswered, AnAnswerCountsWhenBrewExitsThoughAChildHoldsItsOutput) {
    QUORVELLE_REQUIRE_TOOL("oxipng");
    const BrewSandbox sandbox({"oxipng"});
    sandbox.setControl({{"linger", QJsonArray{"--version", "info", "uses"}}});
    ToolSetupWorld world(&sandbox, {}, {}, quickQueries(120s));
    ASSERT_TRUE(world.refreshed());
    Sheet sheet(world);
    EXPECT_EQ(world.tools.statusProblem(), std::nullopt);
    EXPECT_EQ(sheet.badge(ToolID::oxiPng), QStringLiteral("Ready"));
    EXPECT_EQ(world.tools.source(ToolID::oxiPng), ToolSource::homebrew);
    EXPECT_EQ(sheet.badge(ToolID::gifski), QStringLiteral("Not Installed"));

    sheet.clickRowButton(ToolID::oxiPng, "remove");
    QMessageBox* confirm = nullptr;
    ASSERT_SOON(confirm = shownAlert(sheet.view, "removeConfirmation"));
    EXPECT_FALSE(sandbox.childProcesses().empty());
    EXPECT_SOON(childrenEnded(sandbox)) << "what brew left behind is ended with it";
    alertButton(*confirm, "cancel")->click();
}

// Pressing Recheck while brew info hangs, or Remove… while brew uses does, leaves one query running,
// and the sheet shows what it is checking.
TEST(ToolSetupUnanswered, OneQueryOfAKindRunsAtATime) {
    QUORVELLE_REQUIRE_TOOL("oxipng");
    const BrewSandbox sandbox({"oxipng", "qpdf"});
    ToolSetupWorld world(&sandbox, {}, {}, quickQueries(60s));
    ASSERT_TRUE(world.refreshed());
    Sheet sheet(world);

    sandbox.setControl({{"hang", QJsonArray{"info", "uses"}}});
    for (int press = 0; press < 5; ++press)
        sheet.click(sheet.find<QPushButton>("recheck"));
    ASSERT_SOON(alive(sandbox, "info") == 1);
    QTest::qWait(300);
    EXPECT_EQ(alive(sandbox, "info"), 1);
    EXPECT_EQ(sheet.shownText("homebrewQuery"), QStringLiteral("Checking the tools\u2026"));

    for (int press = 0; press < 3; ++press)
        sheet.clickRowButton(ToolID::oxiPng, "remove");
    ASSERT_SOON(alive(sandbox, "uses") == 1);
    EXPECT_EQ(sheet.shownText("homebrewQuery"), QStringLiteral("Checking what needs oxipng\u2026"));
    // Another tool's question replaces it.
    sheet.clickRowButton(ToolID::qpdf, "remove");
    EXPECT_SOON(world.tools.dependentsCheck() == ToolID::qpdf);
    EXPECT_EQ(sheet.shownText("homebrewQuery"), QStringLiteral("Checking what needs qpdf\u2026"));
    QTest::qWait(300);
    EXPECT_EQ(alive(sandbox, "uses"), 1);

    // Once brew answers, the sheet asks about the tool last pressed, once.
    sandbox.setControl({});
    world.tools.refresh();
    sheet.clickRowButton(ToolID::oxiPng, "remove");
    QMessageBox* confirm = nullptr;
    ASSERT_SOON(confirm = shownAlert(sheet.view, "removeConfirmation"));
    EXPECT_EQ(confirm->text(), QStringLiteral("Remove oxipng?"));
    EXPECT_SOON(alive(sandbox, "uses") == 0);
    alertButton(*confirm, "cancel")->click();
    ASSERT_SOON(!world.tools.isRefreshing());
    EXPECT_SOON(alive(sandbox, "info") == 0 && childrenEnded(sandbox));
}

// brew's colours and other terminal controls never reach the Technical Log or the failure's sentence.
TEST(ToolSetupUnanswered, TheTechnicalLogShowsBrewsColouredOutputAsText) {
    QUORVELLE_REQUIRE_TOOL("exiftool");
    const BrewSandbox sandbox;
    sandbox.setControl({{"colour", true}});
    ToolSetupWorld world(&sandbox);
    ASSERT_TRUE(world.refreshed());
    Sheet sheet(world);
    sheet.click(sheet.find<QToolButton>("technicalLogDisclosure"));
    sheet.clickRowButton(ToolID::exifTool, "install");
    QMessageBox* confirm = nullptr;
    ASSERT_SOON(confirm = shownAlert(sheet.view, "installConfirmation"));
    alertButton(*confirm, "confirm")->click();
    ASSERT_SOON(!world.tools.isOperationActive());
    const QString log = sheet.find<QPlainTextEdit>("technicalLogText")->toPlainText();
    EXPECT_TRUE(log.contains(QStringLiteral("\n==> Fetching exiftool\n"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QChar(0x1B))) << log.toStdString();
    EXPECT_EQ(sheet.badge(ToolID::exifTool), QStringLiteral("Ready"));

    sandbox.setControl({{"colour", true}, {"unknown", QJsonArray{"gifski"}}});
    sheet.clickRowButton(ToolID::gifski, "install");
    ASSERT_SOON(confirm = shownAlert(sheet.view, "installConfirmation"));
    alertButton(*confirm, "confirm")->click();
    ASSERT_SOON(!world.tools.isOperationActive());
    const QString footer = sheet.find<QLabel>("lastOperationError")->text();
    EXPECT_TRUE(footer.contains(QStringLiteral("Error: No formulae or casks found for gifski.")))
        << footer.toStdString();
    EXPECT_FALSE(footer.contains(QChar(0x1B)));
}

} // namespace
} // namespace quorvelle
