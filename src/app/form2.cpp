/*
 * Lets the user pick a drive and returns the choice as the dialog's result: the code of the
 * upper-case drive letter, or kResultCancel. Captions and drives are read again on each showing,
 * so a changed language or a newly attached drive is picked up although the dialog object is
 * reused.
 */
#include "app/form2.h"

#include <cctype>
#include <string>

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "app/dialog_frame.h"
#include "app/trans_dialog.h"
#include "platform/drive_space.h"

namespace texorel::app {
namespace {

// The fraction that setWindowOpacity expects, about 0.86.
constexpr double kOpacity = 220.0 / 255.0;

}  // namespace

TForm2::TForm2(const texts::StringTable& texts, QWidget* parent) : QDialog(parent), texts_(texts) {
    setObjectName(QStringLiteral("Form2"));
    SetUpToolWindow(*this);
    setWindowOpacity(kOpacity);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    MakeBold(*Label1, 10);
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    MakeBold(*Label2, 10);
    DriveComboBox1 = new QComboBox(this);
    DriveComboBox1->setObjectName(QStringLiteral("DriveComboBox1"));
    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    QFont serif(QStringLiteral("Times New Roman"));
    serif.setStyleHint(QFont::Serif);
    serif.setPointSize(12);
    serif.setBold(true);
    Button1->setFont(serif);
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("Cancel"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    MakeBold(*Button2, 12);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(DriveComboBox1, 1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* column = new QVBoxLayout(this);
    column->addWidget(Label1);
    column->addWidget(Label2);
    column->addStretch(1);
    column->addLayout(buttons);
    setFixedSize(kClientWidth, kClientHeight);

    connect(Button1, &QPushButton::clicked, this, &TForm2::Button1Click);
    connect(Button2, &QPushButton::clicked, this, [this] { done(kResultCancel); });
    Caption();
}

void TForm2::Caption() {
    setWindowTitle(TextOf(texts_, 30));
    Label1->setText(TextOf(texts_, 70));
    Label2->setText(TextOf(texts_, 71));
}

// Refills the box but keeps the earlier choice if that drive still exists. The text is saved
// before clear, which would lose it, and matches because the roots are stored in upper case. If
// the drive is gone, findText gives -1 and the box stays on its first entry.
void TForm2::ListDrives() {
    const QString previous = DriveComboBox1->currentText();
    DriveComboBox1->clear();
    for (const std::string& root : platform::LogicalDrives())
        DriveComboBox1->addItem(QString::fromStdString(root).toUpper());
    const int kept = DriveComboBox1->findText(previous);
    if (kept >= 0) DriveComboBox1->setCurrentIndex(kept);
    // Without any drive there is nothing to choose: only Cancel remains.
    Button1->setEnabled(DriveComboBox1->count() > 0);
}

void TForm2::showEvent(QShowEvent* event) {
    Caption();
    ListDrives();
    QDialog::showEvent(event);
    Button1->setFocus(Qt::OtherFocusReason);
}

// "C:/" gives 67, the code of "C". An empty box or a text that does not start with a letter counts
// as cancelling. The unsigned char matters because isalpha is undefined for negative values.
void TForm2::Button1Click() {
    const std::string root = DriveComboBox1->currentText().toStdString();
    const unsigned char letter = root.empty() ? 0 : static_cast<unsigned char>(root[0]);
    if (!std::isalpha(letter)) {
        done(kResultCancel);
        return;
    }
    done(std::toupper(letter));
}

// Escape and the close button of the title bar arrive here. QDialog's own version would end with
// QDialog::Rejected instead of the result that callers compare with.
void TForm2::reject() {
    done(kResultCancel);
}

}  // namespace texorel::app
