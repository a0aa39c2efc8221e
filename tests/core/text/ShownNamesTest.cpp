/*
 * Tests how names are made visible before they are shown. shownName swaps ASCII controls for their
 * picture symbols and direction controls for U+FFFD, and wraps names with right-to-left text in an
 * isolate pair; withShownQuotedNames does this only to names between curly quotes inside a
 * message.
 */
#include "core/text/ShownNames.h"

#include <gtest/gtest.h>
#include <vector>

namespace quorvelle {
namespace {

const QString isolateStart(QChar(0x2068));
const QString isolateEnd(QChar(0x2069));

TEST(ShownName, ShowsControlsAndNeutralisesDirectionControls) {
    struct Case {
        QString name;
        QString shown;
    };
    const std::vector<Case> cases = {
        {"Night", "Night"},
        {"Café & 😀 2", "Café & 😀 2"},
        {QString::fromUtf8("\u202E evil\n\tname"), "\uFFFD evil\u240A\u2409name"},
        {QString("a") + QChar(0) + "b\x1B\x7F", "a\u2400b\u241B\u2421"},
        {"c1\u0085\u009Bx\u2028y\u2029", "c1\uFFFD\uFFFDx\uFFFDy\uFFFD"},
        {"\u2066l\u2067r\u2068f\u2069p\u202Ae\u202Bf\u202C\u200E\u200F\u061C",
         "\uFFFDl\uFFFDr\uFFFDf\uFFFDp"
         "\uFFFDe\uFFFDf\uFFFD\uFFFD\uFFFD\uFFFD"},
        // Right-to-left text reads as one run beside the sentence's own words and quotes.
        {"שלום 2", isolateStart + "שלום 2" + isolateEnd},
        {"report \u0661\u0662", isolateStart + "report \u0661\u0662" + isolateEnd},
        {"\u202Eשלום", isolateStart + "\uFFFDשלום" + isolateEnd},
        // A lone surrogate has no character to show.
        {QString("x") + QChar(0xDCFF), "x\uFFFD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(shownName(c.name), c.shown);
        // The isolate pair added by the first call has to survive the second, although the same
        // characters inside an ordinary name become U+FFFD.
        EXPECT_EQ(shownName(c.shown), c.shown) << "shown twice reads as shown once";
    }
}

TEST(ShownName, MessagesShowTheNamesTheyQuote) {
    // Only the newline inside the quotes becomes U+240A; the one before "stays." belongs to the
    // message and remains a line break.
    EXPECT_EQ(withShownQuotedNames("Delete “a\nb”? The “שלום” Recipe\nstays."),
              "Delete “a\u240Ab”? The “" + isolateStart + "שלום" + isolateEnd + "” Recipe\nstays.");
    EXPECT_EQ(withShownQuotedNames("No quote\tat all; “unclosed\n"), "No quote\tat all; “unclosed\n");
}

} // namespace
} // namespace quorvelle
