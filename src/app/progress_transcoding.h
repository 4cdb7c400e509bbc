// The progress window of a translation.
// It is created hidden at start-up and lives for the whole run; its controls and its behaviour
// come with the command that shows it.
#pragma once

#include <QDialog>

namespace texorel::app {

class TProgressTranscoding : public QDialog {
    Q_OBJECT

  public:
    explicit TProgressTranscoding(QWidget* parent = nullptr);
};

}  // namespace texorel::app
