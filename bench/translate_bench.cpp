// Times texorel-cli add and extract on 200 PNG files of 512 x 512 with many colours:
// - add at 8 bits against ImageMagick's `convert FILE -colors 256 -dither None FILE.bmp` run over
//   the same files (goal: 10 times faster);
// - add at 24 bits against decoding the same files and nothing else (goal: within 1.5 times);
// - extract of the 200 images to BMP files against `cp` of the bytes written (goal: within 2
//   times).
// Each timing is the best of N runs (default 2) with a warm page cache; the slowest run is shown
// beside it; extract and cp start each run from an empty folder after a sync. The results are
// checked: the containers hold 200 images of 512 x 512 of the right coding, and the BMP files have
// the size a 24-bit BMP of 512 x 512 has and the pixels of the PNG files they came from.
//
//   translate_bench --cli PATH [--convert PATH] [--dir DIR] [--runs N] [--keep] [--extract-only]
//
// --extract-only packs the 24-bit container once, untimed, and times only extract against cp:
// it skips the ImageMagick run, which takes most of a full run.
//
// Exit status 0 when every result verified (whether or not the goals were met), 1 when one did
// not, 2 on a usage or setup error.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QColor>
#include <QImage>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "imaging/decode.h"
#include "mmp/reader.h"

extern char** environ;

namespace {

using namespace texorel;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kFiles = 200;
constexpr int kSide = 512;
constexpr std::uintmax_t kBmpSize = 54 + 512u * 512u * 3u;

// Runs a program, its output thrown away; true when it exited with 0.
bool Spawn(const std::vector<std::string>& words) {
    std::vector<char*> argv;
    std::vector<std::string> copy = words;
    for (std::string& word : copy)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    int status = 0;
    if (::waitpid(child, &status, 0) != child) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The fastest and the slowest of the timed runs.
struct Seconds {
    double best = 1e30;
    double worst = 0;
};

template <typename Prepare, typename Work>
Seconds TimeRuns(int runs, Prepare prepare, Work work, bool& ok) {
    Seconds seconds;
    for (int run = 0; run < runs; ++run) {
        prepare();
        const Clock::time_point start = Clock::now();
        if (!work()) ok = false;
        const double taken = std::chrono::duration<double>(Clock::now() - start).count();
        seconds.best = std::min(seconds.best, taken);
        seconds.worst = std::max(seconds.worst, taken);
    }
    return seconds;
}

template <typename Work>
double BestSeconds(int runs, Work work, bool& ok) {
    const auto nothing = [] {};
    return TimeRuns(runs, nothing, work, ok).best;
}

std::string FileName(int i) {
    char name[32];
    std::snprintf(name, sizeof name, "tex_%03d.png", i);
    return name;
}

// Smooth gradients with noise on top: tens of thousands of colours in each file.
bool MakeImages(const fs::path& folder) {
    fs::create_directories(folder);
    std::uint32_t state = 12345;
    for (int i = 0; i < kFiles; ++i) {
        QImage image(kSide, kSide, QImage::Format_RGB32);
        for (int y = 0; y < kSide; ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < kSide; ++x) {
                state = state * 1664525u + 1013904223u;
                const int noise = static_cast<int>(state >> 28);
                row[x] =
                    qRgb((x / 2 + i) % 256, (y / 2 + noise) % 256, ((x + y) / 4 + noise * 3) % 256);
            }
        }
        if (!image.save(QString::fromStdString((folder / FileName(i)).string()), "PNG"))
            return false;
    }
    return true;
}

bool CheckContainer(const fs::path& mmp, std::uint32_t kind) {
    const MmpDirectoryResult read = ReadMmpDirectory(mmp.string());
    if (!read.ok() || read.directory.size() != kFiles) return false;
    for (const MmpEntry& entry : read.directory)
        if (entry.kind != kind || entry.width != kSide || entry.height != kSide) return false;
    return true;
}

bool CheckBmps(const fs::path& folder) {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.file_size() != kBmpSize) return false;
        ++count;
    }
    return count == kFiles;
}

// Every BMP file holds the pixels of the PNG file it came from.
bool SamePixels(const fs::path& folder, const std::vector<fs::path>& pngs) {
    for (const fs::path& png : pngs) {
        std::unique_ptr<ImageBuffer> source;
        std::unique_ptr<ImageBuffer> written;
        const fs::path bmp = folder / (png.stem().string() + ".bmp");
        if (DecodeImageFile(png.string(), 0, 0, source) != 0 ||
            DecodeImageFile(bmp.string(), 0, 0, written) != 0 || source->pixels != written->pixels)
            return false;
    }
    return true;
}

void Line(const char* what, double ours, double theirs, const char* against, double goal,
          bool faster) {
    const double ratio = faster ? theirs / ours : ours / theirs;
    const bool met = faster ? ratio >= goal : ratio <= goal;
    std::printf("%-26s %8.3f s   %-28s %8.3f s   %s %5.2fx (goal %s %.1fx) %s\n", what, ours,
                against, theirs, faster ? "faster" : "ratio", ratio, faster ? ">=" : "<=", goal,
                met ? "met" : "NOT MET");
}

