// Answers a modal window from the event loop. A modal window's exec() holds the test's own code,
// so a watch started before the command that opens it acts on it once it shows.
#pragma once

#include <functional>

#include <QObject>

class QWidget;

namespace texorel::test {

// How long a watch waits for its window. A loaded machine may take many seconds to show a real
// file dialog (a cold font cache), so the watch waits long, but well inside a test's time limit.
inline constexpr int kModalPatienceMs = 90000;

// Hands the first modal window that `matches` accepts to `act`, which answers it. Should the
// window stay open after `act`, the test fails and the window is closed. Should no such window
// come within `patienceMs`, the test fails and from then on every modal window that is
// open or comes is closed, so a late window cannot hang the test. The watch ends with the test
// that started it.
void WhenModalShows(std::function<bool(QWidget&)> matches, std::function<void(QWidget&)> act,
                    const char* what, int patienceMs = kModalPatienceMs);

// The first modal window of type Window.
template <typename Window>
void WhenShown(std::function<void(Window&)> act, int patienceMs = kModalPatienceMs) {
    WhenModalShows([](QWidget& modal) { return qobject_cast<Window*>(&modal) != nullptr; },
                   [act](QWidget& modal) { act(*qobject_cast<Window*>(&modal)); },
                   Window::staticMetaObject.className(), patienceMs);
}

// `window` itself, once it is the modal window.
void WhenShown(QWidget& window, std::function<void()> act);

}  // namespace texorel::test
