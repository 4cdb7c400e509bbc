// The language of the main window and the handlers of the main menu that act on the panels and
// the settings in memory.
#include <QAction>
#include <QActionGroup>
#include <QMenu>

#include "app/about_box.h"
#include "app/create_catalog.h"
#include "app/create_empty_mmp.h"
#include "app/form1.h"
#include "app/form2.h"
#include "app/help_files.h"
#include "app/help_window.h"
#include "app/mark_mask_dialog.h"
#include "app/settings_dialog.h"
#include "app/trans_dialog.h"
#include "panels/files_panel.h"
#include "panels/quick_view.h"
#include "panels/viewer_window.h"
#include "settings/app_settings.h"

namespace texorel::app {

// The constructor runs this between BuildMainMenu and FormCreate: the actions have to exist by
// then, and the callbacks put into context_ here are in place before FormCreate builds the panels
// on that same context.
void TForm1::ConnectMenu() {
    const auto on = [this](QAction* action, void (TForm1::*handler)()) {
        connect(action, &QAction::triggered, this, handler);
    };
    on(menu_.N6, &TForm1::N6Click);
    on(menu_.N7, &TForm1::N7Click);
    on(menu_.N81, &TForm1::N81Click);
    on(menu_.N241, &TForm1::N241Click);
    on(menu_.N321, &TForm1::N321Click);
    on(menu_.F122, &TForm1::F122Click);
    on(menu_.N20, &TForm1::N20Click);
    on(menu_.CTRLA1, &TForm1::CTRLA1Click);
    on(menu_.F111, &TForm1::F111Click);
    on(menu_.F121, &TForm1::F121Click);
    on(menu_.CTRLU1, &TForm1::CTRLU1Click);
    on(menu_.CTRLF31, &TForm1::CTRLF31Click);
    on(menu_.CTRLF41, &TForm1::CTRLF41Click);
    on(menu_.F31, &TForm1::F31Click);
    on(menu_.CTRLQ1, &TForm1::CTRLQ1Click);
    on(menu_.N17, &TForm1::N17Click);
    on(menu_.N4, &TForm1::N4Click);
    on(menu_.N19, &TForm1::N19Click);
    on(menu_.N27, &TForm1::N27Click);
    on(menu_.Alpha1, &TForm1::Alpha1Click);
    on(menu_.N13, &TForm1::N13Click);
    on(menu_.N14, &TForm1::N14Click);
    on(menu_.MMP2, &TForm1::MMP2Click);
    on(menu_.N16, &TForm1::N16Click);
    on(menu_.N8, &TForm1::N8Click);
    on(menu_.N18, &TForm1::N18Click);
    on(menu_.N9, &TForm1::N9Click);
    on(menu_.F61, &TForm1::F61Click);
    on(menu_.F81, &TForm1::F81Click);
    on(menu_.SHIFTF8SHIFTDEL1, &TForm1::SHIFTF8SHIFTDEL1Click);
    on(menu_.N10, &TForm1::N10Click);
    on(menu_.Alpha2, &TForm1::Alpha2Click);
    on(menu_.SelectMask1, &TForm1::SelectMask1Click);
    on(menu_.UnselectMask1, &TForm1::UnselectMask1Click);
    on(menu_.InvertMarks1, &TForm1::InvertMarks1Click);
    context_.helpFilePath = [](int language) { return HelpFilePath(language); };
    // The help window is made on the first call, with the main window as its parent, and reused
    // afterwards. ApplyLanguage can therefore meet a null helpForm_.
    context_.showHelp = [this](const std::string& page) {
        if (!helpForm_) helpForm_ = new THelpForm(this);
        helpForm_->ShowPage(page, context_.texts);
    };
    context_.showViewer = [this](panels::FilesPanel& panel) {
        if (!viewer_) viewer_ = new panels::ViewerWindow(context_, this);
        viewer_->Open(panel);
    };
    context_.toggleQuickView = [this](panels::FilesPanel& panel) {
        if (!quickView_) quickView_ = new panels::QuickView(context_, this);
        quickView_->Toggle(panel);
    };
    // Panels report a filter change here, so the mark follows whichever way the change was made.
    // setChecked emits toggled but not triggered, so moving the mark does not run F122Click or
    // N20Click again.
    context_.fileFilterChanged = [this](bool showAll) {
        (showAll ? menu_.N20 : menu_.F122)->setChecked(true);
    };
}

// Uses both panels without a null check, so it may run only once they exist; FormCreate calls it
// as its last step. The language has to be stored in the table beforehand, since the file entry,
// the captions and the headers are all taken from there.
void TForm1::ApplyLanguage() {
    const texts::StringTable& table = context_.texts;
    // The language reaches the file at once, so a killed run keeps it.
    settings::WriteLanguage(*settingsIni_, table.gv);
    // The window's caption, the check mark of the language, the menu captions.
    setWindowTitle(QString::fromStdString(table.Text(30)));
    (table.gv == texts::kLanguageRussian ? menu_.N7 : menu_.N6)->setChecked(true);
    ApplyMenuCaptions(menu_, table);
    // The column headers, left panel first.
    for (panels::FilesPanel* panel : panels_)
        for (int column = 0; column < 5; ++column)
            panel->SetColumnCaption(column, QString::fromStdString(table.Text(84 + column)));
    // The status lines are drawn again in the new language.
    panels_[0]->Refresh(0);
    panels_[1]->Refresh(0);
    // An open help window turns to the page of the new language.
    if (helpForm_ && helpForm_->isVisible()) {
        // An empty path means there is no page to show for this language; the window then keeps
        // the page it has.
        const std::string page = HelpFilePath(table.gv);
        if (!page.empty()) helpForm_->ShowPage(page, table);
    }
}

// Brings the check mark into line with TargetBits, both at start-up and after a menu choice. 24,
// for example, marks N241, while 16 finds no item and goes on to clear the marks.
void TForm1::CheckTargetBits() {
    QAction* item = nullptr;
    switch (context_.settings.TargetBits) {
        case 8:
            item = menu_.N81;
            break;
        case 24:
            item = menu_.N241;
            break;
        case 32:
            item = menu_.N321;
            break;
        default:
            break;
    }
    if (item) {
        item->setChecked(true);
        return;
    }
    // Any other value checks none of the three.
    const bool exclusive = menu_.targetBitsGroup->isExclusive();
    // The group's exclusive rule is lifted while no item is to stay checked, then its former mode
    // is put back, so that a later choice again clears the other marks.
    menu_.targetBitsGroup->setExclusive(false);
    for (QAction* action : menu_.targetBitsGroup->actions())
        action->setChecked(false);
    menu_.targetBitsGroup->setExclusive(exclusive);
}

// The value is stored first because CheckTargetBits reads it from the settings. It stays in memory
// here and reaches the settings file with the others in FormDestroy.
void TForm1::SetTargetBits(std::int32_t bits) {
    context_.settings.TargetBits = bits;
    CheckTargetBits();
}

// The table's language must change before ApplyLanguage, which writes that value to the file and
// draws the texts from it.
void TForm1::N6Click() {
    context_.texts.gv = texts::kLanguageEnglish;
    ApplyLanguage();
    menu_.N6->setChecked(true);
}

void TForm1::N7Click() {
    context_.texts.gv = texts::kLanguageRussian;
    ApplyLanguage();
    menu_.N7->setChecked(true);
}

void TForm1::N81Click() {
    SetTargetBits(8);
}
void TForm1::N241Click() {
    SetTargetBits(24);
}
void TForm1::N321Click() {
    SetTargetBits(32);
}

// The panel tells fileFilterChanged, which moves the check mark.
void TForm1::F122Click() {
    Current().ShowFiles(false);
}
void TForm1::N20Click() {
    Current().ShowFiles(true);
}

void TForm1::CTRLA1Click() {
    Current().SelectAllFilesAndImages();
}
void TForm1::F111Click() {
    Current().SelectAllObjects();
}
void TForm1::F121Click() {
    Current().UnselectAll();
}
void TForm1::CTRLU1Click() {
    Current().SwapPaths();
}

// The flag is raised before the call so that it already stands while the panel handles the sort
// column. Column 0 is the one ApplyLanguage heads with text 84; column 1, used by CTRLF41Click,
// has text 85.
void TForm1::CTRLF31Click() {
    context_.forceRelist = true;
    Current().SetSortColumn(0);
}

void TForm1::CTRLF41Click() {
    context_.forceRelist = true;
    Current().SetSortColumn(1);
}

// A panel without rows has nothing to view, so the viewer is not even created for it. The callback
// needs no null check, as ConnectMenu has set it before a menu command can arrive.
void TForm1::F31Click() {
    if (!Current().rows().empty()) context_.showViewer(Current());
}

void TForm1::CTRLQ1Click() {
    context_.toggleQuickView(Current());
}

// Goes through closeEvent, so the cache and settings are saved by FormDestroy before Closed is
// emitted.
void TForm1::N17Click() {
    close();
}

// The panel gives up its focus even when no settings dialog has been handed over. The dialog is
// opened with show, not exec, so the call returns at once; raise and activateWindow bring forward
// one that is already open behind other windows.
void TForm1::N4Click() {
    Current().Unfocus();
    if (!settingsDialog_) return;
    settingsDialog_->show();
    settingsDialog_->raise();
    settingsDialog_->activateWindow();
}

void TForm1::N19Click() {
    if (!aboutBox_) return;
    aboutBox_->show();
    aboutBox_->raise();
    aboutBox_->activateWindow();
}

void TForm1::N27Click() {
    Current().ExportTextureList();
}
void TForm1::Alpha1Click() {
    Current().AssignAlphaMasks();
}
void TForm1::N13Click() {
    Current().ClearSelectedAlphaMasks();
}
void TForm1::N14Click() {
    Current().ClearAllAlphaMasks();
}

void TForm1::MMP2Click() {
    Current().NewEmptyMmp();
}
void TForm1::N16Click() {
    Current().NewDirectory();
}
void TForm1::N8Click() {
    Current().StartNotepad();
}
void TForm1::N18Click() {
    Current().OpenHelp();
}

void TForm1::N9Click() {
    Current().RunOperation(panels::FilesPanel::OP_COPY);
}
void TForm1::F61Click() {
    Current().RunOperation(panels::FilesPanel::OP_MOVE);
}
// The flag lives in the shared context and keeps its last value. Both delete commands therefore
// set it before RunOperation; without that, F81Click after SHIFTF8SHIFTDEL1Click would still run
// with the recycle bin turned off.
void TForm1::F81Click() {
    context_.useRecycleBin = true;
    Current().RunOperation(panels::FilesPanel::OP_DELETE);
}
void TForm1::SHIFTF8SHIFTDEL1Click() {
    context_.useRecycleBin = false;
    Current().RunOperation(panels::FilesPanel::OP_DELETE);
}
void TForm1::N10Click() {
    Current().RunOperation(panels::FilesPanel::OP_TRANSLATE);
}
void TForm1::Alpha2Click() {
    Current().RunOperation(panels::FilesPanel::OP_EXTRACT_ALPHA);
}

void TForm1::SelectMask1Click() {
    Current().AskMarkByMask(true);
}
void TForm1::UnselectMask1Click() {
    Current().AskMarkByMask(false);
}
void TForm1::InvertMarks1Click() {
    Current().InvertMarks();
}

// The callback holds the bare pointer, so the dialog must outlive it or be taken back with null
// first. Null empties the callback rather than leaving one that would call a missing dialog.
void TForm1::SetMarkMaskDialog(TMarkMask* markMask) {
    if (markMask)
        context_.askMarkMask = [markMask](bool mark) { return markMask->Ask(mark); };
    else
        context_.askMarkMask = nullptr;
}

void TForm1::SetNameDialogs(TCreateCatalog* createCatalog, TCreateEmptyMMP* createEmptyMmp) {
    // Each dialog hands its name over in its global text, empty when it was cancelled.
    if (createCatalog)
        context_.askDirectoryName = [createCatalog] {
            // Cleared before the dialog opens, so that a cancelled run cannot return the name of
            // an earlier one. The return hands over a copy, which a later clear does not touch.
            TransDialog1.clear();
            createCatalog->exec();
            return TransDialog1;
        };
    else
        context_.askDirectoryName = nullptr;
    if (createEmptyMmp)
        context_.askMmpName = [createEmptyMmp] {
            // Same order as for directories. The name comes back with its extension settled:
            // entering "a" returns "a.mmp", cancelling returns an empty text.
            TransDialog2.clear();
            createEmptyMmp->exec();
            return TransDialog2;
        };
    else
        context_.askMmpName = nullptr;
}

// The callback looks up form2_ when it is called, not when it is made. Its result is what TForm2
// passes to done: the code of an upper-case drive letter, such as 67 for "C", or kResultCancel.
void TForm1::SetDialogs(TForm2* form2, TSettings* settingsDialog, TAboutBox* aboutBox) {
    form2_ = form2;
    settingsDialog_ = settingsDialog;
    aboutBox_ = aboutBox;
    // The drive bar asks for another drive through the drive chooser.
    if (form2_)
        context_.chooseDrive = [this] { return form2_ ? form2_->exec() : kResultCancel; };
    else
        context_.chooseDrive = nullptr;
}

}  // namespace texorel::app
