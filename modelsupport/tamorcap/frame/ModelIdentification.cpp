// SC_InitializeScannerTable and the firmware-feature test.
#include "modelsupport/tamorcap/frame/ModelIdentification.h"

#include <algorithm>
#include <cstring>

#include "modelsupport/tamorcap/caps/ScannerTable.h"
#include "modelsupport/tamorcap/frame/DeviceStatus.h"
#include "modelsupport/tamorcap/frame/LibrarySettings.h"
#include "modelsupport/tamorcap/frame/ScDeviceRecord.h"
#include "modelsupport/tamorcap/frame/ScExports.h"
#include "modelsupport/tamorcap/frame/Session.h"
#include "modelsupport/tamorcap/scanner/ScanFunc.h"

namespace tamorcap {
namespace {

constexpr DWORD kReadBuffer64K = 65536;
constexpr DWORD kReadBufferLarge = 524288;
constexpr DWORD kReadBufferDefault = 32768;

// The longest extended-function list the library copies.
constexpr DWORD kMaxFunctions = 64;

// The library's own copy of the current model's extended-function list.
// Identification removes functions from this copy, never from the model
// table's list, which every later selection of the model reads.
DWORD g_functions[kMaxFunctions + 1] = {};

// The variants of model 89, told apart by the first 13 characters of the
// product identification. Each fixes its two imprinter bits: bit 0 the
// first imprinter, bit 1 the second (the printer-position bits of the
// entry's endorser value).
struct Model89Variant {
    char product[14];
    WORD modelId;
    WORD productCode;
    DWORD optionBoard;
    WORD imageProcessingMode;
    WORD imprinterBits;
};
constexpr Model89Variant kModel89Variants[] = {
    {"SIMSCAN DX89A", 90, 0x5A, 0, 3, 0}, {"SIMSCAN DX89B", 91, 0x5B, 1, 3, 1}, {"SIMSCAN DX89C", 92, 0x5C, 0, 6, 0},
    {"SIMSCAN DX89D", 93, 0x5D, 1, 6, 1}, {"SIMSCAN DX89E", 94, 0x5E, 0, 3, 2}, {"SIMSCAN DX89F", 95, 0x5F, 1, 6, 3},
    {"SIMSCAN DX89G", 96, 0x60, 1, 6, 3},
};


constexpr DWORD kFamilyMemoryTable[4] = {42304, 151504, 150000, 200};

WORD Be16(const BYTE* p) { return static_cast<WORD>((p[0] << 8) | p[1]); }

// One read of the vendor page and how much of it the device gave.
struct VendorPage {
    BYTE b[kVendorPageMaximum] = {};
    WORD length = 0;  // bytes that may be read; 0 when the read failed

    bool ok() const { return length != 0; }
};

struct Identification {
    CScanFunc* s;
    ScannerTableEntry& e;

    bool Inquiry(BYTE* out, WORD length) {
        std::memset(out, 0, length);
        return s->Inquiry(0, 0, length, out) != 0;
    }

    // Reads `length` bytes of page 0xF0; with `followLength`, reads again
    // with byte 4 + 5 bytes (at most 144) when the device has more.
    VendorPage Page(WORD length, bool followLength = false) {
        VendorPage p;
        if (!ReadVendorPage(s, length, p.b)) {
            return p;
        }
        p.length = length;
        const WORD more = std::min<WORD>(static_cast<WORD>(p.b[4] + 5), kVendorPageMaximum);
        if (followLength && more > length) {
            VendorPage again;
            if (ReadVendorPage(s, more, again.b)) {
                again.length = more;
                return again;
            }
        }
        return p;
    }

    // The extension block: when byte 111 gives its length, the page again
    // with 112 + that many bytes (at most 144).
    VendorPage Extension(const VendorPage& p) {
        VendorPage x;
        if (p.length < 112 || p.b[111] == 0) {
            return x;
        }
        const WORD length = std::min<WORD>(static_cast<WORD>(112 + p.b[111]), kVendorPageMaximum);
        if (ReadVendorPage(s, length, x.b)) {
            x.length = length;
        }
        return x;
    }

