/*
 * Checks the alert builders that stand between a tool's button and a brew command: their texts,
 * buttons, roles and keys, and the moment their action runs. The main test is a table whose rows
 * wrap a builder in one common signature beside the expected strings; nested loops build each
 * alert with commands off and on and answer it in different ways. A counter raised by the confirm
 * callback and a slot on QDialog::finished show whether the action ran and whether it ran before
 * the closing. Alerts are shown with open(), which returns at once, so the test can answer them
 * itself.
 */
#include "ui/tools/ToolConfirmations.h"

#include "ToolSetupTesting.h"

#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>

namespace quorvelle {
namespace {

using test::alertButton;

// The preview brings its own leading "\n\n", so it can be appended to a message as it is, and it
// is an empty string when commands are hidden or there are none. Further commands follow after a
// single "\n".
TEST(ToolConfirmations, CommandPreviewListsBrewLinesAfterAnEmptyLineOnlyWhenShown) {
    const std::vector<QStringList> update = {{"upgrade", "--formula", "ffmpeg"}};
    EXPECT_EQ(ui::commandPreview(update, false), QString());
    EXPECT_EQ(ui::commandPreview({}, true), QString());
    EXPECT_EQ(ui::commandPreview(update, true), QStringLiteral("\n\nbrew upgrade --formula ffmpeg"));
    EXPECT_EQ(
        ui::commandPreview({{"install", "--formula", "exiftool"}, {"install", "--formula", "jpeg-xl"}}, true),
        QStringLiteral("\n\nbrew install --formula exiftool\nbrew install --formula jpeg-xl"));
}

// Every alert's title, message, buttons and keys, with the commands off and on; the confirming button
// runs its action before the alert closes, Cancel and Escape run nothing.
TEST(ToolConfirmations, EachAlertSaysWhatHomebrewWillDoAndConfirmsOnlyWithItsButton) {
    using Make = std::function<QMessageBox*(bool showCommands, std::function<void()>, QWidget*)>;
    // Some builders take one tool and others a list, so each row hides that difference in a lambda
    // and the loop can call them alike.
    const struct {
        const char* name;
        Make make;
        QString title, message, confirm, commands;
        // Besides being compared, the role decides in confirmsBy what Return does and whether a
        // letter key is tried.
        QMessageBox::ButtonRole role;
    } rows[] = {
        {"install",
         [](bool show, auto confirm, QWidget* parent) {
             return ui::makeInstallConfirmation(ToolID::ffmpeg, show, std::move(confirm), parent);
         },
         "Install FFmpeg?",
         "Homebrew will download FFmpeg and the other tools it depends on. FFmpeg is an open source project "
         "(" +
             definition(ToolID::ffmpeg).licenseSummary + ")",
         "Install", "\n\nbrew install --formula ffmpeg", QMessageBox::AcceptRole},
        {"update",
         [](bool show, auto confirm, QWidget* parent) {
             return ui::makeUpdateConfirmation(ToolID::ffmpeg, show, std::move(confirm), parent);
         },
         "Update FFmpeg?",
         "Homebrew will update FFmpeg. The tools it depends on may be updated too. Nothing else on this "
         "computer "
         "is updated.",
         "Update", "\n\nbrew upgrade --formula ffmpeg", QMessageBox::AcceptRole},
        {"remove",
         [](bool show, auto confirm, QWidget* parent) {
             return ui::makeRemoveConfirmation(ToolID::jpegXL, show, std::move(confirm), parent);
         },
         "Remove JPEG XL?",
         "Homebrew is shared by this whole computer. Terminal workflows or other apps may use JPEG XL. "
         "Homebrew "
         "will remove JPEG XL and nothing else.",
         "&Remove", "\n\nbrew uninstall --formula jpeg-xl", QMessageBox::DestructiveRole},
        {"install all",
         [](bool show, auto confirm, QWidget* parent) {
             // Title and commands both keep the order of this list.
             return ui::makeInstallAllConfirmation({ToolID::exifTool, ToolID::imageMagick, ToolID::mozJPEG},
                                                   show, std::move(confirm), parent);
         },
         "Install ExifTool, ImageMagick, and MozJPEG?",
         "Homebrew will download these tools, one at a time, and the other tools they depend on.", "Install",
         "\n\nbrew install --formula exiftool\nbrew install --formula imagemagick\nbrew install --formula "
         "mozjpeg",
         QMessageBox::AcceptRole},
        {"update all",
         [](bool show, auto confirm, QWidget* parent) {
             // qpdf is given before FFmpeg and stays first in the commands, so sorting the list by
             // name would fail here.
             return ui::makeUpdateAllConfirmation({ToolID::qpdf, ToolID::ffmpeg}, show, std::move(confirm),
                                                  parent);
         },
         "Update all outdated tools?",
         "Only the tools Quorvelle uses are updated, one at a time. Nothing else Homebrew has installed is "
         "touched.",
         "Update All", "\n\nbrew upgrade --formula qpdf\nbrew upgrade --formula ffmpeg",
         QMessageBox::AcceptRole},
    };
    // Return takes the default: the confirming button, but Cancel where confirming destroys. A
    // destructive button has its own key, the letter it underlines.
    const auto confirmsBy = [](const auto& row, std::string_view answer) {
        // "cancel" and "Escape" match nothing and give false. On the remove row Return gives false
        // too, so there the alert has to close with no confirmation counted.
        return answer == "confirm" || answer == "its key" ||
               (answer == "Return" && row.role != QMessageBox::DestructiveRole);
    };
    for (const auto& row : rows) {
        // The four accepting rows give 2 x 4 alerts each and the remove row 2 x 5, 42 in all, each
        // built afresh so that no answer carries over.
        for (const bool showCommands : {false, true}) {
            for (const char* answer : {"confirm", "cancel", "Escape", "Return", "its key"}) {
                // Compared through string_view, since == on two char pointers would compare
                // addresses and not letters.
                if (std::string_view(answer) == "its key" && row.role != QMessageBox::DestructiveRole)
                    continue;
                SCOPED_TRACE(std::string(row.name) + (showCommands ? " with commands, " : ", ") + answer);
                int confirmed = 0;
                // Declared before the alert so that it is destroyed after it: the unique_ptr
                // deletes the alert first, which takes it off the parent's children, and the
                // parent has nothing left to delete a second time.
                QWidget parent;
                std::unique_ptr<QMessageBox> alert(row.make(
                    showCommands, [&] { ++confirmed; }, &parent));
                EXPECT_EQ(alert->text(), row.title);
                EXPECT_EQ(alert->informativeText(), row.message + (showCommands ? row.commands : QString()));
                QPushButton* confirm = alertButton(*alert, "confirm");
                ASSERT_TRUE(confirm);
                // text() keeps the ampersand that marks the mnemonic, so the remove row expects
                // "&Remove", and R is the key pressed for it below.
                EXPECT_EQ(confirm->text(), row.confirm);
                EXPECT_EQ(alert->buttonRole(confirm), row.role);
                QPushButton* cancel = alertButton(*alert, "cancel");
                ASSERT_TRUE(cancel);
                EXPECT_EQ(cancel->text(), QStringLiteral("Cancel"));
                // QMessageBox presses its escape button for the Escape key and also when the
                // window is closed, so both count as Cancel.
                EXPECT_EQ(alert->escapeButton(), cancel);

                // Sampled at the moment finished is emitted. An action that ran only after the
                // closing would still bring the counter to 1 but leave this false.
                bool confirmedBeforeClosing = false;
                QObject::connect(alert.get(), &QDialog::finished,
                                 [&] { confirmedBeforeClosing = confirmed == 1; });
                alert->open();
                // The keys below go to windowHandle(), so the native window has to exist and be
                // exposed first.
                ASSERT_TRUE(QTest::qWaitForWindowExposed(alert.get()));
                const std::string_view given(answer);
                if (given == "Escape" || given == "Return")
                    QTest::keyClick(alert->windowHandle(),
                                    given == "Escape" ? Qt::Key_Escape : Qt::Key_Return);
                else if (given == "its key")
                    QTest::keyClick(alert->windowHandle(), Qt::Key_R);
                else
                    alertButton(*alert, answer)->click();
                const bool confirms = confirmsBy(row, given);
                EXPECT_TRUE(QTest::qWaitFor([&] { return !alert->isVisible(); })) << "every answer closes it";
                EXPECT_EQ(confirmed, confirms ? 1 : 0);
                EXPECT_EQ(confirmedBeforeClosing, confirms);
            }
        }
    }
}

TEST(ToolConfirmations, RemovalIsBlockedNamesEveryDependentAndOnlySaysOK) {
    QWidget parent;
    // No callback is passed, as this alert has nothing to run; the list is joined with ", " inside
    // the sentence.
    std::unique_ptr<QMessageBox> alert(ui::makeRemovalBlockedAlert({"gifski", "mpv"}, &parent));
    EXPECT_EQ(alert->text(), QStringLiteral("Removal is blocked"));
    EXPECT_EQ(alert->informativeText(),
              QStringLiteral(
                  "These installed formulae depend on it: gifski, mpv. Quorvelle never removes a formula "
                  "that other software still needs."));
    ASSERT_EQ(alert->buttons().size(), 1);
    EXPECT_EQ(alert->buttons().constFirst()->text(), QStringLiteral("OK"));
    // With OK as the escape button the alert can be dismissed by key as well.
    EXPECT_EQ(alert->escapeButton(), alert->buttons().constFirst());
}

} // namespace
} // namespace quorvelle
