#include "execution/process/ProcessRunner.h"

#include "core/text/PathNames.h"
#include "execution/process/ChildSpawn.h"

#include <QFile>
#include <QFileInfo>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace quorvelle {
namespace {

using Clock = std::chrono::steady_clock;

QString errnoText(int error) {
    const char* text = strerrordesc_np(error);
    return text ? QString::fromUtf8(text) : QString("Error %1").arg(error);
}

// Owns one file descriptor.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : m_fd(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    Descriptor(Descriptor&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        if (this != &other) {
            reset();
            m_fd = std::exchange(other.m_fd, -1);
        }
        return *this;
    }
    ~Descriptor() { reset(); }
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    void reset() {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd = -1;
};

struct Pipe {
    Descriptor readEnd;
    Descriptor writeEnd;
};

std::optional<Pipe> makePipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return std::nullopt;
    Pipe pipe{Descriptor(fds[0]), Descriptor(fds[1])};
    // Only our end is non-blocking: the flag lives on the open file description, and the child's
    // end must stay blocking.
    ::fcntl(pipe.readEnd.get(), F_SETFL, ::fcntl(pipe.readEnd.get(), F_GETFL) | O_NONBLOCK);
    return pipe;
}

// Length of an incomplete UTF-8 sequence at the end of the bytes (0 when the end is complete).
qsizetype incompleteUtf8Tail(const QByteArray& bytes) {
    const qsizetype size = bytes.size();
    for (qsizetype back = 1; back <= 3 && back <= size; ++back) {
        const auto byte = static_cast<unsigned char>(bytes[size - back]);
        if ((byte & 0xC0) == 0x80)
            continue; // continuation byte: keep looking for the lead
        const qsizetype expected = (byte & 0xE0) == 0xC0   ? 2
                                   : (byte & 0xF0) == 0xE0 ? 3
                                   : (byte & 0xF8) == 0xF0 ? 4
                                                           : 1;
        return back < expected ? back : 0;
    }
    return 0;
}

// What the result keeps of one stream: everything, or within a bound its head and its tail, so that a
// tool that floods its output costs no more memory than one that writes a line.
class KeptOutput {
public:
    explicit KeptOutput(std::optional<qsizetype> bound)
        : m_half(bound ? std::max<qsizetype>(1, *bound / 2) : 0) {}

    void append(const QByteArray& chunk) {
        if (m_half == 0 || m_head.size() + chunk.size() <= m_half) {
            m_head += chunk;
            return;
        }
        const qsizetype intoHead = std::max<qsizetype>(0, m_half - m_head.size());
        m_head += chunk.first(intoHead);
        m_tail += chunk.sliced(intoHead);
        m_seen += chunk.size() - intoHead;
        // Trimmed only once it is twice its size, so each byte is moved a bounded number of times.
        if (m_tail.size() > 2 * m_half)
            m_tail.remove(0, m_tail.size() - m_half);
    }

    QByteArray take() {
        if (m_tail.size() > m_half)
            m_tail.remove(0, m_tail.size() - m_half);
        if (m_seen > m_tail.size())
            return m_head + "\n…\n" + m_tail;
        return m_head + m_tail;
    }

private:
    qsizetype m_half; // 0: no bound
    QByteArray m_head;
    QByteArray m_tail;
    qsizetype m_seen = 0; // bytes that came after the head
};

// One output pipe being read: the bytes kept for the result and the text handed to the handler.
struct StreamReader {
    OutputStream stream;
    Descriptor fd;
    KeptOutput kept;
    QByteArray undecoded; // the start of a UTF-8 sequence whose rest has not arrived yet

    bool open() const { return fd.valid(); }

    void deliver(const QByteArray& chunk, const OutputHandler& handler, bool atEnd) {
        if (!handler)
            return;
        QByteArray text = undecoded + chunk;
        const qsizetype tail = atEnd ? 0 : incompleteUtf8Tail(text);
        undecoded = text.right(tail);
        text.chop(tail);
        if (!text.isEmpty())
            handler(stream, QString::fromUtf8(text));
    }