    void ConnectionAndLargeBuffer(const VendorPage& p) {
        const BYTE kind = p.b[98];
        Settings().connectionKind = kind;
        // The field at entry byte 368 says whether the model may use the large buffer.
        if (e.SendCompressionState != 0 && (kind == 1 || kind == 2)) {
            Settings().readBufferSize = kReadBufferLarge;
        }
    }

    void Sizes(const VendorPage& p) {
        e.MaxWidthUnits = static_cast<LONG>(Be16(p.b + 100)) * 4;
        e.MaxLengthUnits = static_cast<LONG>(Be16(p.b + 102)) * 4;
    }
    void SizesWhenListed(const VendorPage& p) {
        const bool allZero = p.b[100] == 0 && p.b[101] == 0 && p.b[102] == 0 && p.b[103] == 0;
        if ((e.CapabilityWord1 & 0x1000000) != 0 && !allZero) {
            Sizes(p);
        }
    }

    void CacheFlags(const VendorPage& p) {
        if ((p.b[89] & 0x08) != 0) {
            e.ControlFlags |= 0x400;
            Settings().cacheCapable = 1;
        }
        if ((p.b[49] & 0x02) != 0) {
            e.ControlFlags |= 0x800;
        }
    }

    // Bytes 105-106, taken only when byte 89 bit 0 says they are valid.
    void Bytes105And106(const VendorPage& p) {
        if (p.length < 107 || (p.b[89] & 0x01) == 0) {
            return;
        }
        if ((e.CapabilityWord3 & 0x20) != 0) {
            e.MaxResolution = 1200;
            e.ResolutionPair = 1200;
            e.ColorMaxResolution = 1200;
        }
        const BYTE b105 = p.b[105], b106 = p.b[106];
        e.CapabilityWord1 &= ~0x2000000u;
        e.ExtraFeatureFlags &= ~0x400u;
        if ((b105 & 0x80) != 0) {
            e.CapabilityWord1 |= 0x2000000;
            e.ExtraFeatureFlags |= 0x400;
        }
        if ((b105 & 0x20) != 0) {
            e.CapabilityWord1 |= 0x2000000;
        }
        e.SideCount = (b105 & 0x10) != 0 ? 2 : 1;
        e.DropoutFlags &= ~(0x4000u | 0x10u | 0x8u);
        if ((b106 & 0x80) != 0) e.DropoutFlags |= 0x4000;
        if ((b106 & 0x40) != 0) e.DropoutFlags |= 0x10;
        if ((b106 & 0x20) != 0) e.DropoutFlags |= 0x8;
    }

    // The capability bits of the page table, for the bytes the read holds.
    void PageBits(const VendorPage& p, bool byte118Bit0) {
        auto has = [&](int at) { return at < p.length; };
        if ((p.b[33] & 0x10) != 0) e.CapabilityWord2 |= 0x8000;
        if (has(109) && (p.b[109] & 0x02) != 0) e.CapabilityWord2 |= 0x20000000;
        if (has(112) && (p.b[112] & 0x04) != 0) e.CapabilityWord2 |= 0x1000000;
        if (has(112) && (p.b[112] & 0x08) != 0) e.CapabilityWord2 |= 0x2000000;
        if (has(114) && (p.b[114] & 0x10) != 0) e.CapabilityWord2 |= 0x400000;
        if (has(116) && (p.b[116] & 0x80) != 0 && e.ModelId >= 36 && e.ModelId <= 39) e.CapabilityWord2 |= 0x200000;
        if (has(116) && (p.b[116] & 0x40) != 0) e.CapabilityWord2 |= 0x40000;
        if (byte118Bit0 && has(118) && (p.b[118] & 0x01) != 0) e.CapabilityWord2 |= 0x4000000;
        if (has(118) && (p.b[118] & 0x08) == 0) RemoveFunction(0x80000033);
        if (has(120) && (p.b[120] & 0x80) == 0) RemoveFunction(0x80000036);
    }

