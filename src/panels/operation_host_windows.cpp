/*
 * Turns the events of a translation or a direct MMP transfer into message boxes and into the
 * labels and bar of the progress window. The performer calls in through the host interface;
 * problems become text from the string table, pass through ShowBox to the box callback, and the
 * button pressed goes back as an answer. Started resets the progress window for a run, Advanced
 * updates its counts, and CancelRequested lets its events run and reads the cancel state. Without
 * a progress window these three do nothing, while the boxes still work. EditProblemText stands
 * outside the class and needs just the table and the problem.
 */
#include "panels/operation_host_windows.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "panels/operation_texts.h"
#include "panels/progress_transcoding.h"
#include "places/object_path.h"
#include "texts/reason_text.h"
#include "texts/text_ids.h"

namespace texorel::panels {

using namespace texts::ids;

namespace {

QString Path(const std::string& path) {
    return QString::fromStdString(path);
}

// `message`, then ": " and the reason in words when there is one.
QString WithReason(const texts::StringTable& table, const QString& message,
                   const platform::FailureReason& reason) {
    return QString::fromStdString(texts::WithReason(table, message.toStdString(), reason));
}

}  // namespace

// The table is kept by reference and the progress window by plain pointer, neither owned, so both
// must outlive the host.
WindowsOperationHost::WindowsOperationHost(const texts::StringTable& texts,
                                           TProgressTranscoding* progress, bool packing, Box box)
    : texts_(texts), progress_(progress), packing_(packing), box_(std::move(box)) {}

QString WindowsOperationHost::Text(int id) const {
    return TableText(texts_, id);
}

QMessageBox::StandardButton WindowsOperationHost::ShowBox(
    const QString& text, QMessageBox::StandardButtons buttons,
    QMessageBox::StandardButton defaultButton) {
    // Visibility is read once, before the box: ComeBack then runs exactly when StepAside did, even
    // if the window's state changes while the box is open.
    const bool aside = progress_ && progress_->isVisible();
    if (aside) progress_->StepAside();
    const QMessageBox::StandardButton answer = box_(Text(kTitle), text, buttons, defaultButton);
    if (aside) progress_->ComeBack();
    return answer;
}

// Uses progress_ unchecked, so callers must test it for null first, as Started and Advanced do.
void WindowsOperationHost::ShowCounts(std::size_t done, std::size_t total, std::size_t renamed) {
    progress_->Label1->setText(QString::number(done) + Text(kSpaceOf) + QString::number(total) +
                               QStringLiteral(" ") + Text(packing_ ? kPacked : kUnpacked));
    progress_->Label3->setText(QString::number(renamed) + Text(kRenamed));
}

void WindowsOperationHost::Started(std::size_t total) {
    if (!progress_) return;
    // The same window serves run after run: a Tag left nonzero by a cancelled run would stop the
    // next one at its first CancelRequested.
    progress_->Tag = 0;
    progress_->ProgressBar1->setValue(0);
    // The counts are filled in before show(), so the window does not appear with the numbers of
    // the previous run.
    ShowCounts(0, total, 0);
    progress_->Label2->clear();
    progress_->Button1->setText(Text(kCancelTranslation));
    progress_->show();
    progress_->raise();
}

void WindowsOperationHost::Advanced(std::size_t done, std::size_t total, std::size_t renamed) {
    if (!progress_) return;
    ShowCounts(done, total, renamed);
    // A total of zero gives 0 instead of a division by zero. Multiplying first keeps the fraction
    // that integer division would drop: 2 of 3 gives 200 / 3 = 66, and 100 appears only once done
    // reaches total.
    const int percent = total == 0 ? 0 : static_cast<int>(done * 100 / total);
    progress_->ProgressBar1->setValue(percent);
    progress_->Label2->setText(QString::number(percent) + QStringLiteral(" %"));
}

bool WindowsOperationHost::CancelRequested() {
    if (!progress_) return false;
    // The window repaints and its Cancel button and Esc are served here, between images.
    QCoreApplication::processEvents();
    // Tag is not cleared here, so a cancel stays in force on later calls until Started resets it.
    return progress_->Tag != 0;
}

QString WindowsOperationHost::ProblemText(const translate::Problem& problem) const {
    const QString reason = QString::fromStdString(texts::ReasonText(texts_, problem.reason));
    // The reason goes on a line of its own; with no reason the message ends at the " !".
    const QString because = reason.isEmpty() ? QString() : QStringLiteral("\n") + reason;
    switch (problem.kind) {
        case translate::ProblemKind::DecodeFailed:
            return Text(kDecodeError) + Path(problem.path) + QStringLiteral(" !") + because;
        case translate::ProblemKind::SourceUnreadable:
            // "File access denied" only where access is what failed: a damaged MMP file that
            // holds the source image is an unpacking error with its reason.
            if (problem.reason.kind == platform::FailureReason::Kind::MalformedMmp)
                return Text(kDecodeError) + Path(problem.path) + QStringLiteral(" !") + because;
            return Text(kAccessDenied) + Path(problem.path) + QStringLiteral(" !") + because;
        case translate::ProblemKind::WriteFailed:
        case translate::ProblemKind::NameTooLong:
            return WithReason(
                texts_, Text(kError) + Text(kTheFile) + Path(problem.target) + Text(kNotCreated),
                problem.reason);
        case translate::ProblemKind::TargetUnreadable:
            break;
    }
    // The MMP file to pack into cannot be read: nothing is added to it.
    if (reason.isEmpty())
        return Text(kError) + Text(kAccessDenied) + QStringLiteral("\n") + Path(problem.path);
    return Text(kError) + Text(kTheFile) + Path(problem.path) + Text(kCannotBeOpened) + reason;
}

translate::Answer WindowsOperationHost::Ask(const translate::Problem& problem) {
    // Abort, the button that stops the run, is the default.
    const QMessageBox::StandardButton answer =
        ShowBox(ProblemText(problem), QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore,
                QMessageBox::Abort);
    // Whatever is neither Retry nor Ignore counts as Abort, so an unexpected answer from the box
    // stops the run.
    if (answer == QMessageBox::Retry) return translate::Answer::Retry;
    if (answer == QMessageBox::Ignore) return translate::Answer::Ignore;
    return translate::Answer::Abort;
}

void WindowsOperationHost::Report(const translate::Problem& problem) {
    ShowBox(ProblemText(problem), QMessageBox::Ok, QMessageBox::Ok);
}

bool WindowsOperationHost::ConfirmReplace(const std::string& path, bool image) {
    const QString text = Text(image ? kTheImage : kTheFile) + Path(path) + Text(kDoesExist) +
                         QStringLiteral("\n") + Text(image ? kOverwriteImage : kOverwriteFile) +
                         QStringLiteral(" ?");
    // No is the default button, and only an explicit Yes lets the existing file or image be
    // replaced.
    return ShowBox(text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

QString EditProblemText(const texts::StringTable& table, const translate::EditProblem& problem) {
    const auto text = [&table](int id) { return TableText(table, id); };
    const auto withReason = [&table, &problem](const QString& message) {
        return WithReason(table, message, problem.reason);
    };
    switch (problem.kind) {
        case translate::EditProblemKind::CopyFailed:
            return withReason(text(kError) + text(kTheFile) + Path(problem.target) +
                              text(kNotCreated));
        case translate::EditProblemKind::DeleteFailed: {
            QString message =
                text(kError) + text(kTheFile) + Path(problem.path) + text(kAccessDenied);
            // Here the reason starts a new line, unlike the other messages of this function, which
            // append it after ": ".
            if (const std::string why = texts::ReasonText(table, problem.reason); !why.empty())
                message += QStringLiteral("\n") + QString::fromStdString(why);
            return message;
        }
        case translate::EditProblemKind::RenameFailed:
        case translate::EditProblemKind::NameRejected:
            break;
    }
    // A name that cannot be given names the new path; a rename that failed, the old one.
    const std::string& path =
        problem.kind == translate::EditProblemKind::NameRejected ? problem.target : problem.path;
    // The word for image or file is chosen by the old path, also when the message names the new
    // one.
    const bool image = places::HasInnerPart(problem.path);
    return withReason(text(kError) + text(image ? kTheImage : kTheFile) + Path(path) +
                      text(kNotCreated));
}

void WindowsOperationHost::ReportEdit(const translate::EditProblem& problem) {
    ShowBox(EditProblemText(texts_, problem), QMessageBox::Ok, QMessageBox::Ok);
}

void WindowsOperationHost::SetAside(const std::vector<std::string>& sourceImages,
                                    const std::string& destination) {
    if (sourceImages.empty()) return;
    // Each image that stayed, with the destination's image of its name: "DEST.mmp::name".
    std::string file = destination;
    // The separator is added once, before the loop: destination "D.mmp" and source "S.mmp::eye"
    // give "D.mmp::eye". A destination that already has an inner part is used as it stands.
    if (!places::HasInnerPart(file)) file += "::";
    QString text;
    for (const std::string& source : sourceImages) {
        text += Text(kTheImage) + Path(source) + Text(kStayedInSource) +
                Path(file + places::InnerPart(source)) + QStringLiteral("\n");
    }
    // The hint about replacing closes the text once, after the lines of all the images, so one box
    // covers the whole list.
    text +=
        Text(kToReplaceTick) + QStringLiteral("\"") + Text(kReplaceImages) + QStringLiteral("\"");
    ShowBox(text, QMessageBox::Ok, QMessageBox::Ok);
}

}  // namespace texorel::panels
