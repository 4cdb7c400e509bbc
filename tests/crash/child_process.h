// Runs one texorel-cli process for the crash harness: with extra environment, standard error
// caught in a file, a hard time limit, and optionally a SIGKILL after a delay.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace crash {

struct ChildResult {
    bool started = false;
    bool exited = false;  // ended by exit(); otherwise by a signal or not started
    int exitCode = -1;
    int signal = 0;
    bool timedOut = false;    // killed by the time limit
    bool killedByUs = false;  // the planned SIGKILL reached it while it ran
    double seconds = 0;
    std::string standardError;
};

struct ChildLaunch {
    std::vector<std::string> argv;
    std::vector<std::pair<std::string, std::string>> environment;  // added or replaced
    std::string errorFile;  // where standard error goes (read back into the result)
    double timeLimit = 60;
    std::optional<double> killAfter;  // seconds after the start
};

// A started child; Wait() ends it when the time limit passes.
class Child {
  public:
    explicit Child(const ChildLaunch& launch);
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ChildResult Wait();

  private:
    ChildLaunch launch_;
    int pid_ = -1;
    int pidfd_ = -1;
    double startedAt_ = 0;
};

ChildResult RunChild(const ChildLaunch& launch);

double Now();

// Set by the harness's SIGINT and SIGTERM handler: every wait ends its child at once.
void RequestStop();
bool StopRequested();

}  // namespace crash
