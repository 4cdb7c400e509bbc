// The settings dialog.
// It is created hidden at start-up and lives for the whole run; its controls and its behaviour
// come with the command that shows it.
#pragma once

#include <QDialog>

namespace texorel::app {

class TSettings : public QDialog {
    Q_OBJECT

  public:
    explicit TSettings(QWidget* parent = nullptr);
};

}  // namespace texorel::app
