/*
 * Checks the stored history of diagnostic events: how it is loaded, limited to 100, redacted,
 * saved and cleared. Each log reads its history from a UserDefaults object when it is made and
 * writes back to it on changes, so tests either plant text under historyKey before making a log or
 * open a second log on the same defaults to see what was saved. The event's JSON form and the
 * redaction of messages are tested directly as well.
 */
#include "execution/diagnostics/DiagnosticsLog.h"

#include "core/services/UserDefaults.h"
#include "support/TestEnvironment.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace quorvelle::test {
namespace {

// Each call uses a new temporary folder, so no history passes from one test to another. The
// pointer is shared because several logs may be opened on the same defaults.
std::shared_ptr<UserDefaults> freshDefaults() {
    return std::make_shared<UserDefaults>(
        QString::fromStdString((makeTempFolder() / "defaults.json").string()));
}

// The number sets both the date, in milliseconds, and the message, so events can be told apart and
// ordered. The id is random: two calls with the same number give unequal events, and a test must
// keep the one it stored.
DiagnosticEvent sampleEvent(int n) {
    DiagnosticEvent event;
    event.id = QUuid::createUuid();
    event.date = QDateTime::fromMSecsSinceEpoch(1700000000123 + n, Qt::UTC);
    event.subsystem = "Execution";
    event.category = "FileFailed";
    event.message = QStringLiteral("failure %1").arg(n);
    return event;
}

QString storedText(const UserDefaults& defaults) {
    return defaults.stringValue(DiagnosticsLog::historyKey).value_or("<none>");
}

// Writes the history without going through a log, so neither the limit nor the redaction applies
// and a test can store 150 events.
void store(UserDefaults& defaults, const QList<DiagnosticEvent>& events) {
    QJsonArray array;
    for (const DiagnosticEvent& event : events)
        array.append(event.toJson());
    defaults.setValue(DiagnosticsLog::historyKey, QString::fromUtf8(QJsonDocument(array).toJson()));
}

TEST(DiagnosticEvent, RoundTripsAndLeavesOutAbsentFields) {
    DiagnosticEvent event = sampleEvent(1);
    const QJsonObject bare = event.toJson();
    EXPECT_EQ(bare.keys(), (QStringList{"category", "date", "id", "message", "subsystem"}));
    EXPECT_EQ(bare.value("id").toString(), event.id.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_DOUBLE_EQ(bare.value("date").toDouble(), 1700000000.124 - 978307200.0);
    EXPECT_EQ(DiagnosticEvent::fromJson(bare), event);

    event.tool = "FFmpeg";
    // A negative status must survive the round trip too.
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
    fractionalStatus.insert("exitStatus", 1.5);
    EXPECT_EQ(DiagnosticEvent::fromJson(fractionalStatus), std::nullopt);
}

TEST(DiagnosticsLog, LoadsTheNewest100AndIgnoresDamagedHistory) {
    const auto defaults = freshDefaults();
    QList<DiagnosticEvent> many;
    for (int i = 0; i < 150; ++i)
        many.append(sampleEvent(i));
    store(*defaults, many);
    const DiagnosticsLog log(defaults);
    ASSERT_EQ(log.events().size(), 100);
    // Of the events 0 to 149 the last 100 are kept, so the first is number 50 and the order stays
    // oldest to newest.
    EXPECT_EQ(log.events().front(), many[50]);
    EXPECT_EQ(log.events().back(), many[149]);

    const auto damaged = freshDefaults();
    // One good event beside one without a message: the whole history is ignored, not just the bad
    // entry.
    QJsonObject noMessage = sampleEvent(1).toJson();
    noMessage.remove("message");
    const QString badHistory =
        QString::fromUtf8(QJsonDocument(QJsonArray{sampleEvent(0).toJson(), noMessage}).toJson());
    // Three kinds of damage: a list with an invalid entry, JSON that is not a list, and JSON that
    // is cut off.
    for (const QString& stored :
         {badHistory, QStringLiteral("{\"not\":\"a list\"}"), QStringLiteral("[1,2")}) {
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
    // The handler runs directly inside each call that emits the signal, so the count is up to date
    // as soon as the call returns.
    QObject::connect(&log, &DiagnosticsLog::eventsChanged, [&] { ++changes; });
    // One more than the limit: the event for "Install 0" drops out and "Install 1" becomes the
    // first.
    for (int i = 0; i < 101; ++i)
        log.record("Homebrew", "OperationFailed",
                   QStringLiteral("Install %1 failed: /opt/x/photo.jpg").arg(i), QStringLiteral("oxipng"));
    EXPECT_EQ(changes, 101);
    ASSERT_EQ(log.events().size(), 100);
    EXPECT_EQ(log.events().front().message, "Install 1 failed: <path>");
    EXPECT_EQ(log.events().back().tool, "oxipng");
    EXPECT_EQ(log.events().back().subsystem, "Homebrew");

    // Equal lists show that each record was saved at once, already redacted, and that nothing is
    // lost in storage.
    const DiagnosticsLog reopened(defaults);
    EXPECT_EQ(reopened.events(), log.events());

    log.setEvents(log.events());
    EXPECT_EQ(changes, 101); // an equal list is stored without notifying

    // Clearing stores an empty list; the key is not removed.
    log.clear();
    EXPECT_EQ(storedText(*defaults), "[]");
    EXPECT_TRUE(DiagnosticsLog(defaults).events().isEmpty());
}

TEST(DiagnosticsLog, AddsAtMost300CharactersOfTechnicalDetails) {
    // Without details no empty brackets are added.
    EXPECT_EQ(DiagnosticsLog::fileFailedMessage("The output couldn't be moved into place.", ""),
              "The output couldn't be moved into place.");
    // Of the 500 characters exactly the 300 letters "a" fit, and no mark shows that the text was
    // cut.
    const QString details = QString(300, 'a') + QString(200, 'b');
    EXPECT_EQ(DiagnosticsLog::fileFailedMessage("Failed.", details), "Failed. (" + QString(300, 'a') + ")");
    // Characters as the user sees them: a flag is one, though it is four UTF-16 units.
    const QString flags = QString("🇩🇪").repeated(301);
    // The 301 flags are 1204 UTF-16 units; cutting at 300 units would leave only 75 flags.
    EXPECT_EQ(DiagnosticsLog::fileFailedMessage("Failed.", flags),
              "Failed. (" + QString("🇩🇪").repeated(300) + ")");
}

TEST(RedactForDiagnostics, RemovesNamesPathsAndUserFolders) {
    struct Case {
        QString message;
        QString stored;
    };
    // Without quotes a name or path ends at a space, so "Recipe" and the "b" after "~/Pictures/a"
    // stay, while a quoted name goes whole. A home folder on its own becomes "~" even for another
    // user than the one given. An extension must match to its end, which is why "a.jpgx" stays.
    const std::vector<Case> cases = {
        {"Couldn’t open “holiday photo.jpg”.", "Couldn’t open “<file>”."},
        {"Failed: /Users/ann/Desktop/x.png", "Failed: <path>"},
        {"error:/Volumes/Disk/a.pdf", "error:<path>"},
        {"/usr/local/bin/brew failed", "<path> failed"},
        {"name=/Users/ann/a.txt", "name=<path>"},
        {"owner=/Users/bob", "owner=~"},
        {"owner=/home/bob", "owner=~"},
        {"photo.JPG was skipped", "<file> was skipped"},
        {"a.jpgx", "a.jpgx"},
        {"see “x.png” and 'y.gif'", "see “<file>” and '<file>'"},
        {"cd ~/Pictures/a b", "cd <path> b"},
        {"Recipe Night.quorvellerecipe saved", "Recipe <file> saved"},
        {"no personal data here", "no personal data here"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(redactForDiagnostics(c.message, "/Users/ann"), c.stored) << c.message.toStdString();

    // On Linux the home folder is under /home.
    EXPECT_EQ(redactForDiagnostics("file=/home/ann/Pictures/a.png", "/home/ann"), "file=<path>");
    EXPECT_EQ(redactForDiagnostics("in /home/ann", "/"), "in <path>");

    // A quoted text over 300 characters is not one name, but the later steps still apply inside it.
    const QString longQuote = "“" + QString(301, 'x') + " a.png”";
    // The quoted text has 301 + 6 = 307 characters, so only the file name at its end is replaced.
    EXPECT_EQ(redactForDiagnostics(longQuote, "/Users/ann"), "“" + QString(301, 'x') + " <file>”");
}

} // namespace
} // namespace quorvelle::test
