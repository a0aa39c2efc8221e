/*
 * Exercises a queue that turns requested fields into window-modal dialogs, one at a time. The
 * fixture registers three presentations, each a set of callbacks over the shared Fields:
 * isRequested says whether to show, make builds the dialog, and writeBack clears the field and
 * logs that it ran. Tests change a field, call sync() so that the queue notices, then look at the
 * current dialog, the waiting names and the log. An empty log shows that the queue closed or
 * replaced a dialog without counting it as the user's close.
 */
#include "ui/kit/PresentationQueue.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace quorvelle {
namespace {

// Three fields driving three presentations, as a window's state would.
struct Fields {
    bool first = false;
    bool second = false;
    int item = 0; // an item sheet: shown while non-zero
    QStringList log;
};

class PresentationQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<QWidget>();
        window->resize(400, 300);
        queue = new ui::PresentationQueue(*window);
        // The order of the add() calls matters: it decides which presentation opens first when
        // several are requested in one sync().
        queue->add(flag("first", fields.first));
        queue->add(flag("second", fields.second));
        ui::Presentation item;
        item.name = QStringLiteral("item");
        item.isRequested = [this] { return fields.item != 0; };
        item.make = [this](QWidget* parent) {
            auto* dialog = new QDialog(parent);
            // Stamped when the dialog is made, so a test can tell a rebuilt sheet from one that
            // was merely kept.
            dialog->setProperty("item", fields.item);
            return dialog;
        };
        item.writeBack = [this] {
            fields.log << QStringLiteral("item written back");
            fields.item = 0;
        };
        // Going from item 1 to item 2 leaves isRequested true throughout; only the changed
        // identity reveals that the open sheet is out of date.
        item.identity = [this] { return QVariant(fields.item); };
        queue->add(item);
        // The window has to be visible before a sync(), since the queue opens nothing over a
        // hidden one.
        window->show();
    }

    // The callbacks keep a reference to field and the bare name pointer, so both must outlive the
    // queue. SetUp passes fixture members and string literals.
    ui::Presentation flag(const char* name, bool& field) {
        ui::Presentation presentation;
        presentation.name = QString::fromLatin1(name);
        presentation.isRequested = [&field] { return field; };
        presentation.make = [](QWidget* parent) {
            auto* dialog = new QDialog(parent);
            auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
            QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
            QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
            return dialog;
        };
        presentation.writeBack = [this, &field, name] {
            fields.log << QStringLiteral("%1 written back").arg(QString::fromLatin1(name));
            field = false;
        };
        return presentation;
    }

    // Declared before window and therefore destroyed after it, so a callback that runs while the
    // window is torn down still finds its fields.
    Fields fields;
    std::unique_ptr<QWidget> window;
    // A raw pointer that the fixture never deletes; the test that destroys the window does not
    // touch it afterwards.
    ui::PresentationQueue* queue = nullptr;
};

TEST_F(PresentationQueueTest, ARequestedPresentationOpensWindowModalWithoutBlocking) {
    fields.first = true;
    queue->sync();
    QDialog* dialog = queue->currentDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->objectName(), QStringLiteral("first"));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_EQ(dialog->parentWidget(), window.get());
}

