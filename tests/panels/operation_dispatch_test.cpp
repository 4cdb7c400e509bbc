// The operation dispatcher of the panels: unpacking and packing through the translation with its
// question and progress window, the direct transfer and deletion of MMP images, the refusal while
// a translation runs, and the marks and listings afterwards.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

#include "imaging/decode.h"
#include "mmp/reader.h"
#include "panel_host.h"
#include "panels/dialog_operation_list_images.h"
#include "panels/dialog_otli.h"
#include "panels/progress_transcoding.h"
#include "support/test_support.h"
#include "support/widget_app.h"
#include "translate/translation.h"

namespace texorel::test {
namespace {

namespace fs = std::filesystem;
using panels::FilesPanel;
using panels::TDialogOperationListImages;
using panels::TDialogOTLI;
using panels::TProgressTranscoding;

// Turns a path as the panels write it, such as "D:\Out\", into the path of the same object on the
// host's file system, so that a check can look at the disk behind the panels' back.
std::string Native(const std::string& program) {
    return TempDrives::Native(program);
}

// Creates the parent folder first, so a test can name a path such as C:\Tex\Maps.MMP without
// preparing C:\Tex. An empty list of entries is used for a target that holds no images yet.
void PutMmp(const std::string& program, const std::vector<EntrySpec>& entries) {
    fs::create_directories(fs::path(Native(program)).parent_path());
    WriteBytes(Native(program), MmpBytes(entries));
}

// Reads the names afresh from the file, not from a panel's rows. They come in directory order, so
// comparing the result with a vector also checks where a new image was placed.
std::vector<std::string> ImageNames(const std::string& program) {
    std::vector<std::string> names;
    for (const MmpEntry& entry : ReadMmpDirectory(Native(program)).directory)
        names.push_back(entry.name);
    return names;
}

// The decoded pixels of an object, as the engine decodes it.
std::unique_ptr<ImageBuffer> Decoded(const std::string& program) {
    std::unique_ptr<ImageBuffer> buffer;
    // DecodeObject reports success as 0. EXPECT is used because the ASSERT macros return without a
    // value and do not compile in a function that returns a buffer.
    EXPECT_EQ(translate::DecodeObject(program, 0, buffer, nullptr, 0), 0) << program;
    return buffer;
}

// `tolerance`: the 8-bit coding keeps 6 bits of each colour channel in its palette.
void ExpectSamePixels(const ImageBuffer& expected, const QImage& image, int tolerance = 0) {
    // The sizes must agree before the loop runs, since it walks the expected size and
    // QImage::pixel has no valid result outside the image. A failed ASSERT leaves this helper, not
    // the test that called it.
    ASSERT_EQ(image.width(), static_cast<int>(expected.width));
    ASSERT_EQ(image.height(), static_cast<int>(expected.height));
    for (std::uint32_t y = 0; y < expected.height; ++y)
        for (std::uint32_t x = 0; x < expected.width; ++x) {
            const std::uint8_t* p = expected.Pixel(x, y);
            const QRgb got = image.pixel(static_cast<int>(x), static_cast<int>(y));
            // With the default tolerance of 0 EXPECT_NEAR demands equality. Alpha is not compared.
            EXPECT_NEAR(qRed(got), p[kRed], tolerance) << x << "," << y;
            EXPECT_NEAR(qGreen(got), p[kGreen], tolerance) << x << "," << y;
            EXPECT_NEAR(qBlue(got), p[kBlue], tolerance) << x << "," << y;
        }
}

// The fixture drives real panels without a user. The modal runner hands each question to the
// handler a test has put in onTranslate_ or onTransfer_, and the answers, messages and chosen bit
// depths are collected in members that the test checks after RunOperation has returned.
class OperationDispatch : public ::testing::Test {
  protected:
    // WidgetApp() comes first because Qt widgets cannot be constructed before a QApplication
    // exists. The dialogs then need the host, since they are built from its string table.
    void SetUp() override {
        WidgetApp();
        InstallImageFileDecoder();
        host_ = std::make_unique<PanelHost>();
        const texts::StringTable& table = host_->context().texts;
        transferQuestion_ = std::make_unique<TDialogOperationListImages>(table);
        translateQuestion_ = std::make_unique<TDialogOTLI>(table);
        progress_ = std::make_unique<TProgressTranscoding>();
        // Both panels get the same three windows and the same recorders, so a test sees a run
        // whichever panel starts it.
        for (int i = 0; i < 2; ++i) {
            FilesPanel& panel = host_->panel(i);
            panel.SetOperationWindows(
                {transferQuestion_.get(), translateQuestion_.get(), progress_.get()});
            TProgressTranscoding* progress = progress_.get();
            // Asks InUse() and not isVisible(): during a run the window can be hidden behind a
            // message box, and the panels must go on refusing commands then.
            panel.SetProgressShowing([progress] { return progress->InUse(); });
            panel.SetTargetBitsChosen([this](std::int32_t bits) { chosenBits_.push_back(bits); });
            // Takes the place of a blocking exec(): the dialog is shown, events are processed so
            // that it is really visible, and the test's handler answers it synchronously. The
            // handler has to close the dialog, because its result() is what the operation goes on
            // with.
            panel.SetModalRunner([this](QDialog& dialog) {
                ++shown_;
                dialog.show();
                ProcessEvents();
                // The type of the dialog selects the handler. If a test has set no handler for it,
                // the dialog stays open and the check below reports it, so an unexpected question
                // cannot pass unnoticed.
                if (auto* otli = qobject_cast<TDialogOTLI*>(&dialog)) {
                    if (onTranslate_) onTranslate_(*otli);
                } else if (auto* list = qobject_cast<TDialogOperationListImages*>(&dialog)) {
                    if (onTransfer_) onTransfer_(*list);
                } else {
                    ADD_FAILURE() << "an unexpected dialog";
                }
                // The test has failed by now; closing the dialog still matters, so that the
                // operation gets a result and the shared window is not left showing for the next
                // question.
                if (dialog.isVisible()) {
                    ADD_FAILURE() << "the dialog was left open";
                    dialog.done(2);
                }
                return dialog.result();
            });
            // Answers Ignore to whatever is asked, so a run carries on after a failing object. The
            // text is kept, and tests that expect no trouble check that messages_ is empty.
            panel.SetOperationMessageBox([this](const QString&, const QString& text,
                                                QMessageBox::StandardButtons,
                                                QMessageBox::StandardButton) {
                messages_.push_back(text.toStdString());
                return QMessageBox::Ignore;
            });
        }
    }
    // The order matters. The panels hold bare pointers to the dialogs and callbacks that use
    // progress_, while members are destroyed in reverse order, which would take the dialogs before
    // host_. So the pointers are cleared and the host is destroyed here, while the dialogs still
    // exist.
    void TearDown() override {
        for (int i = 0; i < 2; ++i)
            host_->panel(i).SetOperationWindows({});
        host_.reset();
    }

