// The reasons of failures in words of the current language.
#include "texts/reason_text.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace texorel::texts {
namespace {

// One table serves both languages: only `gv` changes between the two lookups of a case, so
// ErrnoText has to read it on every call.
TEST(ReasonText, CommonErrorsHaveTheirOwnWordsAndOthersTheirNumber) {
    StringTable table;
    FillStringTable(table);
    struct Case {
        int error;
        const char* russian;
        const char* english;
    };
    // EACCES and EPERM share their words. EMLINK stands for the codes without words of their own;
    // it is 31 on Linux, which is the number its text shows. kSpecialFileError is a code of the
    // platform layer that goes through the same lookup as the errno values.
    const Case cases[] = {
        {EACCES, "Отказано в доступе", "Permission denied"},
        {EPERM, "Отказано в доступе", "Permission denied"},
        {ENOSPC, "На устройстве не осталось свободного места", "No space left on device"},
        {EROFS, "Файловая система доступна только для чтения", "Read-only file system"},
        {EWOULDBLOCK, "Файл заблокирован другой программой",
         "The file is locked by another program"},
        {platform::kSpecialFileError, "Это не обычный файл, а канал, сокет или устройство",
         "Not a regular file: a FIFO, socket or device"},
        {ELOOP, "Слишком много уровней символических ссылок (ссылки образуют петлю)",
         "Too many levels of symbolic links (the links form a loop)"},
        {EMLINK, "Системная ошибка 31", "System error 31"},
    };
    for (const Case& c : cases) {
        table.gv = kLanguageRussian;
        EXPECT_EQ(ErrnoText(table, c.error), c.russian) << c.error;
        table.gv = kLanguageEnglish;
        EXPECT_EQ(ErrnoText(table, c.error), c.english) << c.error;
    }
    // No reason adds nothing to the message.
    EXPECT_EQ(WithReason(table, "The file x not created", {}), "The file x not created");
    // The table is still English from the last pass of the loop. The words for EROFS are the ones
    // ErrnoText gave above, now set off by a colon and a blank.
    EXPECT_EQ(WithReason(table, "The file x not created", platform::FailureReason::System(EROFS)),
              "The file x not created: Read-only file system");
}

}  // namespace
}  // namespace texorel::texts
