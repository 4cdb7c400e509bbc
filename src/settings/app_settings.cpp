/*
 * Moves the program's settings between an AppSettings in memory and the named sections and keys of
 * a ProfileFile. ReadAppSettings builds the struct, falling back to a default key by key, and
 * WriteAppSettingsAtExit stores it again, reusing the small writers that also serve during the
 * run. The settings dialog makes its own round trip: FillSettingsDialog turns stored values into
 * control states, and ApplySettingsDialog turns the controls back into settings and writes them.
 * Nothing is cached here, so memory and file can differ until one of the writers runs.
 */
#include "settings/app_settings.h"

#include <charconv>
#include <string_view>

namespace texorel::settings {
namespace {

// These strings are the section and key names in the settings file, so their exact spelling is
// part of the format. Changing one makes values stored under the old name go unread, and the
// defaults come back in their place.
constexpr std::string_view kMainWindow = "MainWindowState";
constexpr std::string_view kDisplay = "SettingsState";
constexpr std::string_view kWindow = "Window1State";
constexpr std::string_view kFonts = "FontSettingsPanelObjects";
constexpr std::string_view kDecoding = "Decodind options";
constexpr std::string_view kTargetBits = "Target coding images";
constexpr std::string_view kLanguages = "Languages";
constexpr std::string_view kLanguage = "Language";
constexpr std::string_view kSettingsWindow = "SettingsWindowState";

// The stored language as the byte the program keeps: any value that fits a byte is kept as it
// stands (the string table reads every value but 0 as English), a value that does not fit is
// English.
std::uint8_t LanguageByte(std::int32_t stored) {
    // 255 stays 255, while 256 and -1 both become 1. The range test comes before the cast because
    // the cast alone would wrap 256 to 0, which is another language.
    return stored >= 0 && stored <= 255 ? static_cast<std::uint8_t>(stored)
                                        : static_cast<std::uint8_t>(1);
}

constexpr std::string_view kMaxPixels = "MaxDecodedPixels";

// Reads the bound as text and parses it here, since it may not fit the 32-bit integers used for
// the other numbers. A missing key and text that does not parse, such as "0" or "12x", both give
// kDefaultMaxDecodedPixels (268435456).
std::uint64_t ReadPixelBound(const ProfileFile& file) {
    const std::optional<std::string> text = file.ReadValue(kDisplay, kMaxPixels);
    return text ? ParsePixelBound(*text).value_or(kDefaultMaxDecodedPixels)
                : kDefaultMaxDecodedPixels;
}

}  // namespace

std::optional<std::uint64_t> ParsePixelBound(std::string_view text) {
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be consumed: for "100 " from_chars stops at the space, so `end` falls
    // short and the text is refused. A sign or a leading space fails at once, and a number above
    // 64 bits sets `error`. Zero is refused too, which leaves 0 free to mean "no number" in the
    // dialog's Edit1.
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() || value == 0)
        return std::nullopt;
    return value;
}

// Apart from the placement and column widths, which fall back to `current`, the defaults passed
// here repeat the member initializers of AppSettings, so a changed default has to be changed in
// both places. NactD1P and NactD2P keep their initial empty strings.
AppSettings ReadAppSettings(const ProfileFile& file, const CurrentValues& current) {
    AppSettings s;
    s.Top = file.ReadInteger(kMainWindow, "Top", current.top);
    s.Left = file.ReadInteger(kMainWindow, "Left", current.left);
    s.Width = file.ReadInteger(kMainWindow, "Width", current.width);
    s.Height = file.ReadInteger(kMainWindow, "Height", current.height);

    s.ShowAllFiles = file.ReadBool(kDisplay, "ShowAllFiles", true);
    s.ShowWH = file.ReadBool(kDisplay, "ShowWH", true);
    s.ShowPriznak = file.ReadBool(kDisplay, "ShowPriznak", true);
    s.ShowSizeFiles = file.ReadBool(kDisplay, "ShowSizeFiles", true);
    s.ShowIcons = file.ReadBool(kDisplay, "ShowIcons", true);
    s.typeN_ = file.ReadInteger(kDisplay, "typeN_", 0);
    s.T_OP_DRAGDROP = file.ReadInteger(kDisplay, "T_OP_DRAGDROP", 2);
    s.accountsubdir = file.ReadBool(kDisplay, "accountsubdir", true);
    s.MaxDecodedPixels = ReadPixelBound(file);
    s.ProportionPanel = file.ReadInteger(kWindow, "ProportionPanel", 50);

    s.NameFontPanelObjCat = file.ReadString(kFonts, "NameFontPanelObjCat", "MS Sans Serif");
    s.SizeFontPanelObj = file.ReadInteger(kFonts, "SizeFontPanelObj", 8);
    s.ColorFontPanelObjCat = file.ReadInteger(kFonts, "ColorFontPanelObjCat", 0);
    s.NameFontPanelObjFil = file.ReadString(kFonts, "NameFontPanelObjFil", "MS Sans Serif");
    s.ColorFontPanelObjFil = file.ReadInteger(kFonts, "ColorFontPanelObjFil", 0);
    s.TargetBits = file.ReadInteger(kDecoding, kTargetBits, 8);

    // The value is narrowed through LanguageByte rather than assigned directly, so an out-of-range
    // number in the file cannot wrap to a different language.
    s.Language = LanguageByte(file.ReadInteger(kLanguages, kLanguage, 1));

    s.PathP1 = file.ReadString(kWindow, "PathP1", "NO");
    s.PathP2 = file.ReadString(kWindow, "PathP2", "NO");
    // Only 1 names the right panel; anything else, or nothing, the left one.
    s.NactP = file.ReadInteger(kWindow, "NactP", 0) == 1 ? 1 : 0;
    s.W_1_tab_1_P = file.ReadInteger(kWindow, "W_1_tab_1_P", current.columnWidths[0]);
    s.W_2_tab_1_P = file.ReadInteger(kWindow, "W_2_tab_1_P", current.columnWidths[1]);
    s.W_3_tab_1_P = file.ReadInteger(kWindow, "W_3_tab_1_P", current.columnWidths[2]);
    s.W_4_tab_1_P = file.ReadInteger(kWindow, "W_4_tab_1_P", current.columnWidths[3]);
    s.NActTab1P = file.ReadInteger(kWindow, "NActTab1P", 1);
    s.NActTab2P = file.ReadInteger(kWindow, "NActTab2P", 1);
    return s;
}

