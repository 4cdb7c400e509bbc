/*
 * Parses typed masks and matches names against them. ParseNameMasks splits the text once into
 * patterns with a directory flag; MatchesNameMasks picks the patterns of the right kind and passes
 * each to MatchesNameMask, which folds both texts to code points before the wildcard comparison.
 */
#include "places/name_mask.h"

#include <QList>
#include <QString>

namespace texorel::places {
namespace {

std::string_view Trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// The case-folded characters of a UTF-8 text, one code point each, so that "?" stands for one
// character whatever its encoded length.
std::u32string Folded(std::string_view text) {
    const QList<uint> points =
        QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toCaseFolded().toUcs4();
    return std::u32string(points.begin(), points.end());
}

// Wildcard matching of the whole name: on a mismatch after a "*", the star takes one character
// more and matching goes on from there, so no position is tried twice per star.
bool Wildcard(const std::u32string& name, const std::u32string& pattern) {
    std::size_t n = 0;
    std::size_t p = 0;
    std::size_t star = std::u32string::npos;
    std::size_t starName = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == U'?' || pattern[p] == name[n])) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == U'*') {
            star = p++;
            starName = n;
        } else if (star != std::u32string::npos) {
            // For the name "aab" and the pattern "*ab", the star first takes nothing and "b" fails
            // against the second "a"; the star then takes one "a" and "ab" matches the rest. Only
            // the latest star is retried.
            p = star + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    // Stars left over at the end of the name can stand for nothing; any other remaining character
    // means no match.
    while (p < pattern.size() && pattern[p] == U'*')
        ++p;
    return p == pattern.size();
}

}  // namespace

std::vector<NameMask> ParseNameMasks(std::string_view text) {
    std::vector<NameMask> masks;
    while (true) {
        const std::size_t end = text.find(';');
        std::string_view mask = Trimmed(text.substr(0, end));
        NameMask parsed;
        // "maps\" becomes "maps" with the flag set. Trimming again afterwards handles "maps \",
        // and a mask made only of separators ends up empty and is dropped.
        while (!mask.empty() && (mask.back() == '\\' || mask.back() == '/')) {
            parsed.directories = true;
            mask.remove_suffix(1);
        }
        mask = Trimmed(mask);
        if (!mask.empty()) {
            parsed.pattern = std::string(mask);
            masks.push_back(std::move(parsed));
        }
        // Without a further ";" the piece just handled was the last one.
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return masks;
}

bool MatchesNameMask(std::string_view name, std::string_view pattern) {
    const std::u32string folded = Folded(name);
    std::u32string wanted = Folded(pattern);
    if (Wildcard(folded, wanted)) return true;
    const bool anyExtension =
        wanted.size() >= 2 && wanted.compare(wanted.size() - 2, 2, U".*") == 0;
    if (anyExtension && folded.find(U'.') == std::u32string::npos) {
        // "wall.*" is cut to "wall" and "*.*" to "*" before the second try. A name with a dot
        // never gets here, so "wall.*" can't match "my.wall" this way.
        wanted.resize(wanted.size() - 2);
        return Wildcard(folded, wanted);
    }
    return false;
}

bool MatchesNameMasks(std::string_view name, bool directory, const std::vector<NameMask>& masks) {
    // The flags must be equal, so a plain "*" marks no directories and "*\" marks no files.
    for (const NameMask& mask : masks)
        if (mask.directories == directory && MatchesNameMask(name, mask.pattern)) return true;
    return false;
}

}  // namespace texorel::places
