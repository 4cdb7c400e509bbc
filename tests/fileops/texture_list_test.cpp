// The texture-list export on real files in temporary drives: which rows count, the bytes of the
// file, the ".DAT" rule, and the failures.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "fileops/texture_list_export.h"
#include "fileops/texture_list_file.h"
#include "fileops/texture_names.h"
#include "places/listing_rows.h"
#include "platform/codepage.h"
#include "platform/drive_map.h"
#include "platform/file.h"
#include "support/test_support.h"

namespace texorel::fileops {
namespace {

namespace fs = std::filesystem;
using places::ListingRow;
using Strings = std::vector<std::string>;

class TextureList : public ::testing::Test {
  protected:
    // The drive C: is the directory c below the temporary path. The list is written into an
    // existing directory, so out has to be there first.
    void SetUp() override { fs::create_directories(drives_.path() + "/c/out"); }

    static std::string Native(const std::string& program) {
        return test::TempDrives::Native(program);
    }
    // Returns the exact bytes, so the tests can compare line ends and code page bytes without any
    // conversion.
    std::string Content(const std::string& program) const {
        const test::Bytes bytes = test::ReadBytes(Native(program));
        return std::string(bytes.begin(), bytes.end());
    }
    bool Exists(const std::string& program) const { return fs::exists(Native(program)); }

    // Answers the save dialog with a fixed name and remembers the directory it started in.
    ChooseTextureListFile Answer(std::optional<std::string> name) {
        // The name is captured by value but the fixture by pointer, so the callback must not
        // outlive the test. An empty optional stands for a dialog that was closed.
        return [this, name](const std::string& start) {
            ++asked_;
            startDirectory_ = start;
            return name;
        };
    }

