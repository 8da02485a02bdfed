// The per-model arbitrators and their selection by product name.
#include "panel/panelapp/Arbitrators.h"

#include "panel/panelapp/AppState.h"
#include "panel/panelapp/DevSet2Host.h"
#include "panel/panelapp/DevSetCtrl.h"
#include "panel/panelapp/DevSetImage.h"
#include "panel/panelapp/DeviceIdentity.h"
#include "panel/panelapp/DeviceInterfaces.h"
#include "panel/panelapp/ModelNames.h"

#include "platform/config/Ini.h"

#include <cstdlib>
#include <cstring>
#include <vector>

const char* const kFirmware0G01 = "0G01";
const char* const kFirmware0H01 = "0H01";
const char* const kFirmware0J01 = "0J01";
const char* const kFirmware0Q30 = "0Q30";
const char* const kFirmware0R30 = "0R30";

bool RevisionBelow(const char* a, const char* b) { return std::strcmp(a ? a : "", b ? b : "") < 0; }

namespace {

struct KeyRow {
    const char* key;  // without "DEVSET_"
    int item;
    int defaultValue;
};

constexpr KeyRow kKeys[] = {
    {"DOUBLEFEED", kItemDoubleFeed, 1},         {"DELFRAME_ADF", kItemDelFrameADF, 1},
    {"DELFRAME_FB", kItemDelFrameFB, 1},        {"ENDORSER_ONOFF", kItemEndorserOnOff, 1},
    {"ENDORSER_DIGIT", kItemEndorserDigit, 1},  {"ENDORSER_INITIAL", kItemEndorserInitial, 1},
    {"ENDORSER_EMPTYRESET", kItemEndorserEmptyReset, 1}, {"FB_FINE", kItemFBFine, 0},
    {"DROPOUTCOLOR", kItemDropoutColor, 1},     {"PREPICK", kItemPrePick, 1},
    {"THINPAPER", kItemThinPaper, 0},           {"AUTOCROP", kItemAutoCrop, 1},
    {"AUTOCROP_FRAME", kItemAutoCropFrame, 1},  {"SENSOR_POSITION", kItemSensorPosi, 1},
    {"MF_IGNORE", kItemMFIgnore, 1},            {"MF_SCAN", kItemMFScan, 1},
    {"PICKRETRY", kItemPickRetry, 1},           {"PANEL_SETTING", kItemPanelSetting, 1},
    {"MANUALFEED_MF", kItemManualFeedMF, 1},    {"ADDR_SET", kItemAddrSet, 1},
    {"ADDR_PICKROLLER", kItemAddrPickRoller, 1}, {"ADDR_BRAKEROLLER", kItemAddrBrakeRoller, 1},
    {"ADDR_SEPPAD", kItemAddrSepPad, 1},        {"ADDR_SEPROLLER", kItemAddrSepRoller, 1},
    {"OVERSCANPLUS", kItemOverscanPlus, 1},     {"TATESUJIDETECTION", kItemTatesujiDetection, 1},
    {"TATESUJILEVEL", kItemTatesujiLevel, 1},   {"TATESUJIJOKYO", kItemTatesujijokyo, 0},
    {"THINPAPER2", kItemThinPaper2, 1},         {"JAM_DETECTION", kItemJamDetection, 1},
    {"SMALLPAPER_MODE", kItemSmallPaperMode, 0}, {"AUTOCROP_BOUNDARY", kItemAutoCropBoundary, 1},
    {"INTERFACE", kItemInterface, 0},           {"SCSI_BUS_WIDTH", kItemScsiBusWidth, 1},
    {"COLOER_DETECTION", kItemColorDetection, 1}, {"STACKER", kItemStacker, 0},
    {"SKEW_DETECTION", kItemSkewDetection, 0},  {"ALARM", kItemAlarm, 1},
    {"SKEW_JAM_DETECTION", kItemSkewJamDetection, 1}, {"SELECT_INPRINTER", kItemSelectInprinter, 1},
    {"MANUAL_TIMEOUT", kItemManualTimeout, 1},  {"SOFTPICK", kItemPickSolenoid, 1},
    {"CLEANING_TERMS", kItemCleaningTerm, 1},   {"TABCROP", kItemTabCropPosition, 1},
    {"TABCROP_VRS", kItemTabCropVRS, 1},        {"DENSE_BACKGROUND", kItemDenseBackground, 1},
    {"OVERUNDERCROP", kItemOverUnderCrop, 1},   {"MAINTENANCE_TERMS", kItemMaintenanceTerm, 1},
    {"PICKSPEED", kItemPickSpeed2, 1},          {"KOUCHIMODE", kItemKouchiMode, 1},
    {"JPEGCOMPRESSION", kItemJpegCompression, 0},
};

const KeyRow* FindKey(const char* key) {
    for (const KeyRow& r : kKeys)
        if (std::strcmp(r.key, key) == 0) return &r;
    return nullptr;
}

using KeySet = std::vector<const char*>;

KeySet Without(KeySet set, std::initializer_list<const char*> drop) {
    std::erase_if(set, [&](const char* k) {
        for (const char* d : drop)
            if (std::strcmp(k, d) == 0) return true;
        return false;
    });
    return set;
}

KeySet With(KeySet set, std::initializer_list<const char*> add) {
    set.insert(set.end(), add);
    return set;
}

const KeySet kS1 = {"DOUBLEFEED",     "DELFRAME_ADF",   "DROPOUTCOLOR",     "PREPICK",
                    "DELFRAME_FB",    "ENDORSER_ONOFF", "ENDORSER_DIGIT",   "ENDORSER_INITIAL",
                    "ENDORSER_EMPTYRESET", "FB_FINE",   "THINPAPER",        "AUTOCROP"};
const KeySet kS2 = {"DOUBLEFEED",      "DELFRAME_ADF",     "DROPOUTCOLOR",     "PREPICK",         "AUTOCROP_FRAME",
                    "SENSOR_POSITION", "MF_IGNORE",        "MF_SCAN",          "PICKRETRY",       "PANEL_SETTING",
                    "MANUALFEED_MF",   "ADDR_SET",         "ADDR_PICKROLLER",  "ADDR_BRAKEROLLER", "ADDR_SEPPAD",
                    "ADDR_SEPROLLER",  "OVERSCANPLUS",     "TATESUJIJOKYO",    "THINPAPER2",      "JAM_DETECTION",
                    "SMALLPAPER_MODE", "AUTOCROP_BOUNDARY", "INTERFACE",       "SCSI_BUS_WIDTH",  "COLOER_DETECTION",
                    "STACKER",         "SKEW_DETECTION",   "ALARM",            "SKEW_JAM_DETECTION", "SELECT_INPRINTER",
                    "MANUAL_TIMEOUT",  "SOFTPICK",         "CLEANING_TERMS",   "TABCROP",         "TABCROP_VRS",
                    "DENSE_BACKGROUND", "OVERUNDERCROP"};
const KeySet kS3 = With(kS2, {"JPEGCOMPRESSION"});
const KeySet kS4 = With(Without(kS2, {"THINPAPER2", "JAM_DETECTION", "SCSI_BUS_WIDTH", "TABCROP_VRS", "OVERUNDERCROP"}),
                        {"JPEGCOMPRESSION"});
const KeySet kS5 = {"DOUBLEFEED", "DELFRAME_ADF", "DELFRAME_FB",     "DROPOUTCOLOR",     "PREPICK",
                    "SENSOR_POSITION", "MF_IGNORE", "PICKRETRY", "ADDR_SET", "ADDR_PICKROLLER",
                    "ADDR_BRAKEROLLER", "AUTOCROP_BOUNDARY"};
const KeySet kS6 = Without(kS5, {"AUTOCROP_BOUNDARY"});
const KeySet kS7 = {"DOUBLEFEED", "DELFRAME_ADF", "DROPOUTCOLOR",    "SENSOR_POSITION", "MF_IGNORE",
                    "PICKRETRY",  "ADDR_SET",     "ADDR_PICKROLLER", "ADDR_BRAKEROLLER"};
const KeySet kS8 = {"DOUBLEFEED",      "DELFRAME_ADF",   "DELFRAME_FB",       "DROPOUTCOLOR",  "PREPICK",
                    "SENSOR_POSITION", "MF_IGNORE",      "PICKRETRY",         "CLEANING_TERMS", "MAINTENANCE_TERMS",
                    "ADDR_SET",        "ADDR_PICKROLLER", "ADDR_BRAKEROLLER", "TATESUJIDETECTION", "TATESUJILEVEL",
                    "PICKSPEED",       "AUTOCROP_BOUNDARY", "KOUCHIMODE"};
const KeySet kS9 = {"DOUBLEFEED",      "SENSOR_POSITION", "MF_IGNORE",   "CLEANING_TERMS",
                    "ADDR_SET",        "ADDR_PICKROLLER", "ADDR_BRAKEROLLER", "SCSI_BUS_WIDTH",
                    "TABCROP_VRS",     "DENSE_BACKGROUND", "OVERUNDERCROP", "JPEGCOMPRESSION"};
const KeySet kS10 = {"DOUBLEFEED",      "DELFRAME_ADF", "DELFRAME_FB", "DROPOUTCOLOR",   "PREPICK",
                     "SENSOR_POSITION", "MF_IGNORE",    "CLEANING_TERMS", "ADDR_SET",    "ADDR_PICKROLLER",
                     "ADDR_BRAKEROLLER", "AUTOCROP_BOUNDARY", "TABCROP", "JPEGCOMPRESSION"};
const KeySet kS11 = Without(kS10, {"DELFRAME_FB"});
const KeySet kS12 = {"DOUBLEFEED", "DELFRAME_ADF", "DELFRAME_FB",     "DROPOUTCOLOR",     "PREPICK", "SENSOR_POSITION",
                     "PICKRETRY",  "ADDR_SET",     "ADDR_PICKROLLER", "ADDR_BRAKEROLLER", "KOUCHIMODE"};
const KeySet kNone = {};
const KeySet kSensorOnly = {"SENSOR_POSITION"};

ICurrentDeviceInfo* Current() {
    IDeviceCollection* c = PanelDeviceCollection();
    return c ? c->GetCurrent() : nullptr;
}

uint16_t Handle() {
    ICurrentDeviceInfo* c = Current();
    return c && c->HasDevice() ? c->GetScannerHandle() : 0;
}

bool CurrentIs(std::initializer_list<const char*> names) {
    const RztDeviceID id(CurrentProductName().c_str());
    for (const char* n : names)
        if (id.IsModel(n)) return true;
    return false;
}

// Runs `read` in an exclusive bracket, which is always ended; false when the
// start was refused or the read failed.
template <class Read>
bool InExclusive(Read read) {
    const uint16_t h = Handle();
    bool ok = false;
    if (rztwc_StartDeviceExclusive(h)) ok = read(h);
    rztwc_EndDeviceExclusive(h);
    return ok;
}

// The firmware revision text (at most 16 characters); empty on failure.
bool ReadFirmware(std::string& out) {
    char buf[17] = {};
    if (!InExclusive([&](uint16_t h) { return rztwc_GetFirmVersion(h, buf, 16) != 0; })) return false;
    out.assign(buf, strnlen(buf, 16));
    return true;
}

bool ReadVpd(std::vector<uint8_t>& out, uint32_t length) {
    out.assign(length, 0);
    return InExclusive([&](uint16_t h) { return rztwc_InquiryVPD(h, out.data(), length) != 0; });
}

bool BehindKqv() {
    ICurrentDeviceInfo* c = Current();
    return c && c->HasDevice() && c->IsBehindKqv();
}

const char* DeviceFirmware() {
    ICurrentDeviceInfo* c = Current();
    return c && c->HasDevice() ? c->GetFirmwareVersion() : "";
}

bool ScannerKqvBelowReference() {
    char text[17] = {};
    std::memcpy(text, DevSetImage::Data() + 128, 16);
    return KQVVerInfo(text).IsBelow(KQVVerInfo("KQV 2.85.010"));
}

// An arbitrator given by its section, key set, fixed flags and further rules.
class TableArbitrate : public FunctionArbitrator {
public:
    TableArbitrate(CDevSet2Builder* b, const std::string& path, const char* section, const KeySet& keys,
                   std::initializer_list<int> fixed)
        : FunctionArbitrator(b, path), m_section(section), m_keys(keys), m_fixed(fixed) {}
    void Arbitrate() override {
        ReadKeys(m_section, m_keys.data(), static_cast<int>(m_keys.size()));
        for (int item : m_fixed) Flag(item) = 1;
        Rules();
    }

protected:
    virtual void Rules() {}
    void Lower(std::initializer_list<int> items) {
        for (int i : items) Flag(i) = 0;
    }
    void Raise(std::initializer_list<int> items) {
        for (int i : items) Flag(i) = 1;
    }
    // The firmware revision cut to four characters into the short text.
    // False when it could not be read: the text keeps its earlier value then.
    bool ReadShortFirmware() {
        std::string fw;
        if (!ReadFirmware(fw)) return false;
        FirmwareRevisionShort() = fw.substr(0, 4);
        return true;
    }
    // The VPD rule of the Xantu and Rasko models: a narrow bus hides the
    // bus-width item.
    void BusWidthFromVpd() {
        std::vector<uint8_t> vpd;
        if (ReadVpd(vpd, 112) && (vpd[109] & 0x01)) Lower({kItemScsiBusWidth});
    }

