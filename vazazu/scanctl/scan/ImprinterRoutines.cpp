// Imprinter pattern and setting blocks.
#include "vazazu/scanctl/scan/ImprinterRoutines.h"

#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/params/CarrierSheet.h"
#include "vazazu/scanctl/params/FeatureQueries.h"
#include "vazazu/scanctl/scan/DeviceErrorReport.h"
#include "vazazu/scanctl/scan/ScanState.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"

#include <cstdio>
#include <cstring>

namespace {

// Builds the pattern block and the six-byte setting block for the imprinter and sends them to the
// device. Both builders read the one shared record behind Imprinter() and also write to it: a
// layout choice and the mark that 100000 was added to the counter stay there for later calls. The
// pattern and the batch setting go out only when the refresh rule allows it, while the per-sheet
// setting has no such gate. A setting may take two sends, one for each imprinter. Reading the
// counter back undoes the added 100000.
constexpr WORD kNotSupported = 0xFFF0;
// Reads the device's imprinter counter (a 32-bit value).
constexpr WORD kEscapeReadCounter = 0x130D;
const ScannerTableEntry& ImprinterRoutinesM() { return CurrentModelRecord; }
WORD ImprinterRoutinesKind() { return ImprinterRoutinesM().EndorserFlags; }
// True only when both bits of the two-bit field at `shift` are set: 0x30 passes with shift 4, 0x10
// does not.
bool Pair(WORD k, int shift) { return ((k >> shift) & 3) == 3; }
bool LongCounter() { return (Imprinter().ModeWord & (0x202 | 0x404)) != 0; }
bool PostSelected() { return Imprinter().Selected == 2; }

// Byte 0 of both blocks: which imprinter the block is for.
BYTE SelectByte() {
    const WORD k = ImprinterRoutinesKind();
    const WORD s = Imprinter().Selected;
    if (ImprinterRoutinesM().ImprinterSupport <= 15) return k == 3 ? (s == 2 ? 0x80 : 0) : (k == 2 ? 0x80 : 0);
    // The order of these tests decides for a model with several pairs: with 0x33 the pair at bit 0
    // answers and the one at bit 4 is not looked at.
    if (Pair(k, 0)) return s == 2 ? 0x80 : 0;
    if (Pair(k, 8)) return s == 1 ? 0x80 : 0;
    if (Pair(k, 4)) return s == 2 ? 0 : (s == 1 && Imprinter().SecondFlag ? 0x80 : 0);
    if (k & 3) return k == 2 ? 0x80 : 0;
    if (k & 0x30) return k == 16 ? 0x80 : 0;
    return k == 2 ? 0x80 : 0;
}

bool IsRefresh() {
    const ImprinterWords& w = Imprinter();
    return w.RefreshCount == 2 && (w.Selected == 0 || w.CounterSet);
}
// With RefreshCount 1, a selected imprinter and CounterSet 0 this is true; with CounterSet 1 it
// needs RefreshCount 2. A count of 0 stops both forms.
bool Runs() {
    const ImprinterWords& w = Imprinter();
    return IsRefresh() || (w.RefreshCount != 0 && w.Selected != 0 && !w.CounterSet);
}

// Clears the selection words for a refresh and puts them back after it.
class SelectionSave {
public:
    // The caller works out `refresh` before the words are cleared here, because IsRefresh() itself
    // reads Selected.
    explicit SelectionSave(bool refresh) : refresh_(refresh) {
        if (!refresh_) return;
        a_ = Imprinter().Selected;
        b_ = Imprinter().Selection2;
        Imprinter().Selected = Imprinter().Selection2 = 0;
    }
    ~SelectionSave() {
        if (!refresh_) return;
        Imprinter().Selected = a_;
        Imprinter().Selection2 = b_;
    }

private:
    bool refresh_;
    WORD a_ = 0, b_ = 0;
};

BYTE CounterWidthBit() { return LongCounter() ? 0x20 : 0; }

void PutCounter(BYTE (&b)[6], DWORD counter) {
    ImprinterWords& w = Imprinter();
    if (!LongCounter()) {
        // The short counter keeps the low 16 bits, so 70000 goes out as 4464; bytes 4 and 5 stay
        // 0.
        const WORD c = static_cast<WORD>(counter);
        std::memcpy(b + 2, &c, 2);
        return;
    }
    // For this template 42 is sent as 100042. OffsetAdded lets ReadImprinterCounterState take the
    // 100000 off again.
    if (std::strstr(w.Template, "%05ud")) {
        counter += 100000;
        w.OffsetAdded = 1;
    }
    std::memcpy(b + 2, &counter, 4);
}

WORD SendSetting(DWORD counter, bool perSheet) {
    BYTE b[6];
    BuildImprinterSettingBlock(b, counter);
    if (perSheet && (ImprinterRoutinesKind() == 1 || ImprinterRoutinesKind() == 2 || PostSelected())) b[0] = 0x80;
    WORD r = supportlib::SC_SetEndorser(DeviceHandle, b);
    if (r != 0) return r;
    const WORD k = ImprinterRoutinesKind();
    // The second send addresses the other imprinter by flipping byte 0, with the counter bytes
    // unchanged. Per sheet it happens only when the kind is exactly 3.
    if (Pair(k, 0) && (!perSheet || k == 3)) {
        b[1] |= 0x80;
        b[0] ^= 0x80;
        // 0x40 is set for the 0x80 imprinter with SecondFlag; otherwise the mask 0xB0 removes it,
        // so 0xE0 becomes 0xA0.
        if (b[0] == 0x80 && Imprinter().SecondFlag) b[1] |= 0x40;
        else b[1] &= static_cast<BYTE>(0x80 | 0x30);
        r = supportlib::SC_SetEndorser(DeviceHandle, b);
    } else if (!perSheet && (Pair(k, 4) || Pair(k, 8))) {
        if (b[0] == 0x80) {
            b[0] = 0;
            b[1] = static_cast<BYTE>(0xC0 | CounterWidthBit());
        } else {
            b[0] = 0x80;
            b[1] = static_cast<BYTE>(0x80 | CounterWidthBit());
        }
        r = supportlib::SC_SetEndorser(DeviceHandle, b);
    }
    return r;
}

}  // namespace

