// The ten windows of the program, created once at start-up in this order and kept until exit:
// the main window Form1 (its creation runs the start-up sequence) and nine hidden dialogs.
#pragma once

#include <memory>

namespace texorel::panels {
class TDialogOperationListImages;
class TDialogOTLI;
class TProgressTranscoding;
}  // namespace texorel::panels

namespace texorel::app {

class TForm1;
class TForm2;
class TCreateCatalog;
class TSettings;
class TCreateEmptyMMP;
class TAboutBox;
class TMarkMask;
using panels::TDialogOperationListImages;
using panels::TDialogOTLI;
using panels::TProgressTranscoding;

struct ProgramForms {
    ProgramForms();
    // The dialogs go first (last made, first released), the main window last.
    ~ProgramForms();
    ProgramForms(const ProgramForms&) = delete;
    ProgramForms& operator=(const ProgramForms&) = delete;

    std::unique_ptr<TForm1> Form1;
    std::unique_ptr<TForm2> Form2;
    std::unique_ptr<TCreateCatalog> CreateCatalog;
    std::unique_ptr<TSettings> Settings;
    std::unique_ptr<TCreateEmptyMMP> CreateEmptyMMP;
    std::unique_ptr<TDialogOperationListImages> DialogOperationListImages;
    std::unique_ptr<TAboutBox> AboutBox;
    std::unique_ptr<TDialogOTLI> DialogOTLI;
    std::unique_ptr<TProgressTranscoding> ProgressTranscoding;
    // Asks for the masks to mark or unmark rows by.
    std::unique_ptr<TMarkMask> MarkMask;

  private:
    // Hands the transfer and translation windows to both panels (false takes them back).
    void ConnectOperationWindows(bool connect);
};

}  // namespace texorel::app
