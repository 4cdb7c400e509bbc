#include "fileops/texture_list_file.h"

#include <unistd.h>

#include <optional>

#include "platform/file.h"

namespace texorel::fileops {
namespace {

constexpr std::string_view kExtension = ".DAT";
constexpr std::string_view kLineEnd = "\r\n";

char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool EndsWithExtension(std::string_view name) {
    if (name.size() < kExtension.size()) return false;
    const std::string_view tail = name.substr(name.size() - kExtension.size());
    for (std::size_t i = 0; i < tail.size(); ++i)
        if (Upper(tail[i]) != kExtension[i]) return false;
    return true;
}

}  // namespace

std::string TextureListFileName(std::string_view chosen) {
    std::string name(chosen);
    if (!EndsWithExtension(chosen)) name += kExtension;
    return name;
}

std::string TextureListBytes(const std::vector<std::string>& names) {
    std::string bytes = "1";
    for (const std::string& name : names) {
        bytes += kLineEnd;
        bytes += name;
        bytes += ".BMP";
        bytes += kLineEnd;
        bytes += name;
    }
    return bytes;
}

TextureListStatus WriteTextureListFile(std::string_view path,
                                       const std::vector<std::string>& names) {
    if (path.empty()) return TextureListStatus::CannotCreate;
    std::optional<platform::File> file =
        platform::File::Open(path, platform::OpenMode::CreateTruncate);
    if (!file) return TextureListStatus::CannotCreate;
    const std::string bytes = TextureListBytes(names);
    // The data is flushed before success is reported, so that a disk that fills up or a network
    // file system that fails late is still reported.
    const bool written =
        file->WriteExactAt(0, bytes.data(), bytes.size()) && ::fsync(file->Descriptor()) == 0;
    if (written) return TextureListStatus::Written;
    // Emptied and removed while the lock is still held, so nobody reads the partial list in
    // between; emptied first so that a path that is a link leaves no partial list behind it.
    file->Truncate(0);
    platform::RemoveFile(path);
    return TextureListStatus::WriteFailed;
}

}  // namespace texorel::fileops