ImprinterWords& Imprinter() {
    static ImprinterWords words;
    return words;
}

std::vector<BYTE> BuildImprinterPatternBlock() {
    const ImprinterWords& w = Imprinter();
    const ScannerTableEntry& m = ImprinterRoutinesM();
    char once[kImprinterTextBytes], twice[kImprinterTextBytes];
    FormatImprinterString(w.Template, once, 2);
    FormatImprinterString(once, twice, 2);
    // The length has to fit the single byte b[17], hence the limit of 255. The block is 18 header
    // bytes, the text and one closing zero: "AB" gives 21 bytes.
    const size_t length = std::strlen(twice) > 255 ? 255 : std::strlen(twice);
    std::vector<BYTE> b(19 + length, 0);
    b[0] = SelectByte();
    b[1] = static_cast<BYTE>((w.Style[0] ? 0x80 : 0) | (w.Style[1] ? 0x40 : 0) | (w.Style[2] ? 0x20 : 0) |
                             ((w.ModeWord & 0x202) || w.Style[3] ? 0x10 : 0));
    // Tenths are rounded to the nearest whole, halves upwards: 14 gives 1, 15 gives 2.
    const DWORD offset = w.OffsetTenths / 10 + (w.OffsetTenths % 10 > 4 ? 1 : 0);
    std::memcpy(b.data() + 6, &offset, 4);
    const WORD feature = m.ImprinterFlags;
    BYTE layout = 0;
    if (feature & 2) {
        if (!(feature & 8)) {
            layout = w.Layout ? 1 : 0;
        } else if (IsModelCapabilityBit(0x8000000B) || (m.CapabilityWord1 & 0x800000)) {
            layout = w.Layout <= 1 ? static_cast<BYTE>(w.Layout) : 0;
            // Layout 2 leaves byte 10 at 0 here and travels in byte 12 instead, so the layout must
            // be settled before the option byte below reads SecondLayout.
            if (w.Layout == 2) Imprinter().SecondLayout = 8;
        } else {
            layout = w.Layout <= 1 ? static_cast<BYTE>(w.Layout) : w.Layout == 2 ? 16 : 0;
        }
    }
    b[10] = layout;
    BYTE option = 0;
    if (m.ImprinterSupport == 2) option = 1;
    else if (m.ImprinterSupport > 3) option = static_cast<BYTE>(w.OptionByte | ((feature & 4) ? w.SecondLayout : 0));
    b[12] = option;
    if (IsModelCapabilityBit(0x8000003E) && IsSupportDllBound()) {
        DWORD v = 0;
        supportlib::CAP_GetSettingData(0x8109, &v);
        b[13] = static_cast<BYTE>(((v & 2) ? 2 : 0) | ((v & 4) ? 1 : 0));
    }
    b[17] = static_cast<BYTE>(length);
    std::memcpy(b.data() + 18, twice, length);
    // Below support 2 only the header is sent, although b[17] still holds the text length.
    if (m.ImprinterSupport < 2) b.resize(18);
    return b;
}

