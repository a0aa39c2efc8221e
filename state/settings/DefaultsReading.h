#pragma once

#include <QString>
#include <optional>

namespace quorvelle {

class UserDefaults;

// A Boolean as stored: true or false, or the numbers 1 and 0 that older writers used; nothing for
// anything else or a missing key.
std::optional<bool> storedBool(const UserDefaults& defaults, const QString& key);

// The lenient Boolean reading of a setting: a Boolean, a non-zero number, or the texts "true", "yes"
// or a non-zero integer count as true; everything else, and a missing key, as false.
bool readBool(const UserDefaults& defaults, const QString& key);

// An integer as stored (a whole number); nothing for anything else or a missing key.
std::optional<qint64> storedInteger(const UserDefaults& defaults, const QString& key);

} // namespace quorvelle
