/*
 * Shows the device's own data in a grouped list and writes the same bytes to a binary file.
 * StartDeviceInfoPage drives the flow: it checks the device, reads the inquiry and vpd bytes into
 * the shared record g_info, has the device settings read, then fills the list and writes the dump.
 * This order matters, because the fill and the dump take these bytes from memory, and the fill
 * first merges capability overrides into g_info.vpd in place. Builds with their own list branch
 * off to the later functions.
 */
#include "panel/shellext/DeviceInfoPage.h"

#include "panel/shellext/CustomControls.h"
#include "panel/shellext/DeviceSettings.h"
#include "panel/shellext/PageSet.h"
#include "panel/shellext/ScannerCommands.h"
#include "panel/shellext/builds/BuildPages.h"
#include "panel/shellext/builds/BuildProfile.h"
#include "panel/shellext/builds/LaterBuild.h"
#include "panel/shellext/builds/LaterDeviceInfo.h"
#include "panel/shellext/builds/LaterDeviceSettings.h"
#include "platform/base/Paths.h"
#include "platform/base/Text.h"
#include "platform/module/VersionInfo.h"
#include "platform/ui/MessageBox.h"

#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <vector>

namespace shellext {
namespace {

// Rows in the order of the model table, one for each of its rows; the
// simulated models report all they have, so no row overrides them.
const DeviceCapabilityRow kCapabilities[] = {
    {0x0015, 1, 5100, 6600, 2, 0x0FFF, nullptr, {}},  // SIMSCAN DX100
    {0x0015, 1, 5100, 6600, 2, 0x0FFF, nullptr, {}},
    {0x0015, 2, 7000, 9900, 2, 0x01FF, nullptr, {}},
    {0x0015, 2, 7000, 9900, 2, 0x01FF, nullptr, {}},
    {0x0015, 1, 5100, 6600, 1, 0x00FF, nullptr, {}},
    {0x0001, 1, 0, 0, 0, 0x00FF, nullptr, {}},
    {0x0015, 1, 5100, 6600, 16, 0x0FFF, nullptr, {}},
    {0x0015, 4, 2480, 3500, 16, 0x00FF, nullptr, {}},
    {0x0015, 1, 5100, 6600, 16, 0x0FFF, nullptr, {}},
    {0x0015, 1, 5100, 6600, 16, 0x0FFF, nullptr, {}},
    {0x0000, 0, 0, 0, 0, 0, nullptr, {}},
    {0x0015, 1, 5100, 6600, 2, 0x00FF, nullptr, {}},
    {0x0015, 1, 5100, 6600, 2, 0x00FF, nullptr, {}},
    {0x0015, 2, 7000, 9900, 2, 0x00FF, nullptr, {}},  // Ganter 2100
    {0x0015, 2, 7000, 9900, 2, 0x00FF, nullptr, {}},  // Hobrin 3100
};

// The flatbed model whose identification always shows "Flatbed".
const char kFlatbedModelPrefix[] = "Ganter ";

constexpr int32_t kCapabilityRows = static_cast<int32_t>(sizeof kCapabilities / sizeof kCapabilities[0]);

// Shared by the reads, the fill and the dump. The list stays null until FillDeviceInfoList creates
// it, and the buffers start zeroed, so a text built before a read comes out empty.
DeviceInfoPageRecord g_info = {nullptr, {}, {}};

DeviceType InfoType() { return ThePageSet().deviceType; }
bool InfoTypeIn(std::initializer_list<DeviceType> types) {
    for (DeviceType t : types)
        if (t == InfoType()) return true;
    return false;
}
DWORD Be16(const BYTE* b, int at) { return (b[at] << 8) | b[at + 1]; }
DWORD Be32(const BYTE* b, int at) {
    return (static_cast<DWORD>(b[at]) << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3];
}

// Turns a fixed-width device field, which may lack a terminator, into a string. The zeroed buffer
// supplies the end, the cap of 63 bytes preserves it, and a zero byte inside the field ends the
// text early. Padding spaces stay in.
std::string Text(const BYTE* bytes, size_t n) {
    char buffer[64] = {};
    std::memcpy(buffer, bytes, n < 63 ? n : 63);
    return buffer;
}

// Needs the list that FillDeviceInfoList creates. The ListSet helpers below all end up here, so
// none may run earlier.
CTreeList& List() { return *g_info.list; }

void ListSetText(int g, UINT label, const std::string& text) { List().AddEntryFromResource(g, label, text); }
void ListSetNumberWithUnit(int g, UINT label, long n, const char* unit) {
    char v[64];
    std::snprintf(v, sizeof v, "%ld %s", n, unit);
    ListSetText(g, label, v);
}
// Keeps the low 16 bits, so 65537 would show as 1. Values that can be wider, such as window sizes,
// go through ListSetUnsignedLongWithUnit.
void ListSetUnsignedWithUnit(int g, UINT label, DWORD n, const char* unit) {
    char v[64];
    std::snprintf(v, sizeof v, "%u %s", static_cast<unsigned>(n & 0xFFFF), unit);
    ListSetText(g, label, v);
}
void ListSetUnsignedLongWithUnit(int g, UINT label, DWORD n, const char* unit) {
    char v[64];
    std::snprintf(v, sizeof v, "%lu %s", static_cast<unsigned long>(n), unit);
    ListSetText(g, label, v);
}
void ListSetYesNo(int g, UINT label, int flag) { ListSetText(g, label, ModuleString(flag ? 2069 : 2070)); }
void ListSetYesOrUseLut(int g, UINT label, int flag) { ListSetText(g, label, ModuleString(flag ? 2069 : 2513)); }

bool In(uint32_t set) { return InSet(set, InfoType()); }

// The Kemlo family (kemlopanel, type 20): its "Initial Use" date from the
// setting image, and the serial text.
std::string KemloInitialUse(const BYTE* img) {
    const DWORD month = Be16(img, 34), day = Be16(img, 36), year = Be16(img, 38);
    if (year < 1900 || year > 3000 || month < 1 || month > 12 || day < 1 || day > 31) return "UNKNOWN";
    char text[64];
    std::snprintf(text, sizeof text, "%04d/%02d/%02d", static_cast<int>(year), static_cast<int>(month),
                  static_cast<int>(day));
    return text;
}
std::string KemloSerial(const BYTE* img) {
    // One byte above 0x7F among the 24 tested makes the whole serial UNKNOWN; a zeroed field
    // passes and gives an empty text.
    for (int i = 0; i < 24; ++i)
        if (img[46 + i] > 0x7F) return "UNKNOWN";
    return Text(img + 46, 31);
}

// The "On Board IPC" value (a string id).
UINT OnBoardIpcText(const BYTE* q, const BYTE* v) {
    const BuildPages& pages = ThePages();
    // The product id decides first: with the suffix, types 6 and 9 get 2091, and other types get
    // 2072 or 2071 by bit 0x20 of v[89]. The Quarn test is reached without the suffix only.
    if (ProductIdHasSuffixI(q)) return InfoTypeIn({6, 9}) ? 2091 : (v[89] & 0x20) ? 2072 : 2071;
    if (pages.quarnIpcType != 0 && InfoType() == pages.quarnIpcType && (v[88] & 0x40)) return 2091;
    return 2070;
}

// The "Miscellaneous" group and the interface group under their numbers.
void FillMiscellaneousAndInterface(const DeviceCapabilityRow* cap, int misc, int port, const BYTE* v, const BYTE* q) {
    const BuildPages& pages = ThePages();
    ListSetText(misc, 2047, "");
    const WORD functions = cap ? cap->functions : 0;
    // Pairs each label with its bit. For 0x01FF, labels 2093 (0x0400) and 2098 (0x0800) read no
    // and the other nine yes. Without a capability row the mask is 0 and all read no.
    const std::pair<UINT, WORD> bits[] = {{2048, 0x0001}, {2049, 0x0002}, {2050, 0x0004}, {2051, 0x0008},
                                          {2052, 0x0010}, {2053, 0x0020}, {2054, 0x0040}, {2093, 0x0400},
                                          {2055, 0x0080}, {2056, 0x0100}, {2098, 0x0800}};
    for (const auto& [label, bit] : bits) ListSetYesNo(misc, label, functions & bit);
    if (!cap || !(cap->flags & 0x10)) return;
    UINT name = 0;
    if (cap->interfaceCode == 1) name = 2087;
    else if (cap->interfaceCode == 2) name = In(pages.scsiUsbTypes) ? 2521 : 2088;
    else if (cap->interfaceCode == 16 || (pages.kemloProfile && cap->interfaceCode == 32)) name = 2099;
    ListSetText(port, 2045, name ? ModuleString(name) : "");
    // Type 20 takes this value from inquiry byte 95, where 0 is not a listed value and gives
    // UNKNOWN. The connected types take it from v[98], where 0 selects string 2203 and an unlisted
    // value gives an empty text.
    if (pages.kemloProfile && InfoType() == 20) {
        const UINT now = q[95] == 1 ? 2204 : q[95] == 2 ? 2205 : 0;
        ListSetText(port, 2202, now ? ModuleString(now) : "UNKNOWN");
    } else if (In(pages.connectedTypes)) {
        const UINT now = v[98] == 0 ? 2203 : v[98] == 1 ? 2204 : v[98] == 2 ? 2205 : 0;
        ListSetText(port, 2202, now ? ModuleString(now) : "");
    }
}

// Groups 2 to 6 of the Kemlo family: a fixed profile; no endorser group.
void FillKemloProfileGroups(const BYTE* q) {
    const BYTE* v = g_info.vpd;
    const char* steps = ModuleString(2074);
    ListSetText(2, 2077, "");
    for (UINT label : {2013u, 2014u, 2015u, 2016u}) ListSetYesNo(2, label, 1);
    ListSetText(3, 2078, "");
    ListSetYesNo(3, 2017, 1);
    ListSetYesNo(3, 2018, 0);
    ListSetYesNo(3, 2019, 0);
    ListSetYesNo(3, 2020, 1);
    ListSetYesNo(3, 2021, 1);
    ListSetText(4, 2079, "");
    for (UINT label : {2023u, 2024u, 2025u}) ListSetUnsignedWithUnit(4, label, 255, steps);
    ListSetUnsignedWithUnit(4, 2026, 1, "");
    ListSetUnsignedWithUnit(4, 2027, 0, "");
    ListSetUnsignedWithUnit(4, 2028, 0, "");
    ListSetUnsignedWithUnit(4, 2029, 1, "");
    for (UINT label : {2037u, 2038u, 2039u}) ListSetYesNo(4, label, 0);
    ListSetText(5, 2044, ModuleString(OnBoardIpcText(q, v)));
    for (UINT label : {2030u, 2031u, 2032u, 2033u, 2034u, 2035u, 2057u, 2036u}) ListSetYesNo(5, label, 0);
    ListSetYesNo(6, 2081, 0);
}

}  // namespace

const DeviceCapabilityRow* DeviceCapabilityTable() {
    if (const LaterBuild* later = TheLaterBuild()) return LaterCapabilityTable(*later);
    return kCapabilities;
}
DeviceInfoPageRecord& DeviceInfoData() { return g_info; }

int ProductIdHasSuffixI(const BYTE* inquiry) {
    const char* p = reinterpret_cast<const char*>(inquiry + 16);
    // Walks back from the end of the 16-byte product id. The 'i' counts only within the unbroken
    // run of lower-case letters that closes the field: "ic" at the end gives 1, while any other
    // kind of byte stops the walk with 0.
    for (int i = 15; i >= 1; --i) {
        const char c = p[i];
        if (c < 'a' || c > 'z') return 0;
        if (c == 'i') return 1;
    }
    return 0;
}

std::string DumpProductName(const BYTE* inquiry) {
    char name[17] = {};
    std::memcpy(name, inquiry + 16, 16);
    // Clears bytes from the end until a lower-case letter is met, so "Ganter 2100" loses the
    // digits and the space and becomes "Ganter". Index 0 is never cleared.
    for (int i = 15; i >= 1; --i) {
        const char c = name[i];
        if (c >= 'a' && c <= 'z') break;
        name[i] = 0;
    }
    return name;
}

// Callers must test for null; FillDeviceInfoList then relies on the values the device reported.
const DeviceCapabilityRow* CapabilityRowOf(int32_t row) {
    // A later build's rows run parallel to its own model table.
    if (const LaterBuild* later = TheLaterBuild()) return row >= 0 ? &LaterCapabilityTable(*later)[row] : nullptr;
    return row >= 0 && row < kCapabilityRows ? &kCapabilities[row] : nullptr;
}

void RefreshDeviceInfoItem(BYTE* vpd, const DeviceCapabilityRow* table, int32_t row) {
    // Only the built-in table has a known length here, recognised by its pointer; a row into
    // another table has to be valid already.
    if (row < 0 || !table || (table == kCapabilities && row >= kCapabilityRows)) return;
    const DeviceCapabilityRow& c = table[row];
    // Both flag 0x80 and a non-null pointer are needed. The built-in rows have neither, so for
    // them nothing changes.
    if (!(c.flags & 0x80) || !c.override) return;
    const CapabilityOverride& o = *c.override;
    // Zero bytes count as not reported, so copy fills just those fields, except for types 10 and
    // 11, where the override replaces reported data too.
    auto zero = [&](int at, int n) {
        for (int i = 0; i < n; ++i)
            if (vpd[at + i]) return false;
        return true;
    };
    const bool all = InfoType() == 10 || InfoType() == 11;
    auto copy = [&](int at, const BYTE* from, int n) {
        if (all || zero(at, n)) std::memcpy(vpd + at, from, static_cast<size_t>(n));
    };
    copy(28, &o.video, 1);
    copy(32, o.physical, 2);
    copy(34, o.memory, 4);
    // Bytes 82 to 87 are tested as one block: a single nonzero byte, say at 84, keeps the device's
    // steps and counts together. Two separate copy calls could mix device steps with override
    // counts.
    if (all || zero(82, 6)) {
        std::memcpy(vpd + 82, o.steps, 4);
        std::memcpy(vpd + 86, o.counts, 2);
    }
    copy(88, o.imaging, 2);
    copy(90, o.compression, 2);
    copy(92, &o.endorser, 1);
    copy(94, &o.further, 1);
}

void FillDeviceInfoList(PageRecord* r, QWidget* dialog) {
    if (LaterHasOwnInfoList()) {
        FillLaterDeviceInfoList(r, dialog);
        return;
    }
    // Created once and kept in g_info; each fill attaches it to the dialog at hand, so it also
    // serves a page that is opened again.
    if (!g_info.list) g_info.list = std::make_unique<CTreeList>();
    CTreeList& list = List();
    list.Attach(r ? r->resourceModule : nullptr, dialog, 1004);
    list.AddTextFromResource(2068, 150);
    list.AddTextFromResource(2067, 200);
    const char* dpi = ModuleString(2073);
    const char* steps = ModuleString(2074);
    const char* pixel = ModuleString(2094);
    const int32_t row = ThePageSet().modelRow;
    // Must come before the entries are built, as it writes into g_info.vpd, which v points to
    // below.
    RefreshDeviceInfoItem(g_info.vpd, DeviceCapabilityTable(), row);
    const DeviceCapabilityRow* cap = CapabilityRowOf(row);
    const BuildPages& pages = ThePages();
    const bool kemlo20 = pages.kemloProfile && InfoType() == 20;
    const BYTE* q = g_info.inquiry;
    const BYTE* v = g_info.vpd;
    const BYTE* img = DeviceSetData().image.bytes;

    // Group 0.
    ListSetText(0, 2075, "");
    ListSetText(0, 2000, Text(q + 8, 8));
    ListSetText(0, 2001, Text(q + 16, 16));
    BYTE firmware[12] = {};
    bool firmwareOk = false;
    // The command runs just for types that show its result. Both calls have to return 1; otherwise
    // the entries that depend on it are left out or shown empty.
    if (!kemlo20 && (InfoType() == 15 || In(pages.firmwareRevisionTypes) || In(pages.endorserFirmwareTypes)))
        firmwareOk = RunDiagnosticCommand(r, kDiagGetFirmVersion, nullptr, 0) == 1 &&
                     ReceiveDiagnosticResult(r, firmware, sizeof firmware) == 1;
    // A 24-bit number, high byte first: 0x01, 0xE2, 0x40 is 123456, shown as 00123456 under 2101.
    const DWORD serial = (static_cast<DWORD>(img[100]) << 16) | (img[101] << 8) | img[102];
    if (kemlo20) {
        ListSetText(0, 2002, Text(q + 32, 4));
        ListSetText(0, 2100, KemloInitialUse(img));
        ListSetText(0, 2101, KemloSerial(img));
    } else {
        // Type 15 gets two entries from the firmware result and does not fall back on the inquiry
        // bytes; if the command failed, it gets none here.
        if (InfoType() == 15 && firmwareOk) {
            ListSetText(0, 3000, Text(firmware, 4));
            ListSetText(0, 3001, Text(firmware + 4, 4));
        } else if (In(pages.firmwareRevisionTypes)) {
            if (firmwareOk) ListSetText(0, 2002, Text(firmware, 4));
        } else if (InfoType() != 15) {
            ListSetText(0, 2002, Text(q + 32, 4));
        }
        if (In(pages.initialUseSerialTypes | pages.initialUseOnlyTypes)) {
            char date[64];
            if (img[97] == 0 || img[98] == 0) std::snprintf(date, sizeof date, "Not Registed");
            else std::snprintf(date, sizeof date, "%02d/%02d/%02d", img[96], img[97], img[98]);
            ListSetText(0, 2100, date);
        } else {
            ListSetText(0, 2100, "UNKNOWN");
        }
        if (In(pages.initialUseSerialTypes)) {
            char text[64];
            if (serial == 0) std::snprintf(text, sizeof text, "Not Defined");
            else std::snprintf(text, sizeof text, "%08d", static_cast<int>(serial));
            ListSetText(0, 2101, text);
        }
    }
    if (InfoType() == 15) {
        ListSetNumberWithUnit(0, 3003, static_cast<long>(Be32(v, 34) >> 20), "MB");
        ListSetNumberWithUnit(0, 3004, static_cast<long>(serial), "");
    } else if (In(pages.serialNoTypes)) {
        ListSetNumberWithUnit(0, 3004, static_cast<long>(serial), "");
    }

    // Group 1.
    ListSetText(1, 2076, "");
    // Offsets of six big-endian words. The step from 7 to 10 skips a byte, so they cannot be
    // computed from i.
    const int resOffsets[6] = {5, 7, 10, 12, 14, 16};
    for (int i = 0; i < 6; ++i) {
        const DWORD value = cap && (cap->flags & 0x100) ? cap->resolutions[i] : Be16(v, resOffsets[i]);
        ListSetUnsignedWithUnit(1, static_cast<UINT>(2003 + i), value, dpi);
    }
    if (kemlo20) {
        // The window in units of two pixels of the standard data.
        const bool own = cap && (cap->flags & 4);
        // For type 20, flag 4 selects words of the inquiry data, not the table's window: 2550 at
        // byte 85 gives 5100 pixels.
        ListSetUnsignedLongWithUnit(1, 2010, own ? Be16(q, 85) * 2 : Be32(v, 20), pixel);
        ListSetUnsignedLongWithUnit(1, 2011, own ? Be16(q, 87) * 2 : Be32(v, 24), pixel);
    } else {
        ListSetUnsignedLongWithUnit(1, 2010, cap && (cap->flags & 4) ? cap->windowWidth : Be32(v, 20), pixel);
        ListSetUnsignedLongWithUnit(1, 2011, cap && (cap->flags & 4) ? cap->windowLength : Be32(v, 24), pixel);
    }
    if (cap && (cap->flags & 1)) {
        const UINT size = cap->paperSize == 1 ? 2086 : cap->paperSize == 2 ? 2085 : cap->paperSize == 4 ? 4018 : 0;
        if (size) ListSetText(1, 2084, ModuleString(size));
    }

    // With no endorser group, the last two groups move up to 7 and 8, against 8 and 9 at the end
    // of the function. This early exit needs its own Rebuild.
    if (kemlo20) {
        FillKemloProfileGroups(q);
        FillMiscellaneousAndInterface(cap, 7, 8, v, q);
        list.Rebuild();
        return;
    }
    // Group 2.
    ListSetText(2, 2077, "");
    ListSetYesNo(2, 2013, v[28] & 0x02);
    ListSetYesNo(2, 2014, v[28] & 0x04);
    ListSetYesNo(2, 2015, v[28] & 0x08);
    ListSetYesNo(2, 2016, v[28] & 0xE0);

    // Group 3.
    ListSetText(3, 2078, "");
    ListSetYesNo(3, 2017, v[32] & 0x02);
    ListSetYesNo(3, 2018, v[32] & 0x10);
    ListSetYesNo(3, 2019, v[32] & 0x20);
    const bool flatbedModel = std::memcmp(q + 16, kFlatbedModelPrefix, 7) == 0;
    ListSetYesNo(3, 2020, flatbedModel || (v[32] & 0x40));
    ListSetYesNo(3, 2021, v[32] & 0x80);
    if (InfoType() == 8) {
        char text[64];
        std::snprintf(text, sizeof text, "%d KB", static_cast<int32_t>(Be32(v, 34)) / 1024);
        ListSetText(3, 2022, text);
    } else {
        // The two 16-bit halves are joined in swapped order, with bytes 34 and 35 as the low half
        // in units of 1/16 MB: 0x01, 0x00 followed by zeros gives 256 >> 4, or 16 MB. A result of
        // 0 adds no entry.
        const DWORD memory = ((static_cast<DWORD>(v[36]) << 24) | (v[37] << 16) | (v[34] << 8) | v[35]) >> 4;
        if (memory) ListSetUnsignedLongWithUnit(3, 2022, memory, "MB");
    }

    // Group 4.
    ListSetText(4, 2079, "");
    const bool lut = In(pages.useLutTypes);
    // A nonzero count is shown with its unit. For zero the text is no, or string 2513 where useLut
    // is set, which the middle call below never asks for.
    auto stepsEntry = [&](UINT label, BYTE value, bool useLut) {
        if (value) ListSetUnsignedWithUnit(4, label, value, steps);
        else if (useLut) ListSetYesOrUseLut(4, label, 0);
        else ListSetYesNo(4, label, 0);
    };
    stepsEntry(2023, v[82], lut);
    stepsEntry(2024, v[83], false);
    stepsEntry(2025, v[84], lut);
    // Bytes 86 and 87 each pack two numbers, high nibble first: 0x21 shows 2 and then 1.
    ListSetUnsignedWithUnit(4, 2026, v[86] >> 4, "");
    ListSetUnsignedWithUnit(4, 2027, v[86] & 0x0F, "");
    ListSetUnsignedWithUnit(4, 2028, v[87] >> 4, "");
    ListSetUnsignedWithUnit(4, 2029, v[87] & 0x0F, "");
    ListSetYesNo(4, 2037, v[88] & 0x01);
    ListSetYesNo(4, 2038, v[89] & 0x80);
    ListSetYesNo(4, 2039, v[89] & 0x40);

    // Group 5.
    ListSetText(5, 2044, ModuleString(OnBoardIpcText(q, v)));
    const UINT imaging[6] = {2030, 2031, 2032, 2033, 2034, 2035};
    // The Quarn model reports automatic separation only with the option bit.
    const bool quarnOption = pages.quarnIpcType != 0 && InfoType() == pages.quarnIpcType;
    for (int i = 0; i < 6; ++i) {
        // Walks from 0x80 down to 0x04, one bit per label. The other two bits of v[88] are handled
        // apart: 0x02 below and 0x01 in group 4.
        const BYTE bit = static_cast<BYTE>(0x80 >> i);
        ListSetYesNo(5, imaging[i], quarnOption && bit == 0x04 ? (v[88] & 0x40) && (v[88] & 0x04) : v[88] & bit);
    }
    ListSetYesNo(5, 2057, In(pages.edgeEmphasisTypes));
    ListSetYesNo(5, 2036, v[88] & 0x02);
    if (InfoType() == 17) {
        char version[64] = {};
        GetFileVersionString(plat::JoinPath(plat::SystemWindowsFolder(), "system32/QuasorDnC.dll"), version);
        ListSetText(5, 4019, version);
    }

    // Group 6.
    ListSetYesNo(6, 2081, v[90]);
    // The byte is both the overall flag and the list of methods: 0xC0 reads yes, then yes for 2058
    // and 2059 and no for the other five.
    if (v[90]) {
        const UINT compression[7] = {2058, 2059, 2060, 2061, 2062, 2063, 2064};
        for (int i = 0; i < 7; ++i) ListSetYesNo(6, compression[i], v[90] & (0x80 >> i));
    }

    // Group 7.
    const bool endorser = (v[92] & 0xE0) != 0;
    ListSetYesNo(7, 2041, endorser);
    if (endorser) {
        ListSetYesNo(7, 2065, v[92] & 0x80);
        ListSetYesNo(7, 2066, v[92] & 0x40);
        ListSetYesNo(7, 2046, v[92] & 0x20);
        ListSetUnsignedWithUnit(7, 2042, v[92] & 0x0F, "");
        if (In(pages.endorserFirmwareTypes)) ListSetText(7, 3002, firmwareOk ? Text(firmware + 8, 4) : "");
    }

    FillMiscellaneousAndInterface(cap, 8, 9, v, q);
    list.Rebuild();
}

int DumpEepromToFile() { return DumpEepromToFileIn(plat::SystemWindowsFolder()); }

int DumpEepromToFileIn(const std::string& windows) {
    const std::string name = DumpProductName(g_info.inquiry);
    BYTE record[kEepromDumpSize + 4] = {};  // the Kemlo build writes four zero bytes more
    // The build's size is used if it fits the 2312-byte buffer; a larger one falls back to 2308.
    // The record starts zeroed, so gaps between the fields are written as zeros.
    const size_t size = ThePages().dumpSize <= sizeof record ? ThePages().dumpSize : kEepromDumpSize;
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    std::memcpy(record, &now, 8);
    // A later build dumps the image of its own Device Set context.
    const bool laterList = LaterHasOwnInfoList();
    // The image has the 1024 bytes from 260 up to the inquiry data at 1284, so its length must not
    // exceed that.
    const DWORD imageLength = laterList ? static_cast<DWORD>(later::SettingImageSize()) : 511, vpdLength = 100;
    std::memcpy(record + 20, &imageLength, 4);
    std::memcpy(record + 52, &vpdLength, 4);
    std::memcpy(record + 260, laterList ? later::TheDeviceSetContext().settingImage.bytes : DeviceSetData().image.bytes,
                imageLength);
    std::memcpy(record + 1284, g_info.inquiry, 96);
    std::memcpy(record + 1540, g_info.vpd, 100);
    // An empty or overlong folder returns 1 with no file written, so 1 does not prove that a dump
    // exists.
    if (windows.empty() || windows.size() > 265) return 1;
    // The product name comes from the device: a name that could leave the
    // folder is not used.
    if (name.find('/') != std::string::npos || name.find("..") != std::string::npos) return 0;
    const std::string path = plat::JoinPath(windows, "twain_32/Kvrscan32/DUMP/EEP" + name + ".bin");
    // fopen creates the file but not its folders, so an absent DUMP folder gives 0. An earlier
    // dump with the same product name is overwritten.
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    const bool ok = std::fwrite(record, 1, size, f) == size;
    std::fclose(f);
    return ok ? 1 : 0;
}

int GetFileVersionString(const std::string& path, char* text) {
    if (!text) return 0;
    // The caller's buffer needs 64 bytes. It is emptied first, so a caller that ignores the
    // result, as the type 17 entry does, still gets a valid string.
    text[0] = 0;
    const std::u16string wide = plat::Utf8ToUtf16(path);
    DWORD handle = 0;
    const DWORD size = plat::GetFileVersionInfoSizeW(wide.c_str(), &handle);
    if (size == 0) return 0;
    std::vector<BYTE> block(size);
    if (!plat::GetFileVersionInfoW(wide.c_str(), handle, size, block.data())) return 0;
    void* value = nullptr;
    UINT length = 0;
    // Version texts are stored per language, so the first language and code page pair is needed to
    // build the path: 0x0409 and 0x04b0 give \StringFileInfo\040904b0\FileVersion.
    if (plat::VerQueryValueW(block.data(), u"\\VarFileInfo\\Translation", &value, &length) && value && length >= 4) {
        WORD pair[2];
        std::memcpy(pair, value, 4);
        char sub[64];
        std::snprintf(sub, sizeof sub, "\\StringFileInfo\\%04x%04x\\FileVersion", pair[0], pair[1]);
        const std::u16string wsub = plat::Utf8ToUtf16(sub);
        if (plat::VerQueryValueW(block.data(), wsub.c_str(), &value, &length) && value) {
            std::string v = plat::Utf16ToUtf8(std::u16string(static_cast<const char16_t*>(value)));
            std::strncpy(text, v.c_str(), 63);
            text[63] = 0;
        }
    }
    // Also reached when the block holds no translation or version string; text is empty then.
    return 1;
}

// The label, the list and the layout are children of w, so deleting the returned widget deletes
// them too. The object names carry the control ids; 1004 is the one FillDeviceInfoList passes to
// Attach.
std::unique_ptr<QWidget> CreateDeviceInfoPageWidget() {
    auto w = std::make_unique<QWidget>();
    w->setObjectName("1023");
    w->setWindowTitle("Device Info");
    auto* layout = new QVBoxLayout(w.get());
    auto* label = new QLabel("Device information:", w.get());
    label->setObjectName("1005");
    auto* list = new QTreeWidget(w.get());
    list->setObjectName("1004");
    layout->addWidget(label);
    layout->addWidget(list);
    return w;
}

bool StartDeviceInfoPage(QWidget* dialog) {
    PageRecord& r = PageRecordOf(kPageDeviceInfo);
    const plat::HWND owner = plat::OwnerHandleOfWidget(dialog);
    r.window = owner;
    if (!PreparePageDevice(&r, kPageDeviceInfo, owner)) return false;
    // Tested with the Device Set record, which also serves to read the settings below. State 2
    // makes ClosesSheetAtPaint answer true for this page.
    if (!CheckDeviceOnline(&PageRecordOf(kPageDeviceSet), owner)) {
        ThePageSet().deviceState = 2;
        return false;
    }
    SendDiagnosticInquiry(&r, 0, 0, 96, g_info.inquiry);
    SendDiagnosticInquiry(&r, 1, 0xF0, 100, g_info.vpd);
    if (LaterHasOwnInfoList()) {
        // The later builds read into the Device Set page's context.
        later::DeviceSetContext& c = later::TheDeviceSetContext();
        if (!c.record) c.record = &PageRecordOf(kPageDeviceSet);
        later::ReadDeviceSettings(&c);
        FillDeviceInfoList(&r, dialog);
        if (LaterWritesDump()) DumpEepromToFile();
        return true;
    }
    // The fill and the dump take the setting image from DeviceSetData, so the settings are read
    // before either runs.
    ReadDeviceSettings(&PageRecordOf(kPageDeviceSet));
    FillDeviceInfoList(&r, dialog);
    // Written after the fill, so the vpd bytes in the file include any overrides. The result is
    // dropped: a failed dump does not stop the page.
    DumpEepromToFile();
    return true;
}

}  // namespace shellext
