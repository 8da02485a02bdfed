// The scan start's device routines.
#include "vazazu/scanctl/scan/ScanStartRoutines.h"

#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/dialogs/JpegQuantTables.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/ToneRecords.h"
#include "vazazu/scanctl/scan/DeviceErrorReport.h"
#include "vazazu/scanctl/scan/ScanState.h"
#include "vazazu/scanctl/settings/PatternFiles.h"
#include "vazazu/scanctl/settings/SettingsLocations.h"

#include "platform/base/GlobalMemory.h"
#include "platform/base/Paths.h"
#include "platform/base/Time.h"

#include <cmath>
#include <cstring>
#include <fstream>

namespace {

// Builds the blocks the scan start sends to the device and passes them to the support library: the
// first-read date, quantisation tables, dither patterns and gamma tables. Pattern data comes from
// a file or is computed, is checked for size, and is then copied behind a 10-byte head, except for
// gamma on models that take the bare table. File and table problems are reported here and end in
// status 5, while a device status is handed back to the caller.
constexpr WORD kEscapeQuantTables = 6;
constexpr DWORD kMaxGammaBytes = 256;
constexpr DWORD kMaxDitherBytes = 1024;

// Uses the shared error kind and end-of-batch words, so these must be current before a routine
// here can fail. Callers ignore the returned value and pass on their own status.
WORD ScanStartRoutinesReport(WORD code) {
    return ShowDeviceError(code, nullptr, ScanState().CurrentErrorKind, ScanState().EndOfBatch,
                           FrontSideStore.param.OutErrorMsg);
}

// The descriptor that escapes with a size take: {u32 size, pointer}.
struct SizedData {
    DWORD size;
    void* data;
};

const char* DitherFileOf(const ImageSlotParamEx& ext) {
    const char* names[8] = {ext.DownloadDither1, ext.DownloadDither2, ext.DownloadDither3, ext.DownloadDither4,
                            ext.DownloadDither5, ext.DownloadDither6, ext.DownloadDither7, ext.DownloadDither8};
    // The index counts from 0 and is masked to stay inside the array: 0 takes DownloadDither1, 7
    // takes DownloadDither8, and 8 wraps to DownloadDither1.
    return names[ext.DitherIndex & 7];
}

}  // namespace

void BuildFirstReadDateBlock(BYTE (&b)[23], bool timeKnown, int year, int month, int day, int hour, int minute,
                             int second) {
    std::memset(b, 0, sizeof b);
    // Copies the 16 characters without the terminator; byte 16 stays 0 and the date starts at byte
    // 17.
    std::memcpy(b, "FIRST READ DATE ", 16);
    if (!timeKnown) {
        b[20] = b[21] = b[22] = 255;
        return;
    }
    // Only the last two digits fit the layout: 2031 is stored as 31.
    b[17] = static_cast<BYTE>(year % 100);
    b[18] = static_cast<BYTE>(month);
    b[19] = static_cast<BYTE>(day);
    b[20] = static_cast<BYTE>(hour);
    b[21] = static_cast<BYTE>(minute);
    b[22] = static_cast<BYTE>(second);
}

uint16_t SendFirstReadDate() {
    if (!DeviceHandle) return 0;
    plat::SYSTEMTIME now{};
    plat::GetLocalTime(&now);
    BYTE block[23];
    // The structure starts zeroed, so a year still 0 after the call marks the time as unknown.
    BuildFirstReadDateBlock(block, now.wYear != 0, now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
                            now.wSecond);
    return supportlib::SC_SetFirstReadDate(DeviceHandle, block, 23);
}

const BYTE* DefaultQuantTable(int which) {
    // The device's default quality: level 4 of the plain set.
    const BYTE* tables[2] = {nullptr, nullptr};
    WORD size = 0;
    // Both sizes land in one variable because they are not used; SendQuantTable assumes 64 bytes
    // for each default table.
    GetJpegQuantTables(4, 0, &tables[0], &size, &tables[1], &size);
    return tables[which ? 1 : 0];
}

