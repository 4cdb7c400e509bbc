// The texts of the user interface in Russian (row 0) and English (row 1), addressed by the
// language row and a text id. Texts are UTF-8; messages are built by joining texts, paths and
// numbers, so the blanks at the ends of the texts belong to them.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace texorel::texts {

inline constexpr int kLanguageRussian = 0;
inline constexpr int kLanguageEnglish = 1;
inline constexpr int kTextIds = 500;

struct StringTable {
    // masstringc[language][id]; the ids of the program's texts are filled, the others stay empty.
    std::array<std::array<std::string, kTextIds>, 2> masstringc;
    // The current language row: 0 Russian, 1 English. A stored value other than 0 or 1 is taken
    // as English.
    std::uint8_t gv = kLanguageEnglish;

    // The text of the id in the current language; "" for an id outside 0 to 499.
    const std::string& Text(int id) const;
};

// Fills both rows with the program's texts; every other id is left empty.
void FillStringTable(StringTable& table);

}  // namespace texorel::texts