    // Reads what the pipe holds now; closes the stream at end of file or on a read error.
    void readAvailable(const OutputHandler& handler) {
        std::array<char, 65536> buffer;
        while (open()) {
            const ssize_t count = ::read(fd.get(), buffer.data(), buffer.size());
            if (count > 0) {
                const QByteArray chunk(buffer.data(), count);
                kept.append(chunk);
                deliver(chunk, handler, false);
                continue;
            }
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return;
            finish(handler);
        }
    }

    void finish(const OutputHandler& handler) {
        fd.reset();
        if (!undecoded.isEmpty())
            deliver({}, handler, true);
    }
};

std::vector<QByteArray> encodedArgv(const ToolInvocation& invocation) {
    std::vector<QByteArray> argv;
    argv.push_back(QFile::encodeName(invocation.executableURL));
    // A path's bytes survive as keyText keeps them, so a name that is not UTF-8 reaches the tool.
    for (const QString& argument : invocation.arguments)
        argv.push_back(QByteArray::fromStdString(pathFromKeyText(argument).native()));
    return argv;
}

std::vector<QByteArray> encodedEnvironment(const ToolInvocation& invocation) {
    std::vector<QByteArray> environment;
    for (const auto& [name, value] : invocation.environment)
        environment.push_back(QFile::encodeName(name) + '=' + QFile::encodeName(value));
    return environment;
}

std::vector<char*> pointers(std::vector<QByteArray>& strings) {
    std::vector<char*> result;
    for (QByteArray& string : strings)
        result.push_back(string.data());
    result.push_back(nullptr);
    return result;
}

} // namespace