std::vector<BYTE> BuildQuantBlock(WORD l1, WORD l2, const BYTE* first, const BYTE* second) {
    // Two 64-byte tables give 138 bytes, with the second table at offset 74. Head bytes not
    // written below stay 0.
    std::vector<BYTE> block(10u + l1 + l2, 0);
    block[4] = static_cast<BYTE>(l1 >> 8);
    block[5] = static_cast<BYTE>(l1);
    block[6] = static_cast<BYTE>(l2 >> 8);
    block[7] = static_cast<BYTE>(l2);
    // A zero length skips the copy, so its pointer may then be null.
    if (l1) std::memcpy(block.data() + 10, first, l1);
    if (l2) std::memcpy(block.data() + 10 + l1, second, l2);
    return block;
}

WORD SendQuantTable(WORD l1, WORD l2, const BYTE* first, const BYTE* second) {
    // A missing first table replaces both tables and both lengths, even if the caller supplied a
    // second one.
    if (!first) {
        l1 = l2 = 64;
        first = DefaultQuantTable(0);
        second = DefaultQuantTable(1);
    }
    std::vector<BYTE> block = BuildQuantBlock(l1, l2, first, second);
    // The descriptor only points into the block, so the block must outlive the escape call.
    SizedData d{static_cast<DWORD>(block.size()), block.data()};
    const WORD r = supportlib::SC_Escape(kEscapeQuantTables, &d, DeviceHandle);
    if (r != 0) ScanStartRoutinesReport(r);
    return r;
}

std::string QuantTableFilePath() {
    const WORD rate = FrontSideStore.ex.JpegSampleRate;
    // Any rate other than 2 or 3 falls back to the 422 file.
    const char* name = rate == 2 ? "qtbl444.txt" : rate == 3 ? "qtbl411.txt" : "qtbl422.txt";
    return plat::JoinPath(SettingsFolder(), name);
}

WORD SendQuantTableFile() {
    std::ifstream in(QuantTableFilePath(), std::ios::binary);
    if (!in) {
        ScanStartRoutinesReport(290);
        return 5;
    }
    std::vector<BYTE> file((std::istreambuf_iterator<char>(in)), {});
    // Two 64-byte tables are needed; a shorter file is refused as bad content.
    if (file.size() < 128) {
        ScanStartRoutinesReport(291);
        return 5;
    }
    // The bytes are used raw, not parsed as text: 0 to 63 form the first table, 64 to 127 the
    // second, and the rest is ignored.
    return SendQuantTable(64, 64, file.data(), file.data() + 64);
}

WORD CheckDitherPatternFile(int mode) {
    const char* file = DitherFileOf(FrontSideStore.ex);
    if (mode == 1) {
        std::vector<BYTE> pattern;
        const int r = ReadPatternTextFileInto(0, file, &pattern, nullptr, nullptr);
        if (r == 0) return 0;
        ScanStartRoutinesReport(r == 1 ? 290 : 291);
        return 5;
    }
    // Opening at the end makes tellg the file size; the test below also catches its -1 on failure.
    // The content is not parsed in this mode.
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) {
        ScanStartRoutinesReport(290);
        return 5;
    }
    if (in.tellg() <= 0) {
        ScanStartRoutinesReport(291);
        return 5;
    }
    return 0;
}

