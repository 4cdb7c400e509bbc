#include "app/form2.h"

namespace texorel::app {

TForm2::TForm2(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Texorel v.2.1"));
}

}  // namespace texorel::app
