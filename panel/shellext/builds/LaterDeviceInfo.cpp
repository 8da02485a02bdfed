// The "Device Info" list of the later builds: the rows each build shows for
// each device type, from the two INQUIRY reads, the Device Set page's
// setting image, the firmware reply and the build's capability table; the
// dump of that data; and the strings in which a build's own texts differ.
#include "panel/shellext/builds/LaterDeviceInfo.h"

#include "panel/shellext/CustomControls.h"
#include "panel/shellext/DeviceInfoPage.h"
#include "panel/shellext/PageSet.h"
#include "panel/shellext/ScannerCommands.h"
#include "panel/shellext/builds/BuildProfile.h"
#include "panel/shellext/builds/LaterBuild.h"
#include "panel/shellext/builds/LaterDeviceSettings.h"
#include "platform/base/Paths.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <utility>

namespace shellext {
namespace later_info {

// InfoTypes({15, 16}) gives 0x18000.
constexpr uint32_t InfoTypes(std::initializer_list<WORD> types) {
    uint32_t set = 0;
    for (WORD t : types) set |= TypeBit(t);
    return set;
}

// What a build's list shows for which device type.
struct InfoRules {
    const char* build;
    uint32_t firmwareTypes;     // the revision rows come from the firmware reply
    uint32_t memoryTypes;       // "Scanner Memory" and "Serial No."
    // Tested only when the type is not in memoryTypes.
    uint32_t serialAloneTypes;  // "Serial No." without the memory row
    uint32_t lutTypes;          // zero brightness and contrast steps show "Use LUT"
    uint32_t edgeTypes;         // "Selective Edge Emphasis"
    uint32_t endorserFwTypes;   // "Endorser Firmware Version"
    uint32_t dualTypes;         // interface 2 shows "SCSI/USB"
    uint32_t linkTypes;         // "Currently connected interface"
    // Looked at after dateSerialTypes, so a type in both sets would get the date and the serial
    // number.
    uint32_t dateTypes;         // the first-use date alone
    uint32_t dateSerialTypes;   // the first-use date and the serial number
    // Applies to dateSerialTypes alone; the date of the dateTypes is read at kDateAt.
    int serialDateAt;           // where the date of the date-and-serial types is
};

// Offsets into the setting image. The date takes three bytes from here and the serial number three
// from kSerialAt, so the image has to reach byte 0x66.
constexpr int kDateAt = 0x60;
constexpr int kSerialAt = 0x64;

// The sets are positional, in the order of InfoRules, and a 0 set matches no type. quarnpanel has
// no row, so LaterHasOwnInfoList is false for it.
const InfoRules kInfoRules[] = {
    {"pirnopanel", InfoTypes({15, 16, 17}), InfoTypes({15}), InfoTypes({18}), InfoTypes({8, 13, 14, 16, 17}),
     InfoTypes({6, 9, 15, 18}), InfoTypes({15, 16}), InfoTypes({13, 14, 15, 16, 17, 18}), InfoTypes({16, 17}),
     InfoTypes({6, 9, 15, 18}), InfoTypes({13, 14, 16, 17}), kDateAt},
    {"raskopanel", InfoTypes({15, 16}), InfoTypes({15, 16}), 0, InfoTypes({8, 13, 14}),
     InfoTypes({6, 9, 13, 14, 15}), InfoTypes({15, 16}), InfoTypes({13, 14, 15, 16}), InfoTypes({16}),
     InfoTypes({6, 9, 15, 16}), InfoTypes({13, 14}), 0x53},
    {"resmapanel", InfoTypes({15, 16}), InfoTypes({15}), 0, InfoTypes({8, 13, 14, 16}), InfoTypes({6, 9, 15}),
     InfoTypes({15, 16}), InfoTypes({13, 14, 15, 16}), InfoTypes({16}), InfoTypes({6, 9, 15}),
     InfoTypes({13, 14, 16}), kDateAt},
    {"sotekpanel", InfoTypes({15}), InfoTypes({15}), 0, InfoTypes({8, 13, 14}), InfoTypes({6, 9, 13, 14, 15}),
     InfoTypes({15}), InfoTypes({13, 14, 15}), InfoTypes({15}), InfoTypes({6, 9, 15}), InfoTypes({13, 14}), 0x53},
    {"trivopanel", InfoTypes({15}), InfoTypes({15}), 0, InfoTypes({8, 13, 14}), InfoTypes({6, 9, 13, 14, 15}),
     InfoTypes({15}), InfoTypes({13, 14, 15}), 0, InfoTypes({6, 9, 15}), InfoTypes({13, 14}), 0x53},
    {"jorvapanel", InfoTypes({15}), InfoTypes({15}), 0, InfoTypes({8, 13, 14}), InfoTypes({6, 9, 13, 14, 15}),
     InfoTypes({15}), InfoTypes({13, 14, 15}), InfoTypes({15}), InfoTypes({6, 9, 15}), InfoTypes({13, 14}), 0x53},
    {"ulmarpanel", 0, 0, 0, InfoTypes({8, 13, 14}), InfoTypes({6, 9}), 0, InfoTypes({13, 14}), 0,
     InfoTypes({6, 9}), InfoTypes({13, 14}), 0x53},
};

const InfoRules* RulesOf(const char* build) {
    for (const InfoRules& r : kInfoRules)
        if (build && std::strcmp(r.build, build) == 0) return &r;
    return nullptr;
}

// The type-8 model whose identification always shows "Flatbed".
const char kInfoFlatbedModel[] = "Yorbel ";

// Texts in which a build differs from the module's string table.
struct BuildString {
    const char* build;
    UINT id;
    const char* text;
};
// Looked up by build and id together. 4019 and 4020 head the two endorser groups that raskopanel
// shows for type 16, and 2206 labels its third revision row.
const BuildString kBuildStrings[] = {
    {"raskopanel", 2206, "Firmware Version (PUC)"},
    {"raskopanel", 4018, "Separator Roller :"},
    {"raskopanel", 4019, "Endorser(pre)"},
    {"raskopanel", 4020, "Endorser(post)"},
    {"raskopanel", 4021, "Remaining Ink:"},
    {"ulmarpanel", 2050, "Double Feed Detection"},
    {"ulmarpanel", 2510, "Pick Roller Counts:"},
    {"ulmarpanel", 2511, "Pad Counts:"},
    {"ulmarpanel", 2512, "Ablation Page Count:"},
};

// Big-endian, as SCSI data is: 0x02 0x58 reads as 600. The caller must make sure the bytes at the
// offset exist.
DWORD InfoBe16(const BYTE* b, int at) { return (b[at] << 8) | b[at + 1]; }
DWORD InfoBe32(const BYTE* b, int at) {
    // The cast keeps a top byte of 0x80 or more from being shifted into the sign bit of an int.
    return (static_cast<DWORD>(b[at]) << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3];
}
// At most 63 bytes are copied, so the zeroed buffer stays terminated. The text ends at the first
// zero byte, and padding spaces are kept.
std::string InfoText(const BYTE* bytes, size_t n) {
    char buffer[64] = {};
    std::memcpy(buffer, bytes, n < 63 ? n : 63);
    return buffer;
}

// The row writers of the list.
class InfoRows {
public:
    explicit InfoRows(CTreeList& list) : list_(list) {}
    void Text(int g, UINT label, const std::string& text) { list_.AddEntryFromResource(g, label, text); }
    // An empty unit still leaves the space after the number.
    void Number(int g, UINT label, long n, const char* unit) {
        char v[64];
        std::snprintf(v, sizeof v, "%ld %s", n, unit);
        Text(g, label, v);
    }
    void Unsigned(int g, UINT label, DWORD n, const char* unit) {
        char v[64];
        // Only the low 16 bits are shown: 70000 would appear as 4464. Wider values belong in
        // UnsignedLong.
        std::snprintf(v, sizeof v, "%u %s", static_cast<unsigned>(n & 0xFFFF), unit);
        Text(g, label, v);
    }
    void UnsignedLong(int g, UINT label, DWORD n, const char* unit) {
        char v[64];
        std::snprintf(v, sizeof v, "%lu %s", static_cast<unsigned long>(n), unit);
        Text(g, label, v);
    }
    // Any non-zero flag is a yes, so callers can pass a masked bit such as v[28] & 0x08 directly.
    void YesNo(int g, UINT label, int flag) { Text(g, label, ModuleString(flag ? 2069 : 2070)); }
    void YesOrUseLut(int g, UINT label, int flag) { Text(g, label, ModuleString(flag ? 2069 : 2513)); }

private:
    CTreeList& list_;
};

// An endorser group from its byte of page 0xF0.
void EndorserGroup(InfoRows& rows, int g, UINT heading, BYTE bits, bool firmware, const BYTE* version) {
    // One of the top three bits has to be set for the group to count as fitted. 0xA3 shows 2065
    // and 2046 as yes, 2066 as no and the number 3; 0x03 shows the heading row with a no and
    // nothing else.
    const bool fitted = (bits & 0xE0) != 0;
    rows.YesNo(g, heading, fitted);
    if (!fitted) return;
    rows.YesNo(g, 2065, bits & 0x80);
    rows.YesNo(g, 2066, bits & 0x40);
    rows.YesNo(g, 2046, bits & 0x20);
    rows.Unsigned(g, 2042, bits & 0x0F, "");
    if (firmware) rows.Text(g, 3002, InfoText(version, 4));
}

}  // namespace later_info

// Has to be true before FillLaterDeviceInfoList is called, because that function dereferences the
// rules without a test.
bool LaterHasOwnInfoList() { return later_info::RulesOf(TheBuild().name) != nullptr; }

// Null means the current build has no text of its own for the id. An earlier build leaves at once,
// without searching the table.
const char* LaterBuildString(UINT id) {
    const char* build = TheBuild().name;
    if (!build || !TheLaterBuild()) return nullptr;
    for (const later_info::BuildString& s : later_info::kBuildStrings)
        if (s.id == id && std::strcmp(s.build, build) == 0) return s.text;
    return nullptr;
}

// Fills the list from data that other code has already put into the shared records: the INQUIRY
// answer, the vital product data and the setting image. Only the firmware reply is requested here.
// Rows are appended group by group, so the order of the statements is the order on the page.
void FillLaterDeviceInfoList(PageRecord* r, QWidget* dialog) {
    using namespace later_info;
    const InfoRules& rules = *RulesOf(TheBuild().name);
    DeviceInfoPageRecord& info = DeviceInfoData();
    // The list object is created once, kept in the shared page data and attached to the dialog
    // again on each fill.
    if (!info.list) info.list = std::make_unique<CTreeList>();
    CTreeList& list = *info.list;
    list.Attach(r ? r->resourceModule : nullptr, dialog, 1004);
    list.AddTextFromResource(2068, 150);
    list.AddTextFromResource(2067, 200);
    const char* dpi = ModuleString(2073);
    const char* steps = ModuleString(2074);
    const char* pixel = ModuleString(2094);
    const int32_t row = ThePageSet().modelRow;
    RefreshDeviceInfoItem(info.vpd, DeviceCapabilityTable(), row);
    // A negative row means no model was matched. The scan values then come from the device's own
    // page, the function rows all show no and the interface rows are left out.
    const DeviceCapabilityRow* cap = row >= 0 ? &DeviceCapabilityTable()[row] : nullptr;
    const BYTE* q = info.inquiry;
    const BYTE* v = info.vpd;
    later::DeviceSetContext& context = later::TheDeviceSetContext();
    const BYTE* img = context.settingImage.bytes;
    const WORD type = ThePageSet().deviceType;
    const bool rasko = std::strcmp(rules.build, "raskopanel") == 0;
    const bool pirno = std::strcmp(rules.build, "pirnopanel") == 0;
    const bool rasko16 = rasko && type == 16;
    InfoRows rows(list);

    // Group 0: identification, revision, first use and serial number.
    rows.Text(0, 2075, "");
    // Standard INQUIRY layout: vendor at byte 8, product at 16, revision at 32.
    rows.Text(0, 2000, InfoText(q + 8, 8));
    rows.Text(0, 2001, InfoText(q + 16, 16));
    BYTE firmware[24] = {};
    bool firmwareRead = false;
    if (InSet(rules.firmwareTypes, type)) {
        // The reply is received only after the command has succeeded. If either step fails, no
        // revision row is written and the endorser versions are left out as well. Bytes 0 to 7
        // hold two revisions and 8 to 11 the endorser's; raskopanel's type 16 reads 24 bytes for a
        // second endorser version at 12 and a third revision at 16.
        firmwareRead = later::RunDiagnosticCommand(&context, kDiagGetFirmVersion, nullptr, 0) == 1 &&
                       ReceiveDiagnosticResult(context.record, firmware, rasko16 ? 24 : 12) == 1;
        if (firmwareRead) {
            if (type == 15 || rasko16) {
                rows.Text(0, 3000, InfoText(firmware, 4));
                rows.Text(0, 3001, InfoText(firmware + 4, 4));
                if (rasko16) rows.Text(0, 2206, InfoText(firmware + 16, 4));
            } else {
                // The remaining types show just the first four bytes, under the same label as the
                // INQUIRY revision.
                rows.Text(0, 2002, InfoText(firmware, 4));
            }
        }
    } else {
        rows.Text(0, 2002, InfoText(q + 32, 4));
    }
    // A 24-bit big-endian number: 01 E2 40 is 123456, shown as 00123456 in row 2101 and without
    // leading zeros in row 3004.
    const DWORD serial = (static_cast<DWORD>(img[kSerialAt]) << 16) | (img[kSerialAt + 1] << 8) | img[kSerialAt + 2];
    auto date = [&](int at) {
        char text[64];
        // Only the second and third bytes decide whether a date is present, so 0, 3, 15 is shown
        // as 00/03/15. The bytes are plain binary, not BCD: 0x10 prints as 16.
        if (img[at + 1] == 0 || img[at + 2] == 0) std::snprintf(text, sizeof text, "Not Registed");
        else std::snprintf(text, sizeof text, "%02d/%02d/%02d", img[at], img[at + 1], img[at + 2]);
        rows.Text(0, 2100, text);
    };
    if (InSet(rules.dateSerialTypes, type)) {
        date(rules.serialDateAt);
        char text[64];
        if (serial == 0) std::snprintf(text, sizeof text, "Not Defined");
        else std::snprintf(text, sizeof text, "%08d", static_cast<int>(serial));
        rows.Text(0, 2101, text);
    } else if (InSet(rules.dateTypes, type)) {
        date(kDateAt);
    } else {
        rows.Text(0, 2100, "UNKNOWN");
    }
    if (InSet(rules.memoryTypes, type)) {
        // A 12-bit size from all of byte 34 and the upper half of byte 35: 04 00 gives 0x040,
        // shown as 64 MB.
        rows.Number(0, 3003, static_cast<long>(((v[34] << 4) | (v[35] >> 4)) & 0xFFF), "MB");
        rows.Number(0, 3004, static_cast<long>(serial), "");
    } else if (InSet(rules.serialAloneTypes, type)) {
        rows.Number(0, 3004, static_cast<long>(serial), "");
    }

    // Group 1: scanning area.
    rows.Text(1, 2076, "");
    // The offsets are not evenly spaced, since byte 9 is skipped. Flag 0x100 takes all six values
    // from the capability row, even zero ones. The labels run from 2003 to 2008, so the order of
    // the offsets fixes which label gets which value.
    const int resolutionAt[6] = {5, 7, 10, 12, 14, 16};
    for (int i = 0; i < 6; ++i) {
        const DWORD value = cap && (cap->flags & 0x100) ? cap->resolutions[i] : InfoBe16(v, resolutionAt[i]);
        rows.Unsigned(1, static_cast<UINT>(2003 + i), value, dpi);
    }
    // Flag 4 covers width and length together. Both are written in full 32 bits, unlike the
    // resolutions.
    rows.UnsignedLong(1, 2010, cap && (cap->flags & 4) ? cap->windowWidth : InfoBe32(v, 20), pixel);
    rows.UnsignedLong(1, 2011, cap && (cap->flags & 4) ? cap->windowLength : InfoBe32(v, 24), pixel);
    if (cap && (cap->flags & 1)) {
        // Code 4 is known to pirnopanel alone. Any other code gives 0, and the row is then left
        // out.
        const UINT size = cap->paperSize == 1 ? 2086 : cap->paperSize == 2 ? 2085 : (pirno && cap->paperSize == 4) ? 4018 : 0;
        if (size) rows.Text(1, 2084, ModuleString(size));
    }

    // Group 2: video output.
    rows.Text(2, 2077, "");
    rows.YesNo(2, 2013, v[28] & 0x02);
    rows.YesNo(2, 2014, v[28] & 0x04);
    rows.YesNo(2, 2015, v[28] & 0x08);
    // One yes for any of the three top bits.
    rows.YesNo(2, 2016, v[28] & 0xE0);

    // Group 3: physical functions.
    rows.Text(3, 2078, "");
    rows.YesNo(3, 2017, v[32] & 0x02);
    rows.YesNo(3, 2018, v[32] & 0x10);
    rows.YesNo(3, 2019, v[32] & 0x20);
    // Seven characters are compared, including the space, so a longer name without a space after
    // Yorbel needs bit 0x40 to show yes.
    rows.YesNo(3, 2020, std::memcmp(q + 16, kInfoFlatbedModel, 7) == 0 || (v[32] & 0x40));
    rows.YesNo(3, 2021, v[32] & 0x80);
    if (type == 8) {
        char text[64];
        // Type 8 gives a byte count in bytes 34 to 37: 00 20 00 00 is 2097152, shown as 2048 KB.
        // The row appears even for zero.
        std::snprintf(text, sizeof text, "%d KB", static_cast<int32_t>(InfoBe32(v, 34)) / 1024);
        rows.Text(3, 2022, text);
    } else {
        // Here the upper half lies in bytes 36 and 37 and the lower half in 34 and 35, with the
        // last four bits dropped: 04 00 00 00 gives 0x400 >> 4, or 64 MB. A zero size writes no
        // row.
        const DWORD memory = ((static_cast<DWORD>(v[36]) << 24) | (v[37] << 16) | (v[34] << 8) | v[35]) >> 4;
        if (memory) rows.UnsignedLong(3, 2022, memory, "MB");
    }

    // Group 4: imaging.
    rows.Text(4, 2079, "");
    const bool lut = InSet(rules.lutTypes, type);
    // Zero steps show a no, or the "Use LUT" text where the rules allow it. Row 2024 passes false,
    // so it never shows that text.
    auto stepRow = [&](UINT label, BYTE value, bool useLut) {
        if (value) rows.Unsigned(4, label, value, steps);
        else if (useLut) rows.YesOrUseLut(4, label, 0);
        else rows.YesNo(4, label, 0);
    };
    stepRow(2023, v[82], lut);
    stepRow(2024, v[83], false);
    stepRow(2025, v[84], lut);
    // Each of these two bytes holds two numbers: 0x35 gives 3 and then 5.
    rows.Unsigned(4, 2026, v[86] >> 4, "");
    rows.Unsigned(4, 2027, v[86] & 0x0F, "");
    rows.Unsigned(4, 2028, v[87] >> 4, "");
    rows.Unsigned(4, 2029, v[87] & 0x0F, "");
    rows.YesNo(4, 2037, v[88] & 0x01);
    rows.YesNo(4, 2038, v[89] & 0x80);
    rows.YesNo(4, 2039, v[89] & 0x40);

    // Group 5: image processing.
    UINT ipc = 2070;
    // The product-id suffix is tested first, and types 6 and 9 then have a fixed text while the
    // others follow bit 0x20 of byte 89. Without the suffix the row stays at no, except for
    // pirnopanel's type 18 with bit 0x40 set.
    if (ProductIdHasSuffixI(q)) ipc = (type == 6 || type == 9) ? 2091 : (v[89] & 0x20) ? 2072 : 2071;
    else if (pirno && type == 18 && (v[88] & 0x40)) ipc = 2091;
    rows.Text(5, 2044, ModuleString(ipc));
    rows.YesNo(5, 2030, v[88] & 0x80);
    rows.YesNo(5, 2031, v[88] & 0x40);
    rows.YesNo(5, 2032, v[88] & 0x20);
    rows.YesNo(5, 2033, v[88] & 0x10);
    // Type 17 of pirnopanel shows yes whatever the bit says.
    rows.YesNo(5, 2034, (pirno && type == 17) || (v[88] & 0x08));
    // For pirnopanel's type 18 both 0x04 and 0x40 must be set: a byte of 0x04 shows no there and
    // yes elsewhere.
    rows.YesNo(5, 2035, (v[88] & 0x04) && !(pirno && type == 18 && !(v[88] & 0x40)));
    // raskopanel's type 16 is not in its edge set; a clear bit 0x20 in INQUIRY byte 46 means yes.
    const bool edge = InSet(rules.edgeTypes, type) || (rasko16 && !(q[46] & 0x20));
    rows.YesNo(5, 2057, edge);
    rows.YesNo(5, 2036, v[88] & 0x02);

    // Group 6: compression.
    rows.YesNo(6, 2081, v[90]);
    // The seven rows test bits 0x80 down to 0x02. A byte of 0x01 therefore shows yes in the
    // heading row and seven times no below it.
    if (v[90]) {
        const UINT compression[7] = {2058, 2059, 2060, 2061, 2062, 2063, 2064};
        for (int i = 0; i < 7; ++i) rows.YesNo(6, compression[i], v[90] & (0x80 >> i));
    }

    // Group 7 (and 8): the endorsers.
    const bool endorserFw = firmwareRead && InSet(rules.endorserFwTypes, type);
    EndorserGroup(rows, 7, rasko16 ? 4020 : 2041, v[92], endorserFw, firmware + 8);
    int g = 8;
    // The second endorser takes group 8 and moves the rest on by one: the miscellaneous rows are
    // then in group 9 and the interface in 10, otherwise in 8 and 9.
    if (rasko16) EndorserGroup(rows, g++, 4019, v[93], endorserFw, firmware + 12);

    // Miscellaneous functions.
    rows.Text(g, 2047, "");
    const WORD functions = cap ? cap->functions : 0;
    // The order is that of the display, not of the bits: 0x0400 stands between 0x0040 and 0x0080.
    const std::pair<UINT, WORD> misc[] = {{2048, 0x0001}, {2049, 0x0002}, {2050, 0x0004}, {2051, 0x0008},
                                          {2052, 0x0010}, {2053, 0x0020}, {2054, 0x0040}, {2093, 0x0400},
                                          {2055, 0x0080}, {2056, 0x0100}, {2098, 0x0800}};
    for (const auto& [label, bit] : misc) rows.YesNo(g, label, functions & bit);
    ++g;

    // Interface.
    if (cap && (cap->flags & 0x10)) {
        UINT name = 0;
        if (cap->interfaceCode == 1) name = 2087;
        else if (cap->interfaceCode == 2) name = InSet(rules.dualTypes, type) ? 2521 : 2088;
        else if (cap->interfaceCode == 16) name = 2099;
        rows.Text(g, 2045, name ? ModuleString(name) : "");
        if (InSet(rules.linkTypes, type)) {
            // Byte 98 values above 2 leave the text empty.
            const UINT now = v[98] == 0 ? 2203 : v[98] == 1 ? 2204 : v[98] == 2 ? 2205 : 0;
            rows.Text(g, 2202, now ? ModuleString(now) : "");
        }
    }
    list.Rebuild();
}

// True for every build but ulmarpanel, earlier ones included, so it says nothing about whether the
// build is a later one. The name is never null here, because SelectBuild stops before the empty
// last row.
bool LaterWritesDump() { return std::strcmp(TheBuild().name, "ulmarpanel") != 0; }

}  // namespace shellext
