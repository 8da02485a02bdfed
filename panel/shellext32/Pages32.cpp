// The device pages of the 32-bit generation. The Device Set page reads the
// setting bytes, shows the counters, clears them and the ink, edits the
// lamp or power-saving time and writes the changes on Apply; the other
// device pages follow the page protocol (device check at start, closing an
// unusable sheet at paint, release at the end).
#include "panel/shellext32/Pages32.h"

#include "panel/shellext/CustomControls.h"
#include "panel/shellext/DevicePages.h"
#include "panel/shellext/StiDeviceContext.h"
#include "panel/shellext32/Build32.h"
#include "panel/shellext32/Commands32.h"
#include "panel/shellext32/DeviceSet32.h"
#include "panel/shellext32/Dialogs32.h"
#include "panel/shellext32/PageSet32.h"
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

#include <algorithm>
#include <initializer_list>
#include <memory>

namespace shellext32 {
namespace {

using shellext::WM_DESTROY;
using shellext::WM_INITDIALOG;
using shellext::WM_PAINT;

// Builds the Device Set page from Qt widgets named by control id and moves values between them,
// the shared DeviceSetData() and the device. DeviceSetPageProc32 creates the page on
// WM_INITDIALOG, and Start then checks the device, reads it, and fills and enables the controls by
// device type. Typing only marks the page as changed, and the Clear buttons also alter the shared
// data; the device settings are written in Apply, after validation and a confirmation. On
// WM_DESTROY the page is deleted before the device is released. Messages the page does not handle
// itself go to PageProtocol32.
WORD PageType32() { return ThePageSet().deviceType; }

}  // namespace

// Lends RunPageProtocol this sheet's state and two callbacks, one for the device check and one for
// the release. The result of PreparePageDevice is dropped because a refusal stays readable in
// deviceState.
INT_PTR PageProtocol32(DevicePageKind kind, plat::HWND window, UINT message) {
    return shellext::RunPageProtocol(
        kind, ThePageSet().deviceState, window, message,
        [kind, window] { PreparePageDevice(&PageRecordOf(kind), kind, window); }, [] { ReleaseStiDevice(); });
}

namespace {

// The search goes through all descendants, so controls inside the group boxes are found from the
// page widget too. The type has to fit as well: asking for a QLabel under the id of a line edit
// gives null.
template <class T>
T* Ctl32(QWidget* w, int id) {
    return w->findChild<T*>(QString::number(id));
}
// Ids without a control are skipped, which lets callers pass one list for both page layouts
// although the earlier one has fewer rows.
void Enable32(QWidget* w, std::initializer_list<int> ids, bool on) {
    for (int id : ids)
        if (auto* c = Ctl32<QWidget>(w, id)) c->setEnabled(on);
}
void Show32(QWidget* w, std::initializer_list<int> ids, bool on) {
    for (int id : ids)
        if (auto* c = Ctl32<QWidget>(w, id)) c->setVisible(on);
}
// The group box is tried second because some captions, such as 1050, are group titles. An empty
// text blanks the caption but leaves the control in place.
void Text32(QWidget* w, int id, const char* text) {
    if (auto* l = Ctl32<QLabel>(w, id)) l->setText(QString::fromUtf8(text));
    else if (auto* g = Ctl32<QGroupBox>(w, id)) g->setTitle(QString::fromUtf8(text));
}

// The Device Set page (template 1027).
class DeviceSetPage32 {
public:
    // One object serves one dialog window. The constructor only builds controls and touches no
    // device, so Start has to follow before the page shows any values.
    explicit DeviceSetPage32(plat::HWND window);
    QWidget* Widget() const { return widget_.get(); }
    void Start();
    int Apply();
    void OnTimer(UINT_PTR id);

private:
    void SetPageChanged(int flag);
    void SetNumber(int id, long value);
    void ShowCounters();
    void InitLampTimerControls();
    void SetLabelsAndLayout();
    void EnableByType();
    void Clear(int button);
    int FocusFirstInvalidField();
    // Marks the page as changed through a timer, once Apply has returned to the sheet, instead of
    // from inside the notification. OnTimer does the marking.
    void RemarkLater() { plat::SetTimer(window_, 1, 1); }
    void OpenDialog(int button);
    // The earlier page's offset controls.
    void SetLabelsAndLayoutEarly();
    void EnableByTypeEarly();
    void InitOffsetControls();
    int SelectOffsetUnit();
    int ValidateOffsetValues();

