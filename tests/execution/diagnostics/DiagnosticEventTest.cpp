/*
 * Pins the JSON form of a diagnostic event by writing one, reading it back and then altering its
 * keys one at a time. Optional fields may be absent and unknown keys are ignored, but a missing
 * required key makes reading fail.
 */
#include "execution/diagnostics/DiagnosticEvent.h"

#include <QJsonObject>
#include <gtest/gtest.h>

namespace quorvelle {
namespace {

DiagnosticEvent sampleEvent(int n) {
    DiagnosticEvent event;
    event.id = QUuid::createUuid();
    event.date = QDateTime::fromMSecsSinceEpoch(1700000000123 + n, Qt::UTC);
    event.subsystem = "Execution";
    event.category = "FileFailed";
    event.message = QStringLiteral("failure %1").arg(n);
    return event;
}

TEST(DiagnosticEvent, RoundTripsAndLeavesOutAbsentFields) {
    DiagnosticEvent event = sampleEvent(1);
    const QJsonObject bare = event.toJson();
    EXPECT_EQ(bare.keys(), (QStringList{"category", "date", "id", "message", "subsystem"}));
    EXPECT_EQ(bare.value("id").toString(), event.id.toString(QUuid::WithoutBraces).toUpper());
    // Stored in seconds and shifted by 978307200 from Unix time: 1700000000124 ms becomes
    // 1700000000.124, then 721692800.124.
    EXPECT_DOUBLE_EQ(bare.value("date").toDouble(), 1700000000.124 - 978307200.0);
    EXPECT_EQ(DiagnosticEvent::fromJson(bare), event);

    event.tool = "FFmpeg";
    event.exitStatus = -9;
    event.durationSeconds = 2.5;
    EXPECT_EQ(DiagnosticEvent::fromJson(event.toJson()), event);

    QJsonObject extra = bare;
    extra.insert("somethingElse", 4);
    EXPECT_EQ(DiagnosticEvent::fromJson(extra), DiagnosticEvent::fromJson(bare));
    for (const char* key : {"id", "date", "subsystem", "category", "message"}) {
        QJsonObject missing = bare;
        missing.remove(key);
        EXPECT_EQ(DiagnosticEvent::fromJson(missing), std::nullopt) << key;
    }
    QJsonObject fractionalStatus = bare;
    // A status that is not a whole number refuses the whole event; it is neither rounded nor
    // dropped.
    fractionalStatus.insert("exitStatus", 1.5);
    EXPECT_EQ(DiagnosticEvent::fromJson(fractionalStatus), std::nullopt);
}

} // namespace
} // namespace quorvelle
