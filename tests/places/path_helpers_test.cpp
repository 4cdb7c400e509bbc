// The path helpers and matching rules that need no files.
#include <gtest/gtest.h>

#include "places/bit_depth.h"
#include "places/frame_names.h"
#include "places/mask_list.h"
#include "places/object_path.h"

namespace texorel::places {
namespace {

TEST(ObjectPath, ContainerAndInnerPart) {
    struct Case {
        const char* text;
        const char* container;
        const char* inner;
    };
    const Case cases[] = {
        {"C:\\A\\Maps.MMP::wall", "C:\\A\\Maps.MMP", "wall"},
        {"C:\\A\\x.gif::", "C:\\A\\x.gif", ""},
        {"C:\\A\\file.txt", "C:\\A\\file.txt", ""},
        // Only the first "::" separates; the inner part keeps the rest whole.
        {"C:\\A\\Maps.MMP::a::b", "C:\\A\\Maps.MMP", "a::b"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ContainerPart(c.text), c.container) << c.text;
        EXPECT_EQ(InnerPart(c.text), c.inner) << c.text;
    }
    EXPECT_TRUE(HasInnerPart("C:\\A\\x.gif::"));
    EXPECT_FALSE(HasInnerPart("C:\\A\\x.gif:"));
}

TEST(ObjectPath, DisplayName) {
    EXPECT_EQ(DisplayName("C:\\A\\Maps.MMP::wall.24bit"), "wall.24bit");
    EXPECT_EQ(DisplayName("C:\\Pics\\photo.jpg"), "photo.jpg");
    EXPECT_EQ(DisplayName("C:\\Pics\\"), "");
    EXPECT_EQ(DisplayName("C:photo.jpg"), "photo.jpg");
    EXPECT_EQ(DisplayName("photo.jpg"), "photo.jpg");
    // Linux names may hold a colon; only the drive's colon separates.
    EXPECT_EQ(DisplayName("C:\\Pics\\12:30.png"), "12:30.png");
    // Native paths separate with "/" only.
    EXPECT_EQ(DisplayName("/tmp/pics/a\\b:c.png"), "a\\b:c.png");
    EXPECT_EQ(DisplayName("/tmp/anim.gif::Time0000000001"), "Time0000000001");
}

TEST(ObjectPath, NameWithoutExtensionAndContainerExtension) {
    struct Case {
        const char* text;
        const char* stem;
        const char* extension;
    };
    const Case cases[] = {
        {"C:\\A\\Maps.MMP::", "Maps", "MMP"},
        {"C:\\A\\Maps.MMP::wall.24bit", "Maps", "MMP"},
        {"C:\\A\\README", "README", ""},
        {"C:\\A\\a.b.jpg", "a.b", "jpg"},
        {"C:\\A\\anim.gif::Time0000000003.8bit", "anim", "gif"},
        {"C:\\A.dir\\README", "README", ""},  // the search for the dot stays in the file name
        {"C:\\A\\.bashrc", ".bashrc", ""},
        {"C:\\A\\notes.", "notes.", ""},
        {"/data/textures/Maps.mmp::", "Maps", "mmp"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NameWithoutExtension(c.text), c.stem) << c.text;
        EXPECT_EQ(ContainerExtension(c.text), c.extension) << c.text;
    }
}

TEST(ObjectPath, ExtensionDotKeepsEveryNameRecoverable) {
    EXPECT_EQ(ExtensionDot("a.b.jpg"), 3u);
    EXPECT_EQ(ExtensionDot("README"), std::string::npos);
    EXPECT_EQ(ExtensionDot(".hidden"), std::string::npos);
    EXPECT_EQ(ExtensionDot(".hidden.png"), 7u);
    EXPECT_EQ(ExtensionDot("trailing."), std::string::npos);
    // A type "<DIR>" would make a file row look like a directory.
    EXPECT_EQ(ExtensionDot("x.<DIR>"), std::string::npos);
}

TEST(ObjectPath, SeparatorsAndRoots) {
    EXPECT_EQ(WithTrailingSeparator("C:\\Tex"), "C:\\Tex\\");
    EXPECT_EQ(WithTrailingSeparator("C:\\Tex\\"), "C:\\Tex\\");
    EXPECT_EQ(WithTrailingSeparator("/tmp/x"), "/tmp/x/");
    EXPECT_EQ(WithTrailingSeparator(""), "");
    EXPECT_TRUE(IsDriveRoot("C:\\"));
    EXPECT_TRUE(IsDriveRoot("d:\\"));
    EXPECT_TRUE(IsDriveRoot("/"));
    EXPECT_FALSE(IsDriveRoot("C:\\Tex\\"));
    EXPECT_FALSE(IsDriveRoot("/tmp/"));
    EXPECT_TRUE(IsNativePath("/tmp/x"));
    EXPECT_TRUE(IsNativePath("pics/a.gif"));
    EXPECT_FALSE(IsNativePath("C:\\x"));
}

TEST(ObjectPath, NamesMmpObjectIgnoresCase) {
    EXPECT_TRUE(NamesMmpObject("C:\\T\\Maps.MMP::wall"));
    EXPECT_TRUE(NamesMmpObject("C:\\T\\MAPS.mmp::"));
    EXPECT_FALSE(NamesMmpObject("C:\\T\\Maps.MMP"));
    EXPECT_FALSE(NamesMmpObject("C:\\T\\anim.gif::Time0000000001"));
}

TEST(FrameNames, NumberTextAndNames) {
    EXPECT_EQ(FrameNumberText(3), "0000000003");
    EXPECT_EQ(FrameNumberText(0), "0000000000");
    EXPECT_EQ(FrameNumberText(12345678901ull), "12345678901");  // longer numbers are not cut
    EXPECT_EQ(FrameName(0, 3), "Time0000000003");
    EXPECT_EQ(FrameName(1, 1), "Resolution0000000001");
    EXPECT_EQ(FrameName(2, 11), "Page0000000011");
    // A setting out of range numbers along time, its default, rather than with no keyword.
    EXPECT_EQ(FrameName(7, 0), "Time0000000000");
    EXPECT_EQ(FrameDimensionOf(-1), 0);
}

TEST(FrameNames, ParseFrameName) {
    struct Case {
        const char* inner;
        bool parsed;
        std::int32_t dimension;
        std::int64_t frame;
    };
    const Case cases[] = {
        {"Time0000000003", true, 0, 3},
        {"Resolution0000000001", true, 1, 1},
        {"Page0000000002", true, 2, 2},
        {"Time0000000003.8bit", true, 0, 3},  // a listed name with its suffix
        {"Time12", true, 0, 12},              // fewer than ten characters at the end
        {"Time", true, 0, 0},
        {"Timexyz", true, 0, 0},  // not a number counts as frame 0
        {"Time9999999999", true, 0, 9999999999},
        {"time0000000003", false, 0, 0},  // the keywords keep their letter case
        {"Frame0000000003", false, 0, 0},
        {"xTime0000000003", false, 0, 0},
    };
    for (const Case& c : cases) {
        const std::optional<FrameRef> ref = ParseFrameName(c.inner);
        ASSERT_EQ(ref.has_value(), c.parsed) << c.inner;
        if (!ref) continue;
        EXPECT_EQ(ref->dimension, c.dimension) << c.inner;
        EXPECT_EQ(ref->frame, c.frame) << c.inner;
    }
}

TEST(BitDepth, SuffixesOfKindsAndPixelFormats) {
    EXPECT_EQ(KindSuffix(1), ".8bit");
    EXPECT_EQ(KindSuffix(4), ".24bit");
    EXPECT_EQ(KindSuffix(5), ".32bit");
    EXPECT_EQ(KindSuffix(2), "");
    struct Case {
        std::uint32_t format;
        const char* suffix;
    };
    const Case cases[] = {
        {0x00, ""},           {0x30101, ".1bit"}, {0x30402, ".4bit"},   {0x30803, ".8bit"},
        {0x101004, ".16bit"}, {0x07, ".16bit"},   {0x21808, ".24bit"},  {0x22009, ".32bit"},
        {0x26200A, ".32bit"}, {0x0B, ".32bit"},   {0x10300C, ".48bit"}, {0x34400D, ".64bit"},
        {0x0E, ".64bit"},     {0x0F, ""},         {0x12, ""},           {0xFF, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PixelFormatSuffix(c.format), c.suffix) << std::hex << c.format;
    EXPECT_TRUE(IsBitDepthType("24bit"));
    EXPECT_FALSE(IsBitDepthType(".24bit"));
    EXPECT_FALSE(IsBitDepthType("24bits"));
}

TEST(MatchesMaskList, Rules) {
    const std::vector<std::string> images = {"*.JPG", "*.GIF", "*.MMP"};
    struct Case {
        const char* name;
        bool matches;
    };
    const Case cases[] = {
        {"photo.JPG", true},
        {"photo.jpg", true},  // letter case does not matter
        {"notes.txt", false},
        {"README", false},
        {"photo.", false},
        {"a.b.gif", true},
        {"photo.jpg.txt", false},
        {"C:\\T\\Maps.MMP::wall", true},
        {"C:\\T\\anim.gif::Time0000000001", true},
        {"C:\\T\\Maps.MMP::old.wall", true},  // a dot in an image name changes nothing
        {"C:\\T\\anim.gif:x", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchesMaskList(c.name, images), c.matches) << c.name;

    EXPECT_TRUE(MatchesMaskList("README", {"*"}));
    EXPECT_TRUE(MatchesMaskList("notes.txt", {"*", "*.JPG"}));
    EXPECT_FALSE(MatchesMaskList("photo.jpg", {}));
    EXPECT_FALSE(MatchesMaskList("photo.jpg", {""}));
    // A "*" that is not the first mask is compared as an extension like any other.
    EXPECT_FALSE(MatchesMaskList("notes.txt", {"*.JPG", "*"}));
    // An empty mask ends the list, as in a NUL-separated block.
    EXPECT_FALSE(MatchesMaskList("photo.gif", {"*.JPG", "", "*.GIF"}));
}

}  // namespace
}  // namespace texorel::places