    test::TempDrives drives_;
    // Adds up over all exports of one test; a value of 0 proves that the dialog was never opened.
    int asked_ = 0;
    std::string startDirectory_;
};

// The rows of a panel, the ones named in `marked` carrying a mark.
PanelRows Panel(std::string place, std::vector<ListingRow> rows, const Strings& marked) {
    PanelRows panel{.place = std::move(place), .rows = std::move(rows)};
    // The flags run parallel to the rows, so there must be one per row. The size comes from
    // panel.rows because the parameter has been moved from.
    panel.marked.assign(panel.rows.size(), false);
    // Names are compared exactly, case included. Rows that share a name would all be marked, and a
    // name without a row is ignored.
    for (std::size_t row = 0; row < panel.rows.size(); ++row)
        for (const std::string& name : marked)
            if (panel.rows[row].name == name) panel.marked[row] = true;
    return panel;
}

TEST_F(TextureList, ExportsMarkedMmpImagesInRowOrder) {
    // The ".." row is marked but is no image, and roof is an image but not marked; neither may
    // reach the list.
    const PanelRows panel =
        Panel("C:\\Tex\\Maps.MMP::",
              {{"..", "<DIR>"}, {"wall", "24bit"}, {"roof", "8bit"}, {"sky", "32bit"}},
              {"..", "wall", "sky"});
    const TextureListResult result = ExportTextureList(panel, Answer("C:\\out\\list"));
    EXPECT_EQ(result.status, TextureListStatus::Written);
    EXPECT_EQ(result.fileName, "C:\\out\\list.DAT");
    // The dialog starts in the directory that holds the MMP file, not in the place inside it.
    EXPECT_EQ(startDirectory_, "C:\\Tex\\");
    // No line end after the last name.
    EXPECT_EQ(Content("C:\\out\\list.DAT"), "1\r\nwall.BMP\r\nwall\r\nsky.BMP\r\nsky");
}

TEST_F(TextureList, NullInAnyCaseIsWrittenInCapitalsInsideMmpFilesOnly) {
    // The extension is in small letters here, and the place must still be taken as an MMP file.
    const PanelRows mmp =
        Panel("C:\\Tex\\maps.mmp::",
              {{"..", "<DIR>"}, {"null", "24bit"}, {"NuLl", "8bit"}, {"nullx", "8bit"}},
              {"null", "NuLl", "nullx"});
    // Both spellings become NULL and both entries stay, so duplicates are not merged. A name that
    // merely starts with null is left as it is.
    EXPECT_EQ(CollectTextureNames(mmp).names, (Strings{"NULL", "NULL", "nullx"}));
    const PanelRows directory = Panel("C:\\Pics\\", {{"null", "bmp"}}, {"null"});
    EXPECT_EQ(CollectTextureNames(directory).names, Strings{"null"});

    ASSERT_EQ(ExportTextureList(mmp, Answer("C:\\out\\n.dat")).status, TextureListStatus::Written);
    EXPECT_EQ(Content("C:\\out\\n.dat"),
              "1\r\nNULL.BMP\r\nNULL\r\nNULL.BMP\r\nNULL\r\nnullx.BMP\r\nnullx");
}

TEST_F(TextureList, DirectoryPanelsExportOnlyMarkedBmpFiles) {
    // The marked directory called bmp shows that the type column decides, not the name. rock has
    // the right type but no mark, and Bmp counts as well as bmp.
    const PanelRows panel = Panel("C:\\Pics\\",
                                  {{"..", "<DIR>"},
                                   {"bmp", "<DIR>"},
                                   {"grass", "png"},
                                   {"rock", "BMP"},
                                   {"stone", "bmp"},
                                   {"wood", "Bmp"}},
                                  {"..", "bmp", "grass", "stone", "wood"});
    // The cursor row counts only when it is marked.
    EXPECT_EQ(CollectTextureNames(panel).names, (Strings{"stone", "wood"}));
    ASSERT_EQ(ExportTextureList(panel, Answer("C:\\out\\d")).status, TextureListStatus::Written);
    EXPECT_EQ(startDirectory_, "C:\\Pics\\");
    // The extension is written as .BMP in capitals, however the panel spells it.
    EXPECT_EQ(Content("C:\\out\\d.DAT"), "1\r\nstone.BMP\r\nstone\r\nwood.BMP\r\nwood");
}

TEST_F(TextureList, NothingExportableAsksNothingAndWritesNothing) {
    const PanelRows cases[] = {
        Panel("C:\\Pics\\", {{"..", "<DIR>"}, {"Sub", "<DIR>"}}, {"..", "Sub"}),
        // A panel with the frames of a multi-frame file is no MMP panel, and its rows are no
        // BMP files.
        Panel("C:\\Pics\\anim.gif::", {{"..", "<DIR>"}, {"Time0000000000", "8bit"}},
              {"Time0000000000"}),
        Panel("C:\\Pics\\", {{"stone", "bmp"}}, {}),  // nothing marked
        Panel("C:\\Tex\\Maps.MMP::", {{"..", "<DIR>"}}, {".."}),
        Panel("C:\\Pics\\", {}, {}),
    };
    for (const PanelRows& panel : cases) {
        EXPECT_EQ(ExportTextureList(panel, Answer("C:\\out\\x")).status,
                  TextureListStatus::NothingToExport)
            << panel.place;
    }
    // Covers the whole loop: none of the panels may open the dialog, even though a name was ready
    // as its answer.
    EXPECT_EQ(asked_, 0);
    EXPECT_FALSE(Exists("C:\\out\\x.DAT"));
}

TEST_F(TextureList, DatIsAppendedUnlessTheNameEndsInItInAnyCase) {
    // Only a final .dat with its dot counts. A file called dat still gets the ending, and so does
    // list.dat.bak, where .dat stands in the middle.
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\out\\list.dat", "C:\\out\\list.dat"},
        {"C:\\out\\LIST.Dat", "C:\\out\\LIST.Dat"},
        {"C:\\out\\list.txt", "C:\\out\\list.txt.DAT"},
        {"C:\\out\\list", "C:\\out\\list.DAT"},
        {"C:\\out\\list.dat.bak", "C:\\out\\list.dat.bak.DAT"},
        {"C:\\out\\dat", "C:\\out\\dat.DAT"},
    };
    for (const auto& [chosen, written] : cases)
        EXPECT_EQ(TextureListFileName(chosen), written);

