// Measures the memory and time of renaming the first image of a 1 GiB container: first to a
// longer name (the tail of the file moves up), then back to the short one (it moves down). The
// tail moves through one 8 MiB buffer and a rename loads no entry, so the peak above the
// baseline should be that buffer and little else. Afterwards the file is checked: the directory
// reads, the names are right and every entry's bytes are the ones written.
//
//   rename_memory_bench [--dir DIR] [--keep]
//
// The container (one small Rgb24 entry, then 64 Rgba32 entries of 16 MiB) is written by a child
// process, so that the bench's own buffers never count in the peak. The peak is VmHWM from
// /proc/self/status, reset before each rename through /proc/self/clear_refs where the kernel
// allows it. The exit status is 0 when the file verified (whether or not the memory goal was
// met), 1 when it did not, 2 on a usage or setup error.
#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "mmp/editing.h"
#include "mmp/format.h"
#include "mmp/reader.h"
#include "mmp/verify.h"
#include "raw_container.h"

namespace {

using namespace texorel;
namespace fs = std::filesystem;

constexpr std::uint32_t kBigEntries = 64;
constexpr std::uint32_t kBigSide = 2048;  // Rgba32: 16 MiB per entry
constexpr std::uint32_t kSmallSide = 16;  // Rgb24: 768 bytes
constexpr double kMiB = 1024.0 * 1024.0;
constexpr std::size_t kChunk = 8u << 20;
// Heap bookkeeping beside the move buffer: directory copies, names, the C++ runtime.
constexpr std::uint64_t kAllowance = 1u << 20;

const char* const kShortName = "a";
const char* const kLongName = "a_renamed_to_a_much_longer_name_for_the_bench";

std::string EntryName(std::uint32_t i) {
    if (i == 0) return kShortName;
    char name[16];
    std::snprintf(name, sizeof name, "big_%02u", i);
    return name;
}

// One small Rgb24 entry first, then the big Rgba32 ones.
std::vector<bench::RawEntry> Entries() {
    std::vector<bench::RawEntry> entries;
    for (std::uint32_t i = 0; i <= kBigEntries; ++i)
        entries.push_back(i == 0 ? bench::RawEntry{EntryName(i), 4, kSmallSide}
                                 : bench::RawEntry{EntryName(i), 5, kBigSide});
    return entries;
}

std::uint64_t DataLength(std::uint32_t i) {
    return Entries()[i].DataLength();
}

// Builds the container in a child process; true when it succeeded.
bool BuildInChild(const std::string& path) {
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) ::_exit(bench::WriteRawContainer(path, Entries()) ? 0 : 1);
    int status = 0;
    if (::waitpid(child, &status, 0) != child) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A field of /proc/self/status in bytes ("VmHWM", "VmRSS").
std::uint64_t StatusBytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.compare(0, prefix.size(), prefix) == 0)
            return std::strtoull(line.c_str() + prefix.size(), nullptr, 10) * 1024;
    return 0;
}

// Resets the peak to the current resident size; false when the kernel does not allow it.
bool ResetPeak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}

struct Measured {
    int result = 0;
    double seconds = 0;
    std::uint64_t baseline = 0;  // resident before the call
    std::uint64_t peak = 0;      // VmHWM after it
    std::uint64_t Above() const { return peak > baseline ? peak - baseline : 0; }
};

// With `reset` the peak starts from the current resident size; otherwise it is the peak since
// start-up, which the parent keeps small by leaving the big buffers to the child.
Measured MeasureRename(const std::string& path, const char* from, const char* to, bool reset) {
    Measured m;
    ::sync();        // no write-back of earlier writes runs during the timed call
    malloc_trim(0);  // what the bench freed must not stay resident and be reused unseen
    if (reset) ResetPeak();
    m.baseline = StatusBytes("VmRSS");
    const auto start = std::chrono::steady_clock::now();
    m.result = RenameMmpImage(path, from, to, false);
    m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    m.peak = StatusBytes("VmHWM");
    return m;
}

// Whether the bytes at `offset` of the open file equal `expected`.
bool SameBytes(int fd, std::uint64_t offset, const std::vector<std::uint8_t>& expected) {
    std::vector<std::uint8_t> buffer(std::min(expected.size(), kChunk));
    for (std::size_t done = 0; done < expected.size();) {
        const std::size_t n = std::min(expected.size() - done, buffer.size());
        if (::pread(fd, buffer.data(), n, static_cast<off_t>(offset + done)) !=
                static_cast<ssize_t>(n) ||
            std::memcmp(buffer.data(), expected.data() + done, n) != 0)
            return false;
        done += n;
    }
    return true;
}

