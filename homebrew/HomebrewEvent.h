#pragma once

#include <QString>

namespace quorvelle {

// One piece of brew's output, from standard output or standard error, exactly as it was read: it may
// hold several lines or end inside one.
struct HomebrewEvent {
    QString output;

    friend bool operator==(const HomebrewEvent&, const HomebrewEvent&) = default;
};

} // namespace quorvelle