    plat::HWND window_;
    std::unique_ptr<QWidget> widget_;
    // The spins are attached to child controls of widget_. Members are destroyed in reverse order,
    // so the spins go first; keep them declared after widget_.
    shellext::CSpinEdit lamp_;
    shellext::CSpinEdit mainSpin_;
    shellext::CSpinEdit subSpin_;
    int selectedUnit_ = 0;  // item data of the unit the spins show, 0 none
    // Holds back the unit list's handler until InitOffsetControls has loaded the offsets and
    // attached the spins.
    bool offsetsReady_ = false;
};

DeviceSetPage32::DeviceSetPage32(plat::HWND window) : window_(window), widget_(new QWidget()) {
    QWidget* w = widget_.get();
    w->setObjectName("1027");
    auto* grid = new QGridLayout(w);
    int row = 0;
    auto label = [&](int id, const char* text, int column = 0) {
        auto* l = new QLabel(text, w);
        l->setObjectName(QString::number(id));
        grid->addWidget(l, row, column);
    };
    // textEdited fires for typing only, not for setText, so filling the edits through SetNumber
    // does not mark the page as changed.
    auto edit = [&](int id) {
        auto* e = new QLineEdit(w);
        e->setObjectName(QString::number(id));
        grid->addWidget(e, row, 1);
        QObject::connect(e, &QLineEdit::textEdited, [this] { SetPageChanged(1); });
    };
    auto button = [&](int id, const char* text) {
        auto* b = new QPushButton(text, w);
        b->setObjectName(QString::number(id));
        grid->addWidget(b, row, 2);
        // The id is captured by value because the handler runs long after this helper has
        // returned.
        QObject::connect(b, &QPushButton::clicked, [this, id] { Clear(id); });
    };
    struct Row32 {
        int label;
        const char* text;
        int edit;
        int button;
        const char* buttonText;
    };
    // Each row ties a caption, its edit and its Clear button together. Button 0 means a count
    // without one. These ids return in ShowCounters, SetLabelsAndLayout, EnableByType and Clear,
    // so a changed id must be changed there too.
    const Row32 rows[] = {
        {1041, "Total Page Count(ADF):", 1028, 0, nullptr}, {3022, "Total Page Count(FB):", 3020, 0, nullptr},
        {1042, "Ablation Page Count:", 1029, 3009, "&Clear"}, {3021, "", 3018, 3010, "Cl&ear"},
        {3026, "", 3027, 3014, "C&lear"},                    {3031, "", 3030, 3015, "Clea&r"},
        {3023, "Remaining Ink:", 3024, 3012, "Cle&ar"},      {3028, "Remaining Ink (Pre):", 3029, 3013, "Clear"},
    };
    const bool early = TheBuild32().earlyDeviceSet;
    for (const Row32& r : rows) {
        // The earlier page has one ink row and no counts D and E.
        if (early && (r.edit == 3027 || r.edit == 3030 || r.edit == 3029)) continue;
        label(r.label, r.text);
        edit(r.edit);
        if (r.button) button(r.button, r.buttonText);
        // Counted up only for rows that were built, so the earlier layout has no gaps.
        ++row;
    }
    if (early) {
        // The "Offset Setting:" group of the earlier page.
        auto* offsets = new QGroupBox("Offset Setting:", w);
        offsets->setObjectName("1044");
        grid->addWidget(offsets, row++, 0, 1, 3);
        auto* og = new QGridLayout(offsets);
        auto place = [&](QWidget* c, int id, int r, int col) {
            c->setObjectName(QString::number(id));
            og->addWidget(c, r, col);
        };
        // Each label's mnemonic leads to the control after it.
        auto* unitLabel = new QLabel("&Unit:", offsets);
        place(unitLabel, 1045, 0, 0);
        auto* units = new QComboBox(offsets);
        units->addItem("Flat bed");
        place(units, 3002, 0, 1);
        unitLabel->setBuddy(units);
        auto* mainLabel = new QLabel("&Main:", offsets);
        place(mainLabel, 1046, 1, 0);
        auto* mainEdit = new QLineEdit(offsets);
        place(mainEdit, 1030, 1, 1);
        mainLabel->setBuddy(mainEdit);
        auto* spinMain = new QWidget(offsets);
        spinMain->setFixedSize(16, 22);
        place(spinMain, 2003, 1, 2);
        place(new QLabel("dpi", offsets), 3007, 1, 3);
        auto* subLabel = new QLabel("&Sub:", offsets);
        place(subLabel, 1048, 2, 0);
        auto* subEdit = new QLineEdit(offsets);
        place(subEdit, 1031, 2, 1);
        subLabel->setBuddy(subEdit);
        auto* spinSub = new QWidget(offsets);
        spinSub->setFixedSize(16, 22);
        place(spinSub, 1001, 2, 2);
        place(new QLabel("dpi", offsets), 1047, 2, 3);
        QObject::connect(units, &QComboBox::currentIndexChanged, [this] {
            if (offsetsReady_) SelectOffsetUnit();
        });
        // These edits sit inside the group box but are looked up from the page widget, which works
        // because findChild searches recursively.
        for (int id : {1030, 1031})
            QObject::connect(Ctl32<QLineEdit>(w, id), &QLineEdit::textEdited, [this] { SetPageChanged(1); });
        mainSpin_.SetNotify([this](int) { SetPageChanged(1); });
        subSpin_.SetNotify([this](int) { SetPageChanged(1); });
    }
    auto* group = new QGroupBox("Lamp Timer:", w);
    group->setObjectName("1050");
    grid->addWidget(group, row++, 0, 1, 3);
    auto* g = new QGridLayout(group);
    auto* fluorescent = new QLabel("&Fluorescent time:", group);
    fluorescent->setObjectName("1051");
    g->addWidget(fluorescent, 0, 0);
    auto* seconds = new QLineEdit(group);
    seconds->setObjectName("1032");
    g->addWidget(seconds, 0, 1);
    fluorescent->setBuddy(seconds);
    auto* spin = new QWidget(group);
    spin->setObjectName("3004");
    spin->setFixedSize(16, 22);
    g->addWidget(spin, 0, 2);
    auto* sec = new QLabel("sec", group);
    sec->setObjectName("1052");
    g->addWidget(sec, 0, 3);
    auto* slider = new QSlider(Qt::Horizontal, group);
    slider->setObjectName("202");
    g->addWidget(slider, 1, 1);
    auto* minutes = new QLineEdit(group);
    minutes->setObjectName("3025");
    minutes->setReadOnly(true);
    g->addWidget(minutes, 1, 2);
    auto* minutesLabel = new QLabel("minutes", group);
    minutesLabel->setObjectName("1053");
    g->addWidget(minutesLabel, 1, 3);
    // One slider step is five minutes, so position 6 stores and shows 30. Unlike textEdited,
    // valueChanged also fires when code moves the slider.
    QObject::connect(slider, &QSlider::valueChanged, [this, minutes](int v) {
        DeviceSetData().powerMinutes = v * 5;
        minutes->setText(QString::number(v * 5));
        SetPageChanged(1);
    });
    QObject::connect(seconds, &QLineEdit::textEdited, [this] { SetPageChanged(1); });
    // The first button differs by layout: the earlier page has "&Detail..." with id 3008, the
    // other "&Offset" with id 4017. OpenDialog tells them apart by these ids.
    for (auto [id, text] : {std::pair{early ? 3008 : 4017, early ? "&Detail..." : "&Offset"}, {3019, "&Power saving..."},
                            {4016, "&Log..."}, {3005, "&Reset"}}) {
        auto* b = new QPushButton(text, w);
        b->setObjectName(QString::number(id));
        grid->addWidget(b, row++, 2);
        QObject::connect(b, &QPushButton::clicked, [this, id] { OpenDialog(id); });
    }
    // "&Log..." and "&Reset" keep their template state in this build.
    Show32(w, {4016, 3005}, false);
    Enable32(w, {4016, 3005}, false);
    lamp_.SetNotify([this](int) { SetPageChanged(1); });
}

// Keeps the stored flag and the sheet's own mark in step. Apply does nothing while the stored flag
// is 0, so a change reported to the sheet alone would not be written.
void DeviceSetPage32::SetPageChanged(int flag) {
    DeviceSetData().changed = flag;
    plat::SendSheetMessage(window_, flag ? plat::PSM_CHANGED : plat::PSM_UNCHANGED, reinterpret_cast<WPARAM>(window_), 0);
}

void DeviceSetPage32::SetNumber(int id, long value) {
    if (auto* e = Ctl32<QLineEdit>(widget_.get(), id)) e->setText(QString::number(value));
}

// Makes the timer of RemarkLater a single shot by killing it on its first tick. Other timer ids
// are ignored.
void DeviceSetPage32::OnTimer(UINT_PTR id) {
    if (id != 1) return;
    SetPageChanged(1);
    plat::KillTimer(window_, 1);
}

// Runs before the device's usability is settled in Start, so it ends with the ink and offset
// controls disabled; EnableByTypeEarly turns on those that apply.
void DeviceSetPage32::SetLabelsAndLayoutEarly() {
    QWidget* w = widget_.get();
    const DeviceSetPageData& d = DeviceSetData();
    const WORD t = PageType32();
    const bool power = t == 14;
    Show32(w, {1051, 1032, 3004, 1052}, !power);
    Show32(w, {202, 3025, 1053}, power);
    if (power) {
        Text32(w, 1050, ModuleString(2526));
        Show32(w, {3019}, false);
    }
    if (!((t == 13 || t == 14) && HasPostImprinter())) Text32(w, 3023, "");
    Enable32(w, {3023, 3024, 3012}, false);
    if (t == 8) {
        Text32(w, 3022, "");
        Text32(w, 1042, ModuleString(2511));
        Text32(w, 3021, ModuleString(2510));
    } else if (t == 13 || t == 14 || d.quarnFlag) {
        Text32(w, 1042, ModuleString(2511));
        Text32(w, 3021, ModuleString(2510));
        if (!ModelFlags().flatbed) Text32(w, 3022, "");
    } else if (t == 6 || t == 9) {
        Text32(w, 3021, "");
    } else {
        Text32(w, 3021, "");
        Text32(w, 3022, "");
    }
    Enable32(w, {3008}, t == 8 || t == 13 || t == 14);
    Enable32(w, {3019}, t == 8);
    // Disabling the group 1044 also disables everything inside it, whatever the state of the
    // single controls.
    Enable32(w, {1044, 3002, 1030, 2003, 1031, 1001}, false);
}

// Chooses captions by device type and leaves every ink, offset and power-saving control disabled
// unless the type has it. The captions must agree with the counts that ShowCounters puts beside
// them.
void DeviceSetPage32::SetLabelsAndLayout() {
    if (TheBuild32().earlyDeviceSet) return SetLabelsAndLayoutEarly();
    QWidget* w = widget_.get();
    const DeviceSetPageData& d = DeviceSetData();
    const WORD t = PageType32();
    const bool flatbed = ModelFlags().flatbed != 0;
    if (t == 8 || t == 13 || t == 14 || d.quarnFlag) {
        Text32(w, 1042, ModuleString(2511));
        Text32(w, 3021, ModuleString(2510));
        Text32(w, 3026, "");
        if (t == 8 || !flatbed) Text32(w, 3022, "");
    } else if (t == 15) {
        Text32(w, 1042, ModuleString(4005));
        Text32(w, 3021, ModuleString(2510));
        if (!flatbed) Text32(w, 3022, "");
    } else if (t == 16) {
        Text32(w, 1042, ModuleString(4005));
        Text32(w, 3021, ModuleString(2510));
        Text32(w, 3026, ModuleString(4018));
        Text32(w, 3031, ModuleString(2511));
        Text32(w, 3022, "");
    } else if (t == 6 || t == 9) {
        Text32(w, 3021, "");
    } else {
        Text32(w, 3021, "");
        Text32(w, 3022, "");
    }
    // Type 16 keeps the caption given by the constructor. This has to come before the imprinter
    // test below, which blanks the same label when there is no post imprinter.
    if (t != 16) Text32(w, 3023, ModuleString(4021));
    // Types 14 to 16 have the power-saving slider in place of the lamp seconds. Both sets of
    // controls share one group box, so one is hidden and the title is changed to suit.
    const bool power = t >= 14 && t <= 16;
    Show32(w, {1051, 1032, 3004, 1052}, !power);
    Show32(w, {202, 3025, 1053}, power);
    if (power) {
        Text32(w, 1050, ModuleString(2526));
        Show32(w, {3019}, false);
    }
    const bool imprinterTypes = t >= 13 && t <= 16;
    if (!imprinterTypes || !HasPostImprinter()) Text32(w, 3023, "");
    if (t == 13 || !imprinterTypes || (t == 16 && !HasPreImprinter())) Text32(w, 3028, "");
    Enable32(w, {3023, 3024, 3012, 3028, 3029, 3013}, false);
    Enable32(w, {4017, 3019}, false);
    if (t == 8) Enable32(w, {4017, 3019}, true);
    else if (imprinterTypes) Enable32(w, {4017}, true);
}

// Decides which count each edit stands for. Edit 1029 shows count C for type 13, count D for type
// 16 and count A for type 6 without quarnFlag. Clear repeats this choice for button 3009, so the
// two must change together.
void DeviceSetPage32::ShowCounters() {
    const DeviceSetPageData& d = DeviceSetData();
    const WORD t = PageType32();
    SetNumber(1028, d.adfTotal);
    // The earlier page shows the flatbed total for every model; the other page leaves the edit
    // empty when the model has no flatbed.
    if (TheBuild32().earlyDeviceSet || ModelFlags().flatbed) SetNumber(3020, d.flatbedTotal);
    if (t == 8 || d.quarnFlag || t == 13 || t == 14) {
        SetNumber(1029, d.countC);
        SetNumber(3018, d.countB);
        SetNumber(3024, d.inkPost);
    } else if (t == 15 || t == 16) {
        SetNumber(1029, d.countD);
        SetNumber(3018, d.countB);
        SetNumber(3024, d.inkPost);
        if (t == 16) {
            SetNumber(3029, d.inkPre);
            SetNumber(3027, d.countE);
            SetNumber(3030, d.countC);
        }
    } else {
        SetNumber(1029, d.countA);
    }
}

void DeviceSetPage32::InitLampTimerControls() {
    DeviceSetPageData& d = DeviceSetData();
    QWidget* w = widget_.get();
    const WORD t = PageType32();
    // Type 8 sets its power saving in a dialog of its own, opened by button 3019, so neither the
    // slider nor the lamp spin is prepared.
    if (t == 8) return;
    if (t >= 14 && t <= 16) {
        BYTE value = 0;
        // Without a readable mode page there is no value to show, so the slider and its texts are
        // disabled rather than given a guess.
        if (!ReadPowerSaveModePage(&d.record, &value)) {
            Enable32(w, {202, 3025, 1053}, false);
            return;
        }
        // The high bit says whether the low seven bits count. 0x86 gives step 6, 0x81 gives 1 and
        // is raised to 3, and 0x06, with the high bit clear, gives the default 3.
        int step = (value & 0x80) ? value & 0x7F : 3;
        if (step < 3) step = 3;
        // A step above 11 lies beyond the slider's range, so the controls are disabled.
        if (step > 11) {
            step = 0;
            Enable32(w, {202, 3025, 1053}, false);
        }
        d.powerMinutes = step * 5;
        auto* slider = Ctl32<QSlider>(w, 202);
        slider->setRange(3, 11);
        const QSignalBlocker quiet(slider);
        slider->setValue(step);
        SetNumber(3025, d.powerMinutes);
        return;
    }
    d.lampTime = StoredLampTime(DeviceLocalName());
    // The bounds 1 and 255 are the same ones FocusFirstInvalidField accepts for the typed number.
    lamp_.Attach(w, 1032, d.lampTime, 255, 1, 1, 3004);
}

// Sets the final state for the earlier layout, building on what SetLabelsAndLayoutEarly disabled.
// Counter clearing and the editing of offsets and lamp time depend on the administrator flag.
void DeviceSetPage32::EnableByTypeEarly() {
    QWidget* w = widget_.get();
    const bool admin = ThePageSet().adminFlag != 0;
    const DeviceSetPageData& d = DeviceSetData();
    const WORD t = PageType32();
    Enable32(w, {1028, 1029}, true);
    Enable32(w, {3009}, admin);
    Enable32(w, {3010}, admin && (t == 8 || t == 13 || t == 14 || ((t == 6 || t == 9) && d.quarnFlag)));
    const bool offsets = t != 8 && t != 10;
    // The group and the unit list are open to everyone, so the offsets can be looked at; changing
    // them takes the administrator flag tested in the next step.
    Enable32(w, {1044, 3002}, offsets);
    Enable32(w, {1030, 2003, 1031, 1001}, offsets && admin);
    if (t == 13 || t == 14) {
        Enable32(w, {1032, 3004}, false);
        Ctl32<QSlider>(w, 202)->setRange(3, 11);
        if (HasPostImprinter()) Enable32(w, {3023, 3024, 3012}, true);
    } else {
        Enable32(w, {1032, 3004}, admin && t != 8 && t != 10);
    }
    Enable32(w, {3020}, t == 6 || t == 9 || (ModelFlags().flatbed && (t == 13 || t == 14)));
}

// The offsets must be loaded first, because SelectOffsetUnit at the end copies the first unit's
// pair into the spins.
void DeviceSetPage32::InitOffsetControls() {
    QWidget* w = widget_.get();
    LoadOffsetValues();
    const bool nibbles = PageType32() == 13 || PageType32() == 14;
    Text32(w, 1047, nibbles ? "x0.5mm" : "dpi");
    Text32(w, 3007, nibbles ? "x0.5mm" : "dpi");
    const int limit = OffsetLimit(0);
    mainSpin_.Attach(w, 1030, 0, limit, -limit, 1, 2003);
    subSpin_.Attach(w, 1031, 0, limit, -limit, 1, 1001);
    auto* list = Ctl32<QComboBox>(w, 3002);
    // Clearing and filling the list would otherwise fire the unit handler for each index change.
    // The first unit is selected by the direct call below.
    const QSignalBlocker quiet(list);
    list->clear();
    OffsetUnitEntry units[3];
    const int n = OffsetUnits(units);
    for (int i = 0; i < n; ++i) list->addItem(units[i].text, units[i].data);
    // No unit is shown yet, so the first SelectOffsetUnit has no old pair to store and does not
    // overwrite the loaded offsets with the zeros the spins were attached with.
    selectedUnit_ = 0;
    if (n > 0) {
        list->setCurrentIndex(0);
        SelectOffsetUnit();
    }
    offsetsReady_ = true;
}

// Works in three steps: the spins' pair goes back to the unit they were showing, the list's
// current unit becomes the selected one, and its pair is loaded into the spins. Returns 1 when the
// pair of the unit being left had been altered.
int DeviceSetPage32::SelectOffsetUnit() {
    DeviceSetPageData& d = DeviceSetData();
    auto* list = Ctl32<QComboBox>(widget_.get(), 3002);
    int changed = 0;
    if (const int prev = OffsetUnitIndex(selectedUnit_); prev >= 0) {
        mainSpin_.ReadValue();
        subSpin_.ReadValue();
        changed = d.offsets[prev][0] != mainSpin_.GetValue() || d.offsets[prev][1] != subSpin_.GetValue();
        d.offsets[prev][0] = mainSpin_.GetValue();
        d.offsets[prev][1] = subSpin_.GetValue();
    }
    selectedUnit_ = list->currentData().toInt();
    const int u = OffsetUnitIndex(selectedUnit_);
    // With no valid unit chosen, the spins keep their contents and range.
    if (u < 0) return changed;
    const int limit = OffsetLimit(selectedUnit_);
    mainSpin_.SetRange(0, limit, -limit, 1);
    subSpin_.SetRange(0, limit, -limit, 1);
    // The stored values are shown unclamped, so that a value outside the
    // unit's range is seen and refused.
    mainSpin_.SetMin(-127), mainSpin_.SetMax(127), subSpin_.SetMin(-127), subSpin_.SetMax(127);
    mainSpin_.SetValue(d.offsets[u][0]);
    subSpin_.SetValue(d.offsets[u][1]);
    mainSpin_.SetMin(-limit), mainSpin_.SetMax(limit), subSpin_.SetMin(-limit), subSpin_.SetMax(limit);
    return changed;
}

// Returns 0 when the offsets are acceptable, else the id of the unit list, 3002. The caller only
// tests for nonzero and moves the focus to that list itself.
int DeviceSetPage32::ValidateOffsetValues() {
    const DeviceSetPageData& d = DeviceSetData();
    // The shown pair goes back to its unit unclamped.
    if (const int u = OffsetUnitIndex(selectedUnit_); u >= 0) {
        bool okMain = false, okSub = false;
        // Reads the edits' text rather than the spins' values, so a number typed beyond the range
        // reaches the test below as typed. Text that is no number counts as 0.
        const int m = Ctl32<QLineEdit>(widget_.get(), 1030)->text().toInt(&okMain);
        const int sub = Ctl32<QLineEdit>(widget_.get(), 1031)->text().toInt(&okSub);
        DeviceSetData().offsets[u][0] = okMain ? m : 0;
        DeviceSetData().offsets[u][1] = okSub ? sub : 0;
    }
    const int limit = OffsetLimit(selectedUnit_);
    // Both ends are allowed: with a limit of 20, the values -20 and 20 pass and 21 is refused. The
    // reference d sees the pair stored just above.
    for (const auto& pair : d.offsets)
        for (int v : pair)
            if (v < -limit || v > limit) return 3002;
    return 0;
}

// Starts from a common state and then adds what the type and the imprinters allow, so the order of
// the calls counts: the controls of the extra rows are disabled first and enabled again for type
// 16 only.
void DeviceSetPage32::EnableByType() {
    if (TheBuild32().earlyDeviceSet) return EnableByTypeEarly();
    QWidget* w = widget_.get();
    const PageSet& s = ThePageSet();
    const DeviceSetPageData& d = DeviceSetData();
    const WORD t = PageType32();
    const bool admin = s.adminFlag != 0;
    const bool imprinterTypes = t >= 13 && t <= 16;
    Enable32(w, {1028, 1029}, true);
    Enable32(w, {3009}, admin);
    // Button 3010 clears count B, which ShowCounters displays for exactly these types or when
    // quarnFlag is set; types 6 and 9 therefore need the flag as well.
    Enable32(w, {3010}, admin && (t == 8 || imprinterTypes || ((t == 6 || t == 9) && d.quarnFlag)));
    Enable32(w, {3027, 3014, 3030, 3015}, false);
    if (imprinterTypes) {
        Enable32(w, {1032, 3004}, false);
        if (HasPostImprinter()) Enable32(w, {3023, 3024, 3054, 3012}, true);
        if (t == 16 && HasPreImprinter()) Enable32(w, {3028, 3029, 3056, 3013}, true);
        if (t == 16) Enable32(w, {3026, 3027, 3055, 3014, 3031, 3030, 3057, 3015}, true);
    } else {
        Enable32(w, {1032, 3004}, admin && t != 8 && t != 10);
    }
    Enable32(w, {3020}, t == 6 || t == 9 || (ModelFlags().flatbed && imprinterTypes));
}

// Prepares the page in a fixed order: device check, identity, model flags, captions, settings,
// counters and at last the enabled states. Each step uses what the earlier ones stored, so they
// cannot be moved freely.
void DeviceSetPage32::Start() {
    DeviceSetPageData& d = DeviceSetData();
    PageSet& s = ThePageSet();
    d.record.sti = s.sti;
    d.record.regHelper = s.regHelper;
    // On refusal the user has already been told, and the controls stay as the constructor left
    // them.
    if (!PreparePageDevice(&d.record, kPageDeviceSet, window_)) return;
    // Emptied ahead of the online test, so that an offline device leaves zeros here and not the
    // data of an earlier sheet.
    std::memset(d.inquiry, 0, sizeof d.inquiry);
    std::memset(d.vendorPage, 0, sizeof d.vendorPage);
    // The sheet may have been bound while the device was still online. A failure now warns the
    // user and marks the whole sheet as unavailable for the steps that follow.
    if (CheckDeviceOnline(&d.record, window_)) ReadDeviceIdentity();
    else s.deviceState = 2;
    ComputeModelFlags();
    SetLabelsAndLayout();
    // The captions above are set even for an unavailable device, so the page looks right for its
    // type; reading settings would need the device and is skipped.
    if (s.deviceState != 0) return;
    ReadDeviceSettings();
    DecodeCounters();
    ShowCounters();
    if (TheBuild32().earlyDeviceSet) InitOffsetControls();
    InitLampTimerControls();
    // Comes after the controls are filled, because filling them can itself raise the changed mark.
    SetPageChanged(0);
    d.inkPostResetPending = d.inkPreResetPending = 0;
    EnableByType();
}

// Only alters the shared data and the edit; the device keeps its counts until Apply.
void DeviceSetPage32::Clear(int button) {
    DeviceSetPageData& d = DeviceSetData();
    const WORD t = PageType32();
    int32_t* counter = nullptr;
    int edit = 0;
    int32_t value = 0;
    switch (button) {
    case 3009:
        if (TheBuild32().earlyDeviceSet) {
            // The earlier page clears count A and count C together.
            auto* e = Ctl32<QLineEdit>(widget_.get(), 1029);
            // Tests the number in the edit, not the stored counts. Nothing is marked when it
            // already reads 0.
            if (e->text().toInt() == 0) return;
            d.countA = d.countC = 0;
            SetNumber(1029, 0);
            SetPageChanged(1);
            return;
        }
        // Has to pick the same count that ShowCounters put into edit 1029; for type 16 that is
        // count D, for type 8 count C.
        counter = (t == 8 || d.quarnFlag || t == 13 || t == 14) ? &d.countC : (t == 15 || t == 16) ? &d.countD : &d.countA;
        edit = 1029;
        break;
    case 3010: counter = &d.countB, edit = 3018; break;
    case 3014: counter = &d.countE, edit = 3027; break;
    case 3015: counter = &d.countC, edit = 3030; break;
    // Ink goes back to 100 instead of 0, and the pending flag is raised with it. Apply lowers the
    // flag after a successful write.
    case 3012: counter = &d.inkPost, edit = 3024, value = 100, d.inkPostResetPending = 1; break;
    case 3013: counter = &d.inkPre, edit = 3029, value = 100, d.inkPreResetPending = 1; break;
    default: return;
    }
    // A count that already has its target value leaves the page unmarked.
    if (*counter == value) return;
    *counter = value;
    SetNumber(edit, value);
    SetPageChanged(1);
}

// Returns 1 when the input can be written. Otherwise it puts the focus on the first offending
// control and returns 0. It also stores what it reads, so Apply must call it before writing
// anything.
int DeviceSetPage32::FocusFirstInvalidField() {
    QWidget* w = widget_.get();
    DeviceSetPageData& d = DeviceSetData();
    const WORD t = PageType32();
    auto* ablation = Ctl32<QLineEdit>(w, 1029);
    if (ablation->text().isEmpty()) {
        ablation->setFocus();
        return 0;
    }
    // The edit's number is the count A of the page.
    d.countA = ablation->text().toInt();
    if (TheBuild32().earlyDeviceSet && t != 8) {
        if (ValidateOffsetValues()) {
            Ctl32<QComboBox>(w, 3002)->setFocus();
            return 0;
        }
    }
    // These types have no lamp time to enter on this page, so the seconds are not examined and the
    // stored lamp time stays as it is.
    if (t == 8 || (t >= 13 && t <= 16)) return 1;
    bool ok = false;
    const unsigned seconds = Ctl32<QLineEdit>(w, 1032)->text().toUInt(&ok);
    // toUInt fails on empty, negative or non-numeric text. Of the numbers, 1 and 255 pass while 0
    // and 256 are refused.
    if (!ok || seconds < 1 || seconds > 255) {
        Ctl32<QLineEdit>(w, 1032)->setFocus();
        return 0;
    }
    d.lampTime = static_cast<WORD>(seconds);
    return 1;
}

// Writes in stages and stops at the first failure without undoing the earlier ones: the lamp or
// power mode page, the registry values, then the device settings. Returns 1 only when all have
// succeeded. Failures after validation call RemarkLater, so the user can try again.
int DeviceSetPage32::Apply() {
    DeviceSetPageData& d = DeviceSetData();
    if (!d.changed || !FocusFirstInvalidField()) return 0;
    // Cancelling counts as not applied: the edits stay and the page is marked as changed again.
    if (plat::MessageBoxA(window_, ModuleString(1401), ModuleString(1402), plat::MB_OKCANCEL | plat::MB_ICONWARNING) !=
        plat::IDOK)
        return RemarkLater(), 0;
    plat::STI_DEVICE_STATUS status{};
    status.dwSize = 24;
    status.StatusMask = plat::STI_DEVSTATUS_ONLINE_STATE;
    // Asked again because the device may have gone offline since Start, and before the first write
    // so that nothing is half done in that case.
    if (!shellext::GetStiDeviceStatus(d.record.sti, &status) || !(status.dwOnlineState & 1)) {
        ShowDeviceUnavailableMessage(window_);
        return RemarkLater(), 0;
    }
    const WORD t = PageType32();
    // Types 14 to 16 send the slider's minutes, the rest the lamp seconds. Seconds accepted by
    // FocusFirstInvalidField are at most 255 and so fit the BYTE.
    const int mode = (t >= 14 && t <= 16) ? WritePowerSaveModePage(&d.record, d.powerMinutes)
                                          : WriteModePage3D(&d.record, static_cast<BYTE>(d.lampTime));
    // A failed write leaves the page changed: the sheet keeps Apply available.
    if (!mode) return RemarkLater(), 0;
    SaveDeviceRegistryValues(DeviceLocalName());
    // The confirmation box and the first write take time in which the driver may have claimed the
    // scanner, so this is asked just before the settings are written.
    if (shellext::IsScannerHeldByDriver()) {
        ShowDeviceUnavailableMessage(window_);
        return RemarkLater(), 0;
    }
    if (!ApplyDeviceSettings()) return RemarkLater(), 0;
    SetPageChanged(0);
    ReadDeviceSettings();
    // Lowered only here, after every write has succeeded. A failed Apply keeps them raised, so the
    // next attempt still includes the ink reset.
    d.inkPostResetPending = d.inkPreResetPending = 0;
    return 1;
}

// The type is tested again for each button, and a combination without a dialog does nothing. Type
// 8 gets the magnification dialog from 4017, types 13 to 16 the offset dialog.
void DeviceSetPage32::OpenDialog(int button) {
    const WORD t = PageType32();
    if (button == 3019 && t == 8) ShowPowerModeDialog32(window_);
    if (button == 3008 && (t == 8 || t == 13 || t == 14)) ShowMagnificationDialog32(window_);
    if (button != 4017) return;
    if (t == 8) ShowMagnificationDialog32(window_);
    else if (t >= 13 && t <= 16) ShowOffsetDialog32(window_);
}

// Room for a single page: creating another deletes the one before, together with its widgets.
std::unique_ptr<DeviceSetPage32>& TheDeviceSetPage32() {
    static std::unique_ptr<DeviceSetPage32> page;
    return page;
}

}  // namespace

INT_PTR DeviceSetPageProc32(plat::HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // A window without a Qt widget has nothing to embed the page in, so it gets the bare protocol,
    // including the device check and the release.
    if (!plat::WidgetOfWindow(window)) return PageProtocol32(kPageDeviceSet, window, message);
    auto& page = TheDeviceSetPage32();
    switch (message) {
    case WM_INITDIALOG:
        page = std::make_unique<DeviceSetPage32>(window);
        shellext::EmbedPageWidget(window, page->Widget());
        // Called after the page is embedded, since it may show warnings that belong to this window
        // and sends the sheet its changed state.
        page->Start();
        return 1;
    case plat::WM_NOTIFY:
    case plat::WM_TIMER:
        return shellext::ForwardApplyAndTimers(page.get(), message, wParam, lParam);
    case WM_DESTROY:
        // The page goes first, so that its controls and their handlers are gone before the device
        // context is deleted. This case returns without calling PageProtocol32, whose callback
        // would release the device as well.
        page.reset();
        ReleaseStiDevice();
        return 0;
    default:
        return PageProtocol32(kPageDeviceSet, window, message);
    }
}

}  // namespace shellext32
