// The reason of a failure in words of the current language, built from the string table, for
// the messages that name an object and say why it could not be handled.
#pragma once

#include <string>

#include "platform/failure_reason.h"
#include "texts/string_table.h"

namespace texorel::texts {

// The errno in words: the common causes of a failed file operation have their own texts
// (permission denied, no space left, read-only file system, locked by another program ...),
// every other errno is named by its number.
std::string ErrnoText(const StringTable& table, int error);

// The reason in words; "" when nothing can be told.
std::string ReasonText(const StringTable& table, const platform::FailureReason& reason);

// `message`, then ": " and the reason when there is one.
std::string WithReason(const StringTable& table, std::string message,
                       const platform::FailureReason& reason);

}  // namespace texorel::texts
