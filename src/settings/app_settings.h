// The program's settings held in memory, with the sections and keys of the settings file that
// keep them, their defaults, and when each is read and written.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "settings/profile_file.h"

namespace texorel::settings {

inline constexpr std::uint64_t kDefaultMaxDecodedPixels = (std::uint64_t{1} << 30) / 4;

// The bound on decoded pixels as the settings file keeps it: an unsigned decimal number of at
// least 1, which may pass the range of a 32-bit integer; nothing for any other text.
std::optional<std::uint64_t> ParsePixelBound(std::string_view text);

struct AppSettings {
    // "MainWindowState": the main window's placement.
    std::int32_t Top = 117;
    std::int32_t Left = 339;
    std::int32_t Width = 872;
    std::int32_t Height = 647;
    // "SettingsState".
    bool ShowAllFiles = true;
    bool ShowWH = true;
    bool ShowPriznak = true;
    bool ShowSizeFiles = true;
    bool ShowIcons = true;
    std::int32_t typeN_ = 0;         // frame numbering: 0 time, 1 resolution, 2 page
    std::int32_t T_OP_DRAGDROP = 2;  // drag and drop between the panels: 2 copy, 1 move
    bool accountsubdir = true;
    // The most pixels (width x height, 4 bytes each when decoded) an image may have to be
    // decoded: 1 GiB of pixels unless changed.
    std::uint64_t MaxDecodedPixels = kDefaultMaxDecodedPixels;
    // "Window1State".
    std::int32_t ProportionPanel = 50;
    std::string PathP1 = "NO";
    std::string PathP2 = "NO";
    std::int32_t NactP = 0;
    std::string NactD1P;  // written at exit, never read
    std::string NactD2P;
    std::int32_t W_1_tab_1_P = 161;
    std::int32_t W_2_tab_1_P = 56;
    std::int32_t W_3_tab_1_P = 56;
    std::int32_t W_4_tab_1_P = 32;
    std::int32_t NActTab1P = 1;
    std::int32_t NActTab2P = 1;
    // "FontSettingsPanelObjects".
    std::string NameFontPanelObjCat = "MS Sans Serif";
    std::int32_t SizeFontPanelObj = 8;
    std::int32_t ColorFontPanelObjCat = 0;
    std::string NameFontPanelObjFil = "MS Sans Serif";
    std::int32_t ColorFontPanelObjFil = 0;
    // "Decodind options" / "Target coding images".
    std::int32_t TargetBits = 8;
    // "Languages" / "Language": 0 Russian, 1 English.
    std::uint8_t Language = 1;
};

// The values a key takes when the file lacks it and whose default is a current value of the
// window (its placement and the header widths as designed).
struct CurrentValues {
    std::int32_t top = 117;
    std::int32_t left = 339;
    std::int32_t width = 872;
    std::int32_t height = 647;
    std::int32_t columnWidths[4] = {161, 56, 56, 32};
};

// Every key read at start-up (all of the sections above but NactD1P and NactD2P).
AppSettings ReadAppSettings(const ProfileFile& file, const CurrentValues& current);

// Everything written at exit, in this order: the window placement, the four column widths, the
// nine display settings, NactP, NactD1P, NactD2P, PathP1, PathP2, NActTab1P, NActTab2P, the
// five font settings, "Target coding images", Language. ProportionPanel and the settings
// dialog's position are not written here. False when a write failed.
bool WriteAppSettingsAtExit(ProfileFile& file, const AppSettings& settings);

// The writes made during the run.
bool WriteProportion(ProfileFile& file, std::int32_t proportion);
bool WriteLanguage(ProfileFile& file, std::uint8_t language);
bool WriteTargetBits(ProfileFile& file, std::int32_t bits);
// ShowAllFiles, ShowWH, ShowPriznak, ShowSizeFiles, ShowIcons, typeN_, T_OP_DRAGDROP,
// accountsubdir, MaxDecodedPixels, in this order, to "SettingsState".
bool WriteDisplaySettings(ProfileFile& file, const AppSettings& settings);

// The settings dialog's position ("SettingsWindowState").
struct DialogPosition {
    std::int32_t top = 0;
    std::int32_t left = 0;
};
DialogPosition ReadSettingsDialogPosition(const ProfileFile& file, DialogPosition current);
bool WriteSettingsDialogPosition(ProfileFile& file, DialogPosition position);

// The check states of the settings dialog's controls.
struct SettingsDialogValues {
    bool RadioButton1 = false;  // show all files
    bool RadioButton2 = false;  // only the files the program can translate
    bool CheckBox1 = false;     // ShowWH
    bool CheckBox2 = false;     // ShowPriznak
    bool CheckBox3 = false;     // ShowSizeFiles
    bool CheckBox4 = false;     // ShowIcons
    bool CheckBox5 = false;     // accountsubdir
    bool RadioButton3 = false;  // drag and drop copies
    bool RadioButton4 = false;  // drag and drop moves
    bool RadioButton5 = false;  // frames along time
    bool RadioButton6 = false;  // along resolution
    bool RadioButton7 = false;  // along page
    std::uint64_t Edit1 = 0;    // MaxDecodedPixels; 0 (no valid number entered) keeps the value
};

// The dialog's controls as it is shown: the file-list choice from the value in memory, the rest
// from the file (an unknown typeN_ or T_OP_DRAGDROP checks no button of its group).
SettingsDialogValues FillSettingsDialog(const ProfileFile& file, const AppSettings& settings);

// OK and Apply: takes the controls into the settings (a group with no button checked leaves its
// value) and writes WriteDisplaySettings. The caller moves the menu's check mark and relists.
bool ApplySettingsDialog(const SettingsDialogValues& values, AppSettings& settings,
                         ProfileFile& file);

}  // namespace texorel::settings
