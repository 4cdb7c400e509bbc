/*
 * Copies, compares and inspects the containers that trials work on, addressed as a folder plus a
 * file name. CopyFiles and ResetFolder set folders up. MatchOutcome then looks for an acceptable
 * mix of recorded states by byte comparison through SameBytes, and DescribeDamage parses the
 * containers to say what a mismatching trial lost. No state is kept between calls; file errors in
 * the copy and compare functions come back as false.
 */
#include "file_state.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <vector>

#include "mmp_reader.h"

namespace crash {
namespace fs = std::filesystem;

namespace {

bool CopyFile(const std::string& from, const std::string& to) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) {
        ::close(in);
        return false;
    }
    struct stat st {};
    bool ok = ::fstat(in, &st) == 0;
    off_t left = st.st_size;
    while (ok && left > 0) {
        // Null offsets make the kernel advance both file positions, so the buffered loop below can
        // continue exactly where this one stops. If 1 MiB of a 3 MiB file is copied before a
        // failure, left is 2 MiB and reading resumes at 1 MiB.
        const ssize_t n =
            ::copy_file_range(in, nullptr, out, nullptr, static_cast<size_t>(left), 0);
        if (n <= 0) break;
        left -= n;
    }
    // Where the kernel cannot copy between the two, through a buffer.
    std::vector<char> buffer(1 << 20);
    while (ok && left > 0) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        // End of file while left is still positive counts as failure, as does a short write, so a
        // truncated copy is not reported as good.
        ok = n > 0 && ::write(out, buffer.data(), static_cast<size_t>(n)) == n;
        left -= n;
    }
    // The close stands before ok so that it runs even after a failed copy, and an error it reports
    // makes the result false.
    ok = ::close(out) == 0 && ok;
    ::close(in);
    return ok;
}

// A multiset, because the same payload may be stored more than once and the copies must be
// counted. The lengths need one value per hash.
struct Images {
    std::multiset<std::uint64_t> payloads;
    std::map<std::uint64_t, std::uint64_t> lengths;
};

// Adds to what images already holds, so calling it for several containers pools them and an image
// counts the same whichever container holds it.
void AddImages(const std::string& path, Images& images) {
    for (const ReadEntry& e : ReadContainerFile(path).entries) {
        images.payloads.insert(e.payloadHash);
        images.lengths[e.payloadHash] = e.length;
    }
}

}  // namespace

bool CopyFiles(const std::string& from, const std::string& to,
               const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        if (!CopyFile(from + "/" + name, to + "/" + name)) return false;
    }
    return true;
}

bool ResetFolder(const std::string& folder) {
    std::error_code error;
    fs::remove_all(folder, error);
    // create_directories returns true only when it made a folder, so a folder that could not be
    // removed also gives false.
    return fs::create_directories(folder, error);
}

bool SameBytes(const std::string& a, const std::string& b) {
    const int fa = ::open(a.c_str(), O_RDONLY | O_CLOEXEC);
    const int fb = ::open(b.c_str(), O_RDONLY | O_CLOEXEC);
    bool same = fa >= 0 && fb >= 0;
    struct stat sa {
    }, sb{};
    // Unequal sizes settle the answer without reading. Two empty files are equal, and two missing
    // ones are not.
    same = same && ::fstat(fa, &sa) == 0 && ::fstat(fb, &sb) == 0 && sa.st_size == sb.st_size;
    std::vector<char> ba(4 << 20), bb(4 << 20);
    for (off_t at = 0; same && at < sa.st_size;) {
        const ssize_t na = ::pread(fa, ba.data(), ba.size(), at);
        const ssize_t nb = ::pread(fb, bb.data(), bb.size(), at);
        // Requiring na > 0 also ends the loop if a file shrinks meanwhile; otherwise at would stop
        // advancing.
        same =
            na > 0 && na == nb && std::memcmp(ba.data(), bb.data(), static_cast<size_t>(na)) == 0;
        at += na;
    }
    if (fa >= 0) ::close(fa);
    if (fb >= 0) ::close(fb);
    return same;
}

