/*
 * Shows message alerts with one to three buttons and checks that their text wraps in a readable
 * way. The messages come mostly from run plans with different counts of outputs, warnings and
 * skipped files, plus two fixed texts. A QLabel does not report where it breaks its lines, so the
 * test lays the text out again with the label's own font and width and inspects the result. The
 * alert must be on screen first, so that its layout has given the label its width.
 */
#include "ui/kit/Alerts.h"

#include "core/plan/ExecutionPlan.h"
#include "ui/mainwindow/RunConfirmationMessage.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextLayout>
#include <gtest/gtest.h>
#include <memory>

namespace quorvelle {
namespace {

ExecutionPlan planWith(int outputs, int warnings, int skipped) {
    ExecutionPlan plan;
    // Warnings are taken from the outputs, so they must not exceed them. planWith(7, 3, 2) makes
    // nine files: 0 to 2 warn, 3 to 6 are ready, and 7 and 8 are skipped and get no output name.
    for (int i = 0; i < outputs + skipped; ++i) {
        PlannedFile file;
        file.status = i >= outputs   ? PlannedRowStatus::skipped()
                      : i < warnings ? PlannedRowStatus::warning()
                                     : PlannedRowStatus::ready();
        if (i < outputs)
            file.resolvedFileName = QStringLiteral("out.jpg");
        plan.files.push_back(file);
    }
    return plan;
}

// The lines of a label's text as it draws them at its width.
QStringList shownLines(const QLabel& label) {
    QString text = label.text();
    // QTextLayout handles a single paragraph and breaks at a line separator, not at a newline.
    text.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(text, label.font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width has to be set before the line's length is read, as it decides how much text
        // fits.
        line.setLineWidth(label.contentsRect().width());
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

// Messages that wrap, shown with one, two and three buttons: no line ends in a lone "·", the last
// line holds more than one word, and the whole message shows.
TEST(Alerts, AWrappedMessageReadsWell) {
    // Pairs with more warnings than outputs are left out, so 17 of 20 remain; with three skipped
    // counts that makes 51 messages, and the two fixed ones bring it to 53.
    std::vector<QString> messages;
    for (const int outputs : {1, 7, 24, 130, 1234})
        for (const int warnings : {0, 1, 3, 10})
            for (const int skipped : {0, 2, 15})
                if (warnings <= outputs)
                    messages.push_back(ui::runConfirmationMessage(planWith(outputs, warnings, skipped)));
    messages.push_back(QStringLiteral("Quorvelle was interrupted while processing. Finished files stay where "
                                      "they were written; nothing half written was left."));
    messages.push_back(QStringLiteral("The Recipe “Web Images for the Holiday Album” will be moved to the "
                                      "Trash. Steps that use it now keep them."));
    const QStringList buttons{"Cancel", "Stop and Quit", "Save and Continue"};
    int wrapped = 0;
    for (const QString& message : messages) {
        for (int count = 1; count <= buttons.size(); ++count) {
            SCOPED_TRACE(message.toStdString() + ", " + std::to_string(count) + " buttons");
            // No parent is given, so the pointer owns the box and each round starts with a new
            // one.
            std::unique_ptr<QMessageBox> alert(
                ui::makeAlert(QStringLiteral("alert"), QStringLiteral("Run these files?"), message, nullptr));
            for (int index = 0; index < count; ++index)
                ui::addAlertButton(*alert, buttons[index], QMessageBox::AcceptRole, buttons[index]);
            alert->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(alert.get()));
            // This is Qt's internal name for the label, so the lookup is checked before use.
            auto* label = alert->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->text(), message);
            EXPECT_GE(label->height(), label->heightForWidth(label->width())) << "the message shows whole";
            const QStringList lines = shownLines(*label);
            if (lines.size() < 2)
                continue;
            ++wrapped;
            const std::string shown = lines.join(QStringLiteral(" | ")).toStdString();
            for (qsizetype index = 0; index + 1 < lines.size(); ++index)
                EXPECT_FALSE(lines[index].endsWith(u'\u00B7'))
                    << "a line ends in a lone separator: " << shown;
            EXPECT_GE(lines.back().split(u' ', Qt::SkipEmptyParts).size(), 2) << "one word alone: " << shown;
            // Measured in average characters of the label's own font, so the limits follow the
            // font in use.
            const int readable = label->fontMetrics().averageCharWidth() * ui::alertLineCharacters;
            EXPECT_LE(label->width(), readable) << "a readable line, however wide the buttons make the box";
            EXPECT_GE(label->width(), readable * 3 / 4);
        }
    }
    // 53 messages with three button counts make 159 alerts. Without this floor, the line checks
    // could be skipped for all of them and the test would still pass.
    EXPECT_GT(wrapped, 100) << "the messages wrap";
}

} // namespace
} // namespace quorvelle
