// The question before a direct copy, move or deletion of MMP images.
// It is created hidden at start-up and lives for the whole run; its controls and its behaviour
// come with the command that shows it.
#pragma once

#include <QDialog>

namespace texorel::app {

class TDialogOperationListImages : public QDialog {
    Q_OBJECT

  public:
    explicit TDialogOperationListImages(QWidget* parent = nullptr);
};

}  // namespace texorel::app
