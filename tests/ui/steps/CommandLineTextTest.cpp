/*
 * Checks how the words of a command are split into rows, and that those rows leave no trace in
 * copied text. The first test calls commandRows directly with a table of words and widths. The
 * second shows a CommandLineText too narrow for one of its words, selects everything with the
 * mouse and copies it with the keyboard. Both measure with the same monospaced font, so widths
 * follow from character counts.
 */
#include "ui/steps/CommandLineText.h"

#include "support/QtPrinters.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QTest>
#include <gtest/gtest.h>

namespace quorvelle::ui {
namespace {

// A monospaced font, so a row's width reads as a number of characters.
QFont monospaced() {
    // Qt falls back to another family where this one is not installed, and the table below relies
    // on all characters being equally wide.
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPointSize(10);
    return font;
}

// The mark "…" stands for breaksWord, so the expected rows tell a cut inside a word from a break
// between two words.
QStringList rowTexts(const QList<CommandRow>& rows) {
    QStringList texts;
    for (const CommandRow& row : rows)
        texts << row.text + (row.breaksWord ? QStringLiteral("…") : QString());
    return texts;
}

TEST(CommandRows, BreakOnlyBetweenWordsAndCutOnlyAWordWiderThanARow) {
    const QFontMetricsF metrics(monospaced());
    const qreal character = metrics.horizontalAdvance(QLatin1Char('m'));
    const QStringList magick{"magick", "a.png", "-quality", "100", "-sampling-factor", "4:2:0", "b.jpg"};
    // With 28 characters, "magick a.png -quality 100" takes 25, and " -sampling-factor" would make
    // it 42, so the option starts a new row. "-sampling-factor 4:2:0 b.jpg" is exactly 28 and
    // still fits.
    const struct {
        const char* name;
        QStringList words;
        int characters;   // the row's width
        QStringList rows; // a row ending in "…" goes on inside its word in the next
    } cases[] = {
        {"all on one row", magick, 60, {"magick a.png -quality 100 -sampling-factor 4:2:0 b.jpg"}},
        {"an option is never cut at its dash",
         magick,
         28,
         {"magick a.png -quality 100", "-sampling-factor 4:2:0 b.jpg"}},
        {"a word exactly as wide as the row",
         {"-icc_profile", "-", "-overwrite_original"},
         19,
         {"-icc_profile -", "-overwrite_original"}},
        {"one word per row", magick, 16, {"magick a.png", "-quality 100", "-sampling-factor", "4:2:0 b.jpg"}},
        {"a word wider than a row is cut where it must, and the next word follows it",
         {"cjpeg", "-outfile", "a-very-long-file-name.jpg", "in.png"},
         10,
         {"cjpeg", "-outfile", "a-very-lon…", "g-file-nam…", "e.jpg", "in.png"}},
        {"a quoted name with blanks is one word",
         {"magick", "'Summer trip.png'", "out.png"},
         18,
         {"magick", "'Summer trip.png'", "out.png"}},
        {"no room at all still shows every character", {"ab", "c"}, 0, {"a…", "b", "c"}},
        {"no words", {}, 20, {""}},
    };
    // With 10 characters the file name of 25 is cut into 10, 10 and 5. "in.png" cannot join
    // "e.jpg", as both with a space take 12.
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // A little over the characters' width, as a real row has.
        const qreal width = row.characters * character + character / 4;
        // For the case of 0 characters the width is a quarter of one, yet each row still takes one
        // character, so the splitting moves on and ends.
        EXPECT_EQ(rowTexts(commandRows(row.words, metrics, width)), row.rows);
    }
}

TEST(CommandLineText, ACopiedSelectionIsTheLineNotItsRows) {
    CommandLineText text;
    text.setFont(monospaced());
    const QFontMetricsF metrics(monospaced());
    const QStringList words{"cjpeg", "-quality", "100", "-outfile", "a-very-long-file-name.jpg", "in.png"};
    text.setWords(words);
    // About 12 characters wide, so the file name of 25 has to be cut.
    text.resize(static_cast<int>(metrics.horizontalAdvance(QStringLiteral("-quality 100"))) + 4, 300);
    text.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&text));
    // Without several rows and a cut word, the copy below would say nothing about row breaks.
    ASSERT_GT(text.rows().size(), 3);
    ASSERT_TRUE(std::ranges::any_of(text.rows(), &CommandRow::breaksWord));
    EXPECT_EQ(text.line(), words.join(' '));

    // Dragged from the first character to past the end of the last row, then copied with the keys.
    QGuiApplication::clipboard()->clear();
    const QPoint start(1, 2);
    const QPoint end(text.viewport()->width() - 1, text.viewport()->height() - 2);
    QTest::mousePress(text.viewport(), Qt::LeftButton, {}, start);
    // Built by hand to say that no button changed while the left one is held down, which makes the
    // move a drag.
    QMouseEvent move(QEvent::MouseMove, end, text.viewport()->mapToGlobal(end), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(text.viewport(), &move);
    QTest::mouseRelease(text.viewport(), Qt::LeftButton, {}, end);
    QTest::keyClick(&text, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), words.join(' '));
}

} // namespace
} // namespace quorvelle::ui
