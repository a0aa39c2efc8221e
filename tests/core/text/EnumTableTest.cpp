/*
 * Exercises tables that tie enum cases to a raw text, a display name and optional further columns.
 * One table uses the standard row and the other a row type of its own, and both are built at
 * compile time and read through the same kind of lookup.
 */
#include "core/text/EnumTable.h"

#include <gtest/gtest.h>

namespace quorvelle {
namespace {

enum class Turn { right, left, half };

constexpr auto turns = enumTable<Turn>({
    {Turn::right, "right", "90° Right"},
    {Turn::left, "left", "90° Left"},
    {Turn::half, "upsideDown", "180°"},
});

// A custom row starts with the value, raw text and name, and adds its own columns after them;
// rowOf gives access to those.
struct SizeRow {
    Turn value;
    const char* raw;
    const char* name;
    int degrees;
};

constexpr auto sizes = enumTable<SizeRow>({
    {Turn::right, "r", "R", 90},
    {Turn::left, "l", "L", -90},
    {Turn::half, "h", "H", 180},
});

TEST(EnumTable, EveryCaseKeepsItsRawValueNameAndColumns) {
    const struct {
        Turn turn;
        QString raw;
        QString name;
        int degrees;
    } cases[] = {
        {Turn::right, "right", QStringLiteral("90° Right"), 90},
        {Turn::left, "left", QStringLiteral("90° Left"), -90},
        {Turn::half, "upsideDown", QStringLiteral("180°"), 180},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw.toStdString());
        EXPECT_EQ(rawOf(turns, c.turn), c.raw);
        EXPECT_EQ(caseFromRaw(turns, c.raw), c.turn);
        // Display names are UTF-8, whatever their characters.
        EXPECT_EQ(displayNameOf(turns, c.turn), c.name);
        EXPECT_EQ(rowOf(sizes, c.turn).degrees, c.degrees);
    }
}

TEST(EnumTable, OnlyAnExactRawValueReadsBack) {
    // Near misses: wrong case, a trailing space, empty text, a display name, and "half", which is
    // the enumerator's name while its raw value is "upsideDown".
    for (const QString raw : {"Right", "right ", "", "90° Right", "half"}) {
        SCOPED_TRACE(raw.toStdString());
        EXPECT_FALSE(caseFromRaw(turns, raw));
    }
}

} // namespace
} // namespace quorvelle