    // Imprinter description rows.
    void Imprinter(WORD kind, WORD range1, WORD range2, WORD step1, WORD step2) {
        e.EndorserFlags = kind;
        e.ImprinterRange[0] = range1;
        e.ImprinterRange[1] = range2;
        e.ImprinterSupport = step1;
        e.Word130 = step2;
    }
    bool ModelIn12To16() const { return e.ModelId >= 12 && e.ModelId <= 16; }

    // The extended description (page byte 99 bit 4).
    void ExtendedImprinter(const VendorPage& p) {
        const BYTE b99 = p.b[99];
        WORD kind = e.EndorserFlags;
        WORD step = 4;
        if (e.FamilyCode == 17) {
            static constexpr WORD kAdded[4] = {0, 0x10, 0x20, 0x30};
            kind = static_cast<WORD>(kind | kAdded[b99 & 0x03]);
            step = 16;
        } else if (e.FamilyCode == 15) {
            if ((b99 & 0x03) != 0) kind |= 1;
            if ((b99 & 0x0C) != 0) kind |= 2;
            step = 16;
        } else {
            kind = 1;
        }
        Imprinter(kind, 86, 43, step, 3);
        e.ImprinterSides = (b99 & 0x01) != 0 ? 1 : 2;
        const WORD base = ((e.MaintenanceFlags & 0x200) != 0 && ModelIn12To16()) ? 19 : 3;
        e.ImprinterFlags = static_cast<WORD>(base | 0xC);
        e.ImprinterPresent = 1;
    }

    // Models 12-16 with maintenance bit 0x200, and family 15 (flags 15).
    void SecondGenerationImprinter(const VendorPage& p, WORD flags) {
        if ((p.b[92] & 0x80) == 0) {
            return;
        }
        const BYTE b93 = p.b[93];
        WORD range1 = e.ImprinterRange[0], range2 = e.ImprinterRange[1];
        if ((b93 & 0x05) != 0) range1 = 60, range2 = 30;
        if ((b93 & 0x0A) != 0) range1 = 80, range2 = 40;
        Imprinter((b93 & 0x80) != 0 ? 3 : 1, range1, range2, 16, 3);
        e.ImprinterSides = 2;
        e.ImprinterFlags = flags;
        e.ImprinterPresent = 1;
    }

    void FamilyThirteenImprinter(const VendorPage& p, const BYTE* inquiry) {
        if ((p.b[92] & 0x80) == 0) {
            return;
        }
        const BYTE b99 = p.b[99];
        Imprinter(1, 80, 40, 4, 3);
        e.ImprinterSides = 2;
        e.ImprinterFlags = static_cast<WORD>(3 | (e.ImprinterFlags & 0x10));
        const BYTE revision = inquiry[33];
        switch (e.ModelId) {
        case 34:
            if (revision == 'J' && inquiry[35] >= '1' && inquiry[34] < '1') e.ImprinterFlags |= 0x4;
            if (revision > 'O') e.ImprinterFlags |= 0xC;
            else if (revision > 'J') e.ImprinterFlags |= 0x4;
            e.ImprinterPresent = 1;
            break;
        case 18:
        case 24:
            e.ImprinterFlags |= 0xC;
            if ((b99 & 0x01) != 0) e.ImprinterSides = 1;
            e.ImprinterPresent = 1;
            break;
        case 25:
        case 26:
            e.ImprinterFlags |= 0xC;
            e.ImprinterPresent = 1;
            break;
        default:
            if ((e.MaintenanceFlags & 0x4000) != 0) {
                e.ImprinterFlags |= 0xC;
                if ((b99 & 0x01) != 0) e.ImprinterSides = 1;
                e.ImprinterPresent = 1;
            }
            break;
        }
    }

    // Sets a function id of the list to 0. The list is first copied into
    // the library's own buffer, so the model table keeps its list.
    void RemoveFunction(DWORD id) {
        const DWORD* list = e.ExtendedFunctions;
        if (list == nullptr || list[0] > kMaxFunctions) {
            return;
        }
        if (list != g_functions) {
            std::memmove(g_functions, list, (list[0] + 1) * sizeof(DWORD));
            e.ExtendedFunctions = g_functions;
        }
        for (DWORD i = 1; i <= g_functions[0]; ++i) {
            if (g_functions[i] == id) {
                g_functions[i] = 0;
            }
        }
    }
    bool Lists(DWORD id) const {
        const DWORD* list = e.ExtendedFunctions;
        if (list == nullptr || list[0] > kMaxFunctions) {
            return false;
        }
        for (DWORD i = 1; i <= list[0]; ++i) {
            if (list[i] == id) return true;
        }
        return false;
    }

