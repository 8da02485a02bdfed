// The Color page and its tone preview.
#include "vazazu/scanctl/dialogs/ImageOpt1Dlg.h"

#include "vazazu/scanctl/dialogs/DialogControls.h"
#include "vazazu/scanctl/dialogs/DialogModel.h"
#include "vazazu/scanctl/dialogs/Dialogs.h"
#include "vazazu/scanctl/dialogs/PatternListDlgs.h"
#include "vazazu/scanctl/params/CarrierSheet.h"
#include "vazazu/scanctl/params/FeatureQueries.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/settings/DefaultSlotRecords.h"
#include "vazazu/scanctl/settings/SettingsKeyTable.h"

#include "platform/base/Bitmap.h"
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QGridLayout>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>

#include <cmath>
#include <cstdio>

namespace {

// Edits the tone settings on two shared edit-and-slider rows whose meaning changes with the
// selected tab. Refresh loads the working records into values_, ShowTab puts the entries of the
// current tab and colour into the rows, and StoreSliders files them back under the previous tab
// and colour. DrawAfter turns values_ into tone tables and applies them to the sample picture.
// Code that changes controls sets updating_, so that the signals do not return as user input. Tone
// values reach the records through Commit or LoadDefaults, while a chosen preset is stored at
// once.
constexpr int kTabShadowHighlight = 0;
constexpr int kTabContrastBrightness = 1;
constexpr int kTabGamma = 2;
// This tab exists only in image mode 0, so a remembered tab has to be checked again when the tabs
// are rebuilt.
constexpr int kTabThreshold = 3;
// The preset under which the page's own values count; it is the gap that FixedPreset leaves
// between 0-4 and 6.
constexpr WORD kCustomPreset = 5;

bool ImageOpt1DlgInRange(int v, int low, int high) { return v >= low && v <= high; }
// Presets 0-4 and 6: the fixed curves.
bool FixedPreset(int v) { return ImageOpt1DlgInRange(v, 0, 4) || v == 6; }

int Clamp(int v, int low, int high) { return std::max(low, std::min(high, v)); }

// With the reversed option, a stored 100 appears as 156 and a page value of 156 is stored as 100.
// Subtracting from 256 maps the page range 1 to 255 onto itself, which 255 would not do.
WORD StoredBrightness(int page) { return static_cast<WORD>(BrightnessReversed() ? 256 - page : page); }
int PageBrightness(WORD stored) { return BrightnessReversed() ? 256 - stored : stored; }

QString EditText(double value, bool decimals) {
    if (decimals) {
        char text[32];
        std::snprintf(text, sizeof text, "%.1f", value);
        return QString::fromUtf8(text);
    }
    return QString::number(static_cast<int>(value));
}

}  // namespace

// The option is read anew on each call, so loading and committing convert alike only while it
// stays unchanged between them.
bool BrightnessReversed() { return SourceOptions().BrightnessMode != 0; }

// Ctrl+V, F1 and Return of the page.
class CImageOpt1Dlg::KeyFilter : public QObject {
public:
    explicit KeyFilter(CImageOpt1Dlg* page) : page_(page) {}
    bool eventFilter(QObject* target, QEvent* event) override { return page_->HandleKey(target, event); }

private:
    // Not owned: the page owns this filter through keys_, so the pointer stays valid as long as
    // the filter does.
    CImageOpt1Dlg* page_;
};

// keys_ has to exist before BuildControls, which installs it on the edits and on the window.
CImageOpt1Dlg::CImageOpt1Dlg()
    : CImagePage(152), preset_(std::make_unique<CIComboBoxEx>()), tabs_(std::make_unique<CITabCtrl>()),
      keys_(std::make_unique<KeyFilter>(this)) {}

CImageOpt1Dlg::~CImageOpt1Dlg() = default;

