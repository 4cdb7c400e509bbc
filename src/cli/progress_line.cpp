/*
 * Keeps one status line on a terminal up to date. Start sets the total and the clock, Update turns
 * the count into text and Draw overwrites the line. The flag shown_ links them: Draw sets it and
 * Clear resets it, so clearing twice does no harm.
 */
#include "cli/progress_line.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <iostream>

namespace texorel::cli {
namespace {

constexpr std::chrono::milliseconds kRedrawInterval{100};

// 0:06, 12:34, 1:02:03.
std::string Clock(double seconds) {
    // Rounds up, so 5.2 seconds left reads 0:06. From an hour on, 3723 gives 1, 62 % 60 = 2 and 3,
    // shown as 1:02:03.
    const auto total = static_cast<long long>(std::ceil(seconds));
    char text[32];
    if (total >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", total / 3600, total / 60 % 60,
                      total % 60);
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", total / 60, total % 60);
    return text;
}

}  // namespace

ProgressLine::ProgressLine(std::string_view unit, bool wanted)
    : unit_(unit), enabled_(wanted && ::isatty(STDERR_FILENO) == 1) {}

ProgressLine::~ProgressLine() {
    Clear();
}

void ProgressLine::Start(std::size_t total) {
    total_ = total;
    done_ = 0;
    start_ = std::chrono::steady_clock::now();
    if (enabled_ && total > 0) Draw(Text(0, total, unit_, {}));
}

void ProgressLine::Update(std::size_t done) {
    done_ = done;
    if (!enabled_ || total_ == 0) return;
    const auto now = std::chrono::steady_clock::now();
    // The interval holds back only a line that is on screen: after Clear the next call draws at
    // once, and the final count is never skipped.
    if (shown_ && done < total_ && now - lastDrawn_ < kRedrawInterval) return;
    Draw(Text(done, total_, unit_, now - start_));
}

void ProgressLine::Show(std::string_view text) {
    if (enabled_) Draw(std::string(text));
}

void ProgressLine::Clear() {
    if (!shown_) return;
    std::cerr << "\r\033[K" << std::flush;
    shown_ = false;
}

std::string ProgressLine::Text(std::size_t done, std::size_t total, std::string_view unit,
                               std::chrono::duration<double> elapsed) {
    std::string text =
        std::to_string(done) + " of " + std::to_string(total) + " " + std::string(unit);
    const double seconds = elapsed.count();
    // Without this return the rate could divide by zero, or be zero and divide the remaining count
    // below. With 12 of 340 after 2 seconds, the rate is 6.0 and 328 / 6 rounds up to 0:55.
    if (done == 0 || seconds <= 0) return text;
    const double rate = static_cast<double>(done) / seconds;
    char shown[32];
    std::snprintf(shown, sizeof shown, "%.1f", rate);
    text += ", " + std::string(shown) + " " + std::string(unit) + "/s";
    if (done < total) text += ", " + Clock(static_cast<double>(total - done) / rate) + " left";
    return text;
}

void ProgressLine::Draw(const std::string& text) {
    // Erasing to the end of the line after the text removes what a longer earlier text left
    // behind.
    std::cerr << '\r' << text << "\033[K" << std::flush;
    shown_ = true;
    lastDrawn_ = std::chrono::steady_clock::now();
}

}  // namespace texorel::cli
