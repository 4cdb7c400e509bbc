// The program's settings: keys, defaults, the order of the exit write and the settings dialog.
#include <gtest/gtest.h>

#include <string>

#include "settings/app_settings.h"
#include "support/test_support.h"

namespace texorel::settings {
namespace {

using test::TempDir;

// Text goes out as bytes, so each test chooses its own line ends, CR LF or a bare LF.
void WriteText(const std::string& path, const std::string& text) {
    test::WriteBytes(path, test::Bytes(text.begin(), text.end()));
}

std::string ReadText(const std::string& path) {
    const test::Bytes bytes = test::ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// Every field that is read back, compared one by one so that a failure names the field.
void ExpectSameReadSettings(const AppSettings& a, const AppSettings& b) {
// EXPECT lets the comparison go on after a mismatch, so one run shows each differing field. The
// list is kept by hand: a new setting goes unchecked until it is added here. MaxDecodedPixels is
// not in it and has a round trip test of its own.
#define TEXOREL_SAME(field) EXPECT_EQ(a.field, b.field) << #field
    TEXOREL_SAME(Top);
    TEXOREL_SAME(Left);
    TEXOREL_SAME(Width);
    TEXOREL_SAME(Height);
    TEXOREL_SAME(ShowAllFiles);
    TEXOREL_SAME(ShowWH);
    TEXOREL_SAME(ShowPriznak);
    TEXOREL_SAME(ShowSizeFiles);
    TEXOREL_SAME(ShowIcons);
    TEXOREL_SAME(typeN_);
    TEXOREL_SAME(T_OP_DRAGDROP);
    TEXOREL_SAME(accountsubdir);
    TEXOREL_SAME(ProportionPanel);
    TEXOREL_SAME(PathP1);
    TEXOREL_SAME(PathP2);
    TEXOREL_SAME(NactP);
    TEXOREL_SAME(W_1_tab_1_P);
    TEXOREL_SAME(W_2_tab_1_P);
    TEXOREL_SAME(W_3_tab_1_P);
    TEXOREL_SAME(W_4_tab_1_P);
    TEXOREL_SAME(NActTab1P);
    TEXOREL_SAME(NActTab2P);
    TEXOREL_SAME(NameFontPanelObjCat);
    TEXOREL_SAME(SizeFontPanelObj);
    TEXOREL_SAME(ColorFontPanelObjCat);
    TEXOREL_SAME(NameFontPanelObjFil);
    TEXOREL_SAME(ColorFontPanelObjFil);
    TEXOREL_SAME(TargetBits);
    TEXOREL_SAME(Language);
#undef TEXOREL_SAME
}

TEST(AppSettings, DefaultsWhenTheFileOrItsKeysAreMissing) {
    TempDir dir;
    // The window's position and column widths have no fixed default: a missing key takes the value
    // passed in here. Eight different numbers make a mix-up between two fields visible.
    CurrentValues current;
    current.top = 1;
    current.left = 2;
    current.width = 3;
    current.height = 4;
    current.columnWidths[0] = 5;
    current.columnWidths[1] = 6;
    current.columnWidths[2] = 7;
    current.columnWidths[3] = 8;
    AppSettings expected;
    expected.Top = 1;
    expected.Left = 2;
    expected.Width = 3;
    expected.Height = 4;
    expected.W_1_tab_1_P = 5;
    expected.W_2_tab_1_P = 6;
    expected.W_3_tab_1_P = 7;
    expected.W_4_tab_1_P = 8;

    ExpectSameReadSettings(ReadAppSettings(ProfileFile(dir.File("missing.INI")), current),
                           expected);
    // Sections that exist without the wanted keys must give the same result as no file at all.
    WriteText(dir.File("other.INI"), "[Languages]\r\n[Window1State]\r\nSomething=else\r\n");
    ExpectSameReadSettings(ReadAppSettings(ProfileFile(dir.File("other.INI")), current), expected);

    // An empty CurrentValues carries the designed layout, so with no file and nothing passed in,
    // Top is 117 and the first column 161 wide.
    const AppSettings designed = ReadAppSettings(ProfileFile(dir.File("missing.INI")), {});
    EXPECT_EQ(designed.Top, 117);
    EXPECT_EQ(designed.W_1_tab_1_P, 161);
    EXPECT_EQ(designed.PathP1, "NO");
    EXPECT_EQ(designed.Language, 1);
    EXPECT_EQ(designed.TargetBits, 8);
    EXPECT_EQ(designed.ProportionPanel, 50);
}

TEST(AppSettings, EveryKeyRoundTrips) {
    TempDir dir;
    const std::string path = dir.File("Texorel.INI");
    // Each compared field gets a value other than its default. A key that is not written, or is
    // written under a name the reader does not know, would come back as the default and fail the
    // comparison.
    AppSettings s;
    s.Top = -20;
    s.Left = 40;
    s.Width = 1000;
    s.Height = 700;
    s.ShowAllFiles = false;
    s.ShowWH = false;
    s.ShowPriznak = false;
    s.ShowSizeFiles = false;
    s.ShowIcons = false;
    s.typeN_ = 2;
    s.T_OP_DRAGDROP = 1;
    s.accountsubdir = false;
    s.ProportionPanel = 33;
    s.PathP1 = "C:\\Tex\\Maps.MMP::";
    s.PathP2 = "D:\\Out dir\\Новая\\";
    s.NactP = 1;
    s.NactD1P = "C:\\";
    s.NactD2P = "D:\\";
    s.W_1_tab_1_P = 200;
    s.W_2_tab_1_P = 60;
    s.W_3_tab_1_P = 70;
    s.W_4_tab_1_P = 20;
    s.NActTab1P = 0;
    s.NActTab2P = 4;
    s.NameFontPanelObjCat = "DejaVu Sans";
    s.SizeFontPanelObj = 11;
    s.ColorFontPanelObjCat = 255;
    s.NameFontPanelObjFil = "Liberation Mono";
    s.ColorFontPanelObjFil = 16711680;
    s.TargetBits = 32;
    s.Language = 0;
    {
        ProfileFile file(path);
        // The exit write stores the language too: nothing else here writes it, and the 0 read back
        // is not the default 1. The panel proportion is not part of the exit write and needs its
        // own call.
        ASSERT_TRUE(WriteAppSettingsAtExit(file, s));
        ASSERT_TRUE(WriteProportion(file, s.ProportionPanel));
    }
    // A new object is built after the writing one is gone, so the values compared come from the
    // disk and not from the writer's memory.
    const ProfileFile file(path);
    ExpectSameReadSettings(ReadAppSettings(file, {}), s);
    // The panels' drives are written for others to read; the program itself never reads them.
    EXPECT_EQ(file.ReadValue("Window1State", "NactD1P"), "C:\\");
    EXPECT_EQ(file.ReadValue("Window1State", "NactD2P"), "D:\\");
    // The keys were just found in the file, yet the fields stay empty, so code that needs a
    // panel's drive cannot take it from ReadAppSettings.
    EXPECT_TRUE(ReadAppSettings(file, {}).NactD1P.empty());
}

TEST(AppSettings, ExitWriteOrderInANewFile) {
    TempDir dir;
    const std::string path = dir.File("Texorel.INI");
    ProfileFile file(path);
    AppSettings s;
    s.NactD1P = "C:\\";
    s.NactD2P = "D:\\";
    s.PathP1 = "C:\\";
    s.PathP2 = "D:\\";
    // The language is written at start-up, before the exit writes.
    ASSERT_TRUE(WriteLanguage(file, 1));
    ASSERT_TRUE(WriteAppSettingsAtExit(file, s));
    // Sections and keys stand in the order of their first write. Writing the language first puts
    // [Languages] at the top, and the exit write then updates that line instead of adding another.
    // Section and key names are matched as spelled here, so renaming one would make existing files
    // fall back to its default.
    EXPECT_EQ(ReadText(path),
              "[Languages]\r\nLanguage=1\r\n"
              "\r\n[MainWindowState]\r\nTop=117\r\nLeft=339\r\nWidth=872\r\nHeight=647\r\n"
              "\r\n[Window1State]\r\nW_1_tab_1_P=161\r\nW_2_tab_1_P=56\r\nW_3_tab_1_P=56\r\n"
              "W_4_tab_1_P=32\r\nNactP=0\r\nNactD1P=C:\\\r\nNactD2P=D:\\\r\nPathP1=C:\\\r\n"
              "PathP2=D:\\\r\nNActTab1P=1\r\nNActTab2P=1\r\n"
              "\r\n[SettingsState]\r\nShowAllFiles=1\r\nShowWH=1\r\nShowPriznak=1\r\n"
              "ShowSizeFiles=1\r\nShowIcons=1\r\ntypeN_=0\r\nT_OP_DRAGDROP=2\r\n"
              "accountsubdir=1\r\nMaxDecodedPixels=268435456\r\n"
              "\r\n[FontSettingsPanelObjects]\r\nNameFontPanelObjCat=MS Sans Serif\r\n"
              "SizeFontPanelObj=8\r\nColorFontPanelObjCat=0\r\n"
              "NameFontPanelObjFil=MS Sans Serif\r\nColorFontPanelObjFil=0\r\n"
              "\r\n[Decodind options]\r\nTarget coding images=8\r\n");
}

TEST(AppSettings, StoredValuesAsTheyAreRead) {
    struct Case {
        const char* section;
        const char* key;
        const char* stored;
        // A pointer to member lets one table cover different fields, as long as they are all
        // 32-bit integers.
        std::int32_t AppSettings::*field;
        std::int32_t expected;
    };
    const Case cases[] = {
        // A value that does not parse is the default.
        {"MainWindowState", "Top", "abc", &AppSettings::Top, 117},
        {"Window1State", "ProportionPanel", "", &AppSettings::ProportionPanel, 50},
        {"SettingsState", "T_OP_DRAGDROP", "2.5", &AppSettings::T_OP_DRAGDROP, 2},
        // Values outside their range are kept (the users check them), all but the current
        // panel, where only 1 names the right one.
        {"Decodind options", "Target coding images", "16", &AppSettings::TargetBits, 16},
        {"Window1State", "NActTab1P", "7", &AppSettings::NActTab1P, 7},
        {"SettingsState", "typeN_", "9", &AppSettings::typeN_, 9},
        {"Window1State", "NactP", "1", &AppSettings::NactP, 1},
        {"Window1State", "NactP", "2", &AppSettings::NactP, 0},
        {"Window1State", "NactP", "-1", &AppSettings::NactP, 0},
    };
    TempDir dir;
    const std::string path = dir.File("t.INI");
    for (const Case& c : cases) {
        // Each case replaces the whole file with a single key, so nothing from the case before can
        // influence the result.
        WriteText(path, std::string("[") + c.section + "]\n" + c.key + "=" + c.stored + "\n");
        EXPECT_EQ(ReadAppSettings(ProfileFile(path), {}).*c.field, c.expected)
            << c.key << "=" << c.stored;
    }

    // Booleans: any integer but 0 is true; a word is the default.
    WriteText(path, "[SettingsState]\nShowWH=0\nShowIcons=5\nShowAllFiles=no\n");
    const AppSettings flags = ReadAppSettings(ProfileFile(path), {});
    EXPECT_FALSE(flags.ShowWH);
    EXPECT_TRUE(flags.ShowIcons);
    EXPECT_TRUE(flags.ShowAllFiles);

    // The language is kept as the byte stored; a value no byte holds is English.
    const std::pair<const char*, int> languages[] = {{"0", 0},     {"1", 1},   {"7", 7},
                                                     {"255", 255}, {"256", 1}, {"-1", 1}};
    // Out-of-range numbers must not wrap into a byte: 256 would become 0 and -1 would become 255,
    // both of which are valid stored values.
    for (const auto& [stored, expected] : languages) {
        WriteText(path, std::string("[Languages]\nLanguage=") + stored + "\n");
        EXPECT_EQ(ReadAppSettings(ProfileFile(path), {}).Language, expected) << stored;
    }
}

TEST(AppSettings, SettingsDialogFillsFromTheFileAndMemory) {
    struct Case {
        const char* typeN;
        const char* dragDrop;
        bool time, resolution, page, copy, move;
    };
    // For typeN_, 0, 1 and 2 check RadioButton5, 6 and 7; for T_OP_DRAGDROP, 2 checks RadioButton3
    // and 1 checks RadioButton4. Another number leaves its group with no button checked.
    const Case cases[] = {
        {"0", "2", true, false, false, true, false},
        {"1", "1", false, true, false, false, true},
        {"2", "3", false, false, true, false, false},
        {"5", "0", false, false, false, false, false},
    };
    TempDir dir;
    const std::string path = dir.File("t.INI");
    for (const Case& c : cases) {
        WriteText(path, std::string("[SettingsState]\ntypeN_=") + c.typeN +
                            "\nT_OP_DRAGDROP=" + c.dragDrop + "\n");
        // The settings in memory hold the defaults 0 and 2 in each case, so the buttons of the
        // later cases can come only from the file.
        const SettingsDialogValues v = FillSettingsDialog(ProfileFile(path), AppSettings{});
        EXPECT_EQ(v.RadioButton5, c.time) << c.typeN;
        EXPECT_EQ(v.RadioButton6, c.resolution) << c.typeN;
        EXPECT_EQ(v.RadioButton7, c.page) << c.typeN;
        EXPECT_EQ(v.RadioButton3, c.copy) << c.dragDrop;
        EXPECT_EQ(v.RadioButton4, c.move) << c.dragDrop;
    }

    // The file-list choice follows memory; the check boxes follow the file.
    WriteText(path, "[SettingsState]\nShowAllFiles=1\nShowWH=0\nShowSizeFiles=0\n");
    AppSettings memory;
    memory.ShowAllFiles = false;
    memory.ShowWH = true;
    // ShowAllFiles is 1 in the file but false in memory, and RadioButton2 is checked. ShowWH is
    // the other way round, and CheckBox1 follows the file's 0. The three keys the file lacks give
    // checked boxes, their default.
    const SettingsDialogValues v = FillSettingsDialog(ProfileFile(path), memory);
    EXPECT_FALSE(v.RadioButton1);
    EXPECT_TRUE(v.RadioButton2);
    EXPECT_FALSE(v.CheckBox1);
    EXPECT_TRUE(v.CheckBox2);
    EXPECT_FALSE(v.CheckBox3);
    EXPECT_TRUE(v.CheckBox4);
    EXPECT_TRUE(v.CheckBox5);
}

TEST(AppSettings, SettingsDialogApplies) {
    TempDir dir;
    const std::string path = dir.File("t.INI");
    WriteText(path, "[SettingsState]\r\nShowWH=1\r\n");
    ProfileFile file(path);
    AppSettings s;
    // 7 and 9 belong to no button, so finding them unchanged after the apply shows that an
    // unchecked group writes nothing of its own.
    s.typeN_ = 7;
    s.T_OP_DRAGDROP = 9;

    // No button of a group checked: its value stays.
    SettingsDialogValues v;
    v.RadioButton2 = true;
    v.CheckBox2 = true;
    v.CheckBox5 = true;
    // One call changes both the settings in memory and the file, so the two are checked separately
    // below.
    ASSERT_TRUE(ApplySettingsDialog(v, s, file));
    EXPECT_FALSE(s.ShowAllFiles);
    EXPECT_FALSE(s.ShowWH);
    EXPECT_TRUE(s.ShowPriznak);
    EXPECT_FALSE(s.ShowSizeFiles);
    EXPECT_FALSE(s.ShowIcons);
    EXPECT_TRUE(s.accountsubdir);
    EXPECT_EQ(s.typeN_, 7);
    EXPECT_EQ(s.T_OP_DRAGDROP, 9);
    // The ShowWH line already there is changed where it stands, and the other keys follow it in
    // the order they are written. Values the dialog left alone, such as 7 and 9, are written as
    // well.
    EXPECT_EQ(ReadText(path),
              "[SettingsState]\r\nShowWH=0\r\nShowAllFiles=0\r\nShowPriznak=1\r\n"
              "ShowSizeFiles=0\r\nShowIcons=0\r\ntypeN_=7\r\nT_OP_DRAGDROP=9\r\n"
              "accountsubdir=1\r\nMaxDecodedPixels=268435456\r\n");

    // v keeps its earlier choices, so this second apply differs only in the two groups that now
    // have a button checked.
    v.RadioButton6 = true;
    v.RadioButton4 = true;
    ASSERT_TRUE(ApplySettingsDialog(v, s, file));
    EXPECT_EQ(s.typeN_, 1);
    EXPECT_EQ(s.T_OP_DRAGDROP, 1);
    // Filled again from the file, the dialog shows what was applied.
    const SettingsDialogValues shown = FillSettingsDialog(ProfileFile(path), s);
    EXPECT_TRUE(shown.RadioButton6);
    EXPECT_TRUE(shown.RadioButton4);
    EXPECT_TRUE(shown.CheckBox2);
    EXPECT_FALSE(shown.CheckBox1);

    // The dialog's own position.
    EXPECT_EQ(ReadSettingsDialogPosition(file, {10, 20}).top, 10);
    ASSERT_TRUE(WriteSettingsDialogPosition(file, {30, 40}));
    const DialogPosition position = ReadSettingsDialogPosition(ProfileFile(path), {10, 20});
    EXPECT_EQ(position.top, 30);
    EXPECT_EQ(position.left, 40);
}

TEST(AppSettings, TheDecodedPixelBoundRoundTripsBeyondThirtyTwoBits) {
    TempDir dir;
    const std::string path = dir.File("Texorel.INI");
    {
        ProfileFile file(path);
        EXPECT_EQ(ReadAppSettings(file, {}).MaxDecodedPixels, std::uint64_t{268435456});
        AppSettings s;
        // Cut to 32 bits this would read back as 1705032704, so reading, writing and the dialog's
        // Edit1 all have to carry 64 bits.
        s.MaxDecodedPixels = 6'000'000'000;  // beyond a 32-bit integer
        ASSERT_TRUE(WriteDisplaySettings(file, s));
    }
    ProfileFile again(path);
    EXPECT_EQ(ReadAppSettings(again, {}).MaxDecodedPixels, std::uint64_t{6'000'000'000});
    // The settings passed in hold the default bound, so this number comes from the file, as the
    // check boxes do.
    EXPECT_EQ(FillSettingsDialog(again, {}).Edit1, std::uint64_t{6'000'000'000});

    // The dialog's value is applied and written; no valid number keeps the value.
    AppSettings s;
    SettingsDialogValues values = FillSettingsDialog(again, s);
    values.Edit1 = 40000;
    ASSERT_TRUE(ApplySettingsDialog(values, s, again));
    EXPECT_EQ(s.MaxDecodedPixels, 40000u);
    // 0 stands for no valid number here: the apply still succeeds, and the 40000 set just before
    // stays in memory and in the file.
    values.Edit1 = 0;
    ASSERT_TRUE(ApplySettingsDialog(values, s, again));
    EXPECT_EQ(s.MaxDecodedPixels, 40000u);
    EXPECT_EQ(ProfileFile(path).ReadValue("SettingsState", "MaxDecodedPixels"), "40000");

    // What is not a whole number of at least 1 reads as the default.
    for (const char* stored : {"0", "-1", "abc", "12 ", "", "18446744073709551616"}) {
        SCOPED_TRACE(stored);
        ASSERT_TRUE(again.WriteString("SettingsState", "MaxDecodedPixels", stored));
        EXPECT_EQ(ReadAppSettings(again, {}).MaxDecodedPixels, kDefaultMaxDecodedPixels);
    }
}

}  // namespace
}  // namespace texorel::settings
