// The menu items of the texture-list export and the alpha-mask commands: each runs its command
// on the current panel.
#include <filesystem>
#include <optional>
#include <string>

#include <QAction>

#include "app_fixture.h"
#include "panels/files_panel.h"
#include "support/test_support.h"

namespace texorel::test {
namespace {

namespace fs = std::filesystem;
using fileops::AlphaMaskEntry;
using Entries = std::vector<AlphaMaskEntry>;

// Copies a real bitmap, so the commands meet a file that can be decoded. copy_file throws if the
// target exists, so each path can be made only once.
void Image(const std::string& program) {
    const fs::path native = TempDrives::Native(program);
    fs::create_directories(native.parent_path());
    fs::copy_file(fs::path(TEXOREL_FIXTURES) / "bmp24.bmp", native);
}

// Marks the rows with this name, given without extension; a name not listed marks nothing.
void Mark(panels::FilesPanel& panel, const std::string& name) {
    for (std::size_t i = 0; i < panel.rows().size(); ++i)
        if (panel.rows()[i].name == name) panel.MarkRow(static_cast<std::int32_t>(i));
}

TEST_F(AppTest, TextureListAndAlphaMaskItemsRunTheirCommandsOnTheCurrentPanel) {
    Image("C:\\Img\\a.bmp");
    Image("C:\\Masks\\m1.bmp");
    // Panels count from 0 here: NactP=1 makes FP2, the mask directory, the current panel.
    WriteSettings("[Window1State]\nPathP1=C:\\Img\\\nPathP2=C:\\Masks\\\nNactP=1\n");
    auto form = Start();
    ASSERT_EQ(form->context().activePanel, 1);
    panels::FilesPanel& images = *form->FP1();
    panels::FilesPanel& masks = *form->FP2();
    Mark(images, "a");
    Mark(masks, "m1");
    fileops::AlphaMaskList& list = form->context().alphaMasks;

    form->menu().Alpha1->trigger();
    // The image comes from the other panel, the mask from the current one.
    EXPECT_EQ(list.Entries(), (Entries{{"C:\\Img\\a.bmp", "C:\\Masks\\m1.bmp"}}));

    // N13 clears the assignments of the current panel's marked rows only.
    list.Assign("C:\\Masks\\m1.bmp", "C:\\Img\\a.bmp");
    // m1.bmp is the marked row of the current panel, so only its entry goes; the one for a.bmp
    // stays.
    form->menu().N13->trigger();
    EXPECT_EQ(list.Entries(), (Entries{{"C:\\Img\\a.bmp", "C:\\Masks\\m1.bmp"}}));

    form->menu().N14->trigger();
    EXPECT_TRUE(list.Empty());

    // Stays unset, and so fails the comparison below, if no file name is asked for.
    std::optional<std::string> start;
    masks.SetFileDialogs(
        [&start](const panels::FilesPanel::SaveFileRequest& request) {
            start = request.startDirectory;
            return std::optional<std::string>("C:\\Masks\\list");
        },
        [](const QString& caption, const QString& text) {
            ADD_FAILURE() << caption.toStdString() << text.toStdString();
        });
    form->menu().N27->trigger();
    EXPECT_EQ(start, "C:\\Masks\\");
    const Bytes written = ReadBytes(TempDrives::Native("C:\\Masks\\list.DAT"));
    // The name "list" got its extension on writing. Lines are separated by CR LF, with none after
    // the last.
    EXPECT_EQ(std::string(written.begin(), written.end()), "1\r\nm1.BMP\r\nm1");
}

}  // namespace
}  // namespace texorel::test