std::vector<std::string> ExtraFiles(const std::string& folder,
                                    const std::vector<std::string>& expected) {
    std::vector<std::string> extra;
    std::error_code error;
    // With the error argument, a folder that cannot be opened gives an empty range, hence an empty
    // result. Subfolders are listed by name but not entered.
    for (const fs::directory_entry& e : fs::directory_iterator(folder, error)) {
        const std::string name = e.path().filename().string();
        bool known = false;
        for (const std::string& x : expected)
            known = known || x == name;
        if (!known) extra.push_back(name);
    }
    return extra;
}

// Tries the outcomes in order, so the earlier one wins if two match. An outcome needs a state for
// each container and a non-empty label, since an empty result means no match.
std::string MatchOutcome(const std::string& trialFolder, const std::vector<std::string>& containers,
                         const StateFolders& states, const std::vector<Outcome>& outcomes) {
    // container index and state -> equal; each pair compared at most once.
    std::map<std::pair<std::size_t, std::string>, bool> equal;
    for (const Outcome& outcome : outcomes) {
        bool all = true;
        for (std::size_t i = 0; all && i < containers.size(); ++i) {
            // For two containers and the outcomes before/before, after/after and before/after, the
            // cache allows at most four file comparisons instead of six.
            const auto key = std::make_pair(i, outcome.states[i]);
            auto found = equal.find(key);
            if (found == equal.end()) {
                const std::string& stateFolder = states.at(outcome.states[i]);
                found = equal
                            .emplace(key, SameBytes(trialFolder + "/" + containers[i],
                                                    stateFolder + "/" + containers[i]))
                            .first;
            }
            all = found->second;
        }
        if (all) return outcome.label;
    }
    return {};
}

Damage DescribeDamage(const std::string& trialFolder, const std::vector<std::string>& containers,
                      const std::vector<std::string>& keptStateFolders) {
    std::string text;
    Images present;
    for (const std::string& c : containers) {
        const ReadContainer read = ReadContainerFile(trialFolder + "/" + c);
        // Entries are taken even from a container that is not well-formed, so images the reader
        // still reached are not counted as lost.
        for (const ReadEntry& e : read.entries)
            present.payloads.insert(e.payloadHash);
        if (!text.empty()) text += "; ";
        text += c + ": ";
        text += read.wellFormed
                    ? "well-formed, " + std::to_string(read.entries.size()) + " images, " +
                          std::to_string(read.trailing) + " bytes after the last"
                    : "not well-formed: " + read.problem;
    }
    // Images every state keeps (present in all of them) that the trial's containers lack.
    std::vector<Images> kept(keptStateFolders.size());
    for (std::size_t s = 0; s < keptStateFolders.size(); ++s) {
        for (const std::string& c : containers)
            AddImages(keptStateFolders[s] + "/" + c, kept[s]);
    }
    std::uint64_t lost = 0, lostBytes = 0;
    if (!kept.empty()) {
        // Walking the first state is enough: a hash absent from it has a minimum count of zero. If
        // the states hold an image 2 and 1 times, need is 1; a trial holding none loses one image
        // and its length in bytes.
        for (const auto& [hash, length] : kept[0].lengths) {
            std::size_t need = kept[0].payloads.count(hash);
            for (const Images& other : kept)
                need = std::min(need, other.payloads.count(hash));
            const std::size_t have = present.payloads.count(hash);
            if (have < need) {
                lost += need - have;
                lostBytes += (need - have) * length;
            }
        }
    }
    char summary[96];
    std::snprintf(summary, sizeof summary, "; %llu images (%.1f MiB) unreachable",
                  static_cast<unsigned long long>(lost),
                  static_cast<double>(lostBytes) / 1048576.0);
    return {text + summary, lost, lostBytes};
}

}  // namespace crash