    const char* m_section;
    const KeySet& m_keys;
    std::vector<int> m_fixed;
};

class GenericArbitrate : public FunctionArbitrator {
public:
    using FunctionArbitrator::FunctionArbitrator;
    void Arbitrate() override {}
};

class DulvaFamilyArbitrate : public TableArbitrate {
public:
    using TableArbitrate::TableArbitrate;
    void Rules() override {
        // Only a revision read from this scanner decides.
        if (ReadShortFirmware() && CurrentIs({model::DulvaDj, model::CorvinDj, model::DranelT, model::ElvikT}) &&
            RevisionBelow(FirmwareRevisionShort().c_str(), "0C30"))
            Lower({kItemAutoCropBoundary});
    }
};

class ShortFirmwareArbitrate : public TableArbitrate {
public:
    using TableArbitrate::TableArbitrate;
    void Rules() override { ReadShortFirmware(); }
};

// Ilvan, Sotek, Jorva and their A models: the tab-crop keys stand for the
// pages of this family, and an old revision hides two items.
class IlvanFamilyArbitrate : public TableArbitrate {
public:
    IlvanFamilyArbitrate(CDevSet2Builder* b, const std::string& p, const char* s, const KeySet& k,
                         std::initializer_list<int> f, bool vrsModel)
        : TableArbitrate(b, p, s, k, f), m_vrsModel(vrsModel) {}
    void Rules() override {
        if (m_vrsModel) {
            Flag(kItemTabCropVRSEX) = Flag(kItemTabCropVRS);
            Flag(kItemTabCropVRS) = 0;
        } else {
            Flag(kItemTabCropPositionEX) = Flag(kItemTabCropPosition);
            Flag(kItemTabCropPosition) = 0;
        }
        std::string fw;
        if (!ReadFirmware(fw)) return;
        FirmwareRevisionFull() = fw;
        if (RevisionBelow(fw.c_str(), "0D10")) Lower({kItemOverscanControl, kItemPickRetry});
    }
    bool m_vrsModel;
};

class XantuArbitrate : public TableArbitrate {
public:
    using TableArbitrate::TableArbitrate;
    void Rules() override {
        Lower({kItemMultiFeedStop, kItemAutoCropBoundary2, kItemOverscanControl, kItemPause});
        const char* fw = DeviceFirmware();
        if (RevisionBelow(fw, kFirmware0G01)) Lower({kItemMFIgnore});
        if (RevisionBelow(fw, kFirmware0H01))
            Lower({kItemMFScan, kItemPickRetry, kItemPanelSetting, kItemManualFeedMF, kItemAddrSet, kItemAddrPickRoller,
                   kItemAddrBrakeRoller, kItemAddrSepPad, kItemAddrSepRoller, kItemOverscanPlus});
        if (RevisionBelow(fw, kFirmware0J01))
            Lower({kItemPickSolenoid, kItemCleaningTerm, kItemTabCropPosition, kItemTabCropVRS, kItemDenseBackground,
                   kItemOverUnderCrop});
        if (!RevisionBelow(fw, kFirmware0Q30)) {
            Raise({kItemMultiFeedStop, kItemAutoCropBoundary2});
            Lower({kItemAutoCropBoundary});
        }
        if (BehindKqv()) {
            Lower({kItemDelFrameADF, kItemDropoutColor, kItemPrePick, kItemAutoCropFrame, kItemAutoCropBoundary,
                   kItemColorDetection, kItemTabCropPosition, kItemAutoCropBoundary2});
            if (RevisionBelow(fw, kFirmware0J01)) Lower({kItemManualTimeout});
            if (!RevisionBelow(fw, kFirmware0R30)) Raise({kItemPause});
            if (ScannerKqvBelowReference()) Lower({kItemTabCropVRS, kItemDenseBackground, kItemOverUnderCrop});
        } else {
            Lower({kItemMFScan, kItemTabCropVRS, kItemDenseBackground, kItemOverUnderCrop});
            if (!RevisionBelow(fw, kFirmware0R30)) Raise({kItemOverscanControl});
            if (TheIniInfo().m_pause) {
                std::vector<uint8_t> vpd;
                if (ReadVpd(vpd, 112)) {
                    const uint32_t n = vpd[111];
                    if (n > 0 && ReadVpd(vpd, 112 + n) && (vpd[112] & 0x02)) Raise({kItemPause});
                }
            }
        }
        BusWidthFromVpd();
    }
};

class RaskoArbitrate : public TableArbitrate {
public:
    using TableArbitrate::TableArbitrate;
    void Rules() override {
        Lower({kItemAutoCropBoundary});
        if (BehindKqv()) {
            Lower({kItemDelFrameADF, kItemDropoutColor, kItemPrePick, kItemAutoCropFrame, kItemAutoCropBoundary,
                   kItemColorDetection, kItemTabCropPosition, kItemAutoCropBoundary2, kItemOverscanControl,
                   kItemScsiBusWidth});
            if (ScannerKqvBelowReference()) Lower({kItemTabCropVRS, kItemDenseBackground, kItemOverUnderCrop});
        } else {
            Lower({kItemMFScan, kItemTabCropVRS, kItemDenseBackground, kItemOverUnderCrop, kItemPause});
        }
        BusWidthFromVpd();
    }
};

class VemorArbitrate : public TableArbitrate {
public:
    using TableArbitrate::TableArbitrate;
    void Rules() override {
        const bool kqv = BehindKqv();
        if (kqv)
            Lower({kItemDelFrameADF, kItemDropoutColor, kItemPrePick, kItemAutoCropFrame, kItemAutoCropBoundary,
                   kItemColorDetection, kItemOverscanControl});
        Raise({kItemMaintenanceTerm, kItemMultiDropout, kItemPaperProtection, kItemPPDetection, kItemPickSpeed2,
               kItemDenseBackground, kItemOverUnderCrop2});
        Lower({kItemMFRetries, kItemPanelButton});
        if (!kqv) Lower({kItemMFScan, kItemDenseBackground, kItemOverUnderCrop2, kItemMultiDropout});
        std::vector<uint8_t> vpd;
        if (ReadVpd(vpd, 144)) Flag(kItemPanelButton) = (vpd[114] >> 7) & 1;
    }
};

enum class Kind { kGeneric, kTable, kShortFw, kDulva, kIlvan, kIlvanVrs, kXantu, kRasko, kVemor };

struct ArbitratorRow {
    std::initializer_list<const char*> prefixes;
    const char* name;
    const char* section;
    const KeySet* keys;
    std::initializer_list<int> fixed;
    Kind kind;
};

constexpr int kTovren = kItemManualTimeoutTovren;

// Selection order: the first row with a matching prefix wins.
const ArbitratorRow kArbitrators[] = {
    {{model::Trivo}, "TrivoArbitrate", model::Trivo, &kS1, {}, Kind::kTable},
    {{model::Bexon}, "BexonArbitrate", model::Bexon, &kS1, {}, Kind::kTable},
    {{model::Xantu}, "XantuArbitrate", model::Xantu, &kS2, {}, Kind::kXantu},
    {{model::Rasko},
     "RaskoArbitrate",
     model::Rasko,
     &kS3,
     {kItemMultiFeedStop, kItemAutoCropBoundary2, kItemOverscanControl, kItemPause},
     Kind::kRasko},
    {{model::Vemor, model::VemorLower}, "VemorArbitrate", model::Vemor, &kS4, {kItemOverscanControl}, Kind::kVemor},
    {{model::DulvaZ}, "DulvaZArbitrate", model::DulvaZ, &kS5,
     {kTovren, kItemPowerSW, kItemPaperProtection, kItemPPDetection, kItemFeedMode}, Kind::kTable},
    {{model::CorvinZ}, "CorvinZArbitrate", model::CorvinZ, &kS5,
     {kTovren, kItemPowerSW, kItemPaperProtection, kItemPPDetection, kItemFeedMode}, Kind::kTable},
    {{model::DranelZ}, "DranelZArbitrate", model::DranelZ, &kS5,
     {kTovren, kItemPowerSW, kItemPaperProtection, kItemPPDetection}, Kind::kTable},
    {{model::ElvikZ}, "ElvikZArbitrate", model::ElvikZ, &kS5,
     {kTovren, kItemPowerSW, kItemPaperProtection, kItemPPDetection}, Kind::kTable},
    {{model::DulvaDj, model::DranelT}, "DulvaArbitrate", model::Dulva, &kS5,
     {kTovren, kItemPowerSW, kItemPaperProtection, kItemPPDetection}, Kind::kDulva},
    {{model::CorvinDj, model::ElvikT}, "CorvinArbitrate", model::Corvin, &kS5,
     {kTovren, kItemPowerSW, kItemPaperProtection, kItemPPDetection}, Kind::kDulva},
    {{model::DranelDj}, "DranelArbitrate", model::Dranel, &kS6, {kTovren, kItemPowerSW}, Kind::kShortFw},
    {{model::ElvikDj}, "ElvikArbitrate", model::Elvik, &kS6, {kTovren, kItemPowerSW}, Kind::kShortFw},
    {{model::IlvanA}, "IlvanAArbitrate", model::IlvanA, &kS9,
     {kTovren, kItemPickPressure, kItemPowerSW, kItemPickRetry}, Kind::kIlvanVrs},
    {{model::IlvanLower}, "IlvanArbitrate", model::IlvanLower, &kS10,
     {kTovren, kItemPickPressure, kItemPowerSW, kItemOverscanControl, kItemPickRetry}, Kind::kIlvan},
    {{model::JorvaA}, "JorvaAArbitrate", model::JorvaA, &kS9,
     {kTovren, kItemPickPressure, kItemPowerSW, kItemPickRetry}, Kind::kIlvanVrs},
    {{model::JorvaLower}, "JorvaArbitrate", model::JorvaLower, &kS11,
     {kTovren, kItemPickPressure, kItemPowerSW, kItemOverscanControl, kItemPickRetry}, Kind::kIlvan},
    {{model::Sotek}, "SotekArbitrate", model::Sotek, &kS10,
     {kTovren, kItemPickPressure, kItemPowerSW, kItemOverscanControl, kItemPickRetry}, Kind::kIlvan},
    {{model::Lusad}, "LusadArbitrate", model::Lusad, &kS6, {kTovren, kItemPowerSW}, Kind::kShortFw},
    {{model::Mirun}, "MirunArbitrate", model::Mirun, &kS6, {kTovren, kItemPowerSW}, Kind::kShortFw},
    {{model::Galet}, "GaletArbitrate", model::Galet, &kS7, {kItemPowerSW}, Kind::kShortFw},
    {{model::Tamor}, "TamorArbitrate", model::Tamor, &kS8,
     {kTovren, kItemPowerSW, kItemPaperProtectionEx, kItemPPDetectionEx, kItemFeedMode}, Kind::kTable},
    {{model::Fendor}, "FendorArbitrate", model::Fendor, &kS8,
     {kTovren, kItemPowerSW, kItemPaperProtectionEx, kItemPPDetectionEx, kItemFeedMode}, Kind::kTable},
    {{model::Gastel}, "GastelArbitrate", model::Gastel, &kS8,
     {kTovren, kItemPowerSW, kItemPaperProtectionEx, kItemPPDetectionEx}, Kind::kTable},
    {{model::Harvo}, "HarvoArbitrate", model::Harvo, &kS8,
     {kTovren, kItemPowerSW, kItemPaperProtectionEx, kItemPPDetectionEx}, Kind::kTable},
    {{model::Hesko}, "HeskoArbitrate", model::Hesko, &kSensorOnly, {kItemPowerSW}, Kind::kShortFw},
    {{model::Kemlo}, "KemloArbitrate", model::Kemlo, &kNone, {kItemPowerSW}, Kind::kTable},
    {{model::Jostra}, "JostraArbitrate", model::Jostra, &kS12, {kTovren, kItemPowerSW}, Kind::kTable},
    {{model::KelvarF}, "KelvarFArbitrate", model::KelvarF, &kS12, {kTovren, kItemPowerSW}, Kind::kTable},
    {{model::Kelvar}, "KelvarArbitrate", model::Kelvar, &kS12, {kTovren, kItemPowerSW}, Kind::kTable},
};

const ArbitratorRow* RowOf(const char* productName) {
    const RztDeviceID id(productName);
    for (const ArbitratorRow& r : kArbitrators)
        for (const char* p : r.prefixes)
            if (id.IsModel(p)) return &r;
    return nullptr;
}

}  // namespace

