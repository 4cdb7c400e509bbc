// The question before a translation: what will be done and where to, the target coding (packing
// only) and alpha extraction. Created hidden at start-up and shown modally for each run.
#pragma once

#include <cstdint>
#include <string>

#include <QDialog>

#include "texts/string_table.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace texorel::panels {

class TDialogOTLI : public QDialog {
    Q_OBJECT

  public:
    // The modal results: confirmed, cancelled.
    static constexpr int mrCancel = 2;
    static constexpr int mrIgnore = 5;

    explicit TDialogOTLI(const texts::StringTable& texts, QWidget* parent = nullptr);

    // Sets the texts for a run into `target`: packing (into an MMP file) enables the coding
    // choice, unpacking disables it; the coding of `targetBits` is checked (8, 24 or 32).
    void Prepare(bool packing, const std::string& target, bool extractAlpha,
                 std::int32_t targetBits);
    // The checked coding: 8, 24 or 32.
    std::int32_t CheckedBits() const;

    void FormShow();
    void Button1Click();
    void Button2Click();

    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QRadioButton* RadioButton3 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;

  protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

  private:
    const texts::StringTable& texts_;
};

}  // namespace texorel::panels
