#include "panel/shellext/DeviceSetPage.h"

#include "panel/shellext/CustomControls.h"
#include "panel/shellext/DeviceSettings.h"
#include "panel/shellext/PageSet.h"
#include "panel/shellext/ScannerCommands.h"
#include "panel/shellext/StiDeviceContext.h"
#include "platform/base/Text.h"
#include "platform/sti/Sti.h"
#include "platform/ui/MessageBox.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QWidget>

#include <initializer_list>

namespace shellext {
namespace {

template <class T>
T* Control(QWidget* w, int id) {
    return w->findChild<T*>(QString::number(id));
}

DeviceType Type() { return ThePageSet().deviceType; }
bool TypeIn(std::initializer_list<DeviceType> types) {
    for (DeviceType t : types)
        if (t == Type()) return true;
    return false;
}
bool PowerSavingType() { return TypeIn({14, 15, 16, 19, 20}); }

}  // namespace

DeviceSetPage::DeviceSetPage() : widget_(new QWidget()), lamp_(new CSpinEdit()) {
    QWidget* w = widget_.get();
    w->setObjectName("1027");
    w->setWindowTitle("Device Set");
    auto* grid = new QGridLayout(w);
    int row = 0;
    auto edit = [&](int id, const char* label) {
        auto* l = new QLabel(label, w);
        auto* e = new QLineEdit(w);
        e->setObjectName(QString::number(id));
        grid->addWidget(l, row, 0);
        grid->addWidget(e, row, 1);
        return e;
    };
    auto button = [&](int id, const char* text) {
        auto* b = new QPushButton(text, w);
        b->setObjectName(QString::number(id));
        grid->addWidget(b, row, 2);
        return b;
    };
    edit(1028, "Total :");
    ++row;
    edit(3020, "Flatbed :");
    ++row;
    edit(1029, "Ablation :");
    QObject::connect(button(3009, "&Clear"), &QPushButton::clicked, [this] { Clear(3009); });
    ++row;
    edit(3018, "Pick Roller :");
    QObject::connect(button(3010, "Cl&ear"), &QPushButton::clicked, [this] { Clear(3010); });
    ++row;
    edit(3024, "Remaining Ink:");
    QObject::connect(button(3012, "Cle&ar"), &QPushButton::clicked, [this] { Clear(3012); });
    ++row;
    edit(1032, "&Fluorescent time:");
    auto* spin = new QWidget(w);
    spin->setObjectName("3004");
    spin->setFixedSize(16, 22);
    grid->addWidget(spin, row, 2);
    ++row;
    auto* slider = new QSlider(Qt::Horizontal, w);
    slider->setObjectName("202");
    slider->setRange(3, 11);
    grid->addWidget(slider, row, 1);
    auto* minutes = new QLabel(w);
    minutes->setObjectName("3025");
    grid->addWidget(minutes, row, 2);
    QObject::connect(slider, &QSlider::valueChanged, [this, minutes](int v) {
        DeviceSetData().powerMinutes = v * 5;
        minutes->setText(QString::number(v * 5));
        SetPageChanged(1);
    });
    lamp_->SetNotify([this](int) { SetPageChanged(1); });
}

DeviceSetPage::~DeviceSetPage() = default;

bool DeviceSetPage::Changed() const { return DeviceSetData().changed != 0; }

void DeviceSetPage::SetPageChanged(int flag) { DeviceSetData().changed = flag; }

void DeviceSetPage::SetNumber(int id, unsigned long value) {
    if (auto* e = Control<QLineEdit>(widget_.get(), id)) e->setText(QString::number(value));
}


std::string DeviceSetPage::DeviceName() const {
    plat::STI_DEVICE_INFORMATIONW* info = nullptr;
    if (!GetStiDeviceInfo(ThePageSet().sti, &info) || !info || !info->pszLocalName) return {};
    std::u16string n(info->pszLocalName);
    if (n.size() > 64) n.resize(64);
    return plat::Utf16ToUtf8(n);
}

bool DeviceSetPage::Start() {
    PageRecord& r = PageRecordOf(kPageDeviceSet);
    const plat::HWND owner = plat::OwnerHandleOfWidget(widget_.get());
    r.window = owner;
    if (!PreparePageDevice(&r, kPageDeviceSet, owner)) return false;
    DeviceSetPageData& d = DeviceSetData();
    if (!CheckDeviceOnline(&r, owner)) {
        ThePageSet().deviceState = 2;
        return false;
    }
    SendDiagnosticInquiry(&r, 0, 0, 96, d.inquiry);
    SendDiagnosticInquiry(&r, 1, 0xF0, 100, d.vpd);
    plat::STI_DEVICE_INFORMATIONW* info = nullptr;
    GetStiDeviceInfo(r.sti, &info);
    ComputeModelFlags(info && info->pszDeviceDescription ? plat::Utf16ToUtf8(info->pszDeviceDescription) : "");
    ReadDeviceSettings(&r);
    DecodeCounters();
    Show();
    // Lamp timer or power saving.
    QWidget* w = widget_.get();
    const bool power = PowerSavingType();
    Control<QLineEdit>(w, 1032)->setVisible(!power);
    Control<QSlider>(w, 202)->setVisible(power);
    if (power) {
        WORD v = 0;
        const int ok = ReadPowerSaveModePage(&r, &v);
        bool invalid = !ok;
        if (!(v & 0x80)) v = 3;
        v &= 0x7F;
        if (v < 3) v = 3;
        if (v > 11) {
            v = 0;
            invalid = true;
        }
        d.powerMinutes = v * 5;
        Control<QLabel>(w, 3025)->setText(QString::number(v * 5));
        Control<QSlider>(w, 202)->blockSignals(true);
        Control<QSlider>(w, 202)->setValue(v);
        Control<QSlider>(w, 202)->blockSignals(false);
        Control<QSlider>(w, 202)->setEnabled(!invalid);
    } else if (Type() != 8) {
        d.lampSeconds = StoredLampSeconds(DeviceName());
        lamp_->Attach(w, 1032, d.lampSeconds, 255, 1, 1, 3004);
    }
    SetPageChanged(0);
    d.inkCleared = 0;
    const int admin = ThePageSet().adminFlag;
    const bool clearable = TypeIn({8, 13, 14, 15, 16, 19, 20}) ? admin : (TypeIn({6, 9}) && admin && d.quarnFlag);
    Control<QPushButton>(w, 3009)->setEnabled(clearable);
    Control<QPushButton>(w, 3010)->setEnabled(clearable);
    const bool ink = TypeIn({13, 14, 15, 16, 19, 20}) && HasImprinter();
    Control<QPushButton>(w, 3012)->setEnabled(ink);
    Control<QLineEdit>(w, 3024)->setEnabled(ink);
    return true;
}

void DeviceSetPage::Show() {
    const DeviceSetPageData& d = DeviceSetData();
    SetNumber(1028, d.feederTotal);
    if (FlatbedFlag) SetNumber(3020, d.flatbedTotal);
    if (Type() == 8 || d.quarnFlag || TypeIn({13, 14, 16, 19, 20})) {
        SetNumber(1029, d.secondPad);
        SetNumber(3018, d.pickRoller);
        SetNumber(3024, static_cast<unsigned long>(d.remainingInk));
    } else if (Type() == 15) {
        SetNumber(1029, d.brakeRoller);
        SetNumber(3018, d.pickRoller);
        SetNumber(3024, static_cast<unsigned long>(d.remainingInk));
    } else if (Type() == 17) {
        Control<QLineEdit>(widget_.get(), 1028)->clear();
        SetNumber(3020, d.flatbedTotal);
    } else {
        SetNumber(1029, d.padCounter);
    }
}

void DeviceSetPage::Clear(int button) {
    DeviceSetPageData& d = DeviceSetData();
    if (button == 3009) {
        DWORD* c = (Type() == 8 || d.quarnFlag || TypeIn({13, 14, 16, 19, 20})) ? &d.secondPad
                   : Type() == 15                                                 ? &d.brakeRoller
                                                                                  : &d.padCounter;
        if (*c == 0) return;
        *c = 0;
        SetNumber(1029, 0);
    } else if (button == 3010) {
        if (d.pickRoller == 0) return;
        d.pickRoller = 0;
        SetNumber(3018, 0);
    } else {
        if (d.remainingInk == 100) return;
        d.remainingInk = 100;
        SetNumber(3024, 100);
        d.inkCleared = 1;
    }
    SetPageChanged(1);
}

int DeviceSetPage::FocusFirstInvalidField() {
    QWidget* w = widget_.get();
    DeviceSetPageData& d = DeviceSetData();
    int bad = 0;
    const QString ablation = Control<QLineEdit>(w, 1029)->text().left(9);
    if (ablation.isEmpty()) {
        bad = 1029;
    } else {
        d.padCounter = ablation.toUInt();
    }
    if (!bad && !TypeIn({8, 13, 14, 15, 16, 19, 20})) {
        bool ok = false;
        const unsigned v = Control<QLineEdit>(w, 1032)->text().toUInt(&ok);
        if (!ok || v < 1 || v > 255) bad = 1032;
        else d.lampSeconds = static_cast<WORD>(v);
    }
    if (!bad) return 1;
    Control<QLineEdit>(w, bad)->setFocus();
    return 0;
}

int DeviceSetPage::Apply() {
    DeviceSetPageData& d = DeviceSetData();
    PageRecord& r = PageRecordOf(kPageDeviceSet);
    const plat::HWND owner = plat::OwnerHandleOfWidget(widget_.get());
    if (!d.changed || !FocusFirstInvalidField()) return 0;
    // Whatever stops the write before the device is touched leaves the page
    // changed, so that Apply stays available.
    if (plat::MessageBoxA(owner, ModuleString(1401), ModuleString(1402),
                          plat::MB_OKCANCEL | plat::MB_ICONWARNING) != plat::IDOK)
        return SetPageChanged(1), 0;
    plat::STI_DEVICE_STATUS status{};
    status.dwSize = 24;
    status.StatusMask = plat::STI_DEVSTATUS_ONLINE_STATE;
    if (!GetStiDeviceStatus(r.sti, &status) || !(status.dwOnlineState & 1)) {
        plat::MessageBoxA(owner, ModuleString(1405), ModuleString(1402), plat::MB_OK | plat::MB_ICONWARNING);
        return SetPageChanged(1), 0;
    }
    const int mode = PowerSavingType() ? WritePowerSaveModePage(&r, static_cast<WORD>(d.powerMinutes))
                                       : WriteModePage3D(&r, static_cast<BYTE>(d.lampSeconds));
    if (!mode) return 0;
    SaveDeviceRegistryValues(DeviceName());
    if (IsScannerHeldByDriver()) {
        plat::MessageBoxA(owner, ModuleString(1405), ModuleString(1402), plat::MB_OK | plat::MB_ICONWARNING);
        return SetPageChanged(1), 0;
    }
    if (!ApplyDeviceSettings(&r)) return 0;
    SetPageChanged(0);
    ReadDeviceSettings(&r);
    d.inkCleared = 0;
    return 1;
}

void DeviceSetPage::End() { ReleaseStiDevice(); }

}  // namespace shellext
