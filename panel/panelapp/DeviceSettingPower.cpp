// The Device Setting page's power-off timer.
#include "panel/panelapp/DeviceSettingPage.h"

#include "panel/panelapp/DevSetCtrl.h"
#include "panel/panelapp/DevSetImage.h"
#include "panel/panelapp/DeviceIdentity.h"
#include "panel/panelapp/DeviceInterfaces.h"
#include "panel/panelapp/MainFrame.h"

#include "panel/devaccess/DevAccess.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>

#include <cctype>
#include <cstring>

namespace {

ICurrentDeviceInfo* PowCurrent() {
    IDeviceCollection* c = PanelDeviceCollection();
    ICurrentDeviceInfo* d = c ? c->GetCurrent() : nullptr;
    return d && d->HasDevice() ? d : nullptr;
}

// The image offset of the power-off byte, or -1.
int PowOffset() {
    const int at = GetModelTableValue(2);
    return at >= 0 && at < kDevSetImageSize ? at : -1;
}

bool PowTimerOption() { return TheIniInfo().m_powerOffTimer == 1; }

}  // namespace

void CPelandraInfo::BuildPowerOffControls(QGridLayout* grid, int row) {
    auto* group = new QGroupBox(this);
    group->setObjectName("1088");
    auto* box = new QHBoxLayout(group);
    m_powerOffCheck = new QCheckBox("Power off after a certain period of time", group);
    m_powerOffCheck->setObjectName("1108");
    m_powerOffPeriod = new QComboBox(group);
    m_powerOffPeriod->setObjectName("1109");
    box->addWidget(m_powerOffCheck);
    box->addWidget(m_powerOffPeriod);
    grid->addWidget(group, row, 0, 1, 4);
    m_powerOffGroup = group;
    group->hide();
    m_powerOffPeriod->hide();
    connect(m_powerOffCheck, &QCheckBox::clicked, this, [this] { OnPowerOffCheck(); });
    connect(m_powerOffPeriod, &QComboBox::activated, this, [this](int i) { OnPowerOffPeriod(i); });
}

bool CPelandraInfo::IsPowerOffFirmware() {
    const RztDeviceGroup g;
    if (g.IsEntryGroup() || g.IsXantuGroup() || g.IsVemor() || g.IsDulvaZGroup() || g.IsRtosGeneration() ||
        g.IsKemlo() || g.IsGalet())
        return true;
    const char* minimum = g.IsJorvaGroup() ? "0C00" : g.IsDulvaDjGroup() ? "0B00" : g.IsHesko() ? "0M00" : nullptr;
    ICurrentDeviceInfo* d = PowCurrent();
    if (!minimum || !d) return false;
    char version[16] = {};
    const uint16_t h = d->GetScannerHandle();
    const bool ok = rztwc_StartDeviceExclusive(h) && rztwc_GetFirmVersion(h, version, sizeof version);
    rztwc_EndDeviceExclusive(h);
    if (!ok) return false;
    char first[5] = {version[0], static_cast<char>(std::toupper(static_cast<unsigned char>(version[1]))), version[2],
                     version[3], 0};
    return std::strcmp(minimum, first) <= 0;
}

bool CPelandraInfo::IsPowerOffSupported() {
    if (m_powerOffKnown) return m_powerOffKnown == 1;
    const RztDeviceGroup g;
    bool supported = false;
    ICurrentDeviceInfo* d = PowCurrent();
    if (g.IsPersonalScannerD() || g.IsPersonalScannerA() || g.IsZimra() || g.IsPersonalScannerB()) {
        supported = true;
    } else if (d && d->IsBehindKqv() && (DevSetImage::Data()[24] & 0x80)) {
        supported = true;
    } else if (d && IsPowerOffFirmware()) {
        uint8_t vpd[142] = {};
        const uint16_t h = d->GetScannerHandle();
        const bool ok = rztwc_StartDeviceExclusive(h) && rztwc_InquiryVPD(h, vpd, sizeof vpd);
        rztwc_EndDeviceExclusive(h);
        supported = ok && (g.IsKemlo() ? (vpd[94] & 0x10) != 0 : (vpd[118] & 0x80) != 0);
    }
    m_powerOffKnown = supported ? 1 : 2;
    return supported;
}

void CPelandraInfo::FillPowerOff() {
    if (GetModelTableValue2(0) == 0 || !IsPowerOffSupported()) return;
    if (PowTimerOption()) {
        m_powerOffPeriod->clear();
        m_powerOffPeriod->addItems({"1 Hour", "2 Hours", "4 Hours", "8 Hours"});
        m_powerOffPeriod->setCurrentIndex(2);
        m_powerOffPeriod->show();
    }
    m_powerOffGroup->show();
    const int at = PowOffset();
    m_powerOffByte = at < 0 ? 0 : DevSetImage::Data()[at];
    const bool off = (m_powerOffByte & 0x80) != 0;
    m_powerOffCheck->setChecked(!off);
    m_powerOffPeriod->setEnabled(!off);
    if (PowTimerOption()) {
        const int period = m_powerOffByte & 0x7F;
        m_powerOffPeriod->setCurrentIndex(period == 4 ? 0 : period == 8 ? 1 : period == 32 ? 3 : 2);
    }
    if (ThePanelFrame() && ThePanelFrame()->IsViewOnly()) {
        m_powerOffCheck->setEnabled(false);
        m_powerOffPeriod->setEnabled(false);
    }
}

void CPelandraInfo::OnPowerOffCheck() {
    if (m_powerOffCheck->isChecked()) {
        m_powerOffByte &= 0x7F;
        m_powerOffPeriod->setEnabled(true);
    } else {
        m_powerOffByte |= 0x80;
        m_powerOffPeriod->setEnabled(false);
    }
    TheDevSetCtrl().SetModified(1);
}

void CPelandraInfo::OnPowerOffPeriod(int entry) {
    static constexpr uint8_t kQuarterHours[4] = {4, 8, 16, 32};
    if (entry < 0 || entry > 3) return;
    m_powerOffByte = kQuarterHours[entry];
    TheDevSetCtrl().SetModified(1);
}

void CPelandraInfo::StorePowerOff() {
    if (GetModelTableValue2(0) == 0 || !IsPowerOffSupported()) return;
    const int at = PowOffset();
    if (at < 0 || DevSetImage::Data()[at] == m_powerOffByte) return;
    DevSetImage::Data()[at] = m_powerOffByte;
    TheDevSetCtrl().MarkModified();
}
