// The cost of container edits as transactions.
//
//   container_edit_bench [--dir DIR] [--packing-only] [--keep]
//
// 1. Packing: AppendMmpImage of 1,000 and of 20,000 images of 1 x 1, and of 100 and of 2,000
//    images of 64 x 64, each run into a fresh container; time per image at the large count
//    against the small one (goal: within 1.5x, linear time), and the calls that change the
//    file per image. On a disk the time is mostly the fsyncs; on a tmpfs (--dir /dev/shm
//    --packing-only) it is the engine's own work.
// 2. Durability: on a 1 GiB container (64 Rgba32 entries of 16 MiB), the delete of the first
//    image and the copy of all images into an empty container, against the same bytes moved in
//    place without a journal or fsync (what the edits did before they were transactions); both
//    with and without the write-back to the disk counted for the in-place figure (goals: within
//    2.2x for the tail move, 1.2x for the append).
// Each result is checked (names, counts, VerifyMmp). Exit status 0 when every check held, 1 when
// one did not, 2 on a usage or setup error.
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench_support.h"
#include "mmp/byte_moves.h"
#include "mmp/editing.h"
#include "mmp/format.h"
#include "mmp/reader.h"
#include "mmp/transaction.h"
#include "mmp/verify.h"
#include "platform/file.h"
#include "raw_container.h"

namespace {

using namespace texorel;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

bool failed = false;
double callsPerImage = 0;  // of the last packing run

void Check(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "container_edit_bench: check failed: %s\n", what);
    failed = true;
}

double Time(const std::function<void()>& work) {
    const auto start = Clock::now();
    work();
    return bench::Seconds(Clock::now() - start);
}

ImageBuffer Image(std::uint32_t side) {
    ImageBuffer image;
    image.bitsPerPixel = 24;
    image.width = side;
    image.height = side;
    image.pixels.resize(std::size_t{side} * side * 4);
    for (std::size_t i = 0; i < image.pixels.size(); ++i)
        image.pixels[i] = static_cast<std::uint8_t>(i * 7);
    return image;
}

// Seconds per image of packing `count` images of `side` x `side` into a new container.
double PackPerImage(const std::string& path, std::uint32_t count, std::uint32_t side) {
    fs::remove(path);
    DropMmpCaches();
    const ImageBuffer image = Image(side);
    Check(CreateEmptyMmp(path), "create the container");
    int last = 0;
    std::uint64_t calls = 0;
    platform::SetFileFaultHookForTesting([&calls](platform::FileCall, std::uint64_t) {
        ++calls;
        return 0;
    });
    const double seconds = Time([&] {
        for (std::uint32_t i = 0; i < count; ++i)
            last = AppendMmpImage(path, image, "img" + std::to_string(i), 4);
    });
    platform::SetFileFaultHookForTesting({});
    callsPerImage = static_cast<double>(calls) / count;
    Check(last == static_cast<int>(count), "every image appended");
    DropMmpCaches();
    Check(ReadMmpDirectory(path).directory.size() == count, "the directory lists every image");
    fs::remove(path);
    return seconds / count;
}

void Packing(const std::string& dir) {
    std::printf("== packing into one container (per image)\n");
    struct Run {
        std::uint32_t side, small, large;
    };
    for (const Run& run : {Run{1, 1000, 20000}, Run{64, 100, 2000}}) {
        const std::string path = dir + "/pack_bench.mmp";
        const double few = PackPerImage(path, run.small, run.side);
        const double fewCalls = callsPerImage;
        const double many = PackPerImage(path, run.large, run.side);
        std::printf(
            "%u x %u: %u images %.1f us/image, %u images %.1f us/image: %.2fx "
            "(goal 1.5x: %s); %.1f and %.1f calls that change files per image\n",
            run.side, run.side, run.small, few * 1e6, run.large, many * 1e6, many / few,
            many / few <= 1.5 ? "met" : "NOT met", fewCalls, callsPerImage);
    }
}

std::vector<bench::RawEntry> BigEntries() {
    std::vector<bench::RawEntry> entries;
    for (int i = 0; i < 64; ++i)
        entries.push_back({"tex_" + std::to_string(i), 5, 2048});
    return entries;
}

// The first image deleted by moving the rest down in place and cutting the file, as the edit
// did before it was a transaction: no journal, no fsync.
bool DeleteFirstInPlace(const std::string& path) {
    const MmpDirectoryResult read = ReadMmpDirectory(path);
    if (!read.ok() || read.directory.size() < 2) return false;
    const MmpEntry& first = read.directory[0];
    std::optional<platform::File> file = platform::File::Open(path, platform::OpenMode::ReadWrite);
    if (!file || RemoveBytes(*file, first.offset, first.Length()) != 0) return false;
    const std::uint32_t count = static_cast<std::uint32_t>(read.directory.size() - 1);
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(count), 0, 0, 0};
    return file->WriteExactAt(0, bytes, 4);
}

