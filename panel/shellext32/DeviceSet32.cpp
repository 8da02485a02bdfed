/*
 * Reads the scanner's identity and settings into one shared record, decodes counters and offsets
 * from the raw image, and writes back what the pages changed. The device type of the page set
 * picks the byte layout in nearly every function, so reading and writing code for a type must
 * change together. Identity comes first, then the settings and the model flags, then the decoding.
 * ApplyDeviceSettings runs last: it encodes the edited values into a copy, compares that with the
 * image as read, and sends a block only if they differ.
 */
#include "panel/shellext32/DeviceSet32.h"

#include "panel/shellext/RegKeyHelper.h"
#include "panel/shellext32/Build32.h"
#include "panel/shellext32/Commands32.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>

namespace shellext32 {
namespace {

DeviceSetPageData g_deviceSet32{};
ModelFlags32 g_modelFlags32{};

WORD Type() { return ThePageSet().deviceType; }
bool TypeIn32(std::initializer_list<WORD> set) { return std::find(set.begin(), set.end(), Type()) != set.end(); }

// Low byte first, the opposite of the Be16 helper used for the vendor page.
int32_t Le16(const BYTE* b, int at) { return b[at] | b[at + 1] << 8; }
// Counters in units of 500 pages, low byte first.
void PutCount500(BYTE* copy, int at, int32_t count) {
    // 128000 is 500 * 256, so this is the high byte of the unit count. 200000 is 400 units and is
    // stored as 0x90, 0x01. A remainder below 500 is dropped.
    copy[at] = static_cast<BYTE>(count / 500);
    copy[at + 1] = static_cast<BYTE>(count / 128000);
}

}  // namespace

DeviceSetPageData& DeviceSetData() { return g_deviceSet32; }
ModelFlags32& ModelFlags() { return g_modelFlags32; }

// Must run before DecodeCounters and the write functions, since quarnFlag decides which counters
// bytes 60 and 124 stand for. The flatbed and singleSide flags steer the unit list of types 13 and
// 14.
void ComputeModelFlags() {
    DeviceSetPageData& d = g_deviceSet32;
    d.quarnFlag = ProductBeginsWith("Quarn 7") ? 1 : 0;
    if (TheBuild32().earlyDeviceSet)
        g_modelFlags32.flatbed = ProductBeginsWith("Quarn 7") || ProductBeginsWith("Pomrak ") || ProductBeginsWith("Yorbel ");
    else
        g_modelFlags32.flatbed = ProductBeginsWith("Pomrak ") || ProductBeginsWith("Yorbel 6") || ProductBeginsWith("Sundel 4");
    g_modelFlags32.singleSide = ProductBeginsWith("Lorvik 11") ? 1 : 0;
}

// Any of the top three bits means an imprinter is present. The low bits do not count, so 0x1F is
// still none.
bool HasPostImprinter() { return (g_deviceSet32.vendorPage[92] & 0xE0) != 0; }
bool HasPreImprinter() { return (g_deviceSet32.vendorPage[93] & 0xE0) != 0; }

// Both inquiries are sent even if the first fails, and the result is 1 when both succeeded. The
// first asks for the standard data, the second for vital product data page 0xF0.
int ReadDeviceIdentity() {
    DeviceSetPageData& d = g_deviceSet32;
    PageRecord* r = &d.record;
    const int a = SendDiagnosticInquiry(r, 0, 0, 96, d.inquiry);
    const int b = SendDiagnosticInquiry(r, 1, 0xF0, 100, d.vendorPage);
    return a && b ? 1 : 0;
}

// Picks the transfer and its length by device type. The image is cleared first, so bytes beyond a
// short read are zero and not left from an earlier device. The vendor page must be present already
// for the imprinter tests at the end.
int ReadDeviceSettings() {
    DeviceSetPageData& d = g_deviceSet32;
    PageRecord* r = &d.record;
    std::memset(d.image, 0, sizeof d.image);
    int result = 1;
    const WORD t = Type();
    if (TypeIn32({0, 4, 5, kDeviceTypeUnlisted})) {
        result = 0;
    } else if (t == 8) {
        d.settingLength = 96;
        result = RunDiagnosticCommand(r, kDiagRead, nullptr, 0) && ReceiveDiagnosticResult(r, d.image, 96);
    } else if (t == 10) {
        d.settingLength = 128;
        result = ReadVendorBlock(r, d.image);
    } else if (t == 15 || t == 16) {
        d.settingLength = 511;
        result = RunDiagnosticCommand(r, kDiagReadLong, nullptr, 0) && ReceiveDiagnosticResult(r, d.image, 511);
    } else if (TheBuild32().earlyDeviceSet) {
        // The earlier page reads 240 bytes with its own RECEIVE DIAGNOSTIC RESULTS.
        const BYTE cdb[6] = {0x1C, 0, 0, 0, 0xF0, 0};
        d.settingLength = 240;
        // The 0xF0 in the CDB is 240 and has to agree with the length passed here.
        result = RunDiagnosticCommand(r, kDiagRead, nullptr, 0) && ReceiveDiagnosticResultCdb(r, cdb, d.image, 240);
    } else {
        d.settingLength = 127;
        result = RunDiagnosticCommand(r, kDiagRead, nullptr, 0) && ReceiveDiagnosticResult(r, d.image, 127);
    }
    std::memset(d.hardwareStatus, 0, sizeof d.hardwareStatus);
    // Types 13 to 15 take the ink value from byte 10 of a separate hardware status request, with 0
    // if it fails. Type 16 finds both values in the settings image.
    if (TypeIn32({13, 14, 15}) && HasPostImprinter()) {
        d.inkPost = GetHardwareStatus(r, d.hardwareStatus, 12) ? d.hardwareStatus[10] : 0;
    } else if (t == 16) {
        d.inkPost = HasPostImprinter() ? d.image[205] : 0;
        d.inkPre = HasPreImprinter() ? d.image[204] : 0;
    }
    return result;
}

// Clears every counter first, so those a type lacks read 0. counterUnit tells how fine the numbers
// are: 10 for counts kept in tens, 1 for exact ones, 0 for a type without counters.
void DecodeCounters() {
    DeviceSetPageData& d = g_deviceSet32;
    const BYTE* b = d.image;
    const WORD t = Type();
    d.adfTotal = d.flatbedTotal = d.countA = d.countB = d.countC = d.countD = d.countE = 0;
    d.counterUnit = 1;
    // One byte counts tens and a 16-bit value counts five hundreds: 12 and 3 give 120 + 1500 =
    // 1620.
    auto tens = [b](int lowByte, int at) { return b[lowByte] * 10 + Le16(b, at) * 500; };
    switch (t) {
    case 1: case 2: case 6: case 9:
        d.adfTotal = tens(38, 46);
        if (d.quarnFlag) {
            d.countB = tens(38, 60);
            d.countC = tens(38, 124);
        } else {
            d.countA = tens(38, 60);
        }
        if (t == 6 || t == 9) d.flatbedTotal = tens(39, 44);
        d.counterUnit = 10;
        break;
    case 3:
        // Type 3 swaps the bytes within each 16-bit half, so the order from the top is 104, 103,
        // 106, 105. Count A has its high byte at 109, then 111, then 110: stored 0x01, 0x40, 0xE2
        // reads as 123456.
        d.adfTotal = static_cast<int32_t>(static_cast<uint32_t>(b[104]) << 24 | b[103] << 16 | b[106] << 8 | b[105]);
        d.countA = b[109] << 16 | b[111] << 8 | b[110];
        break;
    case 7: case 12:
        // The same positions as type 3, but in plain order with the high byte first.
        d.adfTotal = static_cast<int32_t>(static_cast<uint32_t>(b[103]) << 24 | b[104] << 16 | b[105] << 8 | b[106]);
        d.countA = b[109] << 16 | b[110] << 8 | b[111];
        break;
    case 8:
        // The low 16 bits are stored low byte first, and the third byte of each counter sits apart
        // at 68, 86 or 87.
        d.adfTotal = b[68] << 16 | b[33] << 8 | b[32];
        d.countC = b[86] << 16 | b[57] << 8 | b[56];
        d.countB = b[87] << 16 | b[63] << 8 | b[62];
        break;
    case 10:
        // An 18-bit count: two bits of byte 4 above the 16-bit value, 262143 at most.
        d.adfTotal = (b[4] & 3) * 65536 + Le16(b, 2);
        d.countA = Le16(b, 0);
        break;
    case 13: case 14: case 15: case 16:
        d.adfTotal = tens(38, 46);
        d.flatbedTotal = tens(39, 44);
        // Counts B to E have no tens byte here and move in steps of 500.
        d.countB = Le16(b, 60) * 500;
        if (t == 13 || t == 14) d.countC = Le16(b, 124) * 500;
        if (t >= 15) d.countD = Le16(b, 62) * 500;
        if (t == 16) {
            d.countC = Le16(b, 64) * 500;
            d.countE = Le16(b, 70) * 500;
        }
        d.counterUnit = 10;
        break;
    default:
        d.counterUnit = 0;
        break;
    }
}

// Reads bytes 12 and 13 of the value, where SaveDeviceRegistryValues puts the lamp time. A missing
// helper, a missing value and a stored zero all give 60.
WORD StoredLampTime(const std::string& localName) {
    BYTE value[18] = {};
    RegKeyHelper* h = ThePageSet().regHelper;
    if (!h || !h->QueryValue(2090, localName.c_str(), value, sizeof value)) return 60;
    const WORD seconds = static_cast<WORD>(value[12] | value[13] << 8);
    return seconds ? seconds : 60;
}

// Stores the lamp time, except on type 8, and writes starting limits for counters that are zero,
// so the counters must be decoded before the call. It returns 1 in every case, also without a
// registry helper.
int SaveDeviceRegistryValues(const std::string& localName) {
    DeviceSetPageData& d = g_deviceSet32;
    RegKeyHelper* h = ThePageSet().regHelper;
    if (!h) return 1;
    const char* name = localName.c_str();
    const WORD t = Type();
    if (t != 8) {
        const BYTE value[18] = {0x15, 0x10, 0, 0, 0x0C, 0, 0, 0, 0, 0, 0x3D, 0x06,
                                static_cast<BYTE>(d.lampTime), 0, 0, 0, 0, 0};
        h->SetBinaryValue(2090, name, value, sizeof value, 1);
    }
    auto both = [h, name](UINT sti, UINT twain, DWORD value, int create) {
        h->SetDwordValue(sti, name, value, create);
        h->SetDwordValue(twain, name, value, create);
    };
    if (t == 10 && d.countA == 0) both(2518, 2520, 20000, 1);
    const bool quarnOr14 = d.quarnFlag || t == 14;
    if (d.countC == 0 && (t == 8 || t == 13 || t == 14 || d.quarnFlag))
        both(2518, 2520, t == 8 ? 12000 : quarnOr14 ? 100000 : 45000, 0);
    if (TheBuild32().earlyDeviceSet) {
        // The earlier page: Pick limits for type 8 and the Quarn model only.
        if (d.countB == 0 && (t == 8 || d.quarnFlag)) both(2517, 2519, t == 8 ? 50000 : 200000, 0);
        return 1;
    }
    if (d.countB == 0 && (t == 8 || t == 13 || t == 14 || t == 15 || t == 16 || d.quarnFlag)) {
        // The tests run in order, so the Quarn flag wins over type 13: a type 13 device with the
        // flag gets 200000, without it 95000.
        const DWORD pick = t == 8 ? 50000 : quarnOr14 ? 200000 : t == 13 ? 95000 : t == 15 ? 250000 : 570000;
        both(2517, 2519, pick, 0);
    }
    if (d.countD == 0 && (t == 15 || t == 16)) both(4003, 4004, t == 15 ? 250000 : 570000, 0);
    return 1;
}

// Returns 0 when nothing changed, 1 when a block was sent, and -1 on a failed command or a type
// without such a block. The image itself is not updated, so a second call without a new read would
// send the same block again.
int WriteChangedSettingBlock() {
    DeviceSetPageData& d = g_deviceSet32;
    BYTE copy[511];
    std::memcpy(copy, d.image, sizeof copy);
    const WORD t = Type();
    int length = 0;
    int start = 0;
    const bool early = TheBuild32().earlyDeviceSet;
    if (early) PutOffsetValues(copy);
    switch (t) {
    case 1:
        length = 62;
        PutCount500(copy, 60, d.countA);
        break;
    case 2: case 6: case 9:
        // Count C lies at bytes 124 and 125, so the Quarn model needs the longer block. For the
        // others 62 bytes are enough to reach the counter at 60 and 61.
        length = d.quarnFlag ? 127 : 62;
        if (d.quarnFlag) {
            PutCount500(copy, 60, d.countB);
            PutCount500(copy, 124, d.countC);
        } else {
            PutCount500(copy, 60, d.countA);
        }
        break;
    case 3:
        if (!early) return 0;  // count A goes through WriteChangedEepromAt109
        start = 30;  // the earlier page writes the offsets 30-33
        length = 4;
        break;
    case 7: case 12:
        length = 113;
        copy[109] = static_cast<BYTE>(d.countA >> 16);
        copy[110] = static_cast<BYTE>(d.countA >> 8);
        copy[111] = static_cast<BYTE>(d.countA);
        break;
    case 8:
        // Type 8 counters can be cleared but not set to another value. A zero count clears the
        // bytes DecodeCounters reads for it and the neighbouring ones listed, while a nonzero
        // count leaves the bytes as they were read.
        length = 92;
        if (d.countC == 0)
            for (int i : {56, 57, 58, 59, 60, 61, 86, 88, 90}) copy[i] = 0;
        if (d.countB == 0)
            for (int i : {62, 63, 64, 65, 66, 67, 87, 89, 91}) copy[i] = 0;
        break;
    case 13: case 14:
        length = 127;
        PutCount500(copy, 60, d.countB);
        PutCount500(copy, 124, d.countC);
        // Minutes are stored in steps of five with the top bit set: 15 minutes becomes 0x83.
        if (t == 14) copy[64] = static_cast<BYTE>((d.powerMinutes / 5) | 0x80);
        break;
    case 15: case 16: {
        PutCount500(copy, 60, d.countB);
        PutCount500(copy, 62, d.countD);
        if (t == 16) {
            PutCount500(copy, 64, d.countC);
            PutCount500(copy, 70, d.countE);
        }
        copy[328] = static_cast<BYTE>((d.powerMinutes / 5) | 0x80);
        // This block has a four-byte head whose last two bytes, 0x0150, equal the 336 bytes sent
        // in all. That leaves 332 bytes of settings, enough to include byte 328, the highest one
        // changed above.
        if (std::memcmp(copy, d.image, 336) == 0) return 0;
        BYTE data[336];
        const BYTE head[4] = {0, 0, 0x01, 0x50};
        std::memcpy(data, head, 4);
        std::memcpy(data + 4, copy, 332);
        if (!RunDiagnosticCommand(&d.record, kDiagWriteLong, data, sizeof data)) return -1;
        return 1;
    }
    default:
        return -1;
    }
    if (std::memcmp(copy + start, d.image + start, static_cast<size_t>(length)) == 0) return 0;
    // The packet is start, length and then the bytes. 127 is the longest length set above, so a
    // new case with a longer block needs a larger buffer.
    BYTE data[2 + 127];
    data[0] = static_cast<BYTE>(start);
    data[1] = static_cast<BYTE>(length);
    std::memcpy(data + 2, copy + start, static_cast<size_t>(length));
    if (!RunDiagnosticCommand(&d.record, kDiagWrite, data, 2 + static_cast<DWORD>(length))) return -1;
    return 1;
}

// Does real work for type 3 alone. The other listed types return 1 without sending anything, which
// makes ApplyDeviceSettings send the commit even when their block was unchanged.
int WriteChangedEepromAt109() {
    DeviceSetPageData& d = g_deviceSet32;
    const WORD t = Type();
    if (t == 3) {
        // The same mixed order that DecodeCounters reads: 123456 becomes 1, 0x40, 0xE2 for bytes
        // 109 to 111.
        const BYTE bytes[3] = {static_cast<BYTE>(d.countA / 65536), static_cast<BYTE>(d.countA % 256),
                               static_cast<BYTE>(d.countA / 256 % 256)};
        if (std::memcmp(bytes, d.image + 109, 3) == 0) return 0;
        const BYTE data[5] = {109, 3, bytes[0], bytes[1], bytes[2]};
        if (!RunDiagnosticCommand(&d.record, kDiagWrite, data, sizeof data)) return -1;
        return 1;
    }
    return TypeIn32({1, 2, 6, 7, 9, 12, 13, 14, 15, 16}) ? 1 : -1;
}

int ResetImprinterInkLife(int which) {
    PageRecord* r = &g_deviceSet32.record;
    const int clear = which == 0 ? kDiagClearInk : which == 1 ? kDiagClearInk1 : kDiagClearInk2;
    if (!RunDiagnosticCommand(r, clear, nullptr, 0)) return 0;
    // Relies on DiagnosticKind32 placing each life query right after its clear command: 4 and 5, 9
    // and 10, 11 and 12. Renumbering the kinds would break this.
    return RunDiagnosticCommand(r, clear + 1, nullptr, 0);
}

// Returns 1 on success and 0 on failure, and types without settings succeed untouched. The commit
// follows the writes, and the ink resets run last, so a failed write or commit leaves the ink life
// alone.
int ApplyDeviceSettings() {
    DeviceSetPageData& d = g_deviceSet32;
    const WORD t = Type();
    if (TypeIn32({0, 4, 5, kDeviceTypeUnlisted})) return 1;
    if (t == 10) return WriteVendorBlock(&d.record, d.image, static_cast<WORD>(d.countA));
    if (t == 8) {
        const int w = WriteChangedSettingBlock();
        if (w < 0) return 0;
        return w == 0 ? 1 : RunDiagnosticCommand(&d.record, kDiagCommit, nullptr, 0);
    }
    const int block = WriteChangedSettingBlock();
    if (block < 0) return 0;
    const int at109 = WriteChangedEepromAt109();
    if (at109 < 0) return 0;
    if ((block == 1 || at109 == 1) && !RunDiagnosticCommand(&d.record, kDiagCommit, nullptr, 0)) return 0;
    int result = 1;
    if (TypeIn32({13, 14, 15}) && HasPostImprinter() && d.inkPostResetPending) result = ResetImprinterInkLife(0);
    if (t == 16) {
        if (HasPostImprinter() && d.inkPostResetPending) result = ResetImprinterInkLife(1);
        if (HasPreImprinter() && d.inkPreResetPending) result = ResetImprinterInkLife(2);
    }
    return result ? 1 : 0;
}

// Turns the unit bits 1, 2 and 4 into the first index of the offsets array, and anything else into
// -1.
int OffsetUnitIndex(int unitData) { return unitData == 1 ? 0 : unitData == 2 ? 1 : unitData == 4 ? 2 : -1; }

namespace {

// Bit 7 is the sign and the rest the size: 0x85 is -5. Both 0x00 and 0x80 read as 0.
int SignMagnitude7(BYTE b) { return (b & 0x80) ? -(b & 0x7F) : (b & 0x7F); }
BYTE ToSignMagnitude7(int v) { return static_cast<BYTE>(v < 0 ? (-v & 0x7F) | 0x80 : v & 0x7F); }
// The same scheme in four bits, from -7 to 7: 0xB is -3.
int Nibble3(int n) { return (n & 0x8) ? -(n & 0x7) : (n & 0x7); }
BYTE ToNibble3(int v) { return static_cast<BYTE>(v < 0 ? (-v & 0x7) | 0x8 : v & 0x7); }

// Byte positions of the offsets by type: [unit][main, sub], -1 for none.
struct OffsetLayout32 {
    int at[3][2];
    int encoding;  // 1 sign-magnitude, 2 two's complement, 3 nibble pairs
};
OffsetLayout32 LayoutOf32(WORD t) {
    switch (t) {
    case 1: return {{{0, 1}, {2, 3}, {-1, -1}}, 1};
    case 2: case 6: case 9: return {{{0, 1}, {2, 3}, {7, 8}}, 1};
    case 3: case 7: case 12: return {{{-1, -1}, {30, 31}, {32, 33}}, 2};
    // Main and sub share one byte here, main in the low nibble and sub in the high one.
    case 13: case 14: return {{{55, 55}, {53, 53}, {54, 54}}, 3};
    default: return {{{-1, -1}, {-1, -1}, {-1, -1}}, 0};
    }
}

}  // namespace

// Decodes the image into offsets[unit][main, sub]. Positions the type lacks load as 0, so no value
// from an earlier device stays behind.
void LoadOffsetValues() {
    DeviceSetPageData& d = g_deviceSet32;
    const OffsetLayout32 l = LayoutOf32(Type());
    for (int u = 0; u < 3; ++u)
        for (int k = 0; k < 2; ++k) {
            const int at = l.at[u][k];
            int v = 0;
            if (at >= 0) {
                const BYTE b = d.image[at];
                if (l.encoding == 1) v = SignMagnitude7(b);
                else if (l.encoding == 2) v = static_cast<int8_t>(b);
                else v = Nibble3(k == 0 ? b & 0x0F : b >> 4);
            }
            d.offsets[u][k] = v;
        }
}

void PutOffsetValues(BYTE* copy) {
    const DeviceSetPageData& d = g_deviceSet32;
    const OffsetLayout32 l = LayoutOf32(Type());
    for (int u = 0; u < 3; ++u) {
        // Testing the main position is enough, because each layout gives a unit both positions or
        // neither.
        if (l.at[u][0] < 0) continue;
        const int main = d.offsets[u][0], sub = d.offsets[u][1];
        if (l.encoding == 1) {
            copy[l.at[u][0]] = ToSignMagnitude7(main);
            copy[l.at[u][1]] = ToSignMagnitude7(sub);
        } else if (l.encoding == 2) {
            copy[l.at[u][0]] = static_cast<BYTE>(static_cast<int8_t>(main));
            copy[l.at[u][1]] = static_cast<BYTE>(static_cast<int8_t>(sub));
        } else {
            // Main 2 and sub -3 pack into 0xB2.
            copy[l.at[u][0]] = static_cast<BYTE>(ToNibble3(main) | ToNibble3(sub) << 4);
        }
    }
}

// Fills the caller's array, which needs room for three entries, and returns how many were set. The
// data values are the unit bits that OffsetUnitIndex takes.
int OffsetUnits(OffsetUnitEntry* units) {
    const WORD t = Type();
    int n = 0;
    auto add = [&](const char* text, int data) { units[n++] = {text, data}; };
    if (t == 8) return 0;
    if (t == 1) {
        add("Flat bed", 1);
        add("ADF", 2);
    } else if (t == 2 || t == 6 || t == 9) {
        add("Flat bed", 1);
        add("ADF(front)", 2);
        add("ADF(back)", 4);
    } else if (t == 3 || t == 7 || t == 12) {
        add("ADF(front)", 2);
        add("ADF(back)", 4);
    } else if (t == 13 || t == 14) {
        if (g_modelFlags32.flatbed) add("Flat bed", 1);
        // A flatbed model lists front and back even if singleSide is set.
        if (!g_modelFlags32.flatbed && g_modelFlags32.singleSide) {
            add("ADF", 2);
        } else {
            add("ADF(front)", 2);
            add("ADF(back)", 4);
        }
    } else {
        add("ADF", 2);
    }
    return n;
}

// Applies to the back ADF unit of two product families. Vendor page bytes 20 to 23 must also hold
// 0x1300, which the Device Info list shows as a width of 4864. The Tessaly model further needs bit
// 0x40 clear in inquiry byte 32.
bool WideOffsetUnit(int unitData) {
    if (unitData != 4) return false;
    const std::string id = DeviceProduct() + " ";
    auto begins = [&id](const char* prefix) { return strncasecmp(id.c_str(), prefix, std::strlen(prefix)) == 0; };
    const bool tessaly = begins("Tessaly 4d");
    if (!tessaly && !begins("Brudane 5d")) return false;
    const BYTE* v = g_deviceSet32.vendorPage;
    if (!(v[20] == 0 && v[21] == 0 && v[22] == 0x13 && v[23] == 0)) return false;
    return !tessaly || !(g_deviceSet32.inquiry[32] & 0x40);
}

// The largest offset in either direction. The limit of 4 fits the 3-bit size of the nibble
// encoding, and 127 is the most that both byte encodings can hold with either sign.
int OffsetLimit(int unitData) {
    const WORD t = Type();
    if (t == 13 || t == 14) return 4;
    return WideOffsetUnit(unitData) ? 50 : 127;
}

}  // namespace shellext32
