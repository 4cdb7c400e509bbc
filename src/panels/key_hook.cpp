// The application-wide key hook of a panel: every key press and release that reaches the window of
// the panels goes through the panel's HandleAppMessage before any widget of it sees it.
#include <QApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include "panels/files_panel.h"

namespace texorel::panels {
namespace {

// The top-level widget shown in the window, or null for a window without widgets.
QWidget* WidgetOf(const QWindow* window) {
    const QWidgetList tops = QApplication::topLevelWidgets();
    for (QWidget* top : tops)
        if (top->windowHandle() == window) return top;
    return nullptr;
}

// A key with Alt held (Alt itself included) is a system key: menus and the window manager take
// it, the hooks do not look at it.
bool SystemKey(const QKeyEvent& key) {
    return key.key() == Qt::Key_Alt || key.key() == Qt::Key_AltGr ||
           (key.modifiers() & Qt::AltModifier);
}

class KeyHook : public QObject {
  public:
    explicit KeyHook(FilesPanel* panel) : QObject(panel), panel_(panel) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        // A key reaches its window first and only then the widget with the focus: looking at
        // the window alone sees each press once, and consuming it there keeps it from every
        // widget.
        if ((type != QEvent::KeyPress && type != QEvent::KeyRelease) || !watched->isWindowType())
            return false;
        // The panels' keys act in the window of the panels only. Every other window of the
        // program (a dialog, a message box, a menu or list popup) keeps all its keys, Tab
        // among them, for its own controls.
        const QWidget* half = panel_->controls().half;
        const QWidget* top = WidgetOf(static_cast<QWindow*>(watched));
        if (!half || !top || top != half->window()) return false;
        // The menu bar holds the focus while Alt alone has put it into its keyboard mode: the
        // keys then walk its menus, once, and do not act on the panels as well.
        if (qobject_cast<const QMenuBar*>(top->focusWidget())) return false;
        const auto& key = static_cast<const QKeyEvent&>(*event);
        if (SystemKey(key)) return false;

        PanelContext& context = panel_->context();
        // A hook that ran before this one cancelled the dispatch of this key.
        if (context.cancelledKeyEvent == event && context.cancelledKeyBy > panel_->panelIndex())
            return false;
        context.cancelledKeyEvent = nullptr;
        context.cancelledKeyBy = -1;

        FilesPanel::AppMessage message;
        message.kind = type == QEvent::KeyPress ? FilesPanel::AppMessage::Kind::KeyDown
                                                : FilesPanel::AppMessage::Kind::KeyUp;
        message.key = key.key();
        message.repeatCount = key.count();
        // The modifiers as this event carries them, never as earlier presses and releases left
        // them: a menu, a dialog or another program may have taken a release.
        const Qt::KeyboardModifiers modifiers = key.modifiers();
        message.shiftDown = modifiers.testFlag(Qt::ShiftModifier);
        message.ctrlDown = modifiers.testFlag(Qt::ControlModifier);
        message.altDown = modifiers.testFlag(Qt::AltModifier);
        message.nativeScanCode = key.nativeScanCode();
        message.keypad = modifiers.testFlag(Qt::KeypadModifier);
        bool handled = false;
        const QPointer<FilesPanel> alive(panel_);
        const bool cancel = panel_->HandleAppMessage(message, handled);
        if (!alive) return handled;
        if (cancel && !handled) {
            context.cancelledKeyEvent = event;
            context.cancelledKeyBy = panel_->panelIndex();
        }
        return handled;
    }

  private:
    FilesPanel* panel_;
};

}  // namespace

void FilesPanel::InstallKeyHook() {
    // Filters installed later run first, so the panel made last hooks in first.
    QCoreApplication* application = QCoreApplication::instance();
    if (application) application->installEventFilter(new KeyHook(this));
}

}  // namespace texorel::panels
