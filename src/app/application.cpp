#include "app/application.h"

#include <exception>
#include <new>

#include <QIcon>
#include <QMessageBox>

#include "app/resource_icon_style.h"

// The resources live in a static library, whose initialiser the linker may leave out; the macro
// must be used outside any namespace.
static void RegisterResources() {
    Q_INIT_RESOURCE(texorel);
}

namespace texorel::app {

TexorelApplication::TexorelApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // Before any widget: the menu bar and the rows ask the style for its pictures.
    InstallResourceIconStyle();
    setWindowIcon(ProgramIcon());
    setDesktopFileName(QStringLiteral("texorel"));
}

QIcon ProgramIcon() {
    RegisterResources();
    return QIcon(QStringLiteral(":/texorel.svg"));
}

bool TexorelApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowExceptionMessage(CurrentExceptionText());
        return false;
    }
}

QString CurrentExceptionText() {
    try {
        throw;
    } catch (const std::bad_alloc&) {
        return QStringLiteral("Out of memory.");
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QString();
    }
}

void ShowExceptionMessage(const QString& message) {
    const QString text =
        message.isEmpty() ? QStringLiteral("An unexpected error occurred.") : message;
    QMessageBox::critical(nullptr, QStringLiteral("Texorel v.2.1"), text, QMessageBox::Ok);
}

}  // namespace texorel::app
