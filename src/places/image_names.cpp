/*
 * Converts image names between code page bytes and UTF-8; only the direction towards stored bytes
 * can fail.
 */
#include "places/image_names.h"

#include "platform/codepage.h"

namespace texorel::places {

std::string ListedImageName(std::string_view stored) {
    return platform::Cp1251ToUtf8(stored);
}

std::optional<std::string> StoredImageName(std::string_view listed) {
    return platform::Utf8ToCp1251Exactly(listed);
}

}  // namespace texorel::places
