/*
 * Runs samples of command-line output through withoutTerminalControls and compares the text that
 * is left: escape sequences vanish, tabs and newlines stay, and redrawn lines collapse to their
 * last state.
 */
#include "core/text/TerminalText.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace quorvelle {
namespace {

TEST(TerminalText, ControlSequencesGoAndTheTextAsATerminalShowsItStays) {
    // A carriage return discards the line so far, leaving "########## 100.0%", but directly before
    // a newline it only ends the line. Literals are split after \x07 and \x08 because a hex escape
    // also takes the hex digits that follow, such as the "d" of "done".
    const struct {
        const char* label;
        QString output;
        QString shown;
    } cases[] = {
        {"plain", "==> Fetching mozjpeg\n", "==> Fetching mozjpeg\n"},
        {"colours", "\x1b[34m==>\x1b[0m \x1b[1mFetching\x1b[0m mozjpeg\n", "==> Fetching mozjpeg\n"},
        {"private mode and cursor", "\x1b[?25l\x1b[2K\x1b[1;31mError\x1b[m: x\n", "Error: x\n"},
        {"window title",
         "\x1b]0;brew install\x07"
         "done\n",
         "done\n"},
        {"title ended by ST", "\x1b]2;t\x1b\\done\n", "done\n"},
        {"charset", "\x1b(Bok\n", "ok\n"},
        {"progress redrawn", "#  10.0%\r##### 50.0%\r########## 100.0%\n", "########## 100.0%\n"},
        {"CR LF keeps the line", "Pouring x\r\nnext\r\n", "Pouring x\nnext\n"},
        {"other controls",
         "a\x08"
         "b\tc\x7f\n",
         "ab\tc\n"},
        {"cut off escape", "text\x1b[3", "text"},
        {"not ASCII kept", "\U0001F37A  /Cellar/x: 2 files\n", "\U0001F37A  /Cellar/x: 2 files\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(withoutTerminalControls(c.output), c.shown);
    }
}

} // namespace
} // namespace quorvelle
