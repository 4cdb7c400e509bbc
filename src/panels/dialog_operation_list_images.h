// The question before a direct copy, move or deletion of MMP images: how many images, where to,
// and the two choices (a full translation instead of the direct stream, replacing images that
// already exist). Created hidden at start-up and shown modally for each command.
#pragma once

#include <cstddef>
#include <string>

#include <QDialog>

#include "texts/string_table.h"
#include "translate/transfer.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace texorel::panels {

// The destination path the transfer question shows on its second line.
extern std::string TransDialog3;

class TDialogOperationListImages : public QDialog {
    Q_OBJECT

  public:
    // The modal results: confirmed with a translation, confirmed for the direct stream,
    // cancelled.
    static constexpr int mrCancel = 2;
    static constexpr int mrIgnore = 5;
    static constexpr int mrYes = 6;

    explicit TDialogOperationListImages(const texts::StringTable& texts, QWidget* parent = nullptr);

    // Sets the question for `count` images and the kind of the operation; copy and move show
    // the destination (TransDialog3 := target) and both choices, a deletion only the question.
    void Prepare(translate::TransferKind kind, std::size_t count, const std::string& target);

    void FormShow();
    void Button1Click();
    void Button2Click();
    void CheckBox1Click();

    QLabel* Label1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QLabel* Label2 = nullptr;

  protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // The close box and Esc cancel.
    void reject() override;

  private:
    const texts::StringTable& texts_;
};

}  // namespace texorel::panels
