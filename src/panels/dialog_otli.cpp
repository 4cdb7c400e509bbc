/*
 * Asks the user to confirm a packing or unpacking run and holds the chosen coding and alpha
 * setting. Prepare loads the whole state before the dialog is shown; FormShow, run by showEvent,
 * touches only the title and the focus, so the prepared choices survive the showing. The modal
 * result says just confirmed or cancelled: the coding comes from CheckedBits and the alpha choice
 * from CheckBox1.
 */
#include "panels/dialog_otli.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>

#include "panels/operation_texts.h"

namespace texorel::panels {
namespace {

// Ids of texts in the string table; the title, OK and Cancel ids are the same as in the image list
// dialog.
constexpr int kTitle = 30;
constexpr int kOk = 138;
constexpr int kCancel = 139;
constexpr int kBits8 = 145;
constexpr int kBits24 = 146;
constexpr int kBits32 = 147;
constexpr int kPacking = 148;
constexpr int kUnpacking = 149;
constexpr int kCodingGroup = 150;
constexpr int kExtractAlpha = 151;

}  // namespace

// The table is kept by reference and read again later, so it must outlive the dialog.
TDialogOTLI::TDialogOTLI(const texts::StringTable& texts, QWidget* parent)
    : QDialog(parent, Qt::Tool), texts_(texts) {
    setObjectName(QStringLiteral("DialogOTLI"));
    setWindowTitle(QStringLiteral("Texorel v.2.1"));
    setFixedSize(567, 206);
    setWindowOpacity(220.0 / 255.0);
    setModal(true);

    Button1 = new QPushButton(this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(232, 168, 75, 25);
    // Enter confirms wherever the focus is; Esc and Cancel cancel.
    Button1->setDefault(true);
    Button2 = new QPushButton(this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(344, 168, 75, 25);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->move(40, 16);
    Label1->setFont(BoldFont(font()));
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->move(40, 32);
    Label2->setFont(BoldFont(font()));
    QPalette green = Label2->palette();
    green.setColor(QPalette::WindowText, QColor(0, 128, 0));
    Label2->setPalette(green);
    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(40, 56, 489, 73);
    // The radio buttons are children of the group box, which makes them one exclusive set and
    // their positions relative to it: x 8 inside the box at 40 is 48 in the dialog, in line with
    // CheckBox1 below.
    RadioButton1 = new QRadioButton(GroupBox1);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton1->setGeometry(8, 16, 425, 17);
    RadioButton2 = new QRadioButton(GroupBox1);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    RadioButton2->setGeometry(8, 32, 425, 17);
    RadioButton3 = new QRadioButton(GroupBox1);
    RadioButton3->setObjectName(QStringLiteral("RadioButton3"));
    RadioButton3->setGeometry(8, 48, 425, 17);
    CheckBox1 = new QCheckBox(this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setGeometry(48, 136, 481, 17);

    connect(Button1, &QPushButton::clicked, this, &TDialogOTLI::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TDialogOTLI::Button2Click);
}

// Overwrites every choice left from the previous run, so it has to be called before each showing
// and not after the user has answered.
void TDialogOTLI::Prepare(bool packing, const std::string& target, bool extractAlpha,
                          std::int32_t targetBits) {
    Label1->setText(TableText(texts_, packing ? kPacking : kUnpacking));
    Label1->adjustSize();
    Label2->setText(QString::fromStdString(target));
    Label2->adjustSize();
    // The casts give the list a single element type, without which the loop would not compile.
    // Disabled buttons still take their checked state below.
    for (QWidget* w : {static_cast<QWidget*>(GroupBox1), static_cast<QWidget*>(RadioButton1),
                       static_cast<QWidget*>(RadioButton2), static_cast<QWidget*>(RadioButton3)})
        w->setEnabled(packing);
    CheckBox1->setChecked(extractAlpha);
    GroupBox1->setTitle(TableText(texts_, kCodingGroup));
    RadioButton1->setText(TableText(texts_, kBits8));
    RadioButton2->setText(TableText(texts_, kBits24));
    RadioButton3->setText(TableText(texts_, kBits32));
    CheckBox1->setText(TableText(texts_, kExtractAlpha));
    Button1->setText(TableText(texts_, kOk));
    Button2->setText(TableText(texts_, kCancel));
    // A value other than 8, 24 or 32 checks none of the three.
    RadioButton1->setAutoExclusive(false);
    RadioButton2->setAutoExclusive(false);
    RadioButton3->setAutoExclusive(false);
    // With exclusivity on, Qt refuses to uncheck the button that is down. After a run with 24, a
    // targetBits of 16 would leave RadioButton2 checked; with it off all three clear, and
    // CheckedBits then answers 8.
    RadioButton1->setChecked(targetBits == 8);
    RadioButton2->setChecked(targetBits == 24);
    RadioButton3->setChecked(targetBits == 32);
    // Exclusivity comes back once the states are set, so that a user's click on one button raises
    // the others.
    RadioButton1->setAutoExclusive(true);
    RadioButton2->setAutoExclusive(true);
    RadioButton3->setAutoExclusive(true);
}

// Looks only at what is checked, not at whether the buttons are enabled, so it also answers after
// an unpacking run was prepared.
std::int32_t TDialogOTLI::CheckedBits() const {
    if (RadioButton2->isChecked()) return 24;
    if (RadioButton3->isChecked()) return 32;
    // 8 bits also when nothing is checked, the default coding.
    return 8;
}

void TDialogOTLI::FormShow() {
    setWindowTitle(TableText(texts_, kTitle));
    Button1->setFocus();
}

// The one confirming result, whatever the coding and alpha choices are.
void TDialogOTLI::Button1Click() {
    done(mrIgnore);
}

void TDialogOTLI::Button2Click() {
    done(mrCancel);
}

void TDialogOTLI::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

// Escape takes the same path as the Cancel button; other keys go to QDialog, which presses the
// default button on Enter.
void TDialogOTLI::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        Button2Click();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Replaces QDialog's result of 0 (Rejected) with mrCancel, so that the close box gives the same
// answer as Button2.
void TDialogOTLI::reject() {
    done(mrCancel);
}

}  // namespace texorel::panels
