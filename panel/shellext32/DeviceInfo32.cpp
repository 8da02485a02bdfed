/*
 * Fills the Device Info list from what the scanner reports, with a per-model capability table to
 * fill or replace some values. On WM_INITDIALOG the page is created and embedded, then the device
 * is checked, its identity and settings are read into the record shared through DeviceSetData, and
 * the tree is built from that record. Identity has to be read before settings, because the
 * settings read looks at vendor page bytes to decide about the imprinter. The capability row is
 * found by the page set's modelRow, so the table must keep the order of the model table.
 */
#include "panel/shellext32/DeviceInfo32.h"

#include "panel/shellext/CustomControls.h"
#include "panel/shellext/DevicePages.h"
#include "panel/shellext/PageSet.h"
#include "panel/shellext32/Build32.h"
#include "panel/shellext32/Commands32.h"
#include "panel/shellext32/DeviceSet32.h"
#include "panel/shellext32/Pages32.h"
#include "panel/shellext32/PageSet32.h"
#include "platform/base/Paths.h"
#include "platform/ui/PropertySheet.h"

#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <vector>

namespace shellext32 {
namespace {

// The capability override of the generation's type 3 and type 10 models.
const CapabilityOverride kOverrideType3 = {0x0E, {0x12, 0x00}, {0x00, 0x20, 0x00, 0x00}, {0, 0, 0, 0}, {0x44, 0x00},
                                           {0x81, 0x00}, {0x00, 0x00}, 0x00, 0x00};
const CapabilityOverride kOverrideType10 = {0x02, {0x02, 0x00}, {0x00, 0x10, 0x00, 0x00}, {0, 0, 0, 0}, {0x00, 0x00},
                                            {0x00, 0x00}, {0x00, 0x00}, 0x00, 0x00};

// Walks the model table up to the row whose vendorLength is 0 and pushes one capability row for
// each, so the same index selects a model in both tables.
std::vector<DeviceCapabilityRow32> BuildCapabilities32() {
    std::vector<DeviceCapabilityRow32> rows;
    for (const ModelTableRow* r = TheBuild32().modelTable(); r->vendorLength != 0; ++r) {
        DeviceCapabilityRow32 c{};
        c.flags = 0x10 | 0x1;
        c.paperSize = r->type >= 13 ? 2 : 1;
        c.interfaceCode = r->type >= 13 ? 2 : 1;
        // Types below 13 get 0x34 and types from 13 up get 0x534. FillDeviceInfoList32 turns each
        // bit into a yes/no row.
        c.functions = 0x4 | 0x10 | 0x20 | (r->type >= 13 ? 0x100 | 0x400 : 0);
        if (r->type == 3) {
            c.flags |= 0x80;
            c.override = &kOverrideType3;
        } else if (r->type == 10) {
            // Replaces the common flags instead of adding to them. The result 0x195 makes the list
            // take the window size and the resolutions from this row rather than from the vendor
            // page.
            c.flags = 0x1 | 0x4 | 0x10 | 0x80 | 0x100;
            c.windowWidth = 5100;
            c.windowLength = 7016;
            c.override = &kOverrideType10;
            const WORD res[6] = {400, 400, 400, 400, 50, 50};
            std::copy(res, res + 6, c.resolutions);
        }
        rows.push_back(c);
    }
    // Padding to a fixed 100 matches the bound that RefreshDeviceInfoItem32 checks. A zero row has
    // no flags, so a lookup that lands on one changes nothing and adds no optional rows.
    rows.resize(100);  // the ending all-zero row (and zero rows up to it)
    return rows;
}

WORD InfoType() { return ThePageSet().deviceType; }
bool InfoTypeIn(std::initializer_list<WORD> set) { return std::find(set.begin(), set.end(), InfoType()) != set.end(); }

// Device text fields have a fixed width and need no ending zero. At most 63 bytes are copied into
// a zeroed buffer, so the string is terminated, and it ends early at a zero byte within the field.
std::string Text32(const BYTE* bytes, size_t n) {
    char buffer[64] = {};
    std::memcpy(buffer, bytes, std::min<size_t>(n, 63));
    return buffer;
}
// High byte first: 0x01 0x90 gives 400.
DWORD Be16(const BYTE* b, int at) { return static_cast<DWORD>(b[at] << 8 | b[at + 1]); }
// The top bytes are widened before the shift, since a first byte of 0x80 or more moved up 24 bits
// would not fit a signed int.
DWORD Be32(const BYTE* b, int at) {
    return static_cast<DWORD>(b[at]) << 24 | static_cast<DWORD>(b[at + 1]) << 16 | b[at + 2] << 8 | b[at + 3];
}

// The page's list (control 1004) and what fills it.
class InfoList32 {
public:
    explicit InfoList32(shellext::CTreeList& list) : list_(list) {}
    // Labels this generation's string table words differently from the
    // shared one (and the earliest build's multifeed wording).
    static const char* OwnLabel32(UINT label) {
        switch (label) {
        case 2050: return TheBuild32().earlyDeviceSet ? "Double Feed Detection" : nullptr;
        case 2206: return "Firmware Version (PUC)";
        case 4019: return "Endorser(pre)";
        case 4020: return "Endorser(post)";
        default: return nullptr;
        }
    }
    // The generation's own wording wins. The string table is asked only when OwnLabel32 has
    // nothing for the label.
    void Text(int g, UINT label, const std::string& text) {
        if (const char* own = OwnLabel32(label)) list_.AddEntry(g, own, text);
        else list_.AddEntryFromResource(g, label, text);
    }
    // The masked byte converts to bool, so a mask of several bits reads as yes when at least one
    // of them is set.
    void YesNo(int g, UINT label, bool flag) { Text(g, label, shellext::ModuleString(flag ? 2069 : 2070)); }
    void Number(int g, UINT label, long n, const char* unit) {
        char v[64];
        std::snprintf(v, sizeof v, "%ld %s", n, unit);
        Text(g, label, v);
    }
    // Keeps the low 16 bits: 70000 would show as 4464. Values that can be larger go through
    // UnsignedLong.
    void Unsigned(int g, UINT label, DWORD n, const char* unit) {
        char v[64];
        std::snprintf(v, sizeof v, "%u %s", static_cast<unsigned>(n & 0xFFFF), unit);
        Text(g, label, v);
    }
    void UnsignedLong(int g, UINT label, DWORD n, const char* unit) {
        char v[64];
        std::snprintf(v, sizeof v, "%lu %s", static_cast<unsigned long>(n), unit);
        Text(g, label, v);
    }

private:
    shellext::CTreeList& list_;
};

// Expects the inquiry, vendor page and settings image to be in the shared record already. The
// first argument of each list call is the group, and the first row added to a group serves as its
// head.
void FillDeviceInfoList32(shellext::CTreeList& tree, QWidget* dialog) {
    DeviceSetPageData& d = DeviceSetData();
    PageRecord* r = &d.record;
    tree.Attach(ThePageSet().resourceModule, dialog, 1004);
    tree.AddTextFromResource(2068, 150);
    tree.AddTextFromResource(2067, 200);
    const char* dpi = shellext::ModuleString(2073);
    const char* steps = shellext::ModuleString(2074);
    const char* pixel = shellext::ModuleString(2094);
    const int32_t row = ThePageSet().modelRow;
    // Patches the shared vendor page in place, so it has to run before the reads through v below.
    // Later users of DeviceSetData see the patched bytes too.
    RefreshDeviceInfoItem32(d.vendorPage, row);
    // A negative row means no known model. The values then come from the vendor page alone, and
    // the function rows all read no.
    const DeviceCapabilityRow32* cap = row >= 0 ? &DeviceCapabilityTable32()[row] : nullptr;
    const BYTE* q = d.inquiry;
    const BYTE* v = d.vendorPage;
    const BYTE* img = d.image;
    const WORD t = InfoType();
    InfoList32 list(tree);

    list.Text(0, 2075, "");
    list.Text(0, 2000, Text32(q + 8, 8));
    list.Text(0, 2001, Text32(q + 16, 16));
    BYTE firmware[24] = {};
    bool firmwareOk = false;
    // These types answer in two steps: the diagnostic command selects the firmware versions, then
    // the receive fetches them, 24 bytes for type 16 and 12 for type 15. If either step fails the
    // version rows are left out here and in the endorser groups.
    if (t == 15 || t == 16) {
        firmwareOk = RunDiagnosticCommand(r, kDiagFirmVersion, nullptr, 0) == 1 &&
                     ReceiveDiagnosticResult(r, firmware, t == 16 ? 24 : 12) == 1;
        if (firmwareOk) {
            list.Text(0, 3000, Text32(firmware, 4));
            list.Text(0, 3001, Text32(firmware + 4, 4));
            if (t == 16) list.Text(0, 2206, Text32(firmware + 16, 4));
        }
    } else {
        list.Text(0, 2002, Text32(q + 32, 4));
    }
    // Three consecutive bytes of the settings image make the date: 5, 3, 9 prints 05/03/09. A zero
    // second or third byte counts as no date, while the first may be zero.
    auto date = [&](int a) {
        char text[64];
        if (img[a + 1] == 0 || img[a + 2] == 0) std::snprintf(text, sizeof text, "Not Registed");
        else std::snprintf(text, sizeof text, "%02d/%02d/%02d", img[a], img[a + 1], img[a + 2]);
        return std::string(text);
    };
    if (InfoTypeIn({6, 9, 15, 16})) list.Text(0, 2100, date(96));
    else if (InfoTypeIn({13, 14})) list.Text(0, 2100, date(83));
    else list.Text(0, 2100, "UNKNOWN");
    // Three bytes, high byte first: 0x01 0xE2 0x40 gives 123456.
    const DWORD serial = static_cast<DWORD>(img[100]) << 16 | img[101] << 8 | img[102];
    if (InfoTypeIn({13, 14})) {
        char text[64];
        if (serial == 0) std::snprintf(text, sizeof text, "Not Defined");
        else std::snprintf(text, sizeof text, "%08d", static_cast<int>(serial));
        list.Text(0, 2101, text);
    }
    if (t == 15 || t == 16) {
        list.Number(0, 3003, static_cast<long>(Be32(v, 34) >> 20), "MB");
        list.Number(0, 3004, static_cast<long>(serial), "");
    }

    list.Text(1, 2076, "");
    // Vendor page positions of the six 16-bit resolutions, unevenly spaced and therefore listed.
    // Entry i goes with label 2003 + i, and a capability row with flag 0x100 replaces all six.
    const int resolutionAt[6] = {5, 7, 10, 12, 14, 16};
    for (int i = 0; i < 6; ++i)
        list.Unsigned(1, static_cast<UINT>(2003 + i),
                      cap && (cap->flags & 0x100) ? cap->resolutions[i] : Be16(v, resolutionAt[i]), dpi);
    list.UnsignedLong(1, 2010, cap && (cap->flags & 4) ? cap->windowWidth : Be32(v, 20), pixel);
    list.UnsignedLong(1, 2011, cap && (cap->flags & 4) ? cap->windowLength : Be32(v, 24), pixel);
    if (cap && (cap->flags & 1)) {
        if (cap->paperSize == 1) list.Text(1, 2084, shellext::ModuleString(2086));
        else if (cap->paperSize == 2) list.Text(1, 2084, shellext::ModuleString(2085));
    }

    list.Text(2, 2077, "");
    list.YesNo(2, 2013, v[28] & 0x02);
    list.YesNo(2, 2014, v[28] & 0x04);
    list.YesNo(2, 2015, v[28] & 0x08);
    list.YesNo(2, 2016, v[28] & 0xE0);

    list.Text(3, 2078, "");
    list.YesNo(3, 2017, v[32] & 0x02);
    list.YesNo(3, 2018, v[32] & 0x10);
    list.YesNo(3, 2019, v[32] & 0x20);
    list.YesNo(3, 2020, (v[32] & 0x40) || ProductBeginsWith("Pomrak "));
    list.YesNo(3, 2021, v[32] & 0x80);
    const DWORD memory = Be32(v, 34);
    // Type 8 is shown in KB even when the amount is small. Other types show whole megabytes and
    // get no row below one: 0x00080000 reads 512 KB on type 8 and adds nothing elsewhere.
    if (t == 8) {
        char text[64];
        std::snprintf(text, sizeof text, "%d KB", static_cast<int>(memory / 1024));
        list.Text(3, 2022, text);
    } else if (memory >> 20) {
        list.Number(3, 2022, static_cast<long>(memory >> 20), "MB");
    }

    list.Text(4, 2079, "");
    const bool lut = InfoTypeIn({8, 13, 14});
    // A zero step count is not printed as a number. It becomes string 2513 where useLut is set,
    // otherwise the same string YesNo uses for no.
    auto stepsOr = [&](UINT label, BYTE n, bool useLut) {
        if (n) list.Number(4, label, n, steps);
        else list.Text(4, label, shellext::ModuleString(useLut ? 2513 : 2070));
    };
    stepsOr(2023, v[82], lut);
    stepsOr(2024, v[83], false);
    stepsOr(2025, v[84], lut);
    // Bytes 86 and 87 each pack two counts, high nibble first: 0x42 lists 4 and then 2.
    list.Text(4, 2026, std::to_string(v[86] >> 4));
    list.Text(4, 2027, std::to_string(v[86] & 0x0F));
    list.Text(4, 2028, std::to_string(v[87] >> 4));
    list.Text(4, 2029, std::to_string(v[87] & 0x0F));
    list.YesNo(4, 2037, v[88] & 0x01);
    list.YesNo(4, 2038, v[89] & 0x80);
    list.YesNo(4, 2039, v[89] & 0x40);

    if (shellext::ProductIdHasSuffixI(q))
        list.Text(5, 2044, shellext::ModuleString(t == 6 || t == 9 ? 2091 : (v[89] & 0x20) ? 2072 : 2071));
    else
        list.Text(5, 2044, shellext::ModuleString(2070));
    const BYTE bits88[6] = {0x80, 0x40, 0x20, 0x10, 0x08, 0x04};
    for (int i = 0; i < 6; ++i) list.YesNo(5, static_cast<UINT>(2030 + i), v[88] & bits88[i]);
    // Decided by device type, except on type 16, where a clear 0x20 bit in inquiry byte 46 means
    // yes.
    list.YesNo(5, 2057, InfoTypeIn({6, 9, 13, 14, 15}) || (t == 16 && !(q[46] & 0x20)));
    list.YesNo(5, 2036, v[88] & 0x02);

    list.YesNo(6, 2081, v[90] != 0);
    if (v[90]) {
        const BYTE bits[7] = {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02};
        for (int i = 0; i < 7; ++i) list.YesNo(6, static_cast<UINT>(2058 + i), v[90] & bits[i]);
    }

    // A value above 31 means at least one of the top three bits is set, the same test as
    // HasPostImprinter. For 0xA1 the head reads yes, 2065 yes, 2066 no, 2046 yes, and 2042 shows
    // 1. Without those bits the head row stands alone.
    auto endorser = [&](int group, UINT head, BYTE b, int versionAt) {
        list.YesNo(group, head, b > 31);
        if (b <= 31) return;
        list.YesNo(group, 2065, b & 0x80);
        list.YesNo(group, 2066, b & 0x40);
        list.YesNo(group, 2046, b & 0x20);
        list.Text(group, 2042, std::to_string(b & 0x0F));
        if ((t == 15 || t == 16) && firmwareOk) list.Text(group, 3002, Text32(firmware + versionAt, 4));
    };
    endorser(7, t == 16 ? 4020 : 2041, v[92], 8);
    if (t == 16) endorser(8, 4019, v[93], 12);

    // Type 16 uses group 8 for its second endorser, so the groups that follow move up by one.
    const int misc = t == 16 ? 9 : 8;
    list.Text(misc, 2047, "");
    const DWORD functions = cap ? cap->functions : 0;
    const std::pair<UINT, DWORD> miscRows[] = {{2048, 0x1},  {2049, 0x2},   {2050, 0x4},  {2051, 0x8},
                                               {2052, 0x10}, {2053, 0x20},  {2054, 0x40}, {2093, 0x400},
                                               {2055, 0x80}, {2056, 0x100}, {2098, 0x800}};
    for (const auto& [label, bit] : miscRows) list.YesNo(misc, label, functions & bit);

    if (cap && (cap->flags & 0x10)) {
        const int g = misc + 1;
        if (cap->interfaceCode == 1) list.Text(g, 2045, shellext::ModuleString(2087));
        else if (cap->interfaceCode == 2) list.Text(g, 2045, shellext::ModuleString(t >= 13 && t <= 16 ? 2521 : 2088));
        else if (cap->interfaceCode == 16) list.Text(g, 2045, shellext::ModuleString(2099));
        if (t == 16) {
            // Values other than 0, 1 and 2 have no text, and the row is left out.
            const UINT now = v[98] == 0 ? 2203 : v[98] == 1 ? 2204 : v[98] == 2 ? 2205 : 0;
            if (now) list.Text(g, 2202, shellext::ModuleString(now));
        }
    }
    tree.Rebuild();
}

// The Device Info page (template 1023).
class DeviceInfoPage32 {
public:
    explicit DeviceInfoPage32(plat::HWND window) : window_(window), widget_(new QWidget()) {
        widget_->setObjectName("1023");
        auto* layout = new QVBoxLayout(widget_.get());
        auto* list = new QTreeWidget(widget_.get());
        list->setObjectName("1004");
        list->setMinimumSize(360, 240);
        layout->addWidget(list);
    }
    QWidget* Widget() const { return widget_.get(); }
    // The record needs the still-image context and registry helper first, because the device
    // commands go out through it. If preparing fails or the scanner is offline the list stays
    // empty, and the offline case is also noted as deviceState 2.
    void Start() {
        DeviceSetPageData& d = DeviceSetData();
        d.record.sti = ThePageSet().sti;
        d.record.regHelper = ThePageSet().regHelper;
        if (!PreparePageDevice(&d.record, kPageDeviceInfo, window_)) return;
        if (!CheckDeviceOnline(&d.record, window_)) {
            ThePageSet().deviceState = 2;
            return;
        }
        ReadDeviceIdentity();
        ReadDeviceSettings();
        FillDeviceInfoList32(list_, widget_.get());
        // The fullest build keeps a dump of what it read.
        if (TheBuild32().lastDiagnosticKind >= 12) DumpEepromToFile32(plat::SystemWindowsFolder());
    }

private:
    plat::HWND window_;
    std::unique_ptr<QWidget> widget_;
    // Declared after widget_, so it is destroyed before the widget it was attached to.
    shellext::CTreeList list_;
};

// Holds the one live page. It is empty until WM_INITDIALOG, and another WM_INITDIALOG replaces the
// page that was there.
std::unique_ptr<DeviceInfoPage32>& TheDeviceInfoPage32() {
    static std::unique_ptr<DeviceInfoPage32> page;
    return page;
}

}  // namespace

// Built on first use and again when TheBuild32 returns a different object. A rebuild replaces the
// rows, so a pointer from an earlier call must not be kept across a change of build.
const DeviceCapabilityRow32* DeviceCapabilityTable32() {
    static const Build32* built = nullptr;
    static std::vector<DeviceCapabilityRow32> rows;
    if (built != &TheBuild32()) {
        rows = BuildCapabilities32();
        built = &TheBuild32();
    }
    return rows.data();
}

// Fills gaps in the vendor page from the model's override. A block is copied when the device left
// all its bytes zero, so a reported nonzero value stays; for types 10 and 11 the override replaces
// the device's bytes regardless.
void RefreshDeviceInfoItem32(BYTE* vpd, int32_t row) {
    if (row < 0 || row >= 100) return;
    const DeviceCapabilityRow32& c = DeviceCapabilityTable32()[row];
    if (!(c.flags & 0x80) || !c.override) return;
    const CapabilityOverride& o = *c.override;
    const bool all = InfoType() == 10 || InfoType() == 11;
    auto zero = [vpd](int at, int n) { return std::all_of(vpd + at, vpd + at + n, [](BYTE b) { return b == 0; }); };
    auto copy = [&](int at, const BYTE* from, int n) {
        if (all || zero(at, n)) std::memcpy(vpd + at, from, static_cast<size_t>(n));
    };
    copy(28, &o.video, 1);
    copy(32, o.physical, 2);
    copy(34, o.memory, 4);
    // Bytes 82 to 87 are judged as one block: a single nonzero byte among the six keeps them all,
    // so steps and counts come from the same source.
    if (all || zero(82, 6)) {
        std::memcpy(vpd + 82, o.steps, 4);
        std::memcpy(vpd + 86, o.counts, 2);
    }
    copy(88, o.imaging, 2);
    copy(90, o.compression, 2);
    copy(92, &o.endorser, 1);
    copy(94, &o.further, 1);
}

// The record must have room for kEepromDumpSize32 bytes. The time is at 0, the image and vendor
// page lengths at 16 and 48, then the image at 256, the inquiry at 1280 and the vendor page at
// 1536. Gaps stay zero, and the numbers are in the machine's byte order.
void FillEepromDumpRecord32(BYTE* record, DWORD now) {
    const DeviceSetPageData& d = DeviceSetData();
    std::memset(record, 0, kEepromDumpSize32);
    const DWORD imageLength = 511, vendorLength = 100;
    std::memcpy(record, &now, 4);
    std::memcpy(record + 16, &imageLength, 4);
    std::memcpy(record + 48, &vendorLength, 4);
    std::memcpy(record + 256, d.image, 511);
    std::memcpy(record + 1280, d.inquiry, 96);
    std::memcpy(record + 1536, d.vendorPage, 100);
}

int DumpEepromToFile32(const std::string& windowsFolder) {
    if (windowsFolder.empty()) return 1;  // nothing is written without the Windows folder
    const std::string name = shellext::DumpProductName(DeviceSetData().inquiry);
    // The product name comes from the device: it names a file only when it
    // stays a plain name.
    if (name.find('/') != std::string::npos || name.find("..") != std::string::npos) return 0;
    const std::string folder = plat::JoinPath(windowsFolder, "twain_32/kvrscan32/DUMP");
    std::error_code ec;
    // The error code form does not throw on a file system error. A folder that could not be made
    // shows up as the failed open below, which returns 0.
    std::filesystem::create_directories(folder, ec);
    BYTE record[kEepromDumpSize32];
    FillEepromDumpRecord32(record, static_cast<DWORD>(std::time(nullptr)));
    FILE* f = std::fopen(plat::JoinPath(folder, "EEP" + name + ".bin").c_str(), "wb");
    if (!f) return 0;
    std::fwrite(record, 1, sizeof record, f);
    std::fclose(f);
    return 1;
}

// A window without a widget gets the plain page protocol and no page object. On WM_DESTROY the
// page goes first and the still-image device is released after it.
INT_PTR DeviceInfoPageProc32(plat::HWND window, UINT message, WPARAM, LPARAM) {
    if (!plat::WidgetOfWindow(window)) return PageProtocol32(kPageDeviceInfo, window, message);
    auto& page = TheDeviceInfoPage32();
    switch (message) {
    case shellext::WM_INITDIALOG:
        page = std::make_unique<DeviceInfoPage32>(window);
        shellext::EmbedPageWidget(window, page->Widget());
        page->Start();
        return 1;
    case shellext::WM_DESTROY:
        page.reset();
        ReleaseStiDevice();
        return 0;
    default:
        return PageProtocol32(kPageDeviceInfo, window, message);
    }
}

}  // namespace shellext32
