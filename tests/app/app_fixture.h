// A fixture for tests of the main window: drives C and D of the test's own, a program directory
// of its own (TEXOREL_HOME) and a current directory of its own, all removed afterwards.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/form1.h"
#include "support/test_support.h"

namespace texorel::test {

class AppTest : public ::testing::Test {
  protected:
    AppTest();
    ~AppTest() override;

    // A new main window, shown, with its pending events run.
    std::unique_ptr<app::TForm1> Start();
    // The main window closed (the shutdown sequence runs) and destroyed.
    static void Stop(std::unique_ptr<app::TForm1>& form);

    // The settings file of the program directory, its text ("" when it does not exist).
    std::string SettingsPath() const;
    std::string SettingsText() const;
    void WriteSettings(const std::string& text) const;
    // A file of the test's drive C, made with its folders.
    static void MakeFile(const std::string& programPath, const std::string& text = "x");

    const std::string& home() const { return home_.path(); }
    const std::string& workDir() const { return work_.path(); }

  private:
    TempDrives drives_;
    TempDir home_;
    TempDir work_;
    std::string previousDir_;
};

}  // namespace texorel::test
