/*
 * Checks the drop zone's texts, then follows its two buttons from the click, through a scripted
 * file dialog, to the files in the queue. Cancelled dialogs come first, to show that the queue is
 * still empty before any answer is given.
 */
#include "ui/workbench/DropZone.h"

#include "ScriptedServices.h"
#include "UiTesting.h"
#include "state/files/FileQueueState.h"
#include "ui/kit/OpenPanels.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace quorvelle {
namespace {

TEST(DropZone, InvitesADropAndItsButtonsAddWhatThePanelsChoose) {
    const auto app = test::makeAppState();
    test::ScriptedServices services;
    ui::DropZone zone(*app, services.services());
    EXPECT_EQ(zone.findChild<QLabel*>("dropZoneTitle")->text(), "Drop files here");
    EXPECT_EQ(zone.findChild<QLabel*>("dropZoneHint")->text(),
              "You'll see every new name and size before anything runs.");
    EXPECT_FALSE(zone.findChild<QLabel*>("dropZoneSymbol")->pixmap().isNull());
    auto* addFiles = zone.findChild<QPushButton*>("dropZoneAddFiles");
    auto* addFolder = zone.findChild<QPushButton*>("dropZoneAddFolder");
    EXPECT_EQ(addFiles->text(), "Add Files…");
    EXPECT_EQ(addFolder->text(), "Add Folder…");

    const auto folder = test::makeTempFolder();
    test::makeImage(folder / "a.png");
    test::makeImage(folder / "b.png");

    // Cancelled panels add nothing.
    addFiles->click();
    addFolder->click();
    ASSERT_EQ(services.fileDialogs.openRequests.size(), 2u);
    EXPECT_EQ(services.fileDialogs.openRequests[0], ui::filesToAddRequest());
    EXPECT_EQ(services.fileDialogs.openRequests[1], ui::folderToAddRequest());
    // A count of zero rules out an add still under way, which the empty list alone would not.
    EXPECT_EQ(app->fileQueue().activeIngestCount(), 0);
    EXPECT_TRUE(app->fileQueue().files().empty());

    // The answer has to be in place before the click that opens the dialog.
    services.fileDialogs.answerOpen({test::toQString(folder / "a.png")});
    addFiles->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->fileQueue().files().size() == 1; }, 10000));
    services.fileDialogs.answerOpen({test::toQString(folder)});
    addFolder->click();
    // The folder holds a.png, already queued, and b.png, so ending at 2 instead of 3 shows that a
    // duplicate is not added again. Requiring no active ingest keeps a passing size of 2 from
    // ending the wait early.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return app->fileQueue().activeIngestCount() == 0 && app->fileQueue().files().size() == 2; },
        10000));
}

} // namespace
} // namespace quorvelle