void Spread(const char* what, Seconds seconds) {
    std::printf("  %-24s best %.3f s, slowest %.3f s\n", what, seconds.best, seconds.worst);
}

}  // namespace

int main(int argc, char** argv) {
    std::string cli;
    std::string convert = "convert";
    fs::path dir = TEXOREL_BENCH_DATA_DIR;
    int runs = 2;
    bool keep = false;
    bool extractOnly = false;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--cli" && i + 1 < argc)
            cli = argv[++i];
        else if (word == "--convert" && i + 1 < argc)
            convert = argv[++i];
        else if (word == "--dir" && i + 1 < argc)
            dir = argv[++i];
        else if (word == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (word == "--keep")
            keep = true;
        else if (word == "--extract-only")
            extractOnly = true;
        else {
            std::fprintf(stderr,
                         "usage: translate_bench --cli PATH [--convert PATH] [--dir DIR] "
                         "[--runs N] [--keep] [--extract-only]\n");
            return 2;
        }
    }
    if (cli.empty()) {
        std::fprintf(stderr, "translate_bench: --cli PATH is needed\n");
        return 2;
    }
    const fs::path root = dir / "translate_bench";
    fs::remove_all(root);
    const fs::path pngs = root / "png";
    if (!MakeImages(pngs)) {
        std::fprintf(stderr, "translate_bench: cannot write the PNG files in %s\n", pngs.c_str());
        return 2;
    }
    std::vector<fs::path> files;
    for (int i = 0; i < kFiles; ++i)
        files.push_back(pngs / FileName(i));
    InstallImageFileDecoder();
    bool ok = true;

    const fs::path mmp8 = root / "pack8.mmp";
    const fs::path mmp24 = root / "pack24.mmp";
    double add8 = 0, magick = 0, add24 = 0, decode = 0;
    bool packed8 = true;
    if (extractOnly) {
        ok = Spawn({cli, "add", mmp24.string(), pngs.string(), "--bits", "24"}) && ok;
    } else {
        add8 = BestSeconds(
            runs,
            [&] {
                fs::remove(mmp8);
                return Spawn({cli, "add", mmp8.string(), pngs.string(), "--bits", "8"});
            },
            ok);
        packed8 = CheckContainer(mmp8, 1);
        const fs::path converted = root / "converted";
        fs::create_directories(converted);
        magick = BestSeconds(
            1,
            [&] {
                bool all = true;
                for (const fs::path& file : files)
                    all = Spawn({convert, file.string(), "-colors", "256", "-dither", "None",
                                 (converted / file.filename()).string() + ".bmp"}) &&
                          all;
                return all;
            },
            ok);
        add24 = BestSeconds(
            runs,
            [&] {
                fs::remove(mmp24);
                return Spawn({cli, "add", mmp24.string(), pngs.string(), "--bits", "24"});
            },
            ok);
        decode = BestSeconds(
            runs,
            [&] {
                bool all = true;
                for (const fs::path& file : files) {
                    std::unique_ptr<ImageBuffer> image;
                    all = DecodeImageFile(file.string(), 0, 0, image) == 0 && all;
                }
                return all;
            },
            ok);
    }
    const bool packed24 = CheckContainer(mmp24, 4);

    // The folders are emptied and the earlier writes flushed before each timed call, so that
    // neither the removal of the previous run's files nor their write-back is counted.
    const fs::path out = root / "out";
    const Seconds extract = TimeRuns(
        runs,
        [&] {
            fs::remove_all(out);
            fs::create_directories(out);
            ::sync();
        },
        [&] {
            return Spawn({cli, "extract", mmp24.string(), "-o", out.string()});
        },
        ok);
    const bool unpacked = CheckBmps(out) && SamePixels(out, files);
    const fs::path copied = root / "copied";
    const Seconds cp = TimeRuns(
        runs,
        [&] {
            fs::remove_all(copied);
            ::sync();
        },
        [&] {
            return Spawn({"cp", "-r", out.string(), copied.string()});
        },
        ok);

    std::printf("%d PNG files of %d x %d, best of %d runs\n", kFiles, kSide, kSide, runs);
    if (!extractOnly) {
        Line("texorel-cli add --bits 8", add8, magick, "convert -colors 256 (1 run)", 10.0, true);
        Line("texorel-cli add --bits 24", add24, decode, "decoding only", 1.5, false);
    }
    Line("texorel-cli extract", extract.best, cp.best, "cp -r of the BMP files", 2.0, false);
    Spread("texorel-cli extract", extract);
    Spread("cp -r", cp);
    const bool verified = ok && packed8 && packed24 && unpacked;
    std::printf("results %s\n", verified ? "verified" : "NOT VERIFIED");
    if (!keep) fs::remove_all(root);
    return verified ? 0 : 1;
}
