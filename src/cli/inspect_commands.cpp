// list and verify: the commands that read containers without changing them.
#include <iostream>

#include "cli/commands.h"
#include "cli/containers.h"
#include "cli/messages.h"
#include "cli/names.h"
#include "mmp/verify.h"

namespace texorel::cli {
namespace {

std::string_view KindName(std::uint32_t kind) {
    switch (kind) {
        case 1:
            return "8bit";
        case 4:
            return "24bit";
        case 5:
            return "32bit";
        default:
            return "unknown";  // the reader accepts no other kind
    }
}

}  // namespace

int RunList(const ParsedArguments& arguments) {
    const std::string path = NativeArgument(arguments.operands[0]);
    const std::optional<MmpDirectory> directory = ReadContainer(path);
    if (!directory) return kFailure;
    for (const MmpEntry& entry : *directory)
        std::cout << ShowName(entry.name) << '\t' << KindName(entry.kind) << '\t' << entry.width
                  << '\t' << entry.height << '\n';
    return kSuccess;
}

int RunVerify(const ParsedArguments& arguments) {
    int status = kSuccess;
    for (const std::string& operand : arguments.operands) {
        const std::string path = NativeArgument(operand);
        const bool sound = VerifyMmp(path, [&path](const MmpProblem& problem) {
            std::cout << path << ": " << DescribeMmpProblem(problem, ShowName(problem.name))
                      << '\n';
        });
        if (!sound) status = kFailure;
    }
    return status;
}

}  // namespace texorel::cli
