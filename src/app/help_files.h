// Where the help pages are found: below the executable's directory (a build or an unpacked
// program), then below the installed data directory (share/texorel).
#pragma once

#include <string>
#include <vector>

namespace texorel::app {

// The page's file name for the language row: "Help_Texorel.htm" for 0 (Russian),
// "Help_Texorel_eng.htm" for 1 (English); any other row counts as English.
std::string HelpFileName(int language);

// The first existing "help/<name>" below the executable directory and then below each data
// directory ("<dir>/texorel/help/<name>"); "" when there is none.
std::string FindHelpFile(int language, const std::string& executableDirectory,
                         const std::vector<std::string>& dataDirectories);

// FindHelpFile with the running program's directory and the data directories of the desktop:
// the installation prefix beside the executable ("<exe>/../share"), then $XDG_DATA_HOME and
// $XDG_DATA_DIRS. Native path, or "" when the page is missing.
std::string HelpFilePath(int language);

}  // namespace texorel::app
