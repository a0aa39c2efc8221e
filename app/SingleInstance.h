#pragma once

#include "app/CommandLine.h"

#include <QObject>
#include <QString>
#include <chrono>
#include <functional>

class QLocalServer;
class QLocalSocket;
class QLockFile;

namespace quorvelle {

// One running program per user: a later launch hands its request to the running one over a local
// socket in the user's private runtime folder and ends. Only connections from the same user are
// read, and a message is bounded in size and must hold absolute paths.
class SingleInstance final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SingleInstance)

public:
    // socketPath: where the socket lives; defaultSocketPath() for the program. answerWait: how long a
    // later launch waits for the running instance to take its request once it is delivered.
    explicit SingleInstance(QString socketPath, QObject* parent = nullptr,
                            std::chrono::milliseconds answerWait = std::chrono::seconds(30));
    ~SingleInstance() override;

    static QString defaultSocketPath();

    enum class Outcome {
        forwarded, // a running instance took the request
        primary,   // none runs: this process listens now and handles the request itself
        failed,    // a running instance did not take it, or the socket could not be made
    };

    // Waits a few seconds to reach a running instance, then up to answerWait for its answer; on
    // failure errorMessage() says why in one sentence.
    Outcome start(const LaunchRequest& request);
    QString errorMessage() const { return m_error; }

    // Encoding of one request on the socket; decode answers nothing for anything malformed.
    static QByteArray encode(const LaunchRequest& request);
    static std::optional<LaunchRequest> decode(const QByteArray& message);

    // Takes a later launch's request on the GUI thread and answers whether its files were taken; one
    // refused (during a run) makes that launch fail with the refusal's sentence. Without a taker every
    // request is taken.
    void setTaker(std::function<bool(const LaunchRequest&)> taker) { m_taker = std::move(taker); }

    // What a later launch whose files were refused says.
    static QString refusalMessage();

signals:
    // A later launch's request, on the GUI thread, once it is answered.
    void requestReceived(const quorvelle::LaunchRequest& request);

private:
    enum class Forwarding { noInstance, taken, refused, declined, unanswered };
    Forwarding forward(const LaunchRequest& request, QLockFile& lock);
    void accept();
    void read(QLocalSocket* socket);

    QString m_socketPath;
    std::chrono::milliseconds m_answerWait;
    QString m_error;
    QLocalServer* m_server = nullptr;
    std::function<bool(const LaunchRequest&)> m_taker;
};

} // namespace quorvelle
