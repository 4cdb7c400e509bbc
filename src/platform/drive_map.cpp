/*
 * Keeps one drive list for the whole process and translates paths through it in both directions.
 * The list is built on first use, from the environment variable or else from the home directory,
 * the root and the mount table. A reload assigns over the same list, so a loop over Drives() must
 * not run across it. Going to a native path the drive is picked by letter, going back by the
 * longest root that holds the path.
 */
#include "platform/drive_map.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

namespace texorel::platform {
namespace {

// Stops at one character so that "/" survives; "/media/disk//" becomes "/media/disk".
std::string TrimSlashes(std::string root) {
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    return root;
}

// The mount table escapes blanks and a few other bytes as a backslash and three octal digits.
std::string UnescapeMountField(std::string_view field) {
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            const char a = field[i + 1], b = field[i + 2], c = field[i + 3];
            // A first digit of at most 3 keeps the value within a byte (\377 is 255). "\040" gives
            // 0 * 64 + 4 * 8 + 0 = 32, a blank. Anything else after a backslash is copied as it
            // stands.
            if (a >= '0' && a <= '3' && b >= '0' && b <= '7' && c >= '0' && c <= '7') {
                out.push_back(static_cast<char>((a - '0') * 64 + (b - '0') * 8 + (c - '0')));
                i += 3;
                continue;
            }
        }
        out.push_back(field[i]);
    }
    return out;
}

// Network mounts are known by type, since their source is a host or share and not a device below
// /dev/. Kernel file systems such as proc pass neither test.
bool IsRealFileSystem(const std::string& source, const std::string& type) {
    static const char* const kNetwork[] = {"nfs",   "nfs4",       "cifs", "smb3",
                                           "smbfs", "fuse.sshfs", "9p"};
    if (std::find(std::begin(kNetwork), std::end(kNetwork), type) != std::end(kNetwork))
        return true;
    return source.rfind("/dev/", 0) == 0;
}

// The character after the directory must be "/", so "/data2" is not below "/data". This does not
// work for the directory "/", which ProgramPath therefore handles by itself.
bool IsBelow(const std::string& path, const std::string& dir) {
    return path == dir || (path.size() > dir.size() && path.compare(0, dir.size(), dir) == 0 &&
                           path[dir.size()] == '/');
}

// A later item replaces an earlier one with the same letter: "c=/a;D=/b;C=/x/" gives C with "/x"
// and D with "/b". Items without "=" in second place or without a root are skipped.
std::vector<Drive> ParseDrivesVariable(std::string_view text) {
    std::vector<Drive> drives;
    size_t start = 0;
    // After the last item start is one past the size, which ends the loop. A trailing ";" leaves
    // start equal to the size and yields one empty item, which the length test drops.
    while (start <= text.size()) {
        size_t end = text.find(';', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view item = text.substr(start, end - start);
        if (item.size() >= 3 && item[1] == '=') {
            char letter = item[0];
            if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
            if (letter >= 'A' && letter <= 'Z') {
                auto same = [letter](const Drive& d) { return d.letter == letter; };
                drives.erase(std::remove_if(drives.begin(), drives.end(), same), drives.end());
                drives.push_back({letter, TrimSlashes(std::string(item.substr(2)))});
            }
        }
        start = end + 1;
    }
    std::sort(drives.begin(), drives.end(),
              [](const Drive& a, const Drive& b) { return a.letter < b.letter; });
    return drives;
}

std::vector<Drive>& CurrentMap() {
    static std::vector<Drive> map;
    return map;
}

std::once_flag& LoadedFlag() {
    static std::once_flag flag;
    return flag;
}

void LoadFromEnvironment() {
    const char* variable = std::getenv("TEXOREL_DRIVES");
    const char* home = std::getenv("HOME");
    CurrentMap() =
        BuildDriveMap(variable ? variable : "", home ? home : "/root", "/proc/self/mounts");
}

}  // namespace

std::vector<Drive> BuildDriveMap(std::string_view drivesVariable, std::string_view home,
                                 const std::string& mountTable) {
    // A text that is set replaces the defaults entirely; they do not fill in letters it leaves
    // out.
    if (!drivesVariable.empty()) return ParseDrivesVariable(drivesVariable);

    std::vector<Drive> drives;
    const std::string homeRoot = TrimSlashes(std::string(home));
    drives.push_back({'C', homeRoot});
    drives.push_back({'D', "/"});
    std::ifstream mounts(mountTable);
    std::string line;
    char next = 'E';
    // Letters run from E to Z, so at most 22 mounts get a drive.
    while (next <= 'Z' && std::getline(mounts, line)) {
        std::istringstream fields(line);
        std::string source, target, type;
        if (!(fields >> source >> target >> type)) continue;
        // Unescaped only after the line is split at blanks, because the escape is what keeps a
        // mount point with a blank in one field.
        target = TrimSlashes(UnescapeMountField(target));
        if (!IsRealFileSystem(source, type)) continue;
        if (target == "/" || target == homeRoot || IsBelow(target, "/boot")) continue;
        auto same = [&target](const Drive& d) { return d.root == target; };
        // A directory mounted over more than once has several lines in the table but gets one
        // letter.
        if (std::any_of(drives.begin(), drives.end(), same)) continue;
        drives.push_back({next++, target});
    }
    return drives;
}

const std::vector<Drive>& Drives() {
    std::call_once(LoadedFlag(), LoadFromEnvironment);
    return CurrentMap();
}

void ReloadDrives() {
    // Uses up the flag with an empty call; otherwise the first Drives() after this would build the
    // map a second time.
    std::call_once(LoadedFlag(), [] {});
    LoadFromEnvironment();
}

bool IsProgramPath(std::string_view path) {
    return path.size() >= 3 &&
           ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
           path[1] == ':' && path[2] == '\\';
}

std::optional<std::string> NativePath(std::string_view path) {
    if (!IsProgramPath(path)) return std::string(path);
    char letter = path[0];
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    for (const Drive& drive : Drives()) {
        if (drive.letter != letter) continue;
        // The root "/" is dropped because a "/" is added next: with D on "/", "D:\etc\fstab"
        // becomes "/etc/fstab" and not "//etc/fstab".
        std::string native = drive.root == "/" ? std::string() : drive.root;
        std::string_view rest = path.substr(3);
        native.push_back('/');
        for (char c : rest)
            native.push_back(c == '\\' ? '/' : c);
        return native;
    }
    return std::nullopt;
}

std::optional<std::string> ProgramPath(std::string_view nativePath) {
    const Drive* best = nullptr;
    const std::string path(nativePath);
    for (const Drive& drive : Drives()) {
        const bool holds =
            drive.root == "/" ? !path.empty() && path[0] == '/' : IsBelow(path, drive.root);
        // With C on "/home/u" and D on "/", "/home/u/x" fits both and goes to C as "C:\x". Of two
        // drives with equal roots the first in the list stays.
        if (holds && (!best || drive.root.size() > best->root.size())) best = &drive;
    }
    if (!best) return std::nullopt;
    std::string_view rest = nativePath.substr(best->root == "/" ? 1 : best->root.size());
    if (!rest.empty() && rest[0] == '/') rest.remove_prefix(1);
    // NativePath would turn such a backslash into "/", so the path would not lead back to the same
    // file.
    if (rest.find('\\') != std::string_view::npos) return std::nullopt;
    std::string program{best->letter, ':', '\\'};
    for (char c : rest)
        program.push_back(c == '/' ? '\\' : c);
    return program;
}

}  // namespace texorel::platform
