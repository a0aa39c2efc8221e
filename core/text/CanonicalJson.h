#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <cstdint>
#include <map>
#include <optional>
#include <variant>

namespace quorvelle {

// The one writer of step parameter JSON. Steps compare their parameter bytes, so the form is fixed:
// keys in ascending order, no whitespace, "/" written as "\/", every double in the shortest form that
// reads back to the same value. QJsonDocument escapes no slash and writes NaN as null, so it is not used.
class CanonicalJsonObject {
public:
    using Value = std::variant<bool, std::int64_t, double, QString>;

    // A later insert under the same key replaces the earlier value.
    void insert(const QString& key, Value value);

    // Nothing when a double is not finite (JSON has no form for it).
    std::optional<QByteArray> toBytes() const;

private:
    std::map<QString, Value> m_members;
};

// Any JSON text, also a bare number, string, literal or null at the top level; nothing when the bytes
// are not exactly one JSON value.
std::optional<QJsonValue> parseJsonValue(const QByteArray& data);

// Strict reading of a parameter object. Each read fails on a missing key, a null, a value of another
// JSON type, a fractional or out-of-range integer, a non-finite number or a raw value naming no case.
// Keys the record does not know are ignored.
class JsonRecordReader {
public:
    // Nothing unless the bytes are a JSON object.
    static std::optional<JsonRecordReader> parse(const QByteArray& data);

    bool read(const char* key, bool& out) const;
    bool read(const char* key, std::int64_t& out) const;
    bool read(const char* key, double& out) const;
    bool read(const char* key, QString& out) const;

    template <typename E>
    bool read(const char* key, E& out, std::optional<E> (*fromRaw)(const QString&)) const {
        QString raw;
        if (!read(key, raw))
            return false;
        const std::optional<E> value = fromRaw(raw);
        if (!value)
            return false;
        out = *value;
        return true;
    }

    // For keys that may be absent: a missing key or a null leaves `out` as it is (the default the caller
    // put there); a present value must still be of the right type.
    template <typename... Args> bool readIfPresent(const char* key, Args&&... args) const {
        if (isAbsent(key))
            return true;
        return read(key, std::forward<Args>(args)...);
    }

private:
    explicit JsonRecordReader(QJsonObject object) : m_object(std::move(object)) {}
    bool isAbsent(const char* key) const;

    QJsonObject m_object;
};

} // namespace quorvelle
