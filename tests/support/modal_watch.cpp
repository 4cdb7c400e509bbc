/*
 * Polls from a timer for the active modal window and hands the wanted one to a callback. Each tick
 * first checks that the test that started the watch is still running, then looks for a match or,
 * once the wait is over, closes whatever is modal. The timer, clock and give-up flag live on the
 * heap because the watch outlasts the call that starts it. Waiting for one given window goes
 * through the same poll.
 */
#include "support/modal_watch.h"

#include <memory>
#include <string>
#include <utility>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include "support/widget_app.h"

namespace texorel::test {
namespace {

// Closes a modal window: a dialog with its reject result (a message box without an Escape
// button ignores a close), any other window by closing it.
void CloseModal(QWidget& modal) {
    if (auto* dialog = qobject_cast<QDialog*>(&modal))
        dialog->done(QDialog::Rejected);
    else
        modal.close();
}

}  // namespace

void WhenModalShows(std::function<bool(QWidget&)> matches, std::function<void(QWidget&)> act,
                    const char* what, int patienceMs) {
    WidgetApp();
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    auto* timer = new QTimer();
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    auto gaveUp = std::make_shared<bool>(false);
    const std::string name = what;
    QObject::connect(timer, &QTimer::timeout, [=] {
        if (::testing::UnitTest::GetInstance()->current_test_info() != test) {
            timer->stop();
            timer->deleteLater();
            return;
        }
        QWidget* modal = QApplication::activeModalWidget();
        if (*gaveUp) {
            if (modal) CloseModal(*modal);
            return;
        }
        if (modal && matches(*modal)) {
            // The timer stops before the callback runs: the callback may spin an event loop of its
            // own, where another tick would answer the same window twice.
            timer->stop();
            timer->deleteLater();
            // Becomes null if the callback deletes the window, so the check below never touches a
            // dead one.
            QPointer<QWidget> answered = modal;
            act(*modal);
            if (answered && answered->isVisible()) {
                ADD_FAILURE() << "the " << name << " stayed open";
                CloseModal(*answered);
            }
        } else if (clock->elapsed() > patienceMs) {
            // The flag makes this failure appear once, while later ticks go on closing windows.
            ADD_FAILURE() << "no " << name << " opened within " << patienceMs << " ms";
            *gaveUp = true;
            if (modal) CloseModal(*modal);
        }
    });
    timer->start(10);
}

void WhenShown(QWidget& window, std::function<void()> act) {
    // If the window is destroyed before it shows, this is null and matches no modal window.
    QPointer<QWidget> expected = &window;
    const std::string name =
        window.objectName().isEmpty() ? "dialog" : "dialog " + window.objectName().toStdString();
    WhenModalShows([expected](QWidget& modal) { return &modal == expected.data(); },
                   [act](QWidget&) { act(); }, name.c_str());
}

}  // namespace texorel::test
