// The manual page of the window program lists exactly the options the program reads, and shows
// a value after those that take one.
#include <fstream>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "app/program_options.h"

namespace texorel::test {
namespace {

TEST(ManPage, ListsTheOptionsOfTheWindowProgram) {
    // The tagged paragraphs of the OPTIONS section: ".TP", then ".B OPTION" or ".BI OPTION
    // VALUE"; roff's "\-" is a plain "-".
    std::map<std::string, bool> page;
    std::ifstream in(TEXOREL_MAN_DIR "/texorel.1");
    ASSERT_TRUE(in);
    std::string section;
    bool tagNext = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(".SH ", 0) == 0) section = line.substr(4);
        if (section == "OPTIONS" && tagNext && line.rfind(".B", 0) == 0) {
            const std::size_t start = line.find(' ') + 1;
            std::string option = line.substr(start, line.find(' ', start) - start);
            for (std::size_t at = option.find("\\-"); at != std::string::npos;
                 at = option.find("\\-", at))
                option.erase(at, 1);
            page[option] = line.rfind(".BI ", 0) == 0;
        }
        tagNext = line == ".TP";
    }
    std::map<std::string, bool> program;
    for (const app::ProgramOption& option : app::kProgramOptions)
        program[std::string(option.name)] = option.takesValue;
    EXPECT_EQ(page, program);
}

}  // namespace
}  // namespace texorel::test