    // The rule must also hold for a full export: the result reports the extended name, and the
    // file exists under that name alone.
    const PanelRows panel = Panel("C:\\Pics\\", {{"stone", "bmp"}}, {"stone"});
    EXPECT_EQ(ExportTextureList(panel, Answer("C:\\out\\list.txt")).fileName,
              "C:\\out\\list.txt.DAT");
    EXPECT_TRUE(Exists("C:\\out\\list.txt.DAT"));
    EXPECT_FALSE(Exists("C:\\out\\list.txt"));
}

TEST_F(TextureList, AnExistingFileIsReplacedWhole) {
    // Longer than the 19 bytes of the new list, so a file that was overwritten without being cut
    // short would show leftover x characters.
    std::ofstream(Native("C:\\out\\list.DAT")) << std::string(200, 'x');
    const PanelRows panel = Panel("C:\\Pics\\", {{"stone", "bmp"}}, {"stone"});
    EXPECT_EQ(ExportTextureList(panel, Answer("C:\\out\\list.DAT")).status,
              TextureListStatus::Written);
    EXPECT_EQ(Content("C:\\out\\list.DAT"), "1\r\nstone.BMP\r\nstone");
}

TEST_F(TextureList, NamesAreWrittenAsWindows1251Bytes) {
    // An MMP listing shows the stored 1251 name as UTF-8; the list holds the stored bytes again,
    // the byte 0x98 (undefined in the code page) included.
    const std::string stored = "\xCA\xE0\xEC\xE5\xED\xFC\x98";  // "Камень" and 0x98
    fs::create_directories(Native("C:\\Tex"));
    // The image name goes into the file as raw bytes, so the listing has to turn it into UTF-8 and
    // the export has to turn it back without loss.
    test::WriteBytes(Native("C:\\Tex\\Maps.MMP"), test::MmpBytes({{.name = stored}}));
    const std::vector<ListingRow> rows = places::ListRows("C:\\Tex\\Maps.MMP::", {});
    // The image is the second row and is read by index next, so a shorter listing has to end the
    // test here.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(CollectTextureNames(Panel("C:\\Tex\\Maps.MMP::", rows, {rows[1].name})).names,
              Strings{stored});

    // A file name is converted from UTF-8.
    const PanelRows directory = Panel("C:\\Pics\\", {{"Трава", "bmp"}}, {"Трава"});
    ASSERT_EQ(ExportTextureList(directory, Answer("C:\\out\\ru")).status,
              TextureListStatus::Written);
    // Each Cyrillic letter takes one byte here instead of the two it has in UTF-8, so the five
    // letters give five bytes.
    EXPECT_EQ(Content("C:\\out\\ru.DAT"), "1\r\n\xD2\xF0\xE0\xE2\xE0.BMP\r\n\xD2\xF0\xE0\xE2\xE0");
}

TEST_F(TextureList, ANameThatCannotBeWrittenStopsTheExportBeforeTheDialog) {
    // The first two hold characters that the code page lacks, the next two hold line breaks that
    // would split an entry, and the last is not valid UTF-8.
    const char* const names[] = {"日本", "caf\xC3\xA9", "two\nlines", "cr\rhere", "bad\xFF"};
    for (const char* name : names) {
        // A writable name comes before the bad one and another unwritable one after it, so the
        // result must name the first that fails, not the first or last marked.
        const PanelRows panel =
            Panel("C:\\Pics\\", {{"good", "bmp"}, {name, "bmp"}, {"日本2", "bmp"}},
                  {"good", name, "日本2"});
        const TextureListResult result = ExportTextureList(panel, Answer("C:\\out\\bad"));
        EXPECT_EQ(result.status, TextureListStatus::NameNotWritable) << name;
        EXPECT_EQ(result.name, name);  // the first one is named
    }
    // Image names are checked the same way: a line break would add a line to the list.
    const PanelRows mmp =
        Panel("C:\\Tex\\Maps.MMP::", {{"..", "<DIR>"}, {"a\r\nb", "24bit"}}, {"a\r\nb"});
    EXPECT_EQ(ExportTextureList(mmp, Answer("C:\\out\\bad")).status,
              TextureListStatus::NameNotWritable);
    EXPECT_EQ(asked_, 0);
    EXPECT_FALSE(Exists("C:\\out\\bad.DAT"));
}

TEST_F(TextureList, CancellingWritesNothing) {
    const PanelRows panel = Panel("C:\\Pics\\", {{"stone", "bmp"}}, {"stone"});
    // A closed dialog and an empty name both count as cancelling; the empty name must not turn
    // into a file called just .DAT.
    for (const std::optional<std::string>& answer :
         {std::optional<std::string>{}, std::optional<std::string>{""}}) {
        const TextureListResult result = ExportTextureList(panel, Answer(answer));
        EXPECT_EQ(result.status, TextureListStatus::Cancelled);
        EXPECT_EQ(result.fileName, "");
    }
    EXPECT_EQ(asked_, 2);
    // The fixture creates this directory empty, so a file of any name left behind would be
    // noticed.
    EXPECT_TRUE(fs::is_empty(Native("C:\\out")));
}

