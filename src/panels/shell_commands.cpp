// The shell commands of a panel: opening the cursor row, copying, moving and deleting files and
// directories with their questions, progress and failure report, the new directory, the new
// empty MMP file, the text editor and the help page.
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include <QDesktopServices>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>

#include "fileops/shell_operation.h"
#include "mmp/editing.h"
#include "panels/files_panel.h"
#include "panels/shell_progress.h"
#include "panels/text_case.h"
#include "places/listing_rows.h"
#include "places/object_exists.h"
#include "places/object_path.h"
#include "platform/drive_map.h"
#include "texts/reason_text.h"
#include "texts/text_ids.h"
#include "translate/failure_reasons.h"

namespace texorel::panels {
namespace {

namespace fs = std::filesystem;

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// The window that owns the panel's boxes: the main window holding its half.
QWidget* OwnerWindow(const PanelControls& controls) {
    return controls.half ? controls.half->window() : nullptr;
}

// Puts up one modal box and gives back the button pressed. A messageBox hook in the context takes
// precedence and gets the whole request, but not the owner window. Both ways must answer with
// QMessageBox button values, because the callers compare the result with constants such as Yes and
// Ok.
int ShowMessage(PanelContext& context, QWidget* owner,
                const PanelContext::MessageRequest& request) {
    if (context.messageBox) return context.messageBox(request);
    QMessageBox box(static_cast<QMessageBox::Icon>(request.icon), request.caption, request.text,
                    QMessageBox::StandardButtons(request.buttons), owner);
    // A defaultButton of 0 means that the caller names none, so the choice of the button Enter
    // presses is left to Qt.
    if (request.defaultButton != 0)
        box.setDefaultButton(static_cast<QMessageBox::StandardButton>(request.defaultButton));
    if (!request.details.isEmpty()) box.setDetailedText(request.details);
    return box.exec();
}

// A warning with a single Ok button, for reports that need no answer, so the result of ShowMessage
// is dropped.
void Warn(PanelContext& context, QWidget* owner, const QString& caption, const QString& text,
          const QString& details = {}) {
    ShowMessage(context, owner,
                {caption, text, details, QMessageBox::Warning, QMessageBox::Ok, QMessageBox::Ok});
}

// Gives the file to the application the desktop has for it, or to the context's hook when one is
// set. The path must be a native one: fromLocalFile turns it into a file URL and takes care of
// characters such as "#" or "%" that a hand-built URL string would misread.
bool OpenWithDesktopDefault(PanelContext& context, const std::string& native) {
    if (context.openWithDesktop) return context.openWithDesktop(native);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(Q(native)));
}

// Starts a program detached, so that it outlives this process and the panel does not wait for it.
// The result tells only whether the start succeeded, not how the program ended. With an empty
// working directory the program inherits that of this process.
bool StartProgramDefault(PanelContext& context, const std::string& program,
                         const std::vector<std::string>& arguments,
                         const std::string& workingDirectory) {
    if (context.startProgram) return context.startProgram(program, arguments, workingDirectory);
    QStringList list;
    for (const auto& argument : arguments)
        list << Q(argument);
    return QProcess::startDetached(Q(program), list, Q(workingDirectory));
}

// A program the system can run: executable for the user and starting as an ELF image or a
// script. Files on file systems without permissions (FAT, NTFS mounts) carry the executable bit
// throughout; they open with their application instead.
bool IsProgram(const std::string& native) {
    const QFileInfo info(Q(native));
    if (!info.isFile() || !info.isExecutable()) return false;
    std::ifstream in(native, std::ios::binary);
    std::array<char, 4> head{};
    // A file shorter than four bytes makes read fail, yet gcount still holds what arrived, so the
    // tests below go by `got` and not by the stream's state. A file holding just "#!" gives got =
    // 2 and counts as a script; one that cannot be opened gives 0 and is no program.
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    const auto got = in.gcount();
    if (got >= 4 && head[0] == '\x7f' && head[1] == 'E' && head[2] == 'L' && head[3] == 'F')
        return true;
    return got >= 2 && head[0] == '#' && head[1] == '!';
}

// The line of the progress window: what is done where.
QString ProgressLine(const texts::StringTable& texts, fileops::ShellKind kind,
                     const std::string& destination) {
    if (kind == fileops::ShellKind::Copy) return Q(texts.Text(178) + destination);
    if (kind == fileops::ShellKind::Move) return Q(texts.Text(179) + destination);
    return {};
}

// The questions, progress and cancel of one shell operation in the window program. A question
// is asked with the progress window out of the way, so that the box is in front and answerable.
class PanelShellHost : public fileops::ShellHost {
  public:
    PanelShellHost(PanelContext& context, QWidget* owner, fileops::ShellKind kind,
                   const std::string& destination)
        : context_(context),
          owner_(owner),
          progress_(context.texts, owner, ProgressLine(context.texts, kind, destination),
                    context.fileProgressDelay) {}

