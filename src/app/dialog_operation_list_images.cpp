/*
 * Builds a bare dialog whose title is fixed and does not come from the string table.
 */
#include "app/dialog_operation_list_images.h"

namespace texorel::app {

TDialogOperationListImages::TDialogOperationListImages(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("DialogOperationListImages"));
    setWindowTitle(QStringLiteral("Texorel v.2.1"));
}

}  // namespace texorel::app
