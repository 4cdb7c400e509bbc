// The options of the window program (see screenshot.h and start_place.h), with whether each
// takes a value; every other argument names the file or folder to open.
#pragma once

#include <string_view>

namespace texorel::app {

struct ProgramOption {
    std::string_view name;
    bool takesValue = false;
};

inline constexpr ProgramOption kProgramOptions[] = {
    {"--screenshot", true},
    {"--mark", true},
    {"--open-settings", false},
};

}  // namespace texorel::app