    // Expectations are put together from the program's own string table, so they follow the
    // language that is currently set there.
    std::string Text(int id) { return host_->context().texts.Text(id); }
    // Finds the row index by the shown name, which has no extension for files: a.txt is row "a". A
    // missing name fails the test but still returns 0, because a function with a return value
    // cannot use ASSERT.
    static int Row(const FilesPanel& panel, const std::string& name) {
        const auto& rows = panel.rows();
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].name == name) return static_cast<int>(i);
        ADD_FAILURE() << "no row " << name;
        return 0;
    }
    // Unlike Row, this treats a missing name as an ordinary answer, so it can also be used to
    // check that a row has gone.
    static bool HasRow(const FilesPanel& panel, const std::string& name) {
        for (const auto& row : panel.rows())
            if (row.name == name) return true;
        return false;
    }
    // Looks each row up by name just before marking it, so tests do not depend on the order in
    // which the panel lists its rows.
    static void Mark(FilesPanel& panel, const std::vector<std::string>& names) {
        for (const std::string& name : names)
            panel.MarkRow(Row(panel, name));
    }
    // A row counts as marked when the first of its flags is 'Y'.
    static int MarkedCount(const FilesPanel& panel) {
        int count = 0;
        for (const auto& row : panel.rows())
            count += row.flags[0] == 'Y' ? 1 : 0;
        return count;
    }
    // Lists both paths and focuses the left panel, which the tests then use as the source while
    // the right one shows the destination.
    FilesPanel& Show(const std::string& left, const std::string& right) {
        host_->ShowPaths(left, right, 0);
        host_->left().Focus();
        return host_->left();
    }

    // Declared first and therefore destroyed last, after the host and the windows that may still
    // refer to paths on these drives.
    TempDrives drives_;
    std::unique_ptr<PanelHost> host_;
    std::unique_ptr<TDialogOperationListImages> transferQuestion_;
    std::unique_ptr<TDialogOTLI> translateQuestion_;
    std::unique_ptr<TProgressTranscoding> progress_;
    std::function<void(TDialogOTLI&)> onTranslate_;
    std::function<void(TDialogOperationListImages&)> onTransfer_;
    std::vector<std::string> messages_;
    std::vector<std::int32_t> chosenBits_;
    // Counts the dialogs that went through the modal runner. Message boxes are not included, so 1
    // means that exactly one question was asked.
    int shown_ = 0;
};

