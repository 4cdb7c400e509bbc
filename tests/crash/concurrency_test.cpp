// Two texorel-cli processes editing one container at once. The states of every serial order
// are recorded first (one alone, the other alone, both in either order); after each pair the
// container must be in the state the exit statuses call for: both done, one order or the other;
// one done and the other told that the file is locked, that one's state; both told, as before.
// Columns: "misreported" when the container is in a serial state the exit statuses do not call
// for, "lost" when that state lacks an edit that was reported done, "damaged" when it is in none.
#include <cstdio>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <thread>

#include "harness.h"

namespace crash {
namespace {

bool ToldLocked(const ChildResult& result) {
    return result.exited && result.exitCode != 0 && HoldsWord(result.standardError, "locked");
}

// Runs the operations one after the other on fresh copies of the masters into `folder`.
double RunSerial(const Options& options, const std::string& masters, const std::string& folder,
                 const std::vector<std::string>& containers,
                 const std::vector<const Operation*>& ops) {
    ResetFolder(folder);
    if (!CopyFiles(masters, folder, containers))
        throw std::runtime_error("cannot copy into " + folder);
    double seconds = 0;
    for (const Operation* op : ops) {
        const ChildResult r = RunChild(
            {CommandLine(options.cli, *op, folder), {}, folder + ".err", options.timeLimit});
        if (!r.exited || r.exitCode != 0)
            throw std::runtime_error(op->name + " alone: " + DescribeExit(r) + ": " +
                                     r.standardError);
        seconds = std::max(seconds, r.seconds);
    }
    return seconds;
}

}  // namespace

long RunConcurrencyTest(const Options& options) {
    const std::string root = options.work + "/pairs";
    const std::string masters = root + "/masters", sources = root + "/sources";
    ResetFolder(masters);
    ResetFolder(sources);
    const std::vector<OperationPair> pairs =
        BuildPairScenario(masters, sources, options.pairSizes, options.seed + 31);
    std::deque<Row> rows;
    long failed = 0;
    for (std::size_t p = 0; p < pairs.size() && !StopRequested(); ++p) {
        const OperationPair& pair = pairs[p];
        const std::string states = root + "/states" + std::to_string(p);
        const double first =
            RunSerial(options, masters, states + "/a", pair.containers, {&pair.first});
        const double second =
            RunSerial(options, masters, states + "/b", pair.containers, {&pair.second});
        RunSerial(options, masters, states + "/ab", pair.containers, {&pair.first, &pair.second});
        RunSerial(options, masters, states + "/ba", pair.containers, {&pair.second, &pair.first});
        const StateFolders folders = {{"before", masters},
                                      {"a", states + "/a"},
                                      {"b", states + "/b"},
                                      {"ab", states + "/ab"},
                                      {"ba", states + "/ba"}};
        const auto every = [&](const char* s) {
            return std::vector<std::string>(pair.containers.size(), s);
        };
        Row& row = rows.emplace_back();
        row.name = pair.name;
        const double window = std::max(first, second);
        RunTrials(
            options.pairs, options.jobs, root + "/trials",
            [&](long trial, const std::string& worker) {
                std::mt19937_64 random(options.seed * 7777 + p * 131 +
                                       static_cast<std::uint64_t>(trial));
                const std::string folder = worker + "/c";
                ResetFolder(folder);
                CopyFiles(masters, folder, pair.containers);
                // Either may start first; the other follows within the time one of them takes
                // alone.
                const bool firstLeads = trial % 2 == 0;
                const double delay = std::uniform_real_distribution<double>(0, window)(random);
                ChildLaunch a{CommandLine(options.cli, pair.first, folder),
                              {},
                              worker + "/a.err",
                              options.timeLimit};
                ChildLaunch b{CommandLine(options.cli, pair.second, folder),
                              {},
                              worker + "/b.err",
                              options.timeLimit};
                ChildResult ra, rb;
                {
                    std::unique_ptr<Child> leader = std::make_unique<Child>(firstLeads ? a : b);
                    std::this_thread::sleep_for(std::chrono::duration<double>(delay));
                    Child follower(firstLeads ? b : a);
                    ChildResult rl = leader->Wait();
                    ChildResult rf = follower.Wait();
                    ra = firstLeads ? rl : rf;
                    rb = firstLeads ? rf : rl;
                }
                Recover(options, folder, pair.containers, worker + "/list.err");
                const bool okA = ra.exited && ra.exitCode == 0, okB = rb.exited && rb.exitCode == 0;
                const bool lockedA = ToldLocked(ra), lockedB = ToldLocked(rb);
                std::vector<Outcome> allowed;
                std::string column;
                if (okA && okB) {
                    allowed = {{"ab", every("ab")}, {"ba", every("ba")}};
                    column = "both done";
                } else if (okA && lockedB) {
                    allowed = {{"a", every("a")}};
                    column = "one locked";
                } else if (lockedA && okB) {
                    allowed = {{"b", every("b")}};
                    column = "one locked";
                } else if (lockedA && lockedB) {
                    allowed = {{"before", every("before")}};
                    column = "both locked";
                }
                const std::string outcome = MatchOutcome(folder, pair.containers, folders, allowed);
                const std::string label = "trial " + std::to_string(trial) + " (" +
                                          pair.first.name + ": " + DescribeExit(ra) + ", " +
                                          pair.second.name + ": " + DescribeExit(rb) + ")";
                if (!column.empty() && !outcome.empty()) {
                    row.Count(column, "", 0);
                    return;
                }
                // Which serial state it is in, if any, tells a lost edit from a damaged file.
                const std::string serial = MatchOutcome(folder, pair.containers, folders,
                                                        {{"before", every("before")},
                                                         {"a", every("a")},
                                                         {"b", every("b")},
                                                         {"ab", every("ab")},
                                                         {"ba", every("ba")}});
                std::string why;
                if (column.empty())
                    why = "a process failed without being told \"locked\" (\"" + ra.standardError +
                          "\" / \"" + rb.standardError + "\")";
                else
                    why = "the exit statuses call for " + allowed[0].label;
                if (!serial.empty()) {
                    why += ", but the container is as " + serial;
                    // An edit that said it was done and is missing is a lost edit; otherwise
                    // the container is sound and a process misreported what it did.
                    const bool lost = (okA && (serial == "before" || serial == "b")) ||
                                      (okB && (serial == "before" || serial == "a"));
                    row.Count(lost ? "lost" : "misreported", label + ": " + why, options.examples);
                    return;
                }
                // The images that every state the exit statuses allow keeps must be there.
                std::vector<std::string> kept;
                for (const Outcome& o : allowed)
                    kept.push_back(folders.at(o.states[0]));
                if (kept.empty()) kept.push_back(masters);
                row.CountDamage("damaged",
                                label + ": " + why + ", but the container is in no serial state",
                                DescribeDamage(folder, pair.containers, kept), options.examples);
            });
        row.trials = options.pairs;
        failed += row.counts["damaged"] + row.counts["lost"] + row.counts["misreported"];
        std::filesystem::remove_all(states);
    }
    char title[200];
    std::snprintf(title, sizeof title,
                  "Two processes at once (container %.1f MiB, %zu images; %d pairs each)",
                  static_cast<double>(options.pairSizes.containerBytes) / 1048576.0,
                  options.pairSizes.images, options.pairs);
    PrintTable(title, {"both done", "one locked", "both locked", "misreported", "lost", "damaged"},
               rows);
    std::filesystem::remove_all(root);
    return failed;
}

}  // namespace crash
