// A save dialog in the program's own terms: the folder it shows is written as the panels write
// it ("C:\Tex\", not the native folder that drive stands for), its labels are in the current
// language, and the file chosen comes back as a program path.
#pragma once

#include <string>

#include <QString>

class QFileDialog;

namespace texorel::texts {
struct StringTable;
}

namespace texorel::panels {

// Makes the dialog (given its title and filter, not yet shown) a save dialog of the toolkit's
// own kind, so that it looks and behaves the same on every desktop: it starts in the native
// folder of startDirectory (a program path), shows its folders in program form, asks nothing
// before an existing file is replaced, and has its labels in the language of the texts.
void PrepareSaveDialog(QFileDialog& dialog, const std::string& startDirectory,
                       const texts::StringTable& texts);

// The file the dialog's answer names, as a program path where a drive holds it and as the
// native path otherwise. A name typed in the program's form ("C:\Tex\list") is taken as that
// program path rather than as a file name with backslashes in the folder shown.
std::string ChosenProgramPath(const QString& nativeChosen);

}  // namespace texorel::panels
