/*
 * Chooses the directory for the program's own files and builds the settings and image info cache
 * paths in it. The order is TEXOREL_HOME, the executable's directory if writable, then the user's
 * configuration directory. The choice is made anew at each call, so a change of environment or
 * access rights can change the answer.
 */
#include "app/program_directory.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <pwd.h>
#include <unistd.h>

#include "imaging/image_info_record.h"

namespace texorel::app {
namespace {

namespace fs = std::filesystem;

// An unset variable and an empty one look the same to the callers.
std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

fs::path ExecutablePath() {
    std::error_code error;
    fs::path path = fs::read_symlink("/proc/self/exe", error);
    if (error) return {};
    return path;
}

std::string HomeDirectory() {
    std::string home = Environment("HOME");
    if (!home.empty()) return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) return entry->pw_dir;
    return "/tmp";
}

// The root keeps its slash: "/a//" becomes "/a", but "/" stays "/".
std::string WithoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// A failure to create the directory is not reported; the path comes back all the same.
std::string Created(const std::string& directory) {
    std::error_code ignored;
    fs::create_directories(directory, ignored);
    return WithoutTrailingSlash(directory);
}

}  // namespace

std::string ProgramDirectory() {
    if (std::string home = Environment("TEXOREL_HOME"); !home.empty()) return Created(home);
    const fs::path executable = ExecutablePath();
    if (!executable.empty()) {
        const std::string directory = executable.parent_path().string();
        if (!directory.empty() && ::access(directory.c_str(), W_OK) == 0)
            return WithoutTrailingSlash(directory);
    }
    std::string config = Environment("XDG_CONFIG_HOME");
    // A relative value is ignored, as it would depend on the working directory.
    if (config.empty() || config.front() != '/') config = HomeDirectory() + "/.config";
    return Created(WithoutTrailingSlash(config) + "/texorel");
}

std::string ExecutableName() {
    const std::string name = ExecutablePath().filename().string();
    return name.empty() ? std::string("texorel") : name;
}

std::string SettingsFilePath() {
    return ProgramDirectory() + "/" + ExecutableName() + ".INI";
}

std::string ImageInfoCacheSavePath() {
    return ProgramDirectory() + "/" + std::string(kImageInfoCacheFileName);
}

}  // namespace texorel::app
