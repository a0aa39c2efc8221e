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

} // namespace
} // namespace quorvelle
