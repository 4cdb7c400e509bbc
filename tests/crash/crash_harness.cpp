// The crash harness: drives texorel-cli as a user would and checks, with a reader of its own,
// that no container is ever left damaged: kill -9 at random moments of every editing operation,
// an I/O error injected at every write call, and two processes editing one container at once.
// Prints a table per test; the exit status is 1 when any trial found damage, 2 when the harness
// itself could not run.
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "harness.h"

namespace {

void Usage() {
    std::fprintf(
        stderr,
        "usage: crash_harness --cli TEXOREL-CLI --shim FAULT-SHIM.so [OPTION...]\n"
        "  --tests kill,io,concurrency  which tests to run (default all three)\n"
        "  --runs N         kill -9 trials per operation (default 200)\n"
        "  --pairs N        concurrent pairs per kind (default 200)\n"
        "  --size-mb N      main container of the kill test in MiB (default 64)\n"
        "  --images N       images in it (default 100)\n"
        "  --io-size-mb N   main container of the I/O-error test (default 8)\n"
        "  --io-images N    images in it (default 40)\n"
        "  --jobs N         trials at a time (default 4)\n"
        "  --seed N         seed of the random choices (default: the time)\n"
        "  --time-limit S   seconds any one texorel-cli run may take (default 60)\n"
        "  --work DIR       folder for the files (default $TMPDIR or /tmp)\n"
        "  --smoke          small containers and counts, for a run of well under a minute\n"
        "  --keep           keep the files\n");
}

// Runs in signal context, where little is allowed, so it only sets the atomic flag; the waits and
// main look at it later.
void OnSignal(int) {
    crash::RequestStop();
}

}  // namespace

