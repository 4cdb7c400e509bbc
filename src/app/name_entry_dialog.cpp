/*
 * Builds the shared frame of the name dialogs and resets it at each showing. A derived class
 * supplies two caption ids and the confirming step; the frame does the layout, the cancelling and
 * the refresh. Showing runs in a fixed order: the derived result is cleared, then the entry, then
 * come the captions and the focus.
 */
#include "app/name_entry_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "app/dialog_frame.h"
#include "app/trans_dialog.h"

namespace texorel::app {
namespace {

constexpr int kTitleId = 30;
constexpr int kCancelId = 78;
constexpr int kEditWidth = 345;

}  // namespace

// The string table is kept by reference and read again at each showing, so it must outlive the
// dialog.
NameEntryDialog::NameEntryDialog(const texts::StringTable& texts, int labelId, int button1Id,
                                 QWidget* parent)
    : QDialog(parent), texts_(texts), labelId_(labelId), button1Id_(button1Id) {
    SetUpToolWindow(*this);

    label1_ = new QLabel(this);
    label1_->setObjectName(QStringLiteral("Label1"));
    MakeBold(*label1_);
    edit1_ = new QLineEdit(this);
    edit1_->setObjectName(QStringLiteral("Edit1"));
    edit1_->setFixedWidth(kEditWidth);
    button1_ = new QPushButton(this);
    button1_->setObjectName(QStringLiteral("Button1"));
    MakeBold(*button1_);
    // Enter in the edit presses the default button and so takes the same path as a click.
    button1_->setDefault(true);
    button2_ = new QPushButton(this);
    button2_->setObjectName(QStringLiteral("Button2"));
    MakeBold(*button2_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(button1_);
    buttons->addWidget(button2_);
    auto* column = new QVBoxLayout(this);
    column->addWidget(label1_);
    column->addWidget(edit1_, 0, Qt::AlignHCenter);
    column->addStretch(1);
    column->addLayout(buttons);

    // The virtual call is made at the click, when the derived object is complete.
    connect(button1_, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(button2_, &QPushButton::clicked, this, [this] { done(kResultCancel); });
    Caption();
}

void NameEntryDialog::Caption() {
    setWindowTitle(TextOf(texts_, kTitleId));
    label1_->setText(TextOf(texts_, labelId_));
    button1_->setText(CaptionOf(texts_, button1Id_));
    button2_->setText(CaptionOf(texts_, kCancelId));
}

void NameEntryDialog::reject() {
    done(kResultCancel);
}

void NameEntryDialog::showEvent(QShowEvent* event) {
    // The dialog lives for the whole run: each showing starts from an empty entry and takes its
    // captions in the language of the moment.
    ClearResult();
    edit1_->clear();
    Caption();
    QDialog::showEvent(event);
    // The dialog is reused, so the focus could otherwise still be on the button that closed it
    // last time.
    edit1_->setFocus(Qt::OtherFocusReason);
}

}  // namespace texorel::app
