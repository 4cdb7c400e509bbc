// The new-directory dialog.
// It is created hidden at start-up and lives for the whole run; its controls and its behaviour
// come with the command that shows it.
#pragma once

#include <QDialog>

namespace texorel::app {

class TCreateCatalog : public QDialog {
    Q_OBJECT

  public:
    explicit TCreateCatalog(QWidget* parent = nullptr);
};

}  // namespace texorel::app
