// The frame of the dialogs that ask for one name: a bold label Label1 above a one-line edit
// Edit1, the bold buttons Button1 (the default button, confirms) and Button2 (cancels). Each
// showing clears the edit, captions the window from the string table and puts the focus into
// the edit; Button2 and Esc anywhere in the window hide it with the cancel result.
#pragma once

#include <QDialog>

#include "texts/string_table.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace texorel::app {

class NameEntryDialog : public QDialog {
    Q_OBJECT

  public:
    QLabel* Label1() const { return label1_; }
    QLineEdit* Edit1() const { return edit1_; }
    QPushButton* Button1() const { return button1_; }
    QPushButton* Button2() const { return button2_; }

    // Esc and the window's close button: hidden with the cancel result.
    void reject() override;

  protected:
    // The ids of the captions of Label1 and Button1; Button2 is "Cancel" (id 78).
    NameEntryDialog(const texts::StringTable& texts, int labelId, int button1Id, QWidget* parent);

    const texts::StringTable& texts() const { return texts_; }
    // The confirmation: what Button1 and Enter in the edit do.
    virtual void Button1Click() = 0;
    // Clears the caller's result text before the dialog shows.
    virtual void ClearResult() = 0;

    void showEvent(QShowEvent* event) override;

  private:
    // The captions in the language of the moment.
    void Caption();

    const texts::StringTable& texts_;
    int labelId_;
    int button1Id_;
    QLabel* label1_ = nullptr;
    QLineEdit* edit1_ = nullptr;
    QPushButton* button1_ = nullptr;
    QPushButton* button2_ = nullptr;
};

}  // namespace texorel::app
