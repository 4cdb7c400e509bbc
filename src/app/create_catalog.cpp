#include "app/create_catalog.h"

namespace texorel::app {

TCreateCatalog::TCreateCatalog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("CreateCatalog"));
    setWindowTitle(QStringLiteral("Texorel v.2.1"));
}

}  // namespace texorel::app
