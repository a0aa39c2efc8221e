/*
 * Tests a log of diagnostic events that keeps its history as JSON text under one key of a settings
 * store. Some tests write that key directly and build a log over it; others record through a log
 * and read the key or a second log back. Store and file are separate stages: a recorded event is
 * in the store at once, but reaches the file only after the event-loop turn or when the log is
 * destroyed. A folder watch counts those file writes.
 */
#include "state/diagnostics/DiagnosticsLog.h"

#include "core/services/UserDefaults.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace quorvelle::test {
namespace {

std::shared_ptr<UserDefaults> freshDefaults() {
    return std::make_shared<UserDefaults>(
        QString::fromStdString((makeTempFolder() / "defaults.json").string()));
}

DiagnosticEvent sampleEvent(int n) {
    DiagnosticEvent event;
    event.id = QUuid::createUuid();
    event.date = QDateTime::fromMSecsSinceEpoch(1700000000123 + n, Qt::UTC);
    event.subsystem = "Execution";
    event.category = "FileFailed";
    event.message = QStringLiteral("failure %1").arg(n);
    return event;
}

// The fallback tells a key that was never set apart from one holding an empty list.
QString storedText(const UserDefaults& defaults) {
    return defaults.stringValue(DiagnosticsLog::historyKey).value_or("<none>");
}

void store(UserDefaults& defaults, const QList<DiagnosticEvent>& events) {
    QJsonArray array;
    for (const DiagnosticEvent& event : events)
        array.append(event.toJson());
    defaults.setValue(DiagnosticsLog::historyKey, QString::fromUtf8(QJsonDocument(array).toJson()));
}

TEST(DiagnosticsLog, LoadsTheNewest100AndIgnoresDamagedHistory) {
    const auto defaults = freshDefaults();
    QList<DiagnosticEvent> many;
    for (int i = 0; i < 150; ++i)
        many.append(sampleEvent(i));
    store(*defaults, many);
    const DiagnosticsLog log(defaults);
    ASSERT_EQ(log.events().size(), 100);
    // Events run oldest first: of 0 to 149 the first 50 are dropped, so the list starts at 50.
    EXPECT_EQ(log.events().front(), many[50]);
    EXPECT_EQ(log.events().back(), many[149]);

    const auto damaged = freshDefaults();
    QJsonObject noMessage = sampleEvent(1).toJson();
    // One good event beside one without a message: the whole list is refused, not just the bad
    // entry.
    noMessage.remove("message");
    const QString badHistory =
        QString::fromUtf8(QJsonDocument(QJsonArray{sampleEvent(0).toJson(), noMessage}).toJson());
    for (const QString& stored :
         {badHistory, QStringLiteral("{\"not\":\"a list\"}"), QStringLiteral("[1,2")}) {
        SCOPED_TRACE(stored.left(40).toStdString());
        damaged->setValue(DiagnosticsLog::historyKey, stored);
        const DiagnosticsLog fromDamaged(damaged);
        EXPECT_TRUE(fromDamaged.events().isEmpty());
        EXPECT_EQ(storedText(*damaged), stored); // untouched until the next save
    }
}

TEST(DiagnosticsLog, RecordsRedactedEventsKeepingTheNewest100) {
    const auto defaults = freshDefaults();
    DiagnosticsLog log(defaults);
    int changes = 0;
    QObject::connect(&log, &DiagnosticsLog::eventsChanged, [&] { ++changes; });
    for (int i = 0; i < 101; ++i)
        log.record("Homebrew", "OperationFailed",
                   QStringLiteral("Install %1 failed: /opt/x/photo.jpg").arg(i), QStringLiteral("oxipng"));
    EXPECT_EQ(changes, 101);
    ASSERT_EQ(log.events().size(), 100);
    // Of events 0 to 100 the first has been pushed out, and the path in the message was replaced
    // before storing.
    EXPECT_EQ(log.events().front().message, "Install 1 failed: <path>");
    EXPECT_EQ(log.events().back().tool, "oxipng");
    EXPECT_EQ(log.events().back().subsystem, "Homebrew");

    const DiagnosticsLog reopened(defaults);
    EXPECT_EQ(reopened.events(), log.events());

    log.setEvents(log.events());
    EXPECT_EQ(changes, 101); // an equal list is stored without notifying

    log.clear();
    EXPECT_EQ(storedText(*defaults), "[]");
    EXPECT_TRUE(DiagnosticsLog(defaults).events().isEmpty());
}

// Counts the times a file is given its name anew, as each atomic write of the settings file does.
class FileWrites {
public:
    explicit FileWrites(const QString& path)
        : m_name(QFileInfo(path).fileName().toStdString())
        , m_inotify(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        // The folder is watched, not the file, because a rename puts a new inode under the name
        // and a watch on the old one would miss it. The folder must already exist.
        EXPECT_GE(inotify_add_watch(m_inotify, QFileInfo(path).absolutePath().toLocal8Bit().constData(),
                                    IN_MOVED_TO | IN_CLOSE_WRITE),
                  0);
    }
    ~FileWrites() { close(m_inotify); }
    // Drains the events queued since the last call into a running total, so results grow from call
    // to call. The descriptor is non-blocking: read returns -1 once the queue is empty, which ends
    // the loop.
    int count() {
        alignas(inotify_event) char buffer[4096];
        for (ssize_t length; (length = read(m_inotify, buffer, sizeof buffer)) > 0;)
            for (char* at = buffer; at < buffer + length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                // An event without a name has len 0. Names are padded with null bytes, so the
                // comparison stops at the first one, while the step below uses the padded length.
                if (event->len > 0 && m_name == event->name)
                    ++m_count;
                at += sizeof(inotify_event) + event->len;
            }
        return m_count;
    }

private:
    std::string m_name;
    int m_inotify;
    int m_count = 0;
};

// A batch that fails a thousand files in one event-loop turn writes the settings file once, after
// the turn; what a log recorded reaches the file when the log goes, even within a turn.
TEST(DiagnosticsLog, WritesTheFileOncePerTurnAndWhenItGoes) {
    const auto defaults = freshDefaults();
    defaults->setValue("unrelated", true); // the file and its folder exist
    auto log = std::make_unique<DiagnosticsLog>(defaults);
    // Watching starts after the write above, so that one isn't counted.
    FileWrites writes(defaults->filePath());
    for (int i = 0; i < 1000; ++i)
        log->record("Execution", "FileFailed", QStringLiteral("File %1 failed.").arg(i));
    EXPECT_EQ(writes.count(), 0);
    EXPECT_TRUE(storedText(*defaults).contains("File 999 failed.")); // the store has them at once
    QCoreApplication::processEvents();
    EXPECT_EQ(writes.count(), 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(writes.count(), 1);
    // A new store built from the path reads the file, not what the first store holds in memory.
    const auto reopened = [&] { return std::make_shared<UserDefaults>(defaults->filePath()); };
    ASSERT_EQ(DiagnosticsLog(reopened()).events(), log->events());

    log->record("Recipes", "Error", "The last one.");
    log.reset();
    EXPECT_EQ(writes.count(), 2);
    const QList<DiagnosticEvent> reloaded = DiagnosticsLog(reopened()).events();
    ASSERT_EQ(reloaded.size(), DiagnosticsLog::maximumEventCount);
    EXPECT_EQ(reloaded.back().message, "The last one.");
    // Of 1001 events the newest 100 stay: files 901 to 999 and the last one.
    EXPECT_EQ(reloaded.front().message, "File 901 failed.");
}

TEST(DiagnosticsLog, AddsAtMost300CharactersOfTechnicalDetails) {
    EXPECT_EQ(DiagnosticsLog::fileFailedMessage("The output couldn't be moved into place.", ""),
              "The output couldn't be moved into place.");
    const QString details = QString(300, 'a') + QString(200, 'b');
    EXPECT_EQ(DiagnosticsLog::fileFailedMessage("Failed.", details), "Failed. (" + QString(300, 'a') + ")");
    // Characters as the user sees them: a flag is one, though it is four UTF-16 units.
    const QString flags = QString("🇩🇪").repeated(301);
    // 300 flags are 1200 UTF-16 units; a cut at 300 units would keep only 75.
    EXPECT_EQ(DiagnosticsLog::fileFailedMessage("Failed.", flags),
              "Failed. (" + QString("🇩🇪").repeated(300) + ")");
    // A tool's last line ends in a line break, which would leave the ")" on a line of its own.
    EXPECT_EQ(DiagnosticsLog::fileFailedMessage("Failed.", "Exit status: 1\nstderr: bad\n"),
              "Failed. (Exit status: 1\nstderr: bad)");
    // Details that are only a line break trim to nothing, so no empty parentheses follow.
    EXPECT_EQ(DiagnosticsLog::fileFailedMessage("Failed.", "\n"), "Failed.");
}

} // namespace
} // namespace quorvelle::test
