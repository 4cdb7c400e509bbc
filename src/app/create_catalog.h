// The new-directory dialog CreateCatalog, shown modally by the new-directory command. It is
// created hidden at start-up and lives for the whole run. Confirming hands the entered text to
// TransDialog1 as it stands (an empty text means that nothing is to be made) with the result
// kResultConfirmed; cancelling leaves TransDialog1 empty with the result kResultCancel.
#pragma once

#include "app/name_entry_dialog.h"

namespace texorel::app {

class TCreateCatalog : public NameEntryDialog {
    Q_OBJECT

  public:
    static constexpr int kClientWidth = 407;
    static constexpr int kClientHeight = 106;

    explicit TCreateCatalog(const texts::StringTable& texts, QWidget* parent = nullptr);

  protected:
    void Button1Click() override;
    void ClearResult() override;
};

}  // namespace texorel::app
