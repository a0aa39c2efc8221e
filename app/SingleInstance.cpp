#include "app/SingleInstance.h"

#include "core/services/TemporaryFolder.h"
#include "core/text/PathNames.h"
#include "state/AppState.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QTimer>
#include <QtEndian>
#include <algorithm>
#include <sys/socket.h>
#include <unistd.h>

namespace quorvelle {
namespace {

constexpr int connectTimeoutMs = 1000;
constexpr int answerTimeoutMs = 5000;
constexpr int readTimeoutMs = 5000;
constexpr quint32 maximumMessageBytes = 8u * 1024u * 1024u;
constexpr char acknowledgement = '1';
constexpr char declinedFiles = '2';
constexpr qsizetype maximumStartupIdLength = 1024;

// A startup notification id or activation token: printable ASCII, as launchers make them.
bool isStartupText(const QString& text) {
    return text.size() <= maximumStartupIdLength && std::all_of(text.begin(), text.end(), [](QChar c) {
               return c.unicode() > 0x20 && c.unicode() < 0x7f;
           });
}

// True when the peer of a connected local socket runs as this user.
bool peerIsThisUser(QLocalSocket& socket) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (getsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials,
                   &length) != 0)
        return false;
    return credentials.uid == getuid();
}

} // namespace

SingleInstance::SingleInstance(QString socketPath, QObject* parent, std::chrono::milliseconds answerWait)
    : QObject(parent), m_socketPath(std::move(socketPath)), m_answerWait(answerWait) {
    qRegisterMetaType<LaunchRequest>();
}

SingleInstance::~SingleInstance() {
    if (m_server)
        m_server->close();
}

QString SingleInstance::defaultSocketPath() {
    // The runtime folder is the user's own (mode 0700); without one, a name with the user id in
    // the temporary folder, still made accessible to the user only.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty())
        return runtime + QStringLiteral("/quorvelle.socket");
    return QFile::decodeName(TemporaryFolder::current().path.c_str()) +
           QStringLiteral("/quorvelle-%1.socket").arg(getuid());
}

QString SingleInstance::refusalMessage() {
    return AppState::refusedFilesMessage();
}

QByteArray SingleInstance::encode(const LaunchRequest& request) {
    QJsonObject object;
    object.insert(QStringLiteral("kind"), request.kind == LaunchRequest::Kind::service
                                              ? QStringLiteral("service")
                                              : QStringLiteral("open"));
    // Each path as Base64 of its bytes: JSON text could not carry a name that is not UTF-8.
    QJsonArray paths;
    for (const QString& path : request.paths)
        paths.append(
            QString::fromLatin1(QByteArray::fromStdString(pathFromKeyText(path).native()).toBase64()));
    object.insert(QStringLiteral("paths"), paths);
    if (!request.startupId.isEmpty())
        object.insert(QStringLiteral("startupId"), request.startupId);
    if (!request.activationToken.isEmpty())
        object.insert(QStringLiteral("activationToken"), request.activationToken);
    const QByteArray body = QJsonDocument(object).toJson(QJsonDocument::Compact);
    QByteArray message(4, '\0');
    qToBigEndian<quint32>(static_cast<quint32>(body.size()), message.data());
    return message + body;
}

std::optional<LaunchRequest> SingleInstance::decode(const QByteArray& body) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    LaunchRequest request;
    const QString kind = object.value(QStringLiteral("kind")).toString();
    if (kind == QLatin1String("service"))
        request.kind = LaunchRequest::Kind::service;
    else if (kind != QLatin1String("open"))
        return std::nullopt;
    for (const auto& [name, field] :
         {std::pair{QStringLiteral("startupId"), &request.startupId},
          std::pair{QStringLiteral("activationToken"), &request.activationToken}}) {
        const QJsonValue value = object.value(name);
        if (value.isUndefined())
            continue;
        if (!value.isString() || !isStartupText(value.toString()))
            return std::nullopt;
        *field = value.toString();
    }
    const QJsonValue paths = object.value(QStringLiteral("paths"));
    if (!paths.isArray())
        return std::nullopt;
    for (const QJsonValue& value : paths.toArray()) {
        if (!value.isString())
            return std::nullopt;
        const auto decoded = QByteArray::fromBase64Encoding(value.toString().toLatin1(),
                                                            QByteArray::AbortOnBase64DecodingErrors);
        const QByteArray& bytes = decoded.decoded;
        if (!decoded || !bytes.startsWith('/') || bytes.contains('\0'))
            return std::nullopt;
        request.paths << QDir::cleanPath(keyText(std::filesystem::path(bytes.toStdString())));
    }
    return request;
}

