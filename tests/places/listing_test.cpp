// Listings, rows, existence and sizes on real files in temporary drives.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QLocale>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "imaging/image_info.h"
#include "places/attributes.h"
#include "places/bit_depth.h"
#include "places/directory_reader.h"
#include "places/frame_names.h"
#include "places/list_objects.h"
#include "places/listing_rows.h"
#include "places/object_exists.h"
#include "places/object_size.h"
#include "platform/codepage.h"
#include "platform/drive_map.h"
#include "support/test_support.h"

namespace texorel::places {
namespace {

namespace fs = std::filesystem;
using test::EntrySpec;
using test::MmpBytes;
using Strings = std::vector<std::string>;

const fs::path kFixtures = TEXOREL_FIXTURES;

Strings Sorted(Strings list) {
    std::sort(list.begin(), list.end());
    return list;
}

// Every test gets drives C and D of its own under a temporary folder, so that the paths run as
// the program writes them.
class Places : public ::testing::Test {
  protected:
    void SetUp() override {
        // Orders do not depend on the machine's locale.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override { QLocale::setDefault(locale_); }

    static std::string Native(const std::string& program) {
        return test::TempDrives::Native(program);
    }
    static void Directory(const std::string& program) { fs::create_directories(Native(program)); }
    static void File(const std::string& program, const std::string& text = "x") {
        fs::create_directories(fs::path(Native(program)).parent_path());
        std::ofstream(Native(program), std::ios::binary) << text;
    }
    static void Mmp(const std::string& program, const std::vector<EntrySpec>& entries) {
        fs::create_directories(fs::path(Native(program)).parent_path());
        test::WriteBytes(Native(program), MmpBytes(entries));
    }
    static void Fixture(const char* name, const std::string& program) {
        ASSERT_TRUE(fs::exists(kFixtures / name)) << (kFixtures / name);
        fs::create_directories(fs::path(Native(program)).parent_path());
        fs::copy_file(kFixtures / name, Native(program));
    }

    // The images of C:\Tex\Maps.MMP: one per kind, a Cyrillic name (stored in Windows-1251) and
    // a name that itself ends in a suffix-like text.
    static void Maps() {
        Mmp("C:\\Tex\\Maps.MMP", {{.name = "wall", .kind = 4, .width = 4, .height = 3},
                                  {.name = "roof", .kind = 1, .width = 5, .height = 2},
                                  {.name = "glass", .kind = 5, .width = 2, .height = 2},
                                  {.name = platform::Utf8ToCp1251("Камень"), .kind = 4},
                                  {.name = "a.24bit", .kind = 5}});
    }

    // C:\Pics\ with directories, image files, other files, an MMP file and a multi-frame GIF,
    // and the entries Linux allows that program paths cannot carry.
    void Pics() {
        Directory("C:\\Pics\\Sub");
        Directory("C:\\Pics\\.cache");
        File("C:\\Pics\\photo.JPG");
        File("C:\\Pics\\notes.txt");
        File("C:\\Pics\\README");
        File("C:\\Pics\\.bashrc");
        Mmp("C:\\Pics\\Maps.mmp", {{.name = "wall"}});
        Fixture("gif_anim12.gif", "C:\\Pics\\anim.gif");
        const std::string pics = Native("C:\\Pics");
        std::ofstream(pics + "/back\\slash.png") << "x";
        std::ofstream(pics + "/odd::name.png") << "x";
        std::ofstream(pics + "/ends:") << "x";
        fs::create_directory_symlink(pics + "/Sub", pics + "/linked");
        fs::create_symlink(pics + "/nowhere", pics + "/dangling.png");
    }

    test::TempDrives drives_;
    const QLocale locale_;
};

ListRequest Directories(bool showAll = true) {
    ListRequest request;
    request.wanted = kAttributeDirectory;
    request.showAll = showAll;
    return request;
}

ListRequest Files(bool showAll = true, bool withSuffix = false) {
    ListRequest request;
    request.excluded = kAttributeDirectory;
    request.showAll = showAll;
    request.withSuffix = withSuffix;
    return request;
}

TEST_F(Places, ListsADirectoryByAttributesAndFilter) {
    Pics();
    File("C:\\Pics\\.thumb.png");
    EXPECT_EQ(Sorted(ListObjects("C:\\Pics\\", Directories())),
              Sorted({"..", "Sub", ".cache", "linked"}));
    EXPECT_EQ(Sorted(ListObjects("C:\\Pics\\", Files())),
              Sorted({"photo.JPG", "notes.txt", "README", ".bashrc", ".thumb.png", "Maps.mmp",
                      "anim.gif", "dangling.png"}));
    // Everything wanted, nothing excluded: both at once (the walk of a directory).
    EXPECT_EQ(ListObjects("C:\\Pics\\", ListRequest{}).size(), 12u);

    // Only what the program can translate; directories whatever their names, and dot-names
    // (hidden ones) like any other. The image masks are the readers' own.
    EXPECT_EQ(Sorted(ListObjects("C:\\Pics\\", Directories(false))),
              Sorted({"..", "Sub", ".cache", "linked"}));
    EXPECT_EQ(Sorted(ListObjects("C:\\Pics\\", Files(false))),
              Sorted({"photo.JPG", ".thumb.png", "Maps.mmp", "anim.gif", "dangling.png"}));
    ListRequest onlyGif = Files(false);
    onlyGif.imageMasks = {"*.GIF"};
    EXPECT_EQ(ListObjects("C:\\Pics", onlyGif), Strings{"anim.gif"});
}

TEST_F(Places, DriveRootsHaveNoParentAndUnreadablePlacesListNothing) {
    Directory("C:\\Sub");
    File("C:\\top.png");
    EXPECT_EQ(Sorted(ListObjects("C:\\", ListRequest{})), Sorted({"Sub", "top.png"}));
    EXPECT_EQ(ListObjects("C:\\Sub\\", Directories()), Strings{".."});
    // A native path lists the same way.
    EXPECT_EQ(ListObjects(Native("C:\\Sub"), Directories()), Strings{".."});

    EXPECT_TRUE(ListObjects("C:\\Missing\\", ListRequest{}).empty());
    EXPECT_TRUE(ListObjects("C:\\top.png", ListRequest{}).empty());
    EXPECT_TRUE(ListObjects("Q:\\", ListRequest{}).empty());  // no such drive
    EXPECT_TRUE(ListObjects("", ListRequest{}).empty());
    EXPECT_TRUE(CanReadDirectory("C:\\Sub\\"));
    EXPECT_FALSE(CanReadDirectory("C:\\top.png"));
    EXPECT_FALSE(CanReadDirectory("C:\\Missing"));
    if (::geteuid() != 0) {
        Directory("C:\\Locked");
        File("C:\\Locked\\inside.png");
        ::chmod(Native("C:\\Locked").c_str(), 0);
        EXPECT_TRUE(ListObjects("C:\\Locked\\", ListRequest{}).empty());
        EXPECT_TRUE(ListRows("C:\\Locked\\", {}).empty());
        EXPECT_FALSE(CanReadDirectory("C:\\Locked\\"));
        ::chmod(Native("C:\\Locked").c_str(), 0755);
    }
}

TEST_F(Places, ListsAnMmpContainerWithAndWithoutSuffixes) {
    Maps();
    EXPECT_EQ(
        ListObjects("C:\\Tex\\Maps.MMP::", Files()),
        (Strings{"C:\\Tex\\Maps.MMP::wall", "C:\\Tex\\Maps.MMP::roof", "C:\\Tex\\Maps.MMP::glass",
                 "C:\\Tex\\Maps.MMP::Камень", "C:\\Tex\\Maps.MMP::a.24bit"}));
    EXPECT_EQ(ListObjects("C:\\Tex\\Maps.MMP::", Files(false, true)),
              (Strings{"C:\\Tex\\Maps.MMP::wall.24bit", "C:\\Tex\\Maps.MMP::roof.8bit",
                       "C:\\Tex\\Maps.MMP::glass.32bit", "C:\\Tex\\Maps.MMP::Камень.24bit",
                       "C:\\Tex\\Maps.MMP::a.24bit.32bit"}));
    EXPECT_EQ(ListObjects("C:\\Tex\\Maps.MMP::", Directories()), Strings{".."});

    // An MMP file is told by its extension in any letter case; one without images has only "..".
    Mmp("C:\\Tex\\MAPS2.mmp", {});
    EXPECT_EQ(ListObjects("C:\\Tex\\MAPS2.mmp::", Directories()), Strings{".."});
    EXPECT_TRUE(ListObjects("C:\\Tex\\MAPS2.mmp::", Files()).empty());

    // A file that cannot be counted lists nothing at all, not even "..".
    File("C:\\Tex\\bad.mmp", "not an MMP file");
    File("C:\\Tex\\notes.txt", "plain text");
    for (const char* place :
         {"C:\\Tex\\bad.mmp::", "C:\\Tex\\notes.txt::", "C:\\Tex\\gone.gif::"}) {
        EXPECT_TRUE(ListObjects(place, Directories()).empty()) << place;
        EXPECT_TRUE(ListObjects(place, Files()).empty()) << place;
    }
}

TEST_F(Places, CyrillicImageNamesCrossIntoPathsAsUtf8) {
    Maps();
    const std::string path = "C:\\Tex\\Maps.MMP::Камень";
    EXPECT_TRUE(ObjectExists(path));
    EXPECT_EQ(ObjectSize(path), 3);  // 1 x 1, 24 bits
    const Strings listed = ListObjects("C:\\Tex\\Maps.MMP::", Files());
    ASSERT_EQ(listed.size(), 5u);
    EXPECT_EQ(listed[3], path);
    // The path reaches the image information in the same form.
    ImageInfo info;
    EXPECT_EQ(GetObjectInfo(listed[3], info), 0);
    EXPECT_EQ(info.width, 1);
}

// A reader that cannot jump reaches frame n only by reading the frames before it: listing the
// frames, or asking for them one by one, must still read the file's frames a few times in all,
// not once for every frame.
TEST_F(Places, TheFramesOfALongAnimationAreReadInOnePass) {
    Fixture("gif_anim12.gif", "C:\\Pics\\warm.gif");
    ASSERT_EQ(ListObjects("C:\\Pics\\warm.gif::", Files()).size(), 12u);  // loads the reader
    const std::uint64_t size = fs::file_size(kFixtures / "frames200.gif");
    const struct {
        const char* what;
        std::function<bool(const std::string&)> work;
    } cases[] = {
        {"listing",
         [](const std::string& gif) {
             const Strings frames = ListObjects(gif + "::", Files());
             return frames.size() == 200u && frames[199] == gif + "::Time0000000199.8bit";
         }},
        {"frame by frame",
         [](const std::string& gif) {
             bool all = true;
             for (std::uint64_t i = 0; i < 200; ++i) {
                 const std::string frame = gif + "::" + FrameName(0, i);
                 ImageInfo info;
                 all &= ObjectExists(frame) && GetObjectInfo(frame, info) == 0 &&
                        info.count == 200 && info.pixelFormat == 0x30803;
             }
             return all;
         }},
    };
    int copy = 0;
    for (const auto& c : cases) {
        // A file of its own for each case, so that nothing of an earlier case is remembered.
        const std::string gif = "C:\\Pics\\long" + std::to_string(copy++) + ".gif";
        Fixture("frames200.gif", gif);
        const std::uint64_t before = test::BytesReadSoFar();
        EXPECT_TRUE(c.work(gif)) << c.what;
        const std::uint64_t read = test::BytesReadSoFar() - before;
        EXPECT_LE(read, 16 * size) << c.what << ": " << read << " bytes read of a file of " << size;
    }
}

TEST_F(Places, ListsTheFramesOfMultiFrameFiles) {
    Fixture("gif_anim12.gif", "C:\\Pics\\anim.gif");
    Fixture("tiff_3page.tif", "C:\\Pics\\pages.tif");
    const Strings frames = ListObjects("C:\\Pics\\anim.gif::", Files());
    ASSERT_EQ(frames.size(), 12u);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        // A GIF holds palette indices: its frames are 8-bit, whatever they decode to. The
        // suffix comes whatever withSuffix says.
        EXPECT_EQ(frames[i], "C:\\Pics\\anim.gif::Time" +
                                 std::string(i < 10 ? "000000000" : "00000000") +
                                 std::to_string(i) + ".8bit");
    }
    EXPECT_EQ(ListObjects("C:\\Pics\\anim.gif::", Directories()), Strings{".."});