TEST_F(PresentationQueueTest, EveryWayOfClosingWritesTheFieldBack) {
    struct Case {
        const char* name;
        std::function<void(QDialog&)> close;
    };
    const std::vector<Case> cases = {
        {"OK", [](QDialog& d) { d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click(); }},
        {"Cancel",
         [](QDialog& d) { d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click(); }},
        {"Escape", [](QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
        {"window closed", [](QDialog& d) { d.close(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fields.log.clear();
        fields.first = true;
        queue->sync();
        ASSERT_NE(queue->currentDialog(), nullptr);
        c.close(*queue->currentDialog());
        // No event loop runs between the close and these checks, so the write-back has to happen
        // during the close itself. The next case also relies on the queue being empty again.
        EXPECT_FALSE(fields.first);
        EXPECT_EQ(fields.log, QStringList{QStringLiteral("first written back")});
        EXPECT_EQ(queue->currentDialog(), nullptr);
    }
}

TEST_F(PresentationQueueTest, OneAtATimeInTheOrderAskedAndAddedOrderForTies) {
    // second asks one sync() earlier than first, so it opens first although it was added later.
    fields.second = true;
    queue->sync();
    fields.first = true;
    queue->sync();
    EXPECT_EQ(queue->currentName(), QStringLiteral("second"));
    EXPECT_EQ(queue->waitingNames(), QStringList{QStringLiteral("first")});
    queue->currentDialog()->reject();
    // Closing a dialog brings up the next waiting one without another sync().
    EXPECT_EQ(queue->currentName(), QStringLiteral("first"));
    queue->currentDialog()->reject();
    EXPECT_EQ(queue->currentDialog(), nullptr);

    // Both fields are now found in the same sync(), so neither asked earlier and the order of
    // adding decides.
    fields.second = true;
    fields.first = true;
    queue->sync();
    EXPECT_EQ(queue->currentName(), QStringLiteral("first"));
    EXPECT_EQ(queue->waitingNames(), QStringList{QStringLiteral("second")});
}

TEST_F(PresentationQueueTest, AFieldThatStopsAskingClosesOrWithdrawsWithoutWriteBack) {
    fields.first = true;
    fields.second = true;
    queue->sync();
    fields.second = false; // waiting: withdrawn
    queue->sync();
    EXPECT_TRUE(queue->waitingNames().isEmpty());
    // QPointer turns null once the dialog is deleted. Deletion may need the event loop, so the
    // test waits for it below, whereas currentDialog() must be null at once.
    QPointer<QDialog> shown = queue->currentDialog();
    fields.first = false; // shown: closed
    queue->sync();
    EXPECT_EQ(queue->currentDialog(), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown.isNull(); })) << "the closed dialog is deleted";
    EXPECT_TRUE(fields.log.isEmpty());
}

TEST_F(PresentationQueueTest, AWriteBackThatAsksForAnotherPresentationOpensIt) {
    // As "Save as Recipe…" does: its action asks for the save sheet before its own dialog closes.
    fields.first = true;
    queue->sync();
    // first is still open, so second only joins the waiting list here; accept() must then both
    // write first back and open second.
    fields.second = true;
    queue->sync();
    queue->currentDialog()->accept();
    EXPECT_EQ(queue->currentName(), QStringLiteral("second"));
}

TEST_F(PresentationQueueTest, AnItemSheetIsMadeAgainForANewItem) {
    fields.item = 1;
    queue->sync();
    ASSERT_NE(queue->currentDialog(), nullptr);
    EXPECT_EQ(queue->currentDialog()->property("item").toInt(), 1);
    fields.item = 2;
    queue->sync();
    ASSERT_NE(queue->currentDialog(), nullptr);
    EXPECT_EQ(queue->currentDialog()->property("item").toInt(), 2);
    EXPECT_TRUE(fields.log.isEmpty()) << "replacing the item is no close";
    queue->currentDialog()->reject();
    EXPECT_EQ(fields.item, 0);
    EXPECT_EQ(fields.log, QStringList{QStringLiteral("item written back")});
}

TEST_F(PresentationQueueTest, NothingShowsWhileTheWindowIsHidden) {
    window->hide();
    fields.first = true;
    queue->sync();
    EXPECT_EQ(queue->currentDialog(), nullptr);
    window->show();
    // The test asks again after showing the window: the field stayed set, so the request was
    // postponed and not dropped.
    queue->sync();
    EXPECT_EQ(queue->currentName(), QStringLiteral("first"));
}

TEST_F(PresentationQueueTest, ClosingTheWindowLeavesTheFieldForTheNextWindow) {
    fields.first = true;
    queue->sync();
    // The open dialog is a child of the window and is destroyed with it. That must not run
    // writeBack, or the request would be cleared before another window could show it.
    window.reset();
    EXPECT_TRUE(fields.first);
    EXPECT_TRUE(fields.log.isEmpty());
}

} // namespace
} // namespace quorvelle
