/*
 * Keeps the interface texts in Russian and English and looks them up by number. FillStringTable
 * copies the constant pairs into masstringc, one row for each language, with the id as the index
 * within the row. Text picks the row from gv on each call, so a change of language takes effect at
 * the next look-up and needs no refill. A table has to be filled before Text can return these
 * words from it.
 */
#include "texts/string_table.h"

#include <string_view>

namespace texorel::texts {
namespace {

// One text in both languages under one id. Each language carries its own blanks, so an edit to one
// side changes the spacing in that language alone: "The image is too large: " (254) and " pixels,
// the limit is " (255) leave room for a size such as 300 x 200 between them. The order of the
// members matters, because the rows of kTexts are filled by position: with the two strings swapped
// the program would still compile, but show the wrong language.
struct TextPair {
    // The index of the text within a language row, so it must be at least 0 and below kTextIds;
    // the highest one in use is 332. Numbers may be skipped: 82 and 137 have no pair, and their
    // strings stay empty. The code does not need the pairs sorted, as filling goes by id and not
    // by position. A repeated id would compile, and the later pair would win.
    int id;
    // A view of a string literal, which lives as long as the program, so the pair owns nothing and
    // the whole array can be constexpr.
    std::string_view russian;
    // Shown whenever gv is not kLanguageRussian. An empty string here would then show nothing,
    // since a look-up does not try the other language.
    std::string_view english;
};

// Every text the interface shows, quoted exactly: messages are joined from these pieces, so the
// blanks at their ends are part of them. Id 171 is a file-dialog filter: description, bar, mask.
constexpr TextPair kTexts[] = {
    {14, "Файл ", "The file "},
    {30, "Texorel v.2.1", "Texorel v.2.1"},
    {41, "ОШИБКА ! ", "ERROR ! "},
    {43, " существует", " does exist"},
    {51, "Заменить файл", "Overwrite file"},
    {61, "Файл", "File"},
    {62, "Команды", "Commands"},
    {63, "Конфигурация", "Configuration"},
    {64, "Настройки...", "Settings..."},
    {65, "Язык", "Language"},
    {66, "Английский", "English"},
    {67, "Русский", "Russian"},
    {70, "В устройстве отсутствует носитель информации!", "Drive not found!"},
    {71, "Выберите другое устройство...", "Please choose another..."},
    {72, "На диске ", "On the device "},
    {73, " из ", " of "},
    {74, " Кбайт ", " Kbytes "},
    {75, "свободно", "free"},
    {76, "Создание нового каталога:", "New directory:"},
    {77, "Создать каталог", "Make directory"},
    {78, "Отмена", "Cancel"},
    {79, "Каталог ", "Directory "},
    {80, " не может быть создан", " not created"},
    {81, "В операции создания каталога нельзя указывать имя уже существующего каталога !",
     "In operation of creation of the directory it is impossible to specify a name already of "
     "existing directory !"},
    {83, "Texorel v.2.1 : Настройки программы", "Texorel v.2.1 : Programm settings"},
    {84, "Имя", "Name"},
    {85, "Тип", "Type"},
    {86, "Размер", "Size"},
    {87, "A", "A"},
    {88, "Маска-Alpha", "Mask-Alpha"},
    {89, " из ", " of "},
    {90, " в ", " in "},
    {91, "файла", "files"},
    {92, "файлов", "files"},
    {93, "отмечено", "selected"},
    {94, "изображение", "image"},
    {95, "изображений", "images"},
    {96, "Изображение ", "The image "},
    {97, "Заменить изображение", "Overwrite image"},
    {98, "Создание нового пустого MMP-файла", "New empty MMP-file"},
    {99, "Создать пустой MMP-файл", "Make empty MMP-file"},
    {100, "Вы должны ввести имя MMP-файла !", "You should enter a name of a file MMP !"},
    {101, "Ошибка распаковки изображения ", "Error unpacking image "},
    {102, "Невозможно получить доступ к исходному файлу !", "File access denied !"},
    {103, "Отображение файлов", "File display"},
    {104, "Показывать все файлы", "Show all files"},
    {105, "Показывать только файлы изображений, которые поддерживаются текущей версией программы",
     "Show only Texorel support files"},
    {106, "Показывать значение ширины и высоты рисунков", "Show width and height of pictures"},
    {107, "Выделять цветом файлы с несколькими изображениями и MMP-файлы",
     "Color mark for MMP-files and multi-pictures files"},
    {108, "Показывать размеры файлов", "Show size (bytes) files"},
    {109, "Показывать иконки файлов", "Show icons"},
    {110,
     "Тип нумерации кадра при отображении имен изображений файлов с несколькими изображениями "
     "(*.gif;*.tiff;...)",
     "Type of numbering in multi-pictures GDI+ files (gif, tiff, etc.)"},
    {111, "(не влияет на отображение имен изображений MMP-файла)", "(not case MMP-files)"},
    {112, "FrameDimensionTime", "FrameDimensionTime"},
    {113, "FrameDimensionResolution", "FrameDimensionResolution"},
    {114, "FrameDimensionPage", "FrameDimensionPage"},
    {115, "Тип операции при действии \"перетащи и отпусти\"", "Type of operation \"Drag & drop\""},
    {116, "Копирование", "Copy files (images)"},
    {117, "Перемещение", "Moving files (images)(copy and delete)"},
    {118, "Опции трансляции изображений", "Options translation images"},
    {119, "Учитывать подкаталоги при упаковке изображений", "Case subdirectories"},
    {120, "Создать", "Create"},
    {121, "Пустой файл \"*.MMP\" (CTRL-N)", "Empty file \"*.MMP\" (CTRL-N)"},
    {122, "Новый каталог (F7)", "New directory (F7)"},
    {123, "Выход (ALT-F4)", "Exit program (ALT-F4)"},
    {124, "Копирование объектов (F5)", "Copy objects (F5)"},
    {125, "Перемещение объектов  (F6)", "Move objects  (F6)"},
    {126, "Перемещение файлов в корзину (F8, DEL)", "Move files in to the recycle bin (F8, DEL)"},
    {127, "Трансляция изображений (CTRL - F5)", "Translation images (CTRL - F5)"},
    {128, "Извлечение изображений растра Alpha-канала (CTRL - M)",
     "Extract images raster Alpha-channel (CTRL - M)"},
    {129, "Присвоение значений имен объектов растровых Alpha-масок (CTRL - R)",
     "Assignment values names of objects raster's of Alpha-masks (CTRL - R)"},
    {130, "Очистка значений имен Alpha-масок выделенных объектов (CTRL - W)",
     "Clear values names Alpha-masks selected objects (CTRL - W)"},
    {131, "Очистка общего списка имен Alpha-масок (CTRL - E)",
     "Clearing all list of names Alpha-masks (CTRL - E)"},
    {132, "Блокнот (CTRL - T)", "Notepad (CTRL - T)"},
    {133, "Режим транскодирования изображений", "Target of transcoding images"},
    {134, "Выполнить прямопотоковое копирование ", "Direct stream copy "},
    {135, "изображений ", "images "},
    {136, "Режим полной обработки (транскодирование)", "Target transcoding images"},
    {138, "ДА", "OK"},
    {139, "Отмена", "Cancel"},
    {140, "Выполнить прямопотоковое перемещение ", "Direct stream move "},
    {141, "Вы действительно хотите удалить ", "You really want to remove "},
    {142, " из этого MMP-файла ?", " from this MMP-file ?"},
    {143, "Заменять существующие изображения", "Replace images if exists"},
    {144, "изображения ", "images "},
    {145, "8 бит на пиксел (Palette)", "8 bits per pixel (Palette)"},
    {146, "24 бита на пиксел (True Color)", "24 bits per pixel  (True Color)"},
    {147, "32 бита на пиксел (True Color Alpha)", "32 bits per pixel (True Color Alpha)"},
    {148, "Упаковать выбранные изображения в ", "Packing selected images to "},
    {149, "Распаковать выбранные изображения в", "Unpacking selected images to "},
    {150, "Режим транскодирования изображений", "Target of transcoding images"},
    {151, "Транскодировать и извлечь Alpha-маски изображений",
     "Transcoding and unpack Alpha-mask images"},
    {152, "изображений упаковано", "images is packed"},
    {153, "изображений распаковано", "images is unpacked"},
    {154, "Отмена трансляции", "Cancel translation"},
    {155, " изображений переименовано", " images renamed"},
    {157, "Выбрать все файлы и изображения (CTRL-A)", "Select all files and images (CTRL-A)"},
    {158, "Выбрать все объекты (F11)", "Select all objects (F11)"},
    {159, "Снять выделение со всех объектов (F12)", "Unselect all objects (F12)"},
    {160, "Поменять панели местами (CTRL-U)", "Swap panels (CTRL-U)"},
    {161, "Сортировка объектов по имени (CTRL-F3)", "Sorting objects on name (CTRL-F3)"},
    {162, "Сортировка объектов по типу (CTRL-F4)", "Sorting objects on type (CTRL-F4)"},
    {163, "Показывать объекты трансляции (F12)", "Showing objects of translation"},
    {164, "Показывать все объекты (F11)", "Showing all objects"},
    {165, "Удаление объектов (SHIFT-F8, SHIFT-DEL)", "Delete objects (SHIFT-F8, SHIFT-DEL)"},
    {166, "Помощь...", "Help..."},
    {167, "О программе Texorel 2.1(tm)...", "About Texorel 2.1(tm)..."},
    {168, "Экспортировать список текстур...", "Export textures list..."},
    {169, "Ни один объект не выделен", "No objects selected"},
    {170, "Экспорт списка текстур в \"*.DAT\"...", "Export textures list to \"*.DAT\"..."},
    {171, "Файл с именами текстур|*.DAT", "File with names of the textures|*.DAT"},
    {177, "Вы действительно хотите переместить выбранные объекты в корзину ?",
     "Do you really want move the selected objects to the recycle bin ?"},
    {178, "Копировать выбранные файлы (каталоги) в ", "Copy selected files(directories) to "},
    {179, "Переместить выбранные файлы (каталоги) в ", "Move selected files(directories) to "},
    {180, "Удалить выбранные файлы (каталоги) не помещая их в корзину ?",
     "Do you really want delete the selected files(directories) ?"},
    {210, "Этих объектов больше нет там, где они были показаны, и они пропущены:",
     "These objects no longer exist where they were listed and were left out:"},
    {211, "… и ещё: ", "… and more: "},
    {212,
     "Texorel: слежение за изменениями недоступно (исчерпан системный предел inotify?); "
     "изменения, сделанные вне программы, сами по себе в панелях не появятся: папка читается "
     "заново, когда в неё входят или сортируют (Ctrl-F3, Ctrl-F4).",
     "Texorel: no change watch can be had (the system's inotify limit used up?); changes made "
     "outside the program will not show in the panels by themselves: a folder is read again "
     "when it is entered or sorted (Ctrl-F3, Ctrl-F4)."},
    {220, "Операция отменена. Не обработаны:", "The operation was cancelled. Not done:"},
    {240, "Отказано в доступе", "Permission denied"},
    {241, "Нет такого файла или каталога", "No such file or directory"},
    {242, "На устройстве не осталось свободного места", "No space left on device"},
    {243, "Файловая система доступна только для чтения", "Read-only file system"},
    {244, "Файл заблокирован другой программой", "The file is locked by another program"},
    {245, "Это каталог", "Is a directory"},
    {246, "Не является каталогом", "Not a directory"},
    {247, "Слишком длинное имя файла", "File name too long"},
    {248, "Ошибка ввода/вывода", "Input/output error"},
    {249, "Превышена дисковая квота", "Disk quota exceeded"},
    {250, "Каталог не пуст", "Directory not empty"},
    {251, "Файл существует", "File exists"},
    {252, "Системная ошибка ", "System error "},
    {253, "Это не правильный MMP-файл: он повреждён или имеет другой формат",
     "Not a well-formed MMP file: it is damaged or of another format"},
    {254, "Изображение слишком велико: ", "The image is too large: "},
    {255, " пикселей, допустимо не более ", " pixels, the limit is "},
    {256, "Файл не удаётся открыть или прочитать", "The file cannot be opened or read"},
    {257, "Применить", "Apply"},
    {258, ": нет такого диска", ": no such drive"},
    {259, ": не найден", ": not found"},
    {260, ": источник и цель совпадают", ": the source and the target are the same"},
    {261, ": на этом месте объект другого вида, он мешает объекту ",
     ": an object of another kind is in the way of "},
    {262, ": это не файл, не каталог и не ссылка; его нельзя скопировать",
     ": not a file, a directory or a link; it cannot be copied"},
    {263, ": не скопирован в ", ": not copied to "},
    {264, ": не перемещён в ", ": not moved to "},
    {265, ": не удалён", ": not deleted"},
    {266, ": не перемещён в корзину", ": not moved to the trash"},
    {267, ": не создан", ": not created"},
    {268, " осталось в исходном файле: в целевом файле уже есть ",
     " stayed in the source file: the destination already holds "},
    {269, "Чтобы заменять такие изображения, отметьте ", "To replace such images, tick "},
    {270, " не может быть открыт: ", " cannot be opened: "},
    {271, "В файле нет изображения с таким номером", "The file has no image of that number"},
    {280, "Справка Texorel", "Texorel help"},
    {281, "Открыть в браузере", "Open in browser"},
    {282, "Закрыть", "Close"},
    {283,
     "Страница справки Help_Texorel.htm не найдена. Она должна лежать в каталоге help рядом с "
     "программой или в share/texorel/help.",
     "The help page Help_Texorel_eng.htm was not found. It belongs in the folder help beside the "
     "program or in share/texorel/help."},
    {284, "Не удалось открыть страницу справки в браузере: ",
     "The help page could not be opened in a browser: "},
    {285, "Папка:", "Look in:"},
    {286, "Имя файла:", "File name:"},
    {287, "Тип файла:", "Files of type:"},
    {288, "Сохранить", "Save"},
    {289, "Содержание", "Contents"},
    {290, "Выделить по маске... (Num +)", "Select by mask... (Num +)"},
    {291, "Снять выделение по маске... (Num -)", "Unselect by mask... (Num -)"},
    {292, "Обратить выделение (Num *)", "Invert selection (Num *)"},
    {293, "Выделить по маске (*.png; wall*; каталоги: *\\):",
     "Select by mask (*.png; wall*; folders: *\\):"},
    {294, "Снять выделение по маске (*.png; wall*; каталоги: *\\):",
     "Unselect by mask (*.png; wall*; folders: *\\):"},
    {295, "OK", "OK"},
    {300, "Это не обычный файл, а канал, сокет или устройство",
     "Not a regular file: a FIFO, socket or device"},
    {301, "Слишком много уровней символических ссылок (ссылки образуют петлю)",
     "Too many levels of symbolic links (the links form a loop)"},
    {330, "Наибольшее изображение, пикселей:", "Largest image, pixels:"},
    {331,
     " пикселей (предел задаётся в настройках программы: \"Наибольшее изображение, пикселей\")",
     " pixels (raise it in the program settings: \"Largest image, pixels\")"},
    {332,
     "Изображения с большим числом пикселей (ширина x высота) не декодируются; пиксель занимает "
     "в памяти 4 байта",
     "Images of more pixels (width x height) are not decoded; a pixel takes 4 bytes of memory"},
};

}  // namespace

// Gives the text of an id in the current language without copying it. The reference points into
// this table, so it must be used or copied while the table lives, and a later FillStringTable
// rewrites the string behind it. After a change of gv a reference taken earlier still shows the
// old language; a new call is needed to read the other row. With gv equal to kLanguageRussian, id
// 78 gives "Отмена"; with another value it gives "Cancel".
const std::string& StringTable::Text(int id) const {
    // Static because a reference to it is returned: an ordinary local would be gone before the
    // caller reads it. It is made once, at the first call, and serves all tables.
    static const std::string kNone;
    // This test has to come before the casts below, where -1 would turn into a huge index.
    // kTextIds itself is already outside; the last valid id is one less. An id in range but
    // without a pair passes the test and yields the empty string of its slot, so a caller cannot
    // tell the two cases apart.
    if (id < 0 || id >= kTextIds) return kNone;
    // Only row 0 is Russian; any other language value reads the English row.
    const int row = gv == kLanguageRussian ? kLanguageRussian : kLanguageEnglish;
    // Both indexes are settled by now: row is one of the two language constants whatever gv holds,
    // and id has passed the range test.
    return masstringc[static_cast<std::size_t>(row)][static_cast<std::size_t>(id)];
}

// Brings the table to exactly what kTexts holds, by emptying all slots and then writing the pairs.
// A second call gives the same result, and a text put into a slot in some other way is lost. gv is
// not touched, so the chosen language outlasts a refill.
void FillStringTable(StringTable& table) {
    // Taken by reference: a copy of the row would be cleared and thrown away, and the table would
    // keep its old texts.
    for (auto& row : table.masstringc) {
        // This also reaches the ids that kTexts skips, such as 156. The second loop does not visit
        // them, so an old text would stay there. The range is the one Text accepts, and each row
        // needs at least kTextIds strings for it.
        for (int id = 0; id < kTextIds; ++id)
            row[static_cast<std::size_t>(id)].clear();
    }
    // Both languages are written in one pass, so that no id gets one without the other. The loop
    // has to follow the clearing, which would otherwise wipe out the texts just written.
    for (const TextPair& text : kTexts) {
        // No range test is made here; the two writes stay inside their rows only as long as the
        // ids in kTexts stay within 0 and kTextIds - 1. A new pair with id 340, for example, needs
        // kTextIds to be at least 341.
        const auto id = static_cast<std::size_t>(text.id);
        // The assignment copies the characters into the table's own string, blanks at the ends
        // included. For id 90 this row gets " в " and the other one " in ".
        table.masstringc[kLanguageRussian][id] = text.russian;
        // Text reads this same row constant for its fallback, so changing it in one place alone
        // would send look-ups to the wrong row.
        table.masstringc[kLanguageEnglish][id] = text.english;
    }
}

}  // namespace texorel::texts
