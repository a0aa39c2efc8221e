/*
 * Tests the socket protocol between a running instance and later launches, mostly without starting
 * a process. The first SingleInstance on a path listens and becomes primary; a later one on the
 * same path sends its request, waits for the answer and ends as forwarded or failed. Both sides
 * live in this process, so the later one runs on another thread while the test's thread serves
 * events. Other tests feed encode() and decode() directly, send raw bytes, or put a plain
 * QLocalServer in the instance's place.
 */
#include "app/SingleInstance.h"

#include "core/text/PathNames.h"
#include "support/Fixtures.h"
#include "support/TestEnvironment.h"

#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTest>
#include <QtEndian>
#include <future>
#include <gtest/gtest.h>
#include <thread>

namespace quorvelle {
namespace {

// Each call makes a new folder, so a test must keep the result to have two instances meet on one
// path.
QString socketPath() {
    return test::toQString(test::makeTempFolder()) + QStringLiteral("/instance.socket");
}

// A later launch runs in another process; here another thread, while this one serves the events.
SingleInstance::Outcome
launchFromAnotherThread(const QString& path, const LaunchRequest& request, QString* error = nullptr,
                        std::chrono::milliseconds answerWait = std::chrono::seconds(30)) {
    // start() blocks until it is answered, and the answer comes from the calling thread's event
    // loop, so it can't run on that thread. The captured references stay valid because the
    // function returns only after get().
    auto outcome = std::async(std::launch::async, [&] {
        SingleInstance later(path, nullptr, answerWait);
        const SingleInstance::Outcome result = later.start(request);
        if (error)
            *error = later.errorMessage();
        return result;
    });
    // Alternates short waits with event processing; waiting on the future alone would leave the
    // instance unable to answer.
    while (outcome.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return outcome.get();
}

TEST(SingleInstance, TheFirstLaunchListensAndLaterOnesHandTheirFilesOver) {
    const QString path = socketPath();
    SingleInstance first(path);
    ASSERT_EQ(first.start({LaunchRequest::Kind::open, {QStringLiteral("/a.jpg")}}),
              SingleInstance::Outcome::primary);
    // Attached after the first start, so it counts only what later launches hand over.
    QSignalSpy received(&first, &SingleInstance::requestReceived);

    const LaunchRequest open{LaunchRequest::Kind::open,
                             {QStringLiteral("/data/b.png"), QStringLiteral("/data/c d.pdf")}};
    const LaunchRequest service{LaunchRequest::Kind::service, {QStringLiteral("/data/e.quorvellerecipe")}};
    EXPECT_EQ(launchFromAnotherThread(path, open), SingleInstance::Outcome::forwarded);
    EXPECT_EQ(launchFromAnotherThread(path, service), SingleInstance::Outcome::forwarded);
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.count() == 2; })) << received.count();
    EXPECT_EQ(received[0][0].value<LaunchRequest>(), open);
    EXPECT_EQ(received[1][0].value<LaunchRequest>(), service);
}

// The launch's startup notification goes with its files; the running instance's answer says whether
// the files were taken, and one that refuses them (during a run) fails the later launch with the
// refusal's sentence.
TEST(SingleInstance, TheStartupNotificationCrossesAndARefusalFailsTheLaterLaunch) {
    const QString path = socketPath();
    SingleInstance first(path);
    ASSERT_EQ(first.start({}), SingleInstance::Outcome::primary);
    bool takes = true;
    std::vector<LaunchRequest> taken;
    // Records each request before answering, so a refused one is counted too: two launches give
    // two entries, though only the first is taken.
    first.setTaker([&](const LaunchRequest& request) {
        taken.push_back(request);
        return takes;
    });
    LaunchRequest open{LaunchRequest::Kind::open, {QStringLiteral("/data/b.png")}};
    open.startupId = QStringLiteral("launcher-1234-host-quorvelle-0_TIME98765");
    open.activationToken = QStringLiteral("token:abc");
    EXPECT_EQ(launchFromAnotherThread(path, open), SingleInstance::Outcome::forwarded);
    takes = false;
    QString error;
    EXPECT_EQ(launchFromAnotherThread(path, open, &error), SingleInstance::Outcome::failed);
    EXPECT_EQ(error, "Files can't be added while a run is in progress.");
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0], open);

    // An id that is not printable ASCII is not a launcher's: the message is dropped.
    for (const QString& odd :
         {QStringLiteral("with space"), QStringLiteral("new\nline"), QString(2000, u'x')}) {
        // mid(4) removes the length prefix, as decode() takes the body alone. The third id is
        // printable but 2000 characters long, so length is limited as well.
        LaunchRequest request = open;
        request.startupId = odd;
        EXPECT_FALSE(SingleInstance::decode(SingleInstance::encode(request).mid(4)).has_value())
            << odd.left(20).toStdString();
    }
}

TEST(SingleInstance, ANameThatIsNotUTF8CrossesIntact) {
    // A lone E9 or FF byte is not valid UTF-8, and an ordinary conversion to QString would replace
    // it for good. keyText() and pathFromKeyText() have to bring the same bytes back.
    const std::filesystem::path odd("/data/caf\xE9 \xFF.jpg"); // Latin-1 bytes, as old archives carry
    const LaunchRequest request{LaunchRequest::Kind::open, {keyText(odd)}};
    const QByteArray message = SingleInstance::encode(request);
    const std::optional<LaunchRequest> decoded = SingleInstance::decode(message.mid(4));
    ASSERT_TRUE(decoded.has_value());
    ASSERT_EQ(decoded->paths.size(), 1);
    EXPECT_EQ(pathFromKeyText(decoded->paths[0]), odd);
}

