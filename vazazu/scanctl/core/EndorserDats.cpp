// The endorser (imprinter) DATs: the two stored records, their validation
// by the model's imprinter values, and sending DAT_EXT_ENDORSER32 to the
// device at once during a synchronous-ejection transfer.
#include "vazazu/scanctl/core/VendorDats.h"

#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/params/FeatureQueries.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/PaperSizes.h"
#include "vazazu/scanctl/scan/DeviceErrorReport.h"
#include "vazazu/scanctl/scan/ImprinterRoutines.h"
#include "vazazu/scanctl/settings/SettingsKeyTable.h"
#include "vazazu/scanctl/scan/ScanState.h"

#include "platform/base/Text.h"
#include "platform/twain/Twain.h"

#include <algorithm>
#include <cstring>

BYTE EndorserRecord[endorser::kSize] = {};
BYTE Endorser32Record[endorser32::kSize] = {};
WORD EndorserFontKind = 0;

void ResetEndorserRecords() {
    std::memset(EndorserRecord, 0, sizeof EndorserRecord);
    std::memset(Endorser32Record, 0, sizeof Endorser32Record);
    EndorserRecord[endorser::kStamp] = 1;
    Endorser32Record[endorser32::kStamp] = 1;
    EndorserFontKind = 0;
    // The imprinter words start afresh with the source: the template is sent
    // again (refresh count 2) and no endorser record is selected yet.
    Imprinter() = {};
}

