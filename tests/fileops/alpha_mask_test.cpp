// The alpha-mask list and its commands on real files in temporary drives: pairing the marks of
// two panels, the checks that unmark what is no image, clearing, and the look-up that drops
// entries whose mask is gone.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "fileops/alpha_mask_commands.h"
#include "fileops/alpha_mask_list.h"
#include "fileops/object_path_compare.h"
#include "places/listing_rows.h"
#include "platform/codepage.h"
#include "platform/drive_map.h"
#include "support/test_support.h"

namespace texorel::fileops {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;
using Entries = std::vector<AlphaMaskEntry>;

const fs::path kFixtures = TEXOREL_FIXTURES;

class AlphaMasks : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* name : {"a", "b", "c", "x=y"})
            Image("C:\\Img\\" + std::string(name) + ".bmp");
        fs::create_directories(Native("C:\\Img\\Sub"));
        std::ofstream(Native("C:\\Img\\notes.txt")) << "plain text";
        Image("D:\\Masks\\m1.bmp");
        Image("D:\\Masks\\m2.bmp");
        std::ofstream(Native("D:\\Masks\\readme.txt")) << "plain text";
        fs::create_directories(Native("C:\\Tex"));
        test::WriteBytes(Native("C:\\Tex\\Maps.MMP"),
                         test::MmpBytes({{.name = "wall"}, {.name = "Wall"}, {.name = "sky"}}));
        test::WriteBytes(Native("C:\\Tex\\Empty.MMP"), test::MmpBytes({}));
        fs::create_directories(Native("C:\\Anim"));
        fs::copy_file(kFixtures / "gif_anim12.gif", Native("C:\\Anim\\anim.gif"));
    }
    static std::string Native(const std::string& program) {
        return test::TempDrives::Native(program);
    }
    static void Image(const std::string& program) {
        fs::create_directories(fs::path(Native(program)).parent_path());
        fs::copy_file(kFixtures / "bmp24.bmp", Native(program));
    }

    // The panel as the listing shows the place, the rows named in `marked` carrying a mark and
    // the cursor on the row named `cursor` (row 0 when none is).
    static PanelRows Listed(const std::string& place, const Strings& marked,
                            const std::string& cursor = "") {
        PanelRows panel{.place = place, .rows = places::ListRows(place, {})};
        panel.marked.assign(panel.rows.size(), false);
        for (std::size_t row = 0; row < panel.rows.size(); ++row) {
            for (const std::string& name : marked)
                if (panel.rows[row].name == name) panel.marked[row] = true;
            if (panel.rows[row].name == cursor) panel.cursorRow = row;
        }
        return panel;
    }

    static Strings MarkedNames(const PanelRows& panel) {
        Strings names;
        for (const std::size_t row : MarkedRows(panel))
            names.push_back(panel.rows[row].name);
        return names;
    }

    test::TempDrives drives_;
    AlphaMaskList list_;
};

TEST_F(AlphaMasks, MarkedRowsPairInRowOrderWithTheCurrentPanelHoldingTheMasks) {
    PanelRows images = Listed("C:\\Img\\", {"a", "b", "c"});
    PanelRows masks = Listed("D:\\Masks\\", {"m1", "m2"});
    EXPECT_EQ(AssignAlphaMasks(list_, masks, images, 0), 2u);
    EXPECT_EQ(list_.Entries(), (Entries{{"C:\\Img\\a.bmp", "D:\\Masks\\m1.bmp"},
                                        {"C:\\Img\\b.bmp", "D:\\Masks\\m2.bmp"}}));
    EXPECT_EQ(FindAlphaMask(list_, "C:\\Img\\a.bmp"), "D:\\Masks\\m1.bmp");
    EXPECT_EQ(FindAlphaMask(list_, "C:\\Img\\c.bmp"), "");     // the third image gets none
    EXPECT_EQ(MarkedNames(images), (Strings{"a", "b", "c"}));  // marks stay
    EXPECT_EQ(MarkedNames(masks), (Strings{"m1", "m2"}));

    // With the other panel current, its marked rows become the masks.
    AlphaMaskList reversed;
    EXPECT_EQ(AssignAlphaMasks(reversed, images, masks, 0), 2u);
    EXPECT_EQ(reversed.Entries(), (Entries{{"D:\\Masks\\m1.bmp", "C:\\Img\\a.bmp"},
                                           {"D:\\Masks\\m2.bmp", "C:\\Img\\b.bmp"}}));
}

TEST_F(AlphaMasks, AssigningAgainReplacesTheEntryInItsPlace) {
    AssignAlphaMasks(list_, {"C:\\Img\\a.bmp", "C:\\Img\\b.bmp"},
                     {"D:\\Masks\\m1.bmp", "D:\\Masks\\m1.bmp"});
    // File names are the same in any letter case; the entry takes the path as now given.
    EXPECT_EQ(AssignAlphaMasks(list_, {"c:\\IMG\\A.BMP"}, {"D:\\Masks\\m2.bmp"}), 1u);
    EXPECT_EQ(list_.Entries(), (Entries{{"c:\\IMG\\A.BMP", "D:\\Masks\\m2.bmp"},
                                        {"C:\\Img\\b.bmp", "D:\\Masks\\m1.bmp"}}));
    EXPECT_EQ(EntryText(list_.Entries()[0]), "c:\\IMG\\A.BMP=D:\\Masks\\m2.bmp");
    EXPECT_EQ(AssignAlphaMasks(list_, {"C:\\Img\\c.bmp"}, {}), 0u);
    EXPECT_EQ(list_.Size(), 2u);
}