void BuildImprinterSettingBlock(BYTE (&b)[6], DWORD counter) {
    const ImprinterWords& w = Imprinter();
    std::memset(b, 0, sizeof b);
    b[0] = SelectByte();
    // During a refresh SelectionSave has set Selected to 0, which is what raises 0x80 here.
    BYTE flags = w.Selected == 0 ? 0x80 : 0;
    const WORD support = ImprinterRoutinesM().ImprinterSupport;
    const WORD k = ImprinterRoutinesKind();
    if (support < 8) {
        if (!w.SecondFlag) flags |= 0x40;
        if (support >= 2) flags |= CounterWidthBit();
    } else {
        if ((Pair(k, 0) && !PostSelected()) || (Pair(k, 8) && PostSelected()) ||
            (Pair(k, 4) && (PostSelected() || (w.Selected == 1 && !w.SecondFlag))))
            flags |= 0x40;
        flags |= CounterWidthBit();
    }
    b[1] = flags;
    PutCounter(b, counter);
}

WORD SendImprinterPattern() {
    // A skipped send also returns 0, so the caller cannot tell it from a successful one.
    if (!Runs()) return 0;
    if (!Imprinter().Enabled) return 0;
    const std::vector<BYTE> block = BuildImprinterPatternBlock();
    if (block.empty()) return kNotSupported;  // the template could not be expanded
    return supportlib::SC_SendEndorserPattern(DeviceHandle, 0, static_cast<int>(block.size()), block.data());
}

WORD SetImprinterFromSettings() {
    if (!Runs()) return 0;
    SelectionSave save(IsRefresh());
    const ImprinterWords& w = Imprinter();
    // A nonzero CurrentCounter wins. With CurrentCounter 0, CounterSet 1 and CounterWord 500, 500
    // is sent; with CounterSet 0, 0 is sent.
    const DWORD counter = (w.CurrentCounter != 0 || w.CounterSet == 0) ? w.CurrentCounter : w.CounterWord;
    return SendSetting(counter, false);
}

WORD SetImprinterPerSheet() {
    SelectionSave save(IsRefresh());
    const ImprinterWords& w = Imprinter();
    const DWORD counter = w.CorrectedFlag ? static_cast<DWORD>(w.CorrectedValue) : 0;
    return SendSetting(counter, true);
}

ImprinterCounterState ReadImprinterCounterState() {
    ImprinterCounterState state;
    const ImprinterWords& w = Imprinter();
    // The maximum is filled in before the checks, so a state that is not enabled can still carry
    // one; test `enabled` first.
    state.maximum = GetCounterMaxFromFormat(w.Template);
    const bool carrierSheet =
        IsCarrierSheetMode1(WorkingParam) || IsCarrierSheetMode2() || GetCarrierSheetMode3State() != 0;
    if (!IsModelCapabilityBit(0x80000035) || ImprinterRoutinesM().ImprinterSupport == 0 || carrierSheet || w.Enabled == 0 ||
        state.maximum == 0)
        return state;
    // The device's counter; a failed query offers none.
    DWORD device = 0;
    if (!DeviceHandle || supportlib::SC_Escape(kEscapeReadCounter, &device, DeviceHandle) != 0) return state;
    // The comparison keeps the unsigned value from wrapping: 100042 becomes 42, while 99 stays 99.
    if (w.OffsetAdded && device >= 100000) device -= 100000;
    state.enabled = true;
    state.value = device;
    return state;
}

void SetNextScanCounter(DWORD value) {
    ImprinterWords& w = Imprinter();
    // The value is stored twice because SetImprinterFromSettings reads CurrentCounter and
    // SetImprinterPerSheet reads CorrectedValue.
    w.CurrentCounter = value;
    w.CorrectedFlag = 1;
    w.CorrectedValue = static_cast<LONG>(value);
    // The setting, with the new counter, goes out at the next scan start.
    if (w.RefreshCount == 0) w.RefreshCount = 1;
}