// Creates the controls without values; Refresh fills them. The page widget is the context of each
// connection, so the handlers are disconnected when it is destroyed. window_ must already be set,
// since the key filter is installed on it at the end.
void CImageOpt1Dlg::BuildControls(QWidget& page) {
    QWidget* w = &page;
    auto* grid = new QGridLayout(w);
    auto picture = [&](int groupId, const char* title, int pictureId) {
        auto* group = new QGroupBox(QString::fromUtf8(title), w);
        group->setObjectName(CtlName(groupId));
        auto* label = new QLabel(group);
        label->setObjectName(CtlName(pictureId));
        label->setFixedSize(kTonePreviewWidth, kTonePreviewHeight);
        auto* box = new QVBoxLayout(group);
        box->addWidget(label);
        return group;
    };
    grid->addWidget(picture(kCtlOptSampleGroup, "Sample", kCtlOptSample), 0, 0);
    grid->addWidget(picture(kCtlOptAfterGroup, "After", kCtlOptAfter), 0, 1);
    auto* tabs = new QTabBar(w);
    tabs->setObjectName(CtlName(kCtlOptTabs));
    tabs_->Attach(tabs);
    grid->addWidget(tabs, 1, 0, 1, 3);
    // Builds one value row. Label text and slider range are left open because ShowTab sets them
    // for each tab.
    auto row = [&](int r, int labelId, int editId, int sliderId, CNumEdit** edit, bool decimals) {
        auto* label = new QLabel(w);
        label->setObjectName(CtlName(labelId));
        grid->addWidget(label, r, 0);
        *edit = new CNumEdit(w, decimals, false);
        (*edit)->setObjectName(CtlName(editId));
        (*edit)->setMaximumWidth(50);
        (*edit)->installEventFilter(keys_.get());
        grid->addWidget(*edit, r, 1);
        auto* slider = new QSlider(Qt::Horizontal, w);
        slider->setObjectName(CtlName(sliderId));
        slider->setTickPosition(QSlider::TicksBelow);
        slider->setMinimumWidth(120);
        grid->addWidget(slider, r, 2);
        // Without the updating_ test, a setValue or setRange from code would run the handler as if
        // the user had dragged the slider.
        QObject::connect(slider, &QSlider::valueChanged, w, [this, sliderId] {
            if (!updating_) OnSliderMoved(sliderId);
        });
        // Leaving the edit raises this signal; HandleKey takes the Return key before the edit sees
        // it.
        QObject::connect(*edit, &QLineEdit::editingFinished, w, [this, editId] {
            if (!updating_) ValidateEdit(editId);
        });
    };
    row(2, kCtlOptLabel1, kCtlOptEdit1, kCtlOptSlider1, &edit1_, true);
    row(3, kCtlOptLabel2, kCtlOptEdit2, kCtlOptSlider2, &edit2_, false);
    auto* select = new QGroupBox(QStringLiteral("Color select"), w);
    auto* selectBox = new QGridLayout(select);
    auto radio = [&](int id, const char* text, QButtonGroup* group, int r, int c) {
        auto* b = new QRadioButton(QString::fromUtf8(text), select);
        b->setObjectName(CtlName(id));
        group->addButton(b);
        selectBox->addWidget(b, r, c);
        return b;
    };
    // The two choices need separate groups: all five buttons share one parent, and in a single
    // exclusive set a click on Red would uncheck Color.
    auto* kinds = new QButtonGroup(w);
    auto* colours = new QButtonGroup(w);
    for (QAbstractButton* b : {radio(kCtlOptCommon, "Common &setting", kinds, 0, 0), radio(kCtlOptColour, "C&olor", kinds, 1, 0)})
        QObject::connect(b, &QAbstractButton::clicked, w, [this] { OnColourSelectClicked(); });
    for (QAbstractButton* b : {radio(kCtlOptRed, "&Red", colours, 1, 1), radio(kCtlOptGreen, "Gr&een", colours, 1, 2),
                               radio(kCtlOptBlue, "Bl&ue", colours, 1, 3)})
        QObject::connect(b, &QAbstractButton::clicked, w, [this] { OnColourClicked(); });
    grid->addWidget(select, 4, 0, 1, 3);
    auto* srgb = new QCheckBox(QStringLiteral("sRGB Out&put"), w);
    srgb->setObjectName(CtlName(kCtlOptSrgb));
    QObject::connect(srgb, &QCheckBox::clicked, w, [this] { OnSrgbClicked(); });
    grid->addWidget(srgb, 5, 0, 1, 3);
    auto* presetLabel = new QLabel(QStringLiteral("Prese&t Gamma:"), w);
    presetLabel->setObjectName(CtlName(kCtlOptPresetLabel));
    grid->addWidget(presetLabel, 6, 0);
    auto* preset = new QComboBox(w);
    preset->setObjectName(CtlName(kCtlOptPreset));
    preset_->Attach(preset);
    // activated reports user choices only, so selecting an item from code does not reach
    // OnPresetChange.
    QObject::connect(preset, &QComboBox::activated, w, [this] { OnPresetChange(); });
    grid->addWidget(preset, 6, 1, 1, 2);
    grid->setRowStretch(7, 1);
    grid->setColumnStretch(2, 1);
    // The tab bar has already switched when this arrives. currentTab_ still names the old tab,
    // which lets OnTabChanging check its values and move the bar back on a refusal.
    QObject::connect(tabs, &QTabBar::currentChanged, w, [this] {
        if (updating_) return;
        if (OnTabChanging()) OnTabChanged();
    });
    window_->installEventFilter(keys_.get());
}

void CImageOpt1Dlg::OnInitDialog() {
    Refresh();
    // Tab 0's controls for the colour the page shows.
    ShowTab();
}

// The preset is settled first, because rememberedPreset_ decides whether the value rows can be
// used. LoadValues then returns to the first tab and takes the colour choice from the record, so
// input not yet committed is dropped.
void CImageOpt1Dlg::Refresh() {
    // 1.
    currentTab_ = kTabShadowHighlight;
    FillPresetGamma();
    EnablePresetGamma();
    LoadValues();
    WriteControls();
    UpdateEnables();
    DrawAfter();
    // 2.
    const bool custom = rememberedPreset_ == kCustomPreset;
    if (custom) ShowTab();
    EnableCtl(window_, kCtlOptSampleGroup, custom);
    EnableCtl(window_, kCtlOptAfterGroup, custom);
}

