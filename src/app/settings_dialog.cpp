/*
 * Builds the settings dialog in code and moves values between its controls, the live settings and
 * the settings file. Each showing refreshes the captions and fills the controls; OK and Apply read
 * them back, store them and have both panels listed again. The dialog object is reused, so each
 * showing must also reset the button states and focus left by the previous one. OK, Cancel and Esc
 * all pass through done, which records the position while the dialog is still visible.
 */
#include "app/settings_dialog.h"

#include <initializer_list>

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QVBoxLayout>
#include <QtGlobal>

#include "app/dialog_frame.h"
#include "app/form1.h"
#include "app/trans_dialog.h"
#include "imaging/decode.h"
#include "panels/files_panel.h"
#include "settings/app_settings.h"
#include "texts/text_ids.h"

namespace texorel::app {
namespace {

// Qt takes opacity from 0.0 to 1.0, so 220 of 255 becomes about 0.863.
constexpr double kOpacity = 220.0 / 255.0;

// The parent owns the new control and deletes it, so the pointers kept in the dialog's fields are
// never deleted by hand.
template <typename Control>
Control* Make(QWidget* parent, const char* name) {
    auto* control = new Control(parent);
    control->setObjectName(QString::fromLatin1(name));
    return control;
}

// Sets the radio buttons of one group to the given states, also to none checked, which an
// exclusive group would refuse.
void SetRadios(std::initializer_list<std::pair<QRadioButton*, bool>> states) {
    // Three passes are needed: exclusivity goes off for the whole group before any state is set,
    // and comes back only after the last one. Otherwise Qt would refuse to uncheck the checked
    // button, or would uncheck a sibling by itself.
    for (const auto& [button, checked] : states)
        button->setAutoExclusive(false);
    for (const auto& [button, checked] : states)
        button->setChecked(checked);
    for (const auto& [button, checked] : states)
        button->setAutoExclusive(true);
}

}  // namespace

// The form is kept by reference and must outlive the dialog. BuildControls has to run before
// Caption, which writes through the control pointers that are null until then.
TSettings::TSettings(TForm1& form, QWidget* parent) : QDialog(parent), form_(form) {
    setObjectName(QStringLiteral("Settings"));
    SetUpToolWindow(*this);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setWindowOpacity(kOpacity);
    BuildControls();
    Caption();
    setFixedSize(kClientWidth, kClientHeight);
}

void TSettings::BuildControls() {
    // Auto-exclusive radio buttons exclude the siblings under the same parent. Each independent
    // choice therefore needs its own parent widget: RadioButton1 and 2 here, 5 to 7 in Panel2, 3
    // and 4 in GroupBox2. Moving a button to another parent changes which buttons it switches off.
    GroupBox1 = Make<QGroupBox>(this, "GroupBox1");
    RadioButton1 = Make<QRadioButton>(GroupBox1, "RadioButton1");
    RadioButton2 = Make<QRadioButton>(GroupBox1, "RadioButton2");
    CheckBox1 = Make<QCheckBox>(GroupBox1, "CheckBox1");
    CheckBox2 = Make<QCheckBox>(GroupBox1, "CheckBox2");
    CheckBox3 = Make<QCheckBox>(GroupBox1, "CheckBox3");
    CheckBox4 = Make<QCheckBox>(GroupBox1, "CheckBox4");
    auto* group1 = new QVBoxLayout(GroupBox1);
    // The casts give the list one element type; the two control classes would otherwise keep it
    // from being deduced.
    for (QWidget* w : {static_cast<QWidget*>(RadioButton1), static_cast<QWidget*>(RadioButton2),
                       static_cast<QWidget*>(CheckBox1), static_cast<QWidget*>(CheckBox2),
                       static_cast<QWidget*>(CheckBox3), static_cast<QWidget*>(CheckBox4)})
        group1->addWidget(w);

    Panel2 = Make<QFrame>(this, "Panel2");
    Panel2->setFrameShape(QFrame::StyledPanel);
    Label1 = Make<QLabel>(Panel2, "Label1");
    Label1->setWordWrap(true);
    Label2 = Make<QLabel>(Panel2, "Label2");
    RadioButton5 = Make<QRadioButton>(Panel2, "RadioButton5");
    RadioButton6 = Make<QRadioButton>(Panel2, "RadioButton6");
    RadioButton7 = Make<QRadioButton>(Panel2, "RadioButton7");
    // This inner layout starts without a parent and is owned by the panel's layout once addLayout
    // takes it.
    auto* frames = new QHBoxLayout;
    frames->addWidget(RadioButton5);
    frames->addWidget(RadioButton6);
    frames->addWidget(RadioButton7);
    auto* panel = new QVBoxLayout(Panel2);
    panel->addWidget(Label1);
    panel->addWidget(Label2);
    panel->addLayout(frames);

    GroupBox2 = Make<QGroupBox>(this, "GroupBox2");
    RadioButton3 = Make<QRadioButton>(GroupBox2, "RadioButton3");
    RadioButton4 = Make<QRadioButton>(GroupBox2, "RadioButton4");
    auto* group2 = new QHBoxLayout(GroupBox2);
    group2->addWidget(RadioButton3);
    group2->addWidget(RadioButton4);

    GroupBox3 = Make<QGroupBox>(this, "GroupBox3");
    CheckBox5 = Make<QCheckBox>(GroupBox3, "CheckBox5");
    Label3 = Make<QLabel>(GroupBox3, "Label3");
    Edit1 = Make<QLineEdit>(GroupBox3, "Edit1");
    // A whole number of pixels, at least 1; OK and Apply wait until one stands there.
    Edit1->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[1-9][0-9]{0,18}")), Edit1));
    Label3->setBuddy(Edit1);
    // Room for eleven digits, a bound of up to 100 thousand million pixels.
    Edit1->setMinimumWidth(Edit1->fontMetrics().horizontalAdvance(QStringLiteral("99999999999")) +
                           12);
    auto* bound = new QHBoxLayout;
    bound->addWidget(Label3);
    bound->addWidget(Edit1);
    bound->addStretch(1);
    // Two rows in the room one row had: the dialog keeps its height.
    auto* group3 = new QVBoxLayout(GroupBox3);
    group3->setContentsMargins(9, 2, 9, 2);
    group3->setSpacing(2);
    group3->addWidget(CheckBox5);
    group3->addLayout(bound);

    Button1 = Make<QPushButton>(this, "Button1");
    Button2 = Make<QPushButton>(this, "Button2");
    Button3 = Make<QPushButton>(this, "Button3");
    // Enter is OK wherever the focus is, not the button that last had it.
    Button1->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    buttons->addWidget(Button3);

    auto* column = new QVBoxLayout(this);
    column->addWidget(GroupBox1);
    column->addWidget(Panel2);
    column->addWidget(GroupBox2);
    column->addWidget(GroupBox3);
    // The stretch takes up spare height, which keeps the groups at the top and the buttons at the
    // bottom of the fixed-size dialog.
    column->addStretch(1);
    column->addLayout(buttons);

    connect(Button1, &QPushButton::clicked, this, &TSettings::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TSettings::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TSettings::Button3Click);
    // Any change of a choice may be applied.
    for (QRadioButton* radio : {RadioButton1, RadioButton2, RadioButton3, RadioButton4,
                                RadioButton5, RadioButton6, RadioButton7})
        connect(radio, &QRadioButton::toggled, Button3, [this] { Button3->setEnabled(true); });
    for (QCheckBox* check : {CheckBox1, CheckBox2, CheckBox3, CheckBox4, CheckBox5})
        connect(check, &QCheckBox::toggled, Button3, [this] { Button3->setEnabled(true); });
    // textEdited is sent for the user's typing but not for setText, so filling the field from the
    // settings does not come here. The validator lets the field be emptied during editing, so the
    // buttons follow what ParsePixelBound accepts.
    connect(Edit1, &QLineEdit::textEdited, this, [this] {
        const bool valid = settings::ParsePixelBound(Edit1->text().toStdString()).has_value();
        Button1->setEnabled(valid);
        Button3->setEnabled(valid);
    });
}

// Called at construction and again at each showing, so a language changed in between is picked up.
// A new control with text needs its line here.
void TSettings::Caption() {
    const texts::StringTable& t = form_.context().texts;
    setWindowTitle(TextOf(t, 83));
    GroupBox1->setTitle(CaptionOf(t, 103));
    RadioButton1->setText(CaptionOf(t, 104));
    RadioButton2->setText(CaptionOf(t, 105));
    CheckBox1->setText(CaptionOf(t, 106));
    CheckBox2->setText(CaptionOf(t, 107));
    CheckBox3->setText(CaptionOf(t, 108));
    CheckBox4->setText(CaptionOf(t, 109));
    Label1->setText(TextOf(t, 110));
    Label2->setText(TextOf(t, 111));
    RadioButton5->setText(CaptionOf(t, 112));
    RadioButton6->setText(CaptionOf(t, 113));
    RadioButton7->setText(CaptionOf(t, 114));
    GroupBox2->setTitle(CaptionOf(t, 115));
    RadioButton3->setText(CaptionOf(t, 116));
    RadioButton4->setText(CaptionOf(t, 117));
    GroupBox3->setTitle(CaptionOf(t, 118));
    CheckBox5->setText(CaptionOf(t, 119));
    Label3->setText(CaptionOf(t, texts::ids::kMaxPixelsField));
    Edit1->setToolTip(TextOf(t, texts::ids::kMaxPixelsHint));
    // OK reads the same in both languages; Cancel and Apply follow the language.
    Button1->setText(QStringLiteral("OK"));
    Button2->setText(CaptionOf(t, 78));
    Button3->setText(CaptionOf(t, texts::ids::kApply));
}

// Sets the position and all values from the settings file and the live settings. Setting a check
// box or radio button to a different state sends toggled and so enables Apply.
void TSettings::FillControls() {
    settings::ProfileFile& file = form_.settingsIni();
    // The vertical coordinate goes first, in the same order as done writes it.
    const settings::DialogPosition place =
        settings::ReadSettingsDialogPosition(file, {pos().y(), pos().x()});
    move(place.left, place.top);

    const settings::SettingsDialogValues v =
        settings::FillSettingsDialog(file, form_.context().settings);
    SetRadios({{RadioButton1, v.RadioButton1}, {RadioButton2, v.RadioButton2}});
    CheckBox1->setChecked(v.CheckBox1);
    CheckBox2->setChecked(v.CheckBox2);
    CheckBox3->setChecked(v.CheckBox3);
    CheckBox4->setChecked(v.CheckBox4);
    SetRadios({{RadioButton5, v.RadioButton5},
               {RadioButton6, v.RadioButton6},
               {RadioButton7, v.RadioButton7}});
    SetRadios({{RadioButton3, v.RadioButton3}, {RadioButton4, v.RadioButton4}});
    CheckBox5->setChecked(v.CheckBox5);
    Edit1->setText(QString::number(v.Edit1));
    // OK may still be disabled from an earlier showing that was cancelled with an unusable number
    // in the field. Setting the text above does not send textEdited, so it has to be enabled here.
    Button1->setEnabled(true);
}

// Takes a snapshot of the controls without changing any setting. It mirrors FillControls, so a
// control added to one belongs in the other too.
settings::SettingsDialogValues TSettings::ReadControls() const {
    settings::SettingsDialogValues v;
    v.RadioButton1 = RadioButton1->isChecked();
    v.RadioButton2 = RadioButton2->isChecked();
    v.CheckBox1 = CheckBox1->isChecked();
    v.CheckBox2 = CheckBox2->isChecked();
    v.CheckBox3 = CheckBox3->isChecked();
    v.CheckBox4 = CheckBox4->isChecked();
    v.CheckBox5 = CheckBox5->isChecked();
    v.RadioButton3 = RadioButton3->isChecked();
    v.RadioButton4 = RadioButton4->isChecked();
    v.RadioButton5 = RadioButton5->isChecked();
    v.RadioButton6 = RadioButton6->isChecked();
    v.RadioButton7 = RadioButton7->isChecked();
    // Text that does not parse is passed on as 0.
    v.Edit1 = settings::ParsePixelBound(Edit1->text().toStdString()).value_or(0);
    return v;
}

void TSettings::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The reused dialog would otherwise keep the focus where the last showing left it.
    Button1->setFocus(Qt::OtherFocusReason);
    Caption();
    Button3->setEnabled(false);
    // Filling the controls may itself enable Apply, as any change of a choice does.
    FillControls();
}

