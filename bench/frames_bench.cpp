// Times the frames of animated GIF files: the listing of a GIF's frames (ListObjects, as the
// panels and the command line's sources read it), the information of every frame one by one (the
// panels' idle fill asks GetObjectInfo row by row), the decoding of every frame in order with a
// kept reader (as a translation reads them), and `texorel-cli add` of every frame of a GIF into
// a new container.
//
//   frames_bench --cli PATH [--dir DIR] [--frames N] [--side S] [--big-frames N] [--runs N]
//                [--keep]
//
// The GIF of --frames frames (default 200) of S x S (default 64) is timed in all three ways; the
// GIF of --big-frames frames (default 20,000) of 1 x 1 by the listing, the decoding and `add`
// (0 leaves it out). Every timed listing and information pass gets a copy of its own, so that
// nothing remembered of an earlier pass counts. The files are written by a small GIF writer of this
// folder into DIR/frames (DIR by default the build's bench-data folder) and removed unless --keep
// is given. Each timing is the best of
// --runs runs (default 2; the big `add` runs once). Exit status 0 when every result was checked
// right (every frame listed, described as 8-bit and packed), 1 when not, 2 on a usage or setup
// error.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "gif_writer.h"
#include "imaging/decode.h"
#include "imaging/image_info.h"
#include "imaging/keep_frame_readers.h"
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

// The listing of a GIF's frames: every frame named, in order, with its 8-bit type.
bool ListAll(const std::string& gif, int frames) {
    places::ListRequest request;
    request.frameDimension = 0;
    const std::vector<std::string> listed = places::ListObjects(gif + "::", request);
    return listed.size() == static_cast<std::size_t>(frames) && listed.back().ends_with(".8bit");
}

// Every frame decoded in order, one reader kept from frame to frame.
bool DecodeAll(const std::string& gif, int frames, int side) {
    const KeepFrameReaders keep;
    bool right = true;
    for (int i = 0; i < frames; ++i) {
        std::unique_ptr<ImageBuffer> buffer;
        right &= DecodeImageFile(gif, i, 0, buffer) == 0 &&
                 buffer->width == static_cast<std::uint32_t>(side);
    }
    return right;
}

// A copy of the file of its own for each timed pass, named by the pass.
std::function<std::string()> Copies(const std::string& file) {
    auto next = std::make_shared<int>(0);
    return [file, next] {
        const std::string copy = file + "." + std::to_string((*next)++) + ".gif";
        std::error_code error;
        fs::copy_file(file, copy, fs::copy_options::overwrite_existing, error);
        return copy;
    };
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

    // Each pass is timed without the copy it works on.
    auto timed = [runs](const std::function<std::string()>& copy,
                        const std::function<bool(const std::string&)>& work, bool& right) {
        double best = 1e30;
        for (int run = 0; run < runs; ++run) {
            const std::string file = copy();
            best = std::min(best, bench::BestOf(
                                      1, [&] { return work(file); }, right));
        }
        return best;
    };
    const auto copyGif = Copies(gif);
    bool listedRight = true;
    const double listSeconds = timed(
        copyGif, [&](const std::string& file) { return ListAll(file, frames); }, listedRight);

    // The information of every frame, one object path at a time.
    bool infoRight = true;
    const double infoSeconds = timed(
        copyGif,
        [&](const std::string& file) {
            bool right = true;
            for (int i = 0; i < frames; ++i) {
                char name[32];
                std::snprintf(name, sizeof name, "::Time%010d", i);
                ImageInfo info;
                right &= GetObjectInfo(file + name, info) == 0 && info.width == side &&
                         info.count == frames && info.pixelFormat == 0x30803;
            }
            return right;
        },
        infoRight);
    bool decodedRight = true;
    const double decodeSeconds = bench::BestOf(
        runs, [&] { return DecodeAll(gif, frames, side); }, decodedRight);

    bool addRight = true;
    const std::string mmp = folder + "/frames.mmp";
    const double addSeconds = bench::BestOf(
        runs, [&] { return AddAll(cli, mmp, gif, frames); }, addRight);
    bool bigRight = true;
    double bigList = 0, bigDecode = 0, bigAdd = 0;
    if (bigFrames > 0) {
        bigList = timed(
            Copies(big), [&](const std::string& file) { return ListAll(file, bigFrames); },
            bigRight);
        bigDecode = bench::BestOf(
            1, [&] { return DecodeAll(big, bigFrames, 1); }, bigRight);
        bigAdd = bench::BestOf(
            1, [&] { return AddAll(cli, mmp, big, bigFrames); }, bigRight);
    }
    if (!keep) fs::remove_all(folder, error);

    std::printf("\nframes of a GIF of %d frames of %d x %d, best of %d runs\n", frames, side, side,
                runs);
    std::printf("  listing (ListObjects)            %9.3f s  %s\n", listSeconds,
                listedRight ? "every frame, 8bit" : "WRONG");
    std::printf("  GetObjectInfo of every frame     %9.3f s  %s\n", infoSeconds,
                infoRight ? "every frame, 0x30803" : "WRONG");
    std::printf("  decoding every frame in order    %9.3f s  %s\n", decodeSeconds,
                decodedRight ? "every frame" : "WRONG");
    std::printf("  texorel-cli add --bits 24        %9.3f s  %s\n", addSeconds,
                addRight ? "every frame packed" : "WRONG");
    if (bigFrames > 0) {
        std::printf("\na GIF of %d frames of 1 x 1, one run (%s)\n", bigFrames,
                    bigRight ? "every frame listed, decoded and packed" : "WRONG");
        std::printf("  listing (ListObjects)            %9.3f s\n", bigList);
        std::printf("  decoding every frame in order    %9.3f s\n", bigDecode);
        std::printf("  texorel-cli add --bits 24        %9.3f s\n", bigAdd);
    }
    return listedRight && infoRight && decodedRight && addRight && bigRight ? 0 : 1;
}