TEST_F(AlphaMasks, DirectoriesAndObjectsThatAreNoImagesAreUnmarkedAndSkipped) {
    PanelRows images = Listed("C:\\Img\\", {"..", "Sub", "notes", "b", "c"});
    PanelRows masks = Listed("D:\\Masks\\", {"readme", "m2"});
    EXPECT_EQ(AssignAlphaMasks(list_, masks, images, 0), 1u);
    EXPECT_EQ(list_.Entries(), (Entries{{"C:\\Img\\b.bmp", "D:\\Masks\\m2.bmp"}}));
    EXPECT_EQ(MarkedNames(images), (Strings{"b", "c"}));
    EXPECT_EQ(MarkedNames(masks), Strings{"m2"});
}

TEST_F(AlphaMasks, MmpFilesTheirImagesAndFramesServeAsImagesAndMasks) {
    // Image names inside an MMP file keep their letter case: wall and Wall are two images.
    PanelRows images = Listed("C:\\Tex\\Maps.MMP::", {"wall", "Wall"});
    PanelRows frames = Listed("C:\\Anim\\anim.gif::", {"Time0000000001", "Time0000000002"});
    // The listing puts Wall before wall (names equal but for case go by their bytes).
    EXPECT_EQ(MarkedNames(images), (Strings{"Wall", "wall"}));
    EXPECT_EQ(AssignAlphaMasks(list_, frames, images, 0), 2u);
    EXPECT_EQ(FindAlphaMask(list_, "c:\\tex\\maps.mmp::Wall"),
              "C:\\Anim\\anim.gif::Time0000000001");
    EXPECT_EQ(FindAlphaMask(list_, "C:\\Tex\\Maps.MMP::wall"),
              "C:\\Anim\\anim.gif::Time0000000002");
    EXPECT_EQ(FindAlphaMask(list_, "C:\\Tex\\Maps.MMP::WALL"), "");

    // In a directory an MMP file counts by its images: one without images is no mask.
    PanelRows files = Listed("C:\\Tex\\", {"Maps", "Empty"});
    PanelRows targets = Listed("C:\\Img\\", {"a", "b"});
    EXPECT_EQ(AssignAlphaMasks(list_, files, targets, 0), 1u);
    EXPECT_EQ(MarkedNames(files), Strings{"Maps"});
    EXPECT_EQ(FindAlphaMask(list_, "C:\\Img\\a.bmp"), "C:\\Tex\\Maps.MMP");
}

TEST_F(AlphaMasks, AContainerWithoutImagesEndsTheCommand) {
    // The current panel first: its rows are unmarked, the other panel is not looked at.
    PanelRows empty = Listed("C:\\Tex\\Empty.MMP::", {".."});
    PanelRows images = Listed("C:\\Img\\", {"a", "notes"});
    EXPECT_EQ(AssignAlphaMasks(list_, empty, images, 0), 0u);
    EXPECT_TRUE(MarkedNames(empty).empty());
    EXPECT_EQ(MarkedNames(images), (Strings{"a", "notes"}));

    // Then the other panel: the current panel's checks are already made.
    PanelRows masks = Listed("D:\\Masks\\", {"m1", "readme"});
    empty = Listed("C:\\Tex\\Empty.MMP::", {".."});
    EXPECT_EQ(AssignAlphaMasks(list_, masks, empty, 0), 0u);
    EXPECT_TRUE(MarkedNames(empty).empty());
    EXPECT_EQ(MarkedNames(masks), Strings{"m1"});
    EXPECT_TRUE(list_.Empty());
}

TEST_F(AlphaMasks, TheCursorRowIsTakenWhenNothingIsMarked) {
    PanelRows images = Listed("C:\\Img\\", {"a", "b"});
    PanelRows masks = Listed("D:\\Masks\\", {}, "m2");
    EXPECT_EQ(AssignAlphaMasks(list_, masks, images, 0), 1u);
    EXPECT_EQ(MarkedNames(masks), Strings{"m2"});
    EXPECT_EQ(FindAlphaMask(list_, "C:\\Img\\a.bmp"), "D:\\Masks\\m2.bmp");

    // Not when the panel does not show its cursor.
    PanelRows hidden = Listed("D:\\Masks\\", {}, "m1");
    hidden.cursorShown = false;
    EXPECT_EQ(AssignAlphaMasks(list_, hidden, images, 0), 0u);

    // The ".." row of a container is no mask: the image keeps the mask it has.
    PanelRows up = Listed("C:\\Tex\\Maps.MMP::", {}, "..");
    ASSERT_EQ(up.rows[up.cursorRow].name, "..");
    EXPECT_EQ(AssignAlphaMasks(list_, up, images, 0), 0u);
    EXPECT_TRUE(MarkedNames(up).empty());
    EXPECT_EQ(FindAlphaMask(list_, "C:\\Img\\a.bmp"), "D:\\Masks\\m2.bmp");
}

