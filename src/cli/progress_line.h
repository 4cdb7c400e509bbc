// The progress line of long commands on standard error: the count done, the rate and the time
// left, redrawn in place with a carriage return and taken off the terminal at the end. It is
// drawn only when standard error is a terminal, so logs and pipes never receive it.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace texorel::cli {

class ProgressLine {
  public:
    // `unit` names what is counted ("images", "files"). Nothing is drawn when `wanted` is false
    // or standard error is no terminal.
    ProgressLine(std::string_view unit, bool wanted);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    void Start(std::size_t total);
    // `done` of the total are finished. Redrawn at most ten times a second, and for the last.
    void Update(std::size_t done);
    // A line without a count, for work that tells no progress of its own ("copying 12 images").
    void Show(std::string_view text);
    // Takes the line off the terminal, so that what follows starts on a clean line; the next
    // Update draws it again.
    void Clear();

  private:
    // "12 of 340 images, 56.3 images/s, 0:06 left": what the line says after `elapsed`.
    static std::string Text(std::size_t done, std::size_t total, std::string_view unit,
                            std::chrono::duration<double> elapsed);

    void Draw(const std::string& text);

    std::string unit_;
    bool enabled_;
    bool shown_ = false;
    std::size_t total_ = 0;
    std::size_t done_ = 0;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point lastDrawn_;
};

}  // namespace texorel::cli
