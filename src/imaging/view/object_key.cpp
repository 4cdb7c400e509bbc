/*
 * Stamps an object path with the present size and modification time of its file.
 */
#include "imaging/view/object_key.h"

#include "platform/file.h"

namespace texorel::view {

std::optional<ObjectKey> KeyOf(std::string_view objectPath) {
    // Without "::" find gives npos, and the whole path is the file.
    const std::string_view file = objectPath.substr(0, objectPath.find("::"));
    const std::optional<platform::FileFacts> facts = platform::FindFile(file);
    if (!facts) return std::nullopt;
    return ObjectKey{std::string(objectPath), facts->size, facts->modifiedNs};
}

}  // namespace texorel::view
