/*
 * Holds the common machinery of the crash tests. Prepare runs an operation to completion on copies
 * of the master containers and records the state that trials are measured against, together with
 * its call counts and duration. RunTrials spreads trial numbers over worker threads, which may
 * report into shared Row objects under the row's lock, and PrintTable prints those rows once the
 * workers are done. Setup problems in Prepare are thrown as runtime errors, because results based
 * on a bad reference would mean nothing.
 */
#include "harness.h"

#include "mmp_reader.h"

#include <atomic>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace crash {

void Row::Count(const std::string& column, const std::string& example, int maxExamples) {
    std::lock_guard<std::mutex> guard(lock);
    ++counts[column];
    // The limit applies to the whole row, not to a column, so the first failures to arrive fill
    // the list. The count above goes up regardless.
    if (!example.empty() && static_cast<int>(examples.size()) < maxExamples)
        examples.push_back(example);
}

void Row::NoteLeftovers(const std::string& folder, const std::vector<std::string>& containers) {
    // The folder is scanned before the lock is taken, so other workers do not wait for the disk.
    const std::vector<std::string> extra = ExtraFiles(folder, containers);
    if (extra.empty()) return;
    std::lock_guard<std::mutex> guard(lock);
    ++leftoverTrials;
    if (leftoverExample.empty()) leftoverExample = extra.front();
}

void Row::CountDamage(const std::string& column, const std::string& what, const Damage& damage,
                      int maxExamples) {
    // Count takes the same lock, and std::mutex is not recursive, so it must return before the
    // guard below is created.
    Count(column, what + ": " + damage.text, maxExamples);
    std::lock_guard<std::mutex> guard(lock);
    // The trial is already counted as failed; only trials that lost images enter the loss figures,
    // which keeps the averages in PrintTable per losing trial.
    if (damage.lostImages == 0) return;
    ++lossTrials;
    lostImages += damage.lostImages;
    lostBytes += damage.lostBytes;
}

// Only text is lowered, so word must already be lower case: "I/O Error" holds "error" but not
// "Error". The cast to unsigned char is needed because tolower is undefined for other negative
// values.
bool HoldsWord(const std::string& text, const std::string& word) {
    std::string lower = text;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower.find(word) != std::string::npos;
}

std::vector<Outcome> EditOutcomes(const Operation& operation) {
    std::vector<Outcome> outcomes = {
        {"before", std::vector<std::string>(operation.containers.size(), "before")},
        {"after", std::vector<std::string>(operation.containers.size(), "after")}};
    // A move needs exactly two containers, source first, to fit this pair. Source before and
    // destination after means the images are in both; the reverse pair is left out because they
    // would be in neither.
    if (operation.moves) outcomes.push_back({"both", {"before", "after"}});
    return outcomes;
}

std::string DescribeExit(const ChildResult& result) {
    if (!result.started) return "did not start";
    // Tested ahead of the signal, so that a child stopped for its time limit is reported as hung
    // rather than as killed by a signal.
    if (result.timedOut) return "hung (killed after the time limit)";
    if (result.exited) return "exit " + std::to_string(result.exitCode);
    return "killed by signal " + std::to_string(result.signal);
}

std::vector<std::pair<std::string, std::string>> ShimEnvironment(const Options& options,
                                                                 const std::string& plan,
                                                                 const std::string& folder,
                                                                 const std::string& log) {
    // LD_PRELOAD has the dynamic loader bring the shim into the child; the other variables hand it
    // the plan, the folder and the log path.
    return {{"LD_PRELOAD", options.shim},
            {"TEXOREL_FAULT", plan},
            {"TEXOREL_FAULT_DIR", folder},
            {"TEXOREL_FAULT_LOG", log}};
}

namespace {

// The counted calls of a shim log: all of them and the data writes.
std::pair<long, long> CountCalls(const std::string& log) {
    std::ifstream in(log);
    long all = 0, data = 0;
    std::string number, kind, name;
    // Reading stops at the first incomplete record. A log that cannot be opened yields zero calls,
    // which Prepare turns into an error.
    while (in >> number >> kind >> name) {
        ++all;
        data += kind == "d";
    }
    return {all, data};
}

ChildResult MustSucceed(const ChildLaunch& launch, const std::string& what) {
    ChildResult result = RunChild(launch);
    // A child ended by a signal fails on exited alone, so exitCode counts only after a normal
    // exit.
    if (!result.exited || result.exitCode != 0)
        throw std::runtime_error(what + ": " + DescribeExit(result) + ": " + result.standardError);
    return result;
}

}  // namespace

