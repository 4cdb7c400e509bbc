// The --json output of the reading commands: one document on standard output, names in UTF-8.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace texorel::cli {

// A stored (Windows-1251) image name as a JSON string in UTF-8. Control characters stay what
// they are; the JSON text escapes them.
nlohmann::json JsonName(std::string_view stored);

// The document on standard output, indented, with a line break after it. Text that is not valid
// UTF-8 (a path given in another encoding) is written with U+FFFD in place of the bad bytes
// rather than failing the command.
void PrintJson(const nlohmann::json& document);

}  // namespace texorel::cli
