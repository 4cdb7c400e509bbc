/*
 * Builds a bare dialog with an object name and fixed title.
 */
#include "app/dialog_otli.h"

namespace texorel::app {

TDialogOTLI::TDialogOTLI(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("DialogOTLI"));
    setWindowTitle(QStringLiteral("Texorel v.2.1"));
}

}  // namespace texorel::app
