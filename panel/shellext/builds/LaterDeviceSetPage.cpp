/*
 * Builds and runs the property page that shows a scanner's page counters, remaining ink, lamp or
 * power-save time and, in one layout, its offsets. The constructor creates the controls by numeric
 * id for one of three layouts, and Start then reads the device and labels, hides and enables them
 * by build family, device type and model flags. User actions arrive in OnNotify, Press and
 * OnTrackbar, which mark the page changed or alter the shared device-set context. Apply does
 * nothing until the page is marked. Because that context outlives the page, End and the destructor
 * detach the page from it.
 */
#include "panel/shellext/builds/LaterDeviceSetPage.h"

#include "panel/shellext/CustomControls.h"
#include "panel/shellext/DeviceSettings.h"
#include "panel/shellext/DialogParts.h"
#include "panel/shellext/PageSet.h"
#include "panel/shellext/ScannerCommands.h"
#include "panel/shellext/SettingDialogs.h"
#include "panel/shellext/StiDeviceContext.h"
#include "panel/shellext/builds/BuildProfile.h"
#include "panel/shellext/builds/LaterBuild.h"
#include "panel/shellext/builds/LaterDeviceSettings.h"
#include "panel/shellext/builds/LaterGeometryDialogs.h"
#include "platform/base/Text.h"
#include "platform/sti/Sti.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PropertySheet.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QWidget>

#include <cstring>
#include <initializer_list>