    // EEPROM option bytes: 12 bytes from offset 224 (family 9) or 8 from 228
    // (families 15, 17) into the entry's option block. A failed read leaves
    // the block as the model table has it.
    void EepromOptionBytes() {
        if (!Lists(0x8000001E)) {
            return;
        }
        BYTE eeprom[256] = {};
        if (!s->ReadEEPROM2(eeprom, sizeof eeprom)) {
            return;
        }
        std::memset(e.Reserved430, 0, sizeof e.Reserved430);
        if (e.FamilyCode == 9) {
            std::memcpy(e.Reserved430, eeprom + 224, 12);
        } else if (e.FamilyCode == 15 || e.FamilyCode == 17) {
            std::memcpy(e.Reserved430, eeprom + 228, 8);
        }
    }

    // Image-processing mode from INQUIRY byte 45 bit 5 (families 15, 17).
    void OptionBoardFromInquiry(WORD length) {
        BYTE inquiry[100];
        if (!Inquiry(inquiry, length)) {
            return;
        }
        if ((inquiry[45] & 0x20) != 0) {
            e.ImageProcessingMode = 7;
            e.OptionBoard = 1;
        } else {
            e.ImageProcessingMode = 6;
            e.OptionBoard = 0;
        }
    }

    void ScannerMemory(DWORD bufferSize, DWORD lastTableValue) {
        if (Settings().alternativeMemory != 0) {
            e.BufferSizeValue = 0x40000;
            std::memset(e.MemoryTable, 0, sizeof e.MemoryTable);
        } else {
            e.BufferSizeValue = bufferSize;
            std::memcpy(e.MemoryTable, kFamilyMemoryTable, sizeof e.MemoryTable);
            e.MemoryTable[3] = lastTableValue;
        }
    }