// Makes a round trip: two of three images go out as BMP files, then those files go into an empty
// MMP file. The pixels are compared after both legs, and "sky" stays unmarked to show that the run
// keeps to the marks.
TEST_F(OperationDispatch, UnpacksMarkedMmpImagesToBmpFilesAndPacksThemBackAtEightBits) {
    PutMmp("C:\\Tex\\Maps.MMP", {{.name = "wall", .kind = 4, .width = 3, .height = 2},
                                 {.name = "roof", .kind = 5, .width = 2, .height = 2},
                                 {.name = "sky", .kind = 4, .width = 1, .height = 1}});
    fs::create_directories(Native("D:\\Out"));
    FilesPanel& left = Show("C:\\Tex\\Maps.MMP::", "D:\\Out\\");
    Mark(left, {"wall", "roof"});

    onTranslate_ = [this](TDialogOTLI& dialog) {
        EXPECT_EQ(dialog.Label1->text().toStdString(), Text(149));
        EXPECT_EQ(dialog.Label2->text().toStdString(), "D:\\Out\\");
        // The choice of bits is disabled when unpacking to files; on the way back into an MMP
        // file, further down, the same group is enabled.
        EXPECT_FALSE(dialog.GroupBox1->isEnabled());
        EXPECT_FALSE(dialog.CheckBox1->isChecked());
        dialog.Button1->click();
    };
    left.RunOperation(FilesPanel::OP_COPY);
    EXPECT_EQ(shown_, 1);
    EXPECT_TRUE(messages_.empty());
    EXPECT_FALSE(progress_->isVisible());
    for (const char* name : {"wall", "roof"}) {
        SCOPED_TRACE(name);
        const QImage written(
            QString::fromStdString(Native("D:\\Out\\" + std::string(name) + ".bmp")));
        ASSERT_FALSE(written.isNull());
        // The source image is decoded a second time, independently of the run, and has to match
        // the written file exactly.
        ExpectSamePixels(*Decoded("C:\\Tex\\Maps.MMP::" + std::string(name)), written);
    }
    EXPECT_FALSE(fs::exists(Native("D:\\Out\\sky.bmp")));
    // The marks are gone and the other panel lists the new files.
    EXPECT_EQ(MarkedCount(left), 0);
    EXPECT_TRUE(HasRow(host_->right(), "wall"));
    EXPECT_TRUE(HasRow(host_->right(), "roof"));
    EXPECT_TRUE(left.cursorShown());

    // Back into an MMP file at 8 bits, changed from the 24 bits preset.
    PutMmp("C:\\Back.MMP", {});
    // 24 is set so that the dialog must open with RadioButton2 checked. Choosing RadioButton1
    // afterwards proves that the user's choice wins over the preset.
    host_->context().settings.TargetBits = 24;
    FilesPanel& out = Show("D:\\Out\\", "C:\\Back.MMP::");
    Mark(out, {"wall", "roof"});
    onTranslate_ = [this](TDialogOTLI& dialog) {
        EXPECT_EQ(dialog.Label1->text().toStdString(), Text(148));
        EXPECT_TRUE(dialog.GroupBox1->isEnabled());
        EXPECT_TRUE(dialog.RadioButton2->isChecked());
        dialog.RadioButton1->click();
        dialog.Button1->click();
    };
    out.RunOperation(FilesPanel::OP_COPY);
    EXPECT_TRUE(messages_.empty());
    // The list spans both runs of this test: a confirmed translation adds one value. The first 8
    // comes from the unpacking, although its choice of bits was disabled, and the second from the
    // packing.
    EXPECT_EQ(chosenBits_, (std::vector<std::int32_t>{8, 8}));
    EXPECT_EQ(host_->context().settings.TargetBits, 8);
    const MmpDirectoryResult packed = ReadMmpDirectory(Native("C:\\Back.MMP"));
    ASSERT_TRUE(packed.ok());
    ASSERT_EQ(packed.directory.size(), 2u);
    for (const MmpEntry& entry : packed.directory) {
        SCOPED_TRACE(entry.name);
        // Kind 1 is what the 8-bit choice produces, whereas the sources were of kinds 4 and 5, so
        // the images were really recoded.
        EXPECT_EQ(entry.kind, 1u);
        const QImage source(QString::fromStdString(Native("D:\\Out\\" + entry.name + ".bmp")));
        // Keeping 6 of 8 bits loses the lowest two, which are worth at most 3: a channel value of
        // 255 may come back as 252. Hence the tolerance of 3.
        ExpectSamePixels(*Decoded("C:\\Back.MMP::" + entry.name), source, 3);
    }
    EXPECT_TRUE(fs::exists(Native("D:\\Out\\wall.bmp")));  // a copy leaves the files
    EXPECT_EQ(MarkedCount(out), 0);
    EXPECT_TRUE(HasRow(host_->right(), "wall"));
}

// Cancelling still ends the command, so the marks go even though nothing was written. No bit depth
// may be reported either, as this would count as a choice.
TEST_F(OperationDispatch, CancellingTheTranslationQuestionWritesNothingButUnmarks) {
    PutMmp("C:\\Tex.MMP", {{.name = "wall"}});
    fs::create_directories(Native("D:\\Out"));
    FilesPanel& left = Show("C:\\Tex.MMP::", "D:\\Out\\");
    Mark(left, {"wall"});
    onTranslate_ = [](TDialogOTLI& dialog) {
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&dialog, &esc);
    };
    left.RunOperation(FilesPanel::OP_EXTRACT_ALPHA);
    EXPECT_EQ(shown_, 1);
    // The dialog object outlives its closing, so its state can be read here. The alpha extraction
    // command ticks this box beforehand, while a plain copy opens with it unticked.
    EXPECT_TRUE(translateQuestion_->CheckBox1->isChecked());  // alpha extraction preset
    EXPECT_TRUE(chosenBits_.empty());
    EXPECT_TRUE(fs::is_empty(Native("D:\\Out")));
    EXPECT_EQ(MarkedCount(left), 0);
}

