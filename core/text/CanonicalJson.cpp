/*
 * Turns flat key-value sets into JSON bytes of one fixed form and reads JSON back strictly.
 * Members wait in an ordered map, so the order of insert calls leaves no trace; toBytes walks the
 * map and has the append helpers add keys and values to one shared buffer. Reading starts with
 * parse, which accepts only an object at the top. The read overloads then look up one key each and
 * leave the output argument untouched when they return false.
 */
#include "core/text/CanonicalJson.h"

#include "core/text/JsonValues.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <charconv>
#include <cmath>

namespace quorvelle {

namespace {

void appendString(QByteArray& out, const QString& text) {
    static const char hexDigits[] = "0123456789abcdef";
    out.append('"');
    for (const char c : text.toUtf8()) {
        switch (c) {
        case '"':
            out.append("\\\"");
            break;
        case '\\':
            out.append("\\\\");
            break;
        case '/':
            out.append("\\/");
            break;
        case '\b':
            out.append("\\b");
            break;
        case '\f':
            out.append("\\f");
            break;
        case '\n':
            out.append("\\n");
            break;
        case '\r':
            out.append("\\r");
            break;
        case '\t':
            out.append("\\t");
            break;
        default:
            // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative
            // there and be taken for control characters. Such bytes are copied unescaped below.
            if (static_cast<unsigned char>(c) < 0x20) {
                out.append("\\u00");
                out.append(hexDigits[(c >> 4) & 0xf]);
                out.append(hexDigits[c & 0xf]);
            } else {
                out.append(c);
            }
        }
    }
    out.append('"');
}

bool appendValue(QByteArray& out, const CanonicalJsonObject::Value& value) {
    if (const bool* flag = std::get_if<bool>(&value)) {
        out.append(*flag ? "true" : "false");
    } else if (const std::int64_t* integer = std::get_if<std::int64_t>(&value)) {
        // Written straight from the integer, since a detour through double would lose digits
        // beyond 2^53.
        out.append(QByteArray::number(static_cast<qlonglong>(*integer)));
    } else if (const double* number = std::get_if<double>(&value)) {
        if (!std::isfinite(*number))
            return false;
        // Without a format, to_chars gives the shortest text that reads back to the same double.
        char buffer[64];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, *number);
        // to_chars writes no terminating zero, so the length comes from the end pointer. The
        // shortest form of a double fits well within 64 characters.
        out.append(buffer, result.ptr - buffer);
    } else {
        appendString(out, std::get<QString>(value));
    }
    return true;
}

} // namespace

void CanonicalJsonObject::insert(const QString& key, Value value) {
    m_members.insert_or_assign(key, std::move(value));
}

std::optional<QByteArray> CanonicalJsonObject::toBytes() const {
    QByteArray out;
    out.append('{');
    bool first = true;
    // QString compares by UTF-16 code units, not by locale, so the key order is the same on every
    // system.
    for (const auto& [key, value] : m_members) {
        if (!first)
            out.append(',');
        first = false;
        appendString(out, key);
        out.append(':');
        // One unwritable value discards the whole object; the partly filled buffer is never
        // returned.
        if (!appendValue(out, value))
            return std::nullopt;
    }
    out.append('}');
    return out;
}

std::optional<QJsonValue> parseJsonValue(const QByteArray& data) {
    // QJsonDocument takes only an object or an array at the top; wrapping the text in an array admits
    // the other values while still rejecting anything that is not exactly one value.
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson("[" + data + "]", &error);
    // The size check catches what the wrapping lets through: empty input gives an array of zero
    // values, and "1,2" gives two.
    if (error.error != QJsonParseError::NoError || !document.isArray() || document.array().size() != 1)
        return std::nullopt;
    return document.array().first();
}

std::optional<JsonRecordReader> JsonRecordReader::parse(const QByteArray& data) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return JsonRecordReader(document.object());
}

bool JsonRecordReader::isAbsent(const char* key) const {
    // Qt reports a missing key as undefined, which is distinct from a stored null, so both are
    // tested.
    const QJsonValue value = m_object.value(QLatin1String(key));
    return value.isUndefined() || value.isNull();
}

bool JsonRecordReader::read(const char* key, bool& out) const {
    const QJsonValue value = m_object.value(QLatin1String(key));
    if (!value.isBool())
        return false;
    out = value.toBool();
    return true;
}

bool JsonRecordReader::read(const char* key, std::int64_t& out) const {
    // jsonInt64 applies the strict rule: 3.0 reads as 3, while 3.5 fails instead of being
    // truncated.
    const std::optional<std::int64_t> value = jsonInt64(m_object.value(QLatin1String(key)));
    if (!value)
        return false;
    out = *value;
    return true;
}

bool JsonRecordReader::read(const char* key, double& out) const {
    const QJsonValue value = m_object.value(QLatin1String(key));
    // Qt's isDouble holds for integral JSON numbers too, so a stored 1 is accepted here.
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        return false;
    out = value.toDouble();
    return true;
}

bool JsonRecordReader::read(const char* key, QString& out) const {
    const QJsonValue value = m_object.value(QLatin1String(key));
    if (!value.isString())
        return false;
    out = value.toString();
    return true;
}

} // namespace quorvelle
