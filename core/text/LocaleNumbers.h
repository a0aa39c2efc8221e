#pragma once

#include <QString>
#include <cstdint>

namespace quorvelle {

// The one rule for the digits of every number a person reads: the default locale's digits (Persian
// or Arabic-Indic ones under fa_IR or ar_EG, as the number fields and the Size column have them);
// counts also take its digit grouping ("2,000 files ready", "2.000" in German). Names of files and
// the numbers inside them are never changed.

// A count: the locale's digits with its grouping.
QString countText(std::int64_t count);
// A number read as a value (a pixel size, a position, a part of a time): the locale's digits, no
// grouping.
QString numberText(std::int64_t value);
// A decimal number with the locale's digits and decimal point, no grouping.
QString decimalText(double value, int decimals);
// The ASCII digits of a text put together from numbers ("1:15") in the locale's digits.
QString withLocaleDigits(QString text);

} // namespace quorvelle
