// The watch that answers a test's modal windows: a window that comes late is still answered,
// and nothing it waits for, or leaves open, can hold a test up.
#include "support/modal_watch.h"

#include <chrono>
#include <thread>

#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "support/widget_app.h"

namespace texorel::test {
namespace {

// A message box with Yes and No only: closing its window does not answer it.
struct Question {
    QMessageBox box{QMessageBox::Question, "Question", "Replace?",
                    QMessageBox::Yes | QMessageBox::No};
};

TEST(ModalWatch, AnswersAWindowThatComesLongAfterTheWatchStarted) {
    WidgetApp();
    bool answered = false;
    WhenShown<QMessageBox>([&](QMessageBox& box) {
        answered = true;
        box.done(QMessageBox::Yes);
    });
    // A command slow to open its window (a loaded machine, a cold font cache): for six seconds
    // the events run under another modal window, which the watch leaves alone.
    QDialog other;
    QTimer::singleShot(6000, Qt::PreciseTimer, &other, [&other] { other.done(QDialog::Accepted); });
    other.exec();
    Question question;
    EXPECT_EQ(question.box.exec(), QMessageBox::Yes);
    EXPECT_TRUE(answered);
}

TEST(ModalWatch, ClosesWhatComesAfterItGaveUp) {
    WidgetApp();
    Question question;
    EXPECT_NONFATAL_FAILURE(
        {
            WhenShown<QFileDialog>([](QFileDialog& dialog) { dialog.reject(); }, 100);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            question.box.exec();  // closed by the watch instead of waiting for ever
        },
        "no QFileDialog opened within 100 ms");
    EXPECT_FALSE(question.box.isVisible());
    // The watch goes on closing: a second window after the first is closed too.
    Question later;
    EXPECT_NE(later.box.exec(), QMessageBox::Yes);
}

TEST(ModalWatch, ClosesTheWindowItsAnswerLeftOpen) {
    WidgetApp();
    Question question;
    EXPECT_NONFATAL_FAILURE(
        {
            WhenShown<QMessageBox>([](QMessageBox&) {});
            question.box.exec();
        },
        "the QMessageBox stayed open");
    EXPECT_FALSE(question.box.isVisible());
}

}  // namespace
}  // namespace texorel::test
