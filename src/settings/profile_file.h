// A settings file in the Windows profile format: "[Section]" lines open sections, "Key=Value"
// lines hold values. Section and key names compare without regard to letter case and keep the
// spelling (blanks included) they were first written with. Every write goes to the file at once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace texorel::settings {

class ProfileFile {
  public:
    // Reads the file at the path (a native path) when it exists. A damaged file (binary noise,
    // overlong lines, a section without its closing bracket) is read as far as it can be; what
    // cannot be read is skipped, never fatal. Lines the program does not know (other keys,
    // comments) survive every rewrite.
    explicit ProfileFile(std::string path);
    ~ProfileFile();
    ProfileFile(const ProfileFile&) = delete;
    ProfileFile& operator=(const ProfileFile&) = delete;

    const std::string& Path() const;

    // The value as it stands in the file; nothing when the section or the key is absent.
    std::optional<std::string> ReadValue(std::string_view section, std::string_view key) const;
    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view fallback) const;
    // A signed decimal integer; the fallback when absent or when the value does not parse.
    std::int32_t ReadInteger(std::string_view section, std::string_view key,
                             std::int32_t fallback) const;
    // Read as an integer, any value but 0 is true.
    bool ReadBool(std::string_view section, std::string_view key, bool fallback) const;

    // Sets the value (adding the section and the key when absent) and rewrites the file at once.
    // False when the file could not be written; the previous file is then left as it was.
    bool WriteString(std::string_view section, std::string_view key, std::string_view value);
    bool WriteInteger(std::string_view section, std::string_view key, std::int32_t value);
    // 1 for true, 0 for false.
    bool WriteBool(std::string_view section, std::string_view key, bool value);

  private:
    struct Content;
    std::string path_;
    Content* content_;
};

}  // namespace texorel::settings
