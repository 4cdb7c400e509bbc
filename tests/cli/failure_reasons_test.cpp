// What the command line says when a file cannot be used: special files refused without waiting,
// sources that cannot be read reported by name, and the system's reason in every message.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "cli_runner.h"
#include "mmp/bmp_writer.h"
#include "support/test_support.h"

namespace texorel::test {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

// The only entry of pack.mmp. Tests build MmpBytes({kA}) again to check, byte for byte, that a
// refused command left the container alone.
const EntrySpec kA{.name = "a", .kind = 4, .width = 2, .height = 1};

// Each test gets its own directory with a one-entry container, a 3 x 2 BMP of 24 bits and an empty
// out folder. The paths are const and built from dir, so dir has to stay declared above them:
// members are initialised in declaration order.
class CliReasons : public ::testing::Test {
  protected:
    TempDir dir;
    const std::string mmp = dir.File("pack.mmp");
    const std::string picture = dir.File("pic.bmp");
    void SetUp() override {
        WriteBytes(mmp, MmpBytes({kA}));
        ASSERT_EQ(WriteBmp(PatternImage(24, 3, 2), picture), 0);
        fs::create_directories(dir.File("out"));
    }
};

// Pairs each command line with the path its message has to name. That path need not be an
// argument: when the folder "in" is given, the FIFO found inside it must be named.
TEST_F(CliReasons, AFifoIsRefusedAtOnceByEveryCommand) {
    const std::string fifo = dir.File("q.mmp");
    // Nothing opens the other end of this FIFO, so a command that opened it for reading in the
    // usual blocking way would hang. The check of run.timedOut is what catches that.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directories(dir.File("in"));
    const std::string pipe = dir.File("in/pipe.png");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string out = dir.File("out");
    struct Case {
        Strings arguments;
        std::string named;
    };
    const Case cases[] = {
        {{"list", fifo}, fifo},
        {{"verify", fifo}, fifo},
        {{"info", fifo}, fifo},
        {{"info", pipe}, pipe},
        {{"delete", fifo, "a"}, fifo},
        {{"rename", fifo, "a", "b"}, fifo},
        {{"create", fifo, "--force"}, fifo},
        {{"copy", mmp, "a", "--to", fifo}, fifo},
        {{"copy", fifo, "a", "--to", mmp}, fifo},
        {{"add", fifo, picture}, fifo},
        {{"add", mmp, fifo}, fifo},
        {{"add", mmp, dir.File("in")}, pipe},
        {{"extract", dir.File("in"), "-o", out}, pipe},
        {{"extract", fifo, "-o", out}, fifo},
    };
    // pack.mmp is source or target in several cases, so it is compared after each run and a change
    // is pinned to the command that made it.
    const Bytes before = ReadBytes(mmp);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments[0] + " " + c.arguments[1]);
        const CliRun run = RunCli(c.arguments);
        EXPECT_FALSE(run.timedOut);
        EXPECT_EQ(run.status, 1) << run.err;
        const std::string said = run.out + run.err;  // verify reports on standard output
        EXPECT_NE(said.find(c.named), std::string::npos) << said;
        EXPECT_NE(said.find("FIFO, socket or device"), std::string::npos) << said;
        EXPECT_EQ(ReadBytes(mmp), before);
        // Matters most for create --force and for the copy into the FIFO: neither may put a
        // regular file in its place.
        EXPECT_TRUE(fs::is_fifo(fifo));
    }
}

