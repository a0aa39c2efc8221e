/*
 * Converts a diagnostic event to JSON and back, and hashes it. Writer and reader share key names
 * and a pair of inverse date helpers, so a change to one needs the same change to the other.
 * Reading is all or nothing: one missing required key, wrong type or out-of-range status gives no
 * event instead of a partly filled one.
 */
#include "execution/diagnostics/DiagnosticEvent.h"

#include "core/text/JsonValues.h"

#include <QHashFunctions>
#include <cmath>
#include <limits>

namespace quorvelle {

namespace {

// 11323 days of 86400 seconds: 31 years, 8 of them leap years.
constexpr double secondsFrom1970To2001 = 978307200.0;

double secondsSince2001(const QDateTime& date) {
    return static_cast<double>(date.toMSecsSinceEpoch()) / 1000.0 - secondsFrom1970To2001;
}

std::optional<QDateTime> dateFromSecondsSince2001(double seconds) {
    // Seconds in a double rarely hold a millisecond exactly, so the product can land just under
    // the whole number; rounding brings it back where a plain cast would lose a millisecond. 0.5
    // gives 978307200500.
    const double milliseconds = std::round((seconds + secondsFrom1970To2001) * 1000.0);
    const std::optional<std::int64_t> whole = checkedInt64(milliseconds);
    if (!whole)
        return std::nullopt;
    const QDateTime date = QDateTime::fromMSecsSinceEpoch(*whole, Qt::UTC);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

} // namespace

QJsonObject DiagnosticEvent::toJson() const {
    QJsonObject object{
        {"id", uuidText(id)},     {"date", secondsSince2001(date)},
        {"subsystem", subsystem}, {"category", category},
        {"message", message},
    };
    if (tool)
        object.insert("tool", *tool);
    // Tests presence, not value: an exit status of 0 is still written.
    if (exitStatus)
        object.insert("exitStatus", *exitStatus);
    if (durationSeconds)
        object.insert("durationSeconds", *durationSeconds);
    return object;
}

std::optional<DiagnosticEvent> DiagnosticEvent::fromJson(const QJsonObject& object) {
    const QJsonValue id = object.value("id");
    const QJsonValue date = object.value("date");
    const QJsonValue subsystem = object.value("subsystem");
    const QJsonValue category = object.value("category");
    const QJsonValue message = object.value("message");
    // A missing key reads as undefined and fails these type checks just as null does.
    if (!id.isString() || !date.isDouble() || !subsystem.isString() || !category.isString() ||
        !message.isString())
        return std::nullopt;
    DiagnosticEvent event;
    const std::optional<QUuid> uuid = uuidFromText(id.toString());
    const std::optional<QDateTime> when = dateFromSecondsSince2001(date.toDouble());
    // The right JSON type is not enough: a string may be no UUID, and a number may lie outside the
    // dates Qt can hold.
    if (!uuid || !when)
        return std::nullopt;
    event.id = *uuid;
    event.date = *when;
    event.subsystem = subsystem.toString();
    event.category = category.toString();
    event.message = message.toString();

    // An optional key may be absent or null; present, it must have its type.
    const auto present = [&](const char* key) {
        const QJsonValue value = object.value(QLatin1String(key));
        return !value.isUndefined() && !value.isNull();
    };
    if (present("tool")) {
        if (!object.value("tool").isString())
            return std::nullopt;
        event.tool = object.value("tool").toString();
    }
    if (present("exitStatus")) {
        const std::optional<std::int64_t> status = jsonInt64(object.value("exitStatus"));
        // Checked before narrowing: 2147483648 is refused here, where the cast alone would turn it
        // into a negative status.
        if (!status || *status < std::numeric_limits<std::int32_t>::min() ||
            *status > std::numeric_limits<std::int32_t>::max())
            return std::nullopt;
        event.exitStatus = static_cast<std::int32_t>(*status);
    }
    if (present("durationSeconds")) {
        if (!object.value("durationSeconds").isDouble())
            return std::nullopt;
        event.durationSeconds = object.value("durationSeconds").toDouble();
    }
    return event;
}

std::size_t qHash(const DiagnosticEvent& event, std::size_t seed) {
    // Absent optionals hash like an empty string or zero. Such events still compare unequal, so
    // this costs a collision at most. The date goes in as its instant, which is also what
    // QDateTime compares, so equal events in different time zones hash alike.
    return qHashMulti(seed, event.id, event.date.toMSecsSinceEpoch(), event.subsystem, event.category,
                      event.message, event.tool.value_or(QString()), event.exitStatus.value_or(0),
                      event.durationSeconds.value_or(0.0));
}

} // namespace quorvelle
