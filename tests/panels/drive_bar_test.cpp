// The drive bar: its buttons and their layout, the drive click, and how the panels follow the
// set of drives as it changes.
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QToolButton>
#include <QWidget>

#include <gtest/gtest.h>

#include "panel_host.h"
#include "platform/drive_map.h"
#include "support/test_support.h"
#include "support/widget_app.h"

namespace texorel::test {
namespace {

namespace fs = std::filesystem;
using panels::FilesPanel;

void Directory(const std::string& program) {
    fs::create_directories(TempDrives::Native(program));
}

// The drive buttons of a panel, left to right and top to bottom.
std::vector<QToolButton*> Buttons(PanelHost& host, int panel) {
    std::vector<QToolButton*> buttons;
    for (QToolButton* b : host.controls(panel).driveArea->findChildren<QToolButton*>())
        if (b->isVisible()) buttons.push_back(b);
    std::sort(buttons.begin(), buttons.end(), [](QToolButton* a, QToolButton* b) {
        return std::pair(a->y(), a->x()) < std::pair(b->y(), b->x());
    });
    return buttons;
}

QToolButton* Button(PanelHost& host, int panel, const char* root) {
    for (QToolButton* b : Buttons(host, panel))
        if (b->text() == QString::fromLatin1(root)) return b;
    ADD_FAILURE() << "no button " << root;
    return nullptr;
}

std::string DownButton(PanelHost& host, int panel) {
    std::string down;
    for (QToolButton* b : Buttons(host, panel))
        if (b->isChecked()) down += b->text().toStdString();
    return down;
}

// Drives C to G below the test's folder; E is mapped to a folder that does not exist (a card
// reader without a card).
class DriveBar : public ::testing::Test {
  protected:
    DriveBar() {
        for (const char* letter : {"f", "g"})
            fs::create_directories(drives_.path() + "/" + letter);
        SetDrives("CDEFG");
    }
    void SetDrives(const std::string& letters) {
        std::string variable;
        for (char letter : letters) {
            const char lower = static_cast<char>(letter - 'A' + 'a');
            const std::string folder = letter == 'E' ? "/no-card" : std::string("/") + lower;
            variable += std::string(1, letter) + "=" + drives_.path() + folder + ";";
        }
        ::setenv("TEXOREL_DRIVES", variable.c_str(), 1);
        platform::ReloadDrives();
    }
    PanelHost& Show(const std::string& left, const std::string& right) {
        host_.emplace();
        host_->ShowPaths(left, right);
        return *host_;
    }

