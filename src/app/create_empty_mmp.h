// The new-empty-MMP-file dialog CreateEmptyMMP, shown modally by the new-empty-MMP command. It
// is created hidden at start-up and lives for the whole run. Confirming an empty edit shows a
// message and keeps the dialog open; otherwise TransDialog2 receives the entered name, with
// ".mmp" appended unless its extension already is ".MMP" in any letter case, and the result is
// kResultConfirmed. Cancelling leaves TransDialog2 empty with the result kResultCancel.
#pragma once

#include <string>

#include "app/name_entry_dialog.h"

namespace texorel::app {

// The name with ".mmp" appended unless the text from its last dot is ".MMP" in any letter case
// ("a." gives "a..mmp", "b.Mmp" stays).
std::string WithMmpExtension(std::string name);

class TCreateEmptyMMP : public NameEntryDialog {
    Q_OBJECT

  public:
    static constexpr int kClientWidth = 415;
    static constexpr int kClientHeight = 140;

    explicit TCreateEmptyMMP(const texts::StringTable& texts, QWidget* parent = nullptr);

  protected:
    void Button1Click() override;
    void ClearResult() override;
};

}  // namespace texorel::app
