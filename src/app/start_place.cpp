/*
 * Turns the first argument that is not an option into a place for the left panel and opens it
 * there. StartArgumentOf picks the argument, StartPlaceOf works out a path, a file name and a
 * message without touching any window, and OpenStartPlace applies them. A message with an empty
 * path leaves the usual start in place; a message with a path is printed and the path is still
 * opened.
 */
#include "app/start_place.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include <QFileInfo>

#include "app/form1.h"
#include "app/program_options.h"
#include "panels/files_panel.h"
#include "panels/text_case.h"
#include "places/container_listing.h"
#include "places/frame_names.h"
#include "places/listing_rows.h"
#include "places/object_path.h"
#include "platform/drive_map.h"
#include "texts/string_table.h"

namespace texorel::app {
namespace {

constexpr int kNoDriveHolds = 380;
constexpr int kStartAsUsual = 381;
constexpr int kNotFound = 382;
constexpr int kCannotOpenShowingFolder = 383;

// An unknown option counts as taking no value, so the argument after it can become the start
// place. An option with a value must be listed in kProgramOptions to have that value skipped.
bool TakesValue(const QString& option) {
    const std::string name = option.toStdString();
    for (const ProgramOption& known : kProgramOptions)
        if (known.name == name) return known.takesValue;
    return false;
}

std::string Utf8(const QString& text) {
    return text.toUtf8().toStdString();
}

// The row of the panel that shows the file of that name, or -1.
std::int32_t RowOfFile(const panels::FilesPanel& panel, const std::string& fileName) {
    for (std::int32_t row = 0; row < panel.rowCount(); ++row) {
        const panels::PanelRow& item = panel.rows()[static_cast<std::size_t>(row)];
        // Rows keep name and type apart, so "a" with type "png" is compared as "a.png". The
        // comparison is case-sensitive, and a directory of the same name is passed over.
        const std::string name = item.type.empty() ? item.name : item.name + "." + item.type;
        if (name == fileName && item.type != places::kDirectoryType) return row;
    }
    return -1;
}

}  // namespace

// Index 0 is the program itself. After "--" even a leading dash is accepted: "--mark a.png --
// -b.png" skips the option with its value, then returns "-b.png". An empty string means no place
// was given.
QString StartArgumentOf(const QStringList& arguments) {
    bool options = true;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (options && argument == QStringLiteral("--")) {
            options = false;
            continue;
        }
        if (options && argument.startsWith(QLatin1Char('-'))) {
            if (TakesValue(argument)) ++i;
            continue;
        }
        return argument;
    }
    return QString();
}

StartPlace StartPlaceOf(const QString& nativePath, std::int32_t frameDimension,
                        const texts::StringTable& texts) {
    StartPlace place;
    const QFileInfo info(nativePath);
    const std::string shown = Utf8(nativePath);
    if (!info.exists()) {
        place.message = texts.Text(kNotFound) + shown + texts.Text(kStartAsUsual);
        return place;
    }
    // The path as given (made absolute, "." and ".." taken out) first, so that a drive whose
    // root is reached through a link still holds it; then with every link resolved.
    std::optional<std::string> program = platform::ProgramPath(Utf8(info.absoluteFilePath()));
    if (!program && !info.canonicalFilePath().isEmpty())
        program = platform::ProgramPath(Utf8(info.canonicalFilePath()));
    if (!program) {
        place.message = texts.Text(kNoDriveHolds) + shown + texts.Text(kStartAsUsual);
        return place;
    }
    if (info.isDir()) {
        place.path = places::WithTrailingSeparator(*program);
        return place;
    }
    const std::int64_t count = places::ContainerCount(*program, frameDimension);
    const bool mmp = panels::IsMmpType(places::ContainerExtension(*program));
    // An MMP container opens even with a count of 0, and only a negative count sends it to the
    // folder view. Other files need at least two entries, so a file with a single image is shown
    // in its folder.
    if (mmp ? count >= 0 : count > 1) {
        place.path = *program + "::";
        return place;
    }
    // Any other file is shown in its folder, with the cursor on it.
    const std::size_t separator = program->rfind('\\');
    // The separator stays with the folder: "D:\pics\a.png" gives "D:\pics\" and "a.png".
    place.path = program->substr(0, separator + 1);
    place.fileName = program->substr(separator + 1);
    if (mmp) place.message = texts.Text(kCannotOpenShowingFolder) + shown;
    return place;
}

void OpenStartPlace(TForm1& form, const QStringList& arguments) {
    const QString argument = StartArgumentOf(arguments);
    if (argument.isEmpty()) return;
    panels::PanelContext& context = form.context();
    const StartPlace place =
        StartPlaceOf(argument, places::FrameDimensionOf(context.settings.typeN_), context.texts);
    if (!place.message.empty()) std::fprintf(stderr, "texorel: %s\n", place.message.c_str());
    if (place.path.empty()) return;
    panels::FilesPanel& left = *form.FP1();
    // The path is set first because RowOfFile then searches the panel's rows.
    left.SetPath(place.path);
    left.MakeActive();
    // With no file name, or a file without a row, the cursor goes to row 0.
    left.MoveCursorTo(place.fileName.empty() ? 0 : std::max(0, RowOfFile(left, place.fileName)));
}

}  // namespace texorel::app
