/*
 * Builds an ordered list of places a help page may lie in and returns the first that is a regular
 * file. HelpFilePath gathers the directories from Qt and leaves the search to FindHelpFile, which
 * works on its arguments and the file system alone.
 */
#include "app/help_files.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <filesystem>
#include <system_error>

namespace texorel::app {

namespace fs = std::filesystem;

std::string HelpFileName(int language) {
    return language == 0 ? "Help_Texorel.htm" : "Help_Texorel_eng.htm";
}

std::string FindHelpFile(int language, const std::string& executableDirectory,
                         const std::vector<std::string>& dataDirectories) {
    const std::string name = HelpFileName(language);
    std::vector<fs::path> candidates;
    if (!executableDirectory.empty())
        candidates.push_back(fs::path(executableDirectory) / "help" / name);
    for (const auto& directory : dataDirectories)
        if (!directory.empty())
            candidates.push_back(fs::path(directory) / "texorel" / "help" / name);
    for (const auto& candidate : candidates) {
        // With an error code, a directory that is missing or can't be read counts as no match
        // instead of throwing, and the search goes on.
        std::error_code error;
        if (fs::is_regular_file(candidate, error)) return candidate.lexically_normal().string();
    }
    return {};
}

std::string HelpFilePath(int language) {
    std::string executableDirectory;
    // Qt knows the program's directory only once an application object exists. Without one the
    // string stays empty and both places derived from it drop out.
    if (QCoreApplication::instance() != nullptr)
        executableDirectory = QCoreApplication::applicationDirPath().toStdString();
    std::vector<std::string> dataDirectories;
    if (!executableDirectory.empty())
        dataDirectories.push_back((fs::path(executableDirectory) / ".." / "share").string());
    for (const auto& location :
         QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        dataDirectories.push_back(location.toStdString());
    return FindHelpFile(language, executableDirectory, dataDirectories);
}

}  // namespace texorel::app
