// Times the direct stream copy of MMP images (CopyMmpImages of every name of a 1 GiB container
// into an empty one) against `cp` of a plain file of the same size, then checks the copy: the
// destination's directory must list the source's images and every entry must arrive byte for
// byte and pass the deep check.
//
//   stream_copy_bench [--dir DIR] [--source FILE.mmp] [--runs N] [--keep]
//
// Without --source the bench writes a source of 64 Rgba32 entries of 2048 x 2048 pixels (16 MiB
// each). After one warm-up round of both, each timing is the best of N runs (default 2); the page
// cache is not dropped, but dirty pages are written back before every run so no run pays for the
// previous one. The exit status
// is 0 when the copy verified (whether or not the speed goal was met), 1 when it did not, 2 on a
// usage or setup error.
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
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

constexpr std::uint32_t kEntries = 64;
constexpr std::uint32_t kSide = 2048;  // 2048 x 2048 x 4 bytes = 16 MiB per entry
constexpr std::uint32_t kKind = 5;
constexpr double kMiB = 1024.0 * 1024.0;
constexpr double kGoal = 0.8;  // of cp's throughput
constexpr std::size_t kChunk = 8u << 20;

std::string EntryName(std::uint32_t i) {
    char name[16];
    std::snprintf(name, sizeof name, "tex_%02u", i);
    return name;
}

bool BuildSource(const std::string& path) {
    std::vector<bench::RawEntry> entries;
    for (std::uint32_t i = 0; i < kEntries; ++i)
        entries.push_back({EntryName(i), kKind, kSide});
    return bench::WriteRawContainer(path, entries);
}