TEST_F(CliReasons, ASourceThatCannotBeReadFailsTheRunOrIsPassedWithKeepGoing) {
    const std::string bad = dir.File("bad.mmp");
    // Four bytes where a container has its head, then text where the first entry would begin at
    // offset 4.
    WriteBytes(bad, {5, 0, 0, 0, 'j', 'u', 'n', 'k'});
    const std::string locked = dir.File("locked.mmp");
    WriteBytes(locked, MmpBytes({kA}));
    const int holder = ::open(locked.c_str(), O_RDONLY);
    // An flock belongs to the open file description, so a read-only descriptor can hold an
    // exclusive one and a separate open of the same file still meets it. LOCK_NB makes a lock that
    // cannot be had fail the test instead of stalling it. A failed open is caught here too, as
    // flock rejects -1.
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    const std::string target = dir.File("new.mmp");
    struct Case {
        std::string source;
        std::string words;
    };
    const Case cases[] = {{bad, "not a well-formed MMP container"}, {locked, "locked"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        for (const Strings& arguments : {Strings{"add", target, c.source},
                                         Strings{"extract", c.source, "-o", dir.File("out")}}) {
            const CliRun run = RunCli(arguments);
            EXPECT_EQ(run.status, 1) << run.err;
            // The colon ties the reason to this source; the path alone could also turn up
            // elsewhere in the text.
            EXPECT_NE(run.err.find(c.source + ": "), std::string::npos) << run.err;
            EXPECT_NE(run.err.find(c.words), std::string::npos) << run.err;
        }
        // With --keep-going the other sources are still packed, and the run still fails.
        fs::remove(target);
        const CliRun run = RunCli({"add", target, c.source, picture, "--keep-going"});
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_NE(run.err.find(c.words), std::string::npos) << run.err;
        // Two sources were given and only the BMP is packed. The target was removed first, so the
        // second case does not find the image that the first one packed.
        EXPECT_EQ(run.out, "1 of 2 images packed, 0 images renamed\n");
    }
    // A locked container asked about twice in one run is locked both times, never malformed.
    const CliRun run = RunCli({"info", locked + "::a", locked + "::a"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.find("well-formed"), std::string::npos) << run.err;
    // The first and last places of the word differ only if it occurs at least twice. Were it
    // missing, both searches would give npos and the check would fail as well.
    EXPECT_NE(run.err.find("locked"), run.err.rfind("locked")) << run.err;
    ::close(holder);
}

TEST_F(CliReasons, ABrokenLinkIsNamedAsSuch) {
    const std::string dangling = dir.File("dangling.png");
    fs::create_symlink(dir.File("gone.png"), dangling);
    const std::string loop = dir.File("loop.png");
    // loop.png points to loop2.png, which points back. A link can be made before its target
    // exists, so the order of these two calls is free.
    fs::create_symlink(dir.File("loop2.png"), loop);
    fs::create_symlink(loop, dir.File("loop2.png"));
    struct Case {
        std::string link;
        std::string words;
    };
    for (const Case& c : {Case{dangling, "dangling link"}, Case{loop, "symbolic links"}}) {
        for (const Strings& arguments : {Strings{"add", mmp, c.link}, Strings{"info", c.link},
                                         Strings{"extract", c.link, "-o", dir.File("out")}}) {
            SCOPED_TRACE(arguments[0] + " " + c.link);
            EXPECT_TRUE(FailsWith(RunCli(arguments), c.link, c.words));
        }
    }
    // The add commands above named this container as their target, and it must still hold just its
    // first entry.
    EXPECT_EQ(ReadBytes(mmp), MmpBytes({kA}));
}

// Writes the BMP header by hand, since the height wanted here could not come from a real image in
// memory.
TEST_F(CliReasons, InfoShowsTheHeightOfATopDownBmpAsItsSizeEvenAtTheInt32Limit) {
    Bytes header = {'B', 'M'};
    // The file size and the reserved fields, left at zero. With "BM" they fill the first 10 bytes,
    // so the pixel data offset lands where the format wants it.
    for (int i = 0; i < 8; ++i)
        header.push_back(0);
    PutU32(header, 54);  // pixel data offset
    // Size of the info header. Together with the 14 bytes of the file header it gives the offset
    // of 54 above.
    PutU32(header, 40);
    PutU32(header, 2);           // width
    PutU32(header, 0x80000000);  // height -2147483648: top-down, with no 32-bit absolute value
    PutU16(header, 1);
    PutU16(header, 24);
    // The rest of the info header: 16 of its 40 bytes are written by now, and these 24 complete
    // it.
    for (int i = 0; i < 24; ++i)
        header.push_back(0);
    // A row of two 24-bit pixels takes 6 bytes, padded to 8, so this is room for 8 rows out of
    // 2147483648. info has to succeed from the header without asking for the rest.
    header.resize(header.size() + 64);
    const std::string tall = dir.File("tall.bmp");
    WriteBytes(tall, header);
    const CliRun run = RunCli({"info", tall});
    EXPECT_EQ(run.status, 0) << run.err;
    // Cuts the line before the pixel format, so only path, width and height are compared.
    EXPECT_EQ(run.out.substr(0, run.out.find("\t0x")), tall + "\t2\t2147483648");
}

// A small file system of its own, filled up: the failures name the full disk. Needs the right
// to mount (root in a container), else it is skipped.
TEST_F(CliReasons, AFullDiskIsNamed) {
    const std::string disk = dir.File("disk");
    fs::create_directories(disk);
    if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a small file system here";
    // Unmounts on every way out of the test, a failed ASSERT included, and before the fixture
    // deletes the directory around it. MNT_DETACH lets this work even while something still uses
    // the mount. The reference stays valid because disk is declared earlier and so destroyed
    // later.
    struct Unmount {
        const std::string& at;
        ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount{disk};
    const std::string small = disk + "/small.mmp";
    WriteBytes(small, MmpBytes({}));
    const std::string big = dir.File("big.mmp");
    {
        // An image larger than the whole file system, packed here first.
        ASSERT_EQ(WriteBmp(PatternImage(32, 200, 200), dir.File("big.bmp")), 0);
        // 200 x 200 pixels of 4 bytes make 160000 bytes, against the 65536 of the small file
        // system.
        const CliRun run = RunCli({"add", big, dir.File("big.bmp"), "--bits", "32"});
        ASSERT_EQ(run.status, 0) << run.err;
    }
    fs::create_directories(disk + "/out");
    // The last block goes too, so that not even the four bytes of an empty container fit.
    WriteBytes(disk + "/fill", Bytes(48 * 1024));
    // Appends one byte per round until a write fails. The flush is needed because fputc only fills
    // a buffer, and the lack of space shows when that buffer is written out.
    while (std::FILE* more = std::fopen((disk + "/fill").c_str(), "ab")) {
        const bool full = std::fputc(0, more) == EOF || std::fflush(more) != 0;
        std::fclose(more);
        if (full) break;
    }
    const Strings commands[] = {
        {"add", small, dir.File("big.bmp"), "--bits", "32"},
        {"copy", big, "big", "--to", small},
        {"extract", big, "-o", disk + "/out"},
        {"create", disk + "/new.mmp"},
    };
    for (const Strings& arguments : commands) {
        SCOPED_TRACE(arguments[0]);
        const CliRun run = RunCli(arguments);
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_NE(run.err.find("no space left on the device"), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("malformed"), std::string::npos) << run.err;
    }
    // The failed add and copy both aimed at this container, which must still be the valid empty
    // one.
    EXPECT_EQ(ReadBytes(small), MmpBytes({}));
}

}  // namespace
}  // namespace texorel::test
