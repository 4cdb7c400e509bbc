/*
 * Checks an MMP container down to its pixel data and reports each problem as text. The walker goes
 * through the records and hands each entry it accepts to a checker, which confirms that the bytes
 * are there, sums them in chunks and compares the result with the stored checksum. A bad entry is
 * reported and the walk goes on, so one run can report several; a fault in the structure itself is
 * reported after the entries that came before it. The same test for missing bytes is also offered
 * on its own, without reading the file.
 */
#include "mmp/verify.h"

#include <algorithm>
#include <array>
#include <cerrno>

#include "mmp/container_file.h"
#include "mmp/format.h"
#include "mmp/walker.h"
#include "platform/file.h"

namespace texorel {
namespace {

// Pixel data is summed through one buffer of at most this size, whatever the entry's size.
constexpr std::size_t kChunk = 8u << 20;

// Called right after the failed open, whose errno tells the common causes apart.
std::string CannotOpen(std::string_view path) {
    // Taken first, since looking up the file may itself change the last error.
    const int error = platform::LastFileError();
    const std::optional<platform::FileFacts> facts = platform::FindFile(path);
    if (!facts) return "the file does not exist";
    if (facts->isDirectory) return "this is a folder, not a file";
    if (!facts->isRegular) return "the file cannot be opened: it is a FIFO, socket or device";
    if (error == EWOULDBLOCK) return "the file cannot be opened: another program holds it";
    if (error == EACCES || error == EPERM)
        return "the file cannot be opened: no permission to read it";
    return "the file cannot be opened (no permission to read it, or another program holds it)";
}

// What is missing of an entry's pixel data and palette in a file of `fileSize` bytes.
std::optional<std::string> MissingBytes(const MmpEntry& entry, std::uint64_t fileSize) {
    const std::uint64_t length = PixelDataLength(entry.kind, entry.width, entry.height).value_or(0);
    const std::uint64_t start = entry.PixelOffset();
    // The minimum keeps the subtraction from wrapping when the data would start past the end: with
    // a file of 100 bytes and a start of 120, 0 bytes are present.
    const std::uint64_t present = fileSize - std::min(fileSize, start);
    if (present < length)
        return "the file ends inside its pixel data (" + std::to_string(present) + " of " +
               std::to_string(length) + " bytes are there)";
    // Reached only when the pixel data is complete, so present - length cannot wrap; it is what
    // remains for the palette.
    if (entry.kind == static_cast<std::uint32_t>(MmpKind::Palette8) &&
        present - length < kMmpPaletteSize)
        return "the file ends inside its palette (" + std::to_string(present - length) + " of " +
               std::to_string(kMmpPaletteSize) + " bytes are there)";
    return std::nullopt;
}

// Checks entries one after another with a single buffer, which is kept between them. It refers to
// the file without owning it, so the file must outlive the checker.
class EntryChecker {
  public:
    EntryChecker(const platform::File& file, std::uint64_t fileSize)
        : file_(file), fileSize_(fileSize) {}

    // Nothing when the entry is sound, otherwise what is wrong with it.
    std::optional<std::string> Check(const MmpWalkEntry& item) {
        const MmpEntry& entry = item.entry;
        // The walk accepted the entry, so the kind is known and the length fits.
        const std::uint64_t length = PixelDataLength(entry.kind, entry.width, entry.height).value();
        const std::uint64_t start = entry.PixelOffset();
        // Comes before the reads so that a short file is described by the bytes it lacks and not
        // as a read failure.
        if (std::optional<std::string> missing = MissingBytes(entry, fileSize_)) return missing;
        std::array<std::uint8_t, kMmpPaletteSize> palette{};
        // The palette lies directly behind the index bytes. For the other kinds the array stays
        // zero and is not looked at.
        if (entry.kind == static_cast<std::uint32_t>(MmpKind::Palette8)) {
            if (!file_.ReadExactAt(start + length, palette.data(), palette.size()))
                return std::string("its palette cannot be read");
        }
        const std::optional<std::uint32_t> sum = SumBytes(start, length);
        if (!sum) return std::string("its pixel data cannot be read");
        // The data's share of the checksum; for kind 1 the colours in use come on top.
        const std::uint32_t computed =
            *sum + MmpChecksum(entry.kind, entry.width, entry.height, nullptr, 0, 0);
        // Without a palette nothing else enters the checksum, so the two values must be equal.
        if (entry.kind != static_cast<std::uint32_t>(MmpKind::Palette8)) {
            if (item.checksum == computed) return std::nullopt;
            return "checksum mismatch: " + std::to_string(item.checksum) +
                   " is stored, the pixel data, kind, width and height add up to " +
                   std::to_string(computed);
        }
        return CheckPaletteCount(item.checksum, computed, palette);
    }