namespace {

constexpr size_t kStrsRoom = endorser::kSize - endorser::kStrs;        // 81
constexpr size_t kStrs32Room = 108 - endorser32::kStrs;                // 79
constexpr TW_UINT16 kCapHighQualityPrint = 0x8109;
constexpr size_t kCommandBlockSize = 100;
constexpr size_t kCommandStringAt = 18;

template <typename T>
T Get(const BYTE* p, size_t at) {
    T v;
    std::memcpy(&v, p + at, sizeof v);
    return v;
}
template <typename T>
void Put(BYTE* p, size_t at, T v) {
    std::memcpy(p + at, &v, sizeof v);
}

// The fields of either record layout.
struct EndorserValues {
    WORD Enable, FrontSide;
    DWORD Count;
    BYTE Stamp, Elec, Descr, Ctstep;
    DWORD UpperLeftX, UpperLeftY;
    BYTE Font, Size, Revs, Dirs, Strlen;
    BYTE Strs[kStrsRoom];
};

EndorserValues Parse(const BYTE* r, bool is32) {
    EndorserValues v{};
    if (is32) {
        using namespace endorser32;
        v.Enable = Get<WORD>(r, kEnable);
        v.FrontSide = Get<WORD>(r, kFrontSide);
        v.Count = Get<DWORD>(r, kInitialCount);
        v.Stamp = r[kStamp], v.Elec = r[kElec], v.Descr = r[kDescr], v.Ctstep = r[kCtstep];
        v.UpperLeftX = Get<DWORD>(r, kUpperLeftX);
        v.UpperLeftY = Get<DWORD>(r, kUpperLeftY);
        v.Font = r[kFont], v.Size = r[kSize_], v.Revs = r[kRevs], v.Dirs = r[kDirs], v.Strlen = r[kStrlen];
        std::memcpy(v.Strs, r + kStrs, kStrs32Room);
    } else {
        using namespace endorser;
        v.Enable = Get<WORD>(r, kEnable);
        v.FrontSide = Get<WORD>(r, kFrontSide);
        v.Count = Get<WORD>(r, kInitialCount);
        v.Stamp = r[kStamp], v.Elec = r[kElec], v.Descr = r[kDescr], v.Ctstep = r[kCtstep];
        v.UpperLeftX = Get<DWORD>(r, kUpperLeftX);
        v.UpperLeftY = Get<DWORD>(r, kUpperLeftY);
        v.Font = r[kFont], v.Size = r[kSize_], v.Revs = r[kRevs], v.Dirs = r[kDirs], v.Strlen = r[kStrlen];
        std::memcpy(v.Strs, r + kStrs, kStrsRoom);
    }
    return v;
}

// Writes the values into both stored records (the 32-bit record's bytes
// 12-14, 26 and trailing word are not endorser values and stay).
void EndorserDatsStore(const EndorserValues& v) {
    {
        using namespace endorser;
        BYTE* r = EndorserRecord;
        Put<WORD>(r, kEnable, v.Enable);
        Put<WORD>(r, kFrontSide, v.FrontSide);
        Put<WORD>(r, kInitialCount, static_cast<WORD>(v.Count));
        r[kStamp] = v.Stamp, r[kElec] = v.Elec, r[kDescr] = v.Descr, r[kCtstep] = v.Ctstep;
        Put<DWORD>(r, kUpperLeftX, v.UpperLeftX);
        Put<DWORD>(r, kUpperLeftY, v.UpperLeftY);
        r[kFont] = v.Font, r[kSize_] = v.Size, r[kRevs] = v.Revs, r[kDirs] = v.Dirs, r[kStrlen] = v.Strlen;
        std::memcpy(r + kStrs, v.Strs, kStrsRoom);
    }
    {
        using namespace endorser32;
        BYTE* r = Endorser32Record;
        Put<WORD>(r, kEnable, v.Enable);
        Put<WORD>(r, kFrontSide, v.FrontSide);
        Put<DWORD>(r, kInitialCount, v.Count);
        r[kStamp] = v.Stamp, r[kElec] = v.Elec, r[kDescr] = v.Descr, r[kCtstep] = v.Ctstep;
        Put<DWORD>(r, kUpperLeftX, v.UpperLeftX);
        Put<DWORD>(r, kUpperLeftY, v.UpperLeftY);
        r[kFont] = v.Font, r[kSize_] = v.Size, r[kRevs] = v.Revs, r[kDirs] = v.Dirs, r[kStrlen] = v.Strlen;
        std::memcpy(r + kStrs, v.Strs, kStrs32Room);
        r[kStrs + kStrs32Room - 1] = 0;  // the shorter string field stays terminated
    }
}

// Hands the stored endorser values to the imprinter routines of the scan
// start: the enabled word and the selected imprinter (Enable, 1 pre / 2 post
// after the side rule), the counter, the template text, the print position
// (UpperLeftY, in tenths), the four style bytes (Stamp, Elec, Descr,
// Ctstep), the layout word (Dirs), the option byte (Font) and the second
// layout byte (Size). The counter is taken as the current counter, so the
// record's count is what the first sheet prints.
void HandToImprinter(const EndorserValues& v) {
    ImprinterWords& w = Imprinter();
    w.Enabled = v.Enable != 0 ? 1 : 0;
    w.Selected = v.Enable;
    w.CurrentCounter = v.Count;
    w.CounterWord = ImprinterSettings().InitialCount;
    w.CounterSet = 0;
    w.OffsetTenths = v.UpperLeftY;
    w.Style[0] = v.Stamp;
    w.Style[1] = v.Elec;
    w.Style[2] = v.Descr;
    w.Style[3] = v.Ctstep;
    w.Layout = v.Dirs;
    w.OptionByte = v.Font;
    w.SecondLayout = v.Size;
    const size_t length = strnlen(reinterpret_cast<const char*>(v.Strs), std::min(sizeof v.Strs, sizeof w.Template - 1));
    std::memset(w.Template, 0, sizeof w.Template);
    std::memcpy(w.Template, v.Strs, length);
}

void EndorserDatsSetLibraryValue(TW_UINT16 cap, DWORD value) {
    if (IsSupportDllBound()) supportlib::CAP_SetUpdatingData(cap, &value);
}

// The length of a string cut to at most `limit` bytes without splitting a
// double-byte character.
size_t CutAtCharacter(const BYTE* s, size_t length, size_t limit) {
    size_t i = 0;
    while (i < length && i < limit && s[i] != 0) {
        const size_t step = plat::IsCp932LeadByte(s[i]) ? 2 : 1;
        if (i + step > limit || i + step > length) break;
        i += step;
    }
    return i;
}

// The font value as MSG_GET answers it.
BYTE AnsweredFont(BYTE stored) { return EndorserFontKind == 4 ? static_cast<BYTE>(stored | 0x80) : stored; }

TW_UINT16 CheckStatus() {
    DsStatus.ConditionCode = TWCC_BADVALUE;
    return TWRC_CHECKSTATUS;
}

}  // namespace

