// The menu items of the shell commands: each runs its command on the current panel.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <QAction>

#include "app/help_files.h"
#include "app/help_window.h"
#include "app_fixture.h"
#include "panels/files_panel.h"
#include "support/test_support.h"

namespace texorel::test {
namespace {

namespace fs = std::filesystem;

TEST_F(AppTest, ShellCommandItemsRunTheirCommandsOnTheCurrentPanel) {
    MakeFile("C:\\Left\\x.txt");
    MakeFile("C:\\Work\\y.txt");
    // A help page of the desktop's data directory, so that the help item has a page to open.
    const TempDir data;
    fs::create_directories(data.path() + "/texorel/help");
    std::ofstream(data.path() + "/texorel/help/" + app::HelpFileName(1)) << "<html></html>";
    std::ofstream(data.path() + "/texorel/help/" + app::HelpFileName(0)) << "<html></html>";
    const ScopedEnv dataHome("XDG_DATA_HOME", data.path());

    WriteSettings("[Window1State]\nPathP1=C:\\Left\\\nPathP2=C:\\Work\\\nNactP=1\n");
    auto form = Start();
    ASSERT_EQ(form->context().activePanel, 1);
    panels::PanelContext& context = form->context();
    std::vector<std::string> opened;
    std::vector<std::string> started;
    context.openWithDesktop = [&opened](const std::string& native) {
        opened.push_back(native);
        return true;
    };
    context.startProgram = [&started](const std::string& program, const std::vector<std::string>&,
                                      const std::string&) {
        started.push_back(program);
        return true;
    };
    context.messageBox = [](const panels::PanelContext::MessageRequest&) { return 0; };
    context.askDirectoryName = [] { return std::string("Made"); };
    context.askMmpName = [] { return std::string("Tex.mmp"); };

    form->menu().N16->trigger();
    EXPECT_TRUE(fs::is_directory(TempDrives::Native("C:\\Work\\Made")));
    form->menu().MMP2->trigger();
    EXPECT_EQ(ReadBytes(TempDrives::Native("C:\\Work\\Tex.mmp")), Bytes(4, 0));
    EXPECT_FALSE(fs::exists(TempDrives::Native("C:\\Left\\Made")));

    // Help shows the page of the language in the program's own window, without the desktop.
    form->menu().N18->trigger();
    EXPECT_TRUE(opened.empty());
    ASSERT_NE(form->helpForm(), nullptr);
    EXPECT_EQ(form->helpForm()->page(), app::HelpFilePath(context.texts.gv));
    EXPECT_NE(form->helpForm()->page().find(app::HelpFileName(context.texts.gv)),
              std::string::npos);

    // The text editor: the first known editor on PATH, here a stand-in "mousepad".
    const TempDir bin;
    const std::string editor = bin.path() + "/mousepad";
    std::ofstream(editor) << "#!/bin/sh\n";
    fs::permissions(editor, fs::perms::owner_all);
    {
        const ScopedEnv path("PATH", bin.path());
        form->menu().N8->trigger();
    }
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(fs::path(started[0]), fs::path(editor));

    Stop(form);
}

}  // namespace
}  // namespace texorel::test