    // The question asked before any work starts. Copying has Ok as its default button, since it
    // begins by removing nothing; moving, deleting and recycling keep Cancel, so that a stray
    // Enter does not start them. For a copy or a move the destination is appended directly to the
    // table's text. Closing the box or pressing Esc answers Cancel, and only Ok gives true.
    bool Confirm(fileops::ShellQuestion question, const std::string& destination) override {
        int id = 178;
        int defaultButton = QMessageBox::Cancel;
        std::string text;
        switch (question) {
            case fileops::ShellQuestion::Copy:
                text = Text(178) + destination;
                defaultButton = QMessageBox::Ok;
                break;
            case fileops::ShellQuestion::Move:
                text = Text(179) + destination;
                break;
            case fileops::ShellQuestion::Delete:
                id = 180;
                text = Text(id);
                break;
            case fileops::ShellQuestion::Recycle:
                id = 177;
                text = Text(id);
                break;
        }
        const int answer = Ask({Q(Text(30)),
                                Q(text),
                                {},
                                QMessageBox::Question,
                                QMessageBox::Ok | QMessageBox::Cancel,
                                defaultButton});
        return answer == QMessageBox::Ok;
    }

    // Asked for a target that already exists. No is the default button, so Enter keeps the
    // existing file. The answers for all are only passed on here; this class does not remember
    // them, so applying them to later files is left to the operation that asks.
    fileops::ReplaceAnswer ConfirmReplace(const std::string& target) override {
        // "The file <path> does exist / Overwrite file ?"
        const std::string text = Text(14) + target + Text(43) + "\n" + Text(51) + " ?";
        const int answer = Ask({Q(Text(30)),
                                Q(text),
                                {},
                                QMessageBox::Question,
                                QMessageBox::Yes | QMessageBox::YesToAll | QMessageBox::No |
                                    QMessageBox::NoToAll | QMessageBox::Cancel,
                                QMessageBox::No});
        switch (answer) {
            case QMessageBox::Yes:
                return fileops::ReplaceAnswer::Yes;
            case QMessageBox::YesToAll:
                return fileops::ReplaceAnswer::YesToAll;
            case QMessageBox::No:
                return fileops::ReplaceAnswer::No;
            case QMessageBox::NoToAll:
                return fileops::ReplaceAnswer::NoToAll;
            // Cancel, Esc and the box's close button arrive here, and so would any value a
            // messageBox hook returns that is not one of the four above; nothing is replaced on an
            // unknown answer.
            default:
                return fileops::ReplaceAnswer::Cancel;
        }
    }

    void Progress(const fileops::ShellProgress& progress) override { progress_.Update(progress); }

    // The flag is set from the progress window's own events, which are handled inside Update. The
    // operation therefore learns of a cancel by asking here between its Progress reports, and
    // nothing is interrupted midway.
    bool CancelRequested() override { return progress_.CancelRequested(); }

    // The progress window goes before the operation reports what it did not do.
    void Finish() { progress_.Close(); }

  private:
    const std::string& Text(int id) const { return context_.texts.Text(id); }

    // Both questions go through here, so the pair of Suspend and Resume has one place. If the
    // progress window has not come up yet, Suspend does nothing and Resume finds nothing to bring
    // back, so a question early in the work does not make the window appear before its delay.
    int Ask(const PanelContext::MessageRequest& request) {
        progress_.Suspend();
        const int answer = ShowMessage(context_, owner_, request);
        progress_.Resume();
        return answer;
    }