TEST(SingleInstance, ASocketLeftByAnEndedProgramIsTakenOver) {
    const QString path = socketPath();
    {
        // Ends with this block, so nobody listens at the path any more and the next launch must
        // become primary instead of trying to forward.
        SingleInstance ended(path);
        ASSERT_EQ(ended.start({}), SingleInstance::Outcome::primary);
    }
    SingleInstance next(path);
    EXPECT_EQ(next.start({}), SingleInstance::Outcome::primary);
}

TEST(SingleInstance, MalformedOrOversizedMessagesAreDroppedUnanswered) {
    const QString path = socketPath();
    SingleInstance first(path);
    ASSERT_EQ(first.start({}), SingleInstance::Outcome::primary);
    QSignalSpy received(&first, &SingleInstance::requestReceived);

    // Frames a body as the protocol does: four bytes of big-endian length, then the JSON.
    // "nonsense" gets the prefix 00 00 00 08.
    auto body = [](const QByteArray& json) {
        QByteArray message(4, '\0');
        qToBigEndian<quint32>(static_cast<quint32>(json.size()), message.data());
        return message + json;
    };
    // Only the prefix is sent, announcing 64 MiB that never follow, so the message has to be
    // rejected by its announced length.
    QByteArray huge(4, '\0');
    qToBigEndian<quint32>(64u * 1024u * 1024u, huge.data());
    const std::vector<std::pair<const char*, QByteArray>> cases = {
        {"not JSON", body("nonsense")},
        {"not Base64", body(R"({"kind":"open","paths":["/a.jpg"]})")},
        {"relative path", body(R"({"kind":"open","paths":["YS5qcGc="]})")},
        {"unknown kind", body(R"({"kind":"delete","paths":["/a.jpg"]})")},
        {"paths not strings", body(R"({"kind":"open","paths":[1]})")},
        {"oversized", huge},
    };
    for (const auto& [name, message] : cases) {
        SCOPED_TRACE(name);
        // The message is copied into the task. The socket is created on the thread that uses it,
        // since its blocking waits would stop the instance from serving on this one.
        auto answer = std::async(std::launch::async, [&path, message = message] {
            QLocalSocket socket;
            socket.connectToServer(path);
            // A failed connection returns text, so it can't pass for the empty result that a
            // dropped message gives.
            if (!socket.waitForConnected(2000))
                return QByteArray("no connection");
            socket.write(message);
            socket.waitForBytesWritten(2000);
            // Ends when the instance closes the connection or after two seconds; either way
            // nothing should be there to read.
            socket.waitForReadyRead(2000);
            return socket.readAll();
        });
        while (answer.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        EXPECT_EQ(answer.get(), QByteArray());
    }
    EXPECT_EQ(received.count(), 0);
    // Still serving afterwards.
    EXPECT_EQ(launchFromAnotherThread(path, {LaunchRequest::Kind::open, {QStringLiteral("/x")}}),
              SingleInstance::Outcome::forwarded);
}

// Something listens: a frozen instance that never answers, and one that closes without taking the
// request. Neither makes a second instance, and each is told as what it is.
TEST(SingleInstance, AnInstanceThatDoesNotTakeTheRequestIsAFailureNotASecondInstance) {
    const struct {
        const char* name;
        bool closes;
        QString error;
    } cases[] = {
        {"frozen", false, "Quorvelle didn't answer in time; the files may still be added."},
        {"refusing", true, "Quorvelle is already running but did not take the files."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = socketPath();
        QLocalServer listening;
        // With no handler connected, the server lets a launch connect and never replies, which is
        // the frozen case.
        ASSERT_TRUE(listening.listen(path));
        if (c.closes)
            QObject::connect(&listening, &QLocalServer::newConnection, &listening, [&listening] {
                QLocalSocket* socket = listening.nextPendingConnection();
                // Closes only once request data has arrived, so the launch sees a lost connection
                // after sending and not a failure to connect.
                QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket] { socket->abort(); });
            });
        QString error;
        // 300 milliseconds replace the default of 30 seconds, so the frozen case times out
        // quickly.
        EXPECT_EQ(launchFromAnotherThread(path, {LaunchRequest::Kind::open, {QStringLiteral("/x")}}, &error,
                                          std::chrono::milliseconds(300)),
                  SingleInstance::Outcome::failed);
        // After a timeout the files may still be taken later, while a closed connection means they
        // were not; the two sentences keep that apart.
        EXPECT_EQ(error, c.error);
    }
}

TEST(SingleInstance, TheSocketIsPrivateToTheUser) {
    const QString path = socketPath();
    SingleInstance first(path);
    ASSERT_EQ(first.start({}), SingleInstance::Outcome::primary);
    const QFileInfo info(path);
    // The mask picks the read and write bits of group and others; a single one of them set makes
    // the result nonzero and fails the test.
    EXPECT_FALSE(info.permissions() & (QFileDevice::ReadOther | QFileDevice::WriteOther |
                                       QFileDevice::ReadGroup | QFileDevice::WriteGroup));
}

} // namespace
} // namespace quorvelle
