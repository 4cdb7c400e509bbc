// diff: which images two containers hold in common, and which differ.
#include <algorithm>
#include <iostream>
#include <map>
#include <vector>

#include "cli/commands.h"
#include "cli/containers.h"
#include "cli/json_output.h"
#include "cli/messages.h"
#include "cli/names.h"
#include "mmp/format.h"
#include "platform/file.h"

namespace texorel::cli {
namespace {

// The status of trouble (a file that cannot be read): 2, as for usage errors, so that 1 always
// means "they differ".
constexpr int kTrouble = kUsage;

// Bytes are compared through two buffers of at most this size, whatever the images' size.
constexpr std::size_t kChunk = 1u << 20;

// One container as Load leaves it. The directory and checksums run in parallel, so index i means
// the same image in both, and the file stays open so that Comparison can read pixel data from it
// later.
struct Side {
    std::string operand;  // as given, for the output
    std::string path;
    MmpDirectory directory;
    std::vector<std::uint32_t> checksums;
    std::optional<platform::File> file;
};

// Fills the side from the operand and tells by its result whether that worked. The operand is
// stored first, and the directory and checksums are moved in only once every step has succeeded,
// so a failed side holds neither.
bool Load(const std::string& operand, Side& side) {
    side.operand = operand;
    side.path = NativeArgument(operand);
    std::optional<MmpDirectory> directory = ReadContainer(side.path);
    if (!directory) return false;
    std::optional<std::vector<std::uint32_t>> checksums = ReadChecksums(side.path);
    if (!checksums) return false;
    // The directory and the checksums come from two separate reads of the file. Were their counts
    // to differ, say 5 entries and 4 checksums, indexing the checksums by entry position would run
    // past the end.
    if (checksums->size() != directory->size()) {
        ReportFailure(side.path, "the container changed while it was read");
        return false;
    }
    side.file = platform::File::Open(side.path, platform::OpenMode::ReadShared);
    if (!side.file) {
        ReportFailure(side.path, WhyCannotOpen(side.path, false));
        return false;
    }
    side.directory = std::move(*directory);
    side.checksums = std::move(*checksums);
    return true;
}

// The bytes an image's appearance rests on: its pixel data, and its palette for kind 1.
std::uint64_t ContentLength(const MmpEntry& entry) {
    // The bytes are read as one run from the entry's PixelOffset, so a single length covers both
    // parts. Where no pixel data length can be computed, that part counts as 0.
    const std::uint64_t data = PixelDataLength(entry.kind, entry.width, entry.height).value_or(0);
    return data +
           (entry.kind == static_cast<std::uint32_t>(MmpKind::Palette8) ? kMmpPaletteSize : 0);
}

// Pairs the images of two loaded sides and keeps the outcome in three lists of indices. Run fills
// them and the printing methods only read them, so Run comes first: before it, Same() is true
// because all the lists are empty. Both sides are held by reference and must outlive this object.
class Comparison {
  public:
    Comparison(Side& a, Side& b) : a_(a), b_(b) {}

    // False after a message when an image's bytes cannot be read.
    bool Run() {
        // The n-th image of a name in A meets the n-th image of that name in B.
        std::map<std::string, std::vector<std::size_t>> inB;
        for (std::size_t i = 0; i < b_.directory.size(); ++i)
            inB[b_.directory[i].name].push_back(i);
        // Marks the images of B that found a partner; whatever is still false after the loop over
        // A exists only in B.
        std::vector<bool> matched(b_.directory.size(), false);
        std::map<std::string, std::size_t> seen;
        for (std::size_t i = 0; i < a_.directory.size(); ++i) {
            const std::string& name = a_.directory[i].name;
            // For a name B lacks, operator[] inserts an empty list, so the test below holds at n =
            // 0 and the image counts as only in A.
            const std::vector<std::size_t>& candidates = inB[name];
            // n is how many images of this name came earlier in A. With three named x in A and two
            // in B, n = 0 and n = 1 find partners, and n = 2 goes to onlyA_. With one in A and two
            // in B, the second of B stays unmatched.
            const std::size_t n = seen[name]++;
            if (n >= candidates.size()) {
                onlyA_.push_back(i);
                continue;
            }
            matched[candidates[n]] = true;
            std::vector<std::string> what;
            // Stopping here leaves the lists incomplete, which is why RunDiff prints nothing after
            // a failed Run.
            if (!Differences(i, candidates[n], what)) return false;
            if (!what.empty()) different_.push_back({i, candidates[n], std::move(what)});
        }
        for (std::size_t j = 0; j < b_.directory.size(); ++j)
            if (!matched[j]) onlyB_.push_back(j);
        return true;
    }

    bool Same() const { return onlyA_.empty() && onlyB_.empty() && different_.empty(); }

    void PrintLines() const {
        for (const std::size_t i : onlyA_)
            std::cout << "only in " << a_.operand << ": " << ShowName(a_.directory[i].name) << '\n';
        for (const std::size_t j : onlyB_)
            std::cout << "only in " << b_.operand << ": " << ShowName(b_.directory[j].name) << '\n';
        for (const Different& d : different_) {
            std::cout << "different: " << ShowName(a_.directory[d.a].name) << ": ";
            for (std::size_t k = 0; k < d.what.size(); ++k)
                std::cout << (k ? ", " : "") << Detail(d, d.what[k]);
            std::cout << '\n';
        }
    }

