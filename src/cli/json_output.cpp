/*
 * Converts stored image names to UTF-8 and prints finished JSON documents, with bad bytes replaced
 * instead of throwing.
 */
#include "cli/json_output.h"

#include <iostream>

#include "platform/codepage.h"

namespace texorel::cli {

nlohmann::json JsonName(std::string_view stored) {
    return platform::Cp1251ToUtf8(stored);
}

void PrintJson(const nlohmann::json& document) {
    std::cout << document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
}

}  // namespace texorel::cli
