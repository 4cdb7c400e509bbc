/*
 * Asks the user to confirm a copy, move or deletion of images and reports the answer as a modal
 * result. Prepare must run before each showing: it sets the texts and decides which widgets are
 * visible, while FormShow, run by showEvent, clears both choices and fills in the destination. The
 * destination travels between the two through the global TransDialog3. Every way of cancelling
 * handled here ends in mrCancel.
 */
#include "panels/dialog_operation_list_images.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QPushButton>

#include "panels/operation_texts.h"

namespace texorel::panels {

// Prepare writes it for a copy or move and FormShow reads it, so a change made between the two is
// what the user sees.
std::string TransDialog3;

namespace {

// Ids of texts in the string table, not sizes or positions.
constexpr int kTitle = 30;
constexpr int kDirectCopy = 134;
constexpr int kDirectMove = 140;
constexpr int kReallyRemove = 141;
constexpr int kFromThisFile = 142;
constexpr int kTranslateChoice = 136;
constexpr int kReplaceChoice = 143;
constexpr int kOk = 138;
constexpr int kCancel = 139;

}  // namespace

// The table is kept by reference and read again in Prepare and FormShow, so it must outlive the
// dialog.
TDialogOperationListImages::TDialogOperationListImages(const texts::StringTable& texts,
                                                       QWidget* parent)
    : QDialog(parent, Qt::Tool), texts_(texts) {
    setObjectName(QStringLiteral("DialogOperationListImages"));
    setWindowTitle(QStringLiteral("Texorel v.2.1"));
    setFixedSize(578, 121);
    setWindowOpacity(220.0 / 255.0);
    setModal(true);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->move(32, 24);
    Label1->setFont(BoldFont(font()));
    Button1 = new QPushButton(this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(344, 80, 75, 25);
    // Enter confirms wherever the focus is; Esc and Cancel cancel.
    Button1->setDefault(true);
    Button2 = new QPushButton(this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(440, 80, 75, 25);
    CheckBox1 = new QCheckBox(this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setGeometry(32, 72, 297, 17);
    CheckBox2 = new QCheckBox(this);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    CheckBox2->setGeometry(32, 88, 305, 17);
    for (QCheckBox* box : {CheckBox1, CheckBox2}) {
        box->setFont(BoldFont(font()));
        QPalette palette = box->palette();
        palette.setColor(QPalette::WindowText, Qt::red);
        box->setPalette(palette);
    }
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->move(32, 48);
    Label2->setFont(BoldFont(font()));
    QPalette palette = Label2->palette();
    palette.setColor(QPalette::WindowText, palette.color(QPalette::Highlight));
    Label2->setPalette(palette);

    connect(Button1, &QPushButton::clicked, this, &TDialogOperationListImages::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TDialogOperationListImages::Button2Click);
    // The clicked signal comes from a user's click and not from setChecked, which is why FormShow
    // calls the handler itself.
    connect(CheckBox1, &QCheckBox::clicked, this, &TDialogOperationListImages::CheckBox1Click);
}

// Everything optional is hidden first, so a deletion asked after a copy does not keep the copy's
// destination and choices. The dialog itself is not shown here.
void TDialogOperationListImages::Prepare(translate::TransferKind kind, std::size_t count,
                                         const std::string& target) {
    Label1->hide();
    Label2->hide();
    CheckBox1->hide();
    CheckBox2->hide();
    const QString n = QString::number(count) + QStringLiteral(" ");
    const QString word = TableText(texts_, translate::CountWordTextId(count));
    if (kind == translate::TransferKind::Delete) {
        // For 3 images this is text 141, "3 ", the count word and text 142; the only space added
        // here follows the number.
        Label1->setText(TableText(texts_, kReallyRemove) + n + word +
                        TableText(texts_, kFromThisFile));
        Label1->show();
    } else {
        TransDialog3 = target;
        const int start = kind == translate::TransferKind::Move ? kDirectMove : kDirectCopy;
        Label1->setText(TableText(texts_, start) + n + word);
        CheckBox1->setText(TableText(texts_, kTranslateChoice));
        CheckBox2->setText(TableText(texts_, kReplaceChoice));
        Label1->show();
        Label2->show();
        CheckBox1->show();
        CheckBox2->show();
    }
    Label1->adjustSize();
    Button1->setText(TableText(texts_, kOk));
    Button2->setText(TableText(texts_, kCancel));
}

// Each showing starts with both boxes clear, so no choice carries over from the previous question.
// For a deletion, whose boxes are hidden, this also means that Button1 gives mrIgnore.
void TDialogOperationListImages::FormShow() {
    CheckBox1->setChecked(false);
    CheckBox2->setChecked(false);
    // Enables CheckBox2 again if the last showing ended with CheckBox1 ticked.
    CheckBox1Click();
    setWindowTitle(TableText(texts_, kTitle));
    Button1->setFocus();
    Label2->setText(QString::fromStdString(TransDialog3));
    Label2->adjustSize();
}

// The result tells only the state of CheckBox1; that of CheckBox2 has to be read from the box
// before the next showing clears it.
void TDialogOperationListImages::Button1Click() {
    done(CheckBox1->isChecked() ? mrYes : mrIgnore);
}

void TDialogOperationListImages::Button2Click() {
    done(mrCancel);
}

// The two choices exclude each other: ticking CheckBox1 clears and locks CheckBox2. Unticking
// unlocks it but does not bring back an earlier tick.
void TDialogOperationListImages::CheckBox1Click() {
    if (CheckBox1->isChecked()) {
        CheckBox2->setChecked(false);
        CheckBox2->setEnabled(false);
    } else {
        CheckBox2->setEnabled(true);
    }
}

void TDialogOperationListImages::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TDialogOperationListImages::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        done(mrCancel);
        return;
    }
    QDialog::keyPressEvent(event);
}

// QDialog's own reject would end with 0 (Rejected), which is none of this dialog's results; the
// close box arrives here as well.
void TDialogOperationListImages::reject() {
    done(mrCancel);
}

}  // namespace texorel::panels
