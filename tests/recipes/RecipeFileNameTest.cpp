/*
 * Checks the path from a Recipe's name to its file name, and the way back. A name is first
 * sanitized to at most 100 characters, then shortened again to fit the byte limit with its number,
 * and then given the extension. In the other direction, an existing stem is matched against a name
 * to decide whether it could be that name's file.
 */
#include "recipes/RecipeFileName.h"

#include <gtest/gtest.h>

namespace quorvelle {
namespace {

// One visible character made of three emoji and two joiners: 8 UTF-16 units, 18 bytes of UTF-8. It
// tells counting by character apart from counting by unit or byte.
const QString family =
    QString::fromUtf8("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7");

TEST(RecipeFileName, SanitizesNamesForFiles) {
    // Forbidden characters are replaced one for one, so seven of them give seven dashes. Leading
    // dots and spaces go in any mix, while a trailing dot stays, as in "x.". When nothing is left,
    // the name falls back to "Recipe".
    const std::vector<std::pair<QString, QString>> cases{
        {"a/b:c", "a-b-c"},
        {"  .hidden  ", "hidden"},
        {"...", "Recipe"},
        {"", "Recipe"},
        {" \u3000 ", "Recipe"},
        {"\\*?\"<>|", "-------"},
        {"line\nbreak\ttab", "line-break-tab"}, // a tab is a control character
        {QString(" Web Images \u00A0"), "Web Images"},
        {". .x", "x"}, // never a hidden name, which no listing shows
        {" . . .x. ", "x."},
        {QString("evil\u202Etxt.exe"), "evil-txt.exe"}, // a direction override would disguise the name
        {QString("a") + QChar(0x7f) + "b", "a-b"},
        {QString(150, 'x'), QString(100, 'x')},
        {QString(99, 'a') + " " + QString(50, 'b'), QString(99, 'a')}, // cut, then trimmed again
        {family.repeated(120), family.repeated(100)},                  // characters, not code units
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(sanitizeRecipeName(name), expected) << name.toStdString();
}

TEST(RecipeFileName, RecognisesNumberedVariants) {
    struct Case {
        const char* stem;
        const char* base;
        bool expected;
    };
    // A space must part the base from the number, and digits must run to the end, so "Web Images3"
    // and "Web Images 3a" fail. A space with nothing after it still passes.
    for (const Case& item : std::initializer_list<Case>{{"Web Images", "Web Images", true},
                                                        {"Web Images 3", "Web Images", true},
                                                        {"Web Images 12", "Web Images", true},
                                                        {"Web Images ", "Web Images", true},
                                                        {"Web Images copy", "Web Images", false},
                                                        {"Web Images3", "Web Images", false},
                                                        {"Web Images 3a", "Web Images", false},
                                                        {"Web", "Web Images", false}})
        EXPECT_EQ(isNumberedVariant(item.stem, item.base), item.expected) << item.stem;
    // Any character with the numeric property counts, not only ASCII digits.
    EXPECT_TRUE(isNumberedVariant(QString::fromUtf8("Web \xD9\xA3"), "Web"));
}

TEST(RecipeFileName, LongNamesFitTheFileNameLimitWithTheirNumber) {
    const QString cjk = sanitizeRecipeName(QString(100, QChar(0x5B57))); // 300 bytes of UTF-8
    const QString emoji = sanitizeRecipeName(family.repeated(100));      // 1800 bytes
    for (const QString& name : {cjk, emoji}) {
        SCOPED_TRACE(name == cjk ? "CJK" : "emoji");
        // The extension takes 16 of the 255 bytes, which leaves 239 for the stem: at most 79 CJK
        // characters of 3 bytes each. For 123456 the suffix needs 7 bytes, so 232 remain and at
        // most 77 characters fit.
        for (const qint64 number : {1, 2, 12, 123456}) {
            SCOPED_TRACE(number);
            const QString file = recipeFileName(name, number);
            EXPECT_LE(file.toUtf8().size(), 255) << number;
            EXPECT_TRUE(file.endsWith(".quorvellerecipe"));
            const QString stem = recipeFileStem(name, number);
            // Number 1 adds no suffix. For the others the name is cut and the number kept whole,
            // so what stands before the suffix must be a prefix of the name.
            const QString suffix = number > 1 ? QStringLiteral(" %1").arg(number) : QString();
            EXPECT_TRUE(stem.endsWith(suffix));
            EXPECT_TRUE(name.startsWith(stem.left(stem.size() - suffix.size())));
            // The stem is shorter than the name here, so ownership has to be judged against the
            // cut form of the name.
            EXPECT_TRUE(stemBelongsToName(stem, name)) << number;
        }
    }
    // Whole characters only: a family emoji is never split.
    EXPECT_EQ(recipeFileStem(emoji, 1).size() % family.size(), 0);
    // A cut that ends at a space is trimmed.
    const QString spaced = QString(78, QChar(0x5B57)) + " " + QString(20, QChar(0x5B57));
    const QString stem = recipeFileStem(spaced, 1);
    EXPECT_FALSE(stem.endsWith(' '));
    EXPECT_LE(recipeFileName(spaced, 1).toUtf8().size(), 255);
    // Short names are left as they are.
    EXPECT_EQ(recipeFileName("Web Images", 1), "Web Images.quorvellerecipe");
    EXPECT_EQ(recipeFileName("Web Images", 2), "Web Images 2.quorvellerecipe");
    EXPECT_FALSE(stemBelongsToName("Web Images copy", "Web Images"));
    // A cut stem followed by anything but a number belongs to a different name.
    EXPECT_FALSE(stemBelongsToName(recipeFileStem(cjk, 1) + " x", cjk));
}

} // namespace
} // namespace quorvelle