WORD ValidateAndStoreEndorser(const BYTE* record, bool is32) {
    EndorserValues v = Parse(record, is32);
    const EndorserValues stored = Parse(EndorserRecord, false);
    EndorserDatsSetLibraryValue(CAP_PRINTERENABLED, v.Enable);
    if (v.Enable > 2) return CheckStatus();

    const ScannerTableEntry& m = CurrentModelRecord;
    const WORD flags = m.EndorserFlags;
    bool bad = false;
    // The side follows the model's single imprinter.
    if (v.Enable != 0) {
        const WORD printers = flags & 0x3;
        const WORD sides = flags & 0x30;
        if (printers == 0x1 || printers == 0x2)
            v.Enable = printers;
        else if (printers == 0 && (sides == 0x10 || sides == 0x20))
            v.Enable = sides == 0x10 ? 1 : 2;
    }
    WORD fontKind = EndorserFontKind;
    if (m.ImprinterSupport > 1) {
        v.Stamp = 0;
        if (m.ImprinterSupport <= 7) {
            if (m.ImprinterSides == 1) v.FrontSide = 1;
            else if (m.ImprinterSides == 2) v.FrontSide = 0;
        }
        EndorserDatsSetLibraryValue(CAP_PRINTER, v.FrontSide != 0 ? 3 : 0);
        EndorserDatsSetLibraryValue(CAP_PRINTERENABLED, v.Enable);
        // The print position: UpperLeftY (1/1200 inch, the unit of the
        // maximum-size table) may not pass the scanner type's maximum length.
        const DWORD maxLength = MaxSizeOfType(m.BufferMode).length;
        if (maxLength != 0 && v.UpperLeftY > maxLength) {
            v.UpperLeftY = maxLength;
            bad = true;
        }
        if (v.Dirs == 0) {
            v.Dirs = 1;
        } else if (v.Dirs != 1 && v.Dirs != 3) {
            v.Dirs = stored.Dirs;
            bad = true;
        }
        if ((v.Font & 0x80) != 0 && (flags & 0x4) != 0) {
            fontKind = 4;
            v.Font &= 0x7F;
        } else {
            fontKind = 0;
        }
        if (v.Font == 16 && (flags & 0x8) != 0) v.Font = 2;
        const size_t room = is32 ? kStrs32Room - 1 : kStrsRoom - 1;
        size_t limit = std::min<size_t>(v.Strlen, room);
        if (m.ImprinterRange[0] != 0) limit = std::min<size_t>(limit, m.ImprinterRange[0]);
        const size_t length = CutAtCharacter(v.Strs, room, limit);
        std::memset(v.Strs + length, 0, sizeof v.Strs - length);
        v.Strlen = static_cast<BYTE>(length);
    }
    // Nothing to print switches the endorser off.
    const bool empty = v.Strs[0] == 0;
    if ((IsModelCapabilityBit(0x8000000B) && (empty || v.Strlen == 0)) || (m.FamilyCode == 15 && empty)) {
        v.Enable = 0;
        EndorserDatsSetLibraryValue(CAP_PRINTERENABLED, 0);
    }
    EndorserFontKind = fontKind;
    EndorserDatsStore(v);
    HandToImprinter(Parse(Endorser32Record, true));
    return bad ? CheckStatus() : TWRC_SUCCESS;
}

