#pragma once

#include "execution/diagnostics/DiagnosticEvent.h"
#include "execution/diagnostics/DiagnosticRedaction.h"

#include <QList>
#include <QObject>
#include <memory>

namespace quorvelle {

class UserDefaults;

// The persistent history of notable failures, oldest first, at most the newest 100. Lives on the GUI
// thread; takes no lock. A batch can fail thousands of files in a row, so the history is stored at
// once but the settings file is written once per event-loop turn, and on quit or destruction.
class DiagnosticsLog : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype maximumEventCount = 100;
    static inline const QString historyKey = QStringLiteral("com.harvik.quorvelle.diagnosticHistory.v1");

    explicit DiagnosticsLog(std::shared_ptr<UserDefaults> defaults, QObject* parent = nullptr);
    ~DiagnosticsLog() override;

    const QList<DiagnosticEvent>& events() const { return m_events; }
    // Notifies only when the list really changes; stores it either way.
    void setEvents(QList<DiagnosticEvent> events);

    void load();
    // Stores the history; the file is written at the end of this event-loop turn.
    void save();
    // Writes a stored history that is not yet in the file.
    void flush();
    void clear();

    // Redacts the message, appends a fresh event, keeps the newest 100 and saves.
    void record(const QString& subsystem, const QString& category, const QString& message,
                const std::optional<QString>& tool = std::nullopt);
    // Records a failed run file ("Execution", "FileFailed") with the fileFailedMessage of its sentence
    // and details, each redacted first, the names the run handled whole, so a cut never leaves part
    // of a name.
    void recordFileFailure(const QString& message, const QString& technicalDetails,
                           const HandledNames& handled);

    // A failed run file's message: the failure, then " (" + the first 300 characters of the technical
    // details, without the line breaks they may end in, + ")" when there are any.
    static QString fileFailedMessage(const QString& message, const QString& technicalDetails);

Q_SIGNALS:
    void eventsChanged();

private:
    void append(const QString& subsystem, const QString& category, const QString& redactedMessage,
                const std::optional<QString>& tool);

    std::shared_ptr<UserDefaults> m_defaults;
    QList<DiagnosticEvent> m_events;
    bool m_flushScheduled = false;
};

} // namespace quorvelle
