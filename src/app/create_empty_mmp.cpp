#include "app/create_empty_mmp.h"

namespace texorel::app {

TCreateEmptyMMP::TCreateEmptyMMP(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("CreateEmptyMMP"));
    setWindowTitle(QStringLiteral("Texorel v.2.1"));
}

}  // namespace texorel::app
