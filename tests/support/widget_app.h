// The one application object of a widget test program, made on first use. Without a chosen
// platform the tests run offscreen, so no display is needed.
#pragma once

#include <Qt>

class QApplication;
class QWidget;

namespace texorel::test {

QApplication& WidgetApp();

// Runs the events that are waiting (timers due now, posted events) a few times over.
void ProcessEvents();

// Key events as the window system delivers them: to the window of `widget` first, which passes
// them on to its focus widget. Chord presses the modifier keys of `modifiers` (Ctrl, then Shift,
// then Alt), presses and releases `key`, and releases the modifiers again; `repeatCount` is the
// count of the press.
void KeyDown(QWidget& widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
             int repeatCount = 1);
void KeyUp(QWidget& widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void Chord(QWidget& widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
           int repeatCount = 1);

}  // namespace texorel::test