// The widths serve as labels: the source's sky is 3 wide and the destination's is 5, so the width
// found afterwards tells which of the two survived.
TEST_F(OperationDispatch, MmpToMmpCopyGoesThroughTheDirectTransfer) {
    PutMmp("C:\\A.MMP", {{.name = "wall", .width = 2}, {.name = "sky", .width = 3}});
    PutMmp("D:\\B.MMP", {{.name = "sky", .width = 5}});
    // Kept to compare the whole source file byte by byte at the end, which is stricter than
    // comparing the list of images.
    const Bytes before = ReadBytes(Native("C:\\A.MMP"));
    FilesPanel& left = Show("C:\\A.MMP::", "D:\\B.MMP::");
    Mark(left, {"wall", "sky"});
    onTransfer_ = [this](TDialogOperationListImages& dialog) {
        EXPECT_EQ(dialog.Label1->text().toStdString(), Text(134) + "2 " + Text(135));
        EXPECT_EQ(dialog.Label2->text().toStdString(), "D:\\B.MMP::");
        EXPECT_TRUE(dialog.CheckBox1->isVisible());
        EXPECT_TRUE(dialog.CheckBox2->isVisible());
        // Ticking the translation greys the replace choice; untick it for the direct stream.
        dialog.CheckBox1->click();
        EXPECT_FALSE(dialog.CheckBox2->isEnabled());
        dialog.CheckBox1->click();
        EXPECT_TRUE(dialog.CheckBox2->isEnabled());
        dialog.Button1->click();
        // mrIgnore stands for the direct transfer. With the translation ticked, the same button
        // gives mrYes and a second question follows, as the next test shows.
        EXPECT_EQ(dialog.result(), TDialogOperationListImages::mrIgnore);
    };
    left.RunOperation(FilesPanel::OP_COPY);
    EXPECT_EQ(shown_, 1);  // no translation question
    // The image already present keeps the first place and the new one is appended: sky, then wall.
    EXPECT_EQ(ImageNames("D:\\B.MMP"), (std::vector<std::string>{"sky", "wall"}));
    // Without replacing, the destination's own sky stays.
    for (const MmpEntry& entry : ReadMmpDirectory(Native("D:\\B.MMP")).directory)
        EXPECT_EQ(entry.width, entry.name == "sky" ? 5u : 2u) << entry.name;
    EXPECT_EQ(ReadBytes(Native("C:\\A.MMP")), before);
    EXPECT_EQ(MarkedCount(left), 0);
    EXPECT_TRUE(HasRow(host_->right(), "wall"));
}

// With the translation chosen, a move behaves like a copy as far as the source is concerned: the
// images are packed anew into the target and the source file must stay identical to the byte.
TEST_F(OperationDispatch, AMoveWithTranslationChosenPacksTheImagesAndKeepsTheSources) {
    PutMmp("C:\\A.MMP", {{.name = "wall", .kind = 5, .width = 2, .height = 2}});
    PutMmp("D:\\B.MMP", {{.name = "wall", .kind = 4}});
    const Bytes before = ReadBytes(Native("C:\\A.MMP"));
    FilesPanel& left = Show("C:\\A.MMP::", "D:\\B.MMP::");
    Mark(left, {"wall"});
    onTransfer_ = [this](TDialogOperationListImages& dialog) {
        EXPECT_EQ(dialog.Label1->text().toStdString(), Text(140) + "1 " + Text(144));
        dialog.CheckBox1->click();
        dialog.Button1->click();
        // mrYes sends the run on to the translation question, so shown_ ends at 2.
        EXPECT_EQ(dialog.result(), TDialogOperationListImages::mrYes);
    };
    onTranslate_ = [](TDialogOTLI& dialog) {
        EXPECT_FALSE(dialog.CheckBox1->isChecked());
        dialog.RadioButton3->click();
        dialog.Button1->click();
    };
    left.RunOperation(FilesPanel::OP_MOVE);
    EXPECT_EQ(shown_, 2);
    EXPECT_EQ(chosenBits_, (std::vector<std::int32_t>{32}));
    // The taken name gets a counter; the coding is the one chosen.
    const MmpDirectoryResult target = ReadMmpDirectory(Native("D:\\B.MMP"));
    ASSERT_EQ(target.directory.size(), 2u);
    // "wall" is taken in the target, so the incoming image is appended at index 1 as "wall(1)"
    // instead of replacing the old one.
    EXPECT_EQ(target.directory[1].name, "wall(1)");
    EXPECT_EQ(target.directory[1].kind, 5u);
    EXPECT_EQ(ReadBytes(Native("C:\\A.MMP")), before);
    EXPECT_EQ(MarkedCount(left), 0);
}

// Enter confirms both questions also after the focus moved from OK to a radio button or a check
// box (as Tab, the arrows or a click move it); it never cancels them.
TEST_F(OperationDispatch, EnterConfirmsBothQuestionsWhereverTheFocusIs) {
    PutMmp("C:\\A.MMP", {{.name = "wall", .width = 2}, {.name = "sky", .width = 3}});
    PutMmp("D:\\B.MMP", {{.name = "sky", .width = 5}});
    FilesPanel& left = Show("C:\\A.MMP::", "D:\\B.MMP::");
    // The focus has to be on the control before the key is sent, otherwise the test would not
    // cover the case it is about. Return may close the dialog on the press; the release afterwards
    // is still sent to a living control, because the dialogs belong to the fixture.
    const auto enterOn = [](QWidget& control) {
        control.setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(control.hasFocus());
        KeyDown(control, Qt::Key_Return);
        KeyUp(control, Qt::Key_Return);
    };

    // The transfer question, "Replace images if exists" ticked: a direct copy that replaces.
    Mark(left, {"sky"});
    onTransfer_ = [&](TDialogOperationListImages& dialog) {
        dialog.CheckBox2->click();
        enterOn(*dialog.CheckBox2);
        EXPECT_EQ(dialog.result(), TDialogOperationListImages::mrIgnore);
    };
    left.RunOperation(FilesPanel::OP_COPY);
    // The size is asserted before directory[0] is used. One entry means that sky was replaced and
    // not added beside the old one; its width goes from the target's 5 to the source's 3.
    ASSERT_EQ(ReadMmpDirectory(Native("D:\\B.MMP")).directory.size(), 1u);
    EXPECT_EQ(ReadMmpDirectory(Native("D:\\B.MMP")).directory[0].width, 3u);

    // The translation question, 32 bits chosen with the focus left on its radio button.
    Mark(left, {"wall"});
    onTransfer_ = [](TDialogOperationListImages& dialog) {
        // click() toggles, so this relies on the question opening with the box unticked again,
        // although the dialog object is the same as in the first copy.
        dialog.CheckBox1->click();
        dialog.Button1->click();
    };
    onTranslate_ = [&](TDialogOTLI& dialog) {
        dialog.RadioButton3->click();
        enterOn(*dialog.RadioButton3);
        EXPECT_EQ(dialog.result(), TDialogOTLI::mrIgnore);
    };
    left.RunOperation(FilesPanel::OP_COPY);
    // A single value, because the first copy was a direct one and never came to the choice of
    // bits.
    EXPECT_EQ(chosenBits_, (std::vector<std::int32_t>{32}));
    EXPECT_EQ(ImageNames("D:\\B.MMP"), (std::vector<std::string>{"sky", "wall"}));
}

