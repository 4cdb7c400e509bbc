/*
 * Starts a program with fork and execve, waits for it under a deadline, and reports how it ended
 * along with what it wrote to standard error. The constructor launches it and notes the start
 * time; Wait() measures its deadlines from that time, kills when one passes, reaps the process and
 * reads the error file back. Waiting is done in short slices because g_stop, set through
 * RequestStop(), has to cut it short.
 */
#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <iterator>

extern char** environ;

namespace crash {
namespace {

std::atomic<bool> g_stop{false};

std::vector<std::string> MergedEnvironment(
    const std::vector<std::pair<std::string, std::string>>& extra) {
    std::vector<std::string> result;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        // The "=" is part of the comparison, so key PATH replaces PATH=/bin but leaves PATHEXT=x
        // alone.
        for (const auto& [key, value] : extra)
            replaced = replaced || entry.compare(0, key.size() + 1, key + "=") == 0;
        if (!replaced) result.push_back(entry);
    }
    for (const auto& [key, value] : extra)
        result.push_back(key + "=" + value);
    return result;
}

// Waits up to `seconds` for the child to end; true when it has (it is not reaped yet).
bool WaitEnd(int pidfd, int pid, double seconds) {
    const double until = Now() + seconds;
    while (true) {
        const double left = until - Now();
        if (left <= 0) return false;
        // Short slices, so that a stop request is seen quickly.
        const int slice = static_cast<int>(std::min(left, 0.1) * 1000) + 1;
        // A pidfd becomes readable when its process ends, so poll wakes at once. Without one,
        // waitid looks about once a millisecond, and WNOWAIT leaves the status for the waitpid in
        // Wait().
        if (pidfd >= 0) {
            pollfd p{pidfd, POLLIN, 0};
            if (::poll(&p, 1, slice) > 0) return true;
        } else {
            // With WNOHANG, waitid also returns 0 while the child still runs; si_pid, zeroed here,
            // tells the two cases apart.
            siginfo_t info{};
            if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                info.si_pid == pid)
                return true;
            ::usleep(1000);
        }
        // Tested after the wait, so a child found to have ended counts as ended even during a
        // stop.
        if (g_stop) return false;
    }
}

}  // namespace

double Now() {
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void RequestStop() {
    g_stop = true;
}

bool StopRequested() {
    return g_stop;
}

Child::Child(const ChildLaunch& launch) : launch_(launch) {
    // Everything the child needs is made before fork: between fork and exec it only calls
    // what is safe in a copy of a threaded process.
    std::vector<std::string> env = MergedEnvironment(launch.environment);
    std::vector<char*> envp, argv;
    // The pointers lead into the strings of env, which must not change or move until execve.
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = launch.argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const int err =
        ::open(launch.errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    const pid_t parent = ::getpid();
    // Taken before fork, so the deadlines include the time that fork and exec take.
    startedAt_ = Now();
    pid_ = ::fork();
    if (pid_ == 0) {
        // The child dies with the thread that started it, so nothing outlives the harness.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent died before prctl took effect, no death signal would come; a changed
        // parent pid reveals that.
        if (::getppid() != parent) ::_exit(127);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(err >= 0 ? err : null, 2);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    if (err >= 0) ::close(err);
    if (null >= 0) ::close(null);
    // When this fails, pidfd_ is -1 and WaitEnd falls back to waitid.
    if (pid_ > 0) pidfd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
}

Child::~Child() {
    if (pid_ > 0) Wait();
    if (pidfd_ >= 0) ::close(pidfd_);
}

ChildResult Child::Wait() {
    ChildResult result;
    if (pid_ <= 0) return result;
    result.started = true;
    bool ended = false;
    if (launch_.killAfter) {
        // Counted from the start, not from this call: with killAfter 0.25 and 0.1 s already gone,
        // 0.15 s remain. At zero or below the kill comes at once.
        const double delay = startedAt_ + *launch_.killAfter - Now();
        ended = delay > 0 && WaitEnd(pidfd_, pid_, delay);
        if (!ended) {
            ::kill(pid_, SIGKILL);
            result.killedByUs = true;
        }
    }
    if (!ended && !result.killedByUs) {
        ended = WaitEnd(pidfd_, pid_, std::max(0.0, startedAt_ + launch_.timeLimit - Now()));
        if (!ended) {
            ::kill(pid_, SIGKILL);
            // A stop request also makes WaitEnd return false, and that kill is not a timeout.
            result.timedOut = !g_stop;
        }
    }
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    result.seconds = Now() - startedAt_;
    // A reaped pid can be reused by the system, so neither the destructor nor a second Wait() may
    // use it again.
    pid_ = -1;
    if (WIFEXITED(status)) {
        result.exited = true;
        result.exitCode = WEXITSTATUS(status);
        // It was already done when the kill came.
        result.killedByUs = false;
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
    std::ifstream in(launch_.errorFile, std::ios::binary);
    result.standardError.assign(std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>());
    return result;
}

ChildResult RunChild(const ChildLaunch& launch) {
    Child child(launch);
    return child.Wait();
}

}  // namespace crash
