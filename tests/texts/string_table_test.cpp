// The two-language table of interface texts.
#include <gtest/gtest.h>

#include <set>

#include "texts/string_table.h"

namespace texorel::texts {
namespace {

StringTable Filled() {
    StringTable table;
    FillStringTable(table);
    return table;
}

TEST(StringTable, TextsKeepTheirBlanksAndQuotes) {
    struct Case {
        int id;
        const char* russian;
        const char* english;
    };
    const Case cases[] = {
        {73, " из ", " of "},
        {89, " из ", " of "},
        {121, "Пустой файл \"*.MMP\" (CTRL-N)", "Empty file \"*.MMP\" (CTRL-N)"},
        {171, "Файл с именами текстур|*.DAT", "File with names of the textures|*.DAT"},
        {14, "Файл ", "The file "},
        {125, "Перемещение объектов  (F6)", "Move objects  (F6)"},
        // Only the English text ends with a blank.
        {149, "Распаковать выбранные изображения в", "Unpacking selected images to "},
        {146, "24 бита на пиксел (True Color)", "24 bits per pixel  (True Color)"},
        {115, "Тип операции при действии \"перетащи и отпусти\"",
         "Type of operation \"Drag & drop\""},
    };
    StringTable table = Filled();
    for (const Case& c : cases) {
        table.gv = kLanguageRussian;
        EXPECT_EQ(table.Text(c.id), c.russian) << c.id;
        table.gv = kLanguageEnglish;
        EXPECT_EQ(table.Text(c.id), c.english) << c.id;
    }
}

TEST(StringTable, EveryShownIdIsFilledInBothLanguagesAndNoOther) {
    std::set<int> shown = {
        14,  30,  41,  43,  51,  61,  62,  63,  64,  65,  66,  67,  70,  71,  72,  73,  74,
        75,  76,  77,  78,  79,  80,  81,  83,  84,  85,  86,  87,  88,  89,  90,  91,  92,
        93,  94,  95,  96,  97,  98,  99,  100, 101, 102, 103, 104, 105, 106, 107, 108, 109,
        110, 111, 112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125, 126,
        127, 128, 129, 130, 131, 132, 133, 134, 135, 136, 138, 139, 140, 141, 142, 143, 144,
        145, 146, 147, 148, 149, 150, 151, 152, 153, 154, 155, 157, 158, 159, 160, 161, 162,
        163, 164, 165, 166, 167, 168, 169, 170, 171, 177, 178, 179, 180, 210, 211, 212, 220,
    };
    // The reasons of failures and the messages built with them.
    for (int id = 240; id <= 271; ++id)
        shown.insert(id);
    // The help window and the save dialog of the texture list.
    for (int id = 280; id <= 289; ++id)
        shown.insert(id);
    // Marking by masks: the menu items, the dialog's two labels and its OK.
    shown.insert({290, 291, 292, 293, 294, 295});
    // Reasons: a special file, a loop of links.
    shown.insert({300, 301});
    // The bound on decoded pixels: the settings field, the refusal's last words, the tool tip.
    shown.insert({330, 331, 332});
    // The viewer and the quick view.
    for (int id = 350; id <= 357; ++id)
        shown.insert(id);
    // The file or folder the program is started with: why it was not opened.
    shown.insert({380, 381, 382, 383});
    const StringTable table = Filled();
    for (int row = 0; row < 2; ++row) {
        for (int id = 0; id < kTextIds; ++id) {
            const std::string& text = table.masstringc[row][id];
            if (shown.count(id)) {
                EXPECT_FALSE(text.empty()) << "row " << row << " id " << id;
            } else {
                EXPECT_TRUE(text.empty()) << "row " << row << " id " << id;
            }
        }
    }
}

TEST(StringTable, LanguageRowAndIdsOutOfRange) {
    StringTable table = Filled();
    table.gv = 0;
    EXPECT_EQ(table.Text(66), "Английский");
    table.gv = 1;
    EXPECT_EQ(table.Text(66), "English");
    // A language value the table has no row for reads English.
    table.gv = 7;
    EXPECT_EQ(table.Text(67), "Russian");
    EXPECT_EQ(table.Text(-1), "");
    EXPECT_EQ(table.Text(kTextIds), "");
    EXPECT_EQ(table.Text(499), "");
}

}  // namespace
}  // namespace texorel::texts