TEST_F(TextureList, AFileThatCannotBeCreatedIsReportedAndLeftAlone) {
    const PanelRows panel = Panel("C:\\Pics\\", {{"stone", "bmp"}}, {"stone"});
    // A directory already has the name the list would get, so the file cannot be created.
    fs::create_directories(Native("C:\\out\\taken.DAT"));
    // The folder C:\out\missing does not exist, and the export reports that rather than creating
    // it.
    EXPECT_EQ(ExportTextureList(panel, Answer("C:\\out\\missing\\list")).status,
              TextureListStatus::CannotCreate);
    EXPECT_EQ(ExportTextureList(panel, Answer("C:\\out\\taken.DAT")).status,
              TextureListStatus::CannotCreate);
    EXPECT_EQ(ExportTextureList(panel, Answer("Q:\\list")).status,  // no such drive
              TextureListStatus::CannotCreate);

    // A file that another caller holds is neither emptied nor written.
    std::ofstream(Native("C:\\out\\held.DAT")) << "old list";
    {
        const std::optional<platform::File> held =
            platform::File::Open("C:\\out\\held.DAT", platform::OpenMode::ReadWrite);
        // Without the open handle the export would simply succeed, so the test stops if the file
        // could not be opened. The handle is closed at the end of this block, before the content
        // is read.
        ASSERT_TRUE(held);
        EXPECT_EQ(ExportTextureList(panel, Answer("C:\\out\\held.DAT")).status,
                  TextureListStatus::CannotCreate);
    }
    EXPECT_EQ(Content("C:\\out\\held.DAT"), "old list");
}

TEST_F(TextureList, AShortWriteIsReportedAndThePartialFileRemoved) {
    // The file-size limit makes the kernel stop the write after a few bytes, as a full disk
    // would.
    std::vector<ListingRow> rows;
    // Fifty names make a list of 1281 bytes, far more than the limit of 100 set below.
    Strings marked;
    for (int i = 0; i < 50; ++i) {
        rows.push_back({"texture" + std::to_string(i), "bmp"});
        marked.push_back(rows.back().name);
    }
    const PanelRows panel = Panel("C:\\Pics\\", rows, marked);
    // The failed export also removes a file that existed before: the old content is not brought
    // back.
    std::ofstream(Native("C:\\out\\short.DAT")) << "old list";

    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Writing past the limit raises SIGXFSZ, which ends the process by default. When it is
    // ignored, the write fails with an error that the export can report.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Only the soft limit is lowered, so the process may raise it again afterwards without special
    // rights.
    small.rlim_cur = 100;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The limit applies to the whole process, so nothing but the export runs under it. It is
    // lifted before any check, since test output sent to a file could run into it too.
    const TextureListResult result = ExportTextureList(panel, Answer("C:\\out\\short.DAT"));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // Put back only after the limit is lifted, so that no write can meet the default action in
    // between.
    std::signal(SIGXFSZ, previous);

    EXPECT_EQ(result.status, TextureListStatus::WriteFailed);
    EXPECT_FALSE(Exists("C:\\out\\short.DAT"));
    // The same export writes in full without the limit.
    EXPECT_EQ(ExportTextureList(panel, Answer("C:\\out\\short.DAT")).status,
              TextureListStatus::Written);
    // "1", 50 times CR LF ".BMP" CR LF, and each name twice (10 of 8 letters, 40 of 9).
    EXPECT_EQ(Content("C:\\out\\short.DAT").size(), 1u + 50 * 8 + 2 * (10 * 8 + 40 * 9));
}

TEST(TextureListBytes, HeadAloneWithoutNames) {
    // The head line has no line end of its own; each name brings the line break before it.
    EXPECT_EQ(TextureListBytes({}), "1");
    EXPECT_EQ(TextureListBytes({"a"}), "1\r\na.BMP\r\na");
}

TEST(TextureListStartDirectory, ContainersStartBesideTheirFile) {
    EXPECT_EQ(TextureListStartDirectory("C:\\Tex\\Maps.MMP::"), "C:\\Tex\\");
    EXPECT_EQ(TextureListStartDirectory("C:\\Maps.MMP::"), "C:\\");
    EXPECT_EQ(TextureListStartDirectory("C:\\Pics\\"), "C:\\Pics\\");
    // Native paths with forward slashes and a small-letter extension follow the same rule.
    EXPECT_EQ(TextureListStartDirectory("/data/t/maps.mmp::"), "/data/t/");
}

}  // namespace
}  // namespace texorel::fileops