    void PrintJson() const {
        nlohmann::json onlyA = nlohmann::json::array(), onlyB = nlohmann::json::array(),
                       different = nlohmann::json::array();
        for (const std::size_t i : onlyA_)
            onlyA.push_back(ImageJson(a_, i));
        for (const std::size_t j : onlyB_)
            onlyB.push_back(ImageJson(b_, j));
        for (const Different& d : different_)
            different.push_back({{"name", JsonName(a_.directory[d.a].name)},
                                 {"differences", d.what},
                                 {"a", ImageJson(a_, d.a)},
                                 {"b", ImageJson(b_, d.b)}});
        cli::PrintJson({{"a", a_.operand},
                        {"b", b_.operand},
                        {"same", Same()},
                        {"onlyInA", std::move(onlyA)},
                        {"onlyInB", std::move(onlyB)},
                        {"different", std::move(different)}});
    }

  private:
    // A matched pair that is not the same: a is an index into A's directory, b one into B's. The
    // labels in what go into the JSON unchanged, while the printed lines pass them through Detail.
    struct Different {
        std::size_t a = 0, b = 0;
        std::vector<std::string> what;  // "kind", "size", "pixels"
    };

    static std::string Size(const MmpEntry& entry) {
        return std::to_string(entry.width) + "x" + std::to_string(entry.height);
    }

    // Turns a label into text with A's value before B's, such as "size 64x64 / 128x64". Pixels
    // have no short value to show, so that label stands alone.
    std::string Detail(const Different& d, const std::string& what) const {
        const MmpEntry& a = a_.directory[d.a];
        const MmpEntry& b = b_.directory[d.b];
        if (what == "kind")
            return "kind " + std::string(KindName(a.kind)) + " / " + std::string(KindName(b.kind));
        if (what == "size") return "size " + Size(a) + " / " + Size(b);
        return "pixels";
    }

    static nlohmann::json ImageJson(const Side& side, std::size_t i) {
        const MmpEntry& entry = side.directory[i];
        return {{"index", i},
                {"name", JsonName(entry.name)},
                {"kind", KindName(entry.kind)},
                {"width", entry.width},
                {"height", entry.height},
                {"checksum", side.checksums[i]}};
    }

    // What sets image i of A and image j of B apart; the bytes are read only when the kind,
    // the size and the stored checksum are all the same.
    bool Differences(std::size_t i, std::size_t j, std::vector<std::string>& what) {
        const MmpEntry& a = a_.directory[i];
        const MmpEntry& b = b_.directory[j];
        if (a.kind != b.kind) what.emplace_back("kind");
        if (a.width != b.width || a.height != b.height) what.emplace_back("size");
        // Kind and size can both be listed, but "pixels" never joins them: images of different
        // layout have no bytes worth comparing one by one.
        if (!what.empty()) return true;
        if (a_.checksums[i] != b_.checksums[j]) {
            what.emplace_back("pixels");
            return true;
        }
        // Equal checksums do not prove equal bytes, since different data can share a 32-bit value,
        // so the bytes themselves decide.
        const std::optional<bool> same = SameBytes(a, b);
        if (!same) return false;
        if (!*same) what.emplace_back("pixels");
        return true;
    }

    // Nothing after a message when either image's bytes are not all there.
    std::optional<bool> SameBytes(const MmpEntry& a, const MmpEntry& b) {
        // The length of a serves for b too. It depends only on kind, width and height, and
        // Differences gets here only when all three agree.
        const std::uint64_t length = ContentLength(a);
        const std::size_t size = static_cast<std::size_t>(std::min<std::uint64_t>(length, kChunk));
        bufferA_.resize(size);
        bufferB_.resize(size);
        // For 2,621,440 bytes the rounds read 1,048,576, 1,048,576 and 524,288. No round exceeds
        // the buffers, as n is at most the smaller of length and kChunk. A length of 0 skips the
        // loop and counts as the same.
        for (std::uint64_t done = 0; done < length;) {
            const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(length - done, kChunk));
            if (!Read(a_, a, done, bufferA_.data(), n) || !Read(b_, b, done, bufferB_.data(), n))
                return std::nullopt;
            // Only the first n bytes are compared: after a shorter last round, the rest of each
            // buffer still holds bytes of the round before.
            if (!std::equal(bufferA_.begin(), bufferA_.begin() + static_cast<std::ptrdiff_t>(n),
                            bufferB_.begin()))
                return false;
            done += n;
        }
        return true;
    }

    // Reads n bytes starting at offset at within the image's own data, not within the file. A
    // short read is reported here with the side's path, so callers only pass the failure on.
    static bool Read(const Side& side, const MmpEntry& entry, std::uint64_t at, std::uint8_t* out,
                     std::size_t n) {
        if (side.file->ReadExactAt(entry.PixelOffset() + at, out, n)) return true;
        ReportFailure(side.path, "the image " + QuotedName(entry.name) +
                                     " cannot be read (the file ends inside its data); run "
                                     "'texorel-cli verify' on it");
        return false;
    }

    Side& a_;
    Side& b_;
    std::vector<std::size_t> onlyA_, onlyB_;
    std::vector<Different> different_;
    std::vector<std::uint8_t> bufferA_, bufferB_;
};

}  // namespace

int RunDiff(const ParsedArguments& arguments) {
    Side a, b;
    // Both sides are loaded before either result is acted on, so two bad containers are both
    // looked at in one run.
    const bool loadedA = Load(arguments.operands[0], a);
    if (!Load(arguments.operands[1], b) || !loadedA) return kTrouble;
    Comparison comparison(a, b);
    if (!comparison.Run()) return kTrouble;
    if (arguments.Has("--json"))
        comparison.PrintJson();
    else
        comparison.PrintLines();
    // The status follows the comparison whatever the output format: kSuccess when nothing differs,
    // kFailure when something does.
    return comparison.Same() ? kSuccess : kFailure;
}

}  // namespace texorel::cli