    // The context and the owner are borrowed, not owned: the host must not outlive the operation
    // it is created for. ShellFileOperation keeps it on its stack for that span.
    PanelContext& context_;
    QWidget* owner_;
    // Built together with the host, but without a visible dialog; the first Progress calls start
    // its clock and later ones show it.
    ShellProgressWindow progress_;
};

// What an operation did not do, as one box: each failure with its reason and, after a cancel,
// the objects it did not reach; the first lines of each part in its text, all of them on request.
void ReportOutcome(PanelContext& context, QWidget* owner, const fileops::ShellResult& result) {
    constexpr std::size_t kShown = 15;
    constexpr int kNotReached = 220;  // "Cancelled. Not done:"
    QString text;
    QString details;
    bool cut = false;
    // Adds one part to both texts: the box text takes at most kShown lines, the details take them
    // all. With 20 failures the box shows 15 lines and then "... (20)", the total and not the
    // remainder, and `cut` is set so that the full list is offered as details. Each part has its
    // own limit, so 15 failures and 15 unreached paths both appear whole.
    const auto add = [&](const std::vector<QString>& lines) {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (i < kShown) text += lines[i] + "\n";
            details += lines[i] + "\n";
        }
        if (lines.size() > kShown) {
            text += QString("... (%1)\n").arg(static_cast<qulonglong>(lines.size()));
            cut = true;
        }
    };
    std::vector<QString> failures;
    for (const fileops::ShellFailure& failure : result.failures)
        failures.push_back(Q(fileops::DescribeFailure(failure, context.texts)));
    add(failures);
    if (!result.notDone.empty()) {
        const QString head = Q(context.texts.Text(kNotReached)) + "\n";
        // A blank line separates the two parts, but only when failures stand before this one;
        // otherwise the heading opens the text.
        text += (text.isEmpty() ? QString() : QStringLiteral("\n")) + head;
        details += (details.isEmpty() ? QString() : QStringLiteral("\n")) + head;
        std::vector<QString> paths;
        for (const std::string& path : result.notDone)
            paths.push_back(Q(path));
        add(paths);
    }
    // No failures and nothing left undone: a complete success is silent.
    if (text.isEmpty()) return;
    // A failure decides the look of the box even when the work was also cancelled: the warning
    // icon and caption 41. A cancel without failures is only information under caption 30.
    const bool failed = !result.failures.empty();
    ShowMessage(context, owner,
                {Q(context.texts.Text(failed ? 41 : 30)), text.trimmed(),
                 cut ? details.trimmed() : QString(),
                 failed ? QMessageBox::Warning : QMessageBox::Information, QMessageBox::Ok,
                 QMessageBox::Ok});
}

}  // namespace

// Runs one copy, move or deletion from the question to the refreshed lists. RunShellOperation does
// the work and calls back into the host for questions, progress and cancel. The call returns only
// when the operation has ended, and its steps are ordered: close the progress window, report, then
// relist.
void FilesPanel::ShellFileOperation(int kind, const std::vector<std::string>& sources,
                                    const std::string& target) {
    if (kind != OP_MOVE && kind != OP_COPY && kind != OP_DELETE) return;
    // The cast relies on the OP_ constants having the same numbers as the ShellKind enumerators; a
    // new kind must be added to both and to the test above.
    const auto shellKind = static_cast<fileops::ShellKind>(kind);
    // A deletion has no destination; the panel's own path stands in for it.
    const std::string destination = kind == OP_DELETE && target.empty() ? path_ : target;
    if (sources.empty() || destination.empty()) return;

    // The boxes and the progress window process events while RunShellOperation is still on the
    // stack, so another command can arrive in the middle of it. The flag lives in the context and
    // turns such a second operation away without a message.
    if (context_.fileOperationRunning) return;

    QWidget* owner = OwnerWindow(controls_);
    PanelShellHost host(context_, owner, shellKind, destination);
    context_.fileOperationRunning = true;
    const fileops::ShellResult result = fileops::RunShellOperation(
        sources, destination, shellKind, kind == OP_DELETE && context_.useRecycleBin, host);
    context_.fileOperationRunning = false;
    host.Finish();
    // The user declined the opening question, so nothing has changed on disk: no report and no
    // relisting.
    if (!result.confirmed) return;
    ReportOutcome(context_, owner, result);
    context_.forceRelist = true;
    Refresh(topRow_);
    // The other panel may be showing the source or the destination directory, so it is read again
    // too. Both panels are refreshed from their own top row, which keeps the scroll position.
    if (other_) {
        context_.forceRelist = true;
        other_->Refresh(other_->topRow_);
    }
}