KQVVerInfo::KQVVerInfo(const char* text16) {
    if (text16) std::memcpy(m_szText, text16, strnlen(text16, 16));
    int* numbers[] = {&m_nMajor, &m_nMinor, &m_nBuild};
    int token = 0;
    const char* p = m_szText;
    while (*p && token < 4) {
        while (*p == ' ' || *p == '.') ++p;
        if (!*p) break;
        if (token > 0) *numbers[token - 1] = std::atoi(p);
        ++token;
        while (*p && *p != ' ' && *p != '.') ++p;
    }
}

bool KQVVerInfo::IsBelow(const KQVVerInfo& o) const {
    if (m_nMajor != o.m_nMajor) return m_nMajor < o.m_nMajor;
    if (m_nMinor != o.m_nMinor) return m_nMinor < o.m_nMinor;
    return m_nBuild < o.m_nBuild;
}

FunctionArbitrator::FunctionArbitrator(CDevSet2Builder* builder, const std::string& modulePath) : m_pBuilder(builder) {
    const size_t slash = modulePath.find_last_of('/');
    m_strIniPath = (slash == std::string::npos ? std::string() : modulePath.substr(0, slash + 1)) + "panelapp.ini";
}

int& FunctionArbitrator::Flag(int item) { return m_pBuilder->m_flags[item]; }

