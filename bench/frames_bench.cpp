// Times the frames of animated GIF files: the listing of a GIF's frames (ListObjects, as the
// panels and the command line's sources read it), the information of every frame one by one (the
// panels' idle fill asks GetObjectInfo row by row), and `texorel-cli add` of every frame of a
// GIF into a new container.
//
//   frames_bench --cli PATH [--dir DIR] [--frames N] [--side S] [--big-frames N] [--runs N]
//                [--keep]
//
// The GIF of --frames frames (default 200) of S x S (default 64) is timed in all three ways; the
// GIF of --big-frames frames (default 20,000) of 1 x 1 only by `add` (0 leaves it out). The
// files are written by a small GIF writer of this folder into DIR/frames (DIR by default the
// build's bench-data folder) and removed unless --keep is given. Each timing is the best of
// --runs runs (default 2; the big `add` runs once). Exit status 0 when every result was checked
// right (every frame listed, described as 8-bit and packed), 1 when not, 2 on a usage or setup
// error.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_support.h"
#include "gif_writer.h"
#include "imaging/image_info.h"
#include "mmp/reader.h"
#include "places/list_objects.h"

namespace {

using namespace texorel;
namespace fs = std::filesystem;

int Usage() {
    std::fprintf(stderr,
                 "usage: frames_bench --cli PATH [--dir DIR] [--frames N] [--side S] "
                 "[--big-frames N] [--runs N] [--keep]\n");
    return 2;
}

// `texorel-cli add` of every frame of a GIF into a new container, checked by the container's
// image count.
bool AddAll(const std::string& cli, const std::string& mmp, const std::string& gif, int frames) {
    std::error_code error;
    fs::remove(mmp, error);
    if (!bench::Capture({cli, "create", mmp})) return false;
    if (!bench::Capture({cli, "add", mmp, gif, "--frames", "time", "--bits", "24"})) return false;
    const MmpDirectoryResult read = ReadMmpDirectory(mmp);
    return read.ok() && read.directory.size() == static_cast<std::size_t>(frames);
}

}  // namespace

int main(int argc, char** argv) {
    std::string dir = TEXOREL_BENCH_DATA_DIR;
    std::string cli;
    int frames = 200, side = 64, bigFrames = 20000, runs = 2;
    bool keep = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--dir" && i + 1 < argc)
            dir = argv[++i];
        else if (arg == "--cli" && i + 1 < argc)
            cli = argv[++i];
        else if (arg == "--frames" && i + 1 < argc)
            frames = std::atoi(argv[++i]);
        else if (arg == "--side" && i + 1 < argc)
            side = std::atoi(argv[++i]);
        else if (arg == "--big-frames" && i + 1 < argc)
            bigFrames = std::atoi(argv[++i]);
        else if (arg == "--runs" && i + 1 < argc)
            runs = std::atoi(argv[++i]);
        else if (arg == "--keep")
            keep = true;
        else
            return Usage();
    }
    if (cli.empty() || frames < 2 || frames > 1'000'000 || side < 1 || side > 4096 ||
        bigFrames < 0 || bigFrames > 10'000'000 || runs < 1 || runs > 20)
        return Usage();
    cli = fs::absolute(cli).string();

    std::error_code error;
    const std::string folder = fs::absolute(fs::path(dir) / "frames").string();
    fs::remove_all(folder, error);
    fs::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "frames_bench: cannot create %s: %s\n", folder.c_str(),
                     error.message().c_str());
        return 2;
    }
    const std::string gif = folder + "/anim.gif";
    const std::string big = folder + "/big.gif";
    if (!bench::WriteAnimatedGif(gif, side, side, frames) ||
        (bigFrames > 0 && !bench::WriteAnimatedGif(big, 1, 1, bigFrames))) {
        std::fprintf(stderr, "frames_bench: cannot write the GIF files in %s\n", folder.c_str());
        return 2;
    }

    // The listing: every frame named, in order, with its 8-bit type.
    bool listedRight = true;
    std::vector<std::string> listed;
    const double listSeconds = bench::BestOf(
        runs,
        [&] {
            places::ListRequest request;
            request.frameDimension = 0;
            listed = places::ListObjects(gif + "::", request);
            return listed.size() == static_cast<std::size_t>(frames) &&
                   listed.back().ends_with(".8bit");
        },
        listedRight);

    // The information of every frame, one object path at a time.
    bool infoRight = true;
    const double infoSeconds = bench::BestOf(
        runs,
        [&] {
            bool right = true;
            for (int i = 0; i < frames; ++i) {
                char name[32];
                std::snprintf(name, sizeof name, "::Time%010d", i);
                ImageInfo info;
                right &= GetObjectInfo(gif + name, info) == 0 && info.width == side &&
                         info.count == frames && info.pixelFormat == 0x30803;
            }
            return right;
        },
        infoRight);

    bool addRight = true;
    const std::string mmp = folder + "/frames.mmp";
    const double addSeconds = bench::BestOf(
        runs, [&] { return AddAll(cli, mmp, gif, frames); }, addRight);
    bool bigRight = true;
    const double bigSeconds =
        bigFrames > 0 ? bench::BestOf(
                            1, [&] { return AddAll(cli, mmp, big, bigFrames); }, bigRight)
                      : 0;
    if (!keep) fs::remove_all(folder, error);

    std::printf("\nframes of a GIF of %d frames of %d x %d, best of %d runs\n", frames, side, side,
                runs);
    std::printf("  listing (ListObjects)            %9.3f s  %s\n", listSeconds,
                listedRight ? "every frame, 8bit" : "WRONG");
    std::printf("  GetObjectInfo of every frame     %9.3f s  %s\n", infoSeconds,
                infoRight ? "every frame, 0x30803" : "WRONG");
    std::printf("  texorel-cli add --bits 24        %9.3f s  %s\n", addSeconds,
                addRight ? "every frame packed" : "WRONG");
    if (bigFrames > 0)
        std::printf("  texorel-cli add, %d frames of 1 x 1  %9.3f s  %s\n", bigFrames, bigSeconds,
                    bigRight ? "every frame packed" : "WRONG");
    return listedRight && infoRight && addRight && bigRight ? 0 : 1;
}