// Opens the cursor row by the first way that fits: a directory is listed, a container is entered,
// an MMP file that could not be entered is explained, a program is started, and whatever remains
// goes to the desktop. The order matters: the MMP test has to follow EnterContainer, because it
// stands for the failed attempt.
void FilesPanel::OpenObject() {
    MakeActive();
    const std::int32_t row = cursorRow_;
    if (row < 0 || row >= rowCount()) return;
    // Inside a container only "..", row 0, can be opened.
    if (inContainer_ && row != 0) return;
    if (rows_[static_cast<std::size_t>(row)].type == places::kDirectoryType) {
        OpenRow(row);
        return;
    }
    if (EnterContainer(row)) return;
    if (IsMmpType(rows_[static_cast<std::size_t>(row)].type)) {
        // An MMP file is this program's own: one it cannot enter is reported with the reason,
        // never handed to the desktop, which knows no application for it.
        ReportUnopenableMmp(RowPath(row));
        return;
    }

    const auto fail = [this](const char* text) {
        ShowMessage(context_, nullptr,
                    {"ERROR", text, {}, QMessageBox::Critical, QMessageBox::Ok, QMessageBox::Ok});
    };
    const auto directory = platform::NativePath(path_);
    // The overloads taking an error code do not throw, so a path that cannot be examined ends in
    // the messages below and not in an exception.
    std::error_code ec;
    if (!directory || !fs::is_directory(*directory, ec)) {
        fail("The specified path was not found");
        return;
    }
    const auto file = platform::NativePath(RowPath(row));
    if (!file || !fs::exists(fs::symlink_status(*file, ec))) {
        fail("The specified file was not found");
        return;
    }
    // Tested before IsProgram, which merely answers false for a file it cannot read; without this
    // step such a file would go on to the desktop and the user would not be told about the denied
    // access.
    if (!QFileInfo(Q(*file)).isReadable()) {
        fail("The operating system denied access to the specified file");
        return;
    }
    // A program is started without arguments and with the panel's directory as its working
    // directory, so relative names inside it resolve there.
    if (IsProgram(*file)) {
        if (!StartProgramDefault(context_, *file, {}, *directory))
            fail("The .EXE file is invalid (non-Win32 .EXE or error in .EXE image)");
        return;
    }
    if (!OpenWithDesktopDefault(context_, *file))
        fail("There is no application associated with the given filename extension");
}

void FilesPanel::ReportUnopenableMmp(const std::string& path) {
    const auto& texts = context_.texts;
    // MmpFileProblem looks for the reason separately, since EnterContainer only says yes or no.
    // When no reason text results, the general one is used, so the message does not end in
    // mid-sentence.
    std::string why = texts::ReasonText(texts, translate::MmpFileProblem(path, false));
    if (why.empty()) why = texts.Text(texts::ids::kCannotOpenOrRead);
    Warn(
        context_, OwnerWindow(controls_), Q(texts.Text(texts::ids::kError)),
        Q(texts.Text(texts::ids::kTheFile) + path + texts.Text(texts::ids::kCannotBeOpened) + why));
}

// Asks for a name, makes the directory and puts the cursor on its row. The panel gives up the
// focus for the prompt and takes it back straight after, also when the prompt was cancelled. A
// cancelled prompt, or a missing hook, yields an empty name and ends the command there.
void FilesPanel::NewDirectory() {
    Unfocus();
    const std::string name = context_.askDirectoryName ? context_.askDirectoryName() : "";
    Focus();
    if (!name.empty()) {
        // The name is appended without a separator, so path_ has to end in one already.
        const std::string path = path_ + name;
        const auto& texts = context_.texts;
        QWidget* owner = OwnerWindow(controls_);
        const QString notCreated = Q(texts.Text(79) + path + texts.Text(80));
        if (places::ObjectExists(path)) {
            Warn(context_, owner, Q(texts.Text(41)), notCreated + "\n" + Q(texts.Text(81)));
        } else {
            // Inside a container there is no directory to make one in.
            const auto native = inContainer_ || places::HasInnerPart(path)
                                    ? std::nullopt
                                    : platform::NativePath(path);
            std::error_code ec;
            if (!native || !fs::create_directory(*native, ec)) {
                // Inside a container there is no reason to tell; a name that came into being
                // since the check above is reported by create_directory without an error.
                const platform::FailureReason reason =
                    !native ? platform::FailureReason{}
                            : platform::FailureReason::System(ec ? ec.value() : EEXIST);
                Warn(context_, owner, Q(texts.Text(41)),
                     Q(texts::WithReason(texts, texts.Text(79) + path + texts.Text(80), reason)));
            } else {
                context_.forceRelist = true;
                Refresh(topRow_);
                // The new row's place depends on the listing, so it is searched for after the
                // refresh. The type is compared as well, since a file can be listed under the same
                // name.
                for (std::int32_t row = 0; row < rowCount(); ++row) {
                    const PanelRow& item = rows_[static_cast<std::size_t>(row)];
                    if (item.name == name && item.type == places::kDirectoryType) {
                        MoveCursorTo(row);
                        break;
                    }
                }
            }
        }
    }
}

