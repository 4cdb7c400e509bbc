// texorel-cli: MMP containers and images from the shell.
#include <exception>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "cli/command_table.h"
#include "cli/messages.h"
#include "imaging/decode.h"

int main(int argc, char** argv) {
    using namespace texorel::cli;
    // Image files reach the engine's decoder through the imaging layer.
    texorel::InstallImageFileDecoder();
    int status = kFailure;
    try {
        status = RunCli(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
    } catch (const std::bad_alloc&) {
        ReportError("out of memory");
    } catch (const std::exception& e) {
        ReportError(e.what());
    }
    // Output that did not reach its destination (a full disk, a closed pipe) is a failure.
    std::cout.flush();
    if (!std::cout) {
        ReportError("cannot write to standard output");
        if (status == kSuccess) status = kFailure;
    }
    return status;
}
