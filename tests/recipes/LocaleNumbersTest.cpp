/*
 * Checks that counts, pixel sizes, durations, byte sizes and a suggestion title use the digits of
 * the default locale. The test walks a table of locales, makes each one the default through
 * InLocale and compares the texts built from the same numbers.
 */
#include "core/text/LocaleNumbers.h"

#include "core/text/ByteCountText.h"
#include "core/text/NumberTexts.h"
#include "recipes/RecipeSuggestions.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace quorvelle {
namespace {

// Changes the default locale for one scope and then puts the old one back. Copying is forbidden
// because a copy's destructor would reset the locale a second time.
class InLocale {
public:
    explicit InLocale(const char* name) { QLocale::setDefault(QLocale(QString::fromLatin1(name))); }
    ~InLocale() { QLocale::setDefault(m_before); }
    InLocale(const InLocale&) = delete;
    InLocale& operator=(const InLocale&) = delete;

private:
    // Initialised before the constructor's body runs, so it holds the default from before
    // setDefault.
    QLocale m_before;
};

// Every number a person reads follows one rule: the locale's digits, and counts its grouping too;
// what stood beside the Size column in ASCII (pixel sizes, durations) no longer does.
TEST(LocaleNumbers, EveryNumberTakesTheLocalesDigitsAndCountsItsGrouping) {
    // A count of 2000 is grouped where the locale groups, as 2.000 in de_DE, but the 4000 of a
    // pixel size is not.
    const struct {
        const char* locale;
        const char* count;
        const char* dimensions;
        const char* duration;
        const char* smallSize;
        const char* size;
        const char* suggestion;
    } cases[] = {
        {"en_US", "2,000", "4000 × 3000", "1:15", "999 bytes", "1.5 MB", "Recipes for your 2,000 images"},
        {"de_DE", "2.000", "4000 × 3000", "1:15", "999 bytes", "1,5 MB", "Recipes for your 2.000 images"},
        {"C", "2000", "4000 × 3000", "1:15", "999 bytes", "1.5 MB", "Recipes for your 2000 images"},
        {"fa_IR", "۲٬۰۰۰", "۴۰۰۰ × ۳۰۰۰", "۱:۱۵", "۹۹۹ bytes", "۱٫۵ MB", "Recipes for your ۲٬۰۰۰ images"},
        {"ar_EG", "٢٬٠٠٠", "٤٠٠٠ × ٣٠٠٠", "١:١٥", "٩٩٩ bytes", "١٫٥ MB", "Recipes for your ٢٬٠٠٠ images"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        // Needs a name: an unnamed object would restore the locale at the end of this statement.
        const InLocale locale(c.locale);
        EXPECT_EQ(countText(2000), QString::fromUtf8(c.count));
        EXPECT_EQ(formatDimensions(4000, 3000), QString::fromUtf8(c.dimensions));
        EXPECT_EQ(shortDurationText(75), QString::fromUtf8(c.duration));
        EXPECT_EQ(byteCountText(999), QString::fromUtf8(c.smallSize));
        EXPECT_EQ(byteCountText(1'500'000), QString::fromUtf8(c.size));
        EXPECT_EQ(suggestionSectionTitle(StepFamily::images, 2000, false), QString::fromUtf8(c.suggestion));
    }
}

} // namespace
} // namespace quorvelle
