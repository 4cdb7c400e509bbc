#include "support/widget_app.h"

#include <QApplication>
#include <QCoreApplication>

namespace texorel::test {

QApplication& WidgetApp() {
    static int argc = 1;
    static char name[] = "texorel-test";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never deleted: Qt takes down its own global objects before function-local statics at
    // exit, and deleting the application after that crashes.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

void ProcessEvents() {
    WidgetApp();
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

}  // namespace texorel::test
