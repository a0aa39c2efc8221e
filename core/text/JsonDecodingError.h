#pragma once

#include <QString>

namespace quorvelle {

// Why a JSON value could not be read as a type, with a description for logs and messages.
struct JsonDecodingError {
    enum class Kind { typeMismatch, keyNotFound, dataCorrupted };

    Kind kind = Kind::dataCorrupted;
    QString description;

    friend bool operator==(const JsonDecodingError&, const JsonDecodingError&) = default;
};

} // namespace quorvelle
