#include "core/text/Graphemes.h"

#include <gtest/gtest.h>

namespace quorvelle {
namespace {

TEST(Graphemes, CountAndCutByUserPerceivedCharacters) {
    const QString accented = QStringLiteral("e\u0301");          // e and a combining acute accent
    const QString flag = QStringLiteral("\U0001F1E9\U0001F1EA"); // two regional indicators
    const struct {
        QString text;
        qsizetype count;
        QString left;
        qsizetype total;
    } cases[] = {
        {"abc", 2, "ab", 3},
        {"abc", 10, "abc", 3},
        {"abc", 0, "", 3},
        {"", 5, "", 0},
        {accented + "x", 1, accented, 2},
        {flag + flag + "!", 2, flag + flag, 3},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(leftGraphemes(c.text, c.count), c.left) << c.text.toStdString();
        EXPECT_EQ(graphemeCount(c.text), c.total) << c.text.toStdString();
    }
}

TEST(Graphemes, CutWithinAByteCountAtACharactersEnd) {
    const QString accented = QStringLiteral("e\u0301"); // three bytes, one character
    const QString flag = QStringLiteral("\U0001F1E9\U0001F1EA");
    const QString loneSurrogate = QString(QChar(0xD800));
    const QString tower = "e" + QString(QChar(0x0301)).repeated(10); // one character of 21 bytes
    const struct {
        QString text;
        qsizetype bytes;
        QString left;
    } cases[] = {
        {"abc", 2, "ab"},
        {"abc", 3, "abc"},
        {accented + accented, 5, accented},
        {accented + accented, 2, "e"}, // not even one character fits: cut between its code points
        {flag + "x", 7, QStringLiteral("\U0001F1E9")}, // never half a surrogate pair
        {flag + "x", 8, flag},
        {"\u65e5\u672c", 5, "\u65e5"},
        {tower + "x", 20, "e" + QString(QChar(0x0301)).repeated(9)},
        {"a" + loneSurrogate, 3, "a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString() + " within " + std::to_string(c.bytes));
        const QString left = leftWithinUtf8Size(c.text, c.bytes);
        EXPECT_EQ(left, c.left) << left.toStdString();
        EXPECT_LE(utf8Size(left), c.bytes);
        // Never fewer than are written: a lone surrogate has no UTF-8 form and counts as U+FFFD would.
        EXPECT_GE(utf8Size(c.text), c.text.toUtf8().size());
    }
}

} // namespace
} // namespace quorvelle
