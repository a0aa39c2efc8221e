/*
 * Checks how a row with a whole-number field accepts typed text, shows its number and names its
 * field for accessibility, and how a row treats a label that is too long. The commit cases build a
 * new window each time, set the row to 1600 and type over it, so a rejected entry shows as 1600
 * coming back without a signal.
 */
#include "ui/inspectors/DimensionRow.h"
#include "ui/inspectors/WholeNumberField.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace quorvelle::ui {
namespace {

TEST(DimensionRow, CommitsAnyWholeNumberOnReturnOrFocusOut) {
    const struct {
        const char* typed;
        bool focusOut;
        std::int64_t value;
        bool emitted;
    } cases[] = {
        {"1200", false, 1200, true},      {"0", false, 0, true},       {"-40", true, -40, true},
        {"2500000", true, 2500000, true}, {"abc", false, 1600, false}, {"12.5", false, 1600, false},
        {"1,200", false, 1600, false},    {"", true, 1600, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        QWidget window;
        auto* row = new DimensionRow(QStringLiteral("Max width"), &window);
        // Focus needs somewhere to go: moving it to this field is what ends the edit in the
        // focus-out cases.
        auto* other = new QLineEdit(&window);
        other->move(0, 60);
        row->setValue(1600);
        window.show();
        window.activateWindow();
        // Widgets get keyboard focus only in an active window, so the test stops here if
        // activation fails.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        QSignalSpy edited(row, &DimensionRow::valueEdited);
        row->field()->setFocus();
        row->field()->selectAll();
        // Typing an empty string sends no keys and would leave the selected 1600 in place, so the
        // empty case clears the field instead.
        if (*c.typed)
            QTest::keyClicks(row->field(), QString::fromLatin1(c.typed));
        else
            row->field()->clear();
        if (c.focusOut)
            other->setFocus();
        else
            QTest::keyClick(row->field(), Qt::Key_Return);
        EXPECT_EQ(row->value(), c.value);
        // The text is checked beside the value because a rejected "12.5" must also disappear from
        // the field.
        EXPECT_EQ(row->field()->text(), QString::number(c.value));
        ASSERT_EQ(edited.size(), c.emitted ? 1 : 0);
        if (c.emitted) {
            EXPECT_EQ(edited[0][0].value<std::int64_t>(), c.value);
        }
    }
}

TEST(DimensionRow, ShowsTheNumberWithoutSeparatorsAndNamesTheField) {
    DimensionRow row(QStringLiteral("Max height"));
    row.setValue(1600000);
    EXPECT_EQ(row.field()->text(), QStringLiteral("1600000"));
    EXPECT_EQ(row.field()->accessibleName(), QStringLiteral("Max height"));
    row.setLabel(QStringLiteral("Height"));
    EXPECT_EQ(row.field()->accessibleName(), QStringLiteral("Height"));
}

TEST(InspectorRow, ALongLabelStaysOnOneLineCutOff) {
    InspectorRow row(QStringLiteral("A label far wider than the label column allows"));
    auto* label = row.findChild<QLabel*>(QStringLiteral("inspectorRowLabel"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->width(), InspectorRow::labelWidth());
    EXPECT_FALSE(label->wordWrap());
    // U+2026 is the ellipsis. Only the drawn text is shortened; label() still returns the full
    // string.
    EXPECT_TRUE(label->text().endsWith(QChar(0x2026)));
    EXPECT_EQ(row.label(), QStringLiteral("A label far wider than the label column allows"));
}

} // namespace
} // namespace quorvelle::ui
