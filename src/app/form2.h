// The drive chooser Form2, shown modally by the drive bar when the drive the user clicked holds
// no medium. It is created hidden at start-up and lives for the whole run. Each showing lists
// the drives of the drive map afresh. OK ends it with the chosen drive's letter as its character
// code ('C' for C:\); Cancel and Esc end it with kResultCancel. The letters never collide with
// that result.
#pragma once

#include <QDialog>

#include "texts/string_table.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace texorel::app {

class TForm2 : public QDialog {
    Q_OBJECT

  public:
    static constexpr int kClientWidth = 414;
    static constexpr int kClientHeight = 148;

    explicit TForm2(const texts::StringTable& texts, QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QComboBox* DriveComboBox1 = nullptr;
    QPushButton* Button1 = nullptr;  // OK
    QPushButton* Button2 = nullptr;  // Cancel

    void Button1Click();
    // Esc and the window's close button: the cancel result.
    void reject() override;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    // The captions in the language of the moment.
    void Caption();
    // The drives of the drive map, keeping the previous choice when it is still there.
    void ListDrives();

    const texts::StringTable& texts_;
};

}  // namespace texorel::app
