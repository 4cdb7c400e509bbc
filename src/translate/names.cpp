/*
 * Builds names for translated images and settles clashes between them. One numbering loop serves
 * both name sets, each handing it its own test of what is taken. Neither set reserves a name while
 * proposing it, so a caller must record its choice before asking for the next.
 */
#include "translate/names.h"

#include <QString>

#include "places/object_path.h"
#include "platform/codepage.h"

namespace texorel::translate {

std::string OutputName(std::string_view source, std::string_view suffix) {
    const std::string file = places::NameWithoutExtension(source);
    if (!places::HasInnerPart(source)) return file + std::string(suffix);
    const std::string inner = places::InnerPart(source) + std::string(suffix);
    if (places::NamesMmpObject(source)) return inner;
    // With the suffix "(mask)", frame "Time3" of "anim.gif" becomes "anim(mask)_Time3(mask)".
    return file + std::string(suffix) + "_" + inner;
}

std::string NumberedName(std::string_view given,
                         const std::function<bool(std::string_view)>& taken) {
    std::string name(given);
    // The number always follows the original name: "wall(1)", then "wall(2)", not "wall(1)(2)".
    for (std::uint64_t counter = 1; taken(name); ++counter)
        name = std::string(given) + "(" + std::to_string(counter) + ")";
    return name;
}

std::string SafeFileStem(std::string_view name) {
    std::string safe(name);
    for (char& c : safe)
        if (c == '/' || c == '\\' || c == '\0' || c == ':') c = '_';
    if (safe.empty() || safe == "." || safe == "..") safe += '_';
    return safe;
}

std::string SafeBmpFileName(std::string_view name, std::string_view extension) {
    return SafeFileStem(name) + std::string(extension);
}

std::optional<std::string> BmpFileName(std::string_view name, std::string_view extension) {
    std::string safe = SafeBmpFileName(name, extension);
    // The limit counts UTF-8 bytes, extension included: 126 Cyrillic letters and ".bmp" make 256
    // and are refused.
    if (safe.size() > kMaxFileNameBytes) return std::nullopt;
    return safe;
}

std::string FoldedImageName(std::string_view stored) {
    const std::string utf8 = platform::Cp1251ToUtf8(stored);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()))
        .toCaseFolded()
        .toStdString();
}

void TakenNames::Add(std::string_view stored) {
    folded_.insert(FoldedImageName(stored));
}

bool TakenNames::Contains(std::string_view stored) const {
    return folded_.count(FoldedImageName(stored)) != 0;
}

std::string TakenNames::Unique(std::string_view given) const {
    return NumberedName(given, [this](std::string_view name) { return Contains(name); });
}

std::string UnpackedNames::Stem(std::string_view name) const {
    return NumberedName(SafeFileStem(name), [&](std::string_view stem) {
        const auto owner = owners_.find(std::string(stem));
        // A stem owned by this same name counts as free: once "a/b" has claimed "a_b", "a/b" gets
        // it again, while "a\b" gets "a_b(1)".
        return owner != owners_.end() && owner->second != name;
    });
}

void UnpackedNames::Claim(const std::string& stem, std::string_view name) {
    // A stem that already has an owner keeps it.
    owners_.emplace(stem, std::string(name));
}

}  // namespace texorel::translate