// Lists the presets that the mode permits and settles rememberedPreset_. A preset that does not
// fit is replaced only in the local value; the record keeps its own until a later store.
void CImageOpt1Dlg::FillPresetGamma() {
    CIComboBoxEx& c = *preset_;
    c.ResetContent();
    const ImageSlotParam& w = WorkingParam;
    if (!IsCarrierSheetMode1(w) && GetCarrierSheetMode3State() == 0) {
        static constexpr struct {
            WORD value;
            uint32_t stringId;
        } kPresets[] = {{0, 7231}, {1, 7232}, {2, 7233}, {4, 7235}};
        for (const auto& p : kPresets)
            if (IsControlEnabledForMode(p.value, w)) AddComboExItemRes(c, p.stringId, p.value);
    }
    WORD value = WorkingParamEx.GammaPattern;
    // Colour modes keep 5, and 6 when it is offered; a stored 2 turns into 5 here. Without
    // GammaFlag(7) nothing is selected and the combo is disabled.
    if (IsColourImageMode(w.ImageComposition)) {
        AddComboExItemRes(c, 7236, kCustomPreset);
        const bool bright = dlgmodel::GammaFlag(7) && IsControlEnabledForMode(6, w);
        if (bright) AddComboExItemRes(c, 7237, 6);
        if (!(value == kCustomPreset || (bright && value == 6))) value = kCustomPreset;
        rememberedPreset_ = value;
        const bool shown = dlgmodel::GammaFlag(7);
        if (shown) SelectComboExItemByData(value, c);
        EnableCtl(window_, kCtlOptPreset, shown);
        EnableCtl(window_, kCtlOptPresetLabel, shown);
        return;
    }
    if (IsControlEnabledForMode(kCustomPreset, w)) AddComboExItemRes(c, 7236, kCustomPreset);
    if (IsControlEnabledForMode(6, w) && !IsCarrierSheetMode1Or3()) AddComboExItemRes(c, 7237, 6);
    const bool fallback = dlgmodel::GammaFlag(5);
    // A refused 0, 1, 2, 4 or 6 becomes 5 with GammaFlag(5) and 0 without it, and a refused 5
    // becomes 0. Another value, such as 3, passes unchanged.
    if (!IsControlEnabledForMode(value, w)) {
        if (value == 0)
            value = fallback ? kCustomPreset : 0;
        else if (value == 1 || value == 2 || value == 4 || value == 6)
            value = fallback ? kCustomPreset : 0;
        else if (value == kCustomPreset)
            value = 0;
    }
    SelectComboExItemByData(value, c);
    rememberedPreset_ = value;
}

// Must run after FillPresetGamma, whose choice of rememberedPreset_ it may override.
void CImageOpt1Dlg::EnablePresetGamma() {
    const WORD m = WorkingParam.ImageComposition;
    bool allowed = IsColourImageMode(m) ? dlgmodel::GammaFlag(7) : dlgmodel::Feature(6);
    // Here the two gray modes are fixed to the custom preset: the combo is locked, but preset 5
    // still lets the value rows be used.
    if (dlgmodel::ToneCapability() != 0 && (m == 2 || m == 8) && !dlgmodel::GammaFlag(4)) {
        rememberedPreset_ = kCustomPreset;
        SelectComboExItemByData(kCustomPreset, *preset_);
        allowed = false;
    }
    const ImageSlotParamEx& x = WorkingParamEx;
    // Panel and dial must both be nonzero to lock the combo; one alone changes nothing.
    if ((x.ScannerPanel != 0 && x.ScannerDial != 0) || SoftwareOptionApp()) allowed = false;
    EnableCtl(window_, kCtlOptPresetLabel, allowed);
    EnableCtl(window_, kCtlOptPreset, allowed);
}

void CImageOpt1Dlg::LoadValues() {
    const ImageSlotParam& w = WorkingParam;
    const ImageSlotParamEx& x = WorkingParamEx;
    // Shadow and highlight are loaded per colour in every mode; only contrast, brightness and
    // gamma depend on the colour selection below.
    const WORD shadow[3] = {x.ShadowRed, x.ShadowGreen, x.ShadowBlue};
    const WORD highlight[3] = {x.HighlightRed, x.HighlightGreen, x.HighlightBlue};
    for (int i = 0; i < 3; ++i) values_.shadow[i] = shadow[i], values_.highlight[i] = highlight[i];
    // colorSelect is the common-RGB word: high byte per-colour, low byte the colour.
    if (IsColourImageMode(w.ImageComposition) && (x.RGBCommon >> 8) == 1) {
        const WORD contrast[3] = {x.ContrastRed, x.ContrastGreen, x.ContrastBlue};
        const WORD brightness[3] = {x.BrightnessRed, x.BrightnessGreen, x.BrightnessBlue};
        const WORD gamma[3] = {x.GammaRed, x.GammaGreen, x.GammaBlue};
        for (int i = 0; i < 3; ++i) {
            values_.contrast[i] = contrast[i];
            values_.brightness[i] = PageBrightness(brightness[i]);
            values_.gamma[i] = gamma[i];
        }
        // A word of 0x0102 means per colour with blue selected. If the selection is not allowed,
        // the page shows the common setting, although the three sets of values stay loaded.
        const bool allowed = dlgmodel::ColourSelectionAllowed();
        colourSelect_ = allowed ? x.RGBCommon >> 8 : 0;
        colour_ = allowed ? Clamp(x.RGBCommon & 0xFF, 0, 2) : 0;
    } else {
        // Under the common setting one contrast, one brightness and the red gamma fill all three
        // entries, so a later switch to single colours starts from equal values.
        for (int i = 0; i < 3; ++i) {
            values_.contrast[i] = w.Contrast;
            values_.brightness[i] = PageBrightness(w.Brightness);
            values_.gamma[i] = x.GammaRed;
        }
        colourSelect_ = colour_ = 0;
    }
    values_.threshold = w.Threshold;
    // The previous selection has to match the loaded one; otherwise the next StoreSliders would
    // file the new rows under a tab or colour from before the load.
    previousColourSelect_ = colourSelect_;
    previousColour_ = colour_;
    previousTab_ = currentTab_ = kTabShadowHighlight;
    srgb_ = x.ColorMatching != 0 ? 1 : 0;
    // The built-in picture is made only while there is none, so a pasted sample survives a
    // Refresh.
    if (sample_.Empty()) {
        MakeBuiltInSample(&sample_);
        ShowSample();
    }
}