namespace {

// The 100-byte endorser command block of this source: byte 0 the flags
// (bit 0 Elec, 1 Stamp, 2 Descr, bits 4-7 Ctstep), byte 1 the print-mode
// bits, u32 at 2 the counter, u32 at 6 the print position, byte 10 the
// font, 11 the size, 12 the direction, 13 the rotation, u16 at 15 the string
// length, the string from byte 18 (the library turns the multi-byte fields
// into the device's byte order).
WORD SendEndorser32AtOnce() {
    const EndorserValues v = Parse(Endorser32Record, true);
    const ScannerTableEntry& m = CurrentModelRecord;
    WORD rc = 0;
    if (v.Enable != 0) {
        BYTE block[kCommandBlockSize] = {};
        block[0] = static_cast<BYTE>((v.Elec & 1) | ((v.Stamp & 1) << 1) | ((v.Descr & 1) << 2) | ((v.Ctstep & 0xF) << 4));
        if (IsModelCapabilityBit(0x8000003E)) {
            DWORD mode = 0;
            supportlib::CAP_GetSettingData(kCapHighQualityPrint, &mode);
            block[1] = static_cast<BYTE>(mode & 0x3);
        }
        Put<DWORD>(block, 2, v.Count);
        Put<DWORD>(block, 6, v.UpperLeftY);
        block[10] = v.Font;
        block[11] = v.Size;
        block[12] = v.Dirs;
        block[13] = v.Revs;
        const size_t length = std::min<size_t>(strnlen(reinterpret_cast<const char*>(v.Strs), kStrs32Room),
                                               kCommandBlockSize - kCommandStringAt - 1);
        Put<WORD>(block, 15, static_cast<WORD>(length));
        std::memcpy(block + kCommandStringAt, v.Strs, length);
        const int sent = m.ImprinterSupport < 2 ? 18 : static_cast<int>(length) + 19;
        rc = supportlib::SC_SendEndorserPattern(DeviceHandle, 0, sent, block);
    }
    // The control record of a side: u16 control (bit 15 on, the side in
    // bits 0-1, 0x2000 for the 32-bit counter), the counter.
    auto control = [&](WORD side) {
        BYTE c[8] = {};
        Put<WORD>(c, 0, static_cast<WORD>((v.Enable != 0 ? 0x8000 : 0) | 0x2000 | side));
        Put<DWORD>(c, 2, v.Count);
        return supportlib::SC_SetEndorser(DeviceHandle, c);
    };
    const WORD first = v.FrontSide != 0 ? 1 : 2;
    if (rc == 0) rc = control(first);
    if (rc == 0 && (m.EndorserFlags & 0x30) == 0x30) rc = control(first == 1 ? 2 : 1);
    if (rc == 0) rc = supportlib::SC_ObjectPosition(DeviceHandle, 0);
    if (rc != 0) {
        ShowDeviceError(rc, nullptr, ScanState().CurrentErrorKind, ScanState().EndOfBatch, WorkingParam.OutErrorMsg);
        return CheckStatus();
    }
    return TWRC_SUCCESS;
}

}  // namespace

WORD DatExtEndorser(TripletRecord& t) {
    if (!t.data) {
        DsStatus.ConditionCode = TWCC_BADVALUE;
        return TWRC_FAILURE;
    }
    auto* r = static_cast<BYTE*>(t.data);
    switch (t.MSG) {
    case MSG_GET:
        std::memcpy(r, EndorserRecord, endorser::kSize);
        r[endorser::kFont] = AnsweredFont(EndorserRecord[endorser::kFont]);
        return TWRC_SUCCESS;
    case MSG_SET:
        if (DsState != 4) {
            DsStatus.ConditionCode = TWCC_SEQERROR;
            return TWRC_FAILURE;
        }
        return ValidateAndStoreEndorser(r, false);
    default:
        DsStatus.ConditionCode = TWCC_BADPROTOCOL;
        return TWRC_FAILURE;
    }
}

WORD DatExtEndorser32(TripletRecord& t) {
    if (!t.data) {
        DsStatus.ConditionCode = TWCC_BADVALUE;
        return TWRC_FAILURE;
    }
    auto* r = static_cast<BYTE*>(t.data);
    switch (t.MSG) {
    case MSG_GET:
        std::memcpy(r, Endorser32Record, endorser32::kSize);
        r[endorser32::kFont] = AnsweredFont(Endorser32Record[endorser32::kFont]);
        return TWRC_SUCCESS;
    case MSG_SET:
        if (DsState == 6 && WorkingParam.SynchronousEjection == 2 && DeviceHandle != nullptr && IsSupportDllBound()) {
            std::memcpy(Endorser32Record, r, endorser32::kSize);
            return SendEndorser32AtOnce();
        }
        if (DsState != 4) {
            DsStatus.ConditionCode = TWCC_SEQERROR;
            return TWRC_FAILURE;
        }
        // Bytes 12-14, 26 and the trailing word are kept as given.
        std::memcpy(Endorser32Record + 12, r + 12, 3);
        Endorser32Record[26] = r[26];
        std::memcpy(Endorser32Record + 108, r + 108, 2);
        return ValidateAndStoreEndorser(r, true);
    default:
        DsStatus.ConditionCode = TWCC_BADPROTOCOL;
        return TWRC_FAILURE;
    }
}
