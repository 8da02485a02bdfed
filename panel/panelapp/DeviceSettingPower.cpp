// The Device Setting page's power-off timer and power saving.
#include "panel/panelapp/DeviceSettingPage.h"

#include "panel/panelapp/DevSetCtrl.h"
#include "panel/panelapp/DevSetImage.h"
#include "panel/panelapp/DeviceIdentity.h"
#include "panel/panelapp/DeviceInterfaces.h"
#include "panel/panelapp/MainFrame.h"
#include "panel/panelapp/ModelNames.h"
#include "panel/panelapp/PanelApp.h"

#include "panel/devaccess/DevAccess.h"

#include "platform/aspi/Aspi.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>

#include <cctype>
#include <cstring>
#include <initializer_list>

namespace {

// Gives the current scanner, or null when there is no collection, no current entry or an entry
// without a device. Callers test this one result before they ask for a handle.
ICurrentDeviceInfo* PowCurrent() {
    IDeviceCollection* c = PanelDeviceCollection();
    ICurrentDeviceInfo* d = c ? c->GetCurrent() : nullptr;
    return d && d->HasDevice() ? d : nullptr;
}

// The image offset of the power-off byte, or -1.
int PowOffset() {
    // The table value is checked against the image size here, so callers can index the image with
    // any result that is not negative.
    const int at = GetModelTableValue(2);
    return at >= 0 && at < kDevSetImageSize ? at : -1;
}

bool PowTimerOption() { return TheIniInfo().m_powerOffTimer == 1; }

}  // namespace

// Creates the power-off group hidden; FillPowerOff shows it once the model is known to support the
// timer. The object names are the numeric control ids.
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
    // clicked and activated fire on user action only, not on setChecked or setCurrentIndex.
    // FillPowerOff can therefore load the controls without running the handlers that mark the
    // settings as modified.
    connect(m_powerOffCheck, &QCheckBox::clicked, this, [this] { OnPowerOffCheck(); });
    connect(m_powerOffPeriod, &QComboBox::activated, this, [this](int i) { OnPowerOffPeriod(i); });
}

// Tells whether the firmware can have the timer at all. The first groups need no version check;
// three others need a minimum version, read from the scanner under exclusive access. Any other
// model, a missing device or a failed read gives false.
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
    // Only the first four characters count, with the second made upper case so that a lower-case
    // letter in the version compares equal to the minimum's. The buffer starts zeroed, so a short
    // version string still ends properly.
    char first[5] = {version[0], static_cast<char>(std::toupper(static_cast<unsigned char>(version[1]))), version[2],
                     version[3], 0};
    // Plain string order decides: against the minimum "0C00", "0c10" becomes "0C10" and passes,
    // while "0B90" fails.
    return std::strcmp(minimum, first) <= 0;
}

// Works out support once and keeps the answer, yes or no, in m_powerOffKnown, so FillPowerOff and
// StorePowerOff can both call it without asking the scanner again. The tests run from cheap to
// costly: model group, then a bit in the settings image, then firmware version and an inquiry.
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
        // The capability bit sits in a different VPD byte for the Kemlo model. A failed inquiry
        // counts as not supported.
        supported = ok && (g.IsKemlo() ? (vpd[94] & 0x10) != 0 : (vpd[118] & 0x80) != 0);
    }
    m_powerOffKnown = supported ? 1 : 2;
    return supported;
}