// A source that is no image is asked about, and Ignore goes on. The progress window stays on
// top of the other windows: the box is asked with it out of the way, so the box is in front;
// the panels still refuse commands meanwhile, and the window comes back for the rest of the run.
TEST_F(OperationDispatch, ASourceThatIsNoImageIsAskedAboutAndIgnoreGoesOn) {
    PutMmp("C:\\Src\\b.MMP", {{.name = "wall"}});
    WriteBytes(Native("C:\\Src\\a.txt"), Bytes{'t', 'x', 't'});
    fs::create_directories(Native("D:\\Out"));
    FilesPanel& left = Show("C:\\Src\\", "D:\\Out\\");
    Mark(left, {"a", "b"});
    onTranslate_ = [](TDialogOTLI& dialog) { dialog.Button1->click(); };
    bool inTheWay = false;
    bool refused = false;
    bool back = false;
    // Replaces the fixture's handler for this panel in order to look at the state while the box is
    // being asked: the window must be hidden and the panel must still count as busy.
    left.SetOperationMessageBox([&](const QString&, const QString& text,
                                    QMessageBox::StandardButtons, QMessageBox::StandardButton) {
        messages_.push_back(text.toStdString());
        inTheWay = progress_->isVisible();
        refused = left.ProgressShowing();
        return QMessageBox::Ignore;
    });
    // A timer with interval 0 fires whenever events are processed, so it can observe the window in
    // the middle of RunOperation. It sets `back` just when the window is visible after the box has
    // been answered, which needs work left at that point: the image in b.MMP.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout,
                     [&] { back = back || (!messages_.empty() && progress_->isVisible()); });
    watch.start(0);
    // Files of a directory into a directory: a copy would go to the shell; translating unpacks.
    left.RunOperation(FilesPanel::OP_TRANSLATE);
    watch.stop();
    EXPECT_EQ(messages_, (std::vector<std::string>{Text(101) + "C:\\Src\\a.txt !"}));
    // The two flags belong together: hidden, yet still in use. If ProgressShowing() followed the
    // visibility, a second command could start while the box is open.
    EXPECT_FALSE(inTheWay);
    EXPECT_TRUE(refused);
    EXPECT_TRUE(back);
    EXPECT_FALSE(progress_->InUse());
    EXPECT_TRUE(fs::exists(Native("D:\\Out\\wall.bmp")));
    EXPECT_TRUE(fs::exists(Native("C:\\Src\\b.MMP")));
}

// Runs the same command twice, first refused and then confirmed. The marks have to be set again in
// between, because a cancelled question clears them as well.
TEST_F(OperationDispatch, DeletingMmpImagesGoesToTheMmpDeletionAfterTheQuestion) {
    PutMmp("C:\\A.MMP", {{.name = "wall"}, {.name = "sky"}, {.name = "roof"}});
    fs::create_directories(Native("D:\\Out"));
    FilesPanel& left = Show("C:\\A.MMP::", "D:\\Out\\");
    // The recycle bin is switched on, yet the images must still go through the question of the MMP
    // operations and be taken out of the file.
    host_->context().useRecycleBin = true;

    // Esc first: nothing changes.
    Mark(left, {"wall"});
    onTransfer_ = [this](TDialogOperationListImages& dialog) {
        EXPECT_EQ(dialog.Label1->text().toStdString(), Text(141) + "1 " + Text(144) + Text(142));
        // A deletion has no destination and nothing to translate or replace, so the parts of the
        // dialog that serve a copy are hidden. The dialog is shared between operations, so this
        // has to be set for each use.
        EXPECT_FALSE(dialog.CheckBox1->isVisible());
        EXPECT_FALSE(dialog.CheckBox2->isVisible());
        EXPECT_FALSE(dialog.Label2->isVisible());
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&dialog, &esc);
    };
    left.RunOperation(FilesPanel::OP_DELETE);
    EXPECT_EQ(ImageNames("C:\\A.MMP"), (std::vector<std::string>{"wall", "sky", "roof"}));
    EXPECT_EQ(MarkedCount(left), 0);

    Mark(left, {"wall", "roof"});
    onTransfer_ = [](TDialogOperationListImages& dialog) { dialog.Button1->click(); };
    left.RunOperation(FilesPanel::OP_DELETE);
    EXPECT_EQ(shown_, 2);
    EXPECT_EQ(ImageNames("C:\\A.MMP"), (std::vector<std::string>{"sky"}));
    // The rows are checked as well as the file, since the panel has to list the container again
    // after the deletion.
    EXPECT_FALSE(HasRow(left, "wall"));
    EXPECT_TRUE(HasRow(left, "sky"));
    EXPECT_TRUE(fs::is_empty(Native("D:\\Out")));
}