// A failed write is only logged, and the steps after it go on with whatever context.settings then
// holds. ApplySettingsDialog must come first, because the pixel bound and the menu mark are both
// taken from the settings it updates.
void TSettings::Apply() {
    panels::PanelContext& context = form_.context();
    if (!settings::ApplySettingsDialog(ReadControls(), context.settings, form_.settingsIni()))
        qWarning("texorel: cannot write the settings to %s", form_.settingsIni().Path().c_str());
    // The decoder is given the bound separately, so changing the setting alone would not reach it.
    SetMaxDecodedPixels(context.settings.MaxDecodedPixels);
    const MainMenu& menu = form_.menu();
    (context.settings.ShowAllFiles ? menu.N20 : menu.F122)->setChecked(true);
}

void TSettings::Relist() {
    // Every listing clears forceRelist, so one flag for the repaint of both panels would
    // relist only the first: each panel gets its own, as the file-filter commands do.
    panels::PanelContext& context = form_.context();
    for (panels::FilesPanel* panel : {form_.FP1(), form_.FP2()}) {
        if (!panel) continue;
        context.forceRelist = true;
        panel->Refresh(-1);
    }
    // The main window is repainted once, after both panels have been refreshed.
    form_.RepaintForm();
}

// The settings are taken before the dialog hides, and the panels are listed after it, so the
// dialog is not left standing over them during that work.
void TSettings::Button1Click() {
    Apply();
    done(kResultOk);
    Relist();
}

void TSettings::Button2Click() {
    done(kResultCancel);
}

// The dialog stays open, with Apply disabled until another control changes.
void TSettings::Button3Click() {
    Apply();
    Button3->setEnabled(false);
    Relist();
}

// Replaces QDialog's own rejected code with kResultCancel and goes through done, so the position
// is saved here as well.
void TSettings::reject() {
    done(kResultCancel);
}

void TSettings::done(int result) {
    // The check must come before QDialog::done, which hides the dialog. A call on a dialog that is
    // already hidden writes no position.
    if (isVisible()) settings::WriteSettingsDialogPosition(form_.settingsIni(), {y(), x()});
    QDialog::done(result);
}

}  // namespace texorel::app