// `ok &= ...` evaluates its right side even when `ok` is already false; `ok = ok && ...` would
// skip the remaining writes after the first failure. The result therefore tells that some write
// failed, not which one.
bool WriteAppSettingsAtExit(ProfileFile& file, const AppSettings& settings) {
    // Every key is written even when an earlier one failed, so that one bad value (a path the
    // file cannot hold) costs only itself.
    bool ok = true;
    ok &= file.WriteInteger(kMainWindow, "Top", settings.Top);
    ok &= file.WriteInteger(kMainWindow, "Left", settings.Left);
    ok &= file.WriteInteger(kMainWindow, "Width", settings.Width);
    ok &= file.WriteInteger(kMainWindow, "Height", settings.Height);
    ok &= file.WriteInteger(kWindow, "W_1_tab_1_P", settings.W_1_tab_1_P);
    ok &= file.WriteInteger(kWindow, "W_2_tab_1_P", settings.W_2_tab_1_P);
    ok &= file.WriteInteger(kWindow, "W_3_tab_1_P", settings.W_3_tab_1_P);
    ok &= file.WriteInteger(kWindow, "W_4_tab_1_P", settings.W_4_tab_1_P);
    // This also stores a ShowAllFiles that was changed only in memory during the run.
    ok &= WriteDisplaySettings(file, settings);
    ok &= file.WriteInteger(kWindow, "NactP", settings.NactP);
    ok &= file.WriteString(kWindow, "NactD1P", settings.NactD1P);
    ok &= file.WriteString(kWindow, "NactD2P", settings.NactD2P);
    ok &= file.WriteString(kWindow, "PathP1", settings.PathP1);
    ok &= file.WriteString(kWindow, "PathP2", settings.PathP2);
    ok &= file.WriteInteger(kWindow, "NActTab1P", settings.NActTab1P);
    ok &= file.WriteInteger(kWindow, "NActTab2P", settings.NActTab2P);
    ok &= file.WriteString(kFonts, "NameFontPanelObjCat", settings.NameFontPanelObjCat);
    ok &= file.WriteInteger(kFonts, "SizeFontPanelObj", settings.SizeFontPanelObj);
    ok &= file.WriteInteger(kFonts, "ColorFontPanelObjCat", settings.ColorFontPanelObjCat);
    ok &= file.WriteString(kFonts, "NameFontPanelObjFil", settings.NameFontPanelObjFil);
    ok &= file.WriteInteger(kFonts, "ColorFontPanelObjFil", settings.ColorFontPanelObjFil);
    ok &= WriteTargetBits(file, settings.TargetBits);
    ok &= WriteLanguage(file, settings.Language);
    return ok;
}

bool WriteProportion(ProfileFile& file, std::int32_t proportion) {
    return file.WriteInteger(kWindow, "ProportionPanel", proportion);
}

// The byte goes out as a number from 0 to 255, a range that LanguageByte reads back unchanged.
bool WriteLanguage(ProfileFile& file, std::uint8_t language) {
    return file.WriteInteger(kLanguages, kLanguage, language);
}

bool WriteTargetBits(ProfileFile& file, std::int32_t bits) {
    return file.WriteInteger(kDecoding, kTargetBits, bits);
}