TEST_F(AlphaMasks, AnEntryWhoseMaskIsGoneIsDroppedWhenLookedUp) {
    AssignAlphaMasks(list_, {"C:\\Img\\a.bmp", "C:\\Img\\b.bmp", "C:\\Img\\c.bmp"},
                     {"D:\\Masks\\m1.bmp", "C:\\Tex\\Maps.MMP::sky", "C:\\Tex\\Maps.MMP::moon"});
    fs::remove(Native("D:\\Masks\\m1.bmp"));
    // Lookup leaves the entry; Find drops it.
    ASSERT_NE(list_.Lookup("C:\\Img\\a.bmp"), nullptr);
    EXPECT_EQ(FindAlphaMask(list_, "C:\\Img\\a.bmp"), "");
    EXPECT_EQ(list_.Lookup("C:\\Img\\a.bmp"), nullptr);
    // An image in an MMP file exists when its file holds it.
    EXPECT_EQ(FindAlphaMask(list_, "C:\\Img\\b.bmp"), "C:\\Tex\\Maps.MMP::sky");
    EXPECT_EQ(FindAlphaMask(list_, "C:\\Img\\c.bmp"), "");
    EXPECT_EQ(list_.Entries(), (Entries{{"C:\\Img\\b.bmp", "C:\\Tex\\Maps.MMP::sky"}}));
}

TEST_F(AlphaMasks, PathsHoldingAnEqualsSignStayWhole) {
    AssignAlphaMasks(list_, {"C:\\Img\\x=y.bmp"}, {"D:\\Masks\\m1.bmp"});
    EXPECT_EQ(FindAlphaMask(list_, "C:\\Img\\x=y.bmp"), "D:\\Masks\\m1.bmp");
    EXPECT_EQ(FindAlphaMask(list_, "C:\\Img\\x"), "");
}

TEST_F(AlphaMasks, ClearingTheMarkedRowsOrTheCursorRow) {
    AssignAlphaMasks(list_, {"C:\\Img\\a.bmp", "C:\\Img\\b.bmp", "C:\\Img\\c.bmp"},
                     {"D:\\Masks\\m1.bmp", "D:\\Masks\\m1.bmp", "D:\\Masks\\m2.bmp"});
    const PanelRows marked = Listed("C:\\Img\\", {"a", "c", "notes"}, "b");
    EXPECT_EQ(ClearSelectedAlphaMasks(list_, marked), 2u);
    EXPECT_EQ(list_.Entries(), (Entries{{"C:\\Img\\b.bmp", "D:\\Masks\\m1.bmp"}}));

    AssignAlphaMasks(list_, {"C:\\Img\\a.bmp"}, {"D:\\Masks\\m2.bmp"});
    // Nothing marked: only the cursor row's entry goes.
    EXPECT_EQ(ClearSelectedAlphaMasks(list_, Listed("C:\\Img\\", {}, "b")), 1u);
    EXPECT_EQ(list_.Entries(), (Entries{{"C:\\Img\\a.bmp", "D:\\Masks\\m2.bmp"}}));
    EXPECT_EQ(ClearSelectedAlphaMasks(list_, PanelRows{.place = "C:\\Img\\"}), 0u);

    ClearAllAlphaMasks(list_);
    EXPECT_TRUE(list_.Empty());
}

TEST(SameObjectPath, FileNamesFoldCaseImageNamesDoNot) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    const Case cases[] = {
        {"C:\\Img\\a.bmp", "c:\\IMG\\A.BMP", true},
        {"C:\\Текстуры\\Камень.bmp", "C:\\ТЕКСТУРЫ\\камень.BMP", true},
        {"C:\\T\\Maps.MMP::wall", "c:\\t\\maps.mmp::wall", true},
        {"C:\\T\\Maps.MMP::wall", "C:\\T\\Maps.MMP::Wall", false},
        {"C:\\T\\Maps.MMP::стена", "C:\\T\\Maps.MMP::Стена", false},
        {"C:\\T\\a.gif::Time0000000001", "C:\\T\\A.GIF::Time0000000001", true},
        {"C:\\T\\Maps.MMP", "C:\\T\\Maps.MMP::", false},
        {"C:\\T\\a.bmp", "C:\\T\\a.bmpx", false},
        // Bytes that are no UTF-8 match only themselves.
        {"C:\\\xFF.bmp", "C:\\\xFE.bmp", false},
        {"C:\\\xFF.bmp", "C:\\\xFF.bmp", true},
        {"C:\\\xC3", "C:\\\xC3\xA9", false},
        {"", "", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SameObjectPath(c.a, c.b), c.same) << c.a << " / " << c.b;
        EXPECT_EQ(SameObjectPath(c.b, c.a), c.same) << c.b << " / " << c.a;
    }
}

}  // namespace
}  // namespace texorel::fileops
