#pragma once

#include "app/CommandLine.h"

#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

namespace quorvelle {

// One running program per user: a later launch hands its request to the running one over a local
// socket in the user's private runtime folder and ends. Only connections from the same user are
// read, and a message is bounded in size and must hold absolute paths.
class SingleInstance final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SingleInstance)

public:
    // socketPath: where the socket lives; defaultSocketPath() for the program.
    explicit SingleInstance(QString socketPath, QObject* parent = nullptr);
    ~SingleInstance() override;

    static QString defaultSocketPath();

    enum class Outcome {
        forwarded, // a running instance took the request
        primary,   // none runs: this process listens now and handles the request itself
        failed,    // a running instance did not take it, or the socket could not be made
    };

    // Waits at most a few seconds; on failure errorMessage() says why in one sentence.
    Outcome start(const LaunchRequest& request);
    QString errorMessage() const { return m_error; }

    // Encoding of one request on the socket; decode answers nothing for anything malformed.
    static QByteArray encode(const LaunchRequest& request);
    static std::optional<LaunchRequest> decode(const QByteArray& message);

signals:
    // A later launch's request, on the GUI thread.
    void requestReceived(const quorvelle::LaunchRequest& request);

private:
    bool forward(const LaunchRequest& request, bool& refused);
    void accept();
    void read(QLocalSocket* socket);

    QString m_socketPath;
    QString m_error;
    QLocalServer* m_server = nullptr;
};

} // namespace quorvelle
