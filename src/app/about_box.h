// The About box.
// It is created hidden at start-up and lives for the whole run; its controls and its behaviour
// come with the command that shows it.
#pragma once

#include <QDialog>

namespace texorel::app {

class TAboutBox : public QDialog {
    Q_OBJECT

  public:
    explicit TAboutBox(QWidget* parent = nullptr);
};

}  // namespace texorel::app
