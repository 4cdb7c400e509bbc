// kill -9 at a random moment of each editing operation: half of the trials are killed after a
// random delay within the operation's measured duration, half at a random write call (the shim
// ends the process before that call). After the kill the containers are opened for reading once
// (which rolls back what the crash left), and each must equal, byte for byte, its state before
// or after the operation; a move may also end with its images in both containers.
#include <cstdio>
#include <filesystem>
#include <random>

#include "harness.h"

namespace crash {

// Returns the number of damaged trials over all operations, 0 when each checked container set
// matched an allowed state. A stop request is looked at between operations, so the table then
// holds just the rows begun before it.
long RunKillTest(const Options& options) {
    const std::string root = options.work + "/kill";
    const std::string masters = root + "/masters", sources = root + "/sources";
    ResetFolder(masters);
    ResetFolder(sources);
    const std::vector<Operation> operations =
        BuildEditScenario(masters, sources, options.killSizes, options.seed);
    std::deque<Row> rows;
    long failed = 0;
    for (std::size_t o = 0; o < operations.size() && !StopRequested(); ++o) {
        const Operation& operation = operations[o];
        const Prepared prepared =
            Prepare(operation, masters, root + "/op" + std::to_string(o), options);
        const StateFolders states = {{"before", prepared.before}, {"after", prepared.after}};
        const std::vector<Outcome> outcomes = EditOutcomes(operation);
        Row& row = rows.emplace_back();
        row.name = operation.name;
        char note[160];
        // snprintf cuts a long text at the end of the buffer, so the note cannot overrun it.
        std::snprintf(note, sizeof note, "a complete run takes %.3f s and makes %ld counted calls",
                      prepared.seconds, prepared.calls);
        row.note = note;
        RunTrials(
            options.runs, options.jobs, root + "/trials",
            [&](long trial, const std::string& worker) {
                // The generator is seeded from the run's seed, the operation and the trial, not
                // from the worker, so a trial draws the same delay or call number whichever worker
                // runs it. With seed 1, operation 2 and trial 3 the value is 1000003 + 15838 + 3 =
                // 1015844.
                std::mt19937_64 random(options.seed * 1000003 + o * 7919 +
                                       static_cast<std::uint64_t>(trial));
                const std::string folder = worker + "/c";
                // Each trial starts from a fresh copy of the state before the operation; otherwise
                // what one killed run left behind would be the next one's input.
                ResetFolder(folder);
                CopyFiles(prepared.before, folder, operation.containers);
                ChildLaunch launch{CommandLine(options.cli, operation, folder),
                                   {},
                                   worker + "/op.err",
                                   options.timeLimit};
                std::string how;
                // Even trials are killed by time and keep the empty environment given above; odd
                // ones get the shim's. Five runs make three of the first sort (0, 2, 4) and two of
                // the second (1, 3).
                if (trial % 2 == 0) {
                    const double delay =
                        std::uniform_real_distribution<double>(0, prepared.seconds)(random);
                    launch.killAfter = delay;
                    how = "killed after " + std::to_string(static_cast<int>(delay * 1e6)) + " us";
                } else {
                    // The remainder runs from 0 to calls - 1, so adding 1 gives a call number from
                    // 1 to calls: with 40 calls, a remainder of 39 means call 40. The operation
                    // must make at least one counted call, as the count is the divisor.
                    const long k = 1 + static_cast<long>(
                                           random() % static_cast<std::uint64_t>(prepared.calls));
                    launch.environment = ShimEnvironment(options, "kill:" + std::to_string(k),
                                                         folder, worker + "/op.log");
                    how = "killed before counted call " + std::to_string(k) + " of " +
                          std::to_string(prepared.calls);
                }
                const ChildResult result = RunChild(launch);
                // A run that hit the time limit is counted as damaged at once, and its containers
                // are not compared.
                if (result.timedOut) {
                    row.Count("damaged", "trial " + std::to_string(trial) + ": hung",
                              options.examples);
                    return;
                }
                // This has to come before the match: until a container has been opened, a
                // half-done edit is not yet rolled back and would be taken for damage.
                Recover(options, folder, operation.containers, worker + "/list.err");
                row.NoteLeftovers(folder, operation.containers);
                const std::string outcome =
                    MatchOutcome(folder, operation.containers, states, outcomes);
                if (!outcome.empty()) {
                    row.Count(outcome, "", 0);
                    return;
                }
                row.CountDamage(
                    "damaged",
                    "trial " + std::to_string(trial) + " (" + how + ", " + DescribeExit(result) +
                        ")",
                    DescribeDamage(folder, operation.containers, {prepared.before, prepared.after}),
                    options.examples);
            });
        // Every trial that ran to its end added to one of these four counts, so their sum is the
        // number of trials with a verdict.
        row.trials =
            row.counts["before"] + row.counts["after"] + row.counts["both"] + row.counts["damaged"];
        failed += row.counts["damaged"];
        // Removed only after the trials, since each of them copies from the prepared folder.
        std::filesystem::remove_all(root + "/op" + std::to_string(o));
    }
    char title[200];
    std::snprintf(title, sizeof title,
                  "kill -9 (main container %.1f MiB, %zu images; %d runs per operation, half at a "
                  "random moment, half at a random write call)",
                  static_cast<double>(options.killSizes.containerBytes) / 1048576.0,
                  options.killSizes.images, options.runs);
    PrintTable(title, {"before", "after", "both", "damaged"}, rows);
    std::filesystem::remove_all(root);
    return failed;
}

}  // namespace crash
