/*
 * Opens the two message boxes that ask before a Recipe switch and before a run, and answers them
 * as a person would. Each answer is tried on a fresh box, by a click on its button or by the
 * Escape key, and the callbacks given to the box record what was run. The last test measures the
 * laid-out text instead, so it waits until the box is on screen.
 */
#include "ui/mainwindow/ConfirmationDialogs.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace quorvelle {
namespace {

// Looks a button up by its object name, so a changed label shows as a wrong text and not as a
// missing button. Null when there is none.
QPushButton* button(QMessageBox& box, const char* name) {
    return box.findChild<QPushButton*>(QString::fromLatin1(name));
}

TEST(RecipeSwitchDialog, ShowsItsTextsAndRunsTheChosenAnswerBeforeClosing) {
    const ui::RecipeSwitchTexts texts{
        QStringLiteral("Save changes to \u201CWeb\u201D?"),
        QStringLiteral("Your steps have changed since this Recipe was last saved."),
        QStringLiteral("Save and Continue"), true};
    for (const char* chosen : {"first", "discard", "cancel", "Escape"}) {
        SCOPED_TRACE(chosen);
        QStringList answered;
        bool closedAfterAnswer = false;
        QWidget parent;
        // The box has both an owner here and a parent widget. It is declared after the parent and
        // so destroyed first, which takes it off the parent's list of children; in the other order
        // it would be deleted twice.
        std::unique_ptr<QMessageBox> box(ui::makeRecipeSwitchDialog(
            texts,
            {[&] { answered << QStringLiteral("first"); }, [&] { answered << QStringLiteral("discard"); },
             [&] { answered << QStringLiteral("cancel"); }},
            &parent));
        // Runs as the box closes and notes whether exactly one answer was in by then. An answer
        // given after closing, or two of them, leaves it false.
        QObject::connect(box.get(), &QDialog::finished, [&] { closedAfterAnswer = answered.size() == 1; });
        EXPECT_EQ(box->text(), texts.title);
        EXPECT_EQ(box->informativeText(), texts.message);
        EXPECT_EQ(button(*box, "first")->text(), QStringLiteral("Save and Continue"));
        EXPECT_EQ(box->buttonRole(button(*box, "first")), QMessageBox::AcceptRole);
        EXPECT_EQ(button(*box, "discard")->text(), QStringLiteral("Discard Changes"));
        EXPECT_EQ(box->buttonRole(button(*box, "discard")), QMessageBox::DestructiveRole);
        EXPECT_EQ(button(*box, "cancel")->text(), QStringLiteral("Cancel"));
        EXPECT_EQ(box->buttonRole(button(*box, "cancel")), QMessageBox::RejectRole);
        EXPECT_EQ(box->escapeButton(), button(*box, "cancel"));
        // open() returns at once, whereas exec() would block here until someone answered.
        box->open();
        if (std::string_view(chosen) == "Escape")
            QTest::keyClick(box.get(), Qt::Key_Escape);
        else
            button(*box, chosen)->click();
        // Escape has no callback of its own and has to come out as "cancel"; the other names are
        // their own answers.
        const QString expected =
            std::string_view(chosen) == "Escape" ? QStringLiteral("cancel") : QString::fromLatin1(chosen);
        EXPECT_EQ(answered, QStringList{expected});
        EXPECT_TRUE(closedAfterAnswer);
        EXPECT_FALSE(box->isVisible());
    }
}

TEST(RunConfirmation, RunStartsTheRunAndCancelDoesNothing) {
    for (const char* chosen : {"run", "cancel", "Escape"}) {
        SCOPED_TRACE(chosen);
        // A count and not a flag, so that a run started twice fails too.
        int runs = 0;
        QWidget parent;
        std::unique_ptr<QMessageBox> box(ui::makeRunConfirmation(
            QStringLiteral("1 file will be processed"), [&] { ++runs; }, &parent));
        EXPECT_EQ(box->text(), QStringLiteral("Run with warnings?"));
        EXPECT_EQ(box->informativeText(), QStringLiteral("1 file will be processed"));
        EXPECT_EQ(button(*box, "run")->text(), QStringLiteral("Run"));
        // The default button is the one that Return presses.
        EXPECT_EQ(box->defaultButton(), button(*box, "run"));
        EXPECT_EQ(box->buttonRole(button(*box, "cancel")), QMessageBox::RejectRole);
        box->open();
        if (std::string_view(chosen) == "Escape")
            QTest::keyClick(box.get(), Qt::Key_Escape);
        else
            button(*box, chosen)->click();
        EXPECT_EQ(runs, std::string_view(chosen) == "run" ? 1 : 0);
        EXPECT_FALSE(box->isVisible());
    }
}

TEST(RunConfirmation, TheMessageWrapsAtAReadableWidth) {
    const QString sentence = QStringLiteral("12 files will be processed \u00B7 3 with warnings \u00B7 2 "
                                            "skipped \u00B7 Originals are kept. Outputs "
                                            "go to a Quorvelle Output folder next to the originals.");
    // The short message guards the other side: it must not be wrapped at all.
    const struct {
        const char* name;
        QString message;
        int maxLines;
    } cases[] = {
        {"a long message", sentence, 4},
        {"a short one", QStringLiteral("1 file will be processed"), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget parent;
        std::unique_ptr<QMessageBox> box(ui::makeRunConfirmation(
            c.message, [] {}, &parent));
        box->open();
        // The label's width is only final once the box has been laid out and shown.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
        // This is the object name Qt itself gives the label of the informative text.
        const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
        ASSERT_NE(label, nullptr);
        const QFontMetrics metrics = label->fontMetrics();
        // The height the text needs at its width, divided by the line spacing, gives the lines: 68
        // px at 17 px a line is 4. A label that doesn't wrap has one.
        const int lines =
            label->wordWrap() ? label->heightForWidth(label->width()) / metrics.lineSpacing() : 1;
        EXPECT_LE(lines, c.maxLines) << label->width() << " px wide";
        // At least 40 average characters wide, or as wide as the whole message if that is less.
        // With 7 px characters that is 280 px, but a message of 150 px needs only 150.
        EXPECT_GE(label->width(),
                  std::min(40 * metrics.averageCharWidth(), metrics.horizontalAdvance(c.message)));
        EXPECT_LE(box->width(), 700) << "no wider than a desktop message box";
    }
}

} // namespace
} // namespace quorvelle
