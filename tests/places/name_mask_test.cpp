// The masks typed to mark rows by name: how a typed text splits into file and directory masks,
// and which names a mask matches.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "places/name_mask.h"

namespace texorel::places {
namespace {

TEST(NameMasks, ATypedTextSplitsAtSemicolonsIntoFileAndDirectoryMasks) {
    struct Case {
        const char* text;
        std::vector<std::string> masks;  // a directory mask with "\" after it
    };
    const Case cases[] = {
        {"*.png", {"*.png"}},
        {" *.png ; wall* ;; ", {"*.png", "wall*"}},
        {"*\\; maps \\ ;*.jpg", {"*\\", "maps\\", "*.jpg"}},
        {"sub/", {"sub\\"}},
        {"", {}},
        {" ; \\ ; ", {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> got;
        for (const NameMask& mask : ParseNameMasks(c.text))
            got.push_back(mask.pattern + (mask.directories ? "\\" : ""));
        EXPECT_EQ(got, c.masks) << '"' << c.text << '"';
    }
}

TEST(NameMasks, APatternMatchesTheWholeNameWithoutRegardToLetterCase) {
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    };
    const Case cases[] = {
        {"*.png", "photo.png", true},
        {"*.png", "PHOTO.PNG", true},
        {"*.png", "photo.png.bak", false},
        {"*.png", "png", false},
        {"wall*", "Wall_01.bmp", true},
        {"wall*", "my_wall.bmp", false},
        {"wall", "wall", true},
        {"wall", "walls", false},
        {"?oof", "roof", true},
        {"?oof", "oof", false},
        {"?.png", "ё.png", true},  // "?" is one character, whatever its UTF-8 length
        {"ТЕКСТУРА*", "текстура_01.png", true},
        {"*a*b", "aXbXb", true},  // a star gives back characters until the rest matches
        {"*a*b", "aXbXc", false},
        {"*", "", true},
        {"*.*", "readme", true},  // ".*" also takes a name without an extension
        {"wall.*", "wall", true},
        {"wall.*", "wall.old.png", true},
        {"*.", "readme", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchesNameMask(c.name, c.pattern), c.matches) << c.pattern << " " << c.name;
}

TEST(NameMasks, FileMasksTakeFilesAndDirectoryMasksTakeDirectories) {
    const std::vector<NameMask> masks = ParseNameMasks("*.png; sub*\\");
    EXPECT_TRUE(MatchesNameMasks("a.png", false, masks));
    EXPECT_FALSE(MatchesNameMasks("a.png", true, masks));  // a directory named like a file
    EXPECT_TRUE(MatchesNameMasks("Subway", true, masks));
    EXPECT_FALSE(MatchesNameMasks("Subway", false, masks));
    EXPECT_FALSE(MatchesNameMasks("a.png", false, {}));
}

}  // namespace
}  // namespace texorel::places
