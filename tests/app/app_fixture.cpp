/*
 * Puts the process into an environment of its own for each test and takes it out again:
 * TEXOREL_HOME and the current directory point into temporary directories while a test starts,
 * drives and stops a main window.
 */
#include "app_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/program_directory.h"
#include "support/widget_app.h"

namespace texorel::test {

AppTest::AppTest() {
    WidgetApp();
    ::setenv("TEXOREL_HOME", home_.path().c_str(), 1);
    previousDir_ = std::filesystem::current_path().string();
    std::filesystem::current_path(work_.path());
}

AppTest::~AppTest() {
    std::error_code ignored;
    // This body runs before home_ and work_ are destroyed, so the process has left work_ by then;
    // the error code keeps a failed change from throwing out of the destructor.
    std::filesystem::current_path(previousDir_, ignored);
    ::unsetenv("TEXOREL_HOME");
}

std::unique_ptr<app::TForm1> AppTest::Start() {
    auto form = std::make_unique<app::TForm1>();
    form->show();
    ProcessEvents();
    return form;
}

void AppTest::Stop(std::unique_ptr<app::TForm1>& form) {
    form->close();
    // Events the closing has posted still need the form, so they run before it is destroyed.
    ProcessEvents();
    form.reset();
}

std::string AppTest::SettingsPath() const {
    return app::SettingsFilePath();
}

std::string AppTest::SettingsText() const {
    std::ifstream in(SettingsPath(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void AppTest::WriteSettings(const std::string& text) const {
    std::ofstream(SettingsPath(), std::ios::binary) << text;
}

void AppTest::MakeFile(const std::string& programPath, const std::string& text) {
    const std::filesystem::path native = TempDrives::Native(programPath);
    std::filesystem::create_directories(native.parent_path());
    std::ofstream(native, std::ios::binary) << text;
}

}  // namespace texorel::test
