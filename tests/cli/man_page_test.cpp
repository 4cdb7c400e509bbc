// The manual page of texorel-cli stays true to the program: it describes every command that
// `texorel-cli --help` lists, and under each command exactly the options its --help shows.
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "cli_runner.h"

namespace texorel::test {
namespace {

using OptionsOfCommands = std::map<std::string, std::set<std::string>>;

std::string FirstWord(const std::string& line) {
    std::istringstream words(line);
    std::string word;
    words >> word;
    return word;
}

// roff's "\-" as the plain "-" the program prints.
std::string Unescaped(std::string text) {
    for (std::size_t at = text.find("\\-"); at != std::string::npos; at = text.find("\\-", at))
        text.erase(at, 1);
    return text;
}

// From the help texts: the commands of the overall help (the indented lines after
// "Commands"), and the options of each command's help (the indented lines after "Options:"
// that start with "-"), without -h, --help, which every command takes.
OptionsOfCommands FromHelp() {
    OptionsOfCommands result;
    const CliRun overall = RunCli({"--help"});
    EXPECT_EQ(overall.status, 0);
    std::istringstream lines(overall.out);
    bool inCommands = false;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("Commands", 0) == 0) {
            inCommands = true;
        } else if (inCommands && line.rfind("  ", 0) == 0) {
            result[FirstWord(line)];
        } else if (inCommands) {
            break;
        }
    }
    for (auto& [command, options] : result) {
        const CliRun help = RunCli({command, "--help"});
        EXPECT_EQ(help.status, 0) << command;
        std::istringstream helpLines(help.out);
        bool inOptions = false;
        for (std::string line; std::getline(helpLines, line);) {
            if (line == "Options:") inOptions = true;
            if (!inOptions || line.rfind("  -", 0) != 0) continue;
            const std::string option = FirstWord(line);
            if (option != "-h," && option != "--help") options.insert(option);
        }
    }
    return result;
}

// From the page: each ".SS COMMAND" of the COMMANDS section, with the option that starts each
// tagged paragraph (".TP" followed by ".B", ".BI" or ".BR" and the option) under it.
OptionsOfCommands FromPage(const std::string& path, std::set<std::string>& generalOptions) {
    OptionsOfCommands result;
    std::ifstream page(path);
    EXPECT_TRUE(page) << path;
    std::string section;
    std::string command;
    bool tagNext = false;
    for (std::string line; std::getline(page, line);) {
        if (line.rfind(".SH ", 0) == 0) {
            section = line.substr(4);
            command.clear();
        } else if (section == "COMMANDS" && line.rfind(".SS ", 0) == 0) {
            command = FirstWord(line.substr(4));
            result[command];
        } else if (line == ".TP") {
            tagNext = true;
            continue;
        } else if (tagNext && line.rfind(".B", 0) == 0) {
            const std::string option = Unescaped(FirstWord(line.substr(line.find(' ') + 1)));
            if (!command.empty())
                result[command].insert(option);
            else if (section == "OPTIONS")
                generalOptions.insert(option);
        }
        tagNext = false;
    }
    return result;
}

TEST(ManPage, ListsTheCommandsAndOptionsOfTheHelp) {
    std::set<std::string> general;
    const OptionsOfCommands page = FromPage(TEXOREL_MAN_DIR "/texorel-cli.1", general);
    const OptionsOfCommands help = FromHelp();
    ASSERT_FALSE(help.empty());
    for (const auto& [command, options] : help) {
        const auto described = page.find(command);
        if (described == page.end()) {
            ADD_FAILURE() << "docs/man/texorel-cli.1 lacks the command " << command;
            continue;
        }
        EXPECT_EQ(described->second, options) << "the options of " << command;
    }
    for (const auto& [command, options] : page)
        EXPECT_TRUE(help.count(command))
            << "the page describes a command the program lacks: " << command;
    EXPECT_EQ(general, (std::set<std::string>{"-h", "--help", "--version"}));
}

}  // namespace
}  // namespace texorel::test