// The order matters: copy the masters, verify them, run once under the shim and once without, then
// compare. The masters themselves serve as the before state and are not copied for it, so they
// must stay unchanged as long as the result is in use.
Prepared Prepare(const Operation& operation, const std::string& masters, const std::string& folder,
                 const Options& options) {
    Prepared prepared;
    prepared.operation = operation;
    prepared.before = masters;
    prepared.after = folder + "/after";
    const std::string again = folder + "/again";
    if (!ResetFolder(prepared.after) || !ResetFolder(again) ||
        !CopyFiles(masters, prepared.after, operation.containers) ||
        !CopyFiles(masters, again, operation.containers))
        throw std::runtime_error("cannot copy the containers into " + folder);
    for (const std::string& c : operation.containers) {
        ChildLaunch verify{{options.cli, "verify", masters + "/" + c},
                           {},
                           folder + "/verify.err",
                           options.timeLimit};
        MustSucceed(verify, "texorel-cli verify of the fixture " + c);
    }
    const std::string log = folder + "/count.log";
    ChildLaunch counted{CommandLine(options.cli, operation, prepared.after),
                        ShimEnvironment(options, "count", prepared.after, log),
                        folder + "/count.err", options.timeLimit};
    MustSucceed(counted, operation.name + " (complete run, counting its calls)");
    std::tie(prepared.calls, prepared.dataCalls) = CountCalls(log);
    ChildLaunch plain{
        CommandLine(options.cli, operation, again), {}, folder + "/again.err", options.timeLimit};
    // The duration comes from the run without the shim, so the cost of counting is not in it.
    prepared.seconds = MustSucceed(plain, operation.name + " (complete run)").seconds;
    bool changed = false;
    for (const std::string& c : operation.containers) {
        // Trials are judged byte for byte against one recorded after state, which works only if
        // the operation gives the same bytes each time. This also shows that the counting shim did
        // not alter the result.
        if (!SameBytes(prepared.after + "/" + c, again + "/" + c))
            throw std::runtime_error(operation.name +
                                     ": two complete runs leave different bytes in " + c);
        // One changed container is enough. If none changed, before and after would be the same
        // state and a trial could not tell them apart.
        changed = changed || !SameBytes(prepared.after + "/" + c, masters + "/" + c);
        // The harness's reader must find both recorded states sound, or its verdicts mean nothing.
        for (const std::string& state : {masters, prepared.after}) {
            const ReadContainer read = ReadContainerFile(state + "/" + c);
            if (!read.wellFormed)
                throw std::runtime_error(operation.name + ": the harness's reader refuses " +
                                         state + "/" + c + ": " + read.problem);
        }
    }
    if (!changed) throw std::runtime_error(operation.name + ": a complete run changes nothing");
    if (prepared.calls == 0)
        throw std::runtime_error(operation.name +
                                 ": the shim counted no write calls (is it loaded?)");
    std::filesystem::remove_all(again);
    return prepared;
}

// Calls of trial run at the same time on different threads, so anything they share needs a lock,
// and an exception must not leave trial, since that would end the process. At least one worker
// runs even if jobs is 0.
void RunTrials(long trials, int jobs, const std::string& work,
               const std::function<void(long, const std::string&)>& trial) {
    std::atomic<long> next{0};
    std::vector<std::thread> threads;
    for (int w = 0; w < std::max(1, jobs); ++w) {
        threads.emplace_back([&, w] {
            const std::string folder = work + "/worker" + std::to_string(w);
            // The atomic increment hands an index to one worker only, and a fast worker simply
            // takes more of them. A stop request is seen between trials, so a trial under way
            // still finishes.
            for (long i = next++; i < trials && !StopRequested(); i = next++)
                trial(i, folder);
        });
    }
    for (std::thread& t : threads)
        t.join();
}

void Recover(const Options& options, const std::string& folder,
             const std::vector<std::string>& containers, const std::string& errorFile) {
    for (const std::string& c : containers) {
        // The child's result is dropped on purpose of the interface: this function reports
        // nothing, so the caller has to look at the containers to learn their state.
        RunChild({{options.cli, "list", folder + "/" + c}, {}, errorFile, options.timeLimit});
    }
}

// Reads the rows without taking their locks, so the workers must have finished.
void PrintTable(const std::string& title, const std::vector<std::string>& columns,
                std::deque<Row>& rows) {
    std::printf("\n%s\n", title.c_str());
    std::printf("%-26s %7s", "operation", "trials");
    for (const std::string& c : columns)
        std::printf(" %*s", std::max<int>(7, static_cast<int>(c.size())), c.c_str());
    std::printf("\n");
    Row total;
    total.name = "total";
    for (Row& row : rows) {
        std::printf("%-26s %7ld", row.name.c_str(), row.trials);
        total.trials += row.trials;
        for (const std::string& c : columns) {
            // Looking the column up first avoids adding empty entries to the row. Counts under a
            // name not in columns are not printed, though their trials are still in the trials
            // figure.
            const long n = row.counts.count(c) ? row.counts.at(c) : 0;
            total.counts[c] += n;
            std::printf(" %*ld", std::max<int>(7, static_cast<int>(c.size())), n);
        }
        std::printf("\n");
    }
    std::printf("%-26s %7ld", "total", total.trials);
    for (const std::string& c : columns)
        std::printf(" %*ld", std::max<int>(7, static_cast<int>(c.size())), total.counts[c]);
    std::printf("\n");
    for (Row& row : rows) {
        if (!row.note.empty()) std::printf("  %s: %s\n", row.name.c_str(), row.note.c_str());
        if (row.leftoverTrials > 0)
            std::printf("  %s: %ld trials left other files beside the containers, such as %s\n",
                        row.name.c_str(), row.leftoverTrials, row.leftoverExample.c_str());
        // The test also guards the divisions below: 6 images lost over 4 trials prints as 1.5.
        if (row.lossTrials > 0)
            std::printf(
                "  %s: %ld failed trials left images unreachable, %.1f images (%.1f MiB) "
                "in each on average\n",
                row.name.c_str(), row.lossTrials,
                static_cast<double>(row.lostImages) / static_cast<double>(row.lossTrials),
                static_cast<double>(row.lostBytes) / 1048576.0 /
                    static_cast<double>(row.lossTrials));
        for (const std::string& e : row.examples)
            std::printf("  %s: %s\n", row.name.c_str(), e.c_str());
    }
    std::fflush(stdout);
}

}  // namespace crash