SingleInstance::Outcome SingleInstance::start(const LaunchRequest& request) {
    // The lock makes "is one running? if not, listen" one step, so two launches at the same moment
    // cannot both listen, nor remove each other's socket.
    QLockFile lock(m_socketPath + QStringLiteral(".lock"));
    lock.setStaleLockTime(10000);
    if (!lock.tryLock(answerTimeoutMs)) {
        m_error = QStringLiteral("Another Quorvelle is starting and did not finish in time.");
        return Outcome::failed;
    }
    switch (forward(request, lock)) {
    case Forwarding::taken:
        return Outcome::forwarded;
    case Forwarding::refused:
        m_error = QStringLiteral("Quorvelle is already running but did not take the files.");
        return Outcome::failed;
    case Forwarding::declined:
        m_error = refusalMessage();
        return Outcome::failed;
    case Forwarding::unanswered:
        // The request is with the instance, which may be busy or frozen and take it when it wakes.
        m_error = QStringLiteral("Quorvelle didn't answer in time; the files may still be added.");
        return Outcome::failed;
    case Forwarding::noInstance:
        break;
    }
    // Nothing answers at the socket: whatever is left there is from a program that ended.
    QLocalServer::removeServer(m_socketPath);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_socketPath)) {
        m_error =
            QStringLiteral("Quorvelle could not listen for later launches: %1").arg(m_server->errorString());
        delete m_server;
        m_server = nullptr;
        return Outcome::failed;
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::accept);
    return Outcome::primary;
}

SingleInstance::Forwarding SingleInstance::forward(const LaunchRequest& request, QLockFile& lock) {
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(connectTimeoutMs))
        return Forwarding::noInstance;
    // From here on an instance is there: this launch will not listen, so later ones need not wait
    // for it, and a missing answer is the instance's failure, not a reason to start.
    lock.unlock();
    socket.write(encode(request));
    if (!socket.waitForBytesWritten(answerTimeoutMs))
        return Forwarding::refused;
    // Delivered: an instance that is busy or was stopped answers once it runs again.
    QDeadlineTimer deadline(m_answerWait);
    while (socket.bytesAvailable() < 1) {
        if (socket.state() != QLocalSocket::ConnectedState)
            return Forwarding::refused;
        if (deadline.hasExpired())
            return Forwarding::unanswered;
        socket.waitForReadyRead(static_cast<int>(std::max<qint64>(deadline.remainingTime(), 1)));
    }
    const QByteArray answer = socket.read(1);
    socket.disconnectFromServer();
    if (answer == QByteArray(1, declinedFiles))
        return Forwarding::declined;
    return answer == QByteArray(1, acknowledgement) ? Forwarding::taken : Forwarding::refused;
}

void SingleInstance::accept() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        if (!peerIsThisUser(*socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // A client that stops sending halfway is dropped.
        auto* timer = new QTimer(socket);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, socket, [socket] { socket->abort(); });
        timer->start(readTimeoutMs);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        read(socket);
    }
}

void SingleInstance::read(QLocalSocket* socket) {
    if (socket->bytesAvailable() < 4)
        return;
    const QByteArray header = socket->peek(4);
    const quint32 length = qFromBigEndian<quint32>(header.constData());
    if (length > maximumMessageBytes) {
        socket->abort();
        return;
    }
    if (socket->bytesAvailable() < 4 + static_cast<qint64>(length))
        return;
    socket->read(4);
    const std::optional<LaunchRequest> request = decode(socket->read(length));
    if (!request) {
        socket->abort();
        return;
    }
    const bool taken = !m_taker || m_taker(*request);
    socket->write(QByteArray(1, taken ? acknowledgement : declinedFiles));
    socket->flush();
    socket->disconnectFromServer();
    emit requestReceived(*request);
}

} // namespace quorvelle
