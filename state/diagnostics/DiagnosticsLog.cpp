/*
 * Keeps a capped list of failure events in memory and mirrors it as one JSON array under a single
 * defaults key. A new event is redacted, appended to a copy of the list and handed to setEvents,
 * which stores it and notifies; load reads the array back at construction. Storing and writing are
 * separate steps: save hands over the value and queues a flush, so a burst of records shares one
 * write.
 */
#include "state/diagnostics/DiagnosticsLog.h"

#include "core/services/UserDefaults.h"
#include "core/text/Graphemes.h"
#include "execution/diagnostics/DiagnosticRedaction.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>

namespace quorvelle {

namespace {

constexpr qsizetype technicalDetailCharacters = 300;

QList<DiagnosticEvent> trimmedToNewest(QList<DiagnosticEvent> events) {
    // The oldest events come first, so the surplus leaves from the front: 103 events lose the
    // first 3.
    if (events.size() > DiagnosticsLog::maximumEventCount)
        events.remove(0, events.size() - DiagnosticsLog::maximumEventCount);
    return events;
}

} // namespace

DiagnosticsLog::DiagnosticsLog(std::shared_ptr<UserDefaults> defaults, QObject* parent)
    : QObject(parent), m_defaults(std::move(defaults)) {
    load();
    // A flush still queued when the event loop ends would not run, so quitting flushes directly.
    if (QCoreApplication* application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, &DiagnosticsLog::flush);
}

DiagnosticsLog::~DiagnosticsLog() {
    flush();
}

void DiagnosticsLog::setEvents(QList<DiagnosticEvent> events) {
    if (events == m_events)
        return save();
    m_events = std::move(events);
    save();
    Q_EMIT eventsChanged();
}

void DiagnosticsLog::load() {
    const std::optional<QString> stored = m_defaults->stringValue(historyKey);
    if (!stored)
        return;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(stored->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return;
    QList<DiagnosticEvent> events;
    for (const QJsonValue& item : document.array()) {
        // One bad item rejects the whole array: events collected so far are dropped and m_events
        // stays as it was.
        if (!item.isObject())
            return;
        std::optional<DiagnosticEvent> event = DiagnosticEvent::fromJson(item.toObject());
        if (!event)
            return;
        events.append(std::move(*event));
    }
    // setEvents does not trim, so a stored list can exceed the maximum.
    events = trimmedToNewest(std::move(events));
    if (events != m_events) {
        m_events = std::move(events);
        Q_EMIT eventsChanged();
    }
}

void DiagnosticsLog::save() {
    QJsonArray array;
    for (const DiagnosticEvent& event : m_events)
        array.append(event.toJson());
    m_defaults->setValueUnwritten(historyKey,
                                  QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact)));
    // The first save of a turn sets the flag and queues the flush; later ones find it set and
    // return. Ten records in one turn give ten stores and one queued flush.
    if (std::exchange(m_flushScheduled, true))
        return;
    QMetaObject::invokeMethod(this, &DiagnosticsLog::flush, Qt::QueuedConnection);
}

void DiagnosticsLog::flush() {
    m_flushScheduled = false;
    m_defaults->writeUnwritten();
}

void DiagnosticsLog::clear() {
    const bool changed = !m_events.isEmpty();
    m_events.clear();
    save();
    if (changed)
        Q_EMIT eventsChanged();
}

void DiagnosticsLog::record(const QString& subsystem, const QString& category, const QString& message,
                            const std::optional<QString>& tool) {
    append(subsystem, category, redactForDiagnostics(message), tool);
}

void DiagnosticsLog::recordFileFailure(const QString& message, const QString& technicalDetails,
                                       const HandledNames& handled) {
    append(QStringLiteral("Execution"), QStringLiteral("FileFailed"),
           fileFailedMessage(redactForDiagnostics(message, handled),
                             redactForDiagnostics(technicalDetails, handled)),
           std::nullopt);
}

// Expects the message to be redacted already, as both callers do.
void DiagnosticsLog::append(const QString& subsystem, const QString& category, const QString& redactedMessage,
                            const std::optional<QString>& tool) {
    DiagnosticEvent event;
    event.id = QUuid::createUuid();
    event.date = QDateTime::currentDateTimeUtc();
    event.subsystem = subsystem;
    event.category = category;
    event.message = redactedMessage;
    event.tool = tool;
    // Works on a copy because setEvents compares with m_events; appending in place would look like
    // no change and skip the signal.
    QList<DiagnosticEvent> events = m_events;
    events.append(std::move(event));
    setEvents(trimmedToNewest(std::move(events)));
}

QString DiagnosticsLog::fileFailedMessage(const QString& message, const QString& technicalDetails) {
    QString details = leftGraphemes(technicalDetails, technicalDetailCharacters);
    // Details that end in a line break (a tool's last output line has one) would leave ")" alone.
    while (!details.isEmpty() && details.back().isSpace())
        details.chop(1);
    // Checked after trimming, so details of only "\n" add no empty brackets, while "Failed" with
    // "exit 1\n" gives "Failed (exit 1)".
    if (details.isEmpty())
        return message;
    return message + QStringLiteral(" (") + details + QStringLiteral(")");
}

} // namespace quorvelle
