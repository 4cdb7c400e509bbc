// The listing of a panel: which rows a place gives and in what order, containers entered as
// folders, the row information loaded lazily and cached, and when a listing is read again.
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoreApplication>

#include <gtest/gtest.h>

#include "imaging/image_info.h"
#include "imaging/image_info_record.h"
#include "imaging/string_node.h"
#include "mmp/paths.h"
#include "panel_host.h"
#include "places/bit_depth.h"
#include "platform/change_watch.h"
#include "support/test_support.h"
#include "support/widget_app.h"

namespace texorel::test {
namespace {

namespace fs = std::filesystem;
using panels::FilesPanel;

const fs::path kFixtures = TEXOREL_FIXTURES;

void File(const std::string& program, std::size_t size = 1) {
    const std::string native = TempDrives::Native(program);
    fs::create_directories(fs::path(native).parent_path());
    std::ofstream(native, std::ios::binary) << std::string(size, 'x');
}

void Directory(const std::string& program) {
    fs::create_directories(TempDrives::Native(program));
}

void Fixture(const char* name, const std::string& program) {
    const std::string native = TempDrives::Native(program);
    fs::create_directories(fs::path(native).parent_path());
    fs::copy_file(kFixtures / name, native, fs::copy_options::overwrite_existing);
}

void Mmp(const std::string& program, const std::vector<EntrySpec>& entries) {
    const std::string native = TempDrives::Native(program);
    fs::create_directories(fs::path(native).parent_path());
    WriteBytes(native, MmpBytes(entries));
}

// "name|type" of every row, in order.
std::vector<std::string> Rows(const FilesPanel& panel) {
    std::vector<std::string> out;
    for (const auto& row : panel.rows())
        out.push_back(row.name + "|" + row.type);
    return out;
}

std::optional<std::size_t> RowOf(const FilesPanel& panel, const std::string& name,
                                 const std::string& type) {
    const auto& rows = panel.rows();
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].name == name && rows[i].type == type) return i;
    return std::nullopt;
}

// Runs the event loop until the background fill has loaded every row of both panels.
void FinishIdleFill(PanelHost& host) {
    for (int round = 0; round < 100000; ++round) {
        bool pending = false;
        for (int p = 0; p < 2; ++p)
            for (const auto& row : host.panel(p).rows())
                pending = pending || !row.infoLoaded;
        if (!pending) return;
        QCoreApplication::processEvents();
    }
    ADD_FAILURE() << "the idle fill did not finish";
}

