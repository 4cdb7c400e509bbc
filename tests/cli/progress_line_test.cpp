// The progress line: drawn on a terminal, never into a file or pipe; --quiet silences it and
// the summary line.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>

#include "cli_runner.h"
#include "mmp/bmp_writer.h"
#include "support/test_support.h"

namespace texorel::test {
namespace {

// Runs the command line with standard output and standard error on a new terminal; what the
// terminal received (its line discipline turns "\n" into "\r\n").
std::string RunOnTerminal(const std::vector<std::string>& arguments, int& status) {
    std::vector<std::string> words{TEXOREL_CLI_PATH};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    int master = -1;
    const pid_t child = forkpty(&master, nullptr, nullptr, nullptr);
    if (child < 0) return "forkpty failed";
    if (child == 0) {
        execv(argv[0], argv.data());
        _exit(127);
    }
    std::string received;
    const auto deadline = std::chrono::steady_clock::now() + kCliTimeLimit;
    for (;;) {
        pollfd ready{master, POLLIN, 0};
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            break;
        }
        if (::poll(&ready, 1, 100) <= 0) continue;
        char buffer[4096];
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0) break;  // EIO once the child has closed the terminal
        received.append(buffer, static_cast<std::size_t>(n));
    }
    int wait = 0;
    waitpid(child, &wait, 0);
    ::close(master);
    status = WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
    return received;
}

class CliProgress : public ::testing::Test {
  protected:
    TempDir dir;
    const std::string mmp = dir.File("pack.mmp"), other = dir.File("other.mmp");
    void SetUp() override {
        for (const char* name : {"a.bmp", "b.bmp", "c.bmp"})
            ASSERT_EQ(WriteBmp(PatternImage(24, 4, 4), dir.File(name)), 0);
        WriteBytes(other, MmpBytes({}));
    }
    std::vector<std::string> Add() const {
        return {"add", mmp, dir.File("a.bmp"), dir.File("b.bmp"), dir.File("c.bmp")};
    }
};

TEST_F(CliProgress, NoneWhenStandardErrorIsNoTerminal) {
    const std::vector<std::vector<std::string>> commands = {
        Add(),
        {"extract", mmp, "-o", dir.path()},
        {"verify", mmp, other},
        {"copy", mmp, "a", "--to", other},
        {"move", mmp, "b", "--to", other},
    };
    for (const std::vector<std::string>& command : commands) {
        const CliRun run = RunCli(command);
        EXPECT_EQ(run.status, 0) << command[0] << ": " << run.err;
        EXPECT_EQ(run.err, "") << command[0];
        EXPECT_EQ(run.out.find('\r'), std::string::npos) << command[0];
    }
}

TEST_F(CliProgress, QuietLeavesOutTheSummary) {
    std::vector<std::string> add = Add();
    add.push_back("--quiet");
    const CliRun run = RunCli(add);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out + run.err, "");
    const CliRun extract = RunCli({"extract", mmp, "-o", dir.path(), "--quiet"});
    EXPECT_EQ(extract.status, 0) << extract.err;
    EXPECT_EQ(extract.out + extract.err, "");
}

TEST_F(CliProgress, OnATerminalTheLineIsRedrawnInPlaceAndClearedBeforeTheSummary) {
    int status = -1;
    const std::string shown = RunOnTerminal(Add(), status);
    EXPECT_EQ(status, 0) << shown;
    const std::size_t progress = shown.find("\r3 of 3 images, ");
    ASSERT_NE(progress, std::string::npos) << shown;
    EXPECT_NE(shown.find(" images/s", progress), std::string::npos) << shown;
    const std::size_t summary = shown.find("\r\033[K3 of 3 images packed, 0 images renamed\r\n");
    EXPECT_NE(summary, std::string::npos) << shown;
    EXPECT_GT(summary, progress);

    const std::string quiet = RunOnTerminal({"verify", mmp, other, "--quiet"}, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(quiet, "");
    const std::string verify = RunOnTerminal({"verify", mmp, other}, status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(verify.find("\r2 of 2 files, "), std::string::npos) << verify;
    EXPECT_TRUE(verify.ends_with("\r\033[K")) << verify;
}

}  // namespace
}  // namespace texorel::test