// Every entry appended by a kernel copy and the count written, without a journal or fsync.
bool CopyAllInPlace(const std::string& source, const std::string& destination) {
    const MmpDirectoryResult read = ReadMmpDirectory(source);
    std::optional<platform::File> in = platform::File::Open(source, platform::OpenMode::Read);
    std::optional<platform::File> out =
        platform::File::Open(destination, platform::OpenMode::ReadWrite);
    if (!read.ok() || !in || !out) return false;
    const std::uint64_t length =
        read.directory.entries.back().offset + read.directory.entries.back().Length() - 4;
    const auto count = static_cast<std::uint32_t>(read.directory.size());
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(count), 0, 0, 0};
    return in->CopyTo(4, *out, 4, length) && out->WriteExactAt(0, bytes, 4);
}

std::vector<std::string> Names(const std::string& path) {
    std::vector<std::string> names;
    for (const MmpEntry& entry : ReadMmpDirectory(path).directory)
        names.push_back(entry.name);
    return names;
}

void Durability(const std::string& dir) {
    std::printf("== durability on a 1 GiB container (64 images of 16 MiB)\n");
    const std::string source = dir + "/edit_source.mmp";
    const std::string work = dir + "/edit_work.mmp";
    const std::string target = dir + "/edit_target.mmp";
    if (!bench::WriteRawContainer(source, BigEntries())) {
        std::fprintf(stderr, "container_edit_bench: cannot write %s\n", source.c_str());
        failed = true;
        return;
    }
    std::vector<std::string> all = Names(source);
    const std::vector<std::string> rest(all.begin() + 1, all.end());
    auto fresh = [&](const std::string& path, bool empty) {
        fs::remove(path);
        if (empty)
            CreateEmptyMmp(path);
        else
            fs::copy_file(source, path);
        DropMmpCaches();
        ::sync();
    };

    double inPlace = 0, inPlaceSynced = 0, transaction = 0;
    for (int round = 0; round < 2; ++round) {
        fresh(work, false);
        inPlace = Time([&] { Check(DeleteFirstInPlace(work), "delete in place"); });
        inPlaceSynced = inPlace + Time([] { ::sync(); });
        Check(Names(work) == rest, "in place: the rest of the images remain");
        fresh(work, false);
        transaction = Time([&] { Check(DeleteMmpImages(work, {all[0]}) == 0, "delete"); });
        Check(Names(work) == rest, "the rest of the images remain");
    }
    Check(VerifyMmp(work).empty(), "the container verifies after the delete");
    std::printf(
        "delete the first image: in place %.3f s (%.3f s with the write-back), "
        "transaction %.3f s (%s): %.2fx, %.2fx with the write-back (goal 2.2x: %s)\n",
        inPlace, inPlaceSynced, transaction,
        LastCommitWay() == CommitWay::Beside ? "written beside and renamed" : "journal",
        transaction / inPlace, transaction / inPlaceSynced,
        transaction / inPlaceSynced <= 2.2 ? "met" : "NOT met");

    for (int round = 0; round < 2; ++round) {
        fresh(target, true);
        inPlace = Time([&] { Check(CopyAllInPlace(source, target), "copy in place"); });
        inPlaceSynced = inPlace + Time([] { ::sync(); });
        fresh(target, true);
        transaction = Time([&] { Check(CopyMmpImages(source, target, all, false) == 0, "copy"); });
        Check(Names(target) == all, "every image copied");
    }
    Check(VerifyMmp(target).empty(), "the copy verifies");
    std::printf(
        "copy 1 GiB of images: in place %.3f s (%.3f s with the write-back), "
        "transaction %.3f s: %.2fx, %.2fx with the write-back (goal 1.2x: %s)\n",
        inPlace, inPlaceSynced, transaction, transaction / inPlace, transaction / inPlaceSynced,
        transaction / inPlaceSynced <= 1.2 ? "met" : "NOT met");
}

}  // namespace

int main(int argc, char** argv) {
    std::string dir = TEXOREL_BENCH_DATA_DIR;
    bool keep = false;
    bool packingOnly = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--dir" && i + 1 < argc) {
            dir = argv[++i];
        } else if (arg == "--packing-only") {
            packingOnly = true;
        } else if (arg == "--keep") {
            keep = true;
        } else {
            std::fprintf(stderr,
                         "usage: container_edit_bench [--dir DIR] [--packing-only] [--keep]\n");
            return 2;
        }
    }
    std::error_code error;
    fs::create_directories(dir, error);
    if (error) {
        std::fprintf(stderr, "container_edit_bench: cannot create %s\n", dir.c_str());
        return 2;
    }
    dir = fs::absolute(dir).string();
    Packing(dir);
    if (!packingOnly) Durability(dir);
    if (!keep)
        for (const char* name : {"/edit_source.mmp", "/edit_work.mmp", "/edit_target.mmp"})
            fs::remove(dir + name);
    return failed ? 1 : 0;
}
