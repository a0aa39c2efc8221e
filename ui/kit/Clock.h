#pragma once

#include <QDateTime>

namespace quorvelle::ui {

// The wall clock the views read for texts such as "edited 3 minutes ago".
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTimeUtc(); }
};

} // namespace quorvelle::ui
