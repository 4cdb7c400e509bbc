#include "app/settings_dialog.h"

namespace texorel::app {

TSettings::TSettings(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Settings"));
    setWindowTitle(QStringLiteral("Texorel v.2.1 : Programm settings"));
}

}  // namespace texorel::app