    void Model89();
    void Family12();
    void Families13And14();
    void Maintenance200();
    void Maintenance4Or8();
    void Family15();
    void Family17();
    void Family16();
};

void Identification::Model89() {
    BYTE inquiry[96];
    WORD imprinterBits = 0;
    if (Inquiry(inquiry, sizeof inquiry)) {
        for (const Model89Variant& v : kModel89Variants) {
            if (std::memcmp(inquiry + 16, v.product, 13) == 0) {
                e.ModelId = v.modelId;
                e.ProductCode = v.productCode;
                e.OptionBoard = v.optionBoard;
                e.ImageProcessingMode = v.imageProcessingMode;
                imprinterBits = v.imprinterBits;
                e.EndorserFlags = static_cast<WORD>((e.EndorserFlags & ~0x3u) | imprinterBits);
                break;
            }
        }
    }
    const VendorPage p = Page(100);
    if (!p.ok()) {
        return;
    }
    if ((p.b[92] & 0x80) != 0) {
        Imprinter(static_cast<WORD>(1 | imprinterBits), 80, 40, 4, 3);
        e.ImprinterSides = 2;
        e.ImprinterFlags = 1;
    }
    Settings().readBufferSize = kReadBuffer64K;
    ConnectionAndLargeBuffer(p);
}

void Identification::Family12() {
    BYTE inquiry[96];
    if (Inquiry(inquiry, sizeof inquiry)) {
        // Revision "x2..": the device has no secondary resolution tables and
        // no counted option table.
        if (inquiry[33] == '2') {
            e.Tables444[0] = nullptr;
            e.Tables444[1] = nullptr;
            e.Table426 = nullptr;
        }
        if ((inquiry[45] & 0x01) != 0) {
            e.SourceFlags |= 0x4;
        }
    }
    const VendorPage p = Page(100);
    if (!p.ok()) {
        return;
    }
    if ((p.b[90] & 0x08) != 0) e.ExtraFeatureFlags |= kFamily12FeatureByte90;
    if ((p.b[91] & 0x01) != 0) e.ExtraFeatureFlags |= kFamily12FeatureByte91;
    if ((p.b[89] & 0x08) != 0) {
        Settings().cacheCapable = 1;
    }
    e.EndorserFlags = static_cast<WORD>(((p.b[92] & 0x80) != 0 ? 1 : 0) | ((p.b[93] & 0x80) != 0 ? 2 : 0));
}

void Identification::Families13And14() {
    Settings().readBufferSize = kReadBuffer64K;
    BYTE inquiry[96];
    const bool haveInquiry = Inquiry(inquiry, sizeof inquiry);
    if (haveInquiry && e.BufferSizeValue == 32 && (inquiry[44] & 0x03) == 0x03) {
        e.BufferSizeValue = 64;
    }
    const VendorPage p = Page(e.ModelId == 19 ? 144 : 104, true);
    if (!p.ok()) {
        return;
    }
    if (haveInquiry && inquiry[34] == '8') {
        Sizes(p);
        e.MaxLengthOverride = 18312;
    } else if ((e.CapabilityWord1 & 0x1000000) != 0) {
        Sizes(p);
    }
    if ((p.b[99] & 0x10) != 0) {
        ExtendedImprinter(p);
    } else if (haveInquiry) {
        FamilyThirteenImprinter(p, inquiry);
    }
    ConnectionAndLargeBuffer(p);
    if (haveInquiry && e.ModelId == 63 && (inquiry[33] > 'D' || inquiry[32] > '0')) {
        e.CapabilityWord3 |= 0x40;
        e.MaxWidthUnits = 672;
        e.MaxLengthUnits = 624;
        e.CarrierSheetWidth = 10448;
        e.MaxLengthOverride = 20400;
    }
    s->ScannerControl2(1, 1, 5);
    if ((p.b[89] & 0x08) != 0) {
        const WORD id = e.ModelId;
        if ((id == 4 || id == 5 || id == 46 || id == 47) && DeviceRecordCopy().cacheOff != 0) {
            // The cache is switched off: the model loses its scanner memory.
            e.AutoDetectMask &= ~0x9u;
            e.ScannerMemoryCapable = 0;
            e.ControlFlags |= 0x1000;
        } else {
            e.ControlFlags |= 0x400;
            Settings().cacheCapable = 1;
        }
    }
    // Byte 118 bit 0 (the multifeed mode change) counts for every model of
    // these families, as the page table gives it; without it no carrier-sheet
    // scan of these families could set its multifeed error mode.
    PageBits(p, true);
}

void Identification::Maintenance200() {
    BYTE inquiry[96];
    const bool haveInquiry = Inquiry(inquiry, sizeof inquiry);
    const bool wide = haveInquiry && inquiry[34] == '8';
    VendorPage p = Page(wide ? 144 : 100);
    if (p.ok()) {
        if (wide) {
            Sizes(p);
            e.MaxLengthOverride = 23232;
        }
        if (!ModelIn12To16() && (p.b[92] & 0x80) != 0) {
            e.EndorserFlags = 1;
            e.ImprinterSupport = 4;
        }
    }
    if (ModelIn12To16()) {
        std::memcpy(e.MemoryTable, kFamilyMemoryTable, sizeof e.MemoryTable);
        e.BufferSizeValue = 0x100000;
        p = Page(112);
        if (p.ok()) {
            SizesWhenListed(p);
            if ((p.b[99] & 0x10) != 0) {
                ExtendedImprinter(p);
            } else {
                SecondGenerationImprinter(p, 31);
            }
            CacheFlags(p);
            const VendorPage x = Extension(p);
            if (x.ok()) {
                PageBits(x, false);
            }
            Bytes105And106(p);
        }
        e.CapabilityWord3 |= 0x100;
        Settings().readBufferSize = kReadBuffer64K;
    }
    if (p.ok()) {
        ConnectionAndLargeBuffer(p);
    }
    const WORD id = e.ModelId;
    if (ModelIn12To16() || id == 30 || id == 35) {
        // No device log, unless the firmware is newer than 0D00.
        e.ControlFlags |= 0x80000;
        char version[5];
        if (s->ReadFirmwareVersion(version) && CompareFirmware(version, "0D00") > 0) {
            e.ControlFlags &= ~0x80000u;
        }
    }
    EepromOptionBytes();
}

void Identification::Maintenance4Or8() {
    Settings().readBufferSize = (e.ModelId >= 90 && e.ModelId <= 95) ? kReadBuffer64K : kReadBufferDefault;
    const VendorPage p = Page(100);
    if (p.ok()) {
        ConnectionAndLargeBuffer(p);
    }
}

void Identification::Family15() {
    char version[5] = "";
    s->ReadFirmwareVersion(version);
    const bool haveVersion = version[0] != '\0';
    if ((haveVersion && CompareFirmware(version, "0J05") >= 0) || e.ModelId == 20) {
        ScannerMemory(0x80000, 200);
        e.CapabilityWord3 |= 0x100;
        e.BufferMode = 24;
    } else if (haveVersion && CompareFirmware(version, "0H10") > 0) {
        if (Settings().alternativeMemory != 0) {
            e.BufferSizeValue = 0x40000;
            std::memset(e.MemoryTable, 0, sizeof e.MemoryTable);
        } else {
            e.BufferSizeValue = 0x20000;
        }
    }
    const VendorPage p = Page(112);
    if (p.ok()) {
        SizesWhenListed(p);
        if ((p.b[99] & 0x10) != 0) {
            ExtendedImprinter(p);
        } else {
            SecondGenerationImprinter(p, 15);
        }
        CacheFlags(p);
        if (e.ModelId == 20 && haveVersion && CompareFirmware(version, "0A01") >= 0 && (p.b[49] & 0x02) != 0) {
            e.CapabilityWord1 |= 0x20000000;
            RemoveFunction(0x80000003);
        }
        Bytes105And106(p);
        Settings().readBufferSize = kReadBuffer64K;
        ConnectionAndLargeBuffer(p);
        const VendorPage x = Extension(p);
        if (x.ok()) {
            if ((x.b[112] & 0x02) != 0) e.ExtraFeatureFlags |= 0x2000;
            if ((x.b[112] & 0x04) != 0) e.CapabilityWord2 |= 0x1000000;
            if ((x.b[112] & 0x08) != 0) e.CapabilityWord2 |= 0x2000000;
            if (x.length > 114 && (x.b[114] & 0x10) != 0) e.CapabilityWord2 |= 0x400000;
        }
    }
    OptionBoardFromInquiry(96);
    EepromOptionBytes();
}

void Identification::Family17() {
    if (Settings().alternativeMemory != 0) {
        RemoveFunction(0x8000001B);
    }
    ScannerMemory(0x200000, 300);
    e.CapabilityWord3 |= 0x100;
    e.BufferMode = 28;
    const VendorPage p = Page(144);
    if (p.ok()) {
        SizesWhenListed(p);
        CacheFlags(p);
        if ((p.b[99] & 0x10) != 0) {
            ExtendedImprinter(p);
        }
        Bytes105And106(p);
        PageBits(p, true);
        if ((p.b[109] & 0x20) == 0) RemoveFunction(0x8000003D);
        if ((p.b[119] & 0x40) == 0 || e.EndorserFlags == 0) RemoveFunction(0x8000003E);
        if ((p.b[119] & 0x20) == 0 || e.EndorserFlags == 0) RemoveFunction(0x8000003F);
        if ((p.b[116] & 0x20) != 0) {
            e.ExtraFeatureFlags |= 0x2000;
            e.CapabilityWord2 |= 0x10000000;
        }
        if ((p.b[112] & 0x01) != 0) e.CapabilityWord2 |= 0x8000000;
        e.Byte460 = p.b[117];
        ConnectionAndLargeBuffer(p);
    }
    OptionBoardFromInquiry(100);
    EepromOptionBytes();
}

void Identification::Family16() {
    const VendorPage p = Page(100);
    if (p.ok()) {
        ConnectionAndLargeBuffer(p);
    }
}

}  // namespace

WORD BufferModeForMemory(WORD memoryKind, DWORD memoryMB, DWORD optionBoard, WORD current) {
    switch (memoryKind) {
    case 1:
        return memoryMB <= 11 ? 5 : (optionBoard != 0 ? 7 : 6);
    case 2:
        return (memoryMB > 31 && optionBoard != 0) ? 9 : 8;
    case 4:
        return memoryMB < 128 ? 11 : 12;
    default:
        return current;
    }
}

int CompareFirmware(const char* a, const char* b) { return std::strncmp(a, b, 4); }

int IsFirmwareFeatureSupported(void* handle) {
    if (handle == nullptr) {
        return 0;
    }
    auto* s = static_cast<CScanFunc*>(handle);
    const WORD id = CurrentModel()->ModelId;
    if (id == 65) {
        return 1;
    }
    const char* minimum = nullptr;
    switch (id) {
    case 2: case 3: case 4: case 5: case 10: case 11: case 46: case 47:
        minimum = "0B00";
        break;
    case 6: case 7: case 8: case 9: case 17: case 19: case 20:
        minimum = "0A00";
        break;
    case 12: case 13: case 14: case 15: case 16:
        minimum = "0C00";
        break;
    case 18:
        minimum = "0M00";
        break;
    default:
        break;
    }
    const bool withoutVersion = (id >= 21 && id <= 23) || (id >= 36 && id <= 39);
    if (minimum == nullptr && !withoutVersion) {
        return 0;
    }
    if (WaitScMutex() != sc::kOk) {
        return 0;
    }
    int answer = 0;
    char version[5];
    if (withoutVersion || (s->ReadFirmwareVersion(version) && CompareFirmware(version, minimum) >= 0)) {
        BYTE page[kVendorPageMaximum];
        answer = ReadVendorPage(s, sizeof page, page) && (page[118] & 0x80) != 0 ? 1 : 0;
    }
    ReleaseScMutex();
    return answer;
}

void ClampResolution600(WORD out[2], WORD resolution) {
    const bool clamp = (CurrentModel()->CapabilityWord3 & 0x20) != 0 && resolution >= 600;
    out[0] = clamp ? 600 : resolution;
    out[1] = out[0];
}

}  // namespace tamorcap

