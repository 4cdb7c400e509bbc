// The settings dialog Settings, shown without waiting by the menu item N4 and kept on top of the
// other windows. It is created hidden at start-up and lives for the whole run. Each showing
// captions it in the language of the moment, places it where it was last hidden and sets its
// controls from the settings; OK and Apply take the controls into the settings, write them to
// the settings file and list both panels again; Cancel and Esc hide it without applying. Every
// hiding writes its position to the settings file.
#pragma once

#include <QDialog>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace texorel::settings {
struct SettingsDialogValues;
}

namespace texorel::app {

class TForm1;

class TSettings : public QDialog {
    Q_OBJECT

  public:
    static constexpr int kClientWidth = 649;
    static constexpr int kClientHeight = 409;

    // The dialog works on the main window's settings, texts, settings file and menu.
    explicit TSettings(TForm1& form, QWidget* parent = nullptr);

    QGroupBox* GroupBox1 = nullptr;
    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QCheckBox* CheckBox3 = nullptr;
    QCheckBox* CheckBox4 = nullptr;
    QFrame* Panel2 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QRadioButton* RadioButton5 = nullptr;
    QRadioButton* RadioButton6 = nullptr;
    QRadioButton* RadioButton7 = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QRadioButton* RadioButton3 = nullptr;
    QRadioButton* RadioButton4 = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    QCheckBox* CheckBox5 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* Edit1 = nullptr;      // the most pixels an image may have to be decoded
    QPushButton* Button1 = nullptr;  // OK
    QPushButton* Button2 = nullptr;  // Cancel
    QPushButton* Button3 = nullptr;  // Apply

    void Button1Click();
    void Button2Click();
    void Button3Click();

    // Every way of hiding the dialog ends here: its position goes to the settings file.
    void done(int result) override;
    // Esc and the window's close button: hidden without applying.
    void reject() override;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void BuildControls();
    void Caption();
    void FillControls();
    settings::SettingsDialogValues ReadControls() const;
    // ApplySettingsDialog and the menu's check mark.
    void Apply();
    // Both panels listed again from the file system, then the main window repainted.
    void Relist();

    TForm1& form_;
};

}  // namespace texorel::app