// The directory lists every entry under its name (the first under `firstName`) and each entry's
// bytes are those written; the file ends right after the last one.
bool VerifyContainer(const std::string& path, const std::string& firstName) {
    DropMmpCaches();
    const MmpDirectoryResult read = ReadMmpDirectory(path);
    if (!read.ok() || read.directory.size() != kBigEntries + 1) {
        std::fprintf(stderr, "verify: the directory gives code %d, %zu images\n", read.code,
                     read.directory.size());
        return false;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = true;
    std::uint64_t expectedOffset = 4;
    std::vector<std::uint8_t> pixels;
    const std::vector<bench::RawEntry> entries = Entries();
    for (std::uint32_t i = 0; ok && i <= kBigEntries; ++i) {
        const MmpEntry& entry = read.directory[i];
        const std::string name = i == 0 ? firstName : EntryName(i);
        pixels.resize(static_cast<std::size_t>(entries[i].DataLength()));
        bench::FillPixels(pixels, i);
        const std::vector<std::uint8_t> head = bench::EntryHead(entries[i], name, pixels);
        ok = entry.name == name && entry.offset == expectedOffset &&
             SameBytes(fd, entry.offset, head) && SameBytes(fd, entry.offset + head.size(), pixels);
        if (!ok) std::fprintf(stderr, "verify: entry %u (%s) is not as written\n", i, name.c_str());
        expectedOffset += head.size() + pixels.size();
    }
    ::close(fd);
    if (ok && fs::file_size(path) != expectedOffset) {
        std::fprintf(stderr, "verify: the file is %ju bytes, not %ju\n",
                     static_cast<std::uintmax_t>(fs::file_size(path)),
                     static_cast<std::uintmax_t>(expectedOffset));
        ok = false;
    }
    const std::vector<MmpProblem> problems = VerifyMmp(path);
    for (const MmpProblem& problem : problems)
        std::fprintf(stderr, "verify: %s\n", DescribeMmpProblem(problem, problem.name).c_str());
    return ok && problems.empty();
}

double MiB(std::uint64_t bytes) {
    return static_cast<double>(bytes) / kMiB;
}

}  // namespace

int main(int argc, char** argv) {
    std::string dir = TEXOREL_BENCH_DATA_DIR;
    bool keep = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--dir" && i + 1 < argc) {
            dir = argv[++i];
        } else if (arg == "--keep") {
            keep = true;
        } else {
            std::fprintf(stderr, "usage: rename_memory_bench [--dir DIR] [--keep]\n");
            return 2;
        }
    }
    // A fixed threshold keeps every big block in its own mapping, given back when freed, so the
    // resident size before a rename holds no freed buffer that the rename could reuse unseen.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024);
    std::error_code error;
    fs::create_directories(dir, error);
    if (error) {
        std::fprintf(stderr, "rename_memory_bench: cannot create %s\n", dir.c_str());
        return 2;
    }
    const std::string path = fs::absolute(dir).string() + "/rename_bench.mmp";
    std::uint64_t size = 4;
    for (std::uint32_t i = 0; i <= kBigEntries; ++i)
        size += 14 + EntryName(i).size() + 12 + DataLength(i);
    struct statvfs space {};
    if (::statvfs(dir.c_str(), &space) == 0 &&
        std::uint64_t{space.f_bavail} * space.f_frsize < size + (64u << 20)) {
        std::fprintf(stderr, "rename_memory_bench: not enough free space in %s\n", dir.c_str());
        return 2;
    }

    if (!BuildInChild(path)) {
        std::fprintf(stderr, "rename_memory_bench: cannot write %s\n", path.c_str());
        fs::remove(path, error);
        return 2;
    }
    const std::uint64_t firstEntry = 14 + 1 + 12 + DataLength(0);
    const std::uint64_t tail = size - 4 - 14 - 1;  // what moves: everything after the first name
    std::printf("container: %s, %u images, %.1f MiB (first entry %ju bytes)\n", path.c_str(),
                kBigEntries + 1, MiB(size), static_cast<std::uintmax_t>(firstEntry));

    // Warm the directory cache and the code paths once, so the baseline holds what any call needs.
    (void)ReadMmpDirectory(path);
    // The check of the file between the two renames needs big buffers of its own; it runs only
    // when the peak can be reset after it.
    const bool reset = ResetPeak();
    const Measured longer = MeasureRename(path, kShortName, kLongName, reset);
    const bool longerOk = longer.result == 0 && (!reset || VerifyContainer(path, kLongName));
    const Measured shorter = MeasureRename(path, kLongName, kShortName, reset);
    const bool shorterOk = shorter.result == 0 && VerifyContainer(path, kShortName);
    if (!keep) fs::remove(path, error);

    const std::uint64_t goal = kMoveChunk + firstEntry;
    const std::uint64_t worst = std::max(longer.Above(), shorter.Above());
    std::printf("\nrename of the first image in a %.1f MiB container (%.1f MiB tail moved)\n",
                MiB(size), MiB(tail));
    std::printf(
        "  longer  (insert): result %d, %.3f s, %7.1f MiB/s, peak %.2f MiB above %.2f MiB\n",
        longer.result, longer.seconds, MiB(tail) / longer.seconds, MiB(longer.Above()),
        MiB(longer.baseline));
    std::printf(
        "  shorter (remove): result %d, %.3f s, %7.1f MiB/s, peak %.2f MiB above %.2f MiB\n",
        shorter.result, shorter.seconds, MiB(tail) / shorter.seconds, MiB(shorter.Above()),
        MiB(shorter.baseline));
    if (!reset)
        std::printf(
            "  (the kernel refused to reset the peak: both figures are the peak since "
            "start-up, and the file was checked after the second rename only)\n");
    std::printf(
        "  goal: 8 MiB move buffer + one entry (a rename loads none; the renamed entry is %ju "
        "bytes) = %.2f MiB, with %.0f MiB allowed for bookkeeping: %s\n",
        static_cast<std::uintmax_t>(firstEntry), MiB(goal), MiB(kAllowance),
        worst <= goal + kAllowance ? "met" : "NOT met");
    std::printf("  file verified after each rename: %s\n", longerOk && shorterOk ? "yes" : "NO");
    return longerOk && shorterOk ? 0 : 1;
}
