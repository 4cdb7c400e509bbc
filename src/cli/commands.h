// The commands. Each takes its parsed arguments and gives the exit status, having
// written its output and messages itself.
#pragma once

#include <string_view>

#include "cli/arguments.h"

namespace texorel::cli {

int RunCreate(const ParsedArguments& arguments);
int RunList(const ParsedArguments& arguments);
int RunVerify(const ParsedArguments& arguments);
int RunDiff(const ParsedArguments& arguments);
int RunDelete(const ParsedArguments& arguments);
int RunRename(const ParsedArguments& arguments);
int RunCopy(const ParsedArguments& arguments);
int RunMove(const ParsedArguments& arguments);
int RunInfo(const ParsedArguments& arguments);
int RunAdd(const ParsedArguments& arguments);
int RunExtract(const ParsedArguments& arguments);
int RunPreview(const ParsedArguments& arguments);

// For a usage error a command finds itself: the message and the command's usage line on
// standard error; gives the usage exit status.
int ReportUsageError(std::string_view command, std::string_view message);

}  // namespace texorel::cli
