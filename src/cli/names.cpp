/*
 * Converts image names between UTF-8 and the stored Windows-1251 bytes, and makes stored names and
 * kinds printable.
 */
#include "cli/names.h"

#include "places/bit_depth.h"
#include "platform/codepage.h"

namespace texorel::cli {

std::optional<std::string> EncodeName(std::string_view utf8) {
    return platform::Utf8ToCp1251Exactly(utf8);
}

std::string ShowName(std::string_view stored) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string shown;
    for (const char c : platform::Cp1251ToUtf8(stored)) {
        const auto byte = static_cast<unsigned char>(c);
        // The test runs after the conversion, when bytes of multi-byte characters are all 0x80 or
        // higher and pass through whole. An escape byte 0x1B splits into 1 and 11, giving \x1B.
        if (byte < 0x20 || byte == 0x7F) {
            shown += "\\x";
            shown.push_back(kHex[byte >> 4]);
            shown.push_back(kHex[byte & 0xF]);
        } else {
            shown.push_back(c);
        }
    }
    return shown;
}

std::string QuotedName(std::string_view stored) {
    std::string quoted(1, '"');
    quoted += ShowName(stored);
    quoted += '"';
    return quoted;
}

std::string_view KindName(std::uint32_t kind) {
    const std::string_view suffix = places::KindSuffix(kind);  // ".8bit"
    // Drops the leading dot.
    return suffix.empty() ? "unknown" : suffix.substr(1);      // the reader accepts no other kind
}

}  // namespace texorel::cli