// One way of cancelling: with Esc or with the button, once `cancelAfter` images are done.
struct CancelCase {
    const char* name;
    bool byEsc;
    int cancelAfter;
};

class CancelTranslation : public OperationDispatch,
                          public ::testing::WithParamInterface<CancelCase> {};

// Cancelling takes effect between images: those already finished stay on disk and no further one
// is begun. With 6 images and cancelAfter 2, exactly 2 files must exist afterwards.
TEST_P(CancelTranslation, StopsAfterTheCurrentImageAndRefusesCommandsMeanwhile) {
    const CancelCase c = GetParam();
    std::vector<EntrySpec> entries;
    std::vector<std::string> names;
    for (int i = 0; i < 6; ++i) {
        names.push_back("img" + std::to_string(i));
        entries.push_back({.name = names.back()});
    }
    PutMmp("C:\\Tex.MMP", entries);
    fs::create_directories(Native("D:\\Out"));
    FilesPanel& left = Show("C:\\Tex.MMP::", "D:\\Out\\");
    Mark(left, names);

    // Watches the progress window between images: once `cancelAfter` images are done, asks a
    // second command (refused) and cancels.
    auto watch = std::make_shared<QTimer>();
    bool cancelled = false;
    std::string startLine;
    // Runs inside RunOperation, when the run processes events. It captures locals by reference, so
    // the timer has to be stopped before the test ends. `cancelled` keeps it from acting twice.
    QObject::connect(watch.get(), &QTimer::timeout, [&] {
        if (!progress_->isVisible() || cancelled) return;
        if (startLine.empty()) startLine = progress_->Label1->text().toStdString();
        const std::string done = std::to_string(c.cancelAfter) + Text(73);
        // rfind with position 0 tests whether the line starts with `done`. For cancelAfter 2 it
        // waits for a line that begins with "2" followed by text 73; until then it leaves the run
        // alone.
        if (progress_->Label1->text().toStdString().rfind(done, 0) != 0) return;
        EXPECT_TRUE(left.ProgressShowing());
        // Goes straight to the dispatcher, past the marks. If it were not refused, a second
        // translation question would appear and shown_ would no longer be 1.
        left.DispatchOperation(FilesPanel::OP_TRANSLATE, {"C:\\Tex.MMP::img5"}, "D:\\Out\\");
        if (c.byEsc) {
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(progress_.get(), &esc);
        } else {
            progress_->Button1->click();
        }
        cancelled = true;
    });
    onTranslate_ = [&](TDialogOTLI& dialog) {
        dialog.Button1->click();
        // Started once the question has been confirmed, so that the timer first fires when the run
        // is under way and can catch the opening line with its count of 0.
        watch->start(0);
    };
    left.RunOperation(FilesPanel::OP_COPY);
    watch->stop();

    EXPECT_TRUE(cancelled);
    EXPECT_EQ(shown_, 1);  // the command during the run asked nothing
    // A string on the left of +: GCC 12 warns falsely about a literal there (-Wrestrict).
    EXPECT_EQ(startLine, std::string("0") + Text(73) + "6 " + Text(153));
    EXPECT_FALSE(progress_->isVisible());
    int written = 0;
    for (const std::string& name : names)
        written += fs::exists(Native("D:\\Out\\" + name + ".bmp")) ? 1 : 0;
    EXPECT_EQ(written, c.cancelAfter);
    // The marks of the four or two images that were never reached are cleared too.
    EXPECT_EQ(MarkedCount(left), 0);
    EXPECT_TRUE(left.cursorShown());
}

