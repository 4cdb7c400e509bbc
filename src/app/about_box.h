// The About box AboutBox, shown without waiting by the menu item N19: the program's icon, its
// name and version, what it is for, and who made it. It is created hidden at start-up and
// lives for the whole run; OKButton hides it.
#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

namespace texorel::app {

class TAboutBox : public QDialog {
    Q_OBJECT

  public:
    static constexpr int kClientWidth = 298;
    static constexpr int kClientHeight = 213;

    explicit TAboutBox(QWidget* parent = nullptr);

    QFrame* Panel1 = nullptr;
    QLabel* ProgramIcon = nullptr;
    QLabel* ProductName = nullptr;
    QLabel* Version = nullptr;
    QLabel* Comments = nullptr;
    QLabel* Copyright = nullptr;
    QLabel* Contact = nullptr;
    QPushButton* OKButton = nullptr;
};

}  // namespace texorel::app
