// Times the image-information cache file: StringNodeSave and StringNodeLoad of a map of 100,000
// records with paths and values as the panels store them, against a plain write and a plain read
// of a file of the same size, in the same run. Goal: each within 3x of its plain counterpart.
//
//   string_node_bench [--dir DIR] [--records N] [--runs N] [--keep]
//
// Each figure is the best of N runs (default 9) after a first run, which is shown too; the page
// cache is warm throughout. The plain write creates-or-empties a file and writes the bytes in one
// call, the plain read opens a file and reads it whole into a fresh buffer. The save is timed on
// the map as built by insertions (its nodes lie in the order the paths came) and on the map as
// loaded (in file order, as at shutdown after a start-up load); a plain write renamed over the
// old file shows what the save's safe replacement costs by itself. The load is checked: the loaded
// tree must answer every lookup as the saved one did and save to the same bytes. Exit status 0
// when the results verified (whether or not the goal was met), 1 when they did not, 2 on a usage
// or setup error.
#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "imaging/image_info_record.h"
#include "imaging/string_node.h"

namespace {

using namespace texorel;
using Clock = std::chrono::steady_clock;

constexpr double kGoal = 3.0;

// A small deterministic generator, so every run builds the same map.
class Random {
  public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return state_;
    }
    std::uint32_t Below(std::uint32_t n) { return static_cast<std::uint32_t>(Next() % n); }
    template <typename T, std::size_t N>
    const T& Pick(const T (&items)[N]) {
        return items[Below(static_cast<std::uint32_t>(N))];
    }

  private:
    std::uint64_t state_;
};

const char* const kRoots[] = {
    "C:\\Games\\Mod\\textures\\",   "C:\\Games\\Mod\\data\\maps\\",
    "D:\\Work\\Art\\Export\\",      "C:\\Users\\Artist\\Pictures\\Reference\\",
    "E:\\Backup\\Textures\\2019\\", "C:\\Games\\Sky Island\\Mods\\HD Pack\\textures\\"};
const char* const kFolders[] = {"level", "act", "zone", "set", "chapter"};
const char* const kNames[] = {"wall",  "floor", "stone", "brick", "grass", "metal",
                              "wood",  "door",  "sky",   "water", "lava",  "rock",
                              "crate", "roof",  "glass", "sand",  "snow",  "tile"};
const char* const kExtensions[] = {".bmp", ".jpg", ".png", ".tga", ".tif", ".bmp", ".bmp"};

// One record's path: an ordinary image file, an image inside an MMP file, or a frame of a
// multi-frame file.
std::string MakePath(Random& random) {
    char text[256];
    const char* root = random.Pick(kRoots);
    const char* folder = random.Pick(kFolders);
    const unsigned level = random.Below(40);
    const char* name = random.Pick(kNames);
    switch (random.Below(10)) {
        case 0:
        case 1:
        case 2:
            std::snprintf(text, sizeof text, "%s%s%02u\\pack_%s.mmp::%s_%u", root, folder, level,
                          random.Pick(kNames), name, random.Below(400));
            break;
        case 3:
            std::snprintf(text, sizeof text, "%s%s%02u\\anim_%s%02u.gif::Time%010u", root, folder,
                          level, name, random.Below(30), random.Below(64));
            break;
        default:
            std::snprintf(text, sizeof text, "%s%s%02u\\%s_%04u%s", root, folder, level, name,
                          random.Below(3000), random.Pick(kExtensions));
            break;
    }
    return text;
}

ImageInfoRecord MakeRecord(Random& random) {
    static const std::uint32_t kFormats[] = {0x30803, 0x21808, 0x22009, 0x26200A, 0x21006};
    ImageInfoRecord record;
    record.width = 1 << (3 + random.Below(8));
    record.height = 1 << (3 + random.Below(8));
    record.count = random.Below(8) == 0 ? static_cast<std::int32_t>(1 + random.Below(120)) : 1;
    record.pixelFormat = random.Pick(kFormats);
    record.size = std::int64_t{record.width} * record.height * (1 + random.Below(4)) + 54;
    const std::uint64_t fileTime = 132000000000000000ull + random.Next() % 8000000000000000ull;
    record.timeHigh = static_cast<std::uint32_t>(fileTime >> 32);
    record.timeLow = static_cast<std::uint32_t>(fileTime);
    return record;
}

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// The time of the first run, and the best of `runs` runs after it; `run` times itself and gives
// -1 on failure.
struct Times {
    double first = -1;
    double best = -1;
};