// sRGB output and the software option rule out own values in every mode. After that, modes 2 and
// 8, and colour modes with GammaFlag(7), need the custom preset; the others ignore the preset.
bool CImageOpt1Dlg::ValuesAllowed() const {
    const WORD m = WorkingParam.ImageComposition;
    if (SoftwareOptionApp() || srgb_ != 0) return false;
    if (m == 2 || m == 8) return rememberedPreset_ == kCustomPreset;
    if (IsColourImageMode(m) && dlgmodel::GammaFlag(7)) return rememberedPreset_ == kCustomPreset;
    return true;
}

// Adds the panel and dial condition to ValuesAllowed. With preset 1 selected, mode 2 locks the
// rows, whereas mode 0 leaves them usable if nothing else forbids it.
bool CImageOpt1Dlg::ValueControlsEnabled() const {
    const WORD m = WorkingParam.ImageComposition;
    const bool byPreset = rememberedPreset_ == kCustomPreset ||
                          (m != 2 && m != 8 && !(dlgmodel::GammaFlag(7) && IsColourImageMode(m)));
    const ImageSlotParamEx& x = WorkingParamEx;
    return byPreset && ValuesAllowed() && !(x.ScannerPanel != 0 && x.ScannerDial != 0);
}

// Fills the rows from values_ for the current tab and colour. It overwrites the slider and edit
// members, so input worth keeping must have gone through StoreSliders before.
void CImageOpt1Dlg::ShowTab() {
    const int c = SelectedColour();
    auto* slider1 = FindCtl<QSlider>(window_, kCtlOptSlider1);
    auto* slider2 = FindCtl<QSlider>(window_, kCtlOptSlider2);
    auto* label1 = FindCtl<QLabel>(window_, kCtlOptLabel1);
    auto* label2 = FindCtl<QLabel>(window_, kCtlOptLabel2);
    // A new range can push a slider's old position to its limit and raise valueChanged; the guard
    // keeps that from being stored as a user's value.
    updating_ = true;
    auto setUp = [](QSlider* s, int low, int high, int tick) {
        s->setRange(low, high);
        s->setTickInterval(tick);
        s->setPageStep(1);
    };
    bool second = true;
    switch (currentTab_) {
    case kTabShadowHighlight:
        label1->setText(DsText(66));
        setUp(slider1, 0, 255, 32);
        edit1Value_ = values_.shadow[c];
        label2->setText(DsText(67));
        setUp(slider2, 0, 255, 32);
        edit2Value_ = values_.highlight[c];
        break;
    case kTabContrastBrightness:
        label1->setText(DsText(68));
        setUp(slider1, 1, 255, 32);
        edit1Value_ = values_.contrast[c];
        label2->setText(DsText(69));
        setUp(slider2, 1, 255, 32);
        edit2Value_ = values_.brightness[c];
        break;
    case kTabGamma:
        label1->setText(DsText(70));
        setUp(slider1, 1, 100, 20);
        // Gamma is kept in tenths: 22 is shown as 2.2, and the slider runs from 1 to 100 for 0.1
        // to 10.0.
        edit1Value_ = values_.gamma[c] / 10.0;
        second = false;
        break;
    default:
        label1->setText(DsText(71));
        setUp(slider1, 0, 255, 32);
        edit1Value_ = values_.threshold;
        second = false;
        break;
    }
    // Four characters leave room for a gamma of 10.0, three for 255.
    edit1_->setMaxLength(currentTab_ == kTabGamma ? 4 : 3);
    edit2_->setMaxLength(3);
    // The added 0.555 guards against a product that falls just below a whole number: 2.2 * 10
    // gives 22.555 and is cut to 22, where a bare cast of 21.999 would give 21.
    slider1_ = static_cast<int>((currentTab_ == kTabGamma ? edit1Value_ * 10 : edit1Value_) + 0.555);
    slider2_ = edit2Value_;
    for (QWidget* widget : {static_cast<QWidget*>(label2), static_cast<QWidget*>(edit2_), static_cast<QWidget*>(slider2)})
        widget->setVisible(second);
    updating_ = false;
    WriteControls();
    const bool enabled = ValueControlsEnabled();
    for (int id : {kCtlOptLabel1, kCtlOptEdit1, kCtlOptSlider1, kCtlOptLabel2, kCtlOptEdit2, kCtlOptSlider2})
        EnableCtl(window_, id, enabled);
}

