/*
 * Writes the containers and bitmaps that the editing operations need, and describes each operation
 * as command-line arguments in which "@" stands for a folder not yet known. Image names in the
 * arguments are taken from the same plans the containers were written from. CommandLine later puts
 * in the folder, so one description can be run on many copies of the containers.
 */
#include "scenarios.h"

#include <stdexcept>

#include "fixture_writer.h"

namespace crash {
namespace {

// Throws, so that no scenario is returned with one of its files unwritten.
void MustWrite(bool written, const std::string& path) {
    if (!written) throw std::runtime_error("cannot write " + path);
}

// Gives back the plan it wrote, from which callers take the image names for their arguments.
std::vector<FixtureImage> WriteImages(const std::string& path, std::size_t count,
                                      std::uint64_t bytes, const std::string& prefix,
                                      std::uint64_t seed) {
    std::vector<FixtureImage> images = PlanImages(count, bytes, prefix, seed);
    MustWrite(WriteContainer(path, images), path);
    return images;
}

}  // namespace

std::vector<Operation> BuildEditScenario(const std::string& folder, const std::string& sources,
                                         const Sizes& sizes, std::uint64_t seed) {
    // At least 8 images keep the indices used below apart: n / 2 is then 4 or more and never one
    // of 1, 2 and 3.
    const std::size_t n = std::max<std::size_t>(sizes.images, 8);
    const std::vector<FixtureImage> a =
        WriteImages(folder + "/a.mmp", n, sizes.containerBytes, "tex", seed);
    // The second container of the move, and of the copy, which holds two of a's names early
    // on, with other pixels, so that replacing them moves most of it.
    const std::size_t m = std::max<std::size_t>(n / 4, 4);
    // A quarter of the main container: 100 images give 25 here. The lower limit of 4 makes sure
    // that b[1] and b[2] exist.
    std::vector<FixtureImage> b = PlanImages(m, sizes.containerBytes / 4, "dst", seed + 1);
    MustWrite(WriteContainer(folder + "/b.mmp", b), folder + "/b.mmp");
    // The order matters: b.mmp is already on disk with its own names for the move, and only r.mmp,
    // written next, gets the two names that the copy replaces.
    b[1].name = a[1].name;
    b[2].name = a[2].name;
    MustWrite(WriteContainer(folder + "/r.mmp", b), folder + "/r.mmp");
    // One image: a command that packs several makes one edit of each.
    const std::string added = sources + "/added.bmp";
    MustWrite(WriteBmp(added, sizes.addedSide, sizes.addedSide, seed + 10), added);
    const std::string& one = a[1].name;
    // Only the move sets the last field, so only there may the images end up in both containers.
    // The target of "rename --replace" is an image from the middle of the same container, so there
    // is one to replace.
    std::vector<Operation> ops = {
        {"delete one image", {"a.mmp"}, {"delete", "@/a.mmp", one}},
        {"rename to a longer name",
         {"a.mmp"},
         {"rename", "@/a.mmp", one, one + "_with_a_longer_name"}},
        {"rename to a shorter name", {"a.mmp"}, {"rename", "@/a.mmp", one, "s"}},
        {"rename --replace", {"a.mmp"}, {"rename", "@/a.mmp", one, a[n / 2].name, "--replace"}},
        {"move",
         {"a.mmp", "b.mmp"},
         {"move", "@/a.mmp", one, a[2].name, a[3].name, "--to", "@/b.mmp"},
         true},
        {"copy --replace",
         {"a.mmp", "r.mmp"},
         {"copy", "@/a.mmp", one, a[2].name, "--to", "@/r.mmp", "--replace"}},
        {"add", {"a.mmp"}, {"add", "@/a.mmp", added, "--bits", "24"}},
    };
    return ops;
}

// All three pairs edit c.mmp; s.mmp is only the source of the copy. Within a pair the two commands
// name different images or files, so neither takes away what the other needs.
std::vector<OperationPair> BuildPairScenario(const std::string& folder, const std::string& sources,
                                             const Sizes& sizes, std::uint64_t seed) {
    const std::size_t n = std::max<std::size_t>(sizes.images, 8);
    const std::vector<FixtureImage> c =
        WriteImages(folder + "/c.mmp", n, sizes.containerBytes, "img", seed);
    const std::vector<FixtureImage> s =
        WriteImages(folder + "/s.mmp", 4, sizes.containerBytes / 8, "src", seed + 1);
    const std::string x = sources + "/x.bmp", y = sources + "/y.bmp";
    MustWrite(WriteBmp(x, sizes.addedSide, sizes.addedSide, seed + 2), x);
    MustWrite(WriteBmp(y, sizes.addedSide, sizes.addedSide, seed + 3), y);
    // Every operation lists both containers, even those that touch only c.mmp, so the two sides of
    // a pair always work on the same set.
    const std::vector<std::string> both = {"c.mmp", "s.mmp"};
    // 8-bit images, as the command packs by default: their palettes take a while to make,
    // which is when another process may change the container under a careless writer.
    const Operation addX{"add x", both, {"add", "@/c.mmp", x}};
    const Operation addY{"add y", both, {"add", "@/c.mmp", y}};
    const Operation remove{"delete", both, {"delete", "@/c.mmp", c[1].name}};
    const Operation rename{"rename", both, {"rename", "@/c.mmp", c[2].name, c[2].name + "_longer"}};
    const Operation copy{"copy", both, {"copy", "@/s.mmp", s[1].name, "--to", "@/c.mmp"}};
    return {
        {"add + add", both, addX, addY},
        {"add + delete", both, addX, remove},
        {"rename + copy", both, rename, copy},
    };
}

std::vector<std::string> CommandLine(const std::string& cli, const Operation& operation,
                                     const std::string& folder) {
    std::vector<std::string> line = {cli};
    // Only a leading "@/" is replaced, and its slash is kept: with the folder /w/c, "@/a.mmp"
    // becomes "/w/c/a.mmp". Other arguments, such as image names and the paths of bitmaps, pass
    // unchanged, each as an element of its own.
    for (const std::string& a : operation.arguments)
        line.push_back(a.compare(0, 2, "@/") == 0 ? folder + a.substr(1) : a);
    return line;
}

}  // namespace crash
