// The one application object of a widget test program, made on first use. Without a chosen
// platform the tests run offscreen, so no display is needed.
#pragma once

class QApplication;

namespace texorel::test {

QApplication& WidgetApp();

// Runs the events that are waiting (timers due now, posted events) a few times over.
void ProcessEvents();

}  // namespace texorel::test
