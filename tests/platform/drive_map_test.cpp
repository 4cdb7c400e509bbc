/*
 * Checks the table of drive letters and the path conversions that rest on it. BuildDriveMap gets
 * the variable's text, the home folder and the mount table as arguments, so its tests leave the
 * environment alone. The conversions take no table, so their test sets TEXOREL_DRIVES and calls
 * ReloadDrives before using them.
 */
#include "platform/drive_map.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "support/test_support.h"

namespace texorel::platform {
namespace {

TEST(DriveMap, VariableReplacesTheDefaults) {
    // The result is ordered by letter, d becomes D and its root loses the final slash. Of the four
    // entries, x has no equals sign and Q= has no root, so two drives remain.
    const std::vector<Drive> drives = BuildDriveMap("d=/data/two/;C=/data/one;x;Q=", "/home/u", "");
    ASSERT_EQ(drives.size(), 2u);
    EXPECT_EQ(drives[0].letter, 'C');
    EXPECT_EQ(drives[0].root, "/data/one");
    EXPECT_EQ(drives[1].letter, 'D');
    EXPECT_EQ(drives[1].root, "/data/two");
}

TEST(DriveMap, DefaultsFollowTheMountTable) {
    test::TempDir dir;
    const std::string table = dir.File("mounts");
    test::WriteBytes(table, [] {
        const std::string text =
            "/dev/vda1 / ext4 rw 0 0\n"
            "proc /proc proc rw 0 0\n"
            "/dev/vda2 /boot/efi vfat rw 0 0\n"
            "/dev/sdb1 /media/usb\\040stick vfat rw 0 0\n"
            "tmpfs /run tmpfs rw 0 0\n"
            "server:/share /mnt/share nfs4 rw 0 0\n"
            "/dev/vda3 /home/u ext4 rw 0 0\n";
        return test::Bytes(text.begin(), text.end());
    }());
    const std::vector<Drive> drives = BuildDriveMap("", "/home/u/", table);
    // The seven mounts leave four drives: the home folder, listed once although it is also a
    // mount, then the root, the stick and the network share. The \040 in the table is an escaped
    // space.
    ASSERT_EQ(drives.size(), 4u);
    EXPECT_EQ(drives[0].root, "/home/u");
    EXPECT_EQ(drives[1].root, "/");
    EXPECT_EQ(drives[2].letter, 'E');
    EXPECT_EQ(drives[2].root, "/media/usb stick");
    EXPECT_EQ(drives[3].letter, 'F');
    EXPECT_EQ(drives[3].root, "/mnt/share");
}

TEST(DriveMap, ProgramAndNativePathsConvertBothWays) {
    ::setenv("TEXOREL_DRIVES", "C=/srv/c;D=/;E=/srv/c/deep", 1);
    ReloadDrives();
    EXPECT_EQ(NativePath("C:\\Pics\\photo.jpg"), "/srv/c/Pics/photo.jpg");
    EXPECT_EQ(NativePath("c:\\"), "/srv/c/");
    EXPECT_EQ(NativePath("D:\\etc\\x"), "/etc/x");
    EXPECT_EQ(NativePath("relative/native.mmp"), "relative/native.mmp");
    EXPECT_EQ(NativePath("Z:\\nothing"), std::nullopt);

    EXPECT_EQ(ProgramPath("/srv/c/Pics/photo.jpg"), "C:\\Pics\\photo.jpg");
    EXPECT_EQ(ProgramPath("/srv/c/deep/a"), "E:\\a");  // the longest root wins
    EXPECT_EQ(ProgramPath("/srv/cc"), "D:\\srv\\cc");  // not below /srv/c
    EXPECT_EQ(ProgramPath("/srv/c"), "C:\\");
    EXPECT_EQ(ProgramPath("/srv/c/back\\slash"), std::nullopt);
    ::unsetenv("TEXOREL_DRIVES");
    // Reloading after the variable is gone keeps this test's drives from reaching later tests in
    // the same process.
    ReloadDrives();
}

}  // namespace
}  // namespace texorel::platform
