#include "platform/codepage.h"

#include <gtest/gtest.h>

namespace texorel::platform {
namespace {

TEST(Codepage, EveryByteSurvivesARoundTrip) {
    std::string all;
    for (int b = 1; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    EXPECT_EQ(Utf8ToCp1251(Cp1251ToUtf8(all)), all);
}

TEST(Codepage, KnownCharacters) {
    EXPECT_EQ(Cp1251ToUtf8("\xCF\xF0\xE8\xE2\xE5\xF2"), "Привет");
    EXPECT_EQ(Utf8ToCp1251("Ёлка №1"),
              "\xA8\xEB\xEA\xE0 \xB9"
              "1");
    EXPECT_EQ(Cp1251ToUtf8("\x98"), "\xC2\x98");  // undefined in the code page: U+0098
    EXPECT_EQ(Utf8ToCp1251("a\xE4\xB8\xAD"
                           "b"),
              "a?b");                           // a character outside the code page
    EXPECT_EQ(Utf8ToCp1251("\xFF\xC3"), "??");  // malformed UTF-8
}

}  // namespace
}  // namespace texorel::platform
