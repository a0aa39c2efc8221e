#include "execution/process/ChildSpawn.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quorvelle {
namespace {

// posix_spawn cannot ask for the parent-death signal, so the child is made as posix_spawn makes it:
// clone with a shared address space, the caller suspended until the child has run the program or
// given up. Until then the child must only make system calls, and writes nothing of ours but `failure`.
struct ChildContext {
    const ChildSetup* setup = nullptr;
    pid_t parent = 0;
    int failure = 0; // the errno of the step that failed; seen by the caller once the child has ended
};

[[noreturn]] void giveUp(ChildContext& context) {
    context.failure = errno != 0 ? errno : EINVAL;
    ::_exit(127);
}

int runChild(void* argument) {
    ChildContext& context = *static_cast<ChildContext*>(argument);
    const ChildSetup& setup = *context.setup;

    // The handlers belong to this program, whose memory the child still shares: none may run here.
    // (Setting SIGKILL, SIGSTOP and the C library's own signals fails harmlessly.)
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal)
        ::sigaction(signal, &standard, nullptr);

    if (::setpgid(0, 0) != 0 || ::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0)
        giveUp(context);
    // Ended between the clone and the request: no signal will come, so the child stops itself.
    if (::getppid() != context.parent)
        ::_exit(127);

    // Every source is first moved above the three standard numbers, so none is overwritten by
    // another's dup2 when the caller runs with one of them closed.
    const int input = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (input < 0)
        giveUp(context);
    const int sources[] = {::fcntl(input, F_DUPFD_CLOEXEC, 3),
                           ::fcntl(setup.standardOutput, F_DUPFD_CLOEXEC, 3),
                           ::fcntl(setup.standardError, F_DUPFD_CLOEXEC, 3)};
    for (int target = 0; target < 3; ++target)
        if (sources[target] < 0 || ::dup2(sources[target], target) != target)
            giveUp(context);
    // Descriptors other libraries opened without close-on-exec must not reach the tool either.
    if (::close_range(3, ~0U, 0) != 0)
        for (int fd = 3; fd < 4096; ++fd)
            ::close(fd);

    if (setup.directory && ::chdir(setup.directory) != 0)
        giveUp(context);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execve(setup.executable, setup.arguments, setup.environment);
    giveUp(context);
}

} // namespace

std::expected<pid_t, int> spawnChild(const ChildSetup& setup) {
    ChildContext context{&setup, ::getpid(), 0};
    // The child only makes system calls on this stack before the program replaces it.
    constexpr std::size_t stackSize = 64 * 1024;
    const auto stack = std::make_unique<char[]>(stackSize);

    // Blocked around the clone, so no handler of ours runs in the child before it resets them.
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &previous);
    const pid_t pid = ::clone(runChild, stack.get() + stackSize, CLONE_VM | CLONE_VFORK | SIGCHLD, &context);
    const int cloneError = errno;
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);

    if (pid < 0)
        return std::unexpected(cloneError);
    if (context.failure != 0) {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        return std::unexpected(context.failure);
    }
    return pid;
}

} // namespace quorvelle
