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
      Form2(std::make_unique<TForm2>()),
      CreateCatalog(std::make_unique<TCreateCatalog>()),
      Settings(std::make_unique<TSettings>()),
      CreateEmptyMMP(std::make_unique<TCreateEmptyMMP>()),
      DialogOperationListImages(std::make_unique<TDialogOperationListImages>()),
      AboutBox(std::make_unique<TAboutBox>()),
      DialogOTLI(std::make_unique<TDialogOTLI>()),
      ProgressTranscoding(std::make_unique<TProgressTranscoding>()) {}

ProgramForms::~ProgramForms() {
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
