/*
 * Adapts the shared name-entry dialog to directories through its text numbers and two overrides.
 */
#include "app/create_catalog.h"

#include <QLineEdit>

#include "app/trans_dialog.h"

namespace texorel::app {

TCreateCatalog::TCreateCatalog(const texts::StringTable& texts, QWidget* parent)
    : NameEntryDialog(texts, 76, 77, parent) {
    setObjectName(QStringLiteral("CreateCatalog"));
    setFixedSize(kClientWidth, kClientHeight);
}

void TCreateCatalog::Button1Click() {
    // Stored before done(), so the text is ready when the dialog closes.
    TransDialog1 = Edit1()->text().toStdString();
    done(kResultConfirmed);
}

void TCreateCatalog::ClearResult() {
    TransDialog1.clear();
}

}  // namespace texorel::app
