#include "app/program_forms.h"

#include "app/about_box.h"
#include "app/create_catalog.h"
#include "app/create_empty_mmp.h"
#include "app/dialog_operation_list_images.h"
#include "app/dialog_otli.h"
#include "app/form1.h"
#include "app/form2.h"
#include "app/progress_transcoding.h"
#include "app/settings_dialog.h"

namespace texorel::app {

ProgramForms::ProgramForms()
    : Form1(std::make_unique<TForm1>()),
      Form2(std::make_unique<TForm2>(Form1->context().texts)),
      CreateCatalog(std::make_unique<TCreateCatalog>(Form1->context().texts)),
      Settings(std::make_unique<TSettings>(*Form1)),
      CreateEmptyMMP(std::make_unique<TCreateEmptyMMP>(Form1->context().texts)),
      DialogOperationListImages(std::make_unique<TDialogOperationListImages>()),
      AboutBox(std::make_unique<TAboutBox>()),
      DialogOTLI(std::make_unique<TDialogOTLI>()),
      ProgressTranscoding(std::make_unique<TProgressTranscoding>()) {
    Form1->SetDialogs(Form2.get(), Settings.get(), AboutBox.get());
}

ProgramForms::~ProgramForms() {
    // The main window lets go of the dialogs before they go.
    if (Form1) Form1->SetDialogs(nullptr, nullptr, nullptr);
    ProgressTranscoding.reset();
    DialogOTLI.reset();
    AboutBox.reset();
    DialogOperationListImages.reset();
    CreateEmptyMMP.reset();
    Settings.reset();
    CreateCatalog.reset();
    Form2.reset();
    Form1.reset();
}

}  // namespace texorel::app