int main(int argc, char** argv) {
    crash::Options options;
    // The default seed lies between 0 and 1000000006. It is printed at the start, so the same
    // random choices can be asked for again with --seed.
    options.seed = static_cast<std::uint64_t>(
        std::chrono::system_clock::now().time_since_epoch().count() % 1000000007);
    std::string base = getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp";
    try {
        for (int i = 1; i < argc; ++i) {
            const std::string a = argv[i];
            // Takes the argument after the current option and moves i past it, so the loop does
            // not read the value as an option. It throws before argv is read past its end.
            auto value = [&]() -> std::string {
                if (i + 1 >= argc) throw std::invalid_argument(a + " needs a value");
                return argv[++i];
            };
            // stol stops at the first character that is no digit, so "12x" would pass as 12;
            // comparing the used length with the whole length rejects it. Text without a number,
            // or one too large for long, makes stol throw, and the catch below reports that too.
            auto number = [&]() -> long {
                const std::string v = value();
                std::size_t used = 0;
                const long n = std::stol(v, &used);
                if (used != v.size() || n < 0)
                    throw std::invalid_argument(a + ": not a number: " + v);
                return n;
            };
            // Sizes are given in MiB and shifted to bytes: 64 << 20 is 67108864. Jobs and the time
            // limit are raised to at least 1, so "--jobs 0" still runs one trial at a time.
            if (a == "--cli")
                options.cli = value();
            else if (a == "--shim")
                options.shim = value();
            else if (a == "--work")
                base = value();
            else if (a == "--keep")
                options.keep = true;
            else if (a == "--runs")
                options.runs = static_cast<int>(number());
            else if (a == "--pairs")
                options.pairs = static_cast<int>(number());
            else if (a == "--size-mb")
                options.killSizes.containerBytes = static_cast<std::uint64_t>(number()) << 20;
            else if (a == "--images")
                options.killSizes.images = static_cast<std::size_t>(number());
            else if (a == "--io-size-mb")
                options.ioSizes.containerBytes = static_cast<std::uint64_t>(number()) << 20;
            else if (a == "--io-images")
                options.ioSizes.images = static_cast<std::size_t>(number());
            else if (a == "--pair-size-mb")
                options.pairSizes.containerBytes = static_cast<std::uint64_t>(number()) << 20;
            else if (a == "--pair-images")
                options.pairSizes.images = static_cast<std::size_t>(number());
            else if (a == "--jobs")
                options.jobs = std::max(1, static_cast<int>(number()));
            else if (a == "--seed")
                options.seed = static_cast<std::uint64_t>(number());
            else if (a == "--time-limit")
                options.timeLimit = static_cast<double>(std::max(1L, number()));
            else if (a == "--smoke") {
                // Options take effect in the order given, so "--smoke --runs 50" makes 50 runs,
                // while "--runs 50 --smoke" makes 10.
                options.runs = 10;
                options.pairs = 10;
                options.killSizes = {2ull << 20, 20, 32};
                options.ioSizes = {512ull << 10, 10, 16};
                options.pairSizes = {1ull << 20, 100, 128};
                options.timeLimit = 20;
            } else if (a == "--tests") {
                // Built by appending: g++ 12 at -O3 takes "," + string for an overlapping copy.
                std::string v = ",";
                // With a comma at both ends each test name can be looked up as a whole word:
                // "kill,io" becomes ",kill,io,", which contains ",io,". All three switches are
                // assigned, so a test left out of the list is turned off.
                v += value();
                v += ',';
                options.kill = v.find(",kill,") != std::string::npos;
                options.io = v.find(",io,") != std::string::npos;
                options.concurrency = v.find(",concurrency,") != std::string::npos;
            } else if (a == "-h" || a == "--help") {
                Usage();
                return 0;
            } else {
                throw std::invalid_argument("unknown argument " + a);
            }
        }
        // Checked after the loop because the two options may stand anywhere on the command line.
        if (options.cli.empty() || options.shim.empty())
            throw std::invalid_argument("--cli and --shim are needed");
        // absolute() only builds the path and does not look at the disk; the access checks below
        // do that. The loader takes a preload name that contains a slash as a path instead of
        // searching the library folders for it.
        options.cli = std::filesystem::absolute(options.cli).string();
        options.shim = std::filesystem::absolute(options.shim).string();
        // A wrong path is reported here with the usage text and status 2, before any folder is
        // made.
        if (::access(options.cli.c_str(), X_OK) != 0)
            throw std::invalid_argument("cannot run " + options.cli);
        if (::access(options.shim.c_str(), R_OK) != 0)
            throw std::invalid_argument("cannot read " + options.shim);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "crash_harness: %s\n", e.what());
        Usage();
        return 2;
    }

    std::string pattern = std::filesystem::absolute(base).string() + "/texorel-crash.XXXXXX";
    // mkdtemp replaces the six X in place, which is why pattern is a writable string. The new
    // folder has a unique name, so harnesses running side by side do not share files.
    if (!::mkdtemp(pattern.data())) {
        std::fprintf(stderr, "crash_harness: cannot make a folder in %s: %s\n", base.c_str(),
                     std::strerror(errno));
        return 2;
    }
    options.work = pattern;
    // Zeroed, so sa_flags lacks SA_RESTART and a blocking call may return with EINTR when a signal
    // arrives. Child::Wait() repeats its waitpid for that reason.
    struct sigaction action {};
    action.sa_handler = OnSignal;
    // From here on these signals no longer end the harness directly: they set the stop flag, and
    // main still gets to remove the work folder and print its last line.
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);

    std::printf("crash harness: %s, seed %llu, %d jobs, files in %s\n", options.cli.c_str(),
                static_cast<unsigned long long>(options.seed), options.jobs, options.work.c_str());
    // Standard output is fully buffered when it is not a terminal; without the flush the seed and
    // folder would show up in a log only much later.
    std::fflush(stdout);
    const auto start = std::chrono::steady_clock::now();
    long failed = 0;
    int status = 0;
    try {
        // The flag is tested again before each test, so a stop during one skips those after it. An
        // exception also skips the rest and gives status 2.
        if (options.kill && !crash::StopRequested()) failed += crash::RunKillTest(options);
        if (options.io && !crash::StopRequested()) failed += crash::RunIoTest(options);
        if (options.concurrency && !crash::StopRequested())
            failed += crash::RunConcurrencyTest(options);
        status = failed > 0 ? 1 : 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "crash_harness: %s\n", e.what());
        status = 2;
    }
    // A stopped run is incomplete, so it ends with 2 even if no trial had failed, or if some had.
    if (crash::StopRequested()) {
        std::fprintf(stderr, "crash_harness: stopped\n");
        status = 2;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Reached after an exception or a stop as well, so the folder stays only with --keep.
    if (!options.keep) std::filesystem::remove_all(options.work);
    std::printf("\n%s after %.0f s: %ld failed trials\n",
                status == 0   ? "PASS"
                : status == 1 ? "FAIL"
                              : "ERROR",
                seconds, failed);
    return status;
}
