/*
 * Answers whether an MMP file is well-formed, what entries it holds and how many it counts,
 * opening and walking the file when the cached facts do not settle the question. Two process-wide
 * slots hold the state: one the last verdict, the other the last directory, and each is trusted
 * only while its path and facts match the file as it is now. A walk refreshes the verdict even
 * when it fails, whereas the directory slot is filled only from a successful walk or by the
 * functions a writer calls after its own edit.
 */
#include "mmp/reader.h"

#include <optional>

#include "mmp/container_file.h"
#include "mmp/directory_cache.h"
#include "mmp/walker.h"
#include "platform/file.h"

namespace texorel {
namespace {

// What identifies one version of a file: its path as given and the facts of the file. Linux
// keeps modification times at a coarse clock, so size, device and inode take part too.
struct CacheKey {
    std::string path;
    platform::FileFacts facts;

    // Absent facts match nothing, so a file that cannot be found is not answered from a cache.
    bool Matches(std::string_view otherPath,
                 const std::optional<platform::FileFacts>& other) const {
        return other && path == otherPath && facts == *other;
    }
};

// The verdict has meaning only while the key is set.
struct ValidationSlot {
    std::optional<CacheKey> key;
    bool wellFormed = false;
};

struct DirectorySlot {
    std::optional<CacheKey> key;
    KnownDirectory known;
};

ValidationSlot& Validation() {
    static ValidationSlot slot;
    return slot;
}

DirectorySlot& Directory() {
    static DirectorySlot slot;
    return slot;
}

std::uint64_t& OpenCount() {
    static std::uint64_t count = 0;
    return count;
}

// Counts the attempt before making it, so failed opens are included.
std::optional<platform::File> OpenForReading(std::string_view path) {
    ++OpenCount();
    return OpenMmpContainer(path, false);
}

// Without facts the verdict cannot be tied to a version of the file, so the key is cleared and the
// next question leads to a new walk.
void RememberVerdict(std::string_view path, std::optional<platform::FileFacts> facts,
                     bool wellFormed) {
    ValidationSlot& slot = Validation();
    if (facts)
        slot.key = CacheKey{std::string(path), *facts};
    else
        slot.key.reset();
    slot.wellFormed = wellFormed;
}

// Opens and walks the file, records the verdict, and hands back the walk (or -2 when the file
// cannot be opened). The facts are those of the open file, so the cached verdict belongs to
// exactly the bytes that were walked.
struct Walked {
    int code = 0;
    MmpWalkResult result;
    std::optional<platform::FileFacts> facts;
};

// `before` serves only when the open fails, as there is then no open file to ask for its facts. If
// the file was not found either, `before` is empty, nothing is cached, and asking again gives -2
// again.
Walked WalkAndRemember(std::string_view path, const std::optional<platform::FileFacts>& before,
                       bool readNames, const std::function<void(const MmpWalkEntry&)>& visit) {
    Walked walked;
    std::optional<platform::File> file = OpenForReading(path);
    if (!file) {
        RememberVerdict(path, before, false);
        walked.code = -2;
        return walked;
    }
    walked.facts = file->Facts();
    walked.result = WalkMmp(*file, walked.facts ? walked.facts->size : 0, readNames, visit);
    RememberVerdict(path, walked.facts, walked.result.ok());
    walked.code = walked.result.ok() ? 0 : -1;
    return walked;
}

}  // namespace

int ValidateMmp(std::string_view path) {
    if (path.empty()) return -1;
    const std::optional<platform::FileFacts> facts = platform::FindFile(path);
    const ValidationSlot& slot = Validation();
    if (slot.key && slot.key->Matches(path, facts)) return slot.wellFormed ? 0 : -1;
    return WalkAndRemember(path, facts, false, {}).code;
}

MmpDirectoryResult ReadMmpDirectory(std::string_view path) {
    MmpDirectoryResult result;
    if (path.empty()) {
        result.code = -1;
        return result;
    }
    const std::optional<platform::FileFacts> facts = platform::FindFile(path);
    DirectorySlot& cached = Directory();
    // The caller gets its own copy, so what it does to the result cannot change the cached
    // records.
    if (cached.key && cached.key->Matches(path, facts)) {
        result.directory = CopyMmpDirectory(cached.known.directory);
        return result;
    }
    // A verdict already known for this version of the file answers without opening it; otherwise
    // one walk both checks the file and collects its directory.
    const ValidationSlot& verdict = Validation();
    // Only a bad verdict can answer here: a good one says nothing about the entries, so the walk
    // is still needed.
    if (verdict.key && verdict.key->Matches(path, facts) && !verdict.wellFormed) {
        result.code = -1;
        return result;
    }
    MmpDirectory directory;
    // Entries are collected before the walk has reached its verdict, so the list must not be used
    // until the code has been checked.
    const Walked walked = WalkAndRemember(path, facts, true, [&directory](const MmpWalkEntry& e) {
        directory.entries.push_back(e.entry);
    });
    if (walked.code != 0) {
        result.code = walked.code;
        return result;
    }
    // Reset receives a copy here, since the list itself is moved into the result afterwards;
    // swapping the two steps would cache an empty directory.
    if (walked.facts) {
        cached.key = CacheKey{std::string(path), *walked.facts};
        cached.known.Reset(directory);
    }
    result.directory = std::move(directory);
    return result;
}

MmpDirectory CopyMmpDirectory(const MmpDirectory& directory) {
    return directory;
}

void FreeMmpDirectory(MmpDirectory& directory) {
    directory.entries.clear();
    directory.entries.shrink_to_fit();
}

int FindMmpEntry(const MmpDirectory& directory, std::string_view name) {
    for (std::size_t i = 0; i < directory.size(); ++i)
        if (directory[i].name == name) return static_cast<int>(i);
    return -1;
}

// The count is read only after the check has passed, and the check's own code is handed on
// otherwise.
std::int64_t MmpImageCount(std::string_view path) {
    const int valid = ValidateMmp(path);
    if (valid != 0) return valid;
    std::optional<platform::File> file = OpenForReading(path);
    std::uint8_t bytes[4];
    if (!file || !file->ReadExactAt(0, bytes, 4)) return -1;
    // Little-endian: bytes 2, 1, 0, 0 give 258. Widening before the shift keeps a count with its
    // top bit set positive, so it cannot be taken for an error code.
    return std::int64_t{bytes[0]} | std::int64_t{bytes[1]} << 8 | std::int64_t{bytes[2]} << 16 |
           std::int64_t{bytes[3]} << 24;
}

// Builds the name index on the first search. Filling it from the last record to the first lets the
// earliest duplicate win, as in FindMmpEntry: for the names a, b, a the entry for a is first 2,
// then 0.
int KnownDirectory::Find(std::string_view name) const {
    if (!indexed_) {
        first_.clear();
        for (std::size_t i = directory.size(); i-- > 0;)
            first_[directory[i].name] = i;
        indexed_ = true;
    }
    const auto found = first_.find(std::string(name));
    return found == first_.end() ? -1 : static_cast<int>(found->second);
}

void KnownDirectory::Append(const MmpEntry& entry) {
    directory.entries.push_back(entry);
    if (indexed_) first_.emplace(entry.name, directory.size() - 1);  // keeps an earlier one
}

// Positions in the old index refer to the old list, so it is thrown away and built again by the
// next Find.
void KnownDirectory::Reset(MmpDirectory replacement) {
    directory = std::move(replacement);
    first_.clear();
    indexed_ = false;
}

// Takes the facts from the open file rather than from its path, so the directory belongs to the
// file in hand. Gives null when the walk fails or the facts cannot be had; on a cache hit `walk`
// keeps its default value. The pointer leads into the shared slot, whose contents change when the
// slot is refilled or dropped.
const KnownDirectory* LockedDirectory(std::string_view path, const platform::File& file,
                                      MmpWalkResult& walk) {
    walk = MmpWalkResult{};
    const std::optional<platform::FileFacts> facts = file.Facts();
    DirectorySlot& cached = Directory();
    if (cached.key && cached.key->Matches(path, facts)) return &cached.known;
    MmpDirectory directory;
    walk = WalkMmp(file, facts ? facts->size : 0, true,
                   [&directory](const MmpWalkEntry& e) { directory.entries.push_back(e.entry); });
    RememberVerdict(path, facts, walk.ok());
    if (!walk.ok() || !facts) return nullptr;
    cached.key = CacheKey{std::string(path), *facts};
    cached.known.Reset(std::move(directory));
    return &cached.known;
}

void RememberWrittenDirectory(std::string_view path, const platform::FileFacts& facts,
                              MmpDirectory directory) {
    RememberVerdict(path, facts, true);
    DirectorySlot& cached = Directory();
    cached.key = CacheKey{std::string(path), facts};
    cached.known.Reset(std::move(directory));
}

// Extends the cached list instead of walking the file again, so that list must have matched the
// file just before the append.
void RememberAppendedEntries(std::string_view path, const platform::FileFacts& facts,
                             const std::vector<MmpEntry>& added) {
    RememberVerdict(path, facts, true);
    DirectorySlot& cached = Directory();
    // Only the path is compared, because the append itself has changed the facts. With another
    // file in the slot the new entries would join the wrong list, so the slot is emptied.
    if (!cached.key || cached.key->path != path) {
        cached = DirectorySlot{};
        return;
    }
    cached.key->facts = facts;
    for (const MmpEntry& entry : added)
        cached.known.Append(entry);
}

void DropMmpCaches() {
    Validation() = ValidationSlot{};
    Directory() = DirectorySlot{};
}

std::uint64_t MmpFileOpensForTesting() {
    return OpenCount();
}

}  // namespace texorel