// Counts the opens of a FIFO, however brief (through inotify). A reader that would block is
// also set free: a writer's non-blocking open succeeds only while someone has the FIFO open for
// reading, and closing it again ends that reader's wait with an end of file.
class FifoWatch {
  public:
    explicit FifoWatch(std::string path)
        : path_(std::move(path)), inotify_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        ::inotify_add_watch(inotify_, path_.c_str(), IN_OPEN);
        thread_ = std::thread([this] { Watch(); });
    }
    ~FifoWatch() {
        stop_ = true;
        thread_.join();
        ::close(inotify_);
    }
    // Opens by others than the watch itself.
    int opens() {
        Drain();
        return events_ - ownOpens_;
    }

  private:
    void Drain() {
        alignas(inotify_event) char buffer[4096];
        for (ssize_t n; (n = ::read(inotify_, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                ++events_;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }
    void Watch() {
        while (!stop_) {
            const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                ++ownOpens_;
                ::close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    std::string path_;
    int inotify_;
    int events_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> ownOpens_{0};
    std::thread thread_;
};

class Listing : public ::testing::Test {
  protected:
    // The left panel shows the place (and is the current one), the right one D:\.
    FilesPanel& Show(const std::string& place) {
        host_.emplace();
        host_->ShowPaths(place, "D:\\");
        return host_->left();
    }
    PanelHost& host() { return *host_; }

    TempDrives drives_;
    std::optional<PanelHost> host_;
};

TEST_F(Listing, ParentAndDirectoriesComeFirstThenFilesByNameOrType) {
    Directory("C:\\A\\zeta");
    Directory("C:\\A\\Beta");
    File("C:\\A\\b.txt");
    File("C:\\A\\A.png");
    File("C:\\A\\c.bmp");
    File("C:\\A\\README");
    File("C:\\A\\a.b.jpg");
    FilesPanel& panel = Show("C:\\A\\");
    EXPECT_EQ(Rows(panel),
              (std::vector<std::string>{"..|<DIR>", "Beta|<DIR>", "zeta|<DIR>", "a.b|jpg", "A|png",
                                        "b|txt", "c|bmp", "README|"}));
    // By type: no extension first, then by extension, by name within one; directories stay
    // ordered by name.
    panel.SetSortColumn(1);
    EXPECT_EQ(Rows(panel),
              (std::vector<std::string>{"..|<DIR>", "Beta|<DIR>", "zeta|<DIR>", "README|", "c|bmp",
                                        "a.b|jpg", "A|png", "b|txt"}));
    EXPECT_EQ(panel.RowPath(static_cast<std::int32_t>(*RowOf(panel, "README", ""))),
              "C:\\A\\README");
    EXPECT_EQ(panel.RowPath(static_cast<std::int32_t>(*RowOf(panel, "a.b", "jpg"))),
              "C:\\A\\a.b.jpg");

    // A drive root has no "..".
    panel.SetPath("C:\\");
    EXPECT_EQ(Rows(panel), (std::vector<std::string>{"A|<DIR>"}));
}

TEST_F(Listing, WithoutShowAllFilesOnlyImagesAndMmpFilesAreListed) {
    File("C:\\P\\photo.JPG");
    File("C:\\P\\notes.txt");
    Mmp("C:\\P\\Maps.mmp", {});
    Directory("C:\\P\\any.dir");
    FilesPanel& panel = Show("C:\\P\\");
    host().context().settings.ShowAllFiles = false;
    host().context().forceRelist = true;
    panel.Refresh(-1);
    EXPECT_EQ(Rows(panel),
              (std::vector<std::string>{"..|<DIR>", "any.dir|<DIR>", "Maps|mmp", "photo|JPG"}));
}

TEST_F(Listing, AnMmpFileIsEnteredAndLeftWithTheCursorBackOnItsRow) {
    for (int i = 0; i < 5; ++i)
        File("C:\\T\\before" + std::to_string(i) + ".txt");
    Mmp("C:\\T\\MAPS.mmp", {{.name = "wall", .kind = 4},
                            {.name = "a.24bit", .kind = 5},
                            {.name = "floor", .kind = 1, .palette = Bytes(768, 0)}});
    File("C:\\T\\zz.txt");
    FilesPanel& panel = Show("C:\\T\\");
    const auto row = RowOf(panel, "MAPS", "mmp");
    ASSERT_TRUE(row);
    panel.MoveCursorTo(static_cast<std::int32_t>(*row));

    ASSERT_TRUE(panel.EnterContainer(static_cast<std::int32_t>(*row)));
    EXPECT_EQ(panel.path(), "C:\\T\\MAPS.mmp::");
    EXPECT_TRUE(panel.inContainer());
    EXPECT_EQ(panel.cursorRow(), 0);
    // An image whose name ends like a suffix keeps it; the type is its own kind's.
    EXPECT_EQ(Rows(panel),
              (std::vector<std::string>{"..|<DIR>", "a.24bit|32bit", "floor|8bit", "wall|24bit"}));
    EXPECT_EQ(panel.RowPath(3), "C:\\T\\MAPS.mmp::wall");
    EXPECT_EQ(panel.RowSuffix(3), "");
    // Inside a container only ".." opens.
    EXPECT_FALSE(panel.OpenRow(3));
    EXPECT_FALSE(panel.EnterContainer(3));

    ASSERT_TRUE(panel.OpenRow(0));
    EXPECT_EQ(panel.path(), "C:\\T\\");
    EXPECT_FALSE(panel.inContainer());
    EXPECT_EQ(panel.cursorRow(), static_cast<std::int32_t>(*row));
}

TEST_F(Listing, WhatCanBeEnteredAsAFolder) {
    Mmp("C:\\E\\empty.MMP", {});
    Fixture("gif_anim12.gif", "C:\\E\\anim.gif");
    Fixture("png_rgb.png", "C:\\E\\still.png");
    File("C:\\E\\broken.mmp", 3);
    FilesPanel& panel = Show("C:\\E\\");
    // A single-frame image and an unreadable MMP file are no folders.
    EXPECT_FALSE(panel.EnterContainer(static_cast<std::int32_t>(*RowOf(panel, "still", "png"))));
    EXPECT_FALSE(panel.EnterContainer(static_cast<std::int32_t>(*RowOf(panel, "broken", "mmp"))));
    EXPECT_EQ(panel.path(), "C:\\E\\");
    // An MMP file without images shows only "..".
    ASSERT_TRUE(panel.EnterContainer(static_cast<std::int32_t>(*RowOf(panel, "empty", "MMP"))));
    EXPECT_EQ(Rows(panel), (std::vector<std::string>{"..|<DIR>"}));
}

TEST_F(Listing, TheFramesOfAnAnimatedImageAreListedWithTheirDepth) {
    Fixture("gif_anim12.gif", "C:\\G\\anim.gif");
    Mmp("C:\\G\\Maps.MMP", {{.name = "wall"}});
    FilesPanel& panel = Show("C:\\G\\");
    FinishIdleFill(host());
    // Flag letters: several frames for the GIF, MMP file (never several frames) for the MMP.
    EXPECT_EQ(panel.rows()[*RowOf(panel, "anim", "gif")].flags, "NYN");
    EXPECT_EQ(panel.rows()[*RowOf(panel, "Maps", "MMP")].flags, "NNY");

    const auto gif = static_cast<std::int32_t>(*RowOf(panel, "anim", "gif"));
    ASSERT_TRUE(panel.EnterContainer(gif));
    EXPECT_EQ(panel.path(), "C:\\G\\anim.gif::");
    // A GIF holds palette indices: every frame is typed 8bit, whatever it decodes to.
    std::vector<std::string> expected = {"..|<DIR>"};
    for (int i = 0; i < 12; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Time%010d|8bit", i);
        expected.push_back(name);
    }
    EXPECT_EQ(Rows(panel), expected);
    EXPECT_EQ(panel.RowPath(4), "C:\\G\\anim.gif::Time0000000003");
    // A frame has no size of its own: only its dimensions show, also once they are cached.
    for (int pass = 0; pass < 2; ++pass) {
        FinishIdleFill(host());
        EXPECT_EQ(panel.rows()[4].size, " [8*8]") << "pass " << pass;
        host().context().forceRelist = true;
        panel.Refresh(-1);
    }
    ASSERT_TRUE(panel.OpenRow(0));
    EXPECT_EQ(panel.cursorRow(), gif);
}

TEST_F(Listing, DrawnRowsAreLoadedFirstAndTheRestAtIdleTime) {
    for (int i = 0; i < 300; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "C:\\Many\\f%03d.dat", i);
        File(name, static_cast<std::size_t>(i));
    }
    host_.emplace();
    host().right().SetPath("D:\\");
    FilesPanel& panel = host().left();
    panel.SetPath("C:\\Many\\");
    ASSERT_EQ(panel.rowCount(), 301);
    const std::int32_t visible = host().controls(0).paintBox->height() / panel.rowHeight();
    ASSERT_GT(visible, 5);
    ASSERT_LT(visible + 1, 300);
    // Before the event loop runs: the rows in view (and the partly visible one) are loaded,
    // the others are not.
    const auto& rows = panel.rows();
    EXPECT_TRUE(rows[1].infoLoaded);
    EXPECT_EQ(rows[1].size, "0");
    EXPECT_TRUE(rows[static_cast<std::size_t>(visible - 1)].infoLoaded);
    EXPECT_FALSE(rows[static_cast<std::size_t>(visible + 1)].infoLoaded);
    EXPECT_FALSE(rows[300].infoLoaded);
    EXPECT_EQ(rows[300].size, "");

    FinishIdleFill(host());
    EXPECT_EQ(rows[300].size, "299");
    EXPECT_EQ(rows[150].size, "149");
    EXPECT_FALSE(host().context().infoFillActive[0]);
}

TEST_F(Listing, SizeAndDimensionTextsFollowTheSettings) {
    Fixture("bmp24.bmp", "C:\\I\\pic.bmp");
    Fixture("png_rgba.png", "C:\\I\\alpha.png");
    Fixture("bmp24_topdown.bmp", "C:\\I\\down.bmp");
    File("C:\\I\\plain.txt", 7);
    FilesPanel& panel = Show("C:\\I\\");
    auto& settings = host().context().settings;
    struct Case {
        bool size;
        bool wh;
        const char* bmp;
        const char* png;
        const char* down;
        const char* txt;
    };
    const auto bmpSize = std::to_string(fs::file_size(TempDrives::Native("C:\\I\\pic.bmp")));
    const auto pngSize = std::to_string(fs::file_size(TempDrives::Native("C:\\I\\alpha.png")));
    const auto downSize = std::to_string(fs::file_size(TempDrives::Native("C:\\I\\down.bmp")));
    const std::string both[4] = {bmpSize + " [7*5]", pngSize + " [16*12]", downSize + " [7*5]",
                                 "7"};
    const Case cases[] = {
        // The records made while sizes are not shown still hold the real sizes.
        {false, true, " [7*5]", " [16*12]", " [7*5]", ""},
        {true, true, both[0].c_str(), both[1].c_str(), both[2].c_str(), both[3].c_str()},
        {true, false, bmpSize.c_str(), pngSize.c_str(), downSize.c_str(), "7"},
        {false, false, "", "", "", ""},
    };
    // The records start with the first case's settings.
    StringNodeFree(host().context().imageInfo);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + std::to_string(c.wh));
        settings.ShowSizeFiles = c.size;
        settings.ShowWH = c.wh;
        // Several refreshes never repeat the dimensions.
        for (int refresh = 0; refresh < 3; ++refresh) {
            host().context().forceRelist = refresh == 0;
            panel.Refresh(-1);
            FinishIdleFill(host());
        }
        const auto& rows = panel.rows();
        EXPECT_EQ(rows[*RowOf(panel, "pic", "bmp")].size, c.bmp);
        EXPECT_EQ(rows[*RowOf(panel, "alpha", "png")].size, c.png);
        EXPECT_EQ(rows[*RowOf(panel, "down", "bmp")].size, c.down);
        EXPECT_EQ(rows[*RowOf(panel, "plain", "txt")].size, c.txt);
        EXPECT_EQ(rows[*RowOf(panel, "alpha", "png")].alpha, c.wh ? "+" : "");
        EXPECT_EQ(rows[*RowOf(panel, "pic", "bmp")].alpha, c.wh ? "-" : "");
        EXPECT_EQ(rows[*RowOf(panel, "plain", "txt")].alpha, "");
    }
}

TEST_F(Listing, TheCacheAnswersWhileTheFileKeepsItsTime) {
    File("C:\\K\\x.bmp", 10);
    FilesPanel& panel = Show("C:\\K\\");
    FinishIdleFill(host());
    const std::string path = "C:\\K\\x.bmp";
    const auto stored = StringNodeLookup(host().context().imageInfo, path);
    ASSERT_TRUE(stored);  // the size was read, so a record is kept
    ImageInfoRecord record = ParseImageInfoRecord(*stored);
    EXPECT_EQ(record.size, 10);
    std::uint32_t high = 0;
    std::uint32_t low = 0;
    ASSERT_EQ(GetLastWriteTime(path, high, low), 0);
    EXPECT_EQ(record.timeHigh, high);
    EXPECT_EQ(record.timeLow, low);

    // A record with the file's time is believed...
    record.size = 12345;
    StringNodeInsert(host().context().imageInfo, path, FormatImageInfoRecord(record));
    host().context().forceRelist = true;
    panel.Refresh(-1);
    FinishIdleFill(host());
    const auto row = *RowOf(panel, "x", "bmp");
    EXPECT_EQ(panel.rows()[row].size, "12345");
    // ... until the file's time changes.
    const utimbuf times{1000000, 1000000};
    ASSERT_EQ(::utime(TempDrives::Native(path).c_str(), &times), 0);
    panel.Refresh(-1);
    FinishIdleFill(host());
    EXPECT_EQ(panel.rows()[row].size, "10");
}

TEST_F(Listing, MarksSurviveARefreshUntilTheListedPlaceChanges) {
    File("C:\\M\\a.txt");
    File("C:\\M\\b.txt");
    FilesPanel& panel = Show("C:\\M\\");
    panel.MarkRow(1);
    panel.MarkRow(2);
    panel.Refresh(-1);
    ProcessEvents();
    panel.Refresh(-1);
    EXPECT_EQ(panel.MarkedPaths(), (std::vector<std::string>{"C:\\M\\a.txt", "C:\\M\\b.txt"}));
    // A change made a moment before is seen by the very next refresh.
    File("C:\\M\\c.txt");
    panel.Refresh(-1);
    EXPECT_TRUE(panel.MarkedPaths().empty());
    EXPECT_EQ(panel.rowCount(), 4);

    // A write to a file and a forced re-read count as well.
    panel.MarkRow(1);
    std::ofstream(TempDrives::Native("C:\\M\\a.txt"), std::ios::app) << "more";
    panel.Refresh(-1);
    EXPECT_TRUE(panel.MarkedPaths().empty());
    panel.MarkRow(1);
    host().context().forceRelist = true;
    panel.Refresh(-1);
    EXPECT_TRUE(panel.MarkedPaths().empty());
    EXPECT_FALSE(host().context().forceRelist);
}

// A watch that can watch nothing, as on a system whose limit of watches is used up.
class RefusingWatch : public platform::ChangeWatch {
  public:
    bool Watch(const std::vector<std::string>&) override { return false; }
};

TEST_F(Listing, WithoutAChangeWatchOnlyANewPlaceOrAForcedReadListsAgainAndTheUserIsToldOnce) {
    File("C:\\M\\a.txt");
    File("C:\\M\\b.txt");
    Directory("D:\\N");
    host_.emplace();
    for (int i = 0; i < 2; ++i)
        host().panel(i).SetChangeWatchMaker([] { return std::make_unique<RefusingWatch>(); });
    ::testing::internal::CaptureStderr();
    host().ShowPaths("C:\\M\\", "D:\\");
    FilesPanel& panel = host().left();

    // Refreshes keep the rows and their marks, also across a change from outside.
    panel.MarkRow(1);
    File("C:\\M\\c.txt");
    panel.Refresh(-1);
    ProcessEvents();
    panel.Refresh(-1);
    EXPECT_EQ(panel.MarkedPaths(), std::vector<std::string>{"C:\\M\\a.txt"});
    EXPECT_EQ(panel.rowCount(), 3);
    // A forced re-read and a new place read the listing.
    host().context().forceRelist = true;
    panel.Refresh(-1);
    EXPECT_TRUE(panel.MarkedPaths().empty());
    EXPECT_EQ(panel.rowCount(), 4);
    host().right().SetPath("D:\\N\\");
    EXPECT_EQ(Rows(host().right()), std::vector<std::string>{"..|<DIR>"});

    // Said once for the whole run, however many listings go without a watch.
    const std::string said = ::testing::internal::GetCapturedStderr();
    const std::string notice = host().context().texts.Text(212);
    ASSERT_FALSE(notice.empty());
    const std::size_t first = said.find(notice);
    EXPECT_NE(first, std::string::npos) << said;
    EXPECT_EQ(said.find(notice, first + 1), std::string::npos) << said;

    // Once the system has a watch to spare, the next refresh takes it and changes show again.
    panel.SetChangeWatchMaker({});
    panel.Refresh(-1);
    File("C:\\M\\d.txt");
    panel.Refresh(-1);
    EXPECT_EQ(panel.rowCount(), 5);
}

TEST_F(Listing, AContainerWrittenFromOutsideIsListedAnew) {
    Mmp("C:\\W\\Maps.MMP", {{.name = "one"}});
    FilesPanel& panel = Show("C:\\W\\Maps.MMP::");
    EXPECT_EQ(Rows(panel), (std::vector<std::string>{"..|<DIR>", "one|24bit"}));
    Mmp("C:\\W\\Maps.MMP", {{.name = "one"}, {.name = "two", .kind = 5}});
    panel.Refresh(-1);
    EXPECT_EQ(Rows(panel), (std::vector<std::string>{"..|<DIR>", "one|24bit", "two|32bit"}));
}

TEST_F(Listing, APlaceThatVanishedMovesThePanelAtTheNextRefresh) {
    Directory("C:\\A\\B");
    Directory("D:\\Other");
    host_.emplace();
    host().ShowPaths("C:\\A\\B\\", "D:\\Other\\");
    FilesPanel& panel = host().left();
    EXPECT_EQ(panel.path(), "C:\\A\\B\\");
    fs::remove_all(TempDrives::Native("C:\\A"));
    panel.Refresh(-1);
    EXPECT_EQ(panel.path(), "D:\\Other\\");
    EXPECT_EQ(panel.driveRoot(), "D:\\");

    // A damaged container moves the panel too.
    Mmp("D:\\Other\\Maps.MMP", {{.name = "one"}});
    host().right().SetPath("D:\\Other\\Maps.MMP::");
    File("D:\\Other\\Maps.MMP", 5);
    Directory("C:\\Back");
    panel.SetPath("C:\\Back\\");
    host().right().Refresh(-1);
    EXPECT_EQ(host().right().path(), "C:\\Back\\");
}

TEST_F(Listing, AFifoNamedLikeAnImageIsListedWithoutBeingOpened) {
    Fixture("bmp24.bmp", "C:\\I\\pic.bmp");
    const std::string pipe = TempDrives::Native("C:\\I\\pipe.png");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    FifoWatch watch(pipe);
    FilesPanel& panel = Show("C:\\I\\");
    auto& settings = host().context().settings;
    settings.ShowWH = settings.ShowSizeFiles = settings.ShowIcons = settings.ShowPriznak = true;
    host().context().forceRelist = true;
    panel.Refresh(-1);
    FinishIdleFill(host());
    const auto& rows = panel.rows();
    ASSERT_TRUE(RowOf(panel, "pipe", "png"));
    EXPECT_EQ(rows[*RowOf(panel, "pipe", "png")].alpha, "");  // no dimensions, no alpha mark
    EXPECT_NE(rows[*RowOf(panel, "pic", "bmp")].size.find("[7*5]"), std::string::npos);
    EXPECT_EQ(watch.opens(), 0);
}

TEST_F(Listing, EveryListingRemembersThePlaceOfItsDrive) {
    Directory("C:\\Work");
    Directory("D:\\Data");
    host_.emplace();
    host().ShowPaths("C:\\Work\\", "D:\\Data\\");
    EXPECT_EQ(host().context().lastDrivePaths,
              (std::vector<std::string>{"C:\\=C:\\Work\\", "D:\\=D:\\Data\\"}));
    host().left().SetPath("C:\\");
    EXPECT_EQ(host().context().lastDrivePaths,
              (std::vector<std::string>{"C:\\=C:\\", "D:\\=D:\\Data\\"}));
    EXPECT_EQ(host().context().lastListedPath[0], "C:\\");
    EXPECT_EQ(host().context().lastListedPath[1], "D:\\Data\\");
}

}  // namespace
}  // namespace texorel::test