// Deleting and adding tabs can make the bar report a change, which updating_ keeps away from the
// tab handlers.
void CImageOpt1Dlg::RebuildTabs() {
    const int keep = currentTab_;
    updating_ = true;
    tabs_->DeleteAllItems();
    tabs_->AddTabItem(84, kTabShadowHighlight);
    tabs_->AddTabItem(85, kTabContrastBrightness);
    tabs_->AddTabItem(130, kTabGamma);
    if (WorkingParam.ImageComposition == 0) tabs_->AddTabItem(71, kTabThreshold);
    // If Threshold was open in mode 0 and the mode is now another one, its tab is gone and the
    // page returns to Shadow/Highlight.
    currentTab_ = tabs_->HasData(keep) ? keep : kTabShadowHighlight;
    tabs_->SelectTabByData(currentTab_);
    updating_ = false;
}

// The tabs are rebuilt first because ShowTab depends on a valid currentTab_. The colour buttons
// are enabled last, from the selection settled in between.
void CImageOpt1Dlg::UpdateEnables() {
    RebuildTabs();
    const WORD m = WorkingParam.ImageComposition;
    const bool fixed = dlgmodel::GammaFlag(7) && FixedPreset(rememberedPreset_);
    // This precedes the enable flags, since colours is worked out from colourSelect_. A fixed
    // preset under GammaFlag(7) therefore also locks Red, Green and Blue.
    if (fixed) colourSelect_ = 0;
    const bool software = SoftwareOptionApp();
    const bool select = IsColourImageMode(m) && srgb_ == 0 && dlgmodel::ColourSelectionAllowed() && !fixed && !software;
    const bool colours = IsColourImageMode(m) && colourSelect_ == 1 && srgb_ == 0 && !fixed && !software;
    WriteControls();
    ShowTab();
    for (int id : {kCtlOptCommon, kCtlOptColour}) EnableCtl(window_, id, select);
    for (int id : {kCtlOptRed, kCtlOptGreen, kCtlOptBlue}) EnableCtl(window_, id, colours);
    DrawAfter();
}

// Takes the state of the controls into the members but leaves values_ alone; StoreSliders does
// that step.
void CImageOpt1Dlg::ReadControls() {
    slider1_ = FindCtl<QSlider>(window_, kCtlOptSlider1)->value();
    slider2_ = FindCtl<QSlider>(window_, kCtlOptSlider2)->value();
    // Empty or unreadable text converts to 0. ValidateEdit then lifts it to the lower limit of the
    // tab, for example 0.1 for gamma.
    edit1Value_ = edit1_->text().toDouble();
    edit2Value_ = edit2_->text().toInt();
    colourSelect_ = FindCtl<QRadioButton>(window_, kCtlOptColour)->isChecked() ? 1 : 0;
    colour_ = FindCtl<QRadioButton>(window_, kCtlOptBlue)->isChecked()    ? 2
              : FindCtl<QRadioButton>(window_, kCtlOptGreen)->isChecked() ? 1
                                                                          : 0;
    srgb_ = FindCtl<QCheckBox>(window_, kCtlOptSrgb)->isChecked() ? 1 : 0;
}

void CImageOpt1Dlg::WriteControls() {
    // The old state is restored rather than cleared, so a caller that already holds the guard
    // still has it afterwards.
    const bool was = updating_;
    updating_ = true;
    FindCtl<QSlider>(window_, kCtlOptSlider1)->setValue(slider1_);
    FindCtl<QSlider>(window_, kCtlOptSlider2)->setValue(slider2_);
    edit1_->setText(EditText(edit1Value_, currentTab_ == kTabGamma));
    edit2_->setText(QString::number(edit2Value_));
    FindCtl<QRadioButton>(window_, colourSelect_ == 1 ? kCtlOptColour : kCtlOptCommon)->setChecked(true);
    FindCtl<QRadioButton>(window_, colour_ == 2 ? kCtlOptBlue : colour_ == 1 ? kCtlOptGreen : kCtlOptRed)->setChecked(true);
    FindCtl<QCheckBox>(window_, kCtlOptSrgb)->setChecked(srgb_ != 0);
    updating_ = was;
}

// Files the slider values under the previous tab and colour, because the members may already hold
// the user's new choice. After a click from Red to Blue, the rows go to entry 0 and only then does
// blue become the colour for the next store.
void CImageOpt1Dlg::StoreSliders() {
    // Per colour only the previous colour's values; otherwise all three.
    const int first = previousColourSelect_ == 1 ? Clamp(previousColour_, 0, 2) : 0;
    const int last = previousColourSelect_ == 1 ? first : 2;
    for (int i = first; i <= last; ++i) {
        switch (previousTab_) {
        case kTabShadowHighlight:
            values_.shadow[i] = slider1_;
            values_.highlight[i] = slider2_;
            break;
        case kTabContrastBrightness:
            values_.contrast[i] = slider1_;
            values_.brightness[i] = slider2_;
            break;
        case kTabGamma: values_.gamma[i] = slider1_; break;
        default: break;
        }
    }
    // The threshold is a single value for the whole page, so it stays out of the colour loop.
    if (previousTab_ == kTabThreshold) values_.threshold = slider1_;
    previousTab_ = currentTab_;
    previousColourSelect_ = colourSelect_;
    previousColour_ = colour_;
}

