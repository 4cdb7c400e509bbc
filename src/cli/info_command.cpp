// info: width, height, pixel format and image count of image files, MMP images and frames.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>

#include "cli/commands.h"
#include "cli/containers.h"
#include "cli/json_output.h"
#include "cli/messages.h"
#include "imaging/image_info.h"
#include "mmp/paths.h"
#include "mmp/reader.h"
#include "mmp/walker.h"
#include "platform/codepage.h"
#include "platform/failure_reason.h"
#include "platform/file.h"

namespace texorel::cli {
namespace {

std::string Hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

// Why an object could not be described, found by looking at its parts in turn.
std::string WhyNoInfo(std::string_view object) {
    const std::size_t separator = object.find("::");
    const std::string_view file = object.substr(0, separator);
    const std::optional<platform::FileFacts> facts = platform::FindFile(file);
    if (!facts) return WhyMissing(file);
    if (facts->isDirectory) return "this is a folder, not an image";
    // A file that cannot be opened says why, whatever the reader remembered of it.
    if (!facts->isRegular || platform::OpenError(file, false) != 0)
        return WhyCannotOpen(file, false);
    if (IsMmpPath(file)) {
        const MmpDirectoryResult read = ReadMmpDirectory(file);
        if (!read.ok()) return WhyContainerUnreadable(file, false);
        if (separator == std::string_view::npos) return "the container cannot be described";
        if (read.directory.empty()) return "the container holds no images";
        return "the container holds no image named \"" + std::string(object.substr(separator + 2)) +
               "\"";
    }
    if (separator == std::string_view::npos)
        return "not an image file that can be read (unknown format or damaged)";
    const std::string_view frame = object.substr(separator + 2);
    return "no frame \"" + std::string(frame) +
           "\" (frames are named Time, Resolution or Page and 10 digits, and must exist)";
}

}  // namespace

int RunInfo(const ParsedArguments& arguments) {
    const bool json = arguments.Has("--json");
    nlohmann::json objects = nlohmann::json::array();
    int status = kSuccess;
    for (const std::string& object : arguments.operands) {
        const std::string path = NativeArgument(object);
        ImageInfo info;
        if (GetObjectInfo(path, info) != 0) {
            ReportFailure(object, WhyNoInfo(path));
            status = kFailure;
            continue;
        }
        // A bottom-up file stores its height negative: the image's size is shown, as in the
        // panels, in 64 bits so that every 32-bit value has its absolute value.
        const long long width = std::llabs(info.width), height = std::llabs(info.height);
        if (json)
            objects.push_back({{"object", object},
                               {"width", width},
                               {"height", height},
                               {"pixelFormat", Hex(info.pixelFormat)},
                               {"count", info.count}});
        else
            std::cout << object << '\t' << width << '\t' << height << '\t' << Hex(info.pixelFormat)
                      << '\t' << info.count << '\n';
    }
    if (json) PrintJson({{"objects", std::move(objects)}});
    return status;
}

}  // namespace texorel::cli
