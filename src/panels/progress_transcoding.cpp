/*
 * Builds a fixed-size frameless window and turns the button, Esc and closing into one request, Tag
 * = 1, which the run has to read. Nothing here sets Tag back to 0. StepAside and ComeBack work as
 * a pair through aside_, which keeps InUse true while the window is hidden for a box.
 */
#include "panels/progress_transcoding.h"

#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "panels/operation_texts.h"

namespace texorel::panels {

TProgressTranscoding::TProgressTranscoding(QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("ProgressTranscoding"));
    setWindowTitle(QStringLiteral("Texorel v.2.1"));
    setFixedSize(554, 121);
    setWindowOpacity(220.0 / 255.0);
    setModal(false);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(40, 8, 433, 16);
    Label1->setFont(BoldFont(font()));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(40, 48, 433, 17);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setTextVisible(false);
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(488, 48, 60, 16);
    Button1 = new QPushButton(this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(128, 80, 265, 25);
    Label3 = new QLabel(this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setGeometry(40, 24, 433, 16);

    connect(Button1, &QPushButton::clicked, this, &TProgressTranscoding::Button1Click);
}

void TProgressTranscoding::Button1Click() {
    Tag = 1;
}

void TProgressTranscoding::StepAside() {
    // A window that is not showing leaves aside_ alone, so a later ComeBack cannot bring up a
    // window the run has already hidden.
    if (!isVisible()) return;
    aside_ = true;
    hide();
}

void TProgressTranscoding::ComeBack() {
    if (!aside_) return;
    aside_ = false;
    show();
    raise();
}

void TProgressTranscoding::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        Tag = 1;
        return;
    }
    QDialog::keyPressEvent(event);
}

// QDialog's closeEvent calls reject, and the base version would hide the window; leaving it out
// keeps the window up until the run ends.
void TProgressTranscoding::reject() {
    // Closing the window asks for cancelling; the run hides the window when it stops.
    Tag = 1;
}

}  // namespace texorel::panels