std::expected<ProcessResult, ProcessRunnerError>
ProcessRunner::run(const ToolInvocation& invocation, std::stop_token stopToken, OutputHandler outputHandler) {
    const QString fileName = QFileInfo(invocation.executableURL).fileName();
    const QByteArray executable = QFile::encodeName(invocation.executableURL);
    struct stat info {};
    if (::stat(executable.constData(), &info) != 0)
        return std::unexpected(ProcessRunnerError{ProcessRunnerError::Kind::executableNotFound, fileName});
    if (!S_ISREG(info.st_mode) || ::access(executable.constData(), X_OK) != 0)
        return std::unexpected(ProcessRunnerError{ProcessRunnerError::Kind::executableNotRunnable, fileName});

    const auto start = Clock::now();
    const auto launchFailed = [](int error) {
        return std::unexpected(
            ProcessRunnerError{ProcessRunnerError::Kind::launchFailed, errnoText(error), error});
    };

    auto outPipe = makePipe();
    auto errPipe = makePipe();
    Descriptor wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!outPipe || !errPipe || !wake.valid())
        return launchFailed(errno);

    // The stop callback only records the request and wakes the polling loop, which does the signalling.
    std::atomic<bool> stopRequested = false;
    std::stop_callback onStop(stopToken, [&] {
        stopRequested = true;
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(wake.get(), &one, sizeof one);
    });
    if (stopRequested)
        return std::unexpected(ProcessRunnerError{ProcessRunnerError::Kind::cancelled, {}});

    QByteArray directory;
    if (invocation.currentDirectoryURL)
        directory = QFile::encodeName(*invocation.currentDirectoryURL);
    auto argvStrings = encodedArgv(invocation);
    auto environmentStrings = encodedEnvironment(invocation);
    auto argv = pointers(argvStrings);
    auto environment = pointers(environmentStrings);

    // This thread waits for the child below, so the child's parent-death signal only comes when
    // this program ends before it.
    ChildSetup setup;
    setup.executable = executable.constData();
    setup.arguments = argv.data();
    setup.environment = environment.data();
    setup.standardOutput = outPipe->writeEnd.get();
    setup.standardError = errPipe->writeEnd.get();
    setup.directory = invocation.currentDirectoryURL ? directory.constData() : nullptr;
    const auto spawned = spawnChild(setup);
    if (!spawned)
        return launchFailed(spawned.error());
    const pid_t pid = *spawned;
    outPipe->writeEnd.reset();
    errPipe->writeEnd.reset();

    StreamReader out{OutputStream::standardOutput,
                     std::move(outPipe->readEnd),
                     KeptOutput(invocation.keptOutputBytes),
                     {}};
    StreamReader err{
        OutputStream::standardError, std::move(errPipe->readEnd), KeptOutput(invocation.keptOutputBytes), {}};
    // The child stays unreaped (a zombie at worst) until the end, so its pid, which is also the
    // group's id, cannot be reused while we may still signal the group.
    Descriptor exitWatch(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
    const auto childHasExited = [&] {
        siginfo_t status{};
        return ::waitid(P_PID, static_cast<id_t>(pid), &status, WEXITED | WNOHANG | WNOWAIT) == 0 &&
               status.si_pid == pid;
    };

    bool exited = false;
    bool terminating = false;
    bool killed = false;
    Clock::time_point killAt;
    for (;;) {
        if (stopRequested && !terminating) {
            terminating = true;
            ::kill(-pid, SIGTERM);
            killAt = Clock::now() + m_gracePeriod;
        }
        // A tool that ignores SIGTERM is killed after the grace period; once the child itself has
        // ended, whatever is left of its group is killed at once.
        if (terminating && !killed && (exited || Clock::now() >= killAt)) {
            ::kill(-pid, SIGKILL);
            killed = true;
        }
        if (exited && invocation.endsWithProcess && !killed) {
            ::kill(-pid, SIGKILL);
            killed = true;
        }
        if (exited && !out.open() && !err.open())
            break;
        if (exited && killed) {
            // A grandchild outside the group could hold the pipes forever: take what is there and stop.
            out.readAvailable(outputHandler);
            err.readAvailable(outputHandler);
            out.finish(outputHandler);
            err.finish(outputHandler);
            break;
        }

        std::vector<pollfd> watched;
        watched.push_back({wake.get(), POLLIN, 0});
        if (out.open())
            watched.push_back({out.fd.get(), POLLIN, 0});
        if (err.open())
            watched.push_back({err.fd.get(), POLLIN, 0});
        if (!exited && exitWatch.valid())
            watched.push_back({exitWatch.get(), POLLIN, 0});
        int timeout = -1;
        if (terminating && !killed)
            timeout = static_cast<int>(std::max<long>(
                0, std::chrono::ceil<std::chrono::milliseconds>(killAt - Clock::now()).count()));
        if (!exited && !exitWatch.valid())
            timeout = timeout < 0 ? 50 : std::min(timeout, 50);
        if (::poll(watched.data(), watched.size(), timeout) < 0) {
            if (errno != EINTR)
                ::usleep(10000); // only a transient shortage; never spin, never give up on the child
            continue;
        }

        for (const pollfd& entry : watched) {
            if (entry.revents == 0)
                continue;
            if (entry.fd == wake.get()) {
                std::uint64_t count = 0;
                [[maybe_unused]] const auto read = ::read(wake.get(), &count, sizeof count);
            } else if (entry.fd == out.fd.get()) {
                out.readAvailable(outputHandler);
            } else if (entry.fd == err.fd.get()) {
                err.readAvailable(outputHandler);
            } else if (entry.fd == exitWatch.get()) {
                exited = true;
            }
        }
        if (!exited && !exitWatch.valid())
            exited = childHasExited();
    }

    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }

    ProcessResult result;
    if (WIFEXITED(status)) {
        result.terminationReason = ProcessTermination::exited;
        result.terminationStatus = WEXITSTATUS(status);
    } else {
        result.terminationReason = ProcessTermination::uncaughtSignal;
        result.terminationStatus = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }
    result.stdoutBytes = out.kept.take();
    result.stderrBytes = err.kept.take();
    result.duration = Clock::now() - start;
    return result;
}

} // namespace quorvelle
