// libFuzzer target of the MMP engine. Every input is a container file: it is written to the same
// path in a private folder and handed to the check, the directory reader, the verifier and the
// decoder, and, when the reader accepts it, to the editing operations. A model of the format
// built here from the raw bytes says what each of them must answer; abort() marks a broken
// invariant, so libFuzzer keeps the input.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "mmp/editing.h"
#include "mmp/format.h"
#include "mmp/image_buffer.h"
#include "mmp/pixels.h"
#include "mmp/reader.h"
#include "mmp/verify.h"

namespace {

using namespace texorel;
using Bytes = std::vector<std::uint8_t>;

std::uint32_t U32(const Bytes& bytes, std::uint64_t at) {
    return std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 |
           std::uint32_t{bytes[at + 2]} << 16 | std::uint32_t{bytes[at + 3]} << 24;
}

void PutU32(Bytes& bytes, std::uint64_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<std::uint64_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

// ---------------------------------------------------------------------------------------------
// The model: what the bytes of a file mean, worked out independently of the engine.

struct ModelEntry {
    std::uint64_t offset = 0;
    std::string name;
    std::uint32_t checksum = 0;
    std::uint32_t bodySize = 0;
    std::uint32_t kind = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint64_t dataLength = 0;  // D
    std::uint64_t Length() const { return 14 + name.size() + bodySize; }
    std::uint64_t PixelOffset() const { return offset + 14 + name.size() + 12; }
    std::uint64_t StoredLength() const { return dataLength + (kind == 1 ? 768 : 0); }
};

struct Model {
    bool wellFormed = false;
    std::uint32_t count = 0;
    std::vector<ModelEntry> entries;  // the entries whose headers are sound, in file order
    std::uint64_t end = 4;            // where the last entry ends (may lie past the file's end)

    // Whether the pixel data (and palette) of an entry is all in the file.
    bool Complete(const Bytes& file, const ModelEntry& e) const {
        return e.PixelOffset() <= file.size() && e.StoredLength() <= file.size() - e.PixelOffset();
    }
};

std::uint32_t BytesPerPixelOf(std::uint32_t kind) {
    return kind == 1 ? 1 : kind == 4 ? 3 : kind == 5 ? 4 : 0;
}

// A file is well-formed when the count can be read and every counted entry has its 14-byte
// header with tag 2, its name, kind, width and height in the file, a kind of 1, 4 or 5, and a
// bodySize equal to 12 + D (+ 768 for kind 1). The pixel data is not required to be there.
Model BuildModel(const Bytes& file) {
    Model model;
    if (file.size() < 4) return model;
    model.count = U32(file, 0);
    std::uint64_t position = 4;
    for (std::uint32_t i = 0; i < model.count; ++i) {
        if (position > file.size() || file.size() - position < 14) return model;
        if (file[position] != 2 || file[position + 1] != 0) return model;
        ModelEntry e;
        e.offset = position;
        e.checksum = U32(file, position + 2);
        e.bodySize = U32(file, position + 6);
        const std::uint32_t nameLength = U32(file, position + 10);
        const std::uint64_t namePosition = position + 14;
        if (file.size() - namePosition < std::uint64_t{nameLength} + 12) return model;
        e.name.assign(reinterpret_cast<const char*>(file.data() + namePosition), nameLength);
        const std::uint64_t head = namePosition + nameLength;
        e.kind = U32(file, head);
        e.width = U32(file, head + 4);
        e.height = U32(file, head + 8);
        const std::uint32_t bpp = BytesPerPixelOf(e.kind);
        if (bpp == 0) return model;
        // bodySize is a 32-bit field, so more than 2^32 pixels can never match it.
        const std::uint64_t pixels = std::uint64_t{e.width} * e.height;
        if (pixels > 0xFFFFFFFFu) return model;
        e.dataLength = pixels * bpp;
        if (e.dataLength + 12 + (e.kind == 1 ? 768 : 0) != e.bodySize) return model;
        position = head + e.bodySize;
        model.entries.push_back(std::move(e));
    }
    model.end = position;
    model.wellFormed = true;
    return model;
}

// What the verifier must accept: the data is all there and the checksum holds (for kind 1 the
// checksum leaves a count of 1..256 colours in use, and the palette past them is zero).
bool EntrySound(const Bytes& file, const Model& model, const ModelEntry& e) {
    if (!model.Complete(file, e)) return false;
    std::uint32_t sum = e.kind + e.width + e.height;
    for (std::uint64_t i = 0; i < e.dataLength; ++i)
        sum += file[e.PixelOffset() + i];
    if (e.kind != 1) return sum == e.checksum;
    const std::uint32_t colours = e.checksum - sum;
    if (colours < 1 || colours > 256) return false;
    const std::uint64_t palette = e.PixelOffset() + e.dataLength;
    for (std::uint64_t i = std::uint64_t{colours} * 3; i < 768; ++i)
        if (file[palette + i] != 0) return false;
    return true;
}

// The decoded pixels of a complete entry, B, G, R, A per pixel.
Bytes ExpectedPixels(const Bytes& file, const ModelEntry& e) {
    const std::uint64_t pixels = std::uint64_t{e.width} * e.height;
    Bytes out(pixels * 4);
    const std::uint8_t* data = file.data() + e.PixelOffset();
    for (std::uint64_t i = 0; i < pixels; ++i) {
        std::uint8_t* p = out.data() + i * 4;
        if (e.kind == 1) {
            const std::uint8_t* rgb = data + e.dataLength + std::uint64_t{data[i]} * 3;
            p[kBlue] = static_cast<std::uint8_t>(rgb[2] * 4);
            p[kGreen] = static_cast<std::uint8_t>(rgb[1] * 4);
            p[kRed] = static_cast<std::uint8_t>(rgb[0] * 4);
            p[kAlpha] = 255;
        } else {
            const std::uint64_t bpp = e.kind == 4 ? 3 : 4;
            const std::uint8_t* rgb = data + i * bpp;
            p[kBlue] = rgb[2];
            p[kGreen] = rgb[1];
            p[kRed] = rgb[0];
            p[kAlpha] = e.kind == 5 ? rgb[3] : 255;
        }
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Files.

struct Workspace {
    std::string folder;
    std::string path;      // the input as a container
    std::string copyPath;  // destination of the copy test
};

// Made once per process and never destroyed: the clean-up at exit still needs the folder's name.
const Workspace& Files() {
    static const Workspace* const workspace = [] {
        auto* w = new Workspace;
        w->folder = texorel::fuzz::PrivateFolder("mmp_fuzz");
        w->path = w->folder + "/input.mmp";
        w->copyPath = w->folder + "/copy.mmp";
        return w;
    }();
    return *workspace;
}

Bytes ReadFile(const std::string& path) {
    Bytes bytes;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    CHECK(fd >= 0);
    std::uint8_t buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        CHECK(n >= 0);
        if (n == 0) break;
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    ::close(fd);
    return bytes;
}

// Puts the input back and makes the engine forget what it knew: the caches are keyed by the
// file's facts, and a rewrite within one tick of the clock at the same size would look unchanged.
void Restore(const Bytes& input) {
    texorel::fuzz::WriteWholeFile(Files().path, input);
    DropMmpCaches();
}

bool SameRange(const Bytes& a, std::uint64_t aFrom, const Bytes& b, std::uint64_t bFrom,
               std::uint64_t length) {
    if (aFrom > a.size() || length > a.size() - aFrom) return false;
    if (bFrom > b.size() || length > b.size() - bFrom) return false;
    return std::memcmp(a.data() + aFrom, b.data() + bFrom, length) == 0;
}

// ---------------------------------------------------------------------------------------------
// Checks.

void CheckDirectory(const MmpDirectory& directory, const Model& model) {
    CHECK(directory.size() == model.count);
    CHECK(directory.size() == model.entries.size());
    for (std::size_t i = 0; i < directory.size(); ++i) {
        const MmpEntry& got = directory[i];
        const ModelEntry& want = model.entries[i];
        CHECK(got.name == want.name);
        CHECK(got.kind == want.kind);
        CHECK(got.width == want.width);
        CHECK(got.height == want.height);
        CHECK(got.offset == want.offset);
        CHECK(got.Length() == want.Length());
        CHECK(got.PixelOffset() == want.PixelOffset());
        const int found = FindMmpEntry(directory, got.name);
        CHECK(found >= 0 && static_cast<std::size_t>(found) <= i);
        CHECK(directory[static_cast<std::size_t>(found)].name == got.name);
    }
}

// The check and the reader, each both with cold caches and with the other's answer cached.
void CheckReading(const Model& model) {
    const std::string& path = Files().path;
    const int expected = model.wellFormed ? 0 : -1;

    DropMmpCaches();
    const MmpDirectoryResult first = ReadMmpDirectory(path);
    CHECK(first.code == expected);
    if (model.wellFormed) CheckDirectory(first.directory, model);
    CHECK(ValidateMmp(path) == expected);

    DropMmpCaches();
    CHECK(ValidateMmp(path) == expected);
    CHECK(ValidateMmp(path) == expected);
    const MmpDirectoryResult second = ReadMmpDirectory(path);
    CHECK(second.code == expected);
    if (model.wellFormed) {
        CheckDirectory(second.directory, model);
        // From the cache now: an independent copy with the same records.
        MmpDirectoryResult third = ReadMmpDirectory(path);
        CHECK(third.ok() && third.directory == second.directory);
        FreeMmpDirectory(third.directory);
        CHECK(third.directory.empty());
        CheckDirectory(second.directory, model);
        MmpDirectory copy = CopyMmpDirectory(second.directory);
        CHECK(copy == second.directory);
    } else {
        CHECK(second.directory.empty());
    }
    CHECK(MmpImageCount(path) == (model.wellFormed ? std::int64_t{model.count} : -1));
}

void CheckVerifier(const Bytes& input, const Model& model) {
    const std::vector<MmpProblem> problems = VerifyMmp(Files().path);
    bool sound = model.wellFormed;
    for (const ModelEntry& e : model.entries)
        sound = sound && EntrySound(input, model, e);
    CHECK(problems.empty() == sound);
    std::set<std::uint64_t> flagged;
    for (const MmpProblem& problem : problems) {
        CHECK(!problem.text.empty());
        if (problem.entryIndex) {
            CHECK(*problem.entryIndex < model.entries.size());
            const ModelEntry& e = model.entries[*problem.entryIndex];
            CHECK(problem.offset == e.offset);
            CHECK(problem.name == e.name);
            CHECK(!EntrySound(input, model, e));
            flagged.insert(*problem.entryIndex);
            CHECK(!DescribeMmpProblem(problem, problem.name).empty());
        }
    }
    for (std::size_t i = 0; i < model.entries.size(); ++i)
        CHECK(flagged.count(i) == (EntrySound(input, model, model.entries[i]) ? 0u : 1u));
}

// A sentinel the decoder must clear whenever it fails.
std::unique_ptr<ImageBuffer> Sentinel() {
    auto sentinel = std::make_unique<ImageBuffer>();
    sentinel->width = 1;
    sentinel->height = 1;
    sentinel->pixels.assign(4, 0xAB);
    return sentinel;
}

void CheckDecode(const Bytes& input, const Model& model, std::int32_t index) {
    std::unique_ptr<ImageBuffer> out = Sentinel();
    const int result = DecodeImage(Files().path, index, 0, out);
    if (result != 0) CHECK(!out);
    if (index < 0 || !model.wellFormed) {
        CHECK(result == 1);
        return;
    }
    if (static_cast<std::uint64_t>(index) >= model.count) {
        CHECK(result == 3);
        return;
    }
    const ModelEntry& e = model.entries[static_cast<std::size_t>(index)];
    if (!model.Complete(input, e)) {
        CHECK(result == 1);
        return;
    }
    CHECK(result == 0);
    CHECK(out);
    CHECK(out->width == e.width);
    CHECK(out->height == e.height);
    CHECK(out->bitsPerPixel == (e.kind == 5 ? 32u : 24u));
    CHECK(out->pixels.size() == std::uint64_t{4} * e.width * e.height);
    CHECK(out->pixels == ExpectedPixels(input, e));
}

void CheckDecoding(const Bytes& input, const Model& model) {
    const std::uint32_t probed = std::min<std::uint32_t>(model.count, 8);
    for (std::uint32_t i = 0; i < probed; ++i)
        CheckDecode(input, model, static_cast<std::int32_t>(i));
    CheckDecode(input, model,
                static_cast<std::int32_t>(
                    std::min<std::uint32_t>(model.count, static_cast<std::uint32_t>(INT32_MAX))));
    CheckDecode(input, model, -1);
    std::unique_ptr<ImageBuffer> out = Sentinel();
    CHECK(DecodeImage(Files().path, 0, -1, out) == 1 && !out);
}

// The file after an edit must be well-formed again; its model is handed back.
Model Reread(Bytes& file, const std::string& path) {
    file = ReadFile(path);
    Model model = BuildModel(file);
    CHECK(model.wellFormed);
    DropMmpCaches();
    const MmpDirectoryResult read = ReadMmpDirectory(path);
    CHECK(read.ok());
    CheckDirectory(read.directory, model);
    return model;
}

// Copies the first entry of every name into an empty container: each arrives byte for byte.
void CheckCopy(const Bytes& input, const Model& model) {
    const std::string& copyPath = Files().copyPath;
    CHECK(CreateEmptyMmp(copyPath));
    std::vector<std::string> names;
    std::vector<std::size_t> firsts;
    std::set<std::string> seen;
    bool complete = true;
    for (std::size_t i = 0; i < model.entries.size(); ++i) {
        if (!seen.insert(model.entries[i].name).second) continue;
        names.push_back(model.entries[i].name);
        firsts.push_back(i);
        complete = complete && input.size() >= model.entries[i].offset + model.entries[i].Length();
    }
    const int result = CopyMmpImages(Files().path, copyPath, names, false);
    CHECK(ReadFile(Files().path) == input);  // the source is never written
    Bytes copy;
    const Model copied = Reread(copy, copyPath);
    if (names.empty()) {
        CHECK(result == 0 && copied.count == 0);
        return;
    }
    if (!complete) {
        // An entry cut short at the end of the source cannot be copied whole.
        CHECK(result == -2);
        return;
    }
    CHECK(result == 0);
    CHECK(copied.count == names.size());
    for (std::size_t k = 0; k < firsts.size(); ++k) {
        const ModelEntry& from = model.entries[firsts[k]];
        const ModelEntry& to = copied.entries[k];
        CHECK(to.name == from.name);
        CHECK(SameRange(copy, to.offset, input, from.offset, from.Length()));
    }
    CHECK(copy.size() == copied.end);
    // Copying again with replacing off finds every name there already.
    CHECK(CopyMmpImages(Files().path, copyPath, names, false) == 0);
    CHECK(ReadFile(copyPath) == copy);
    // With replacing on every image is deleted there first and copied again, in the same order.
    CHECK(CopyMmpImages(Files().path, copyPath, names, true) == 0);
    CHECK(ReadFile(copyPath) == copy);
}

bool HasName(const Model& model, std::string_view name) {
    for (const ModelEntry& e : model.entries)
        if (e.name == name) return true;
    return false;
}

std::size_t NameCount(const Model& model, std::string_view name) {
    std::size_t n = 0;
    for (const ModelEntry& e : model.entries)
        n += e.name == name;
    return n;
}

// Renames the first entry to a longer name and back: the first shift inserts exactly the extra
// bytes after the old name and updates the length, the second restores the file.
void CheckRename(const Bytes& input, const Model& model) {
    const std::string& path = Files().path;
    const ModelEntry& first = model.entries[0];
    const std::string longer = first.name + "~fz";
    if (HasName(model, longer)) {
        CHECK(RenameMmpImage(path, first.name, longer, false) == -1);
        CHECK(ReadFile(path) == input);
        return;
    }
    CHECK(RenameMmpImage(path, first.name, longer, false) == 0);
    Bytes expected = input;
    const std::uint64_t namePosition = first.offset + 14;
    expected.insert(
        expected.begin() + static_cast<std::ptrdiff_t>(namePosition + first.name.size()),
        {'~', 'f', 'z'});
    PutU32(expected, first.offset + 10, static_cast<std::uint32_t>(longer.size()));
    Bytes renamed;
    const Model after = Reread(renamed, path);
    CHECK(renamed == expected);
    CHECK(after.entries[0].name == longer);

    const int back = RenameMmpImage(path, longer, first.name, false);
    if (NameCount(model, first.name) > 1) {
        CHECK(back == -1);  // a later entry holds the name
        CHECK(ReadFile(path) == expected);
        return;
    }
    CHECK(back == 0);
    CHECK(ReadFile(path) == input);
}

// Renames the first entry onto the name of the second with replacing on: the second goes, the
// first takes its name, and every other entry keeps its name and its bytes.
void CheckRenameReplacing(const Bytes& input, const Model& model) {
    const ModelEntry& first = model.entries[0];
    const ModelEntry& second = model.entries[1];
    CHECK(RenameMmpImage(Files().path, first.name, second.name, true) == 0);
    Bytes file;
    const Model after = Reread(file, Files().path);
    CHECK(after.count == model.count - 1);
    for (std::size_t i = 0, j = 0; i < model.entries.size(); ++i) {
        if (i == 1) continue;
        const ModelEntry& was = model.entries[i];
        const ModelEntry& now = after.entries[j++];
        CHECK(now.name == (i == 0 ? second.name : was.name));
        // kind, width, height and the data (as far as the file held it) are unchanged
        const std::uint64_t body =
            std::min<std::uint64_t>(was.bodySize, input.size() - was.offset - 14 - was.name.size());
        CHECK(SameRange(file, now.offset + 14 + now.name.size(), input,
                        was.offset + 14 + was.name.size(), body));
    }
}

// Deletes the first entry of one name: the others stay, byte for byte and in order.
void CheckDelete(const Bytes& input, const Model& model, std::size_t pick) {
    const std::string& path = Files().path;
    const std::string name = model.entries[pick % model.entries.size()].name;
    std::size_t gone = 0;
    while (model.entries[gone].name != name)
        ++gone;
    CHECK(DeleteMmpImages(path, {name, name}) == 0);
    Bytes file;
    const Model after = Reread(file, path);
    CHECK(after.count == model.count - 1);
    // Entries before the deleted one keep their place; the rest move down as whole entries.
    Bytes expected(input.begin(),
                   input.begin() + static_cast<std::ptrdiff_t>(model.entries[gone].offset));
    PutU32(expected, 0, model.count - 1);
    for (std::size_t i = gone + 1; i < model.entries.size(); ++i) {
        const ModelEntry& e = model.entries[i];
        const std::uint64_t available =
            std::min<std::uint64_t>(e.Length(), input.size() - e.offset);
        expected.insert(expected.end(), input.begin() + static_cast<std::ptrdiff_t>(e.offset),
                        input.begin() + static_cast<std::ptrdiff_t>(e.offset + available));
    }
    CHECK(file.size() >= expected.size());
    CHECK(std::equal(expected.begin(), expected.end(), file.begin()));
    // Whatever follows the entries is either cut or moved along unchanged.
    const std::uint64_t trailing = input.size() > model.end ? input.size() - model.end : 0;
    CHECK(file.size() == expected.size() ||
          (file.size() == expected.size() + trailing &&
           SameRange(file, expected.size(), input, model.end, trailing)));
    for (std::size_t i = 0, j = 0; i < model.entries.size(); ++i) {
        if (i == gone) continue;
        CHECK(after.entries[j++].name == model.entries[i].name);
    }
    // Deleting a name that is not there leaves the file as it is.
    const std::string missing = name + "~missing";
    if (!HasName(after, missing)) {
        CHECK(DeleteMmpImages(path, {missing}) == 0);
        CHECK(ReadFile(path) == file);
    }
}

// The lowest palette index of least squared distance to an 8-bit colour over 6-bit components.
std::uint32_t NearestIndex(const std::uint8_t* palette, std::uint32_t colours,
                           const std::uint8_t* bgra) {
    std::uint32_t best = 0;
    int bestDistance = -1;
    for (std::uint32_t j = 0; j < colours; ++j) {
        const int dr = (bgra[kRed] >> 2) - palette[j * 3];
        const int dg = (bgra[kGreen] >> 2) - palette[j * 3 + 1];
        const int db = (bgra[kBlue] >> 2) - palette[j * 3 + 2];
        const int distance = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || distance < bestDistance) {
            best = j;
            bestDistance = distance;
        }
    }
    return best;
}

// Appends a small image made from the input; it must verify and decode to what was given: kinds
// 4 and 5 exactly, kind 1 through the nearest entry of the stored palette (exact when the image
// has at most 256 colours, distributed otherwise).
void CheckAppend(const Bytes& input, const Model& model, std::size_t seed) {
    const std::string& path = Files().path;
    const std::uint32_t kinds[] = {1, 4, 5};
    const std::uint32_t kind = kinds[seed % 3];
    const std::uint32_t width = 1 + static_cast<std::uint32_t>(seed / 3 % 24);
    const std::uint32_t height = 1 + static_cast<std::uint32_t>(seed / 72 % 24);
    std::unique_ptr<ImageBuffer> image =
        ImageBuffer::Create(seed / 1728 % 2 ? 32 : 24, width, height);
    CHECK(image);
    // The input's own bytes, or those mixed with a stream that gives many colours.
    const bool mixed = seed / 3456 % 2 == 1;
    std::uint32_t state = static_cast<std::uint32_t>(seed) | 1;
    for (std::size_t i = 0; i < image->pixels.size(); ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        const std::uint8_t byte = input.empty() ? 0 : input[(seed + i * 7) % input.size()];
        image->pixels[i] = static_cast<std::uint8_t>(mixed ? byte ^ state : byte);
    }
    std::string name = "~fz-append";
    while (HasName(model, name))
        name += '+';
    const int result = AppendMmpImage(path, *image, name, kind);
    CHECK(result == static_cast<int>(model.count) + 1);
    Bytes file;
    const Model after = Reread(file, path);
    CHECK(after.count == model.count + 1);
    CHECK(SameRange(file, 4, input, 4, std::min<std::uint64_t>(input.size(), model.end) - 4));
    const ModelEntry& added = after.entries.back();
    CHECK(added.offset == model.end);
    CHECK(added.name == name);
    CHECK(added.kind == (kind == 5 && image->bitsPerPixel == 24 ? 4u : kind));
    CHECK(file.size() == after.end);
    CHECK(EntrySound(file, after, added));
    CHECK(AppendMmpImage(path, *image, name, kind) == -3);
    CHECK(ReadFile(path) == file);

    std::unique_ptr<ImageBuffer> out;
    CHECK(DecodeImage(path, static_cast<std::int32_t>(model.count), 0, out) == 0 && out);
    CHECK(out->width == width && out->height == height);
    CHECK(out->pixels.size() == image->pixels.size());
    const std::uint8_t* indices = file.data() + added.PixelOffset();
    const std::uint8_t* palette = indices + added.dataLength;
    std::uint32_t sum = added.kind + width + height;
    for (std::uint64_t i = 0; i < added.dataLength; ++i)
        sum += indices[i];
    const std::uint32_t colours = added.checksum - sum;  // kind 1: the entries in use
    for (std::size_t p = 0; p < image->PixelCount(); ++p) {
        const std::uint8_t* given = image->pixels.data() + p * 4;
        const std::uint8_t* got = out->pixels.data() + p * 4;
        if (added.kind == 1) {
            const std::uint32_t index = NearestIndex(palette, colours, given);
            CHECK(indices[p] == index);
            for (std::size_t c : {kBlue, kGreen, kRed})
                CHECK(got[c] == palette[index * 3 + (2 - c)] * 4);
            CHECK(got[kAlpha] == 255);
        } else {
            for (std::size_t c : {kBlue, kGreen, kRed})
                CHECK(got[c] == given[c]);
            CHECK(got[kAlpha] == (added.kind == 5 ? given[kAlpha] : 255));
        }
    }
}

void CheckEditing(const Bytes& input, const Model& model) {
    if (!model.wellFormed) {
        // Nothing edits a malformed container.
        CHECK(RenameMmpImage(Files().path, "a", "b", false) == -4);
        CHECK(DeleteMmpImages(Files().path, {"a"}) == -1);
        CHECK(ReadFile(Files().path) == input);
        return;
    }
    if (model.end > input.size()) {
        // A container whose last entry runs past the end of the file is not built on; its
        // complete entries can still be copied out.
        std::unique_ptr<ImageBuffer> image = ImageBuffer::Create(24, 1, 1);
        CHECK(image);
        CHECK(RenameMmpImage(Files().path, model.entries[0].name, "~fz", false) == -4);
        CHECK(DeleteMmpImages(Files().path, {model.entries[0].name}) == -1);
        CHECK(AppendMmpImage(Files().path, *image, "~fz", 4) == -1);
        CHECK(ReadFile(Files().path) == input);
        CheckCopy(input, model);
        return;
    }
    std::size_t seed = 0;
    for (std::uint8_t byte : input)
        seed = seed * 31 + byte;
    CheckCopy(input, model);
    if (!model.entries.empty()) {
        Restore(input);
        CheckRename(input, model);
        Restore(input);
        CheckDelete(input, model, seed);
        if (model.entries.size() >= 2 && model.entries[0].name != model.entries[1].name) {
            Restore(input);
            CheckRenameReplacing(input, model);
        }
    }
    Restore(input);
    CheckAppend(input, model, seed);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Bytes input(data, data + size);
    Restore(input);
    const Model model = BuildModel(input);
    CheckReading(model);
    CheckVerifier(input, model);
    CheckDecoding(input, model);
    CheckEditing(input, model);
    return 0;
}
