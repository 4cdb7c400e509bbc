// The progress window of a translation: the count line, the bar with its percentage, the count of
// renamed images and the Cancel button. Shown without being modal and above the other windows;
// Tag is the cancel flag (0 while running, 1 once cancelling was asked for).
#pragma once

#include <QDialog>

#include "texts/string_table.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace texorel::panels {

class TProgressTranscoding : public QDialog {
    Q_OBJECT

  public:
    explicit TProgressTranscoding(QWidget* parent = nullptr);

    void Button1Click();

    // The window stays on top of the others: while the run asks a question or reports a problem
    // it steps aside, so that the box is in front and can be read and answered.
    void StepAside();
    void ComeBack();
    // The window shows, or has stepped aside for a box: a run is going on and commands wait.
    bool InUse() const { return isVisible() || aside_; }

    QLabel* Label1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QLabel* Label2 = nullptr;
    QPushButton* Button1 = nullptr;
    QLabel* Label3 = nullptr;
    int Tag = 0;

  protected:
    // Esc asks for cancelling; it does not close the window.
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

  private:
    bool aside_ = false;
};

}  // namespace texorel::panels
