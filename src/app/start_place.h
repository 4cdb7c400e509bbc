// "texorel PATH": the program started with a file or folder (a file manager's double click on an
// MMP file, or "Open with") opens the left panel inside that MMP file or folder.
#pragma once

#include <string>

#include <QString>
#include <QStringList>

namespace texorel::texts {
struct StringTable;
}

namespace texorel::app {

class TForm1;

// The first argument that is neither an option (program_options.h) nor the value of one; after
// "--" every argument counts.
// Empty when there is none.
QString StartArgumentOf(const QStringList& arguments);

struct StartPlace {
    // The program path the left panel opens at: a folder ending in "\", or a container ending
    // in "::"; empty when the argument names nothing a panel can show.
    std::string path;
    // For a file that is shown in its folder: its name, for the cursor to go to.
    std::string fileName;
    // Why the argument was not opened as asked (in the language of the texts); empty when it
    // was.
    std::string message;
};

// Where a native path (relative ones from the current folder) opens: a folder as itself, an MMP
// file or an image of several frames inside it, any other file (or an MMP file that cannot be
// read) in its folder. A path that does not exist or that no drive holds opens nothing.
StartPlace StartPlaceOf(const QString& nativePath, std::int32_t frameDimension,
                        const texts::StringTable& texts);

// Opens the left panel at the place of the arguments' start argument and makes it the current
// panel; without one nothing changes. A message goes to standard error, and the panels keep the
// places of the settings file when nothing could be opened.
void OpenStartPlace(TForm1& form, const QStringList& arguments);

}  // namespace texorel::app