// The prefix is empty and the last part of each test name comes from CancelCase::name. GoogleTest
// needs these names to be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(, CancelTranslation,
                         ::testing::Values(CancelCase{"Button", false, 2},
                                           CancelCase{"Esc", true, 4}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace texorel::test

namespace texorel::test {
namespace {

// Holds the exclusive lock on a file, as another program using it does.
class HeldLock {
  public:
    // O_RDWR without O_CREAT: the file has to exist already, so tests write it before they take
    // the lock.
    explicit HeldLock(const std::string& native) : fd_(::open(native.c_str(), O_RDWR)) {
        EXPECT_GE(fd_, 0) << native;
        // LOCK_NB makes a lock that is already taken fail at once instead of hanging the test.
        // flock locks belong to the open file description, so this one also conflicts with another
        // open of the file in the same process.
        EXPECT_EQ(::flock(fd_, LOCK_EX | LOCK_NB), 0) << native;
    }
    // Closing the only descriptor releases the lock. A copy of the object would close the same
    // number twice, which is why copying is deleted.
    ~HeldLock() { ::close(fd_); }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;

  private:
    int fd_;
};

// Each failure names its object and the real reason, in both languages.
TEST_F(OperationDispatch, FailuresNameTheObjectAndTheReasonInBothLanguages) {
    const Bytes damaged = MmpBytes({{.name = "wall"}}, 5);  // counts 5 entries, holds 1
    std::vector<panels::PanelContext::MessageRequest> boxes;
    // Catches the boxes that the panel shows through its context, which are separate from the
    // operation's boxes collected in messages_. Which of the two reports a failure depends on the
    // case.
    host_->context().messageBox = [&boxes](const panels::PanelContext::MessageRequest& request) {
        boxes.push_back(request);
        return static_cast<int>(QMessageBox::Ok);
    };
    host_->context().openWithDesktop = [](const std::string&) { return false; };
    onTranslate_ = [](TDialogOTLI& dialog) { dialog.Button1->click(); };
    onTransfer_ = [](TDialogOperationListImages& dialog) { dialog.Button1->click(); };
    fs::create_directories(Native("C:\\In"));
    // Translates a small 2 x 2 bitmap into the target, so what fails is the target and not the
    // source. The target is a container path and ends in "::".
    const auto packInto = [this](const std::string& target) {
        WriteBytes(Native("C:\\In\\a.bmp"), ClaimedBmp(2, 2));
        host_->left().DispatchOperation(FilesPanel::OP_TRANSLATE, {"C:\\In\\a.bmp"}, target);
    };
    // D:\Shut, a folder no ordinary user may write to.
    const auto shutFolder = [] {
        // The folder is created before its write permission is taken away. The loop below gives
        // the permission back after each run, so that the next case starts from a writable folder.
        fs::create_directories(Native("D:\\Shut"));
        ::chmod(Native("D:\\Shut").c_str(), 0555);
    };
    struct Case {
        const char* what;
        std::function<void()> run;
        std::function<std::string()> expected;  // the message, built from the current texts
    };
    const Case cases[] = {
        {"Enter on a damaged MMP file",
         [&] {
             WriteBytes(Native("C:\\Bad.MMP"), damaged);
             FilesPanel& left = Show("C:\\", "D:\\");
             left.MoveCursorTo(Row(left, "Bad"));
             left.OpenObject();
         },
         [&] { return Text(14) + "C:\\Bad.MMP" + Text(270) + Text(253); }},
        {"packing into a damaged MMP file",
         [&] {
             WriteBytes(Native("D:\\Bad.MMP"), damaged);
             packInto("D:\\Bad.MMP::");
         },
         [&] { return Text(41) + Text(14) + "D:\\Bad.MMP" + Text(270) + Text(253); }},
        {"packing into an MMP file another program holds",
         [&] {
             PutMmp("D:\\Held.MMP", {{.name = "wall"}});
             // The lock is held until the lambda ends, thus during the whole packing, and is
             // released before the file is written again for the second language.
             HeldLock lock(Native("D:\\Held.MMP"));
             packInto("D:\\Held.MMP::");
         },
         [&] { return Text(41) + Text(14) + "D:\\Held.MMP" + Text(270) + Text(244); }},
        {"packing an image beyond the decoder's bound",
         [&] {
             PutMmp("D:\\Good.MMP", {});
             // 20000 x 20000 makes 400000000 pixels, above the 268435456 that the message names as
             // the bound, so the image must be refused with both figures in the text.
             WriteBytes(Native("C:\\In\\huge.bmp"), ClaimedBmp(20000, 20000));
             host_->left().DispatchOperation(FilesPanel::OP_TRANSLATE, {"C:\\In\\huge.bmp"},
                                             "D:\\Good.MMP::");
         },
         [&] {
             return Text(101) + "C:\\In\\huge.bmp !\n" + Text(254) + "20000 x 20000" + Text(255) +
                    "268435456" + Text(331);
         }},
        {"unpacking into a read-only folder",
         [&] {
             PutMmp("C:\\A.MMP", {{.name = "wall"}});
             shutFolder();
             // Permission bits do not hold back root, so the folder's mode alone would not make
             // the write fail in a run as root. The object is created after the files are prepared
             // and lives just for the operation.
             OrdinaryUser user(drives_);
             host_->left().DispatchOperation(FilesPanel::OP_TRANSLATE, {"C:\\A.MMP::wall"},
                                             "D:\\Shut\\");
         },
         [&] { return Text(41) + Text(14) + "D:\\Shut\\wall.bmp" + Text(80) + ": " + Text(240); }},
        {"a move that leaves a clashing image in its source",
         [&] {
             PutMmp("C:\\A.MMP", {{.name = "wall"}, {.name = "sky"}});
             PutMmp("D:\\B.MMP", {{.name = "sky"}});
             host_->left().DispatchOperation(FilesPanel::OP_MOVE,
                                             {"C:\\A.MMP::wall", "C:\\A.MMP::sky"}, "D:\\B.MMP::");
             // The move is partial: wall has left the source, while sky stays because the target
             // already has an image of that name. The message has to name both the source and the
             // target of the clash.
             EXPECT_EQ(ImageNames("C:\\A.MMP"), std::vector<std::string>{"sky"});
         },
         [&] {
             return Text(96) + "C:\\A.MMP::sky" + Text(268) + "D:\\B.MMP::sky\n" + Text(269) +
                    "\"" + Text(143) + "\"";
         }},
        {"a direct copy into an MMP file another program holds",
         [&] {
             PutMmp("C:\\A.MMP", {{.name = "wall"}});
             PutMmp("D:\\Held.MMP", {{.name = "sky"}});
             HeldLock lock(Native("D:\\Held.MMP"));
             host_->left().DispatchOperation(FilesPanel::OP_COPY, {"C:\\A.MMP::wall"},
                                             "D:\\Held.MMP::");
         },
         [&] { return Text(41) + Text(14) + "D:\\Held.MMP" + Text(80) + ": " + Text(244); }},
        {"copying a file into a read-only folder",
         [&] {
             WriteBytes(Native("C:\\In\\a.txt"), Bytes{'a'});
             shutFolder();
             OrdinaryUser user(drives_);
             host_->left().DispatchOperation(FilesPanel::OP_COPY, {"C:\\In\\a.txt"}, "D:\\Shut\\");
         },
         [&] { return "C:\\In\\a.txt" + Text(263) + "D:\\Shut\\a.txt (" + Text(240) + ")"; }},
        {"making a directory in a read-only folder",
         [&] {
             shutFolder();
             FilesPanel& left = Show("D:\\Shut\\", "C:\\");
             // Stands in for the name prompt, so NewDirectory() goes straight on to the attempt
             // that fails.
             host_->context().askDirectoryName = [] { return std::string("New"); };
             OrdinaryUser user(drives_);
             left.NewDirectory();
         },
         [&] { return Text(79) + "D:\\Shut\\New" + Text(80) + ": " + Text(240); }},
        {"making an empty MMP file in a read-only folder",
         [&] {
             shutFolder();
             FilesPanel& left = Show("D:\\Shut\\", "C:\\");
             host_->context().askMmpName = [] { return std::string("e.mmp"); };
             OrdinaryUser user(drives_);
             left.NewEmptyMmp();
         },
         [&] {
             return Text(41) + "\n" + Text(14) + "D:\\Shut\\e.mmp" + Text(80) + ": " + Text(240);
         }},
    };
    // Ten cases in two languages give twenty runs. Both lists of boxes are emptied before each
    // run, so a message from the previous one cannot satisfy the check.
    for (const Case& c : cases) {
        for (const int language : {texts::kLanguageRussian, texts::kLanguageEnglish}) {
            SCOPED_TRACE(std::string(c.what) + (language == 0 ? " (Russian)" : " (English)"));
            // Switched before the run, because the message is composed during it. `expected` reads
            // the same table afterwards and so yields the same language.
            host_->context().texts.gv = static_cast<std::uint8_t>(language);
            messages_.clear();
            boxes.clear();
            c.run();
            // The operation's own boxes and the panel's boxes: the last one is the failure.
            std::string last = messages_.empty() ? "" : messages_.back();
            // If both kinds of box appeared, the panel's own one is taken. If neither did, `last`
            // stays empty and the comparison fails.
            if (!boxes.empty()) last = boxes.back().text.toStdString();
            EXPECT_EQ(last, c.expected());
            ::chmod(Native("D:\\Shut").c_str(), 0755);
        }
    }
}

// Rows whose paths end in "::" like the container's own path are each one image.
TEST_F(OperationDispatch, F5OnImagesNamedLikeTheContainerUnpacksThoseImages) {
    // The widths 1 to 4 identify the images, because the names cannot survive unchanged as file
    // names.
    PutMmp("C:\\Tex\\Odd.MMP", {{.name = "", .width = 1},
                                {.name = ":", .width = 2},
                                {.name = "a::", .width = 3},
                                {.name = "left", .width = 4}});
    fs::create_directories(Native("D:\\Out"));
    FilesPanel& left = Show("C:\\Tex\\Odd.MMP::", "D:\\Out\\");
    Mark(left, {"", ":", "a::"});
    onTranslate_ = [](TDialogOTLI& dialog) { dialog.Button1->click(); };
    left.RunOperation(FilesPanel::OP_COPY);
    EXPECT_TRUE(messages_.empty());
    std::map<std::string, std::uint32_t> widths;
    for (const auto& entry : fs::directory_iterator(Native("D:\\Out")))
        widths[entry.path().filename().string()] =
            Decoded(entry.path().string()) ? Decoded(entry.path().string())->width : 0;
    // A colon becomes an underscore and so does an empty name. The first two images therefore both
    // want "_.bmp"; the second gets the counter, "_(1).bmp". "a::" becomes "a__.bmp".
    EXPECT_EQ(widths, (std::map<std::string, std::uint32_t>{
                          {"_.bmp", 1}, {"_(1).bmp", 2}, {"a__.bmp", 3}}));
}

// With frames numbered along Page, a marked multi-page TIFF gives every page.
TEST_F(OperationDispatch, AMultiPageFileGivesEveryPageWhenFramesAreNumberedByPage) {
    fs::create_directories(Native("C:\\Pics"));
    fs::create_directories(Native("D:\\Out"));
    fs::copy_file(fs::path(TEXOREL_FIXTURES) / "tiff_3page.tif", Native("C:\\Pics\\pages.tif"));
    host_->context().settings.typeN_ = 2;
    FilesPanel& left = Show("C:\\Pics\\", "D:\\Out\\");
    Mark(left, {"pages"});
    onTranslate_ = [](TDialogOTLI& dialog) { dialog.Button1->click(); };
    left.RunOperation(FilesPanel::OP_TRANSLATE);
    EXPECT_TRUE(messages_.empty());
    std::vector<std::string> names;
    // The first 20 characters are exactly "pages_Page" and the ten digits of the page number;
    // whatever follows them in the file name is left out of the comparison.
    for (const auto& entry : fs::directory_iterator(Native("D:\\Out")))
        names.push_back(entry.path().filename().string().substr(0, 20));
    // directory_iterator gives the files in no particular order. The numbers are padded with
    // zeros, so sorting them as text also sorts them by page.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"pages_Page0000000000", "pages_Page0000000001",
                                               "pages_Page0000000002"}));
}

}  // namespace
}  // namespace texorel::test
