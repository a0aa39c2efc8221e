/*
 * Tests the helpers that split file names at a dot and carry paths through QString. The first test
 * runs a table of names through both split functions. The second sends names with invalid UTF-8
 * through keyText and back, and contrasts that reversible key with displayText, which gives a
 * replacement character for the bad byte.
 */
#include "core/text/PathNames.h"

#include <gtest/gtest.h>

namespace quorvelle {
namespace {

// The last dot splits, so "archive.tar.gz" gives "gz" and "archive.tar". A leading dot, or a final
// one as in "name.", leaves the whole name as the stem.
TEST(PathNames, ExtensionSplit) {
    const struct {
        const char* name;
        const char* extension;
        const char* stem;
    } cases[] = {
        {"photo.JPG", "JPG", "photo"},
        {"archive.tar.gz", "gz", "archive.tar"},
        {".profile", "", ".profile"},
        {".hidden.png", "png", ".hidden"},
        {"name.", "", "name."},
        {"noext", "", "noext"},
        {"a b.c d", "c d", "a b"},
        {"été.jpeg", "jpeg", "été"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pathExtension(QString::fromUtf8(c.name)), QString::fromUtf8(c.extension)) << c.name;
        EXPECT_EQ(deletingPathExtension(QString::fromUtf8(c.name)), QString::fromUtf8(c.stem)) << c.name;
    }
}

TEST(PathNames, KeyTextKeepsEveryByte) {
    const std::string names[] = {
        "plain.jpg",   "été 😀.png",    "bad\xff.png",
        "bad\xfe.png", "over\xc0\xaf", "surrogate\xed\xa0\x80",
        "cut\xe2\x82", "\x80lead",     "mixed\xc3\xa9\xff\xc3",
    };
    // Two names folded to one key would leave the set smaller than the list, as if \xff and \xfe
    // both became the replacement character.
    std::set<QString> keys;
    for (const std::string& name : names) {
        const std::filesystem::path path("/f/" + name);
        const QString key = keyText(path);
        EXPECT_EQ(pathFromKeyText(key).native(), path.native()) << name;
        keys.insert(key);
    }
    EXPECT_EQ(keys.size(), std::size(names));
    EXPECT_EQ(keyText("/f/été 😀.png"), QString::fromUtf8("/f/été 😀.png"));
    EXPECT_EQ(displayText("/f/bad\xff.png"), QString("/f/bad") + QChar(QChar::ReplacementCharacter) + ".png");
    EXPECT_EQ(displayText("/f/été"), QString::fromUtf8("/f/été"));
}

} // namespace
} // namespace quorvelle
