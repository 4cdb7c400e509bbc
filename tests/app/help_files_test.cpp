// Finding the help pages beside the executable and in the data directories.
#include "app/help_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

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

// The installed pages: their text without the markup, with runs of blanks made one.
std::string PageText(int language) {
    std::ifstream in(fs::path(TEXOREL_HELP_DIR) / HelpFileName(language), std::ios::binary);
    const std::string html(std::istreambuf_iterator<char>(in), {});
    std::string text;
    bool inTag = false;
    for (const char c : html) {
        if (c == '<') inTag = true;
        if (!inTag) {
            const bool blank = c == ' ' || c == '\n' || c == '\r' || c == '\t';
            if (!blank || (!text.empty() && text.back() != ' ')) text.push_back(blank ? ' ' : c);
        }
        if (c == '>') inTag = false;
    }
    return text;
}

// What the pages say about the panels matches what the panels do: the right button marks and
// the left one only moves the cursor, only Name and Type sort, and the fifth column names the
// alpha mask.
TEST(HelpFiles, ThePagesDescribeMarkingSortingAndTheMaskColumnAsThePanelsDoThem) {
    const struct {
        int language;
        std::vector<std::string> said;
        std::vector<std::string> wrong;
    } pages[] = {
        {1,
         {"or the right mouse button", "A left click only moves the cursor and marks nothing",
          "Only the Name and the Type column sort", "The other headers do not sort",
          "and the name of the alpha mask assigned to the image"},
         {"or a click with the mouse", "Click a column header to sort by that column",
          "the alpha-mask mark, and the picture's width and height"}},
        {0,
         {"или правой кнопкой мыши",
          "Щелчок левой кнопкой только ставит курсор и ничего не выделяет",
          "Сортируют только столбцы «Имя» и «Тип»", "Остальные заголовки не сортируют",
          "и имя альфа-маски, назначенной изображению"},
         {"или мышью;", "Щелчок по заголовку столбца сортирует по этому столбцу",
          "отметка альфа-маски, ширина и высота рисунка"}},
    };
    for (const auto& page : pages) {
        const std::string text = PageText(page.language);
        ASSERT_FALSE(text.empty()) << HelpFileName(page.language);
        for (const std::string& phrase : page.said)
            EXPECT_NE(text.find(phrase), std::string::npos) << phrase;
        for (const std::string& phrase : page.wrong)
            EXPECT_EQ(text.find(phrase), std::string::npos) << phrase;
    }
}

// Every link of a page to a place inside it ("#keys") has that place, so the table of contents
// and the cross references lead somewhere.
TEST(HelpFiles, EveryLinkInsideAPageHasItsTarget) {
    for (const int language : {0, 1}) {
        std::ifstream in(fs::path(TEXOREL_HELP_DIR) / HelpFileName(language), std::ios::binary);
        const std::string html(std::istreambuf_iterator<char>(in), {});
        ASSERT_FALSE(html.empty()) << HelpFileName(language);
        int links = 0;
        for (std::size_t at = html.find("href=\"#"); at != std::string::npos;
             at = html.find("href=\"#", at + 1)) {
            const std::size_t start = at + 7;
            const std::string target = html.substr(start, html.find('"', start) - start);
            ++links;
            EXPECT_NE(html.find("id=\"" + target + "\""), std::string::npos)
                << HelpFileName(language) << " #" << target;
        }
        EXPECT_GT(links, 10) << HelpFileName(language);
    }
}

}  // namespace
}  // namespace texorel::app