// A 64-bit hash of a byte range of a file, read in 8 MiB chunks; nothing when it cannot be read.
std::optional<std::uint64_t> HashRange(const std::string& path, std::uint64_t from,
                                       std::uint64_t length) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::vector<std::uint8_t> buffer(kChunk);
    std::uint64_t hash = 0xCBF29CE484222325ull ^ length;
    bool ok = true;
    while (ok && length > 0) {
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(length, kChunk));
        const ssize_t n = ::pread(fd, buffer.data(), want, static_cast<off_t>(from));
        if (n != static_cast<ssize_t>(want)) {
            ok = false;
            break;
        }
        std::size_t i = 0;
        for (; i + 8 <= want; i += 8) {
            std::uint64_t word;
            std::memcpy(&word, buffer.data() + i, 8);
            hash = (hash ^ word) * 0x100000001B3ull;
            hash ^= hash >> 29;
        }
        for (; i < want; ++i)
            hash = (hash ^ buffer[i]) * 0x100000001B3ull;
        from += want;
        length -= want;
    }
    ::close(fd);
    if (!ok) return std::nullopt;
    return hash;
}

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string Quoted(const std::string& path) {
    std::string out = "'";
    for (char c : path) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

int Usage() {
    std::fprintf(stderr,
                 "usage: stream_copy_bench [--dir DIR] [--source FILE.mmp] [--runs N] [--keep]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string dir = TEXOREL_BENCH_DATA_DIR;
    std::string sourceArg;
    int runs = 2;
    bool keep = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--dir" && i + 1 < argc)
            dir = argv[++i];
        else if (arg == "--source" && i + 1 < argc)
            sourceArg = argv[++i];
        else if (arg == "--runs" && i + 1 < argc)
            runs = std::atoi(argv[++i]);
        else if (arg == "--keep")
            keep = true;
        else
            return Usage();
    }
    if (runs < 1 || runs > 20) return Usage();

    std::error_code error;
    fs::create_directories(dir, error);
    if (error) {
        std::fprintf(stderr, "stream_copy_bench: cannot create %s: %s\n", dir.c_str(),
                     error.message().c_str());
        return 2;
    }
    dir = fs::absolute(dir).string();
    const std::string source = sourceArg.empty() ? dir + "/stream_source.mmp" : sourceArg;
    const std::string destination = dir + "/stream_destination.mmp";
    const std::string plainCopy = dir + "/stream_cp_copy.bin";
    std::vector<std::string> created = {destination, plainCopy};
    if (sourceArg.empty()) created.push_back(source);
    auto cleanUp = [&] {
        if (keep) return;
        for (const std::string& path : created)
            fs::remove(path, error);
    };

    // The source, the destination and the plain copy must all fit.
    const std::uint64_t expectedSize =
        sourceArg.empty() ? 4 + kEntries * (14 + 6 + 12 + std::uint64_t{kSide} * kSide * 4)
                          : fs::file_size(source, error);
    if (error) {
        std::fprintf(stderr, "stream_copy_bench: cannot read %s\n", source.c_str());
        return 2;
    }
    struct statvfs space {};
    if (::statvfs(dir.c_str(), &space) == 0) {
        const std::uint64_t free = std::uint64_t{space.f_bavail} * space.f_frsize;
        const std::uint64_t need = expectedSize * (sourceArg.empty() ? 3 : 2) + (64u << 20);
        std::printf("files in %s (%.1f GiB free, %.1f GiB needed)\n", dir.c_str(),
                    static_cast<double>(free) / kMiB / 1024,
                    static_cast<double>(need) / kMiB / 1024);
        if (free < need) {
            std::fprintf(stderr, "stream_copy_bench: not enough free space in %s\n", dir.c_str());
            return 2;
        }
    }

    if (sourceArg.empty()) {
        const auto start = std::chrono::steady_clock::now();
        if (!BuildSource(source)) {
            std::fprintf(stderr, "stream_copy_bench: cannot write %s\n", source.c_str());
            cleanUp();
            return 2;
        }
        std::printf("source: %u Rgba32 entries of %ux%u written in %.2f s\n", kEntries, kSide,
                    kSide, Seconds(start));
    }
    const MmpDirectoryResult from = ReadMmpDirectory(source);
    if (!from.ok() || from.directory.empty()) {
        std::fprintf(stderr, "stream_copy_bench: %s is not a container with images (%d)\n",
                     source.c_str(), from.code);
        cleanUp();
        return 2;
    }
    std::vector<std::string> names;
    for (const MmpEntry& entry : from.directory)
        names.push_back(entry.name);
    const std::uint64_t sourceSize = fs::file_size(source);
    const MmpEntry& last = from.directory.entries.back();
    const std::uint64_t copiedBytes = last.offset + last.Length() - 4;
    std::printf("source: %s, %zu images, %.1f MiB of entries\n", source.c_str(), names.size(),
                static_cast<double>(copiedBytes) / kMiB);

    double bestCopy = 1e30, bestCp = 1e30;
    int copyResult = 0;
    // Run 0 is a warm-up of both, not counted: the first round of either is often the slowest.
    for (int run = 0; run <= runs; ++run) {
        fs::remove(destination, error);
        if (!CreateEmptyMmp(destination)) {
            std::fprintf(stderr, "stream_copy_bench: cannot create %s\n", destination.c_str());
            cleanUp();
            return 2;
        }
        ::sync();
        auto start = std::chrono::steady_clock::now();
        copyResult = CopyMmpImages(source, destination, names, false);
        const double copySeconds = Seconds(start);
        if (copyResult != 0) {
            std::fprintf(stderr, "stream_copy_bench: CopyMmpImages gave %d\n", copyResult);
            cleanUp();
            return 1;
        }
        if (run > 0) bestCopy = std::min(bestCopy, copySeconds);

        fs::remove(plainCopy, error);
        ::sync();
        const std::string command = "cp " + Quoted(source) + " " + Quoted(plainCopy);
        start = std::chrono::steady_clock::now();
        const int cpStatus = std::system(command.c_str());
        const double cpSeconds = Seconds(start);
        if (cpStatus != 0) {
            std::fprintf(stderr, "stream_copy_bench: `%s` failed\n", command.c_str());
            cleanUp();
            return 2;
        }
        if (run > 0) bestCp = std::min(bestCp, cpSeconds);
        std::printf("%s %d: CopyMmpImages %.3f s, cp %.3f s\n", run > 0 ? "run" : "warm-up", run,
                    copySeconds, cpSeconds);
    }
    const double copyRate = static_cast<double>(copiedBytes) / kMiB / bestCopy;
    const double cpRate = static_cast<double>(sourceSize) / kMiB / bestCp;
    const double ratio = copyRate / cpRate;

    // The copy: same images in the same order, every entry byte for byte, checksums sound.
    bool verified = true;
    DropMmpCaches();
    const MmpDirectoryResult to = ReadMmpDirectory(destination);
    if (!to.ok() || to.directory.size() != from.directory.size()) {
        std::fprintf(stderr, "verify: the destination lists %zu images (code %d), not %zu\n",
                     to.directory.size(), to.code, from.directory.size());
        verified = false;
    }
    for (std::size_t i = 0; verified && i < from.directory.size(); ++i) {
        const MmpEntry& a = from.directory[i];
        const MmpEntry& b = to.directory[i];
        const std::optional<std::uint64_t> ha = HashRange(source, a.offset, a.Length());
        const std::optional<std::uint64_t> hb = HashRange(destination, b.offset, b.Length());
        if (a.name != b.name || a.kind != b.kind || a.width != b.width || a.height != b.height ||
            a.Length() != b.Length() || !ha || !hb || *ha != *hb) {
            std::fprintf(stderr, "verify: entry %zu (%s) differs from the source\n", i,
                         a.name.c_str());
            verified = false;
        }
    }
    if (verified) {
        const std::vector<MmpProblem> problems = VerifyMmp(destination);
        for (const MmpProblem& problem : problems)
            std::fprintf(stderr, "verify: %s\n", DescribeMmpProblem(problem, problem.name).c_str());
        verified = problems.empty() && fs::file_size(destination) == 4 + copiedBytes;
    }
    cleanUp();

    std::printf("\nstream copy of %zu images, %.1f MiB (best of %d runs)\n", names.size(),
                static_cast<double>(copiedBytes) / kMiB, runs);
    std::printf("  CopyMmpImages  %8.3f s  %8.1f MiB/s\n", bestCopy, copyRate);
    std::printf("  cp             %8.3f s  %8.1f MiB/s\n", bestCp, cpRate);
    std::printf("  ratio %.2f of cp (goal >= %.2f): %s\n", ratio, kGoal,
                ratio >= kGoal ? "met" : "NOT met");
    std::printf("  destination verified: %s\n", verified ? "yes" : "NO");
    return verified ? 0 : 1;
}
