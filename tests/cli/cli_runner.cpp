/*
 * Starts the program at TEXOREL_CLI_PATH as a child process, collects its exit status and output
 * in a CliRun, and checks such results for the tests. RunCli sends the streams through files in a
 * temporary folder and reads them back once the child has ended; RunCliOnTerminal reads from a
 * pseudo-terminal while the child runs. Both build the argument array with Argv and kill a child
 * that outlives kCliTimeLimit. FailsWith and IsUsageError run nothing: they judge a finished
 * CliRun and put Describe's text into the failure message.
 */
#include "cli_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <regex>
#include <stdexcept>
#include <thread>

#include "support/test_support.h"

extern char** environ;

namespace texorel::test {
namespace {

std::string ReadText(const std::string& path) {
    const Bytes bytes = ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

std::string Lower(std::string text) {
    // The lambda takes an unsigned char because tolower is undefined for negative values, which a
    // plain char may hold for bytes from 0x80 up.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string Describe(const CliRun& run) {
    if (run.timedOut) return "killed after hanging, stderr [" + run.err + "]";
    return "status " + std::to_string(run.status) + ", stdout [" + run.out + "], stderr [" +
           run.err + "]";
}

// The program and its arguments, as execv and posix_spawn take them; `words` owns the strings.
std::vector<char*> Argv(std::vector<std::string>& words,
                        const std::vector<std::string>& arguments) {
    // All strings are in place before the first pointer is taken: a later insertion could move
    // them and leave argv dangling. For the same reason the caller must keep `words` unchanged
    // until the child has started.
    words = {TEXOREL_CLI_PATH};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    return argv;
}

}  // namespace

CliRun RunCli(const std::vector<std::string>& arguments, const std::string& folder,
              const std::string& input) {
    // Output goes to files rather than pipes, so a long output can never stall the child.
    TempDir capture;
    const std::string outPath = capture.File("out");
    const std::string errPath = capture.File("err");
    const std::string inPath = input.empty() ? "/dev/null" : capture.File("in");
    if (!input.empty()) WriteBytes(inPath, Bytes(input.begin(), input.end()));

    std::vector<std::string> words;
    std::vector<char*> argv = Argv(words, arguments);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The file actions run in the child in the order they are added, so the three opens come
    // before the change of folder and do not depend on `folder`.
    posix_spawn_file_actions_addopen(&actions, 0, inPath.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number instead of setting errno, so any nonzero value means
    // failure.
    if (spawned != 0) throw std::runtime_error("cannot start " TEXOREL_CLI_PATH);

    // A child that hangs (on a FIFO, say) is killed, so the test fails instead of hanging.
    const auto deadline = std::chrono::steady_clock::now() + kCliTimeLimit;
    int wait = 0;
    bool timedOut = false;
    for (;;) {
        // WNOHANG makes waitpid return 0 while the child still runs. After a kill the loop goes on
        // until the child is reaped, so no zombie stays behind and the output files are read only
        // when nobody writes to them.
        const pid_t done = waitpid(child, &wait, WNOHANG);
        if (done == child || (done < 0 && errno != EINTR)) break;
        if (!timedOut && std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            timedOut = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    CliRun run;
    run.status = WIFEXITED(wait) && !timedOut ? WEXITSTATUS(wait) : -1;
    run.timedOut = timedOut;
    run.out = ReadText(outPath);
    run.err = ReadText(errPath);
    return run;
}

CliRun RunCliOnTerminal(const std::vector<std::string>& arguments) {
    std::vector<std::string> words;
    std::vector<char*> argv = Argv(words, arguments);
    int master = -1;
    // forkpty returns twice: in the child with 0 and all three standard streams on the new
    // terminal, in the parent with the child's id and the master end.
    const pid_t child = forkpty(&master, nullptr, nullptr, nullptr);
    if (child < 0) throw std::runtime_error("cannot open a terminal for " TEXOREL_CLI_PATH);
    if (child == 0) {
        execv(argv[0], argv.data());
        // Reached only if execv fails. _exit skips the exit handlers and stream buffers copied
        // from the test process, which exit would run a second time.
        _exit(127);
    }
    CliRun run;
    const auto deadline = std::chrono::steady_clock::now() + kCliTimeLimit;
    for (;;) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            run.timedOut = true;
            break;
        }
        pollfd ready{master, POLLIN, 0};
        // The wait is cut into steps of 100 ms so that the deadline is checked even when the child
        // prints nothing.
        if (::poll(&ready, 1, 100) <= 0) continue;
        char buffer[4096];
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0) break;  // EIO once the child has closed the terminal
        run.out.append(buffer, static_cast<std::size_t>(n));
    }
    int wait = 0;
    waitpid(child, &wait, 0);
    ::close(master);
    run.status = WIFEXITED(wait) && !run.timedOut ? WEXITSTATUS(wait) : -1;
    return run;
}

::testing::AssertionResult FailsWith(const CliRun& run, const std::string& file,
                                     const std::string& words) {
    if (run.status != 1) return ::testing::AssertionFailure() << "not status 1: " << Describe(run);
    if (!run.out.empty())
        return ::testing::AssertionFailure() << "output on stdout: " << Describe(run);
    if (run.err.find(file) == std::string::npos)
        return ::testing::AssertionFailure() << "does not name " << file << ": " << Describe(run);
    if (Lower(run.err).find(Lower(words)) == std::string::npos)
        return ::testing::AssertionFailure() << "does not say '" << words << "': " << Describe(run);
    // Paths may hold "-1"; what remains must not.
    std::string text = run.err;
    // `file` must not be empty, because an empty string is found at every pass and the loop would
    // not end.
    for (std::size_t at; (at = text.find(file)) != std::string::npos;)
        text.erase(at, file.size());
    // A hyphen and digit count only at the start or after something other than a letter, digit or
    // underscore: "error -5" and "(-5)" match, "utf-8" does not.
    static const std::regex code(R"((^|[^A-Za-z0-9_])-[0-9])");
    if (std::regex_search(text, code))
        return ::testing::AssertionFailure() << "shows a bare code: " << Describe(run);
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult IsUsageError(const CliRun& run) {
    if (run.status != 2) return ::testing::AssertionFailure() << "not status 2: " << Describe(run);
    if (!run.out.empty())
        return ::testing::AssertionFailure() << "output on stdout: " << Describe(run);
    if (run.err.find("texorel-cli") == std::string::npos ||
        run.err.find("--help") == std::string::npos)
        return ::testing::AssertionFailure() << "no usage message on stderr: " << Describe(run);
    return ::testing::AssertionSuccess();
}

}  // namespace texorel::test
