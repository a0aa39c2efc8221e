/*
 * Checks the text functions that renaming is built on: numbering, replacing unfit characters,
 * reducing text to one path component, expanding pattern tokens, formatting dates and changing
 * case. All of them share one table whose rows hold a function to call, and a single loop calls it
 * and compares the text. The pattern rows draw on one common set of values, and a row that needs
 * other values edits its own copy.
 */
#include "core/steps/RenameTokens.h"

#include <QTimeZone>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

namespace quorvelle {
namespace {

using namespace RenameTokens;

// The start value at which adding even 1 would overflow, used to show that numbering stops at the
// maximum.
constexpr std::int64_t int64Max = std::numeric_limits<std::int64_t>::max();

// Noon keeps the dates well away from midnight, which some time zones skip when daylight saving
// time begins.
QDateTime localNoon(int year, int month, int day) {
    return QDateTime(QDate(year, month, day), QTime(12, 0), Qt::LocalTime);
}

// Original and current values differ on purpose, so a token that reads the wrong field gives a
// visibly wrong result. The name holds accents, curly quotes and an apostrophe, which must come
// through expansion unchanged.
PatternValues photoInTrip() {
    PatternValues values;
    values.originalName = "IMG 0042";
    values.name = "Café “Ø” l'été";
    values.originalExtension = "HEIC";
    values.extension = "jpg";
    // Start 1 plus index 2 is 3, padded to three digits as "003". The values carry finished text,
    // so the pattern code does no padding of its own.
    values.sequence = paddedSequenceNumber(sequenceNumber(1, 2), 3);
    values.width = 64;
    values.height = 48;
    values.created = localNoon(2024, 3, 9);
    // Differs from the creation date in year, month and day, so swapped dates cannot go unnoticed.
    values.modified = localNoon(2025, 12, 31);
    values.folder = "Trip";
    return values;
}

TEST(RenameTokens, Table) {
    const QString nul(QChar(u'\0'));
    // The padding rows mark the limits: a number wider than its padding is not cut, negative
    // padding counts as none, and padding of 1000 is capped at 255 characters, which is 254 zeros
    // and the digit 1. The sanitizer replaces each unfit character with its own dash and then
    // trims dots and spaces at both ends, so "..." becomes empty, while fileNameComponent empties
    // just "." and ".." and keeps "...".
    const struct {
        const char* label;
        // Holding a function delays the call until the loop, where a failure can be reported with
        // its label. Rows that use the NUL string capture it by reference, which works because the
        // loop runs in the same scope.
        std::function<QString()> result;
        QString expected;
    } cases[] = {
        // Numbering.
        {"padded", [] { return paddedSequenceNumber(7, 3); }, "007"},
        {"wider than padding", [] { return paddedSequenceNumber(1234, 3); }, "1234"},
        {"no padding", [] { return paddedSequenceNumber(1, 0); }, "1"},
        {"negative padding", [] { return paddedSequenceNumber(1, -4); }, "1"},
        {"padding capped at 255", [] { return paddedSequenceNumber(1, 1000); }, QString(254, '0') + "1"},
        {"negative value unpadded", [] { return paddedSequenceNumber(-5, 3); }, "-5"},
        {"sequence never wraps", [] { return paddedSequenceNumber(sequenceNumber(int64Max, 1), 3); },
         QString::number(int64Max)},
        {"third file", [] { return paddedSequenceNumber(sequenceNumber(1, 2), 3); }, "003"},

        // Sanitizer.
        {"path characters", [] { return sanitizedFileName("a/b:c"); }, "a-b-c"},
        {"all nine unsafe characters", [] { return sanitizedFileName(R"(x/\:*?"<>|y)"); }, "x---------y"},
        {"quotes", [] { return sanitizedFileName(R"(say "hi" it's)"); }, "say -hi- it's"},
        {"hidden name trimmed", [] { return sanitizedFileName(" .hidden. "); }, "hidden"},
        {"only dots", [] { return sanitizedFileName("..."); }, ""},
        {"inner dots and spaces kept", [] { return sanitizedFileName("my photo.v2.final"); },
         "my photo.v2.final"},
        {"no-break and ideographic spaces trimmed", [] { return sanitizedFileName(u"\u00A0name\u3000"_qs); },
         "name"},
        // A tab is a control character, so it is replaced before the trimming.
        {"tab", [] { return sanitizedFileName("\tname"); }, "-name"},
        {"non-ASCII kept", [] { return sanitizedFileName("Straße “Ø” 東京 🎉"); }, "Straße “Ø” 東京 🎉"},
        {"line breaks and controls", [] { return sanitizedFileName(u"a\nb\rc\u0085d\u2028e\u0007f"_qs); },
         "a-b-c-d-e-f"},
        {"format characters", [] { return sanitizedFileName(u"a\u200Bb\uFEFFc"_qs); }, "a-b-c"},
        {"NUL", [&] { return sanitizedFileName("a" + nul + "b"); }, "a-b"},

        // One path component.
        {"solidus", [] { return fileNameComponent("2024/trip"); }, "2024-trip"},
        {"NUL cuts no path short", [&] { return fileNameComponent("a" + nul + "b/c"); }, "a-b-c"},
        {"other characters untouched", [] { return fileNameComponent(R"( .a:b"c\d. )"); }, R"( .a:b"c\d. )"},
        {"dot", [] { return fileNameComponent("."); }, ""},
        {"dot dot", [] { return fileNameComponent(".."); }, ""},
        {"three dots kept", [] { return fileNameComponent("..."); }, "..."},

        // Pattern tokens.
        {"folder and name", [] { return expandPattern("{folder}/{name}", photoInTrip()); },
         "Trip/Café “Ø” l'été"},
        {"folder and sequence", [] { return expandPattern("{folder}-{sequence}", photoInTrip()); },
         "Trip-003"},
        {"all tokens",
         [] {
             // Uses every token except {name}, {folder} and {sequence}, which have rows of their
             // own.
             return expandPattern(
                 "{original-name}.{original-ext} {ext} {width}x{height} {created} {modified}", photoInTrip());
         },
         "IMG 0042.HEIC jpg 64x48 2024-03-09 2025-12-31"},
        {"unknown size and dates",
         [] {
             // Clears the optional values in a copy. Each of the four tokens then expands to
             // nothing, and the literal x between the sizes is all that remains.
             PatternValues values = photoInTrip();
             values.width.reset();
             values.height.reset();
             values.created.reset();
             values.modified.reset();
             return expandPattern("{width}x{height}{created}{modified}", values);
         },
         "x"},
        {"braces that form no token", [] { return expandPattern("{nam}e{ {NAME} {}", photoInTrip()); },
         "{nam}e{ {NAME} {}"},
        {"token inside an inserted value",
         [] {
             // Inserted text is itself searched for tokens: the original name puts "{ext}" into
             // the result, and that becomes "jpg". Changing the order of the replacements could
             // change this outcome.
             PatternValues values = photoInTrip();
             values.originalName = "{ext}";
             return expandPattern("{original-name}", values);
         },
         "jpg"},
        {"every occurrence", [] { return expandPattern("{ext}{ext}", photoInTrip()); }, "jpgjpg"},

        // Dates.
        {"date", [] { return formatDate(localNoon(2024, 3, 9)); }, "2024-03-09"},
        {"date in the local time zone", [] { return formatDate(localNoon(2024, 3, 9).toUTC()); },
         "2024-03-09"},

        // Case.
        {"capitalized", [] { return changedCase("HELLO wORLD", CaseStyle::capitalized); }, "Hello World"},
        {"capitalized non-ASCII", [] { return changedCase("élan ÉTÉ\tøya", CaseStyle::capitalized); },
         "Élan Été\tØya"},
        {"uppercase sharp s", [] { return changedCase("Straße", CaseStyle::uppercase); }, "STRASSE"},
        {"lowercase ignores the locale", [] { return changedCase("TITLE Iİ", CaseStyle::lowercase); },
         u"title ii\u0307"_qs},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.result(), c.expected) << c.label;
}

} // namespace
} // namespace quorvelle
