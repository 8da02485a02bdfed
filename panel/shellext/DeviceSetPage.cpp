/*
 * Builds and runs the Device Set page, which shows a scanner's counters and lets the user reset
 * them and set a lamp or power-saving time. The constructor creates the controls under numeric
 * object names, and the later steps look them up by that number. Start() has to come first: it
 * prepares the device, loads its settings into the shared DeviceSetData() and fits the controls to
 * the device type and the build. Edits and clears stay in the controls and that shared data until
 * Apply() checks them, writes them to the device and reads the settings back. End() releases the
 * device.
 */
#include "panel/shellext/DeviceSetPage.h"

#include "panel/shellext/CustomControls.h"
#include "panel/shellext/DeviceSettings.h"
#include "panel/shellext/PageSet.h"
#include "panel/shellext/ScannerCommands.h"
#include "panel/shellext/SettingDialogs.h"
#include "panel/shellext/StiDeviceContext.h"
#include "panel/shellext/builds/BuildPages.h"
#include "panel/shellext/builds/BuildProfile.h"
#include "platform/base/Text.h"
#include "platform/sti/Sti.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PropertySheet.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QGroupBox>
#include <QWidget>

#include <initializer_list>

namespace shellext {
namespace {

// The search also covers nested children, so controls in the lamp group are found from the page
// widget. The result is null when no child has both this name and this type.
template <class T>
T* Control(QWidget* w, int id) {
    return w->findChild<T*>(QString::number(id));
}

DeviceType SetPageType() { return ThePageSet().deviceType; }
// The master's type lists as this build has them.
bool SetPageTypeIn(std::initializer_list<DeviceType> types) {
    // A dropped type matches no list, even one that names it. Type 20 can therefore fail here, and
    // several callers test Kemlo20() beside the list.
    for (DeviceType t : types)
        if (t == SetPageType() && !DroppedFromMasterLists(t)) return true;
    return false;
}
DeviceSetVariant Variant() { return ThePages().deviceSet; }
// Compares the type directly, so it holds whether or not this build drops type 20 from the lists.
bool Kemlo20() { return Variant() == DeviceSetVariant::kKemlo && SetPageType() == 20; }
// Builds whose pad counter is labelled "Pad :" and whose pad "&Clear"
// follows the administrator flag.
bool PadVariant() {
    const DeviceSetVariant v = Variant();
    return v == DeviceSetVariant::kNobra || v == DeviceSetVariant::kPelda || v == DeviceSetVariant::kOstiv ||
           v == DeviceSetVariant::kKemlo;
}
// Decides between the minutes slider and the seconds field, and in Apply() which mode page is
// written.
bool PowerSavingType() { return SetPageTypeIn({14, 15, 16, 19, 20}) || Kemlo20(); }
// Types whose counters show the second pad counter in 1029.
bool SecondPadType() { return SetPageType() == 8 || DeviceSetData().quarnFlag || SetPageTypeIn({13, 14, 16, 19, 20}); }
// The type alone is not enough: the callers also ask HasImprinter() before they offer the ink
// controls.
bool ImprinterTypes() { return SetPageTypeIn({13, 14, 15, 16, 19, 20}); }
bool OpensDialog(uint32_t types) { return InSet(types, SetPageType()); }

void SetVisible(QWidget* w, std::initializer_list<int> ids, bool visible) {
    for (int id : ids)
        if (auto* c = Control<QWidget>(w, id)) c->setVisible(visible);
}
void SetEnabled(QWidget* w, std::initializer_list<int> ids, bool enabled) {
    for (int id : ids)
        if (auto* c = Control<QWidget>(w, id)) c->setEnabled(enabled);
}
// Sets a label or, failing that, a group box title, as for 1050. The callers pass an empty text to
// blank the label of a field that the type does not use; an id without a control is skipped.
void SetLabel(QWidget* w, int id, const char* text) {
    if (auto* l = Control<QLabel>(w, id)) l->setText(QString::fromUtf8(text));
    else if (auto* g = Control<QGroupBox>(w, id)) g->setTitle(QString::fromUtf8(text));
}

}  // namespace

DeviceSetPage::DeviceSetPage() : widget_(new QWidget()), lamp_(new CSpinEdit()) {
    QWidget* w = widget_.get();
    w->setObjectName("1027");
    w->setWindowTitle("Device Set");
    auto* grid = new QGridLayout(w);
    int row = 0;
    // The three helpers place a control in the current row, which they capture by reference:
    // labels in column 0 unless told otherwise, fields in column 1, buttons in column 2. The ++row
    // between the calls moves them on.
    auto label = [&](int id, const char* text, int column = 0) {
        auto* l = new QLabel(text, w);
        l->setObjectName(QString::number(id));
        grid->addWidget(l, row, column);
        return l;
    };
    // textEdited fires for typing only, so numbers that SetNumber() puts in do not mark the page
    // changed.
    auto edit = [&](int id, int labelId, const char* text) {
        label(labelId, text);
        auto* e = new QLineEdit(w);
        e->setObjectName(QString::number(id));
        grid->addWidget(e, row, 1);
        // A typed change marks the page changed, as the edits' change
        // notifications do.
        QObject::connect(e, &QLineEdit::textEdited, [this] { SetPageChanged(1); });
        return e;
    };
    auto button = [&](int id, const char* text) {
        auto* b = new QPushButton(text, w);
        b->setObjectName(QString::number(id));
        grid->addWidget(b, row, 2);
        return b;
    };
    edit(1028, 1041, "Total :");
    ++row;
    edit(3020, 3022, "Flatbed :");
    ++row;
    edit(1029, 1042, "Ablation :");
    QObject::connect(button(3009, "&Clear"), &QPushButton::clicked, [this] { Clear(3009); });
    ++row;
    edit(3018, 3021, "Pick Roller :");
    QObject::connect(button(3010, "Cl&ear"), &QPushButton::clicked, [this] { Clear(3010); });
    ++row;
    edit(3027, 3026, "Counter :");
    button(3014, "Clea&r");
    ++row;
    edit(3024, 3023, "Remaining Ink:");
    label(3054, "%", 3);
    QObject::connect(button(3012, "Cle&ar"), &QPushButton::clicked, [this] { Clear(3012); });
    ++row;
    // The lamp-timer / power-saving group.
    auto* group = new QGroupBox("Lamp timer:", w);
    group->setObjectName("1050");
    grid->addWidget(group, row, 0, 1, 4);
    auto* g = new QGridLayout(group);
    auto* fluorescent = new QLabel("&Fluorescent time:", group);
    fluorescent->setObjectName("1051");
    g->addWidget(fluorescent, 0, 0);
    auto* seconds = new QLineEdit(group);
    seconds->setObjectName("1032");
    g->addWidget(seconds, 0, 1);
    fluorescent->setBuddy(seconds);  // the label's "&F" is the field's mnemonic, not a shown "&"
    auto* spin = new QWidget(group);
    spin->setObjectName("3004");
    spin->setFixedSize(16, 22);
    g->addWidget(spin, 0, 2);
    auto* sec = new QLabel("sec", group);
    sec->setObjectName("1052");
    g->addWidget(sec, 0, 3);
    auto* slider = new QSlider(Qt::Horizontal, group);
    slider->setObjectName("202");
    // One step is five minutes, so 3 to 11 stands for 15 to 55 minutes.
    slider->setRange(3, 11);
    g->addWidget(slider, 1, 1);
    auto* minutes = new QLabel(group);
    minutes->setObjectName("3025");
    g->addWidget(minutes, 1, 2);
    auto* minutesLabel = new QLabel("minutes", group);
    minutesLabel->setObjectName("1053");
    g->addWidget(minutesLabel, 1, 3);
    // valueChanged also fires when code moves the slider, so InitLampTimerControls() blocks the
    // signals while it loads the stored time.
    QObject::connect(slider, &QSlider::valueChanged, [this, minutes](int v) {
        DeviceSetData().powerMinutes = v * 5;
        minutes->setText(QString::number(v * 5));
        SetPageChanged(1);
    });
    ++row;
    // The setting dialogs' buttons; "&Log..." is hidden and disabled until
    // the device type offers it.
    QObject::connect(button(4017, "&Offset"), &QPushButton::clicked, [this] { OpenDialog(4017); });
    ++row;
    QObject::connect(button(3019, "&Power saving..."), &QPushButton::clicked, [this] { OpenDialog(3019); });
    ++row;
    auto* log = button(4016, "&Log...");
    log->setVisible(false);
    log->setEnabled(false);
    QObject::connect(log, &QPushButton::clicked, [this] { OpenDialog(4016); });
    ++row;
    // The template's hidden "&Reset" button follows the changed state.
    auto* reset = button(3005, "&Reset");
    reset->setVisible(false);
    reset->setEnabled(false);
    lamp_->SetNotify([this](int) { SetPageChanged(1); });
    QObject::connect(seconds, &QLineEdit::textEdited, [this] { SetPageChanged(1); });
}

DeviceSetPage::~DeviceSetPage() = default;

bool DeviceSetPage::Changed() const { return DeviceSetData().changed != 0; }

plat::HWND DeviceSetPage::Owner() const {
    // Gives message boxes and dialogs an owner even when the page is used outside a sheet.
    return pageWindow_ ? pageWindow_ : plat::OwnerHandleOfWidget(widget_.get());
}

// Keeps three things in step: the shared flag that Apply() tests, the sheet's own changed state
// and the Reset button. Without a sheet window only the message to the sheet is left out.
void DeviceSetPage::SetPageChanged(int flag) {
    DeviceSetData().changed = flag;
    if (pageWindow_)
        plat::SendSheetMessage(pageWindow_, flag ? plat::PSM_CHANGED : plat::PSM_UNCHANGED,
                               reinterpret_cast<WPARAM>(pageWindow_), 0);
    SetEnabled(widget_.get(), {3005}, flag != 0);
}

void DeviceSetPage::RemarkLater() {
    // The sheet turns its Apply button off after every apply; a one-shot
    // timer marks the page changed again so that Apply stays available.
    // Outside a sheet there is no button to keep, and the flag is still set.
    if (pageWindow_) plat::SetTimer(pageWindow_, 1, 1);
}

void DeviceSetPage::OnTimer(UINT_PTR id) {
    if (id != 1) return;
    SetPageChanged(1);
    // A window timer repeats until it is killed, so this makes it fire once.
    plat::KillTimer(pageWindow_, 1);
}

void DeviceSetPage::SetNumber(int id, unsigned long value) {
    if (auto* e = Control<QLineEdit>(widget_.get(), id)) e->setText(QString::number(value));
}

// The name is cut to 64 UTF-16 units and is empty when the device information is not available.
// The lamp seconds are looked up and the registry values saved under this same name, so both uses
// must get it from here.
std::string DeviceSetPage::DeviceName() const {
    plat::STI_DEVICE_INFORMATIONW* info = nullptr;
    if (!GetStiDeviceInfo(ThePageSet().sti, &info) || !info || !info->pszLocalName) return {};
    std::u16string n(info->pszLocalName);
    if (n.size() > 64) n.resize(64);
    return plat::Utf16ToUtf8(n);
}

// Shows either the seconds field with its spin control or the minutes slider, never both. The
// blocks run from general to special, so the Kemlo type 20 settings override those made for types
// 19 and 20.
void DeviceSetPage::ShowLampGroup() {
    QWidget* w = widget_.get();
    const bool imprinter = HasImprinter();
    const bool power = PowerSavingType();
    SetVisible(w, {1051, 1032, 3004, 1052}, !power);
    SetVisible(w, {202, 3025, 1053}, power);
    if (SetPageTypeIn({14, 15, 16})) SetVisible(w, {3019}, false);
    if (SetPageTypeIn({19, 20})) SetVisible(w, {3019, 4016}, true);
    if (Kemlo20()) {
        SetVisible(w, {3019}, true);
        SetVisible(w, {4016}, false);
    }
    if (power) SetLabel(w, 1050, ModuleString(2526));
    if (!SetPageTypeIn({13, 14, 15, 16, 19, 20}) || !imprinter) SetLabel(w, 3023, "");
    // The ink controls start disabled; EnableByType() turns them on once an imprinter is known to
    // be there.
    SetEnabled(w, {3023, 3024, 3012}, false);
}

// Sets button states and label texts by device type. For an online device Start() calls
// EnableByType() afterwards, and for ids that both touch, such as 1028 and 3020, the later call
// decides.
void DeviceSetPage::SetLabelsAndButtons() {
    QWidget* w = widget_.get();
    const BuildPages& pages = ThePages();
    // The button 4017 serves two dialogs, so it is enabled if the build offers either of them for
    // this type.
    SetEnabled(w, {4017}, OpensDialog(pages.magnificationTypes | pages.offsetTypes));
    SetEnabled(w, {3019}, SetPageType() == 8 || SetPageTypeIn({19, 20}) || Kemlo20());
    if (SetPageTypeIn({19, 20})) {
        SetEnabled(w, {4016}, true);
        if (auto* b = Control<QPushButton>(w, 3019)) b->setText(ModuleString(2527));
        if (auto* b = Control<QPushButton>(w, 4016)) b->setText(ModuleString(2528));
    }
    if (Kemlo20()) {
        SetEnabled(w, {4016, 3024, 3027}, false);
        SetEnabled(w, {3018}, true);
        if (auto* b = Control<QPushButton>(w, 3019)) b->setText(ModuleString(2527));
    }
    if (SetPageType() == 17) {
        SetEnabled(w, {1028}, false);
        SetEnabled(w, {3020}, true);
        SetEnabled(w, {1029, 3018, 3024, 3027}, false);
    }
    const char* brake = ModuleString(4005);
    const char* pick = ModuleString(2510);
    if (SetPageType() == 8) {
        SetLabel(w, 3022, "");
        SetLabel(w, 1042, ModuleString(2511));
        SetLabel(w, 3021, pick);
        SetLabel(w, 3026, "");
    } else if (SetPageTypeIn({13, 14, 16, 19, 20}) || DeviceSetData().quarnFlag || Kemlo20()) {
        // 1042 labels the field 1029, whose counter depends on the type, so its text must agree
        // with what Show() puts there.
        SetLabel(w, 1042, PadVariant() ? ModuleString(2511) : brake);
        SetLabel(w, 3021, pick);
        SetLabel(w, 3026, "");
        if (Kemlo20()) {
            for (int id : {3023, 3055, 3054}) SetLabel(w, id, "");
        } else if (!FlatbedFlag) {
            // Without a flatbed the label of its total is blanked; Show() then leaves the field
            // 3020 unfilled for these types.
            SetLabel(w, 3022, "");
        }
    } else if (SetPageType() == 15) {
        SetLabel(w, 1042, brake);
        SetLabel(w, 3021, pick);
        if (!FlatbedFlag) SetLabel(w, 3022, "");
    } else if (SetPageTypeIn({6, 9})) {
        SetLabel(w, 3021, "");
    } else if (SetPageType() == 17) {
        for (int id : {1041, 1042, 3021, 3026}) SetLabel(w, id, "");
    } else {
        SetLabel(w, 3021, "");
        SetLabel(w, 3022, "");
    }
}

void DeviceSetPage::EnableByType() {
    QWidget* w = widget_.get();
    const bool admin = ThePageSet().adminFlag != 0;
    // The branches only collect three permissions, which are applied together below. A type that
    // no branch sets anything for gets none of them.
    bool clear = false, lamp = false, flatbed = false;
    if (Kemlo20()) {
        clear = admin;
        flatbed = true;
        Control<QSlider>(w, 202)->setRange(3, 11);
    } else if (SetPageType() == 8) {
        clear = admin;
    } else if (SetPageTypeIn({13, 14, 15, 16, 19, 20})) {
        clear = admin;
        flatbed = FlatbedFlag != 0;
        Control<QSlider>(w, 202)->setRange(3, 11);
    } else if (SetPageTypeIn({6, 9})) {
        // For types 6 and 9 the clear buttons need the model flag as well as the administrator
        // flag.
        clear = admin && DeviceSetData().quarnFlag;
        lamp = admin;
        flatbed = true;
    } else if (SetPageType() == 17) {
        flatbed = true;
    } else if (SetPageType() != 10) {
        lamp = admin;
    }
    SetEnabled(w, {1028, 1029}, true);
    SetEnabled(w, {3009, 3010}, clear);
    // Comes after the line above because it overrides it for the pad button alone: in these builds
    // an administrator may clear the pad counter on any type but 17.
    if (PadVariant()) SetEnabled(w, {3009}, SetPageType() != 17 && admin);
    SetEnabled(w, {1032, 3004}, lamp);
    SetEnabled(w, {3020}, flatbed);
    // The field 3027 and its button stay disabled for every type.
    SetEnabled(w, {3027, 3014}, false);
    if (ImprinterTypes() && HasImprinter()) SetEnabled(w, {3023, 3024, 3054, 3012}, true);
}

// Loads the stored time into the group that ShowLampGroup() made visible. Type 8 gets no value
// here unless an earlier branch applies.
void DeviceSetPage::InitLampTimerControls() {
    QWidget* w = widget_.get();
    DeviceSetPageData& d = DeviceSetData();
    PageRecord& r = PageRecordOf(kPageDeviceSet);
    // The Quarn model keeps its power-saving minutes as a plain number in
    // byte 0x40, which every apply writes back: the page holds the value
    // the device has, since it offers no control of its own for it.
    if (Variant() == DeviceSetVariant::kQuarn && SetPageType() == 18) d.powerMinutes = d.image.bytes[0x40];
    if (Kemlo20()) {
        // The minutes the vendor block keeps, in the slider's steps.
        const BYTE* b = d.image.bytes;
        // Bytes 0x46 and 0x47 hold the minutes, high byte first. 0x00 0x1E is 30 minutes, or step
        // 6; 32 minutes also gives step 6, and 200 minutes is held at step 11, which is 55.
        int v = ((b[0x46] << 8) | b[0x47]) / 5;
        v = v < 3 ? 3 : v > 11 ? 11 : v;
        d.powerMinutes = v * 5;
        Control<QLabel>(w, 3025)->setText(QString::number(v * 5));
        auto* slider = Control<QSlider>(w, 202);
        // Blocked so that loading does not run the change handler and mark the page changed. The
        // handler's other work, the minutes and their label, is done by hand just above.
        slider->blockSignals(true);
        slider->setValue(v);
        slider->blockSignals(false);
    } else if (PowerSavingType()) {
        WORD v = 0;
        bool invalid = !ReadPowerSaveModePage(&r, &v);
        // Bit 0x80 marks the value as in use and the low seven bits are the step. 0x86 gives step
        // 6, 30 minutes; 0x02 lacks the bit and falls back to step 3, 15 minutes; 0x8F gives 15,
        // which is over the limit and becomes an invalid 0.
        if (!(v & 0x80)) v = 3;
        v &= 0x7F;
        if (v < 3) v = 3;
        if (v > 11) {
            v = 0;
            invalid = true;
        }
        d.powerMinutes = v * 5;
        Control<QLabel>(w, 3025)->setText(QString::number(v * 5));
        auto* slider = Control<QSlider>(w, 202);
        slider->blockSignals(true);
        slider->setValue(v);
        slider->blockSignals(false);
        // A failed read or a step over the limit leaves the slider disabled. EnableByType() does
        // not touch these ids, so it stays that way.
        if (invalid) SetEnabled(w, {202, 3025, 1053}, false);
    } else if (SetPageType() != 8) {
        d.lampSeconds = StoredLampSeconds(DeviceName());
        // The limits 1 and 255 are the ones FocusFirstInvalidField() enforces on typed text.
        lamp_->Attach(w, 1032, d.lampSeconds, 255, 1, 1, 3004);
    }
}

// Prepares the page and returns true only when the device is online and its settings are shown. A
// false return still leaves labels and buttons set if the device could be prepared but did not
// answer.
bool DeviceSetPage::Start() {
    PageRecord& r = PageRecordOf(kPageDeviceSet);
    const plat::HWND owner = Owner();
    r.window = owner;
    if (!PreparePageDevice(&r, kPageDeviceSet, owner)) return false;
    DeviceSetPageData& d = DeviceSetData();
    if (CheckDeviceOnline(&r, owner)) {
        SendDiagnosticInquiry(&r, 0, 0, 96, d.inquiry);
        SendDiagnosticInquiry(&r, 1, 0xF0, 100, d.vpd);
    } else {
        // For this page any state other than 0 makes the sheet close at its next paint.
        ThePageSet().deviceState = 2;
    }
    ShowLampGroup();
    plat::STI_DEVICE_INFORMATIONW* info = nullptr;
    GetStiDeviceInfo(r.sti, &info);
    // A missing description is passed as an empty text, so the flags are computed for every device
    // that gets this far.
    ComputeModelFlags(info && info->pszDeviceDescription ? plat::Utf16ToUtf8(info->pszDeviceDescription) : "");
    SetLabelsAndButtons();
    // The visibility, label and button steps run for a device that is not
    // online too; the counters are then neither read nor shown.
    if (!CheckDeviceOnline(&r, owner)) {
        ThePageSet().deviceState = 2;
        return false;
    }
    // The order is fixed: the settings are read, the counters decoded from them, and only then
    // shown.
    ReadDeviceSettings(&r);
    DecodeCounters();
    Show();
    InitLampTimerControls();
    // Comes after all the filling, so whatever that may have reported as a change is taken back.
    SetPageChanged(0);
    d.inkCleared = 0;
    EnableByType();
    return true;
}

// Fills the counter fields from the decoded data. The field 1029 is shared: it shows the second
// pad counter, the brake roller counter for type 15 or the plain pad counter, and Clear() has to
// pick the same one.
void DeviceSetPage::Show() {
    const DeviceSetPageData& d = DeviceSetData();
    SetNumber(1028, d.feederTotal);
    if (FlatbedFlag) SetNumber(3020, d.flatbedTotal);
    if (Kemlo20()) {
        SetNumber(1029, d.padCounter);
        SetNumber(3018, d.pickRoller);
        SetNumber(3020, d.flatbedTotal);
    } else if (SecondPadType()) {
        SetNumber(1029, d.secondPad);
        SetNumber(3018, d.pickRoller);
        SetNumber(3024, static_cast<unsigned long>(d.remainingInk));
    } else if (SetPageType() == 15) {
        SetNumber(1029, d.brakeRoller);
        SetNumber(3018, d.pickRoller);
        SetNumber(3024, static_cast<unsigned long>(d.remainingInk));
    } else if (SetPageType() == 17) {
        // Type 17 shows only the flatbed total, so the feeder total written above is removed
        // again.
        Control<QLineEdit>(widget_.get(), 1028)->clear();
        SetNumber(3020, d.flatbedTotal);
    } else {
        SetNumber(1029, d.padCounter);
    }
}

// Resets one counter in the shared data and on screen; the device keeps its value until Apply(). A
// counter already at its reset value returns early, so the page is not marked changed for nothing.
void DeviceSetPage::Clear(int button) {
    DeviceSetPageData& d = DeviceSetData();
    if (auto* b = Control<QPushButton>(widget_.get(), button)) b->setFocus();
    if (button == 3009) {
        DWORD* c = SecondPadType() ? &d.secondPad : SetPageType() == 15 ? &d.brakeRoller : &d.padCounter;
        if (*c == 0) return;
        *c = 0;
        SetNumber(1029, 0);
    } else if (button == 3010) {
        if (d.pickRoller == 0) return;
        d.pickRoller = 0;
        SetNumber(3018, 0);
    } else {
        // This branch serves the ink button 3012. The ink is a percentage that counts down, so its
        // reset value is 100 and not 0.
        if (d.remainingInk == 100) return;
        d.remainingInk = 100;
        SetNumber(3024, 100);
        // Records that the ink was reset by hand; Start() and a completed Apply() set it back to
        // 0.
        d.inkCleared = 1;
    }
    SetPageChanged(1);
}

// Reads the typed values into the shared data. Returns 1 when they can be used, or 0 after moving
// the focus to the first field that cannot.
int DeviceSetPage::FocusFirstInvalidField() {
    QWidget* w = widget_.get();
    DeviceSetPageData& d = DeviceSetData();
    int bad = 0;
    // Nine digits at most give 999999999, which fits an unsigned 32-bit number, so the conversion
    // cannot overflow.
    const QString ablation = Control<QLineEdit>(w, 1029)->text().left(9);
    if (ablation.isEmpty()) {
        bad = 1029;
    } else {
        d.padCounter = ablation.toUInt();
    }
    const bool kemlo = Variant() == DeviceSetVariant::kKemlo;  // its type 20 keeps the master's rule here
    // The listed types have no seconds field in use, so its text must not be able to stop their
    // Apply.
    if (!bad && !SetPageTypeIn({8, 13, 14, 15, 16, 19, 20}) && !(kemlo && SetPageType() == 20)) {
        bool ok = false;
        const unsigned v = Control<QLineEdit>(w, 1032)->text().toUInt(&ok);
        // Apply() passes the seconds on as a single byte, so 255 is the upper limit.
        if (!ok || v < 1 || v > 255) bad = 1032;
        else d.lampSeconds = static_cast<WORD>(v);
    }
    if (!bad) return 1;
    Control<QLineEdit>(w, bad)->setFocus();
    return 0;
}

// Returns 1 only when everything was written. The steps run from harmless to lasting: field check,
// the user's consent, online check, mode page, registry values, driver check, then the device
// settings.
int DeviceSetPage::Apply() {
    DeviceSetPageData& d = DeviceSetData();
    PageRecord& r = PageRecordOf(kPageDeviceSet);
    const plat::HWND owner = Owner();
    if (!d.changed || !FocusFirstInvalidField()) return 0;
    // Whatever stops the write before the device is touched leaves the page
    // changed, and the re-mark timer keeps the sheet's Apply available.
    if (plat::MessageBoxA(owner, ModuleString(1401), ModuleString(1402),
                          plat::MB_OKCANCEL | plat::MB_ICONWARNING) != plat::IDOK)
        return RemarkLater(), 0;
    plat::STI_DEVICE_STATUS status{};
    status.dwSize = 24;
    // The mask tells STI which part of the status to fill in; bit 0 of the online state then says
    // that the device is operational.
    status.StatusMask = plat::STI_DEVSTATUS_ONLINE_STATE;
    if (!GetStiDeviceStatus(r.sti, &status) || !(status.dwOnlineState & 1)) {
        plat::MessageBoxA(owner, ModuleString(1405), ModuleString(1402), plat::MB_OK | plat::MB_ICONWARNING);
        return RemarkLater(), 0;
    }
    // The Kemlo family keeps its power-saving time in the vendor block.
    const int mode = Kemlo20()            ? 1
                     : PowerSavingType() ? WritePowerSaveModePage(&r, static_cast<WORD>(d.powerMinutes))
                                         : WriteModePage3D(&r, static_cast<BYTE>(d.lampSeconds));
    // Kemlo type 20 has no mode page to write, so its step counts as done; it is tested first
    // because PowerSavingType() covers it too. A failed write ends the apply before the registry
    // or the counters are touched.
    if (!mode) return 0;
    SaveDeviceRegistryValues(DeviceName());
    if (IsScannerHeldByDriver()) {
        plat::MessageBoxA(owner, ModuleString(1405), ModuleString(1402), plat::MB_OK | plat::MB_ICONWARNING);
        return RemarkLater(), 0;
    }
    if (!ApplyDeviceSettings(&r)) return 0;
    SetPageChanged(0);
    ReadDeviceSettings(&r);
    // Reset only after the settings were written, so a failed apply keeps the ink reset pending
    // for the next try.
    d.inkCleared = 0;
    SetPageChanged(0);
    return 1;
}

void DeviceSetPage::End() { ReleaseStiDevice(); }

// Opens the dialog behind a button. Each button stands for two dialogs, the build's type sets
// decide which one, and the first match wins; a type in neither set opens nothing.
void DeviceSetPage::OpenDialog(int button) {
    plat::HINSTANCE__* module = ThePageSet().resourceModule;
    const plat::HWND owner = Owner();
    const BuildPages& pages = ThePages();
    switch (button) {
    case 3019:
        if (OpensDialog(pages.powerModeTypes)) ShowPowerModeDialog(module, owner, 110);
        else if (OpensDialog(pages.powerSwitchTypes)) ShowPowerSwitchDialog(module, owner, 116);
        break;
    case 4016:
        // The multifeed, log and power dialogs store their result themselves at OK, without
        // waiting for the page's Apply or marking the page changed.
        if (OpensDialog(pages.multifeedTypes)) ShowMultifeedAreaDialog(module, owner, 117);
        else if (OpensDialog(pages.logTypes)) ShowLogSettingDialog(module, owner, 152);
        break;
    case 4017:
        if (OpensDialog(pages.magnificationTypes)) ShowMagnificationDialog(module, owner, 154);
        else if (OpensDialog(pages.offsetTypes)) ShowOffsetDialog(module, owner, 205);
        break;
    default:
        break;
    }
}

}  // namespace shellext
