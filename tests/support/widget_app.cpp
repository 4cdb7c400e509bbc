/*
 * Builds the single QApplication on demand and sends made-up key events to widgets. KeyDown and
 * KeyUp both end in SendKey, which hands the event to the top-level window and returns once it is
 * handled; Chord strings several such calls together. ProcessEvents is a separate step, for what
 * the handlers have posted or timed.
 */
#include "support/widget_app.h"

#include <array>
#include <utility>

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>

namespace texorel::test {

QApplication& WidgetApp() {
    // QApplication keeps references to these arguments, so they have to live as long as it does.
    static int argc = 1;
    static char name[] = "texorel-test";
    static char* argv[] = {name, nullptr};
    // Has to come before the constructor, which picks the platform; a value that is already set
    // wins.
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

namespace {

void SendKey(QWidget& widget, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers,
             int repeatCount) {
    QWidget* top = widget.window();
    if (!top->windowHandle()) top->winId();  // makes the native window the events go through
    QKeyEvent event(type, key, modifiers, QString(), false, static_cast<quint16>(repeatCount));
    QCoreApplication::sendEvent(top->windowHandle(), &event);
}

constexpr std::array<std::pair<Qt::KeyboardModifier, int>, 3> kModifierKeys{{
    {Qt::ControlModifier, Qt::Key_Control},
    {Qt::ShiftModifier, Qt::Key_Shift},
    {Qt::AltModifier, Qt::Key_Alt},
}};

}  // namespace

void KeyDown(QWidget& widget, int key, Qt::KeyboardModifiers modifiers, int repeatCount) {
    SendKey(widget, QEvent::KeyPress, key, modifiers, repeatCount);
}

void KeyUp(QWidget& widget, int key, Qt::KeyboardModifiers modifiers) {
    SendKey(widget, QEvent::KeyRelease, key, modifiers, 1);
}

void Chord(QWidget& widget, int key, Qt::KeyboardModifiers modifiers, int repeatCount) {
    // Ctrl+Shift+S goes out as Ctrl with no modifiers, Shift with Ctrl, S with both, then Shift
    // released with Ctrl and Ctrl released with none: the event of a modifier key does not count
    // the key itself.
    Qt::KeyboardModifiers held;
    for (const auto& [flag, code] : kModifierKeys) {
        if (!(modifiers & flag)) continue;
        KeyDown(widget, code, held);
        held |= flag;
    }
    KeyDown(widget, key, held, repeatCount);
    KeyUp(widget, key, held);
    for (auto it = kModifierKeys.rbegin(); it != kModifierKeys.rend(); ++it) {
        if (!(modifiers & it->first)) continue;
        held &= ~it->first;
        KeyUp(widget, it->second, held);
    }
}

}  // namespace texorel::test