bool WriteDisplaySettings(ProfileFile& file, const AppSettings& settings) {
    bool ok = true;
    ok &= file.WriteBool(kDisplay, "ShowAllFiles", settings.ShowAllFiles);
    ok &= file.WriteBool(kDisplay, "ShowWH", settings.ShowWH);
    ok &= file.WriteBool(kDisplay, "ShowPriznak", settings.ShowPriznak);
    ok &= file.WriteBool(kDisplay, "ShowSizeFiles", settings.ShowSizeFiles);
    ok &= file.WriteBool(kDisplay, "ShowIcons", settings.ShowIcons);
    ok &= file.WriteInteger(kDisplay, "typeN_", settings.typeN_);
    ok &= file.WriteInteger(kDisplay, "T_OP_DRAGDROP", settings.T_OP_DRAGDROP);
    ok &= file.WriteBool(kDisplay, "accountsubdir", settings.accountsubdir);
    // Written as decimal text so that a bound beyond 32 bits survives: 5000000000 becomes plain
    // digits, the form ParsePixelBound accepts on the next read.
    ok &= file.WriteString(kDisplay, kMaxPixels, std::to_string(settings.MaxDecodedPixels));
    return ok;
}

// The two keys fall back separately, so a file that holds only "Top" gives the stored top with the
// current left.
DialogPosition ReadSettingsDialogPosition(const ProfileFile& file, DialogPosition current) {
    return {file.ReadInteger(kSettingsWindow, "Top", current.top),
            file.ReadInteger(kSettingsWindow, "Left", current.left)};
}

bool WriteSettingsDialogPosition(ProfileFile& file, DialogPosition position) {
    bool ok = file.WriteInteger(kSettingsWindow, "Top", position.top);
    ok &= file.WriteInteger(kSettingsWindow, "Left", position.left);
    return ok;
}

// The defaults for absent keys must match those in ReadAppSettings; otherwise the dialog would
// show one value while the program runs with another.
SettingsDialogValues FillSettingsDialog(const ProfileFile& file, const AppSettings& settings) {
    SettingsDialogValues v;
    // The file-list choice comes from memory (the menu changes it without writing); the other
    // controls show what the file holds.
    v.RadioButton1 = settings.ShowAllFiles;
    v.RadioButton2 = !settings.ShowAllFiles;
    v.CheckBox1 = file.ReadBool(kDisplay, "ShowWH", true);
    v.CheckBox2 = file.ReadBool(kDisplay, "ShowPriznak", true);
    v.CheckBox3 = file.ReadBool(kDisplay, "ShowSizeFiles", true);
    v.CheckBox4 = file.ReadBool(kDisplay, "ShowIcons", true);
    // Each button tests for its own number, so a stored 5 checks none of the three, and applying
    // the dialog then leaves typeN_ as it is in memory.
    const std::int32_t frames = file.ReadInteger(kDisplay, "typeN_", 0);
    v.RadioButton5 = frames == 0;
    v.RadioButton6 = frames == 1;
    v.RadioButton7 = frames == 2;
    // The button numbers run opposite to the values: RadioButton4 stands for 1 and RadioButton3
    // for 2. ApplySettingsDialog uses the same pairing, and the two must stay in step.
    const std::int32_t dragDrop = file.ReadInteger(kDisplay, "T_OP_DRAGDROP", 2);
    v.RadioButton4 = dragDrop == 1;
    v.RadioButton3 = dragDrop == 2;
    v.CheckBox5 = file.ReadBool(kDisplay, "accountsubdir", true);
    // Unreadable text in the file shows up here as the default bound, so applying the dialog
    // without touching the field replaces that text with the default.
    v.Edit1 = ReadPixelBound(file);
    return v;
}

// Memory is updated before anything is written, so on a false result the new settings are already
// in force for this run although the file may hold only some of them.
bool ApplySettingsDialog(const SettingsDialogValues& values, AppSettings& settings,
                         ProfileFile& file) {
    // RadioButton1 alone decides this; RadioButton2 is its inverse in FillSettingsDialog and is
    // not read.
    settings.ShowAllFiles = values.RadioButton1;
    settings.ShowWH = values.CheckBox1;
    settings.ShowPriznak = values.CheckBox2;
    settings.ShowSizeFiles = values.CheckBox3;
    settings.ShowIcons = values.CheckBox4;
    settings.accountsubdir = values.CheckBox5;
    // A group with no button checked keeps its value.
    if (values.RadioButton5) {
        settings.typeN_ = 0;
    } else if (values.RadioButton6) {
        settings.typeN_ = 1;
    } else if (values.RadioButton7) {
        settings.typeN_ = 2;
    }
    if (values.RadioButton3) {
        settings.T_OP_DRAGDROP = 2;
    } else if (values.RadioButton4) {
        settings.T_OP_DRAGDROP = 1;
    }
    if (values.Edit1 != 0) settings.MaxDecodedPixels = values.Edit1;
    // All the display settings are written, not just the changed ones, so values kept from memory
    // above also reach the file.
    return WriteDisplaySettings(file, settings);
}

}  // namespace texorel::settings
