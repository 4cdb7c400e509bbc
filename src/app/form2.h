// The drive chooser, shown when a drive holds no medium.
// It is created hidden at start-up and lives for the whole run; its controls and its behaviour
// come with the command that shows it.
#pragma once

#include <QDialog>

namespace texorel::app {

class TForm2 : public QDialog {
    Q_OBJECT

  public:
    explicit TForm2(QWidget* parent = nullptr);
};

}  // namespace texorel::app
