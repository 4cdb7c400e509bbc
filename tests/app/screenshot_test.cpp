/*
 * Checks how a screenshot request is read from the argument list: repeated --mark values add up in
 * order, --screenshot takes the word after it, and --open-settings stands alone.
 */
#include "app/screenshot.h"

#include <gtest/gtest.h>

namespace texorel::app {
namespace {

TEST(Screenshot, TheRequestIsReadFromTheArguments) {
    const ScreenshotRequest none = ScreenshotRequestOf({"texorel", "--mark", "a"});
    EXPECT_TRUE(none.path.isEmpty());

    const ScreenshotRequest full =
        ScreenshotRequestOf({"texorel", "--mark", "Textures", "--screenshot", "out.png",
                             "--open-settings", "--mark", "sky", "--screenshot"});
    // The last --screenshot has no value, so the path from the first one stays.
    EXPECT_EQ(full.path, QStringLiteral("out.png"));
    EXPECT_EQ(full.marked, QStringList({"Textures", "sky"}));
    EXPECT_TRUE(full.openSettings);
    // An option without its value at the end is left out.
    EXPECT_FALSE(ScreenshotRequestOf({"texorel", "--screenshot", "x.png"}).openSettings);
}

}  // namespace
}  // namespace texorel::app
