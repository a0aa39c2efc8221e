#pragma once

#include <QLatin1String>
#include <QString>
#include <initializer_list>

namespace quorvelle {

// The error interpreters' one test: plain substrings of the lower-cased error text, no patterns.
inline bool containsAnyPhrase(const QString& lowered, std::initializer_list<const char*> phrases) {
    for (const char* phrase : phrases)
        if (lowered.contains(QLatin1String(phrase)))
            return true;
    return false;
}

} // namespace quorvelle