// Works like NewDirectory, with the difference that an existing object leads to a question and not
// to a refusal. Only Yes goes on; No is the default, and Esc counts as No.
void FilesPanel::NewEmptyMmp() {
    Unfocus();
    const std::string name = context_.askMmpName ? context_.askMmpName() : "";
    Focus();
    if (!name.empty()) {
        const std::string path = path_ + name;
        const auto& texts = context_.texts;
        QWidget* owner = OwnerWindow(controls_);
        bool go = true;
        if (places::ObjectExists(path)) {
            // "The file <path> does exist / Overwrite file ?"
            const std::string text =
                texts.Text(14) + path + texts.Text(43) + "\n" + texts.Text(51) + " ?";
            go = ShowMessage(context_, owner,
                             {Q(texts.Text(30)),
                              Q(text),
                              {},
                              QMessageBox::Question,
                              QMessageBox::Yes | QMessageBox::No,
                              QMessageBox::No}) == QMessageBox::Yes;
        }
        if (go) {
            const auto native = inContainer_ || places::HasInnerPart(path)
                                    ? std::nullopt
                                    : platform::NativePath(path);
            if (!native || !CreateEmptyMmp(*native)) {
                // CreateEmptyMmp returns only success or failure, so the system's reason is
                // fetched by a separate call. Without a native path there is no system error to
                // fetch and the reason stays empty.
                const platform::FailureReason reason =
                    native ? platform::FailureReason::System(platform::CreateError(*native))
                           : platform::FailureReason{};
                Warn(context_, owner, Q(texts.Text(30)),
                     Q(texts::WithReason(
                         texts, texts.Text(41) + "\n" + texts.Text(14) + path + texts.Text(80),
                         reason)));
            } else {
                context_.forceRelist = true;
                Refresh(topRow_);
                // Rows hold name and type apart, so the last four characters, the dot and the
                // extension, are cut off: "walls.mmp" is searched for as "walls" with an MMP type.
                // The stem must match in case, the type need not. A name of four characters or
                // fewer gives an empty stem.
                const std::string stem = name.size() > 4 ? name.substr(0, name.size() - 4) : "";
                for (std::int32_t row = 0; row < rowCount(); ++row) {
                    const PanelRow& item = rows_[static_cast<std::size_t>(row)];
                    if (item.name == stem && IsMmpType(item.type)) {
                        MoveCursorTo(row);
                        break;
                    }
                }
            }
        }
    }
}

void FilesPanel::StartNotepad() {
    // The first graphical text editor of the common desktops found on PATH; terminal editors
    // ($EDITOR) need a terminal and are left out.
    static const char* const kEditors[] = {
        "gnome-text-editor", "gedit",  "kate", "kwrite", "mousepad", "xed", "pluma",
        "featherpad",        "leafpad"};
    // The order of the array is the order of preference. The first editor found is started without
    // a file, and the search ends there.
    for (const char* editor : kEditors) {
        const QString program = QStandardPaths::findExecutable(editor);
        if (program.isEmpty()) continue;
        StartProgramDefault(context_, program.toStdString(), {}, {});
        return;
    }
    const bool russian = context_.texts.gv == texts::kLanguageRussian;
    Warn(context_, OwnerWindow(controls_), Q(context_.texts.Text(41)),
         russian ? QStringLiteral("Текстовый редактор не найден. Установите, например, gedit, "
                                  "kate или mousepad.")
                 : QStringLiteral("No text editor found. Install one, for example gedit, kate "
                                  "or mousepad."));
}

// The page is chosen by the language of the texts. A missing page is reported first; then a
// showHelp hook, if set, displays it, and only without one does the desktop open the page.
void FilesPanel::OpenHelp() {
    const auto& texts = context_.texts;
    const std::string page = context_.helpFilePath ? context_.helpFilePath(texts.gv) : "";
    QWidget* owner = OwnerWindow(controls_);
    if (page.empty()) {
        Warn(context_, owner, Q(texts.Text(41)), Q(texts.Text(texts::ids::kHelpPageMissing)));
    } else if (context_.showHelp) {
        context_.showHelp(page);
    } else if (!OpenWithDesktopDefault(context_, page)) {
        Warn(context_, owner, Q(texts.Text(41)), Q(texts.Text(texts::ids::kHelpNotOpened) + page));
    }
}

}  // namespace texorel::panels
