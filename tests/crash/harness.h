// What the three tests of the crash harness share: the options, the recorded before and after
// states of an operation, the pool of workers that runs trials, and the rows of the report.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "child_process.h"
#include "file_state.h"
#include "scenarios.h"

namespace crash {

struct Options {
    std::string cli;   // texorel-cli
    std::string shim;  // the fault-injection library
    std::string work;  // the harness's own folder, removed at the end unless `keep`
    bool keep = false;
    bool kill = true, io = true, concurrency = true;
    int runs = 200;   // kill -9 trials per operation
    int pairs = 200;  // concurrent pairs per kind
    Sizes killSizes{64ull << 20, 100, 256};
    Sizes ioSizes{8ull << 20, 40, 64};
    Sizes pairSizes{4ull << 20, 300, 256};
    int jobs = 4;
    std::uint64_t seed = 1;
    double timeLimit = 60;  // seconds for every child
    int examples = 3;       // damaged trials described per row
};

// One line of a report table: trials and how they ended.
struct Row {
    std::string name;
    long trials = 0;
    std::map<std::string, long> counts;  // by column
    std::vector<std::string> examples;   // of failed trials
    std::string note;
    long lossTrials = 0;      // failed trials that left images unreachable
    long leftoverTrials = 0;  // trials that left other files beside the containers
    std::string leftoverExample;
    std::uint64_t lostImages = 0, lostBytes = 0;
    std::mutex lock;

    void Count(const std::string& column, const std::string& example, int maxExamples);
    // Notes the files other than the containers that a trial left in their folder.
    void NoteLeftovers(const std::string& folder, const std::vector<std::string>& containers);
    // Counts a failed trial under `column`, with what its damage left unreachable.
    void CountDamage(const std::string& column, const std::string& what, const Damage& damage,
                     int maxExamples);
};

// An operation with its containers recorded before and after a complete run.
struct Prepared {
    Operation operation;
    std::string before, after;      // folders
    long calls = 0, dataCalls = 0;  // counted by the shim in a complete run
    double seconds = 0;             // of a complete run without the shim
};

// Records the states of `operation`: runs it to completion twice (once counting its calls) and
// checks that both runs leave the same bytes. Throws with the reason when it cannot.
Prepared Prepare(const Operation& operation, const std::string& masters, const std::string& folder,
                 const Options& options);

// Runs `trials` calls of `trial(index, worker folder)` on `jobs` threads; stops early when the
// harness is asked to stop.
void RunTrials(long trials, int jobs, const std::string& work,
               const std::function<void(long, const std::string&)>& trial);

// Opens every container for reading with `texorel-cli list`, which rolls back what a crash left.
void Recover(const Options& options, const std::string& folder,
             const std::vector<std::string>& containers, const std::string& errorFile);

// The environment that loads the shim with a fault plan.
std::vector<std::pair<std::string, std::string>> ShimEnvironment(const Options& options,
                                                                 const std::string& plan,
                                                                 const std::string& folder,
                                                                 const std::string& log);

// Prints a table; `columns` are the row counts shown after "trials".
void PrintTable(const std::string& title, const std::vector<std::string>& columns,
                std::deque<Row>& rows);

// Whether `text` holds `word` (lower case) in any letter case.
bool HoldsWord(const std::string& text, const std::string& word);

// The acceptable ends of an edit of the crash and I/O-error tests: every container as before,
// every one as after, and for a move its images in both (source before, destination after).
std::vector<Outcome> EditOutcomes(const Operation& operation);

// The tests; each returns the number of failed trials.
long RunKillTest(const Options& options);
long RunIoTest(const Options& options);
long RunConcurrencyTest(const Options& options);

std::string DescribeExit(const ChildResult& result);

}  // namespace crash
