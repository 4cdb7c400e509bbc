// An I/O error at every write call of each editing operation: for each counted call k the shim
// makes the k-th call fail with EIO, then with ENOSPC, and the k-th data write come back short.
// After the run the containers are opened for reading once; an operation that reported success
// must have left every container as after it, one that failed (exit status not 0) must have left
// them as before it (a move: or with its images in both) and said why on standard error, naming
// the system's reason for EIO and ENOSPC.
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "harness.h"

namespace crash {
namespace {

// Whether a message names the reason of an injected errno.
bool NamesReason(const std::string& message, const std::string& mode) {
    if (mode == "eio") return HoldsWord(message, "input/output");
    if (mode == "enospc") return HoldsWord(message, "no space");
    return !message.empty();
}

}  // namespace

long RunIoTest(const Options& options) {
    const std::string root = options.work + "/io";
    const std::string masters = root + "/masters", sources = root + "/sources";
    ResetFolder(masters);
    ResetFolder(sources);
    const std::vector<Operation> operations =
        BuildEditScenario(masters, sources, options.ioSizes, options.seed + 17);
    std::deque<Row> rows;
    long failed = 0;
    for (std::size_t o = 0; o < operations.size() && !StopRequested(); ++o) {
        const Operation& operation = operations[o];
        const Prepared prepared =
            Prepare(operation, masters, root + "/op" + std::to_string(o), options);
        const StateFolders states = {{"before", prepared.before}, {"after", prepared.after}};
        const std::vector<Outcome> outcomes = EditOutcomes(operation);
        // Trials: every counted call with EIO, with ENOSPC, every data call written short.
        struct Plan {
            std::string mode;
            long k;
        };
        std::vector<Plan> plans;
        for (const char* mode : {"eio", "enospc"}) {
            for (long k = 1; k <= prepared.calls; ++k)
                plans.push_back({mode, k});
        }
        for (long k = 1; k <= prepared.dataCalls; ++k)
            plans.push_back({"short", k});
        Row& row = rows.emplace_back();
        row.name = operation.name;
        row.note = std::to_string(prepared.calls) + " counted calls, " +
                   std::to_string(prepared.dataCalls) + " of them data writes";
        RunTrials(
            static_cast<long>(plans.size()), options.jobs, root + "/trials",
            [&](long trial, const std::string& worker) {
                const Plan& plan = plans[static_cast<std::size_t>(trial)];
                const std::string folder = worker + "/c";
                ResetFolder(folder);
                CopyFiles(prepared.before, folder, operation.containers);
                const std::string fault = plan.mode + ":" + std::to_string(plan.k);
                ChildLaunch launch{CommandLine(options.cli, operation, folder),
                                   ShimEnvironment(options, fault, folder, worker + "/op.log"),
                                   worker + "/op.err", options.timeLimit};
                const ChildResult result = RunChild(launch);
                Recover(options, folder, operation.containers, worker + "/list.err");
                row.NoteLeftovers(folder, operation.containers);
                const std::string outcome =
                    MatchOutcome(folder, operation.containers, states, outcomes);
                const std::string label = fault + " (" + DescribeExit(result) + ")";
                const bool succeeded = result.exited && result.exitCode == 0;
                const bool failedCleanly = result.exited && result.exitCode == 1;
                std::string message = result.standardError;
                while (!message.empty() && message.back() == '\n')
                    message.pop_back();
                if (succeeded && outcome == "after") {
                    row.Count("after", "", 0);
                } else if (failedCleanly && (outcome == "before" || outcome == "both")) {
                    row.Count(outcome, "", 0);
                    if (!NamesReason(message, plan.mode))
                        row.Count(
                            "unreported",
                            label + ": the message does not give the reason: \"" + message + "\"",
                            options.examples);
                } else {
                    std::string why;
                    if (!result.exited)
                        why = "the program did not end normally";
                    else if (succeeded)
                        why = "reported success, but the containers are " +
                              (outcome.empty() ? std::string("damaged") : "as " + outcome);
                    else if (!failedCleanly)
                        why = "unexpected exit status";
                    else
                        why = "reported failure, but the containers are " +
                              (outcome.empty() ? std::string("damaged") : "as " + outcome);
                    Damage damage;
                    if (outcome.empty())
                        damage = DescribeDamage(folder, operation.containers,
                                                {prepared.before, prepared.after});
                    damage.text += "; \"" + message + "\"";
                    row.CountDamage("damaged", label + ": " + why, damage, options.examples);
                }
            });
        row.trials = static_cast<long>(plans.size());
        failed += row.counts["damaged"] + row.counts["unreported"];
        std::filesystem::remove_all(root + "/op" + std::to_string(o));
    }
    char title[200];
    std::snprintf(
        title, sizeof title,
        "I/O errors (main container %.1f MiB, %zu images; EIO and ENOSPC at every counted "
        "call, a short write at every data call)",
        static_cast<double>(options.ioSizes.containerBytes) / 1048576.0, options.ioSizes.images);
    PrintTable(title, {"before", "after", "both", "damaged", "unreported"}, rows);
    std::filesystem::remove_all(root);
    return failed;
}

}  // namespace crash
