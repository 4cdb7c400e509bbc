// Changing MMP files. Every edit is one transaction (see transaction.h): the container is
// locked before its directory is read and stays locked until the change is durable; a crash
// or a failed write at any instant leaves it as before or as after the edit. When an edit fails
// LastMmpEditFailure (container_file.h) tells why.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "mmp/image_buffer.h"

namespace texorel {

// Creates the file (replacing an existing one) holding a count of 0; true when the 4 bytes were
// written. The new file takes the name only when it is complete.
bool CreateEmptyMmp(std::string_view path);

// The new number of images (>= 1); -1 not an MMP path, malformed file, buffer not encodable
// (also a width or height of 0), or a write failed; -2 the file cannot be opened or read; -3 an
// image of that name exists. `kind` is 1, 4 or 5; 5 with a 24-bit buffer is stored as 4. The
// new entry goes right after the last counted entry; anything after that is cut, and a failed
// write leaves the file as it was. A container whose last entry runs past the end of the file
// is refused as malformed. With MissingContainer::Create a missing container is made holding
// the image (it appears only then, complete); otherwise a missing one gives -2.
enum class MissingContainer { Refuse, Create };
int AppendMmpImage(std::string_view path, const ImageBuffer& image, std::string_view name,
                   std::uint32_t kind, MissingContainer missing = MissingContainer::Refuse);

// 0 done (also when none of the names exist, and for an empty list); -1 not an MMP path or
// malformed; -2 the file cannot be opened, read or written.
int DeleteMmpImages(std::string_view path, const std::vector<std::string>& names);

// 0 renamed (or nothing to do); -1 the new name exists and replacing is off, or its deletion
// failed as malformed; -2 the file cannot be opened, read or resized; -3 not an MMP path, or no
// image has the old name; -4 malformed file or a write failed.
int RenameMmpImage(std::string_view path, std::string_view oldName, std::string_view newName,
                   bool replaceExisting);

// 0 done; -1 a path is not an MMP path, or a deletion failed as malformed; -2 a file cannot be
// opened, read or written; -3 the destination's directory cannot be read. Names missing from
// the source are skipped; with replacing off so are names the destination already has.
int CopyMmpImages(std::string_view source, std::string_view destination,
                  const std::vector<std::string>& names, bool replaceExisting);

// Makes room for `data` at `offset` and writes it there. 0; -1 the file cannot be opened, read
// or written; -2 the offset lies beyond the end of the file.
int InsertFileBytes(std::string_view path, std::uint64_t offset, std::string_view data);

// Deletes `length` bytes at `offset`. 0; -1 the file cannot be opened, read or written; -2 the
// offset lies beyond the end of the file.
int RemoveFileBytes(std::string_view path, std::uint64_t offset, std::uint64_t length);

// The chunk through which the tail of a file moves.
constexpr std::uint64_t kMoveChunk = 8u << 20;

}  // namespace texorel
