// Finding the help pages beside the executable and in the data directories.
#include "app/help_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "support/test_support.h"
#include "support/widget_app.h"

namespace texorel::app {
namespace {

namespace fs = std::filesystem;

void Touch(const fs::path& path) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "<html></html>";
}

TEST(HelpFiles, ExecutableDirectoryFirstThenDataDirectoriesInOrder) {
    test::TempDir dir;
    const fs::path root = dir.path();
    const std::string exe = (root / "bin").string();
    const std::vector<std::string> data = {(root / "one").string(), (root / "two").string()};
    fs::create_directories(exe);

    EXPECT_EQ(FindHelpFile(1, exe, data), "");  // nothing installed: no page, no guess

    Touch(root / "two/texorel/help/Help_Texorel_eng.htm");
    EXPECT_EQ(FindHelpFile(1, exe, data),
              (root / "two/texorel/help/Help_Texorel_eng.htm").string());
    EXPECT_EQ(FindHelpFile(0, exe, data), "");  // the Russian page is another file

    Touch(root / "one/texorel/help/Help_Texorel_eng.htm");
    EXPECT_EQ(FindHelpFile(1, exe, data),
              (root / "one/texorel/help/Help_Texorel_eng.htm").string());

    Touch(root / "bin/help/Help_Texorel_eng.htm");
    Touch(root / "bin/help/Help_Texorel.htm");
    EXPECT_EQ(FindHelpFile(1, exe, data), (root / "bin/help/Help_Texorel_eng.htm").string());
    EXPECT_EQ(FindHelpFile(0, exe, data), (root / "bin/help/Help_Texorel.htm").string());

    // A directory of the page's name is no page.
    test::TempDir other;
    fs::create_directories(fs::path(other.path()) / "help/Help_Texorel.htm");
    EXPECT_EQ(FindHelpFile(0, other.path(), {}), "");
}

TEST(HelpFiles, RunningProgramLooksInTheUsersDataDirectory) {
    test::WidgetApp();
    test::TempDir dir;
    const char* old = std::getenv("XDG_DATA_HOME");
    const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    ::setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
    const fs::path page = fs::path(dir.path()) / "texorel/help/Help_Texorel.htm";
    Touch(page);
    const std::string found = HelpFilePath(0);
    if (saved)
        ::setenv("XDG_DATA_HOME", saved->c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(found, page.string());
}

}  // namespace
}  // namespace texorel::app
