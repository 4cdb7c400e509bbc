// The MMP file type the program installs: a desktop that reads its shared-mime-info file knows
// MMP files by name, whatever the case of their extension.
#include <cstdlib>
#include <filesystem>

#include <QMimeDatabase>

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace texorel::test {
namespace {

TEST(MimeType, MmpFilesAreKnownByTheirExtensionInAnyCase) {
    // The definition installed as the only package of a data folder of the test's own, and
    // the database built from it as update-mime-database does after an install.
    TempDir data;
    const std::filesystem::path packages = std::filesystem::path(data.path()) / "mime/packages";
    std::filesystem::create_directories(packages);
    std::filesystem::copy_file(TEXOREL_MIME_FILE, packages / "texorel.xml");
    const std::string update = "update-mime-database " + data.path() + "/mime";
    if (std::system("command -v update-mime-database >/dev/null") != 0)
        GTEST_SKIP() << "update-mime-database is missing (package shared-mime-info)";
    ASSERT_EQ(std::system(update.c_str()), 0) << update;
    ScopedEnv dirs("XDG_DATA_DIRS", data.path());
    ScopedEnv home("XDG_DATA_HOME", data.path() + "/none");

    const QMimeDatabase database;
    for (const char* name : {"Maps.MMP", "maps.mmp", "Maps.Mmp"})
        EXPECT_EQ(database.mimeTypeForFile(QString::fromLatin1(name), QMimeDatabase::MatchExtension)
                      .name(),
                  QStringLiteral("application/x-mmp-texture"))
            << name;
    const QMimeType type = database.mimeTypeForName(QStringLiteral("application/x-mmp-texture"));
    EXPECT_EQ(type.comment(), QStringLiteral("MMP texture container"));
    EXPECT_NE(
        database.mimeTypeForFile(QStringLiteral("Maps.mmpx"), QMimeDatabase::MatchExtension).name(),
        QStringLiteral("application/x-mmp-texture"));
}

}  // namespace
}  // namespace texorel::test
