/*
 * Builds the main window and its dialogs, wires them together through raw pointers and undoes that
 * wiring before any window is destroyed. The main window comes first because its context supplies
 * the string table to several dialog constructors, and the settings dialog works on the window
 * itself. Construction and destruction share one routine that gives the operation windows to the
 * file panels or takes them back.
 */
#include "app/program_forms.h"

#include "app/about_box.h"
#include "app/create_catalog.h"
#include "app/create_empty_mmp.h"
#include "app/form1.h"
#include "app/form2.h"
#include "app/mark_mask_dialog.h"
#include "app/settings_dialog.h"
#include "panels/dialog_operation_list_images.h"
#include "panels/dialog_otli.h"
#include "panels/files_panel.h"
#include "panels/progress_transcoding.h"
#include "settings/app_settings.h"

namespace texorel::app {

// Members are initialised in the order the header declares them, not the order written here. Form1
// must stay declared first, since later initialisers dereference it.
ProgramForms::ProgramForms()
    : Form1(std::make_unique<TForm1>()),
      Form2(std::make_unique<TForm2>(Form1->context().texts)),
      CreateCatalog(std::make_unique<TCreateCatalog>(Form1->context().texts)),
      Settings(std::make_unique<TSettings>(*Form1)),
      CreateEmptyMMP(std::make_unique<TCreateEmptyMMP>(Form1->context().texts)),
      DialogOperationListImages(
          std::make_unique<TDialogOperationListImages>(Form1->context().texts)),
      AboutBox(std::make_unique<TAboutBox>()),
      DialogOTLI(std::make_unique<TDialogOTLI>(Form1->context().texts)),
      ProgressTranscoding(std::make_unique<TProgressTranscoding>()),
      MarkMask(std::make_unique<TMarkMask>(Form1->context().texts)) {
    Form1->SetDialogs(Form2.get(), Settings.get(), AboutBox.get());
    Form1->SetNameDialogs(CreateCatalog.get(), CreateEmptyMMP.get());
    Form1->SetMarkMaskDialog(MarkMask.get());
    ConnectOperationWindows(true);
}

// The panels get non-owning pointers and callbacks that capture raw pointers, so they must be
// cleared while both the panels and the operation windows still exist.
void ProgramForms::ConnectOperationWindows(bool connect) {
    TForm1* form1 = Form1.get();
    TProgressTranscoding* progress = ProgressTranscoding.get();
    for (panels::FilesPanel* panel : {form1->FP1(), form1->FP2()}) {
        if (!panel) continue;
        if (!connect) {
            panel->SetOperationWindows({});
            panel->SetProgressShowing(nullptr);
            panel->SetTargetBitsChosen(nullptr);
            continue;
        }
        panel->SetOperationWindows(
            {DialogOperationListImages.get(), DialogOTLI.get(), ProgressTranscoding.get()});
        // The panels refuse commands and mouse moves while a translation shows its progress.
        panel->SetProgressShowing([progress] { return progress->InUse(); });
        // The coding confirmed for a translation is written at once and checked in the menu.
        panel->SetTargetBitsChosen([form1](std::int32_t bits) {
            // 24 and 32 have their own menu items; every other value ends at N81Click.
            settings::WriteTargetBits(form1->settingsIni(), bits);
            if (bits == 24)
                form1->N241Click();
            else if (bits == 32)
                form1->N321Click();
            else
                form1->N81Click();
        });
    }
}

ProgramForms::~ProgramForms() {
    // The main window lets go of the dialogs before they go.
    if (Form1) {
        Form1->SetDialogs(nullptr, nullptr, nullptr);
        Form1->SetNameDialogs(nullptr, nullptr);
        Form1->SetMarkMaskDialog(nullptr);
        ConnectOperationWindows(false);
    }
    // This reverses the declaration order, so Form1 and its context outlive each dialog built from
    // them.
    MarkMask.reset();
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