    // Along another dimension a GIF is one image; a TIFF has its pages.
    ListRequest pages = Files();
    pages.frameDimension = 2;
    const Strings gifPages = ListObjects("C:\\Pics\\anim.gif::", pages);
    ASSERT_EQ(gifPages.size(), 1u);
    EXPECT_TRUE(gifPages[0].starts_with("C:\\Pics\\anim.gif::Page0000000000")) << gifPages[0];
    const Strings tiffPages = ListObjects("C:\\Pics\\pages.tif::", pages);
    ASSERT_EQ(tiffPages.size(), 3u);
    EXPECT_TRUE(tiffPages[2].starts_with("C:\\Pics\\pages.tif::Page0000000002")) << tiffPages[2];
}

Strings Names(const std::vector<ListingRow>& rows) {
    Strings names;
    for (const ListingRow& row : rows)
        names.push_back(row.name + "|" + row.type);
    return names;
}

TEST_F(Places, RowsOfADirectory) {
    Pics();
    Directory("C:\\Pics\\alpha");
    File("C:\\Pics\\a.b.jpg");
    File("C:\\Pics\\Камень.png");
    EXPECT_EQ(Names(ListRows("C:\\Pics\\", {})),
              (Strings{"..|<DIR>", ".cache|<DIR>", "alpha|<DIR>", "linked|<DIR>", "Sub|<DIR>",
                       ".bashrc|", "a.b|jpg", "anim|gif", "dangling|png", "Maps|mmp", "notes|txt",
                       "photo|JPG", "README|", "Камень|png"}));
    // The filter of the translatable files.
    ListingOptions translatable;
    translatable.showAll = false;
    EXPECT_EQ(
        Names(ListRows("C:\\Pics\\", translatable)),
        (Strings{"..|<DIR>", ".cache|<DIR>", "alpha|<DIR>", "linked|<DIR>", "Sub|<DIR>", "a.b|jpg",
                 "anim|gif", "dangling|png", "Maps|mmp", "photo|JPG", "Камень|png"}));
    // A drive root has no "..".
    EXPECT_EQ(Names(ListRows("C:\\", {})), Strings{"Pics|<DIR>"});
    EXPECT_TRUE(ListRows("C:\\Missing\\", {}).empty());
}

TEST_F(Places, SortsByNameWithoutRegardToCaseAndByType) {
    for (const char* name : {"b.png", "Apple.png", "README", "c.gif", "Zeta.GIF", "alpha.txt",
                             "x.b.jpg", "cherry", "a.jp"})
        File(std::string("C:\\S\\") + name);
    Directory("C:\\S\\zdir");
    Directory("C:\\S\\Bdir");
    Directory("C:\\S\\adir");
    ListingOptions byType;
    byType.sortColumn = 1;
    // The same under a locale's collation and under the C locale's folded characters.
    for (const QLocale& locale : {QLocale(QLocale::English, QLocale::UnitedStates), QLocale::c()}) {
        SCOPED_TRACE(locale.name().toStdString());
        QLocale::setDefault(locale);
        EXPECT_EQ(
            Names(ListRows("C:\\S\\", {})),
            (Strings{"..|<DIR>", "adir|<DIR>", "Bdir|<DIR>", "zdir|<DIR>", "a|jp", "alpha|txt",
                     "Apple|png", "b|png", "c|gif", "cherry|", "README|", "x.b|jpg", "Zeta|GIF"}));
        // By type: files without extension first, then by extension (letter case aside; "jp"
        // before "jpg"), by name within one; directories stay ordered by name.
        EXPECT_EQ(
            Names(ListRows("C:\\S\\", byType)),
            (Strings{"..|<DIR>", "adir|<DIR>", "Bdir|<DIR>", "zdir|<DIR>", "cherry|", "README|",
                     "c|gif", "Zeta|GIF", "a|jp", "x.b|jpg", "Apple|png", "b|png", "alpha|txt"}));
    }
    // Names that differ only in letter case still come in a fixed order.
    File("C:\\S\\apple.png");
    const Strings twice = Names(ListRows("C:\\S\\", {}));
    const auto at = std::find(twice.begin(), twice.end(), "Apple|png");
    ASSERT_NE(at, twice.end());
    EXPECT_EQ(*(at + 1), "apple|png");
}

TEST_F(Places, SortingFollowsTheLocale) {
    for (const char* name : {"Яблоко.png", "Ёж.png", "абрикос.png", "Жук.png"})
        File(std::string("C:\\R\\") + name);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    const Strings rows = Names(ListRows("C:\\R\\", {}));
    EXPECT_EQ(rows, (Strings{"..|<DIR>", "абрикос|png", "Ёж|png", "Жук|png", "Яблоко|png"}));
}

TEST_F(Places, RowsOfContainers) {
    Maps();
    EXPECT_EQ(Names(ListRows("C:\\Tex\\Maps.MMP::", {})),
              (Strings{"..|<DIR>", "a.24bit|32bit", "glass|32bit", "roof|8bit", "wall|24bit",
                       "Камень|24bit"}));
    ListingOptions byType;
    byType.sortColumn = 1;
    EXPECT_EQ(Names(ListRows("C:\\Tex\\Maps.MMP::", byType)),
              (Strings{"..|<DIR>", "wall|24bit", "Камень|24bit", "a.24bit|32bit", "glass|32bit",
                       "roof|8bit"}));

    Fixture("gif_anim12.gif", "C:\\Pics\\anim.gif");
    const std::vector<ListingRow> frames = ListRows("C:\\Pics\\anim.gif::", {});
    ASSERT_EQ(frames.size(), 13u);
    EXPECT_EQ(frames[0], (ListingRow{"..", "<DIR>"}));
    EXPECT_EQ(frames[1].name, "Time0000000000");
    EXPECT_EQ(frames[12].name, "Time0000000011");
    EXPECT_TRUE(IsBitDepthType(frames[12].type)) << frames[12].type;

    // A file that is no container has no rows, not even "..".
    File("C:\\Tex\\notes.txt");
    EXPECT_TRUE(ListRows("C:\\Tex\\notes.txt::", {}).empty());
}

TEST_F(Places, EveryRowLeadsBackToItsObject) {
    Pics();
    File("C:\\Pics\\a.b.jpg");
    File("C:\\Pics\\trailing.");
    File("C:\\Pics\\x.<DIR>");
    File("C:\\Pics\\12:30.png");
    Maps();
    Fixture("gif_anim12.gif", "C:\\Tex\\anim.gif");
    for (const char* place : {"C:\\Pics\\", "C:\\Tex\\Maps.MMP::", "C:\\Tex\\anim.gif::"}) {
        const std::vector<ListingRow> rows = ListRows(place, {});
        ASSERT_GT(rows.size(), 1u) << place;
        for (const ListingRow& row : rows) {
            if (row.name == "..") continue;
            EXPECT_TRUE(ObjectExists(RowPath(place, row))) << RowPath(place, row);
        }
    }
    EXPECT_EQ(RowPath("C:\\Pics\\", {"photo", "jpg"}), "C:\\Pics\\photo.jpg");
    EXPECT_EQ(RowPath("C:\\Pics\\", {"Sub", "<DIR>"}), "C:\\Pics\\Sub");
    EXPECT_EQ(RowPath("C:\\Pics\\", {"README", ""}), "C:\\Pics\\README");
    EXPECT_EQ(RowPath("C:\\Pics\\Maps.MMP::", {"wall", "24bit"}), "C:\\Pics\\Maps.MMP::wall");
    // The names a file of its own would be mistaken for keep their whole name.
    const Strings names = Names(ListRows("C:\\Pics\\", {}));
    for (const char* row : {"trailing.|", "x.<DIR>|", "12:30|png"})
        EXPECT_NE(std::find(names.begin(), names.end(), row), names.end()) << row;
}

TEST_F(Places, ObjectExists) {
    Maps();
    Mmp("C:\\Tex\\MAPS.mmp", {{.name = "?"}});
    Fixture("gif_anim12.gif", "C:\\Pics\\anim.gif");
    File("C:\\Pics\\notes.txt");
    File("C:\\Tex\\bad.mmp", "not an MMP file");
    struct Case {
        const char* text;
        bool exists;
    };
    const Case cases[] = {
        {"", false},
        {"C:\\Pics\\notes.txt", true},
        {"C:\\Pics", true},
        {"C:\\Pics\\", true},
        {"C:\\", true},
        {"C:\\Pics\\missing.txt", false},
        {"C:\\Pics\\notes.txt\\", false},
        {"Q:\\Pics", false},
        {"C:\\Tex\\Maps.MMP::", true},
        {"C:\\Tex\\Maps.MMP::wall", true},
        {"C:\\Tex\\Maps.MMP::WALL", false},  // image names keep their letter case
        {"C:\\Tex\\Maps.MMP::wall.24bit", false},
        {"C:\\Tex\\Maps.MMP::Камень", true},
        {"C:\\Tex\\MAPS.mmp::", true},
        {"C:\\Tex\\MAPS.mmp::?", true},
        // A character the code page cannot hold names no image, not the one named "?".
        {"C:\\Tex\\MAPS.mmp::中", false},
        {"C:\\Tex\\bad.mmp::", false},
        {"C:\\Tex\\gone.mmp::", false},
        {"C:\\Pics\\anim.gif::", true},
        {"C:\\Pics\\anim.gif::Time0000000003", true},
        {"C:\\Pics\\anim.gif::Time0000000003.8bit", true},
        {"C:\\Pics\\anim.gif::Time0000000011", true},
        {"C:\\Pics\\anim.gif::Time0000000012", false},
        {"C:\\Pics\\anim.gif::Time99999999999", false},
        // The page dimension, whatever the frame-numbering setting: a GIF has one page.
        {"C:\\Pics\\anim.gif::Page0000000000", true},
        {"C:\\Pics\\anim.gif::Page0000000002", false},
        {"C:\\Pics\\anim.gif::time0000000003", false},
        {"C:\\Pics\\anim.gif::Frame0000000003", false},
        {"C:\\Pics\\notes.txt::", false},
        {"C:\\Pics\\notes.txt::Time0000000000", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ObjectExists(c.text), c.exists) << c.text;
}

TEST_F(Places, ObjectSize) {
    Maps();
    File("C:\\Pics\\notes.txt", "12345");
    Directory("C:\\Pics\\Sub");
    Fixture("gif_anim12.gif", "C:\\Pics\\anim.gif");
    File("C:\\Tex\\bad.mmp", "not an MMP file");
    // A native file whose name looks like a frame path is still no frame.
    std::ofstream(Native("C:\\Pics") + "/anim.gif::Time0000000001") << "x";
    const auto mapsSize = static_cast<std::int64_t>(fs::file_size(Native("C:\\Tex\\Maps.MMP")));
    struct Case {
        const char* path;
        std::int64_t size;
    };
    const Case cases[] = {
        {"C:\\Pics\\notes.txt", 5},         {"C:\\Pics\\Sub", 0},
        {"C:\\Pics\\missing.txt", -1},      {"C:\\Tex\\Maps.MMP", mapsSize},
        {"C:\\Tex\\Maps.MMP::", mapsSize},  {"C:\\Tex\\Maps.MMP::wall", 4 * 3 * 3},
        {"C:\\Tex\\Maps.MMP::roof", 5 * 2}, {"C:\\Tex\\Maps.MMP::glass", 2 * 2 * 4},
        {"C:\\Tex\\Maps.MMP::WALL", -1},    {"C:\\Tex\\Maps.MMP::missing", -1},
        {"C:\\Tex\\bad.mmp::wall", -1},     {"C:\\Pics\\anim.gif::Time0000000001", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ObjectSize(c.path), c.size) << c.path;
}

TEST_F(Places, DirectoryTreeSizeCountsEveryFileOnce) {
    File("C:\\T\\a.png", "123");
    File("C:\\T\\.hidden", "4567");
    File("C:\\T\\Sub\\b.txt", "12");
    File("C:\\T\\Sub\\Deeper\\c", "1");
    Mmp("C:\\T\\Sub\\m.mmp", {{.name = "wall"}});
    const auto mmp = fs::file_size(Native("C:\\T\\Sub\\m.mmp"));
    // A link back up the tree and a dangling one.
    fs::create_directory_symlink(Native("C:\\T"), Native("C:\\T\\Sub\\Deeper\\up"));
    fs::create_symlink(Native("C:\\T\\gone"), Native("C:\\T\\dangling"));
    EXPECT_EQ(DirectoryTreeSize("C:\\T"), 3u + 4u + 2u + 1u + mmp);
    EXPECT_EQ(DirectoryTreeSize("C:\\T\\Sub\\"), 2u + 1u + mmp + 3u + 4u);  // "up" leads out
    EXPECT_EQ(DirectoryTreeSize("C:\\Missing\\"), 0u);
    EXPECT_EQ(DirectoryTreeSize("C:\\T\\Sub\\m.mmp::"), 0u);
}

}  // namespace
}  // namespace texorel::places
