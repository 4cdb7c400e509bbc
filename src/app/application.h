// The application object of the window program. An exception that escapes an event handler is
// shown in a message box and the event loop goes on, instead of ending the program.
#pragma once

#include <QApplication>
#include <QIcon>

namespace texorel::app {

class TexorelApplication : public QApplication {
  public:
    TexorelApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

// The program's icon (the one installed for the desktop entry).
QIcon ProgramIcon();

// The exception message box: the program's title as caption, the message (or a generic text
// when it is empty), an OK button. Needs the application object.
void ShowExceptionMessage(const QString& message);

// The text of the exception being handled: what() of a standard exception, "" otherwise.
QString CurrentExceptionText();

}  // namespace texorel::app