WORD SendDownloadDither(const ImageSlotParamEx& ext, int side, int checkOnly) {
    std::vector<BYTE> pattern;
    WORD width = 0, height = 0;
    const int r = ReadPatternTextFileInto(0, DitherFileOf(ext), &pattern, &width, &height);
    // Widening before the multiplication keeps two large WORDs from overflowing int. A 32 by 32
    // pattern gives exactly the 1024 bytes allowed; 33 by 32 gives 1056 and is refused.
    const DWORD bytes = static_cast<DWORD>(width) * height;
    if (r != 0 || bytes == 0 || bytes > kMaxDitherBytes || pattern.size() < bytes) {
        ScanStartRoutinesReport(r == 1 ? 290 : 291);
        return 5;
    }
    if (checkOnly) return 0;
    std::vector<BYTE> block(10 + bytes, 0);
    // Width and height go in as the host stores them, unlike the big-endian lengths of the
    // quantisation block.
    std::memcpy(block.data() + 4, &width, 2);
    std::memcpy(block.data() + 6, &height, 2);
    std::memcpy(block.data() + 10, pattern.data(), bytes);
    // The device status is returned without a report from here.
    return supportlib::SC_SendDitherPattern(DeviceHandle, side, block.data(), static_cast<int>(block.size()));
}

// Picks the table from the first source that applies: a named file, the tone curve for gray pages,
// or a table computed from gamma. With checkOnly the table is still built and checked, but nothing
// is sent.
WORD SendGammaPattern(const ImageSlotParamEx& x, const ImageSlotParam& slot, int side, const char* file, int checkOnly,
                      double gamma) {
    std::vector<BYTE> table;
    WORD kind = 0;
    const bool grayMode = slot.ImageComposition == 2 || slot.ImageComposition == 8;
    const bool grayToneTable = CurrentModelRecord.DefaultTables[4] != nullptr;
    if (file && *file) {
        const int r = ReadPatternTextFileInto(1, file, &table, &kind, nullptr);
        if (r != 0) {
            ScanStartRoutinesReport(r == 1 ? 290 : 291);
            return 5;
        }
    } else if (grayMode && grayToneTable && (CurrentModelRecord.ToneFlags & 0x10) != 0) {
        // A gray page on a model with a gray tone table: the tone curve of
        // the side's own brightness, contrast, shadow, highlight and gamma.
        WORD count1 = 0, count2 = 0;
        void* handle = nullptr;
        if (BuildToneCurve(x.BrightnessRed, &count1, &count2, &handle, x.ContrastRed, x.ShadowRed, x.HighlightRed,
                           x.GammaRed) != 0) {
            ReleaseToneCurve();
            ScanStartRoutinesReport(290);
            return 5;
        }
        const auto* curve = static_cast<const BYTE*>(plat::GlobalLock(handle));
        // The curve must be copied before ReleaseToneCurve, as the handle is not used after that.
        table.assign(curve, curve + count1);
        plat::GlobalUnlock(handle);
        ReleaseToneCurve();
    } else {
        WORD count = 0;
        void* block = nullptr;
        // A gamma of 0 means not set and is taken as 1.0.
        if (BuildGammaTable(&count, nullptr, &block, gamma == 0 ? 1.0 : gamma) != 0) {
            ScanStartRoutinesReport(290);
            return 5;
        }
        table = TakePatternBlock(block, count);
    }
    // The download block holds at most 256 table bytes.
    if (table.size() > kMaxGammaBytes && !(CurrentModelRecord.ToneFlags & 0x100000)) {
        ScanStartRoutinesReport(291);
        return 5;
    }
    if (checkOnly) return 0;
    WORD r;
    if (CurrentModelRecord.ToneFlags & 0x100000) {
        r = supportlib::SC_SendGammaPattern(DeviceHandle, side, table.data(), static_cast<int>(table.size()));
    } else {
        std::vector<BYTE> block(10 + table.size(), 0);
        const WORD size = static_cast<WORD>(table.size());
        std::memcpy(block.data() + 4, &size, 2);
        // The kind is non-zero only if the pattern file supplied one; computed tables send 0.
        std::memcpy(block.data() + 6, &kind, 2);
        std::memcpy(block.data() + 10, table.data(), table.size());
        r = supportlib::SC_SendGammaPattern(DeviceHandle, side, block.data(), static_cast<int>(block.size()));
    }
    if (r != 0) ScanStartRoutinesReport(r);
    return r;
}
