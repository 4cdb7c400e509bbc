/*
 * Decides whether two object paths are equal by splitting each at its first "::", comparing the
 * file parts through case folding and the rest as plain bytes. SameIgnoringCase walks both texts
 * with separate positions and takes one code point at a time from DecodeAt, because letters that
 * fold together can differ in their number of bytes.
 */
#include "fileops/object_path_compare.h"

#include <QChar>
#include <cstddef>

namespace texorel::fileops {
namespace {

// The code point of the UTF-8 sequence that starts at text[i] and its length in bytes; length 0
// when the bytes there are no valid sequence (overlong forms and surrogates included).
char32_t DecodeAt(std::string_view text, std::size_t i, std::size_t& length) {
    length = 0;
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t size = 0;
    char32_t code = 0;
    char32_t least = 0;
    // The lead ranges leave out 0xC0 and 0xC1, which could only begin overlong forms, and 0xF5
    // upward, which would lie beyond 0x10FFFF.
    if (lead < 0x80) {
        length = 1;
        return lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        size = 2, code = lead & 0x1Fu, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        size = 3, code = lead & 0x0Fu, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        size = 4, code = lead & 0x07u, least = 0x10000;
    } else {
        return 0;
    }
    if (i + size > text.size()) return 0;
    for (std::size_t k = 1; k < size; ++k) {
        const unsigned char next = byte(i + k);
        if ((next & 0xC0u) != 0x80u) return 0;
        code = (code << 6) | (next & 0x3Fu);
    }
    // `least` is the smallest code point that needs this many bytes: E0 80 AF decodes to 0x2F,
    // which is below 0x800, and is refused.
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    length = size;
    return code;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        std::size_t lengthA = 0;
        std::size_t lengthB = 0;
        const char32_t codeA = DecodeAt(a, i, lengthA);
        const char32_t codeB = DecodeAt(b, j, lengthB);
        // One undecodable side is enough to compare raw bytes. Both positions then move by one
        // byte, so the scan goes on through broken text.
        if (lengthA == 0 || lengthB == 0) {
            if (a[i] != b[j]) return false;
            ++i, ++j;
            continue;
        }
        if (codeA != codeB && QChar::toCaseFolded(codeA) != QChar::toCaseFolded(codeB))
            return false;
        i += lengthA, j += lengthB;
    }
    return i == a.size() && j == b.size();
}

}  // namespace

bool SameObjectPath(std::string_view a, std::string_view b) {
    const std::size_t innerA = a.find("::");
    const std::size_t innerB = b.find("::");
    if ((innerA == std::string_view::npos) != (innerB == std::string_view::npos)) return false;
    if (innerA == std::string_view::npos) return SameIgnoringCase(a, b);
    // "A.mmp::wall" matches "a.MMP::wall" but not "a.mmp::Wall".
    return a.substr(innerA) == b.substr(innerB) &&
           SameIgnoringCase(a.substr(0, innerA), b.substr(0, innerB));
}

}  // namespace texorel::fileops