    TempDrives drives_;
    std::optional<PanelHost> host_;
};

TEST_F(DriveBar, ButtonsFillLinesOfTheAreaAndTheBarGrowsWithThem) {
    PanelHost& host = Show("C:\\", "D:\\");
    struct Case {
        int width;
        std::vector<QPoint> places;
        int barHeight;
    };
    const Case cases[] = {
        {100, {{0, 0}, {27, 0}, {54, 0}, {0, 27}, {27, 27}}, 54},
        {200, {{0, 0}, {27, 0}, {54, 0}, {81, 0}, {108, 0}}, 27},
        // Narrower than a button: one a line.
        {20, {{0, 0}, {0, 27}, {0, 54}, {0, 81}, {0, 108}}, 135},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        host.controls(0).driveArea->setFixedWidth(c.width);
        ProcessEvents();
        ASSERT_EQ(host.controls(0).driveArea->width(), c.width);
        host.left().Refresh(-1);
        ProcessEvents();
        const auto buttons = Buttons(host, 0);
        ASSERT_EQ(buttons.size(), 5u);
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            EXPECT_EQ(buttons[i]->pos(), c.places[i]) << i;
            EXPECT_EQ(buttons[i]->size(), QSize(25, 25));
        }
        EXPECT_EQ(host.controls(0).topBar->height(), c.barHeight);
    }
    EXPECT_EQ(Buttons(host, 0)[0]->text(), QStringLiteral("C:\\"));
}

TEST_F(DriveBar, TheButtonDownIsThePanelsDrive) {
    Directory("D:\\Data");
    PanelHost& host = Show("C:\\", "D:\\Data\\");
    EXPECT_EQ(host.left().drives(),
              (std::vector<std::string>{"C:\\", "D:\\", "E:\\", "F:\\", "G:\\"}));
    EXPECT_EQ(DownButton(host, 0), "C:\\");
    EXPECT_EQ(DownButton(host, 1), "D:\\");
    EXPECT_EQ(host.right().driveRoot(), "D:\\");
    // A path on another drive moves the button with it.
    host.left().SetPath("G:\\");
    EXPECT_EQ(DownButton(host, 0), "G:\\");
    EXPECT_EQ(host.left().driveRoot(), "G:\\");
}

TEST_F(DriveBar, AClickGoesToTheLastPlaceOnTheDriveOrToTheOtherPanels) {
    Directory("C:\\Work");
    Directory("D:\\Data");
    Directory("F:\\Gone");
    PanelHost& host = Show("C:\\Work\\", "D:\\Data\\");
    FilesPanel& left = host.left();
    // The other panel's drive: its path.
    Button(host, 0, "D:\\")->click();
    EXPECT_EQ(left.path(), "D:\\Data\\");
    EXPECT_EQ(left.driveRoot(), "D:\\");
    EXPECT_EQ(DownButton(host, 0), "D:\\");
    // Back: the place last shown there.
    Button(host, 0, "C:\\")->click();
    EXPECT_EQ(left.path(), "C:\\Work\\");
    // A place that is gone since: the drive's root.
    left.SetPath("F:\\Gone\\");
    left.SetPath("C:\\");
    fs::remove_all(TempDrives::Native("F:\\Gone"));
    Button(host, 0, "F:\\")->click();
    EXPECT_EQ(left.path(), "F:\\");
    EXPECT_TRUE(left.isActive());
    EXPECT_EQ(host.context().activePanel, 0);
}

TEST_F(DriveBar, ADriveWithoutMediaIsRefused) {
    Directory("C:\\Work");
    PanelHost& host = Show("C:\\Work\\", "D:\\");
    QToolButton* card = Button(host, 0, "E:\\");
    ASSERT_TRUE(card);
    card->click();
    EXPECT_EQ(host.left().path(), "C:\\Work\\");
    EXPECT_EQ(host.left().driveRoot(), "C:\\");
    EXPECT_EQ(DownButton(host, 0), "C:\\");

    // Also after the panel reached its drive by another way than a click.
    host.left().SetPath("G:\\");
    Button(host, 0, "E:\\")->click();
    EXPECT_EQ(host.left().path(), "G:\\");
    EXPECT_EQ(DownButton(host, 0), "G:\\");
}

// With a drive chooser the user is asked for another drive until a ready one is chosen or the
// chooser is cancelled (result 2).
TEST_F(DriveBar, ADriveWithoutMediaAsksForAnotherUntilAReadyOneOrCancel) {
    Directory("C:\\Work");
    Directory("F:\\Maps");
    PanelHost& host = Show("C:\\Work\\", "D:\\");
    host.right().MakeActive();
    struct Case {
        std::vector<int> answers;
        const char* path;  // where the left panel then is
        const char* down;
    };
    const Case cases[] = {
        {{2}, "C:\\Work\\", "C:\\"},
        // E has no card either: asked again; then F, the drive's root.
        {{'E', 'F'}, "F:\\", "F:\\"},
        // Back on C by the chooser: the place last shown there.
        {{'E', 'E', 'C'}, "C:\\Work\\", "C:\\"},
        // The other panel's drive: its path.
        {{'D'}, "D:\\", "D:\\"},
        {{'E', 2}, "D:\\", "D:\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::size_t asked = 0;
        host.context().chooseDrive = [&] {
            EXPECT_LT(asked, c.answers.size()) << "asked too often";
            if (asked >= c.answers.size()) return 2;
            // While the chooser is up, the clicked drive's button is not down.
            EXPECT_NE(DownButton(host, 0), "E:\\");
            return c.answers[asked++];
        };
        Button(host, 0, "E:\\")->click();
        EXPECT_EQ(asked, c.answers.size());
        EXPECT_EQ(host.left().path(), c.path);
        EXPECT_EQ(host.left().driveRoot(), c.down);
        EXPECT_EQ(DownButton(host, 0), c.down);
    }
    // A drive was chosen: the left panel became the current one.
    EXPECT_TRUE(host.left().isActive());
    // A ready drive's click never asks.
    host.context().chooseDrive = [] {
        ADD_FAILURE() << "asked for a ready drive";
        return 2;
    };
    Button(host, 0, "G:\\")->click();
    EXPECT_EQ(host.left().path(), "G:\\");
}

TEST_F(DriveBar, ThePanelsFollowTheSetOfDrives) {
    Directory("C:\\Work");
    Directory("D:\\Data");
    PanelHost& host = Show("C:\\Work\\", "D:\\Data\\");
    // A drive plugged in shows within a second, by the panels' own timers.
    SetDrives("CDEFGH");
    fs::create_directories(drives_.path() + "/h");
    const auto start = std::chrono::steady_clock::now();
    while (host.left().drives().size() < 6 &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(host.left().drives().size(), 6u);
    EXPECT_EQ(Buttons(host, 0).size(), 6u);
    EXPECT_EQ(DownButton(host, 0), "C:\\");

    // The right panel's drive pulled out: at its next refresh it moves to the other's place.
    SetDrives("CEFG");
    host.right().Refresh(-1);
    EXPECT_EQ(host.right().path(), "C:\\Work\\");
    EXPECT_EQ(host.right().driveRoot(), "C:\\");
    EXPECT_EQ(DownButton(host, 1), "C:\\");
    EXPECT_EQ(Buttons(host, 1).size(), 4u);
}

TEST_F(DriveBar, APathOnNoDriveFallsBackToAReadyOne) {
    PanelHost& host = Show("Q:\\Nowhere\\", "E:\\");
    // The left had nothing better than the right's place, which was no better: the first
    // ready drive.
    EXPECT_EQ(host.left().path(), "C:\\");
    EXPECT_EQ(host.right().path(), "C:\\");
    EXPECT_EQ(DownButton(host, 1), "C:\\");
}

}  // namespace
}  // namespace texorel::test