int CImageOpt1Dlg::Srgb() const {
    const auto* box = FindCtl<QCheckBox>(window_, kCtlOptSrgb);
    return box && box->isChecked() ? 1 : 0;
}

void CImageOpt1Dlg::OnSliderMoved(int sliderId) {
    ReadControls();
    if (sliderId == kCtlOptSlider2) {
        // Highlight must stay above shadow, and only the slider being moved gives way: with shadow
        // at 100, a highlight dragged to 80 goes to 101.
        if (currentTab_ == kTabShadowHighlight && slider1_ >= slider2_) slider2_ = std::min(slider1_ + 1, 255);
        edit2Value_ = slider2_;
    } else {
        // The reverse case: with highlight at 200, a shadow dragged to 220 goes back to 199. At a
        // highlight of 0 the lower limit holds it at 0.
        if (currentTab_ == kTabShadowHighlight && slider1_ >= slider2_) slider1_ = std::max(slider2_ - 1, 0);
        edit1Value_ = currentTab_ == kTabGamma ? slider1_ / 10.0 : slider1_;
    }
    WriteControls();
    StoreSliders();
    DrawAfter();
}

// Brings one edit into the range of its tab and passes the result on to the slider, values_ and
// the preview. It returns the edit if the number had to change and null if it stood; OnTabChanging
// takes the former as a refusal, while Commit ignores it.
QWidget* CImageOpt1Dlg::ValidateEdit(int editId) {
    ReadControls();
    const double before1 = edit1Value_;
    const int before2 = edit2Value_;
    bool changed = false;
    if (editId == kCtlOptEdit1) {
        double v = edit1Value_;
        switch (currentTab_) {
        case kTabShadowHighlight:
            // A shadow of 230 against a highlight of 200 becomes 199. Against 0 it would become
            // -1, which the clamp below raises to 0.
            if (v >= edit2Value_) v = edit2Value_ - 1;
            v = Clamp(static_cast<int>(v), 0, 255);
            break;
        case kTabContrastBrightness: v = Clamp(static_cast<int>(v), 1, 255); break;
        // These limits match the slider's 1 to 100 in tenths.
        case kTabGamma: v = std::max(0.1, std::min(10.0, v)); break;
        default: break;
        }
        edit1Value_ = v;
        slider1_ = static_cast<int>((currentTab_ == kTabGamma ? v * 10 : v) + 0.555);
        changed = edit1Value_ != before1;
    } else {
        int v = edit2Value_;
        if (currentTab_ == kTabShadowHighlight) {
            // A highlight of 50 with shadow at 100 becomes 101.
            if (v <= edit1Value_) v = static_cast<int>(edit1Value_ + 1);
            v = Clamp(v, 0, 255);
        } else if (currentTab_ == kTabContrastBrightness) {
            v = Clamp(v, 1, 255);
        }
        edit2Value_ = v;
        slider2_ = v;
        changed = edit2Value_ != before2;
    }
    WriteControls();
    StoreSliders();
    DrawAfter();
    if (!changed) return nullptr;
    return editId == kCtlOptEdit1 ? static_cast<QWidget*>(edit1_) : static_cast<QWidget*>(edit2_);
}

bool CImageOpt1Dlg::OnTabChanging() {
    QWidget* refused = nullptr;
    QWidget* focus = QApplication::focusWidget();
    // With the focus in an edit only that one is checked; otherwise both are, up to the first that
    // had to change. ValidateEdit has corrected the number by then, so the same tab click can
    // succeed the next time.
    if (focus == edit1_ || focus == edit2_) {
        refused = ValidateEdit(focus == edit1_ ? kCtlOptEdit1 : kCtlOptEdit2);
    } else {
        refused = ValidateEdit(kCtlOptEdit1);
        if (!refused) refused = ValidateEdit(kCtlOptEdit2);
    }
    if (!refused) return true;
    // The change is refused: the tab of the edited values stays.
    updating_ = true;
    tabs_->SelectTabByData(currentTab_);
    updating_ = false;
    refused->setFocus();
    if (notifyParent) notifyParent(1, refused);
    return false;
}

// The old rows are stored before ShowTab refills them for the new tab; in the other order their
// values would be overwritten.
void CImageOpt1Dlg::OnTabChanged() {
    tabs_->Tabs()->setFocus();
    ReadControls();
    StoreSliders();
    currentTab_ = tabs_->CurrentData();
    if (currentTab_ < 0) currentTab_ = kTabShadowHighlight;
    ShowTab();
    // StoreSliders left the old tab here. Without this line the first move on the Gamma tab would
    // be filed under the tab before it.
    previousTab_ = currentTab_;
}

// The rows are stored before UpdateEnables, which loads them again from values_ for the new
// selection.
void CImageOpt1Dlg::OnColourSelectClicked() {
    ReadControls();
    StoreSliders();
    UpdateEnables();
}