template <typename F>
Times BestOf(int runs, F&& run) {
    Times times;
    times.first = run();
    if (times.first < 0) return {};
    times.best = 1e30;
    for (int i = 0; i < runs; ++i) {
        const double seconds = run();
        if (seconds < 0) return {};
        times.best = std::min(times.best, seconds);
    }
    return times;
}

template <typename F>
double Timed(F&& call) {
    const Clock::time_point start = Clock::now();
    const bool ok = call();
    const double seconds = Seconds(Clock::now() - start);
    return ok ? seconds : -1;
}

bool PlainWrite(const std::string& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    return ::close(fd) == 0 && done == bytes.size();
}

// Reads the file whole into a fresh buffer; the sum of a few bytes keeps the read from being
// left out.
bool PlainRead(const std::string& path, std::uint64_t& checksum) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return false;
    }
    const auto size = static_cast<std::size_t>(st.st_size);
    auto buffer = std::make_unique_for_overwrite<char[]>(size);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, buffer.get() + done, size - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    for (std::size_t i = 0; i < size; i += 4096)
        checksum += static_cast<unsigned char>(buffer[i]);
    return done == size;
}

std::string ReadWhole(const std::string& path) {
    std::string bytes;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return bytes;
    char chunk[65536];
    std::size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes.append(chunk, n);
    std::fclose(file);
    return bytes;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: string_node_bench [--dir DIR] [--records N] [--runs N] [--keep]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string dir = TEXOREL_BENCH_DATA_DIR;
    long records = 100000;
    int runs = 9;
    bool keep = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--dir" && i + 1 < argc)
            dir = argv[++i];
        else if (arg == "--records" && i + 1 < argc)
            records = std::atol(argv[++i]);
        else if (arg == "--runs" && i + 1 < argc)
            runs = std::atoi(argv[++i]);
        else if (arg == "--keep")
            keep = true;
        else
            return Usage();
    }
    if (records <= 0 || runs <= 0) return Usage();
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    const std::string cachePath = dir + "/string_node_bench.ndb";
    const std::string plainPath = dir + "/string_node_bench.plain";

    // Memory given back by a run is kept for the next one, for the plain read (whose buffer
    // glibc would keep anyway) and the map alike, so that the best runs compare the work itself
    // rather than page faults. The first runs show what a fresh process pays.
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 512 << 20);

    // The map, as the panels fill it: distinct paths, each stored once, then one in twenty
    // stored again with a new record (a file that changed).
    Random random(20261222);
    std::vector<std::pair<std::string, std::string>> entries;
    entries.reserve(static_cast<std::size_t>(records));
    StringNodeDb db;
    const Clock::time_point buildStart = Clock::now();
    while (entries.size() < static_cast<std::size_t>(records)) {
        std::string path = MakePath(random);
        if (StringNodeLookup(db, path)) continue;
        std::string value = FormatImageInfoRecord(MakeRecord(random));
        if (!StringNodeInsert(db, path, value)) {
            std::fprintf(stderr, "string_node_bench: could not store %s\n", path.c_str());
            return 2;
        }
        entries.emplace_back(std::move(path), std::move(value));
    }
    for (std::size_t i = 0; i < entries.size(); i += 20) {
        entries[i].second = FormatImageInfoRecord(MakeRecord(random));
        if (!StringNodeInsert(db, entries[i].first, entries[i].second)) return 2;
    }
    const double buildSeconds = Seconds(Clock::now() - buildStart);
    std::size_t pathBytes = 0;
    for (const auto& entry : entries)
        pathBytes += entry.first.size();

    const Times save =
        BestOf(runs, [&] { return Timed([&] { return StringNodeSave(db, cachePath) == 0; }); });
    const std::string bytes = ReadWhole(cachePath);
    if (save.best < 0 || bytes.empty()) {
        std::fprintf(stderr, "string_node_bench: cannot write %s\n", cachePath.c_str());
        return 2;
    }
    // Into an empty map each time; releasing the loaded map afterwards is not part of the load.
    const Times load = BestOf(runs, [&] {
        StringNodeDb fresh;
        return Timed([&] { return StringNodeLoad(fresh, cachePath) == 0; });
    });
    std::uint64_t checksum = 0;
    const Times write =
        BestOf(runs, [&] { return Timed([&] { return PlainWrite(plainPath, bytes); }); });
    const Times read =
        BestOf(runs, [&] { return Timed([&] { return PlainRead(plainPath, checksum); }); });
    // What replacing a file safely costs by itself: the same write to a temporary file renamed
    // over the old one (on ext4 the rename also starts writing the new file's blocks back).
    const std::string temporaryPath = plainPath + ".tmp";
    const Times replace = BestOf(runs, [&] {
        return Timed([&] {
            return PlainWrite(temporaryPath, bytes) &&
                   std::rename(temporaryPath.c_str(), plainPath.c_str()) == 0;
        });
    });
    if (load.best < 0 || write.best < 0 || read.best < 0 || replace.best < 0) {
        std::fprintf(stderr, "string_node_bench: file I/O failed in %s\n", dir.c_str());
        return 2;
    }

    // Lookups, and the check of the load.
    StringNodeDb loaded;
    bool verified = StringNodeLoad(loaded, cachePath) == 0 && loaded.Size() == db.Size();
    const Clock::time_point lookupStart = Clock::now();
    for (const auto& [path, value] : entries) {
        const std::optional<std::string_view> found = StringNodeLookup(loaded, path);
        if (found != value) verified = false;
    }
    const double lookupSeconds = Seconds(Clock::now() - lookupStart);
    const std::string again = dir + "/string_node_bench.again.ndb";
    verified = verified && StringNodeSave(loaded, again) == 0 && ReadWhole(again) == bytes;
    // The save at shutdown after a start-up load: the tree lies in the file's order.
    const Times saveLoaded =
        BestOf(runs, [&] { return Timed([&] { return StringNodeSave(loaded, again) == 0; }); });

    const double mib = static_cast<double>(bytes.size()) / (1024.0 * 1024.0);
    std::printf(
        "string_node_bench: %zu records, paths %.1f bytes on average, file %zu bytes "
        "(%.2f MiB); best of %d runs after a first one\n",
        entries.size(), static_cast<double>(pathBytes) / static_cast<double>(records), bytes.size(),
        mib, runs);
    std::printf("  %-34s %10s %10s %10s %8s\n", "", "first run", "best", "MiB/s", "ratio");
    auto row = [&](const char* name, const Times& t, const Times* plain) {
        char ratio[16] = "";
        if (plain) std::snprintf(ratio, sizeof ratio, "%.2fx", t.best / plain->best);
        std::printf("  %-34s %7.2f ms %7.2f ms %10.0f %8s\n", name, t.first * 1e3, t.best * 1e3,
                    mib / t.best, ratio);
    };
    row("plain write", write, nullptr);
    row("StringNodeSave (map built by inserts)", save, &write);
    row("StringNodeSave (map as loaded)", saveLoaded, &write);
    row("plain write + rename over the old", replace, &write);
    row("plain read", read, nullptr);
    row("StringNodeLoad", load, &read);
    std::printf("  building the map by %zu inserts: %.1f ms; %zu lookups: %.1f ms (%.0f ns each)\n",
                entries.size() + entries.size() / 20, buildSeconds * 1e3, entries.size(),
                lookupSeconds * 1e3, lookupSeconds * 1e9 / static_cast<double>(entries.size()));
    const bool met = save.best <= kGoal * write.best && load.best <= kGoal * read.best;
    std::printf("  goal: save and load within %.0fx of the plain write and read: %s\n", kGoal,
                met ? "met" : "NOT met");
    std::printf("  loaded tree %s\n",
                verified ? "verified: every lookup equal, saved again to the same bytes"
                         : "FAILED the check");

    if (!keep) {
        std::filesystem::remove(cachePath, error);
        std::filesystem::remove(plainPath, error);
        std::filesystem::remove(again, error);
    }
    return verified ? 0 : 1;
}