// Loads the power-off controls from the settings image. Bit 7 of the byte means the timer is off,
// and the low seven bits hold the period in quarter hours. The model table is tested first, so a
// model without the feature never causes a scanner query.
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
    // Without an offset in the image the byte counts as 0, which shows the timer as switched on.
    m_powerOffByte = at < 0 ? 0 : DevSetImage::Data()[at];
    const bool off = (m_powerOffByte & 0x80) != 0;
    m_powerOffCheck->setChecked(!off);
    m_powerOffPeriod->setEnabled(!off);
    if (PowTimerOption()) {
        const int period = m_powerOffByte & 0x7F;
        // Maps quarter hours to list entries: 4, 8 and 32 give 1, 2 and 8 hours, and any other
        // value falls back to 4 hours. For example 0x88 has bit 7 set and period 8, so "2 Hours"
        // is shown but disabled.
        m_powerOffPeriod->setCurrentIndex(period == 4 ? 0 : period == 8 ? 1 : period == 32 ? 3 : 2);
    }
    // Must come after the enabling above, which would otherwise turn the period list back on in
    // view-only mode.
    if (ThePanelFrame() && ThePanelFrame()->IsViewOnly()) {
        m_powerOffCheck->setEnabled(false);
        m_powerOffPeriod->setEnabled(false);
    }
}

// Changes only bit 7, so the period survives switching off and on again: 0x10 becomes 0x90 and
// then 0x10. The image itself is not touched until StorePowerOff.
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
    // Replaces the whole byte, which also clears the off bit; entry 1, "2 Hours", stores 8.
    m_powerOffByte = kQuarterHours[entry];
    TheDevSetCtrl().SetModified(1);
}

// Copies the edited byte into the settings image, and marks the image modified only when the byte
// really differs. Nothing is sent to the scanner here.
void CPelandraInfo::StorePowerOff() {
    if (GetModelTableValue2(0) == 0 || !IsPowerOffSupported()) return;
    const int at = PowOffset();
    if (at < 0 || DevSetImage::Data()[at] == m_powerOffByte) return;
    DevSetImage::Data()[at] = m_powerOffByte;
    TheDevSetCtrl().MarkModified();
}

// ---- power saving ----

namespace {

bool PowNamed(std::initializer_list<const char*> names) {
    const RztDeviceID id(CurrentProductName().c_str());
    for (const char* n : names)
        if (id.IsModel(n)) return true;
    return false;
}

bool PowDepartmental(const RztDeviceGroup& g) {
    return g.IsEntryGroup() || g.IsTamorGroup() || g.IsJorvaGroup() || g.IsDulvaZGroup() ||
           PowNamed({model::UlmarStem, model::OstivStem, model::NobraStem, model::YorbelStem, model::OlderInkModel1,
                     model::OlderInkModel2, model::Trivo, model::Bexon, model::Xantu, model::Rasko, model::Vemor,
                     model::VemorLower, model::Galet, model::Dulva, model::Corvin, model::Dranel, model::Elvik,
                     model::Lusad, model::Mirun});
}

bool PowVemor() { return PowNamed({model::Vemor, model::VemorLower}); }

// One MODE SENSE or MODE SELECT of page 0x34 through the caller's request.
bool PowModePage(uint16_t handle, bool select, uint8_t* data12) {
    plat::aspi::SRB_ExecSCSICmd srb{};
    srb.SRB_Cmd = plat::aspi::SC_EXEC_SCSI_CMD;
    srb.SRB_Flags = select ? plat::aspi::SRB_DIR_OUT : plat::aspi::SRB_DIR_IN;
    srb.SRB_BufLen = 12;
    srb.SRB_BufPointer = data12;
    srb.SRB_SenseLen = 14;
    srb.SRB_CDBLen = 6;
    // MODE SENSE(6) with block descriptors disabled, so the page starts directly after the 4-byte
    // header. The select command sets the page-format bit and carries the same 12 bytes.
    const uint8_t sense[6] = {0x1A, 0x08, 0x34, 0x00, 0x0C, 0x00};
    const uint8_t selectCdb[6] = {0x15, 0x10, 0x00, 0x00, 0x0C, 0x00};
    std::memcpy(srb.CDBByte, select ? selectCdb : sense, 6);
    const bool held = rztwc_StartDeviceExclusive(handle) != 0;
    if (held) rztwc_SendASPI32Command(handle, &srb);
    rztwc_EndDeviceExclusive(handle);
    return held && srb.SRB_Status == plat::aspi::SS_COMP;
}

// The power-saving byte read from the scanner; 0 on failure.
uint8_t ReadPowerSaving(uint16_t handle) {
    uint8_t data[12] = {};
    // Four header bytes, the page code and the page length come first, which puts the value at
    // index 6. WritePowerSaving fills the same layout.
    return PowModePage(handle, false, data) ? data[6] : 0;
}

}  // namespace

