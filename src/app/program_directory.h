// Where the window program keeps its files: the settings file and the image-information cache.
#pragma once

#include <string>

namespace texorel::app {

// The program directory (a native path without a trailing '/'): TEXOREL_HOME when it is set;
// otherwise the executable's directory when it is writable; otherwise $XDG_CONFIG_HOME/texorel
// (~/.config/texorel when XDG_CONFIG_HOME is unset or not absolute). It is created when
// missing; a directory that cannot be created is still named, and the writes into it then fail.
std::string ProgramDirectory();

// The executable's file name ("texorel"); "texorel" when it cannot be found.
std::string ExecutableName();

// The settings file: the program directory, the executable's name and ".INI".
std::string SettingsFilePath();

// Where the image-information cache is saved at exit: the program directory and the cache's
// file name. At start-up the cache is read from the current directory instead.
std::string ImageInfoCacheSavePath();

}  // namespace texorel::app
