/*
 * Asks for the name of a new MMP file and leaves it in TransDialog2. An empty entry keeps the
 * dialog open; any other gets the extension if it lacks it, and then the dialog closes.
 */
#include "app/create_empty_mmp.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include <QLineEdit>
#include <QMessageBox>

#include "app/dialog_frame.h"
#include "app/trans_dialog.h"

namespace texorel::app {
namespace {

constexpr int kTitleId = 30;
constexpr int kNameMissingId = 100;

}  // namespace

// The comparison ignores case: "a.MmP" stays as it is, while "a" becomes "a.mmp" and "a.bmp"
// becomes "a.bmp.mmp".
std::string WithMmpExtension(std::string name) {
    const std::size_t dot = name.rfind('.');
    std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
    std::transform(extension.begin(), extension.end(), extension.begin(), [](char c) {
        // toupper is undefined for negative values, which a plain char may hold for non-ASCII
        // bytes.
        return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    });
    if (extension != ".MMP") name += ".mmp";
    return name;
}

TCreateEmptyMMP::TCreateEmptyMMP(const texts::StringTable& texts, QWidget* parent)
    : NameEntryDialog(texts, 98, 99, parent) {
    setObjectName(QStringLiteral("CreateEmptyMMP"));
    // This one may be resized.
    resize(kClientWidth, kClientHeight);
}

void TCreateEmptyMMP::Button1Click() {
    TransDialog2 = Edit1()->text().toStdString();
    if (TransDialog2.empty()) {
        // Nothing to make: the user is told and the dialog stays open for a name.
        QMessageBox box(QMessageBox::NoIcon, TextOf(texts(), kTitleId),
                        TextOf(texts(), kNameMissingId), QMessageBox::Ok, this);
        box.exec();
        return;
    }
    TransDialog2 = WithMmpExtension(std::move(TransDialog2));
    done(kResultConfirmed);
}

void TCreateEmptyMMP::ClearResult() {
    TransDialog2.clear();
}

}  // namespace texorel::app