// Encodes the minutes and sends them to the scanner; returns 1 on success and 0 on failure. With
// the option rules, values below 15 go out as plain minutes and others as bit 7 plus units of
// five: 14 gives 0x0E, 30 gives 0x86.
int CPelandraInfo::WritePowerSaving(uint16_t handle, int minutes) {
    uint8_t byte = 0;
    const RztDeviceGroup g;
    if (m_optionRules) {
        byte = minutes < 15 ? static_cast<uint8_t>(minutes) : static_cast<uint8_t>(0x80 | (minutes / 5));
    } else {
        const bool five = g.IsEntryGroup() || g.IsTamorGroup() || g.IsVemor() || g.IsGalet() || g.IsZimraGroup() ||
                          g.IsDulvaZGroup();
        const int lowest = five ? 5 : 15;
        // Without the option rules every value is sent in units of five, so anything below the
        // model's lowest setting is raised first: 0 becomes 5 minutes (0x81) or 15 minutes (0x83).
        if (minutes < lowest) minutes = lowest;
        byte = static_cast<uint8_t>(0x80 | (minutes / 5));
    }
    uint8_t data[12] = {0, 0, 0, 0, 0x34, 6, byte, 0, 0, 0, 0, 0};
    return PowModePage(handle, true, data) ? 1 : 0;
}

// Builds the power-saving row on the first call and reuses it afterwards, then works out the
// current minutes from the scanner or the image, depending on the model. Minutes of 0 mean a value
// outside the model's range, which leaves the slider disabled.
void CPelandraInfo::FillPowerSaving() {
    if (!m_powerSavingGroup) {
        // The cast is unchecked, so the page's layout has to be a QGridLayout by the time this
        // runs.
        auto* grid = static_cast<QGridLayout*>(layout());
        auto* group = new QWidget(this);
        group->setObjectName("1051");
        auto* row = new QHBoxLayout(group);
        auto* caption = new QLabel("Power saving:", group);
        m_powerSlider = new QSlider(Qt::Horizontal, group);
        m_powerSlider->setObjectName("1052");
        m_powerMinutesEdit = new QLineEdit(group);
        m_powerMinutesEdit->setObjectName("1053");
        m_powerMinutesEdit->setReadOnly(true);
        auto* unit = new QLabel("minutes", group);
        unit->setObjectName("1054");
        row->addWidget(caption);
        row->addWidget(m_powerSlider, 1);
        row->addWidget(m_powerMinutesEdit);
        row->addWidget(unit);
        grid->addWidget(group, grid->rowCount(), 0, 1, 4);
        m_powerSavingGroup = group;
        connect(m_powerSlider, &QSlider::valueChanged, this, [this] { OnPowerSavingSliderDraw(); });
    }
    // Hidden before the early returns, so a refill without a device or with an unlisted model does
    // not leave the row of an earlier fill visible.
    m_powerSavingGroup->hide();
    const RztDeviceGroup g;
    ICurrentDeviceInfo* d = PowCurrent();
    if (!d) return;
    const bool shown = PowDepartmental(g) || g.IsKemlo() || g.IsZimraGroup();
    if (!shown) return;
    m_powerSavingGroup->show();
    m_optionRules = TheIniInfo().m_powerSaving != 0;
    const uint8_t* im = DevSetImage::Data();
    const uint16_t h = d->GetScannerHandle();
    auto units = [](uint8_t v) { return v == 0 ? 3 : (v & 0x80) ? (v & 0x7F) : 3; };
    int minutes = 0;
    bool unitCoded = false;
    const bool wide = g.IsEntryGroup() || g.IsTamorGroup() || g.IsDulvaZGroup();
    if (m_optionRules) {
        uint8_t v = ReadPowerSaving(h);
        // A zero, which is also what a failed read returns, is taken as 0x83, that is 3 units or
        // 15 minutes.
        if (v == 0) v = 0x83;
        const int limit = wide ? 47 : 11;
        if (v & 0x80) {
            // The wide models allow up to 47 units (235 minutes), the others 11 units (55
            // minutes). A larger unit count gives 0 minutes.
            unitCoded = (v & 0x7F) <= limit;
            minutes = unitCoded ? (v & 0x7F) * 5 : 0;
        } else {
            minutes = v >= 3 && v <= 60 ? v : 15;
        }
    } else if (g.IsKemlo()) {
        // This model keeps minutes minus one in two bytes, high byte first. A stored 29 gives 30 /
        // 5 = 6 units, so 30 minutes; the result is held between 15 and 55.
        const int w = (im[70] << 8) | im[71];
        const int u = (w + 1) / 5;
        minutes = u < 3 ? 15 : std::min(u, 11) * 5;
    } else {
        int byte = -1;
        int limit = 11;
        if (PowVemor()) byte = 328, limit = 47;
        else if (g.IsGalet() || g.IsZimraGroup() || g.IsDulvaZGroup() || g.IsEntryGroup()) byte = 64, limit = 47;
        else if (g.IsTamorGroup()) byte = 298, limit = 47;
        if (byte >= 0) {
            const uint8_t v = im[byte];
            // A byte without bit 7 counts as 3 units, so a plain 20 reads as 15 minutes, while
            // 0x86 reads as 30. The value 0x80, zero units, is taken as 5 minutes.
            const int u = v < 3 ? 3 : units(v);
            minutes = v == 0x80 ? 5 : u <= limit ? u * 5 : 0;
        } else if (g.IsHesko() || PowNamed({model::OstivStem})) {
            const int u = units(im[64]);
            minutes = u < 3 ? 15 : std::min(u, 11) * 5;
        } else {
            // Devices behind the Kqv take the value from the image; the others are asked directly,
            // and a failed read ends up as 15 minutes.
            const uint8_t v = d->IsBehindKqv() ? im[328] : ReadPowerSaving(h);
            const int u = v == 0 ? 3 : units(v);
            minutes = u < 3 ? 15 : u <= 11 ? u * 5 : 0;
        }
    }
    // Changing the range and the position would otherwise emit valueChanged and run the handler
    // while m_powerMinutes still holds the old value, marking the settings modified.
    const QSignalBlocker block(m_powerSlider);
    if (m_optionRules) {
        // With the option rules, positions 3 to 15 are single minutes and later ones are steps of
        // five. 30 minutes sits at 30 / 5 + 12 = 18, and the top positions 23 and 59 stand for 55
        // and 235 minutes.
        m_powerSlider->setRange(3, wide ? 59 : 23);
        m_powerSlider->setValue(unitCoded || minutes > 15 ? minutes / 5 + 12 : minutes);
    } else {
        const bool fine = PowVemor() || g.IsGalet() || g.IsZimraGroup() || g.IsEntryGroup() || g.IsTamorGroup() ||
                          g.IsDulvaZGroup();
        m_powerSlider->setRange(fine ? 1 : 3, fine ? 47 : 11);
        m_powerSlider->setValue(minutes / 5);
    }
    const bool viewOnly = ThePanelFrame() && ThePanelFrame()->IsViewOnly();
    m_powerSlider->setEnabled(minutes != 0 && !viewOnly);
    // Set before the handler is called, so that a position which converts back to the same minutes
    // is not seen as a user change.
    m_powerMinutes = minutes;
    OnPowerSavingSliderDraw();  // the first paint shows the minutes
    // Comes after the handler, which has just written the minutes of the slider's own position
    // into the field.
    if (minutes == 0) m_powerMinutesEdit->setText("0");
}

// Turns the slider position into minutes, updates the field and marks the settings modified if the
// minutes changed. It also sets m_sliderDrawn, without which PowerSavingOnOK writes nothing.
void CPelandraInfo::OnPowerSavingSliderDraw() {
    if (!m_powerSlider) return;
    const int p = m_powerSlider->value();
    // Inverse of the position formula in FillPowerSaving: under the option rules position 10 is 10
    // minutes and position 18 is 18 * 5 - 60 = 30.
    const int minutes = m_optionRules ? (p >= 3 && p <= 15 ? p : p * 5 - 60) : p * 5;
    if (minutes != m_powerMinutes) TheDevSetCtrl().SetModified(1);
    m_powerMinutes = minutes;
    m_powerMinutesEdit->setText(QString::number(minutes));
    m_sliderDrawn = true;
}

// Writes the minutes into the settings image at the offset the model uses. The image is marked
// modified only if the byte changes.
void CPelandraInfo::StorePowerSaving() {
    const RztDeviceGroup g;
    uint8_t* im = DevSetImage::Data();
    auto put = [im](int at, uint8_t v) {
        if (im[at] == v) return;
        im[at] = v;
        TheDevSetCtrl().MarkModified();
    };
    const uint8_t unitCoded = static_cast<uint8_t>(0x80 | (m_powerMinutes / 5));
    if (m_optionRules) {
        put(64, m_powerMinutes < 15 ? static_cast<uint8_t>(m_powerMinutes) : unitCoded);
    } else if (g.IsEntryGroup() || g.IsZimraGroup() || g.IsDulvaZGroup() || g.IsHesko() ||
               PowNamed({model::UlmarStem, model::OstivStem, model::OlderInkModel1, model::OlderInkModel2,
                         model::NobraStem, model::Galet, model::Dulva, model::Corvin, model::Dranel, model::Elvik,
                         model::Lusad, model::Mirun})) {
        put(64, unitCoded);
    } else if (g.IsRtosGeneration()) {
        put(298, unitCoded);
    } else if (g.IsKemlo()) {
        // Stored as minutes minus one, matching the plus one when FillPowerSaving reads it: 30
        // minutes is kept as 29.
        put(71, static_cast<uint8_t>(m_powerMinutes - 1));
    } else if (g.IsJorvaGroup() ||
               PowNamed({model::Bexon, model::Trivo, model::Xantu, model::Rasko, model::Vemor, model::VemorLower})) {
        put(328, unitCoded);
    }
}

// Decides on OK where the minutes go. Models outside the list, or a slider that was never drawn,
// cause no write.
void CPelandraInfo::PowerSavingOnOK() {
    const RztDeviceGroup g;
    const bool listed = PowDepartmental(g) || g.IsKemlo() || g.IsZimraGroup() || g.IsPersonalScannerC() ||
                        g.IsPersonalScannerE() || g.IsPersonalScannerA() || g.IsPersonalScannerB();
    if (!listed) {
        m_sliderDrawn = false;
        return;
    }
    if (!m_sliderDrawn) return;
    const bool toolRole = ThePanelApp() && ThePanelApp()->m_isToolRole != 0;
    ICurrentDeviceInfo* d = PowCurrent();
    // In the tool role only the image is changed. Otherwise the scanner is written first and the
    // image follows only on success, so a failed command does not leave a new value in the image.
    if (toolRole)
        StorePowerSaving();
    else if (d && WritePowerSaving(d->GetScannerHandle(), m_powerMinutes))
        StorePowerSaving();
}