namespace shellext {
namespace later_set_page {

using later::DeviceSetContext;

// The model data of the flags: prefixes of the product name, compared
// byte for byte and case-sensitive.
const char kSetPageQuarnPrefix[] = "Quarn 7";
const char kSetPageSingleAdfName[] = "Brenna 3a";
const char kSetPageSotekPrefix[] = "Sotek 8";
const char kSetPageResmaName[] = "Resma 30";

// One build name with the product-name prefixes that count as flatbed models in that build. The
// arrays behind the lists live as long as the static table that holds them.
struct FlatbedList {
    const char* build;
    std::initializer_list<const char*> prefixes;
};
// The same product can differ between builds: "Xantu 92" sets the flatbed flag in raskopanel only.
// A build without an entry here never gets the flag.
const FlatbedList kSetPageFlatbeds[] = {
    {"quarnpanel", {"Quarn 7", "Yorbel 6", "Halvo 60", "Pirno 20"}},
    {"pirnopanel", {"Quarn 7", "Yorbel 6", "Halvo 60", "Pirno 20"}},
    {"raskopanel", {"Yorbel 6", "Halvo 60", "Xantu 92"}},
    {"resmapanel", {"Yorbel 6", "Halvo 60", "Pelda 70"}},
    {"trivopanel", {"Yorbel 6", "Halvo 60", "Kestro 9"}},
    {"sotekpanel", {"Yorbel 6", "Halvo 60", "Jorva 8", "Trivo 8", "Kestro 9"}},
    {"jorvapanel", {"Yorbel 6", "Halvo 60", "Jorva 8", "Trivo 8", "Kestro 9"}},
    {"ulmarpanel", {"Quarn 7", "Yorbel ", "Halvo 6"}},
};

// A string shorter than the prefix does not match, since compare then sees unequal lengths;
// "Quarn" does not begin with "Quarn 7".
bool BeginsSetPage(const std::string& s, const char* prefix) { return s.compare(0, std::strlen(prefix), prefix) == 0; }

// Falls back to the Quarn data when the module does not run as a later build, so the family tests
// below can always dereference a result.
const LaterBuild& SetPageBuild() { return TheLaterBuild() ? *TheLaterBuild() : kLaterQuarn; }
LaterFamily SetPageFamily() { return SetPageBuild().family; }
// The quarnpanel and pirnopanel families share nearly all rules on this page, so they are tested
// together.
bool QuarnLike() { return SetPageFamily() == LaterFamily::kQuarn || SetPageFamily() == LaterFamily::kPirno; }
bool Rasko() { return SetPageFamily() == LaterFamily::kRasko; }
bool Ulmar() { return SetPageFamily() == LaterFamily::kUlmar; }
bool Resma() { return SetPageFamily() == LaterFamily::kResma; }
DeviceType SetPageType() { return ThePageSet().deviceType; }
bool SetPageTypeIs(std::initializer_list<DeviceType> types) {
    for (DeviceType t : types)
        if (t == SetPageType()) return true;
    return false;
}
// The set of newer types belongs to the build, so the same device type can be newer in one build
// and not in another.
bool Newer() { return InSet(SetPageBuild().newerTypes, SetPageType()); }
bool PowerSaving() { return InSet(TheBuild().powerSaveTypes, SetPageType()); }
bool Admin() { return ThePageSet().adminFlag != 0; }
DeviceSetContext& Ctx() { return later::TheDeviceSetContext(); }

void Enable(QWidget* w, std::initializer_list<int> ids, bool on) { dialogparts::SetEnabled(w, ids, on); }
void Show(QWidget* w, std::initializer_list<int> ids, bool on) { dialogparts::SetVisible(w, ids, on); }
// A group box carries its text as a title, not as label text, so the control's class decides which
// setter is used. An empty text is how the page blanks the caption of a row the device lacks.
void Label(QWidget* w, int id, const char* text) {
    if (auto* g = dialogparts::Ctl<QGroupBox>(w, id)) g->setTitle(QString::fromUtf8(text));
    else dialogparts::SetText(w, id, QString::fromUtf8(text));
}

// Returns the local name or the device description as UTF-8, and an empty string when the query
// fails or the field is null. The model flags are computed from the description; the registry save
// and the lamp setup take the local name.
std::string StiText(bool local) {
    plat::STI_DEVICE_INFORMATIONW* info = nullptr;
    if (!GetStiDeviceInfo(ThePageSet().sti, &info) || !info) return {};
    const WCHAR* text = local ? info->pszLocalName : info->pszDeviceDescription;
    if (!text) return {};
    std::u16string w(text);
    // The limit is counted in UTF-16 units and therefore applied before the conversion; the UTF-8
    // result can be longer than 64 bytes.
    if (local && w.size() > 64) w.resize(64);
    return plat::Utf16ToUtf8(w);
}

// Sign-magnitude decoders of the offset bytes.
int SignMagnitudeByte(BYTE b) { return (b & 0x80) ? -(b & 0x7F) : (b & 0x7F); }
// Bit 3 is the sign and bits 0 to 2 the magnitude, so 0x0B gives -3 and 0x03 gives 3. The range is
// -7 to 7, and 0x08 is simply 0.
int LowNibble(BYTE b) { return (b & 0x08) ? -(b & 0x07) : (b & 0x07); }
// The same coding in the upper half: bit 7 is the sign, so 0xB0 gives -3. The low half is ignored,
// which lets one byte carry two offsets.
int HighNibble(BYTE b) { return (b & 0x80) ? -((b >> 4) & 0x07) : ((b >> 4) & 0x07); }

// The units offered on the page: flatbed, ADF without back side, ADF front
// and back.
enum UnitFlags : int { kUnitFlatbed = 1, kUnitAdf = 2, kUnitBothSides = 4 };

// The validation hook in the context is a plain function pointer and cannot carry an object, so
// the page it should reach is kept here. Start sets it and the destructor clears it.
LaterDeviceSetPage* g_setPage = nullptr;
// Without a page there is nothing to validate, and 0 is the answer for valid offsets.
int ValidateThroughPage(DeviceSetContext*) { return g_setPage ? g_setPage->ValidatePageOffsets() : 0; }

}  // namespace later_set_page


// Layout B adds the rows for a fourth roller counter and a second ink level, layout C adds the
// offset group and drops the separator row, and each remaining family uses A.
DeviceSetLayout LaterDeviceSetLayout() {
    using namespace later_set_page;
    if (Rasko()) return DeviceSetLayout::kB;
    if (Ulmar()) return DeviceSetLayout::kC;
    return DeviceSetLayout::kA;
}

bool HasLaterDeviceSetPage() { return TheLaterBuild() != nullptr; }

// Start calls this before the labels, the enabling and the offsets, which read these flags. A
// product can set several: "Quarn 750" under ulmarpanel sets both the flatbed and the Quarn flag,
// under raskopanel only the Quarn flag.
void ComputeLaterModelFlags(const std::string& product) {
    using namespace later_set_page;
    // The flags are globals that survive the page, so a former device's values must go first; the
    // code below only ever sets them to 1.
    later::HasFlatbed = later::IsQuarnModel = later::IsSingleAdfUnitModel = later::IsResmaModel = 0;
    const char* build = TheBuild().name;
    for (const FlatbedList& list : kSetPageFlatbeds)
        if (build && std::strcmp(list.build, build) == 0)
            for (const char* prefix : list.prefixes)
                if (BeginsSetPage(product, prefix)) later::HasFlatbed = 1;
    // In the Quarn-like builds the flag stays 0, and such a product only counts as a flatbed model
    // through the table.
    if (!QuarnLike() && BeginsSetPage(product, kSetPageQuarnPrefix)) later::IsQuarnModel = 1;
    if (BeginsSetPage(product, kSetPageSingleAdfName)) later::IsSingleAdfUnitModel = 1;
    // The Sotek prefix is single-unit in the Sotek builds only (trivopanel shares their family).
    const bool sotekBuild = build && (std::strcmp(build, "sotekpanel") == 0 || std::strcmp(build, "jorvapanel") == 0);
    if (sotekBuild && BeginsSetPage(product, kSetPageSotekPrefix))
        later::IsSingleAdfUnitModel = 1;
    if ((QuarnLike() || Resma()) && BeginsSetPage(product, kSetPageResmaName)) later::IsResmaModel = 1;
}

LaterDeviceSetPage::LaterDeviceSetPage()
    : widget_(new QWidget()), mainSpin_(new CSpinEdit()), subSpin_(new CSpinEdit()), layout_(LaterDeviceSetLayout()) {
    using namespace later_set_page;
    QWidget* w = widget_.get();
    w->setObjectName("1027");
    w->setWindowTitle("Device Set");
    auto* grid = new QGridLayout(w);
    dialogparts::Builder page(w, grid);
    const bool b = layout_ == DeviceSetLayout::kB, c = layout_ == DeviceSetLayout::kC;
    dialogparts::Builder counters = page.Group(1040, "Page Counter:", 0, 0, 4);
    int row = 0;
    // Adds one counter row and moves on to the next. A button id of 0 leaves the row without a
    // clear button.
    auto counter = [&](int labelId, const char* label, int editId, int unitId, const char* unit, int buttonId,
                       const char* button) {
        counters.Label(labelId, label, row, 0);
        counters.Edit(editId, row, 1);
        counters.Label(unitId, unit, row, 2);
        if (buttonId) {
            QPushButton* p = counters.Button(buttonId, button, row, 3);
            // The handler copies the id, since the parameter is gone by the time the button is
            // clicked.
            QObject::connect(p, &QPushButton::clicked, [this, buttonId] { Press(buttonId); });
        }
        ++row;
    };
    counter(1041, "Total Page Count(ADF):", 1028, 3006, "pages", 0, nullptr);
    counter(3022, "Total Page Count(FB):", 3020, 3011, "pages", 0, nullptr);
    counter(1042, b || c ? "Ablation Page Count:" : "Ablation :", 1029, 1043, "pages", 3009, "&Clear");
    counter(3021, b || c ? "" : "Pick Roller :", 3018, 3053, "pages", 3010, "Cl&ear");
    if (!c) counter(3026, b ? "" : "Abration4 :", 3027, 3055, "pages", 3014, b ? "C&lear" : "Clea&r");
    if (b) counter(3031, "", 3030, 3057, "pages", 3015, "Clea&r");
    counter(3023, b ? "Remaining Ink (Post):" : "Remaining Ink:", 3024, 3054, "%", 3012, "Cle&ar");
    if (b) counter(3028, "Remaining Ink (Pre):", 3029, 3056, "%", 3013, "Clear");
    // Layout A keeps the label of the separator row hidden while its edit and button stay visible.
    if (!b && !c) Show(w, {3026}, false);
    int pageRow = 1;
    if (c) {
        dialogparts::Builder offsets = page.Group(1044, "Offset Setting:", pageRow++, 0, 4);
        offsets.Label(1045, "&Unit:", 0, 0);
        QComboBox* units = offsets.Combo(3002, 0, 1);
        // A placeholder entry; LoadPageOffsets replaces it with the units the device really has.
        units->addItem("Flat bed");
        // The activated signal comes from a user's choice only. Setting the index in code does not
        // raise it, so LoadPageOffsets has to call the unit change itself.
        QObject::connect(units, QOverload<int>::of(&QComboBox::activated), [this] { Press(3002); });
        offsets.Label(1046, "&Main:", 0, 2);
        offsets.Edit(1030, 0, 3, false);
        offsets.Spin(2003, 0, 4);
        offsets.Label(3007, "dpi", 0, 5);
        offsets.Label(1048, "&Sub:", 1, 0);
        offsets.Edit(1031, 1, 1, false);
        offsets.Spin(1001, 1, 2);
        offsets.Label(1047, "dpi", 1, 3);
        offsets.Label(1049, "", 1, 4);  // bitmap 102
    }
    dialogparts::Builder lamp = page.Group(1050, "Lamp Timer:", pageRow++, 0, 4);
    lamp.Label(1051, "&Fluorescent time:", 0, 0);
    QLineEdit* seconds = lamp.Edit(1032, 0, 1, false);
    lamp.Spin(3004, 0, 2);
    lamp.Label(1052, "sec", 0, 3);
    QSlider* slider = lamp.Slider(202, 1, 0, 2);
    lamp.Edit(3025, 1, 2);
    lamp.Label(1053, "minutes", 1, 3);
    // Unlike the edits' textEdited, valueChanged also fires when code moves the slider or its
    // range clamps the value, so such code must block the signals if the page is not to be marked
    // changed.
    QObject::connect(slider, &QSlider::valueChanged, [this] { OnTrackbar(0); });
    auto button = [&](int id, const char* text, int column, bool enabled, bool visible) {
        QPushButton* p = page.Button(id, text, pageRow, column);
        p->setEnabled(enabled);
        p->setVisible(visible);
        QObject::connect(p, &QPushButton::clicked, [this, id] { Press(id); });
    };
    button(3005, "&Reset", 0, false, false);
    button(4016, "&Log...", 1, false, false);
    button(3019, "&Power saving...", 2, false, true);
    // The last button has a different id in layout C, and EnableDialogButtons and Press treat the
    // two ids separately.
    if (c) button(3008, "&Detail...", 3, false, true);
    else button(4017, "&Offset", 3, false, true);
    // The edits' change notifications.
    for (int id : {1029, 1032, 3018, 3024, 3025, 3027, 3030, 1030, 1031})
        if (auto* e = dialogparts::Ctl<QLineEdit>(w, id))
            QObject::connect(e, &QLineEdit::textEdited, [this, id] { OnNotify(id); });
    (void)seconds;
    // Typing in an edit reports through textEdited, but numbers set from code do not; the spin
    // controls therefore report their own changes here.
    mainSpin_->SetNotify([this](int id) { OnNotify(id); });
    subSpin_->SetNotify([this](int id) { OnNotify(id); });
}

// Covers a page destroyed without End. The context is detached only if it still points at this
// widget, so a newer page that has taken it over keeps its hooks.
LaterDeviceSetPage::~LaterDeviceSetPage() {
    using namespace later_set_page;
    if (g_setPage == this) g_setPage = nullptr;
    DeviceSetContext& c = Ctx();
    if (c.dialog == widget_.get()) {
        c.dialog = nullptr;
        c.validatePageOffsets = nullptr;
    }
}

void LaterDeviceSetPage::SetPageChanged(int changed) { later::SetPageChanged(&later::TheDeviceSetContext(), changed); }

void LaterDeviceSetPage::RemarkLater() {
    using namespace later_set_page;
    // The sheet turns Apply off after every apply: the one-shot timer marks
    // the page changed again.
    if (pageWindow_) plat::SetTimer(pageWindow_, 1, 1);
}

void LaterDeviceSetPage::OnTimer(UINT_PTR id) {
    using namespace later_set_page;
    if (id != 1) return;
    SetPageChanged(1);
    // A timer repeats until it is killed; without this the page would be marked changed again on
    // each tick, even after a successful apply.
    if (pageWindow_) plat::KillTimer(pageWindow_, 1);
}

// Chooses between the lamp time in seconds and the power-save slider in minutes, which share one
// group box. Start calls it before the settings are read.
void LaterDeviceSetPage::ChooseLampControls() {
    using namespace later_set_page;
    QWidget* w = widget_.get();
    DeviceSetContext& c = Ctx();
    const bool ink = later::ReportsInk(&c);
    if (Rasko() && SetPageType() != 16) Label(w, 3023, ModuleString(4021));
    if (PowerSaving()) {
        Show(w, {1051, 1032, 3004, 1052}, false);
        Show(w, {202, 3025, 1053}, true);
        Label(w, 1050, ModuleString(2526));
        Show(w, {3019}, false);
        if (!ink) Label(w, 3023, "");
        if (Rasko() && SetPageType() == 16 && !later::ReportsPreInk(&c)) Label(w, 3028, "");
    } else {
        Show(w, {1051, 1032, 3004, 1052}, true);
        Show(w, {202, 3025, 1053}, false);
        if (SetPageType() != 13 || !ink) Label(w, 3023, "");
        if (Rasko()) Label(w, 3028, "");
    }
    // The ink rows start disabled for each device; EnableAfterRead turns them on again for newer
    // types that report ink.
    Enable(w, {3023, 3024, 3012}, false);
    if (Rasko()) Enable(w, {3028, 3029, 3013}, false);
}

// Type 8 uses the offset button for the magnification dialog, newer types for the offset dialog,
// so both get it enabled.
void LaterDeviceSetPage::EnableDialogButtons() {
    using namespace later_set_page;
    QWidget* w = widget_.get();
    const DeviceType t = SetPageType();
    const bool offset = t == 8 || Newer() || (QuarnLike() && t == 17);
    Enable(w, {layout_ == DeviceSetLayout::kC ? 3008 : 4017}, offset);
    Enable(w, {3019}, t == 8);
    if (QuarnLike() && t == 17) {
        Enable(w, {1028, 1029, 3018, 3024, 3027}, false);
        Enable(w, {3020}, true);
    }
}

// Gives the counter rows the names of the parts this device has and blanks the others. The order
// of the branches matters: the Quarn flag makes padRow true for whatever type, so type 8 has to be
// picked out before it. Press repeats the same choice for the first clear button, and the two must
// agree or a button would reset a counter other than the one named.
void LaterDeviceSetPage::SetCounterLabels() {
    using namespace later_set_page;
    QWidget* w = widget_.get();
    const DeviceType t = SetPageType();
    const char* pad = ModuleString(2511);
    const char* pick = ModuleString(2510);
    const bool withSeparator = layout_ != DeviceSetLayout::kC;
    // For example, type 16 has the pad in this row under quarnpanel and resmapanel, but under
    // raskopanel, without the Quarn flag, it falls through to the brake roller branch.
    const bool padRow = (QuarnLike() && SetPageTypeIs({13, 14, 16, 18})) || (!QuarnLike() && SetPageTypeIs({13, 14})) ||
                        (Resma() && t == 16) || later::IsQuarnModel;
    if (t == 8) {
        Label(w, 3022, "");
        Label(w, 1042, pad);
        Label(w, 3021, pick);
        if (withSeparator) Label(w, 3026, "");
    } else if (QuarnLike() && t == 17) {
        for (int id : {1041, 1042, 3021, 3026}) Label(w, id, "");
    } else if (padRow) {
        Label(w, 1042, pad);
        Label(w, 3021, pick);
        if (withSeparator) Label(w, 3026, "");
        if (!later::HasFlatbed) Label(w, 3022, "");
    } else if (t == 15) {
        Label(w, 1042, ModuleString(4005));
        Label(w, 3021, pick);
        if (!later::HasFlatbed) Label(w, 3022, "");
    } else if (Rasko() && t == 16) {
        // This device has one wearing part more than the others: the first row takes text 4005,
        // the separator row is used, and the pad moves to the extra row 3031.
        Label(w, 3022, "");
        Label(w, 1042, ModuleString(4005));
        Label(w, 3021, pick);
        Enable(w, {3026}, true);
        Label(w, 3026, ModuleString(4018));
        Show(w, {3026}, true);
        Enable(w, {3031}, true);
        Label(w, 3031, pad);
    } else if (SetPageTypeIs({6, 9})) {
        Label(w, 3021, "");
    } else {
        Label(w, 3021, "");
        Label(w, 3022, "");
    }
}

// Final enabling, once the device has answered. It runs after Start has cleared the changed mark,
// so nothing in it may raise a change notification.
void LaterDeviceSetPage::EnableAfterRead() {
    using namespace later_set_page;
    QWidget* w = widget_.get();
    DeviceSetContext& c = Ctx();
    const DeviceType t = SetPageType();
    const bool admin = Admin();
    Enable(w, {1028, 1029}, true);
    // Resetting the pick roller counter takes the admin flag as well as a device that keeps such a
    // counter.
    Enable(w, {3010}, admin && (t == 8 || Newer() || (SetPageTypeIs({6, 9}) && later::IsQuarnModel)));
    if (layout_ != DeviceSetLayout::kC) Enable(w, {3027, 3014}, false);
    if (Rasko()) Enable(w, {3030, 3015}, false);
    if (Newer()) {
        Enable(w, {1032, 3004}, false);
        if (auto* s = dialogparts::Ctl<QSlider>(w, 202)) {
            // A new range can clamp the slider's value, and the signal would run OnTrackbar,
            // overwrite the minutes just read and mark the page changed.
            s->blockSignals(true);
            s->setRange(3, 11);
            s->blockSignals(false);
        }
        if (later::ReportsInk(&c)) {
            if (Ulmar()) Enable(w, {3023, 3024, 3012}, true);
            else Enable(w, {3023, 3024, 3054, 3012}, true);
        }
        if (Rasko() && t == 16) {
            if (later::ReportsPreInk(&c)) Enable(w, {3028, 3029, 3056, 3013}, true);
            Enable(w, {3026, 3027, 3055, 3014, 3031, 3030, 3057, 3015}, true);
        }
    } else if (QuarnLike() && t == 17) {
        Enable(w, {1032, 3004, 3009}, false);
    } else {
        // The lamp time can be edited only with the admin flag set, and not on types 8 and 10.
        Enable(w, {1032, 3004}, admin && t != 8 && t != 10);
    }
    // The flatbed counter is tied to the model flag only for newer types; types 6 and 9 have it
    // enabled regardless of the product name.
    const bool flatbed = SetPageTypeIs({6, 9}) || (QuarnLike() && t == 17) || (Newer() && later::HasFlatbed);
    Enable(w, {3020}, flatbed);
    if (Ulmar()) {
        const bool usable = t != 8 && t != 10;
        Enable(w, {3002}, usable);
        Enable(w, {1031, 1001, 1030, 2003}, admin && usable);
    }
}

// Prepares the device, attaches the page to the shared context and fills the controls. It returns
// false if the device cannot be prepared or is offline; in the offline case the layout and labels
// have still been set, but no settings are read.
bool LaterDeviceSetPage::Start() {
    using namespace later_set_page;
    PageRecord& r = PageRecordOf(kPageDeviceSet);
    const plat::HWND owner = pageWindow_ ? pageWindow_ : plat::OwnerHandleOfWidget(widget_.get());
    r.window = owner;
    if (!PreparePageDevice(&r, kPageDeviceSet, owner)) return false;
    DeviceSetContext& c = Ctx();
    c.window = pageWindow_;
    c.dialog = widget_.get();
    c.record = &r;
    g_setPage = this;
    c.validatePageOffsets = Ulmar() ? &ValidateThroughPage : nullptr;
    // The inquiry data is fetched ahead of the control setup below, which asks the context what
    // the device reports.
    if (CheckDeviceOnline(&r, owner)) {
        SendDiagnosticInquiry(&r, 0, 0, 96, c.inquiry);
        SendDiagnosticInquiry(&r, 1, 0xF0, 100, c.vendorPage);
    } else {
        ThePageSet().deviceState = 2;
    }
    ChooseLampControls();
    ComputeLaterModelFlags(StiText(false));
    EnableDialogButtons();
    SetCounterLabels();
    // Asked a second time because the first check only decided about the inquiries, and the reads
    // below need a device that answers.
    if (!CheckDeviceOnline(&r, owner)) {
        ThePageSet().deviceState = 2;
        return false;
    }
    later::ReadDeviceSettings(&c);
    later::ShowDeviceCounters(&c);
    // The offsets are decoded from the setting image, so this has to follow ReadDeviceSettings.
    if (Ulmar()) LoadPageOffsets();
    later::InitLampTimerControls(&c, StiText(true).c_str());
    later::LampTimeSpin().SetNotify([this](int id) { OnNotify(id); });
    // Filling the controls may have marked the page changed; from here on only the user's changes
    // count.
    SetPageChanged(0);
    c.inkCleared = 0;
    c.inkClearedPre = 0;
    EnableAfterRead();
    return true;
}

// Marks the page changed when the sender is one of the editable controls. Other ids are ignored.
void LaterDeviceSetPage::OnNotify(int senderId) {
    using namespace later_set_page;
    static const int kChangeIds[] = {1000, 1029, 1032, 3004, 3018, 3024, 3025, 3027};
    // This build's page adds the offset edits and their spin buttons, and leaves out 3027, which
    // layout C does not have.
    static const int kUlmarChangeIds[] = {1000, 1001, 1029, 1030, 1031, 1032, 2003, 3004, 3018, 3024, 3025};
    bool change = false;
    if (Ulmar()) {
        for (int id : kUlmarChangeIds) change = change || id == senderId;
    } else {
        for (int id : kChangeIds) change = change || id == senderId;
        change = change || (Rasko() && senderId == 3030);
    }
    if (change) SetPageChanged(1);
}

// Validates, asks, checks that the device is online, then writes the mode page, the registry
// values and the device settings, in that order. A step runs only if those before it succeeded,
// and 1 is returned only after all of them. The refusals that the user can resolve call
// RemarkLater first, so that Apply comes back.
int LaterDeviceSetPage::Apply() {
    using namespace later_set_page;
    DeviceSetContext& c = Ctx();
    if (!c.pageChanged) return 0;
    // An invalid field keeps the focus and writes nothing; Apply stays on.
    if (later::FocusFirstInvalidField(&c) != 1) return RemarkLater(), 0;
    if (later::ConfirmEepromWrite2(&c) != plat::IDOK) return RemarkLater(), 0;
    plat::STI_DEVICE_STATUS status{};
    status.dwSize = 24;
    status.StatusMask = plat::STI_DEVSTATUS_ONLINE_STATE;
    // Bit 0 of the online state means operational; a failed query is treated like an offline
    // device.
    if (!GetStiDeviceStatus(c.record->sti, &status) || !(status.dwOnlineState & 1)) {
        later::ShowDeviceUnavailableMessage2(&c);
        return RemarkLater(), 0;
    }
    // The device keeps one of two times: power-saving types get the minutes from the slider, the
    // others the lamp seconds as a single byte.
    const int mode = PowerSaving() ? later::WritePowerSaveModePage(&c, static_cast<WORD>(c.powerSaveMinutes))
                                   : later::WriteModePage3D(&c, static_cast<BYTE>(c.lampSeconds));
    if (!mode) return 0;
    const std::string local = StiText(true);
    if (!later::SaveDeviceSetRegistry(&c, local.c_str())) return 0;
    if (IsScannerHeldByDriver()) {
        ShowDeviceUnavailableMessage(pageWindow_ ? pageWindow_ : plat::OwnerHandleOfWidget(widget_.get()));
        return RemarkLater(), 0;
    }
    if (!later::ApplyDeviceSettings(&c)) return 0;
    // The settings are read back so the context holds what the device now stores. The mark is
    // cleared again afterwards in case reading set it.
    SetPageChanged(0);
    later::ReadDeviceSettings(&c);
    c.inkCleared = 0;
    c.inkClearedPre = 0;
    SetPageChanged(0);
    return 1;
}

// Handles the buttons and the unit combo by control id. The clear buttons change only the context
// and the display; the device is written in Apply.
void LaterDeviceSetPage::Press(int id) {
    using namespace later_set_page;
    QWidget* w = widget_.get();
    DeviceSetContext& c = Ctx();
    if (auto* p = dialogparts::Ctl<QWidget>(w, id)) p->setFocus();
    const DeviceType t = SetPageType();
    // Zeroes a counter in the context through the reference. A counter already at 0 leaves the
    // page unmarked, so Apply is not offered for nothing.
    auto clear = [&](DWORD& counter, int edit) {
        if (counter == 0) return;
        counter = 0;
        later::SetDlgItemNumber(&c, edit, 0);
        SetPageChanged(1);
    };
    plat::HINSTANCE__* module = ThePageSet().resourceModule;
    const plat::HWND owner = pageWindow_ ? pageWindow_ : plat::OwnerHandleOfWidget(w);
    switch (id) {
    case 3009: {
        const bool pad = t == 8 || SetPageTypeIs({13, 14}) || later::IsQuarnModel ||
                         (t == 16 && (QuarnLike() || Resma())) || t == 18;
        const bool brake = t == 15 || (Rasko() && t == 16);
        // This build resets both counters behind the row together, so both have to be 0 before the
        // click is ignored.
        if (Ulmar()) {
            if (c.padCount == 0 && c.ablationCount == 0) return;
            c.padCount = c.ablationCount = 0;
            later::SetDlgItemNumber(&c, 1029, 0);
            SetPageChanged(1);
        } else {
            // The nested choice yields the field itself, not a copy, so clear resets the counter
            // in the context. Under raskopanel type 16 this is the brake roller, while button 3015
            // resets the pad.
            clear(pad ? c.padCount : brake ? c.brakeRollerCount : c.ablationCount, 1029);
        }
        break;
    }
    case 3010:
        clear(c.pickRollerCount, 3018);
        break;
    case 3012:
        // A full level has nothing to reset. The cleared flag is raised only on a real change and
        // dropped by Start and by a successful Apply.
        if (c.inkRemaining == 100) return;
        c.inkRemaining = 100;
        later::SetDlgItemNumber(&c, 3024, 100);
        c.inkCleared = 1;
        SetPageChanged(1);
        break;
    case 3013:
        if (c.inkRemainingPre == 100) return;
        c.inkRemainingPre = 100;
        later::SetDlgItemNumber(&c, 3029, 100);
        c.inkClearedPre = 1;
        SetPageChanged(1);
        break;
    case 3014:
        clear(c.separatorRollerCount, 3027);
        break;
    case 3015:
        clear(c.padCount, 3030);
        break;
    case 3019: {
        // The power-mode dialog shows and keeps the mode bit of the master
        // page's image: it gets this page's byte and gives it back.
        BYTE& mode = DeviceSetData().image.bytes[21];
        mode = c.settingImage.bytes[21];
        ShowPowerModeDialog(module, owner, 110);
        c.settingImage.bytes[21] = mode;
        break;
    }
    case 4016:
        ShowLogSettingDialog(module, owner, 152);
        break;
    case 4017:
        if (t == 8) LaterShowMagnificationDialog(owner);
        else if (Newer() || (QuarnLike() && t == 17)) LaterShowOffsetDialog(owner);
        break;
    case 3008:
        LaterShowMagnificationDialog(owner);
        break;
    case 3002:
        OnPageOffsetUnitChanged();
        break;
    default:
        break;
    }
}

void LaterDeviceSetPage::OnTrackbar(int code) {
    using namespace later_set_page;
    if (code < 0 || code > 7) return;  // the end of a drag changes nothing
    auto* slider = dialogparts::Ctl<QSlider>(widget_.get(), 202);
    if (!slider) return;
    DeviceSetContext& c = Ctx();
    // One slider step is five minutes: with the range 3 to 11 set for newer types, the value runs
    // from 15 to 55.
    c.powerSaveMinutes = slider->value() * 5;
    later::SetDlgItemNumber(&c, 3025, c.powerSaveMinutes);
    SetPageChanged(1);
}

// Detaches the context before the device is released, so that nothing reaches the widget or the
// validation through it afterwards.
void LaterDeviceSetPage::End() {
    using namespace later_set_page;
    DeviceSetContext& c = Ctx();
    c.dialog = nullptr;
    c.validatePageOffsets = nullptr;
    ReleaseStiDevice();
}

// The limits are symmetric and depend on the device type and, apart from types 13 and 14, on the
// selected unit. They must therefore be asked for again after each change of offsetUnit.
int LaterDeviceSetPage::OffsetLower() const {
    using namespace later_set_page;
    // These types count in steps of 0.5 mm, so 4 means 2 mm either way.
    if (SetPageTypeIs({13, 14})) return -4;
    return later::IsWideBackOffsetModel(Ctx().offsetUnit) ? -50 : -127;
}
int LaterDeviceSetPage::OffsetUpper() const { return -OffsetLower(); }

// Decodes the offsets from the setting image into main and sub pairs, then offers the units the
// device has. The coding depends on the type: sign-magnitude bytes, two's complement bytes, or two
// nibbles in a byte. Types without a branch show zeros and the single ADF unit.
void LaterDeviceSetPage::LoadPageOffsets() {
    using namespace later_set_page;
    QWidget* w = widget_.get();
    DeviceSetContext& c = Ctx();
    const BYTE* b = c.settingImage.bytes;
    const DeviceType t = SetPageType();
    if (t == 8) return;
    int* o = c.offsets;
    for (int i = 0; i < 6; ++i) o[i] = 0;
    int units = kUnitAdf;
    if (t == 1 || SetPageTypeIs({2, 6, 9})) {
        o[later::kFlatbedMain] = SignMagnitudeByte(b[0]);
        o[later::kFlatbedSub] = SignMagnitudeByte(b[1]);
        o[later::kAdfMain] = SignMagnitudeByte(b[2]);
        o[later::kAdfSub] = SignMagnitudeByte(b[3]);
        if (t != 1) {
            o[later::kBackMain] = SignMagnitudeByte(b[7]);
            o[later::kBackSub] = SignMagnitudeByte(b[8]);
        }
        units = t == 1 ? kUnitFlatbed | kUnitAdf : kUnitFlatbed | kUnitBothSides;
    } else if (SetPageTypeIs({3, 7, 12})) {
        o[later::kAdfMain] = static_cast<signed char>(b[30]);
        o[later::kAdfSub] = static_cast<signed char>(b[31]);
        o[later::kBackMain] = static_cast<signed char>(b[32]);
        o[later::kBackSub] = static_cast<signed char>(b[33]);
        units = kUnitBothSides;
    } else if (SetPageTypeIs({13, 14})) {
        // One byte holds a pair, main in the low half and sub in the high half: 0x2B gives main -3
        // and sub 2.
        o[later::kFlatbedMain] = LowNibble(b[55]);
        o[later::kFlatbedSub] = HighNibble(b[55]);
        o[later::kAdfMain] = LowNibble(b[53]);
        o[later::kAdfSub] = HighNibble(b[53]);
        o[later::kBackMain] = LowNibble(b[54]);
        o[later::kBackSub] = HighNibble(b[54]);
        units = later::HasFlatbed ? kUnitFlatbed | kUnitBothSides
                : later::IsSingleAdfUnitModel ? kUnitAdf
                                              : kUnitBothSides;
        dialogparts::SetText(w, 1047, "x0.5mm");
        dialogparts::SetText(w, 3007, "x0.5mm");
    }
    // Zero means that no unit is shown yet. Otherwise the unit change below would store the spin
    // controls' old contents over the offsets just decoded.
    c.offsetUnit = 0;
    mainSpin_->Attach(w, 1030, 0, OffsetUpper(), OffsetLower(), 1, 2003);
    subSpin_->Attach(w, 1031, 0, OffsetUpper(), OffsetLower(), 1, 1001);
    auto* combo = dialogparts::Ctl<QComboBox>(w, 3002);
    if (!combo) return;
    combo->clear();
    // The number stored with each entry becomes offsetUnit: 1 for flatbed, 2 for ADF or its front,
    // 4 for the back. A single-sided ADF and the front side share 2 because they share one pair.
    if (units & kUnitFlatbed) combo->addItem(ModuleString(1503), 1);
    if (units & kUnitAdf) combo->addItem(ModuleString(1500), 2);
    if (units & kUnitBothSides) {
        combo->addItem(ModuleString(1501), 2);
        combo->addItem(ModuleString(1502), 4);
    }
    combo->setCurrentIndex(0);
    OnPageOffsetUnitChanged();
}

// Stores the shown values under the unit they belong to, then loads those of the newly selected
// one. With unit 2 showing 5 and -3 and a stored pair of 5 and 0, choosing the back saves the -3,
// returns 1 and shows pair 4. Returns 0 if the shown values matched the stored ones.
int LaterDeviceSetPage::OnPageOffsetUnitChanged() {
    using namespace later_set_page;
    DeviceSetContext& c = Ctx();
    // Gives the index of the main offset; the sub offset is taken from the next element, so the
    // index constants must keep each pair adjacent.
    auto pairOf = [](int unit) { return unit == 2 ? later::kAdfMain : unit == 4 ? later::kBackMain : later::kFlatbedMain; };
    int changed = 0;
    if (c.offsetUnit != 0) {
        const int at = pairOf(c.offsetUnit);
        mainSpin_->ReadValue();
        subSpin_->ReadValue();
        const int main = mainSpin_->GetValue(), sub = subSpin_->GetValue();
        changed = main != c.offsets[at] || sub != c.offsets[at + 1];
        c.offsets[at] = main;
        c.offsets[at + 1] = sub;
    }
    auto* combo = dialogparts::Ctl<QComboBox>(widget_.get(), 3002);
    // Set before the ranges below, because OffsetLower reads the unit from the context. With no
    // entry selected it falls back to the flatbed.
    c.offsetUnit = combo && combo->currentIndex() >= 0 ? combo->currentData().toInt() : 1;
    const int at = pairOf(c.offsetUnit);
    mainSpin_->SetRange(c.offsets[at], OffsetUpper(), OffsetLower(), 1);
    subSpin_->SetRange(c.offsets[at + 1], OffsetUpper(), OffsetLower(), 1);
    return changed;
}

// Reached from the context through ValidateThroughPage. Returns 0 if the offsets are within the
// limits, both ends included, and otherwise 3002, the id of the unit combo.
int LaterDeviceSetPage::ValidatePageOffsets() {
    using namespace later_set_page;
    // Called for its side effect: the values still in the spin controls go into the offsets first,
    // or the latest edit would escape the check. The selected unit stays the same.
    OnPageOffsetUnitChanged();
    const DeviceSetContext& c = Ctx();
    for (int v : c.offsets)
        if (v < OffsetLower() || v > OffsetUpper()) return 3002;
    return 0;
}

}  // namespace shellext