void CImageOpt1Dlg::OnColourClicked() {
    ReadControls();
    StoreSliders();
    ShowTab();
}

// Greys the value rows through ShowTab while sRGB output is on, and falls back to the common
// setting. Clearing the box gives the selection buttons back where allowed, but the user has to
// choose Color again.
void CImageOpt1Dlg::OnSrgbClicked() {
    ReadControls();
    ShowTab();
    const bool on = srgb_ != 0;
    if (on) {
        colourSelect_ = 0;
        WriteControls();
    }
    const bool select = !on && dlgmodel::ColourSelectionAllowed();
    for (int id : {kCtlOptCommon, kCtlOptColour}) EnableCtl(window_, id, select);
    for (int id : {kCtlOptRed, kCtlOptGreen, kCtlOptBlue}) EnableCtl(window_, id, !on && colourSelect_ == 1);
}

void CImageOpt1Dlg::OnPresetChange() {
    DWORD value = GetComboExSelData(*preset_);
    // No selection reads as 0xFFFFFFFF; the last accepted preset is selected again and used.
    if (value == 0xFFFFFFFF) {
        SelectComboExItemByData(rememberedPreset_, *preset_);
        value = rememberedPreset_;
    }
    if (value == 4) {
        CDlGammaDlg download(window_);
        // If the download list is cancelled, the combo returns to the last accepted preset and the
        // record stays as it was.
        if (download.DoModal() != plat::IDOK) {
            SelectComboExItemByData(rememberedPreset_, *preset_);
            return;
        }
    }
    WorkingParamEx.GammaPattern = static_cast<WORD>(value);
    rememberedPreset_ = static_cast<WORD>(value);
    // Preset 4 counts as fixed too, so of the offered presets only 5 keeps the Sample and After
    // boxes enabled.
    const bool custom = !FixedPreset(static_cast<int>(value));
    EnableCtl(window_, kCtlOptSampleGroup, custom);
    EnableCtl(window_, kCtlOptAfterGroup, custom);
    ShowTab();
}

void CImageOpt1Dlg::Commit() {
    ImageSlotParam& w = WorkingParam;
    ImageSlotParamEx& x = WorkingParamEx;
    // 1.
    ReadControls();
    // The user may confirm the dialog with an edit still open, so both edits are checked again.
    // The results are ignored: a corrected number is stored without a message.
    ValidateEdit(kCtlOptEdit1);
    ValidateEdit(kCtlOptEdit2);
    StoreSliders();
    const WORD m = w.ImageComposition;
    const bool colourMode = IsColourImageMode(m);
    // 2.
    if (colourMode) w.Contrast = w.Brightness = 128;
    // 3.
    const ToneValues& v = values_;
    const int r = colourSelect_ == 1 ? 1 : 0;  // per colour, else red for all
    // Under the common setting entry 0 serves all three colours: contrasts of 140, 120 and 128 are
    // then stored as 140 three times.
    auto pick = [&](const int* field, int i) { return static_cast<WORD>(r ? field[i] : field[0]); };
    x.ShadowRed = pick(v.shadow, 0), x.ShadowGreen = pick(v.shadow, 1), x.ShadowBlue = pick(v.shadow, 2);
    x.HighlightRed = pick(v.highlight, 0), x.HighlightGreen = pick(v.highlight, 1), x.HighlightBlue = pick(v.highlight, 2);
    x.ContrastRed = pick(v.contrast, 0), x.ContrastGreen = pick(v.contrast, 1), x.ContrastBlue = pick(v.contrast, 2);
    x.BrightnessRed = StoredBrightness(pick(v.brightness, 0));
    x.BrightnessGreen = StoredBrightness(pick(v.brightness, 1));
    x.BrightnessBlue = StoredBrightness(pick(v.brightness, 2));
    x.GammaRed = pick(v.gamma, 0), x.GammaGreen = pick(v.gamma, 1), x.GammaBlue = pick(v.gamma, 2);
    // The common setting also goes to the basic record, replacing the 128 set above for colour
    // modes. LoadValues reads contrast and brightness back from there.
    if (!r) {
        w.Contrast = static_cast<WORD>(v.contrast[0]);
        w.Brightness = StoredBrightness(v.brightness[0]);
        if (dlgmodel::GammaRecordFlag()) x.GammaCorrection = v.gamma[0] / 10.0;
    }
    // 4.
    w.Threshold = static_cast<WORD>(v.threshold);
    // 5.
    if (colourMode) {
        // Per colour with green gives 1 * 256 + 1 = 257; LoadValues splits it again with the shift
        // and the mask.
        x.RGBCommon = static_cast<WORD>(colourSelect_ * 256 + colour_);
        x.ColorMatching = static_cast<WORD>(srgb_);
    }
    // 6.
    if (dlgmodel::ToneCapability() != 0 && dlgmodel::GammaFlag(4)) {
        // The test for no selection comes before the cast, which would otherwise store 0xFFFF as a
        // preset.
        const DWORD preset = GetComboExSelData(*preset_);
        if (preset != 0xFFFFFFFF && (m == 2 || m == 8 || (colourMode && dlgmodel::GammaFlag(7))))
            x.GammaPattern = static_cast<WORD>(preset);
    }
    // 7. The carrier-sheet backup of the current kind.
    SaveCarrierSheetBackup();
}

// Copies this page's fields from the defaults into the working records and reloads from them, so
// the defaults pass through the same mode rules as stored values.
void CImageOpt1Dlg::LoadDefaults() {
    using X = ImageSlotParamEx;
    CopyDefaultFields({&X::ShadowRed, &X::ShadowGreen, &X::ShadowBlue, &X::HighlightRed, &X::HighlightGreen,
                       &X::HighlightBlue, &X::ContrastRed, &X::ContrastGreen, &X::ContrastBlue, &X::BrightnessRed,
                       &X::BrightnessGreen, &X::BrightnessBlue, &X::GammaRed, &X::GammaGreen, &X::GammaBlue,
                       &X::GammaPattern, &X::RGBCommon, &X::ColorMatching});
    // toneExtra: the software option's threshold word.
    CopyDefaultFields({&ImageSlotParam::Contrast, &ImageSlotParam::Brightness, &ImageSlotParam::Threshold,
                       &ImageSlotParam::ThresholdMndrs});
    Refresh();
    ShowTab();
}

// Returning true consumes the key; any other event goes on to its target.
bool CImageOpt1Dlg::HandleKey(QObject* target, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // Ctrl+V anywhere on the page, also in its edits, pastes the sample.
    if (key->matches(QKeySequence::Paste) && (target == window_ || target == edit1_ || target == edit2_)) {
        PasteSample();
        return true;
    }
    // Return only confirms the number here. Passed on, it could also reach the dialog and press
    // its default button.
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && (target == edit1_ || target == edit2_)) {
        ValidateEdit(target == edit1_ ? kCtlOptEdit1 : kCtlOptEdit2);
        return true;
    }
    return false;
}

void CImageOpt1Dlg::PasteSample() {
    QClipboard* clipboard = QApplication::clipboard();
    if (!clipboard) return;
    const QImage image = clipboard->image();
    if (!image.isNull()) {
        // Any depth is taken as 32-bit rows, top-down as the picture stands.
        const QImage rows = image.convertToFormat(QImage::Format_RGB32);
        plat::BITMAPINFOHEADER header{};
        header.biSize = sizeof header;
        header.biWidth = rows.width();
        // A negative height marks rows that run from top to bottom, as QImage holds them; a
        // positive one would turn the picture upside down.
        header.biHeight = -rows.height();
        header.biPlanes = 1;
        header.biBitCount = 32;
        header.biCompression = plat::BI_RGB;
        header.biSizeImage = static_cast<DWORD>(rows.height()) * static_cast<DWORD>(rows.bytesPerLine());
        // SetSampleImage is given no row length, so the rows must have exactly the DIB stride: 400
        // bytes for 100 pixels at 32 bits.
        if (static_cast<size_t>(rows.bytesPerLine()) == DibStride(rows.width(), 32)) SetSampleImage(header, rows.constBits());
    }
    DrawAfter();
}

// A picture that cannot be converted is not shown. The After picture is not redrawn here, so the
// caller runs DrawAfter next, as PasteSample does.
void CImageOpt1Dlg::SetSampleImage(const plat::BITMAPINFOHEADER& header, const BYTE* bits) {
    if (MakeSampleImage(header, bits, &sample_)) ShowSample();
}

namespace {

// The picture of a bottom-up 24-bit sample, stretched to the preview size.
QPixmap PreviewOf(const BYTE* rows, LONG width, LONG height, size_t stride) {
    // QImage only refers to the caller's rows here; mirroring and scaling make the copy, so the
    // buffer may go once the function returns.
    const QImage image(rows, width, height, static_cast<qsizetype>(stride), QImage::Format_BGR888);
    return QPixmap::fromImage(
        image.mirrored(false, true).scaled(kTonePreviewWidth, kTonePreviewHeight, Qt::IgnoreAspectRatio, Qt::FastTransformation));
}

}  // namespace

void CImageOpt1Dlg::ShowSample() {
    if (!window_ || sample_.Empty()) return;
    FindCtl<QLabel>(window_, kCtlOptSample)->setPixmap(PreviewOf(sample_.Rows(), sample_.Width(), sample_.Height(), sample_.Stride()));
}

// The tables are rebuilt even without a window or sample, so tables_ follows values_ in any case
// and only the picture is skipped.
void CImageOpt1Dlg::DrawAfter() {
    BuildToneTables(values_, WorkingParam.ImageComposition, colourSelect_, BrightnessReversed(), tables_);
    if (!window_ || sample_.Empty()) return;
    // The result goes to a separate buffer. Written back into sample_, each further change would
    // be applied on top of the one before.
    std::vector<BYTE> after(sample_.Stride() * static_cast<size_t>(sample_.Height()));
    ApplyToneTables(sample_.Rows(), after.data(), sample_.Stride(), sample_.Height(), tables_,
                    IsColourImageMode(WorkingParam.ImageComposition));
    auto* picture = FindCtl<QLabel>(window_, kCtlOptAfter);
    picture->setPixmap(PreviewOf(after.data(), sample_.Width(), sample_.Height(), sample_.Stride()));
    picture->update();
}
