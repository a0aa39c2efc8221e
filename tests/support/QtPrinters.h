#pragma once

#include <QString>
#include <ostream>

// Readable Qt values in GoogleTest failure messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* stream) {
    *stream << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE
