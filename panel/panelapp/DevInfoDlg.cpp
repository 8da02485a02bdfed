// The "Device Info" page.
#include "panel/panelapp/DevInfoDlg.h"

#include "panel/panelapp/AppState.h"
#include "panel/panelapp/DeviceIdentity.h"
#include "panel/panelapp/DeviceInterfaces.h"
#include "panel/panelapp/MainFrame.h"
#include "panel/panelapp/ModelNames.h"
#include "panel/panelapp/PanelApp.h"
#include "panel/panelapp/TreeList.h"

#include "panel/devaccess/DevAccess.h"

#include "platform/base/Paths.h"
#include "platform/config/Ini.h"
#include "platform/config/Registry.h"
#include "platform/ui/MessageBox.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QToolTip>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <vector>

int& DeviceErrorFlag();

namespace {

ICurrentDeviceInfo* DiCurrent() {
    IDeviceCollection* c = PanelDeviceCollection();
    ICurrentDeviceInfo* d = c ? c->GetCurrent() : nullptr;
    return d && d->HasDevice() ? d : nullptr;
}

bool DiNamed(std::initializer_list<const char*> names) {
    const RztDeviceID id(CurrentProductName().c_str());
    for (const char* n : names)
        if (id.IsModel(n)) return true;
    return false;
}

uint32_t DiBE32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
uint32_t DiBE16(const uint8_t* p) { return (uint32_t(p[0]) << 8) | p[1]; }
std::string DiText(const uint8_t* p, size_t n) {
    std::string s(reinterpret_cast<const char*>(p), n);
    const size_t nul = s.find('\0');
    if (nul != std::string::npos) s.resize(nul);
    return s;
}
const char* DiYesNo(bool v) { return v ? "Yes" : "No"; }
std::string DiNumber(uint32_t v, const char* unit) { return std::to_string(v) + " " + unit; }

// The model lists of the page (product-name prefixes and family tests).
bool DiDulvaFamily() {
    return DiNamed({model::Dulva, model::Corvin, model::Dranel, model::Elvik, model::Lusad, model::Mirun, model::DulvaZ,
                    model::CorvinZ, model::DranelZ, model::ElvikZ});
}
bool DiL1() {
    const RztDeviceGroup g;
    return g.IsTrivoGroup() || g.IsVemor() || DiNamed({model::Xantu, model::Rasko});
}
bool DiL2() { return RztDeviceGroup().IsJorvaGroup() != 0; }
bool DiL3() {
    const RztDeviceGroup g;
    return g.IsEntryGroup() || g.IsTamorGroup() || g.IsZimraGroup() || g.IsPersonalScannerB() || DiDulvaFamily() ||
           DiNamed({model::PersonalC, model::PersonalD, model::PersonalE, model::PersonalF});
}
bool DiL4() { return DiL3() || DiL1() || DiL2() || DiNamed({model::Galet}); }
bool DiL5() { return DiL4(); }
bool DiL7() {
    const RztDeviceGroup g;
    return g.IsEntryGroup() || g.IsTamorGroup() || g.IsZimraGroup() || DiDulvaFamily();
}
bool DiL9() { return DiL1() || DiL2(); }
bool DiL10() {
    const RztDeviceGroup g;
    return g.IsEntryGroup() || g.IsTamorGroup() || DiDulvaFamily() || DiL1() || DiL2();
}
// "Buffering Capability" in KB: the oldest models with little memory.
bool DiL6() { return DiNamed({model::LegacySeries1, model::LegacySeries2, model::LegacyMain1}); }
// "Yes (IPC4/IPC4d)": the production models with the fourth image board.
bool DiL8() {
    return RztDeviceGroup().IsTrivoGroup() || DiNamed({model::Xantu, model::Rasko, model::Vemor});
}
// Interface kind 2 shown as "SCSI/USB".
bool DiL11() {
    const RztDeviceGroup g;
    return g.IsEntryGroup() || DiDulvaFamily() || DiL1() || DiL2() || DiNamed({model::Galet});
}
// The flatbed model whose vendor page does not report its flatbed unit.
constexpr const char* kDiFlatbedProduct = model::LegacySeries2;
bool DiL12() { return DiL3() || DiL2() || DiNamed({model::Xantu, model::Rasko, model::Vemor, model::Kemlo}); }

// The series form of a serial number: "%06d" below 1000000, else a series
// letter (the alphabet without I, O, Q, S, X and Z) and "%05d".
std::string DiSeries(uint32_t n) {
    char text[16];
    const uint32_t q = n / 100000;
    if (q < 10) {
        std::snprintf(text, sizeof text, "%06u", n);
        return text;
    }
    static constexpr char kLetters[] = "ABCDEFGHJKLMNPRTUVWY";
    if (q > 29) return "";
    std::snprintf(text, sizeof text, "%c%05u", kLetters[q - 10], n % 100000);
    return text;
}

// One row of the device-info model table: what the vendor page of these
// models does not say (or says wrongly).
struct DiModelRow {
    const char* name;
    uint32_t flags;       // bit 0 paper size, bit 2 window size, bit 4 interface kind, bit 8 resolutions
    int16_t paperSize;    // 1 A4/Legal, 2 A3/Double Letter, 3 A6
    uint32_t windowWidth;  // pixels
    uint32_t windowLength;
    int16_t interfaceKind;  // 1 SCSI, 2 SCSI or SCSI/USB, 16 USB
    uint32_t misc;          // the "Miscellaneous" function bits
    uint16_t resolutions[6];  // basic X/Y, maximum X/Y, minimum X/Y
};

constexpr uint32_t kDiPaper = 0x01, kDiWindow = 0x04, kDiInterface = 0x10, kDiResolutions = 0x100;
constexpr uint32_t kDiTypical = kDiPaper | kDiInterface;
// Miscellaneous bits: 0 sleep mode, 1 background switch, 2 multifeed, 3 dropout
// colour, 4 buffered scan, 5 blank page, 6 page end, 7 batch, 8 skew, 10 long
// paper, 11 calibration.
constexpr uint32_t kDiMiscEntry = 0x42D, kDiMiscRtos = 0x57D, kDiMiscProduction = 0x9DF, kDiMiscTrivo = 0x8DD,
                   kDiMiscJorva = 0x04D, kDiMiscZimra = 0x02D, kDiMiscPersonal = 0x021, kDiMiscSmall = 0x001;

constexpr DiModelRow kDiModelRows[] = {
    {model::Jostra, kDiTypical, 1, 0, 0, 16, kDiMiscEntry, {}},
    {model::KelvarF, kDiTypical, 1, 0, 0, 16, kDiMiscEntry, {}},
    {model::Kelvar, kDiTypical, 1, 0, 0, 16, kDiMiscEntry, {}},
    {model::Tamor, kDiTypical, 1, 0, 0, 16, kDiMiscRtos, {}},
    {model::Fendor, kDiTypical, 1, 0, 0, 16, kDiMiscRtos, {}},
    {model::Gastel, kDiTypical, 1, 0, 0, 16, kDiMiscRtos, {}},
    {model::Harvo, kDiTypical, 1, 0, 0, 16, kDiMiscRtos, {}},
    {model::Xantu, kDiTypical, 2, 0, 0, 2, kDiMiscProduction, {}},
    {model::XantuA, kDiTypical, 2, 0, 0, 2, kDiMiscProduction, {}},
    {model::XantuLower, kDiTypical, 2, 0, 0, 2, kDiMiscProduction, {}},
    {model::Rasko, kDiTypical, 2, 0, 0, 2, kDiMiscProduction, {}},
    {model::Vemor, kDiTypical, 2, 0, 0, 2, kDiMiscProduction, {}},
    {model::VemorLower, kDiTypical, 2, 0, 0, 2, kDiMiscProduction, {}},
    {model::VemorA, kDiTypical, 2, 0, 0, 2, kDiMiscProduction, {}},
    {model::Bexon, kDiTypical, 2, 0, 0, 2, kDiMiscTrivo, {}},
    {model::Trivo, kDiTypical, 2, 0, 0, 2, kDiMiscTrivo, {}},
    {model::IlvanLower, kDiTypical, 1, 0, 0, 2, kDiMiscJorva, {}},
    {model::Ilvan, kDiTypical, 1, 0, 0, 2, kDiMiscJorva, {}},
    {model::IlvanA, kDiTypical, 1, 0, 0, 2, kDiMiscJorva, {}},
    {model::Sotek, kDiTypical, 1, 0, 0, 2, kDiMiscJorva, {}},
    {model::JorvaLower, kDiTypical, 1, 0, 0, 2, kDiMiscJorva, {}},
    {model::Jorva, kDiTypical, 1, 0, 0, 2, kDiMiscJorva, {}},
    {model::JorvaA, kDiTypical, 1, 0, 0, 2, kDiMiscJorva, {}},
    {model::Galet, kDiTypical, 1, 0, 0, 16, kDiMiscEntry, {}},
    {model::PirnoA, kDiTypical, 1, 0, 0, 16, kDiMiscZimra, {}},
    {model::Zimra, kDiTypical, 1, 0, 0, 16, kDiMiscZimra, {}},
    {model::DulvaZ, kDiTypical, 1, 0, 0, 2, kDiMiscRtos, {}},
    {model::CorvinZ, kDiTypical, 1, 0, 0, 2, kDiMiscRtos, {}},
    {model::DranelZ, kDiTypical, 1, 0, 0, 2, kDiMiscRtos, {}},
    {model::ElvikZ, kDiTypical, 1, 0, 0, 2, kDiMiscRtos, {}},
    {model::Dulva, kDiTypical, 1, 0, 0, 2, kDiMiscRtos, {}},
    {model::Corvin, kDiTypical, 1, 0, 0, 2, kDiMiscRtos, {}},
    {model::Dranel, kDiTypical, 1, 0, 0, 2, kDiMiscRtos, {}},
    {model::Elvik, kDiTypical, 1, 0, 0, 2, kDiMiscRtos, {}},
    {model::DulvaDj, kDiTypical, 1, 0, 0, 2, kDiMiscRtos, {}},
    {model::CorvinDj, kDiTypical, 1, 0, 0, 2, kDiMiscRtos, {}},
    {model::DranelDj, kDiTypical, 1, 0, 0, 2, kDiMiscRtos, {}},
    {model::ElvikDj, kDiTypical, 1, 0, 0, 2, kDiMiscRtos, {}},
    {model::DranelT, kDiTypical, 1, 0, 0, 2, kDiMiscRtos, {}},
    {model::ElvikT, kDiTypical, 1, 0, 0, 2, kDiMiscRtos, {}},
    {model::Lusad, kDiTypical, 1, 0, 0, 2, kDiMiscRtos, {}},
    {model::Mirun, kDiTypical, 1, 0, 0, 2, kDiMiscRtos, {}},
    {model::LusadDj, kDiTypical, 1, 0, 0, 2, kDiMiscRtos, {}},
    {model::MirunDj, kDiTypical, 1, 0, 0, 2, kDiMiscRtos, {}},
    {model::Hesko, kDiTypical, 3, 0, 0, 16, kDiMiscSmall, {}},
    // Kemlo reports its window in units of 2 pixels at vendor bytes 85-88.
    {model::Kemlo, kDiTypical | kDiWindow, 3, 0, 0, 16, kDiMiscSmall, {}},
    {model::PersonalA, kDiTypical, 1, 0, 0, 16, kDiMiscPersonal, {}},
    {model::PersonalB, kDiTypical, 1, 0, 0, 16, kDiMiscPersonal, {}},
    {model::PersonalC, kDiTypical, 1, 0, 0, 16, kDiMiscPersonal, {}},
    {model::PersonalD, kDiTypical, 1, 0, 0, 16, kDiMiscPersonal, {}},
    {model::PersonalE, kDiTypical, 1, 0, 0, 16, kDiMiscPersonal, {}},
    {model::PersonalF, kDiTypical, 1, 0, 0, 16, kDiMiscPersonal, {}},
    // The oldest SCSI models report a wrong window and resolutions.
    {model::LegacySeries1, kDiTypical | kDiWindow | kDiResolutions, 1, 2592, 4200, 1, 0, {200, 200, 400, 400, 50, 50}},
    {model::LegacySeries2, kDiTypical | kDiWindow | kDiResolutions, 2, 3508, 4961, 1, 0, {300, 300, 600, 600, 75, 75}},
    {model::LegacyMain1, kDiTypical, 1, 0, 0, 2, kDiMiscSmall, {}},
    {model::LegacyMain2, kDiTypical, 1, 0, 0, 2, kDiMiscSmall, {}},
};
// Products not in the list: no table-driven rows.
constexpr DiModelRow kDiUnlistedRow = {nullptr, 0, 0, 0, 0, 0, 0, {}};

// The row of a product name (case-insensitive equality).
const DiModelRow& DiRowOf(const std::string& product) {
    for (const DiModelRow& row : kDiModelRows) {
        const size_t n = std::strlen(row.name);
        if (n != product.size()) continue;
        bool same = true;
        for (size_t i = 0; i < n && same; ++i)
            same = std::tolower(static_cast<unsigned char>(product[i])) ==
                   std::tolower(static_cast<unsigned char>(row.name[i]));
        if (same) return row;
    }
    return kDiUnlistedRow;
}

const char* DiPaperText(int16_t size) {
    switch (size) {
    case 1: return "A4/Legal Size";
    case 2: return "A3/Double Letter Size";
    case 3: return "A6";
    default: return "";
    }
}

}  // namespace

CDevInfoDlg::CDevInfoDlg() : CPanelPage(157, "Device Info"), m_list(std::make_unique<CTreeList>()) {}

CDevInfoDlg::~CDevInfoDlg() = default;

void CDevInfoDlg::BuildControls() {
    auto* layout = new QVBoxLayout(this);
    auto* caption = new QLabel("Device Infomation:", this);
    caption->setObjectName("1096");
    m_listView = new QTreeWidget(this);
    m_listView->setObjectName("1097");
    layout->addWidget(caption);
    layout->addWidget(m_listView, 1);
    m_list->Attach(m_listView);
    // Movements over the rows reach the serial-number tool tip.
    m_listView->viewport()->setMouseTracking(true);
    m_listView->viewport()->installEventFilter(this);
    m_list->AddColumn("Support", 150);
    m_list->AddColumn("Function", 200);
}

void CDevInfoDlg::Add(int group, const std::string& label, const std::string& value) {
    m_list->AddEntry(group, label.c_str(), value.c_str());
    m_rows += label + "=" + value + "\n";
}

std::string CDevInfoDlg::RowText() const { return m_rows; }

bool CDevInfoDlg::OnInitDialog() {
    ICurrentDeviceInfo* d = DiCurrent();
    if (!d) return false;
    auto error = [this](const char* text) {
        const CpanelappApp* app = ThePanelApp();
        const plat::UINT rtl = app && app->m_rightToLeft ? plat::MB_RTLREADING | plat::MB_RIGHT : 0;
        plat::MessageBoxA(plat::OwnerHandleOfWidget(window()), text, AppName(), plat::MB_OK | plat::MB_ICONERROR | rtl);
        DeviceErrorFlag() = 1;
        return false;
    };
    if (rztwc_IsRunningKvrTwain()) {
        return error("Can not get the data because the driver is in operation.\nTerminate the application which uses "
                     "the driver.");
    }
    const uint16_t h = d->GetScannerHandle();
    int length = GetModelTableValue(5);
    if (length <= 0 || length > 512) length = 512;
    const bool ok = rztwc_StartDeviceExclusive(h) && rztwc_Inquiry(h, m_inquiry) &&
                    rztwc_InquiryVPD(h, m_vpd, sizeof m_vpd) &&
                    rztwc_GetEEPROM(h, m_eeprom, static_cast<uint32_t>(length));
    rztwc_EndDeviceExclusive(h);
    if (!ok) return error("Can not get the EEPROM data. \nCheck the connection of the scanner and retry again.");
    m_eepromLength = length;

    // The service dump; the folder is not created and a failure is silent.
    const std::string windows = plat::SystemWindowsFolder();
    if (!windows.empty()) {
        const std::string path = windows + "/twain_32/kvrscan32/DUMP/EEP" + CurrentProductName() + ".bin";
        if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
            std::vector<uint8_t> record(2312, 0);
            const uint64_t now = static_cast<uint64_t>(std::time(nullptr));
            for (int i = 0; i < 8; ++i) record[static_cast<size_t>(i)] = static_cast<uint8_t>(now >> (8 * i));
            for (int i = 0; i < 4; ++i) record[20 + static_cast<size_t>(i)] = static_cast<uint8_t>(length >> (8 * i));
            record[52] = sizeof m_vpd;
            std::memcpy(record.data() + 260, m_eeprom, static_cast<size_t>(length));
            std::memcpy(record.data() + 1284, m_inquiry, sizeof m_inquiry);
            std::memcpy(record.data() + 1540, m_vpd, sizeof m_vpd);
            std::fwrite(record.data(), 1, record.size(), f);
            std::fclose(f);
        }
    }
    Fill();
    return true;
}

void CDevInfoDlg::AddSerialNumber(int group) {
    const uint8_t* e = m_eeprom;
    const uint32_t current = (uint32_t(e[100]) << 16) | (uint32_t(e[101]) << 8) | e[102];
    // The flash-ROM copy of the original number, when the model keeps one.
    uint32_t original = 0;
    uint8_t flash[512] = {};
    bool flashRead = false;
    ICurrentDeviceInfo* d = DiCurrent();
    if (GetModelTableValue2(6) != 0 && d) {
        const uint16_t h = d->GetScannerHandle();
        uint32_t flashLength = 512;
        if (GetModelTableValue2(7) != 0) {
            uint16_t answer = 0;
            flashLength = 0;
            if (rztwc_StartDeviceExclusive(h) && rztwc_GetFLASHROMLength(h, &answer))
                flashLength = DiBE16(reinterpret_cast<const uint8_t*>(&answer));
            rztwc_EndDeviceExclusive(h);
        }
        if (flashLength > 0) {
            flashRead = rztwc_StartDeviceExclusive(h) && rztwc_GetFLASHROM(h, flash, std::min<uint32_t>(flashLength, 512));
            rztwc_EndDeviceExclusive(h);
        }
        if (flashRead) original = (uint32_t(flash[100]) << 16) | (uint32_t(flash[101]) << 8) | flash[102];
    }
    auto prefixAt = [](const uint8_t* memory, int prefix, int letter, std::string& p, char& l) {
        p.clear();
        l = 0;
        if (prefix < 0 || letter < 0 || prefix + 3 > 512 || letter >= 512) return false;
        for (int i = 0; i < 3; ++i) {
            const uint8_t c = memory[prefix + i];
            p += c >= 32 && c <= 126 ? static_cast<char>(c) : '$';
        }
        l = memory[letter] >= 32 && memory[letter] <= 126 ? static_cast<char>(memory[letter]) : '$';
        return memory[prefix] != 0 && memory[letter] != 0;
    };
    const bool withPrefix = GetModelTableValue2(5) != 0;
    std::string curPrefix, orgPrefix;
    char curLetter = 0, orgLetter = 0;
    const bool curSet = withPrefix && prefixAt(e, GetModelTableValue(3), GetModelTableValue(4), curPrefix, curLetter);
    const bool orgSet =
        withPrefix && flashRead && prefixAt(flash, GetModelTableValue(3), GetModelTableValue(4), orgPrefix, orgLetter);
    auto format = [](uint32_t n, bool set, const std::string& prefix, char letter) {
        char text[32];
        if (!set) {
            std::snprintf(text, sizeof text, "%06u", n);
        } else if (n > 2999999) {
            std::snprintf(text, sizeof text, "%s%c%06u", prefix.c_str(), letter, n);
        } else {
            std::snprintf(text, sizeof text, "%s%c%s", prefix.c_str(), letter, DiSeries(n).c_str());
        }
        return std::string(text).substr(0, 16);
    };
    const std::string currentText = format(current, curSet, curPrefix, curLetter);
    const std::string originalText = format(original, orgSet, orgPrefix, orgLetter);
    std::string value;
    if (current != original || (orgSet) || current == 0) {
        if (currentText != originalText && original != 0 && original != 0xFFFFFF)
            value = originalText + " *";
        else if (current != 0)
            value = currentText;
        else
            value = "Not Defined";
    } else {
        value = curSet ? originalText + " *" : format(current, false, "", 0);
    }
    Add(group, "Serial Number", value);
    if (GetModelTableValue2(6) == 0) return;
    char originalLine[48], currentLine[48];
    if (withPrefix && orgSet) {
        const std::string series = DiSeries(original);
        if (original == 0xFFFFFF)
            std::snprintf(originalLine, sizeof originalLine, "Original: %s%c%06X", orgPrefix.c_str(), orgLetter, original);
        else if (series.empty())
            std::snprintf(originalLine, sizeof originalLine, "Original: %s%c%06u", orgPrefix.c_str(), orgLetter, original);
        else
            std::snprintf(originalLine, sizeof originalLine, "Original: %s%c%s", orgPrefix.c_str(), orgLetter,
                          series.c_str());
    } else {
        std::snprintf(originalLine, sizeof originalLine, original == 0xFFFFFF ? "Original: %06X" : "Original: %06u",
                      original);
    }
    if (withPrefix && curSet) {
        const std::string series = DiSeries(current);
        if (series.empty())
            std::snprintf(currentLine, sizeof currentLine, "Current: %s%c%06u", curPrefix.c_str(), curLetter, current);
        else
            std::snprintf(currentLine, sizeof currentLine, "Current: %s%c%s", curPrefix.c_str(), curLetter,
                          series.c_str());
    } else {
        std::snprintf(currentLine, sizeof currentLine, "Current: %06u", current);
    }
    m_toolTipText = std::string(originalLine) + "\n" + currentLine;
    m_toolTipArmed = true;
}

void CDevInfoDlg::RefreshErrorCode() {
    const RztDeviceGroup g;
    if (!m_toolTipArmed || !(g.IsEntryGroup() || g.IsTamorGroup()) || m_errorGroup == 0) return;
    const std::string code = ReadErrorCode();
    // Rebuilt only when the code changed, so the rebuild's own paint ends here.
    if (code.empty() || code == m_errorCode) return;
    m_errorCode = code;
    const size_t shown = m_rows.find("Error Code=");
    if (shown != std::string::npos) m_rows.erase(shown, m_rows.find('\n', shown) + 1 - shown);
    m_list->ClearGroup(m_errorGroup);
    Add(m_errorGroup, "Error Code", code);
    m_list->Rebuild();
}

bool CDevInfoDlg::event(QEvent* e) {
    if (e->type() == QEvent::Paint) RefreshErrorCode();
    return CPanelPage::event(e);
}

bool CDevInfoDlg::eventFilter(QObject* watched, QEvent* e) {
    if (m_toolTipArmed && m_listView && watched == m_listView->viewport() && e->type() == QEvent::MouseMove) {
        auto* move = static_cast<QMouseEvent*>(e);
        const Qt::KeyboardModifiers held = move->modifiers();
        QTreeWidgetItem* item = m_listView->itemAt(move->position().toPoint());
        const QString label = item ? item->text(0) : QString();
        if ((held & Qt::AltModifier) && (held & Qt::ControlModifier) &&
            (label == "Serial Number" || label == "Serial No.")) {
            QToolTip::showText(move->globalPosition().toPoint(), QString::fromStdString(m_toolTipText), m_listView);
            m_toolTipShown = true;
        } else if (m_toolTipShown) {
            QToolTip::hideText();
            m_toolTipShown = false;
        }
    }
    return CPanelPage::eventFilter(watched, e);
}

std::string CDevInfoDlg::ReadErrorCode() {
    ICurrentDeviceInfo* d = DiCurrent();
    if (!d) return "";
    const uint16_t h = d->GetScannerHandle();
    uint8_t vpd[128] = {};
    bool ok = rztwc_StartDeviceExclusive(h) && rztwc_InquiryVPD(h, vpd, sizeof vpd);
    rztwc_EndDeviceExclusive(h);
    if (!ok || !(vpd[120] & 0x08)) return "";
    uint16_t answer = 0;
    ok = rztwc_StartDeviceExclusive(h) && rztwc_GetErrorCodeLength(h, &answer);
    rztwc_EndDeviceExclusive(h);
    const uint32_t count = ok ? DiBE16(reinterpret_cast<const uint8_t*>(&answer)) : 0;
    if (count == 0) return "";
    std::vector<uint8_t> list(count * 16u, 0);
    ok = rztwc_StartDeviceExclusive(h) && rztwc_GetErrorCodeData(h, list.data(), count);
    rztwc_EndDeviceExclusive(h);
    if (!ok || list.size() < 11) return "";
    if (list[9] == 0 && list[10] == 0) return "00";
    return DiText(list.data() + 9, 2);
}

void CDevInfoDlg::Fill() {
    const RztDeviceGroup g;
    const bool kemlo = g.IsKemlo() != 0;
    const uint8_t* v = m_vpd;
    const uint8_t* e = m_eeprom;
    ICurrentDeviceInfo* d = DiCurrent();
    const uint16_t h = d ? d->GetScannerHandle() : 0;
    const DiModelRow& row = DiRowOf(CurrentProductName());

    int group = 0;
    Add(group, "Standard Information", "");
    if (TheIniInfo().m_vendorId == 1) Add(group, "Vendor Identification", DiText(m_inquiry + 8, 8));
    Add(group, "Product Identification", DiText(m_inquiry + 16, 16));
    uint8_t firm[24] = {};
    bool firmRead = false;
    auto readFirm = [&](uint32_t length) {
        firmRead = rztwc_StartDeviceExclusive(h) && rztwc_GetFirmVersion(h, firm, length);
        rztwc_EndDeviceExclusive(h);
    };
    if (DiL1() || DiL2()) {
        const bool long24 = (g.IsVemor() || DiNamed({model::Xantu, model::Rasko})) && DiL1();
        readFirm(long24 ? 24 : 16);
        if (firmRead) {
            Add(group, "Firmware Ver.(SDC)", DiText(firm, 4));
            Add(group, "Firmware Ver.(MDC)", DiText(firm + 4, 4));
            if (DiNamed({model::Xantu, model::Rasko}) && DiL1()) Add(group, "Firmware Ver.(PUC)", DiText(firm + 16, 4));
        }
    } else if (DiL3()) {
        readFirm(16);
        if (firmRead) Add(group, "Product Revision", DiText(firm, 4));
    } else {
        Add(group, "Product Revision", DiText(m_inquiry + 32, 4));
    }
    char date[32];
    if (DiL4()) {
        std::snprintf(date, sizeof date, "%02d/%02d/%02d", e[96], e[97], e[98]);
        Add(group, "Initial Use", e[97] == 0 || e[98] == 0 ? "Not Registered" : date);
    } else if (kemlo) {
        std::snprintf(date, sizeof date, "%02u/%02u/%02u", DiBE16(e + 38), DiBE16(e + 34), DiBE16(e + 36));
        Add(group, "Initial Use", e[35] == 0 || e[37] == 0 ? "Not Registered" : date);
    } else {
        Add(group, "Initial Use", "UNKNOWN");
    }
    if (DiL1() || DiL2()) Add(group, "Scanner Memory", DiNumber(DiBE32(v + 34) >> 20, "MB"));
    if (DiL5()) AddSerialNumber(group);
    else if (kemlo) Add(group, "Serial Number", e[46] == 0 ? "Not Defined" : DiText(e + 46, 10));
    if (g.IsZimraGroup() && !g.IsZimra()) {
        constexpr char kRfidKey[] = "SOFTWARE\\Korvane\\Korvane Scanner RFID\\Parameters";
        const std::string driver = plat::RegReadString(plat::HKEY_LOCAL_MACHINE, kRfidKey, "DriverVersion", "");
        const std::string firmware = plat::RegReadString(plat::HKEY_LOCAL_MACHINE, kRfidKey, "FirmwareVersion", "");
        const bool installed = !driver.empty() && !firmware.empty();
        Add(group, "RFID Driver Ver.", installed ? driver : "Not Installed");
        Add(group, "RFID Firmware Ver.", installed ? firmware : "Not Installed");
    }
    if (GetModelTableValue2(1) != 0) {
        char version[128] = {};
        const std::string windowsFolder = plat::SystemWindowsFolder();
        if (g.IsPersonalScannerSeries() && !windowsFolder.empty()) {
            const std::string idFile = windowsFolder + "/BVDriver/Morrit/Disk1.id";
            plat::GetPrivateProfileString("VERSION", "DriverVer", "", version, sizeof version, idFile.c_str());
        }
        Add(group, "Brevik WIA Driver version", version[0] ? version : "Not Installed");
    }

    if (!g.IsPersonalScannerSeries()) {
        ++group;
        Add(group, "Scanning Area", "");
        const char* resolutions[6] = {"Basic X Resolution", "Basic Y Resolution",   "Maximum X Resolution",
                                      "Maximum Y Resolution", "Minimum X Resolution", "Minimum Y Resolution"};
        const int offsets[6] = {5, 7, 10, 12, 14, 16};
        for (int i = 0; i < 6; ++i) {
            const uint32_t dpi = (row.flags & kDiResolutions) ? row.resolutions[i] : DiBE16(v + offsets[i]);
            Add(group, resolutions[i], DiNumber(dpi, "dpi"));
        }
        uint32_t width = DiBE32(v + 20), length = DiBE32(v + 24);
        if ((row.flags & kDiWindow) && kemlo) {
            width = DiBE16(v + 85) * 2;
            length = DiBE16(v + 87) * 2;
        } else if (row.flags & kDiWindow) {
            width = row.windowWidth;
            length = row.windowLength;
        }
        Add(group, "Window Width", DiNumber(width, "pixel"));
        Add(group, "Window Length", DiNumber(length, "pixel"));
        if (row.flags & kDiPaper) Add(group, "Max Paper Size", DiPaperText(row.paperSize));

        ++group;
        Add(group, "Video Output", "");
        Add(group, "Black and White Support", DiYesNo(kemlo || (v[28] & 0x02)));
        Add(group, "Dither/Halftone Support", DiYesNo(kemlo || (v[28] & 0x04)));
        Add(group, "Gray Scale Support", DiYesNo(kemlo || (v[28] & 0x08)));
        Add(group, "RGB Color Support", DiYesNo(kemlo || (v[28] & 0xE0)));

        ++group;
        Add(group, "Physical Function", "");
        Add(group, "Operator Panel", DiYesNo(kemlo || (v[32] & 0x02)));
        Add(group, "Duplex", DiYesNo(!kemlo && (v[32] & 0x10)));
        Add(group, "Transparency", DiYesNo(!kemlo && (v[32] & 0x20)));
        const bool flatbedModel =
            std::memcmp(m_inquiry + 16, kDiFlatbedProduct, std::strlen(kDiFlatbedProduct)) == 0;
        Add(group, "Flatbed", DiYesNo(kemlo || flatbedModel || (v[32] & 0x40)));
        Add(group, "Automatic Document Feeder", DiYesNo(kemlo || (v[32] & 0x80)));
        if (DiL6())
            Add(group, "Buffering Capability", std::to_string(DiBE32(v + 34) / 1024) + " KB");
        else if (!kemlo && (DiBE32(v + 34) >> 20) != 0)
            Add(group, "Buffering Capability", DiNumber(DiBE32(v + 34) >> 20, "MB"));

        ++group;
        Add(group, "Imaging", "");
        auto steps = [&](const char* label, uint8_t value, bool lut) {
            if (kemlo) value = 255;
            Add(group, label, value ? DiNumber(value, "Steps") : (lut && DiL7() ? "Use LUT" : "No"));
        };
        steps("Brightness Steps", v[82], true);
        steps("Threshold Steps", v[83], false);
        steps("Contrast Steps", v[84], true);
        Add(group, "Number Of Resident Dither", std::to_string(kemlo ? 1 : v[86] >> 4));
        Add(group, "Number Of Registable Dither", std::to_string(kemlo ? 0 : v[86] & 0x0F));
        Add(group, "Number Of Resident Gamma Function", std::to_string(kemlo ? 0 : v[87] >> 4));
        Add(group, "Number Of Registable Gamma Function", std::to_string(kemlo ? 1 : v[87] & 0x0F));
        Add(group, "White Level Follower", DiYesNo(!kemlo && (v[88] & 0x01)));
        Add(group, "Sub Window", DiYesNo(!kemlo && (v[89] & 0x80)));
        Add(group, "Error Diffusion", DiYesNo(!kemlo && (v[89] & 0x40)));

        ++group;
        bool ipc = false;
        for (int i = 31; i >= 16 && m_inquiry[i] >= 'a' && m_inquiry[i] <= 'z'; --i)
            if (m_inquiry[i] == 'i') ipc = true;
        Add(group, "On Board IPC",
            !ipc || kemlo ? "No"
            : DiL8()      ? "Yes (IPC4/IPC4d)"
            : (v[89] & 0x20) ? "Yes (IPC3/IPC3d)"
                             : "Yes (IPC2/IPC2d)");
        const char* imageFunctions[6] = {"Reverse Image Format", "Dynamic Threshold", "Simplified TVQ",
                                         "Outline Extract",      "Image Emphasis",    "Automatic Separation"};
        for (int i = 0; i < 6; ++i) Add(group, imageFunctions[i], DiYesNo(!kemlo && (v[88] & (0x80 >> i))));
        Add(group, "Selective Edge Emphasis", DiYesNo(!kemlo && DiL9()));
        Add(group, "Mirror Image", DiYesNo(!kemlo && (v[88] & 0x02)));

        ++group;
        Add(group, "Compression Function", DiYesNo(!kemlo && v[90] != 0));
        if (!kemlo && v[90] != 0) {
            const char* kinds[7] = {"MH", "MR", "MMR", "JBIG", "JPEG Base Line System", "JPEG Extended System",
                                    "JPEG Independent Function"};
            for (int i = 0; i < 7; ++i) Add(group, kinds[i], DiYesNo(v[90] & (0x80 >> i)));
        }

        auto endorser = [&](const char* heading, uint8_t byte, const char* mechanical, const char* electrical,
                            const char* maximum, const char* firmLabel, const uint8_t* firmText) {
            ++group;
            const bool present = byte > 31;
            Add(group, heading, DiYesNo(present));
            if (!present) return;
            Add(group, mechanical, DiYesNo(byte & 0x80));
            Add(group, "Stamper", DiYesNo(byte & 0x40));
            Add(group, electrical, DiYesNo(byte & 0x20));
            Add(group, maximum, std::to_string(v[92] & 0x0F));
            if (firmLabel && firmRead) Add(group, firmLabel, DiText(firmText, 4));
        };
        if (g.IsVemor()) {
            endorser("Front-Side Imprinter", v[93], "Mechanical imprint", "Electronic imprint", "Maximum imprinters",
                     "Imprinter Firmware Ver.", firm + 12);
            endorser("Back-Side Imprinter", v[92], "Mechanical imprint", "Electronic imprint", "Maximum imprinters",
                     "Imprinter Firmware Ver.", firm + 8);
        } else if (!kemlo) {
            const bool xr = DiNamed({model::Xantu, model::Rasko});
            endorser(xr ? "Endorser(post)" : "Endorser", v[92], "Mechanical Endorser", "Electrical Endorser",
                     "Maximum Endorser Identifiers", DiL10() ? "Endorser Firmware Ver." : nullptr, firm + 8);
            if (xr)
                endorser("Endorser(pre)", v[93], "Mechanical Endorser", "Electrical Endorser",
                         "Maximum Endorser Identifiers", "Endorser Firmware Ver.", firm + 12);
        }

        ++group;
        Add(group, "Miscellaneous", "");
        const char* misc[11] = {"Sleep Mode",         "White/Black Back Ground Switch-able", "Multifeed Detection",
                                "Dropout Color",      "Buffered Scan",       "Blank Page Detection",
                                "Page End Detection", "Long Paper Scanning", "Batch Detection",
                                "Skew Detection",     "Calibration"};
        const int bits[11] = {0, 1, 2, 3, 4, 5, 6, 10, 7, 8, 11};
        for (int i = 0; i < 11; ++i) Add(group, misc[i], DiYesNo(row.misc & (1u << bits[i])));
    }

    ++group;
    if (row.flags & kDiInterface) {
        const char* kind = row.interfaceKind == 1    ? "SCSI"
                           : row.interfaceKind == 2  ? (DiL11() ? "SCSI/USB" : "SCSI-I/SCSI-II")
                           : row.interfaceKind == 16 ? "USB"
                                                     : "";
        Add(group, "Interface", kind);
    }
    if (DiL12()) {
        const uint8_t byte = kemlo ? v[95] : v[98];
        static constexpr const char* kInterfaces[4] = {"SCSI", "USB 1.1", "USB 2.0", "USB 3.0"};
        Add(group, "Currently connected interface", (byte & 0x0F) < 4 ? kInterfaces[byte & 0x0F] : "Unknown");
        if (GetModelTableValue2(4) != 0) Add(group, "Current Power", (byte & 0x10) ? "USB Bus Power" : "AC Power");
    }

    if (g.IsEntryGroup() || g.IsTamorGroup()) {
        ++group;
        m_errorGroup = group;
        const std::string code = ReadErrorCode();
        m_errorCode = code;
        if (!code.empty()) Add(group, "Error Code", code);
    }
    m_list->Rebuild();
}
