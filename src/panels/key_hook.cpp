// The application-wide key hook of a panel: every key press and release that reaches a window of
// the program goes through the panel's HandleAppMessage before any widget sees it.
#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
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

// Message boxes, the standard file and progress dialogs and popups (menus, lists, tips) run
// their own loops, which the hooks do not see into: their keys are theirs.
bool OwnLoopWindow(const QWidget* top) {
    const Qt::WindowType type = top->windowType();
    if (type == Qt::Popup || type == Qt::ToolTip) return true;
    return qobject_cast<const QMessageBox*>(top) || qobject_cast<const QFileDialog*>(top) ||
           qobject_cast<const QProgressDialog*>(top) || qobject_cast<const QInputDialog*>(top) ||
           qobject_cast<const QColorDialog*>(top) || qobject_cast<const QFontDialog*>(top);
}

// A key with Alt held (Alt itself included) is a system key: menus and the window manager take
// it, the hooks do not look at it, so Alt never sticks after Alt-Tab to another program.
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
        if (type == QEvent::ApplicationDeactivate) {
            // The releases of keys held while the program loses the keyboard go elsewhere.
            PanelContext& context = panel_->context();
            context.shiftDown = context.ctrlDown = context.altDown = false;
            return false;
        }
        // A key reaches its window first and only then the widget with the focus: looking at
        // the window alone sees each press once, and consuming it there keeps it from every
        // widget.
        if ((type != QEvent::KeyPress && type != QEvent::KeyRelease) || !watched->isWindowType())
            return false;
        const QWidget* top = WidgetOf(static_cast<QWindow*>(watched));
        if (!top || OwnLoopWindow(top)) return false;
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
        message.keypad = key.modifiers().testFlag(Qt::KeypadModifier);
        bool handled = false;
        const QPointer<FilesPanel> alive(panel_);
        const bool cancel = panel_->HandleAppMessage(message, handled);
        if (!alive) return handled;
        if (cancel && !handled) {
            context.cancelledKeyEvent = event;
            context.cancelledKeyBy = panel_->panelIndex();
        }
        // The releases stay consumed in the panels' own window only: in a dialog a button
        // clicks on the release of Space.
        const QWidget* half = panel_->controls().half;
        if (handled && type == QEvent::KeyRelease && (!half || top != half->window())) return false;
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