  private:
    // The number of colours in use is not stored: it is what the checksum holds beyond the data,
    // and every palette entry past it must be zero.
    static std::optional<std::string> CheckPaletteCount(
        std::uint32_t stored, std::uint32_t computed,
        const std::array<std::uint8_t, kMmpPaletteSize>& palette) {
        // With 1010 stored and 1000 computed, 10 colours are in use and entries 10 to 255 must be
        // zero. A stored value below the computed one wraps to a huge number, as 5 - 8 gives
        // 4294967293, and fails the range test below.
        const std::uint32_t colours = stored - computed;  // modulo 2^32
        if (colours < 1 || colours > 256)
            return "checksum mismatch: " + std::to_string(stored) +
                   " is stored, the index bytes, kind, width and height add up to " +
                   std::to_string(computed) +
                   ", which leaves no count of 1 to 256 palette colours in use";
        // Starts at the first unused entry; with 256 colours in use there is none and the loop
        // does not run.
        for (std::size_t index = colours; index < 256; ++index) {
            const std::uint8_t* rgb = palette.data() + index * 3;
            if (rgb[0] != 0 || rgb[1] != 0 || rgb[2] != 0)
                return "the checksum counts " + std::to_string(colours) +
                       " palette colours in use, but palette entry " + std::to_string(index) +
                       " (counting from 0), past them, is not zero";
        }
        return std::nullopt;
    }

    // Adds up the bytes in pieces of at most kChunk: 20 MiB are read as 8, 8 and 4 MiB. A length
    // of 0 gives 0 without a read. A failed read gives nothing, so a partial sum is not mistaken
    // for a checksum.
    std::optional<std::uint32_t> SumBytes(std::uint64_t start, std::uint64_t length) {
        // The buffer grows to the largest piece needed so far and does not shrink. The minimum is
        // taken in 64 bits, before the narrowing to size_t.
        if (buffer_.size() < std::min<std::uint64_t>(length, kChunk))
            buffer_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(length, kChunk)));
        std::uint32_t sum = 0;  // modulo 2^32, as the checksum
        for (std::uint64_t done = 0; done < length;) {
            const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(length - done, kChunk));
            if (!file_.ReadExactAt(start + done, buffer_.data(), n)) return std::nullopt;
            for (std::size_t i = 0; i < n; ++i)
                sum += buffer_[i];
            done += n;
        }
        return sum;
    }

    const platform::File& file_;
    std::uint64_t fileSize_;
    std::vector<std::uint8_t> buffer_;
};

}  // namespace

// Returns true only when nothing was reported. A file that cannot be opened or measured ends the
// check at once. The problem passed to `report` is a local object, so a callback that wants to
// keep it must copy it.
bool VerifyMmp(std::string_view path, const std::function<void(const MmpProblem&)>& report) {
    bool sound = true;
    // Leaves entryIndex unset, which marks the problem as one of the whole file;
    // DescribeMmpProblem then gives the text alone.
    auto fileProblem = [&](std::string text) {
        MmpProblem problem;
        problem.text = std::move(text);
        report(problem);
        sound = false;
    };
    const std::optional<platform::File> file = OpenMmpContainer(path, false);
    if (!file) {
        fileProblem(CannotOpen(path));
        return false;
    }
    const std::optional<std::uint64_t> size = file->Size();
    if (!size) {
        fileProblem("the size of the file cannot be read");
        return false;
    }
    // Being too long does not end the check; the entries are still walked and examined.
    if (*size >= kMmpMaxFileSize)
        fileProblem("the file is " + std::to_string(*size) +
                    " bytes long; a container must stay below 2 GiB");

    // The walk reads no pixel data; each entry's data is checked as the walk passes it.
    EntryChecker checker(*file, *size);
    std::uint64_t index = 0;
    const MmpWalkResult walk = WalkMmp(*file, *size, true, [&](const MmpWalkEntry& item) {
        if (std::optional<std::string> text = checker.Check(item)) {
            MmpProblem problem;
            problem.entryIndex = index;
            problem.offset = item.entry.offset;
            problem.name = item.entry.name;
            problem.text = std::move(*text);
            report(problem);
            sound = false;
        }
        // Counts sound entries too, so the reported index is the entry's position in the
        // container, from 0.
        ++index;
    });
    if (!walk.ok()) fileProblem("not a well-formed MMP container: " + DescribeMmpFault(walk));
    return sound;
}

std::vector<MmpProblem> VerifyMmp(std::string_view path) {
    std::vector<MmpProblem> problems;
    VerifyMmp(path, [&problems](const MmpProblem& problem) { problems.push_back(problem); });
    return problems;
}

// Uses the caller's record and file size and reads nothing, so it finds missing bytes but not a
// wrong checksum. The wording is that of VerifyMmp, as both take it from MissingBytes.
std::optional<MmpProblem> MissingEntryBytes(const MmpEntry& entry, std::uint64_t index,
                                            std::uint64_t fileSize) {
    std::optional<std::string> text = MissingBytes(entry, fileSize);
    if (!text) return std::nullopt;
    MmpProblem problem;
    problem.entryIndex = index;
    problem.offset = entry.offset;
    problem.name = entry.name;
    problem.text = std::move(*text);
    return problem;
}

// The name shown is the caller's, not the one in the problem. Entries are numbered from 1 for the
// reader, so entryIndex 2 at offset 120 reads as entry 3 at offset 120.
std::string DescribeMmpProblem(const MmpProblem& problem, std::string_view shownName) {
    if (!problem.entryIndex) return problem.text;
    std::string line = "image \"";
    line.append(shownName);
    line += "\" (entry " + std::to_string(*problem.entryIndex + 1) + " at offset " +
            std::to_string(problem.offset) + "): " + problem.text;
    return line;
}

}  // namespace texorel
