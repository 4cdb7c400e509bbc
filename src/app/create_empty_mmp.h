// The new-empty-MMP-file dialog.
// It is created hidden at start-up and lives for the whole run; its controls and its behaviour
// come with the command that shows it.
#pragma once

#include <QDialog>

namespace texorel::app {

class TCreateEmptyMMP : public QDialog {
    Q_OBJECT

  public:
    explicit TCreateEmptyMMP(QWidget* parent = nullptr);
};

}  // namespace texorel::app
