// The main window Form1: the two panel halves Panel1 and Panel2 side by side, separated by the
// splitter Splitter1, under the main menu MainMenu1. It owns the settings file for the whole run,
// the data both panels share and the two panels FP1 (left) and FP2 (right). Building it runs the
// start-up sequence (FormCreate); closing or destroying it runs the shutdown sequence
// (FormDestroy) once.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include <QMainWindow>

#include "app/main_menu.h"
#include "panels/panel_context.h"
#include "panels/panel_controls.h"
#include "settings/profile_file.h"

class QSplitter;

namespace texorel::panels {
class FilesPanel;
class QuickView;
class ViewerWindow;
}  // namespace texorel::panels

namespace texorel::app {

class TAboutBox;
class THelpForm;
class TCreateCatalog;
class TCreateEmptyMMP;
class TForm2;
class TMarkMask;
class TSettings;

class TForm1 : public QMainWindow {
    Q_OBJECT

  public:
    // The design place and size of the window.
    static constexpr int kDesignLeft = 339;
    static constexpr int kDesignTop = 117;
    static constexpr int kDesignWidth = 872;
    static constexpr int kDesignHeight = 647;
    static constexpr int kSplitterWidth = 4;

    // Opens the settings file of the program directory, builds the window hidden and runs
    // FormCreate.
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    panels::PanelContext& context() { return context_; }
    panels::FilesPanel* FP1() const { return panels_[0]; }
    panels::FilesPanel* FP2() const { return panels_[1]; }
    const MainMenu& menu() const { return menu_; }
    settings::ProfileFile& settingsIni() { return *settingsIni_; }
    QSplitter* Splitter1() const { return splitter_; }
    QWidget* Panel1() const { return halves_[0]; }
    QWidget* Panel2() const { return halves_[1]; }
    // True once FormDestroy has run.
    bool shutDown() const { return shutDown_; }
    // The help window, made when help is first shown; null before.
    THelpForm* helpForm() const { return helpForm_; }

    // --- events of the window ---
    void FormActivate();
    void FormDeactivate();
    void FormPaint();
    void FormResize();
    void Splitter1Moved();
    // Scrolls each panel whose rows area holds the global position (edges included) by
    // -wheelDelta / 40 rows; true when a panel took it.
    bool FormMouseWheel(const QPoint& globalPosition, int wheelDelta);
    // Asks for a paint of the whole window, which refreshes both panels (FormPaint).
    void RepaintForm();

    // Re-captions the window, the menu and the column headers in the language of gv, writes the
    // language to the settings file and refreshes both panels.
    void ApplyLanguage();

    // --- menu handlers ---
    void N6Click();
    void N7Click();
    void N81Click();
    void N241Click();
    void N321Click();
    void F122Click();
    void N20Click();
    void CTRLA1Click();
    void F111Click();
    void F121Click();
    void CTRLU1Click();
    void CTRLF31Click();
    void CTRLF41Click();
    void F31Click();
    void CTRLQ1Click();
    void N17Click();
    void N4Click();
    void N19Click();
    // File operations of the current panel: the texture-list export and the alpha-mask commands.
    void N27Click();
    void Alpha1Click();
    void N13Click();
    void N14Click();
    // The shell commands of the current panel: new empty MMP file, new directory, the text
    // editor, and the help page of the language.
    void MMP2Click();
    void N16Click();
    void N8Click();
    void N18Click();
    // The operations of the current panel on its marked objects toward the other panel: copy,
    // move, delete to the recycle bin, delete for good, translate, extract alpha.
    void N9Click();
    void F61Click();
    void F81Click();
    void SHIFTF8SHIFTDEL1Click();
    void N10Click();
    void Alpha2Click();
    // Marking on the current panel: by masks asked for, unmarking by masks, inverting.
    void SelectMask1Click();
    void UnselectMask1Click();
    void InvertMarks1Click();
    // The dialog that asks for the masks of SelectMask1, UnselectMask1 and the keypad's + and -
    // (null takes it back; without it they mark nothing).
    void SetMarkMaskDialog(TMarkMask* markMask);
    // The dialogs that ask for the names of a new directory and a new MMP file, shown modally by
    // N16 and MMP2 (null takes them back; without them the commands make nothing).
    void SetNameDialogs(TCreateCatalog* createCatalog, TCreateEmptyMMP* createEmptyMmp);

    // The dialogs that the menu and the drive bar show, handed over once they exist (null
    // takes them back). Without them N4 and N19 do nothing and a drive click on a drive
    // without media is refused without asking for another.
    void SetDialogs(TForm2* form2, TSettings* settingsDialog, TAboutBox* aboutBox);

  signals:
    // The window was closed and the shutdown sequence has run: the program ends.
    void Closed();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // The window sees every wheel event over its widgets before they do (FormMouseWheel).
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void BuildLayout();
    void ConnectMenu();
    void FormCreate();
    void FormDestroy();
    void CheckTargetBits();
    void SetTargetBits(std::int32_t bits);
    panels::FilesPanel& Current() const;

    std::unique_ptr<settings::ProfileFile> settingsIni_;
    panels::PanelContext context_;
    MainMenu menu_;
    QSplitter* splitter_ = nullptr;
    std::array<QWidget*, 2> halves_{};
    std::array<panels::PanelControls, 2> controls_{};
    std::array<panels::FilesPanel*, 2> panels_{};
    // A paint of the whole window is due (it was shown, resized or restored): the next paint
    // event refreshes the panels. Paints that only follow the panels' own drawing do not, so that
    // drawing cannot start a loop of paints.
    bool fullPaintDue_ = true;
    bool shutDown_ = false;
    TForm2* form2_ = nullptr;
    TSettings* settingsDialog_ = nullptr;
    TAboutBox* aboutBox_ = nullptr;
    THelpForm* helpForm_ = nullptr;
    // The viewer window, made on the first F3 and reused; the quick view of Ctrl-Q.
    panels::ViewerWindow* viewer_ = nullptr;
    panels::QuickView* quickView_ = nullptr;
};

}  // namespace texorel::app