using namespace tamorcap;

WORD SC_InitializeScannerTable(SC_HANDLE h, int, ScannerTableEntry* entry) {
    if (h == nullptr || entry == nullptr) {
        return sc::kCommunication;
    }
    if (const ScError wait = WaitScMutex(); wait != sc::kOk) {
        return wait;
    }
    auto* s = static_cast<CScanFunc*>(h);
    ScannerTableEntry& e = *entry;
    // The operations consult the current model while the entry is refined.
    SetCurrentModel(entry);
    Identification id{s, e};

    if (e.MemorySizeMB == -1) {
        const DWORD memory = MemorySizeLocked(s);
        e.BufferMode = BufferModeForMemory(e.MemoryKind, memory, e.OptionBoard, e.BufferMode);
        e.MemorySizeMB = static_cast<LONG>(memory);
    }

    if (e.ModelId == 89) {
        id.Model89();
    } else if (e.FamilyCode == 12) {
        id.Family12();
    } else if (e.FamilyCode == 13 || e.FamilyCode == 14) {
        id.Families13And14();
    } else if ((e.MaintenanceFlags & 0x200) != 0) {
        id.Maintenance200();
    } else if ((e.MaintenanceFlags & 0xC) != 0) {
        id.Maintenance4Or8();
    } else if (e.FamilyCode == 15) {
        id.Family15();
    } else if (e.FamilyCode == 17) {
        id.Family17();
    } else if (e.FamilyCode == 16) {
        id.Family16();
    }

    if (e.ImageProcessingMode == 255) {
        e.ImageProcessingMode = CheckIpc3Locked(s) != 0 ? 2 : 1;
    }
    if (e.ResolutionDefault == 0) {
        e.ResolutionDefault = e.MaxResolution;
    }
    SetCurrentModel(entry);
    ReleaseScMutex();
    return 1;
}