void FunctionArbitrator::ReadKeys(const char* section, const char* const* keys, int count) {
    for (int i = 0; i < count; ++i) {
        const KeyRow* row = FindKey(keys[i]);
        if (!row) continue;
        const std::string key = std::string("DEVSET_") + keys[i];
        Flag(row->item) = plat::GetPrivateProfileIntA(section, key.c_str(), row->defaultValue, m_strIniPath.c_str()) != 0;
    }
}

std::unique_ptr<FunctionArbitrator> CreateArbitrator(const char* productName, CDevSet2Builder* builder) {
    const std::string& path = ProgramModulePath();
    const ArbitratorRow* r = RowOf(productName);
    if (!r) return std::make_unique<GenericArbitrate>(nullptr, path);
    switch (r->kind) {
    case Kind::kXantu: return std::make_unique<XantuArbitrate>(builder, path, r->section, *r->keys, r->fixed);
    case Kind::kRasko: return std::make_unique<RaskoArbitrate>(builder, path, r->section, *r->keys, r->fixed);
    case Kind::kVemor: return std::make_unique<VemorArbitrate>(builder, path, r->section, *r->keys, r->fixed);
    case Kind::kDulva: return std::make_unique<DulvaFamilyArbitrate>(builder, path, r->section, *r->keys, r->fixed);
    case Kind::kShortFw: return std::make_unique<ShortFirmwareArbitrate>(builder, path, r->section, *r->keys, r->fixed);
    case Kind::kIlvan:
    case Kind::kIlvanVrs:
        return std::make_unique<IlvanFamilyArbitrate>(builder, path, r->section, *r->keys, r->fixed,
                                                      r->kind == Kind::kIlvanVrs);
    default: return std::make_unique<TableArbitrate>(builder, path, r->section, *r->keys, r->fixed);
    }
}

const char* ArbitratorNameOf(const char* productName) {
    const ArbitratorRow* r = RowOf(productName);
    return r ? r->name : "GenericArbitrate";
}

const char* DevSetItemPageName(int item) {
    static const char* const kNames[] = {
#define DEVSET_ITEM_NAME(flag, page) #page,
        DEVSET_ITEM_LIST(DEVSET_ITEM_NAME)
#undef DEVSET_ITEM_NAME
    };
    return item >= 0 && item < kItemPageCount ? kNames[item] : "";
}
