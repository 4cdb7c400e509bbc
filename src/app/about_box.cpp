/*
 * Builds the whole About box in its constructor; the only later action is the OK button's. The
 * labels sit in a grid inside the sunken panel, and an outer column places that panel above the
 * button row. Qt's parent links own every widget, so nothing here is deleted by hand.
 */
#include "app/about_box.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/application.h"
#include "app/dialog_frame.h"
#include "app/trans_dialog.h"

namespace texorel::app {
namespace {

// Wrapping lets a long text run over several lines within the dialog's fixed width.
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(true);
    return label;
}

}  // namespace

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("About"));

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::StyledPanel);
    Panel1->setFrameShadow(QFrame::Sunken);
    ProgramIcon = MakeLabel(Panel1, "ProgramIcon", QString());
    ProgramIcon->setFixedSize(65, 57);
    // QIcon::pixmap may return a picture smaller than asked for, so the label stretches it to its
    // own size.
    ProgramIcon->setScaledContents(true);
    // The app:: qualifier is needed: inside the class, the plain name means the label member.
    ProgramIcon->setPixmap(app::ProgramIcon().pixmap(65, 57));
    ProductName = MakeLabel(Panel1, "ProductName", QStringLiteral("Texorel"));
    MakeBold(*ProductName, 12);
    Version = MakeLabel(Panel1, "Version", QStringLiteral("Version 2.1(tm)"));
    Comments = MakeLabel(Panel1, "Comments",
                         QStringLiteral("Two file panels for MMP texture containers: pack "
                                        "images into MMP files and unpack them to BMP."));
    Copyright = MakeLabel(Panel1, "Copyright", QStringLiteral("Made by the Texorel developers"));
    Contact = MakeLabel(Panel1, "Contact", QStringLiteral("Questions: see Help... in the ? menu"));

    auto* grid = new QGridLayout(Panel1);
    // The icon spans rows 0 and 1, beside the name and version; the later texts span both columns.
    grid->addWidget(ProgramIcon, 0, 0, 2, 1, Qt::AlignTop);
    grid->addWidget(ProductName, 0, 1);
    grid->addWidget(Version, 1, 1);
    grid->addWidget(Comments, 2, 0, 1, 2);
    grid->addWidget(Copyright, 3, 0, 1, 2);
    grid->addWidget(Contact, 4, 0, 1, 2);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKButton);
    buttons->addStretch(1);
    auto* column = new QVBoxLayout(this);
    column->addWidget(Panel1, 1);
    column->addLayout(buttons);
    setFixedSize(kClientWidth, kClientHeight);

    // done() hides the dialog without destroying it, so it can be shown again.
    connect(OKButton, &QPushButton::clicked, this, [this] { done(kResultOk); });
}

}  // namespace texorel::app
