// The question before a translation: target coding and alpha extraction.
// It is created hidden at start-up and lives for the whole run; its controls and its behaviour
// come with the command that shows it.
#pragma once

#include <QDialog>

namespace texorel::app {

class TDialogOTLI : public QDialog {
    Q_OBJECT

  public:
    explicit TDialogOTLI(QWidget* parent = nullptr);
};

}  // namespace texorel::app
