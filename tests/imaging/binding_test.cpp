#include "imaging/binding.h"

#include <gtest/gtest.h>

#include <QImageReader>

#include <algorithm>

namespace texorel {
namespace {

TEST(Binding, MasksOfTheReadersThenMmpLast) {
    EXPECT_TRUE(ImageReadersPresent());
    const std::vector<std::string> masks = SupportedMasks();
    ASSERT_FALSE(masks.empty());
    EXPECT_EQ(masks.back(), "*.MMP");
    for (const char* mask : {"*.BMP", "*.PNG", "*.JPG", "*.GIF", "*.TIFF", "*.ICO"})
        EXPECT_NE(std::find(masks.begin(), masks.end(), mask), masks.end()) << mask;

    const std::string block = SupportedExtensions();
    ASSERT_GE(block.size(), 7u);
    EXPECT_EQ(block.substr(block.size() - 7), std::string("*.MMP\0\0", 7));
    EXPECT_EQ(std::count(block.begin(), block.end(), '\0'),
              static_cast<std::ptrdiff_t>(masks.size() + 1));
}

// The list is read from the plugins' metadata without loading them; it must be what the image
// readers themselves report once they are loaded.
TEST(Binding, MasksAreTheFormatsTheReadersReport) {
    std::vector<std::string> expected;
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        expected.push_back("*." + format.toUpper().toStdString());
    expected.push_back("*.MMP");
    EXPECT_EQ(SupportedMasks(), expected);
}

TEST(Binding, ToWideGivesPrecomposedUtf16) {
    EXPECT_EQ(ToWide("C:\\Tex\\Камень.bmp"), u"C:\\Tex\\Камень.bmp");
    EXPECT_EQ(ToWide("e\xCC\x81"), u"\u00E9");  // e and a combining accent become one character
    EXPECT_EQ(ToWide("\xFF"), std::nullopt);
}

}  // namespace
}  // namespace texorel
