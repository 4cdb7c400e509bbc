/*
 * Lists a place as plain strings, choosing by the presence of "::" between the container functions
 * and a filtered directory read. The filter, KeepsEntry, works on one entry at a time and expects
 * its masks to be ready, so ListObjects fills them in before its loop.
 */
#include "places/list_objects.h"

#include "imaging/binding.h"
#include "places/container_listing.h"
#include "places/directory_reader.h"
#include "places/mask_list.h"
#include "places/object_path.h"

namespace texorel::places {

bool KeepsEntry(std::string_view name, std::uint32_t attributes, const ListRequest& request) {
    if ((attributes & request.excluded) != 0) return false;
    const std::uint32_t kept = attributes & request.wanted & ~request.excluded;
    if (kept == 0) return false;
    // With showAll off, a directory "Maps" is still tested against request.masks; the image masks
    // would drop it for having no extension.
    const bool byGivenMasks = (kept & kAttributeDirectory) != 0 || request.showAll;
    return MatchesMaskList(name, byGivenMasks ? request.masks : request.imageMasks);
}

std::vector<std::string> ListObjects(std::string_view place, const ListRequest& request) {
    std::vector<std::string> entries;
    if (place.empty()) return entries;
    if (HasInnerPart(place)) {
        const std::string container = ContainerPart(place);
        const std::int64_t count = ContainerCount(container, request.frameDimension);
        if (count < 0) return entries;
        // The test is for equality: a request that wants directories among other kinds gets the
        // container's objects without "..".
        if (request.wanted == kAttributeDirectory) return {".."};
        return ContainerObjects(container, count, request.frameDimension, request.withSuffix);
    }
    const auto items = ReadDirectory(place);
    if (!items) return entries;
    // The request is copied only when its image masks must be filled; left empty, they would match
    // no file. The copy is declared outside the block because effective points to it during the
    // loop.
    const ListRequest* effective = &request;
    ListRequest filled;
    if (!request.showAll && request.imageMasks.empty()) {
        filled = request;
        filled.imageMasks = SupportedMasks();
        effective = &filled;
    }
    for (const DirectoryItem& item : *items)
        if (KeepsEntry(item.name, item.attributes, *effective)) entries.push_back(item.name);
    return entries;
}

}  // namespace texorel::places