// Reloads the power controls from the image after a restore. Unlike FillPowerSaving it takes the
// value from the image even for models that are normally asked, because the restored image is now
// the source and the scanner has to follow it.
void CPelandraInfo::RefreshPowerSettings() {
    if (!m_powerSlider) return;  // the page was never filled
    const RztDeviceGroup g;
    const uint8_t* im = DevSetImage::Data();
    // Units of a byte: bit 7 set, its low bits; clear (or 0), 3.
    auto units = [](uint8_t v) { return (v & 0x80) ? (v & 0x7F) : 3; };
    // A negative offset means this model has no power-saving value to refresh. lowest and limit
    // bound the stored units, low and high the slider positions.
    int byte = -1, lowest = 1, limit = 47, low = 1, high = 47;
    // write sends the result to the scanner, optionLine lets the option rules apply to the group,
    // and dj selects the shorter range under those rules.
    bool write = false, optionLine = false, dj = false;
    if (g.IsDulvaZGroup() || g.IsRtosGeneration() || g.IsEntryGroup()) {
        byte = g.IsDulvaZGroup() || g.IsEntryGroup() ? 64 : 298;
        write = optionLine = true;
    } else if (g.IsDulvaDjGroup()) {
        byte = 64, lowest = 3, limit = 11, low = 3, high = 11;
        write = optionLine = dj = true;
    } else if (g.IsXantuGroup() || g.IsJorvaGroup()) {
        byte = 328, lowest = 3, limit = 11, low = 3, high = 11;
        write = true;
    } else if (PowVemor()) {
        byte = 328;
    } else if (g.IsGalet() || g.IsZimraGroup()) {
        byte = 64;
    } else if (g.IsHesko()) {
        byte = 64, lowest = 3, limit = 11, low = 3, high = 11;
    }
    if (byte >= 0) {
        int minutes = 0, position = 0;
        bool sliderOn = true, minutesOn = true;
        if (optionLine && m_optionRules) {
            uint8_t v = im[byte];
            if (v == 0) v = 0x83;
            low = 3, high = dj ? 23 : 59;
            const int limitOption = dj ? 11 : 47;
            if (v & 0x80) {
                const int u = v & 0x7F;
                if (dj && u > limitOption) {
                    minutes = 0, position = 12;
                } else {
                    // Units of five start after the single-minute positions: 0x86 gives 30 minutes
                    // at position 18.
                    minutes = u * 5, position = u + 12;
                }
                // Above the limit only the slider and the minutes go dark.
                if (u > limitOption) sliderOn = minutesOn = false;
            } else {
                minutes = v >= 3 && v <= 60 ? v : 15;
                position = minutes;
            }
        } else {
            int u = units(im[byte]);
            if (u < lowest) u = lowest;
            // More units than the limit give 0 minutes, which disables the controls below. With a
            // limit of 11, 0x8B gives 55 minutes and 0x8C gives 0.
            minutes = u > limit ? 0 : u * 5;
            position = u;
        }
        const bool viewOnly = ThePanelFrame() && ThePanelFrame()->IsViewOnly();
        if (minutes == 0 || viewOnly) {
            sliderOn = minutesOn = false;
            m_powerOffCheck->setEnabled(false);
            m_powerOffPeriod->setEnabled(false);
        }
        const QSignalBlocker block(m_powerSlider);
        m_powerSlider->setRange(low, high);
        m_powerSlider->setValue(position);
        m_powerSlider->setEnabled(sliderOn);
        m_powerMinutesEdit->setEnabled(minutesOn);
        // The blocked signal keeps the slider handler from running, so its results are set by hand
        // here, without marking the settings modified.
        m_powerMinutes = minutes;
        m_powerMinutesEdit->setText(QString::number(minutes));
        m_sliderDrawn = true;  // the slider is painted again with the new position
        ICurrentDeviceInfo* d = PowCurrent();
        if (write && d) WritePowerSaving(d->GetScannerHandle(), minutes);
    }
    // Runs even when the model has no power-saving value, since the power-off byte may have been
    // restored too.
    if (GetModelTableValue2(0) != 0 && IsPowerOffSupported()) FillPowerOff();
}
