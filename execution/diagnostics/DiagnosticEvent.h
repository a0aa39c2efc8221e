#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QUuid>
#include <cstdint>
#include <optional>

namespace quorvelle {

// One notable failure in the diagnostics history. Its message is already redacted.
struct DiagnosticEvent {
    QUuid id;
    QDateTime date;    // UTC, millisecond precision
    QString subsystem; // "Execution", "Homebrew" or "Recipes"
    QString category;  // "FileFailed", "OperationFailed" or "Error"
    QString message;
    std::optional<QString> tool;
    std::optional<std::int32_t> exitStatus;
    std::optional<double> durationSeconds;

    friend bool operator==(const DiagnosticEvent&, const DiagnosticEvent&) = default;

    // Keys named as the fields; the optional ones left out when absent; "date" in seconds since 2001.
    QJsonObject toJson() const;
    // Nothing unless the five required keys are present with their types; other keys are ignored.
    static std::optional<DiagnosticEvent> fromJson(const QJsonObject& object);
};

std::size_t qHash(const DiagnosticEvent& event, std::size_t seed = 0);

} // namespace quorvelle
