// Transfer-kind predicates, the length-detection override of the model and
// the record-wide setters of two extension fields.
#include "vazazu/scanctl/params/FeaturePredicates.h"

#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/params/CarrierSheet.h"
#include "vazazu/scanctl/params/FeatureQueries.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/ModelTable.h"
#include "vazazu/scanctl/params/MultiImageSlotSetters.h"
#include "vazazu/scanctl/params/OutputMode.h"
#include "vazazu/scanctl/params/SharedQueries.h"
#include "vazazu/scanctl/settings/ModuleSettings.h"
#include "vazazu/scanctl/params/ScanWindowSteps.h"
#include "vazazu/scanctl/caps/CapabilityApply.h"
#include "vazazu/scanctl/caps/DatCapability.h"
#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/params/ReadDepth.h"
#include "vazazu/scanctl/params/SystemChecks.h"
#include "vazazu/scanctl/settings/SettingsKeyTable.h"
#include "vazazu/scanctl/settings/SettingsLocations.h"
#include "vazazu/scanctl/transfer/PageList.h"
#include "vazazu/scanctl/transfer/ReadAhead.h"
#include "vazazu/scanctl/transfer/TransferSession.h"

#include "platform/kernel/Sync.h"
#include "platform/twain/Twain.h"

#include <cstring>

// Decides what the current transfer and a given slot allow by combining the transfer mechanism,
// the file setup, the slot records and the model flags. The mechanism is a reference to the
// capability layer's word, so a write through either name is seen by both. The file setup lives in
// one shared object with its own lock; the format and done queries take that lock themselves. The
// setters write one value to the working, side, carrier-sheet and multi-image records together, so
// that later queries agree whichever record they read. Many slot predicates also consult the
// working record, so their answer can change while the slot stays the same.
WORD& TransferMechanism = CapabilityValues().XferMech;
WORD MemoryXferRetry = 0;
WORD JpegFileOptionBits = 0;

namespace {

struct FileSetupState {
    plat::CRITICAL_SECTION lock;
    TW_SETUPFILEXFER current{};
    TW_SETUPFILEXFER defaults{};
    bool done = false;
    FileSetupState() {
        plat::InitializeCriticalSection(&lock);
        for (TW_SETUPFILEXFER* r : {&current, &defaults}) {
            std::strcpy(r->FileName, "TWAIN.TMP");
            r->Format = TWFF_BMP;
        }
    }
};
FileSetupState& FileSetup() {
    // The object is built on first use, so its critical section is initialised before the first
    // caller can enter it, even when that caller runs during static initialisation.
    static FileSetupState state;
    return state;
}

struct FileSetupHold {
    FileSetupHold() { EnterFileSetupLock(); }
    ~FileSetupHold() { LeaveFileSetupLock(); }
};

// The flatbed is in use: the model has one and either no feeder or the
// working record asks for the flatbed.
bool IsFlatbedInUse() {
    // Bit 0 marks the flatbed and bits 1 to 3 a feeder. Flags of 0x1 count as in use whatever
    // PaperSupply says, 0x3 only when PaperSupply is nonzero, and 0x2 never.
    const DWORD flags = model::SourceFlags();
    return (flags & 1) != 0 && ((flags & 0xE) == 0 || WorkingParam.PaperSupply != 0);
}

}  // namespace

// This and the next accessor hand out a reference without holding the lock; a caller keeps
// EnterFileSetupLock and LeaveFileSetupLock around its use of the record.
TW_SETUPFILEXFER& CurrentFileSetup() { return FileSetup().current; }
TW_SETUPFILEXFER& DefaultFileSetup() { return FileSetup().defaults; }
void EnterFileSetupLock() { plat::EnterCriticalSection(&FileSetup().lock); }
void LeaveFileSetupLock() { plat::LeaveCriticalSection(&FileSetup().lock); }
void SetFileSetupDone(bool done) {
    FileSetupHold hold;
    FileSetup().done = done;
}

WORD GetTransferMechanism() { return TransferMechanism; }
bool IsMemoryTransfer() { return TransferMechanism == TWSX_MEMORY; }
bool IsFileTransfer() { return TransferMechanism == TWSX_FILE; }
bool IsBmpFileTransfer() { return IsFileTransfer() && GetImageFileFormat() == TWFF_BMP; }

WORD GetImageFileFormat() {
    FileSetupHold hold;
    return FileSetup().current.Format;
}

bool IsFileSetupDone() {
    FileSetupHold hold;
    return FileSetup().done;
}

bool IsAdfMemoryXferReady() {
    if (IsFlatbedInUse() || !IsMemoryTransfer()) return false;
    return MemoryXferRetry == 1;
}

bool CheckMemoryXferSource() { return !IsMemoryTransfer() || IsAdfMemoryXferReady(); }

DWORD GetLongPageLengthForResolution(WORD resolution) {
    const auto* entry = static_cast<const BYTE*>(model::Row().LongPageTable);
    if (entry == nullptr) return 0;
    // An entry is 6 bytes, a 2-byte resolution and a 4-byte length that need not be aligned, hence
    // the memcpy. Resolution 0 ends the table, and entries must ascend for the first match to be
    // the nearest. With entries for 200 and 300, asking for 240 gives the length at 300 and asking
    // for 400 gives 0.
    for (;; entry += 6) {
        WORD entryResolution;
        std::memcpy(&entryResolution, entry, sizeof entryResolution);
        if (entryResolution == 0) return 0;
        if (entryResolution >= resolution) {
            DWORD length;
            std::memcpy(&length, entry + 2, sizeof length);
            return length;
        }
    }
}

int ApplyModelOverride(DWORD value) {
    const bool flag330 = (model::ModelFlags330() & 0x400000) != 0;
    // Border detection and overscan change as a pair in every record written here, the multi-image
    // slots included, since those are reached only through their own setters.
    auto writeAll = [](WORD border, WORD overscan) {
        for (ImageSlotParam* r : {&WorkingParam, &FrontSideStore.param, &BackSideStore.param, &CarrierSheetSetA.param,
                                  &CarrierSheetSetB.param}) {
            r->BorderDetection = border;
            r->DefaultOverScan = overscan;
        }
        SetMultiImageSlotsBorderDetection(border);
        SetMultiImageSlotsDefaultOverScan(overscan);
    };
    // Values 7 and 5 both select border detection 6 and set the mask bit; they differ only in the
    // overscan of the records, 1 for 7 and 0 for 5. Value 11 uses detection 1 instead, leaves the
    // mask bit alone and does nothing on a model without the 0x400000 flag.
    if (value == 7 || value == 5) {
        CurrentModelRecord.AutoDetectMask |= 0x80;  // byte 134
        writeAll(6, value == 7 ? 1 : 0);
        CapabilityValues().GlobalOverscan = 1;
    } else if (value == 11) {
        if (flag330) {
            writeAll(1, 1);
            CapabilityValues().GlobalOverscan = 1;
        }
    } else {
        CurrentModelRecord.AutoDetectMask &= ~DWORD{0x80};
        const WORD border = WorkingParam.BorderDetection;
        // Only settings that the branches above could have written are undone. A working
        // BorderDetection of 3, or of 1 with DefaultOverScan 0, stays as it is, although the mask
        // bit has been cleared already.
        if (border == 6 || (border == 1 && flag330 && WorkingParam.DefaultOverScan != 0)) {
            writeAll(0, 0);
            CapabilityValues().GlobalOverscan = 0;
        }
    }
    return 0;
}

void InitFileTransferDefaults() {
    if (IsFileSetupDone()) return;
    {
        // The lock is held just for this copy and taken again further down, so it is not held
        // during the calls into the support library.
        FileSetupHold hold;
        FileSetup().current = FileSetup().defaults;
    }
    DWORD compression = 0, mechanism = 0;
    // Without a model the mechanism stays 0, so the function returns below with the setup not
    // marked done, and a later call starts over from the defaults.
    if (model::ModelId() != 0xFFFF) {
        supportlib::CAP_GetSettingData(ICAP_COMPRESSION, &compression);
        supportlib::CAP_GetSettingData(ICAP_XFERMECH, &mechanism);
    }
    if ((mechanism & 0xFFFF) != TWSX_FILE) return;
    FileSetupHold hold;
    const WORD c = static_cast<WORD>(compression);
    // TWAIN codes 2 to 5 are the fax group compressions, which go into TIFF, and 6 is JPEG.
    // Another code, such as 0, keeps the format just copied from the defaults.
    if (c >= 2 && c <= 5) {
        FileSetup().current.Format = TWFF_TIFF;
    } else if (c == 6) {
        FileSetup().current.Format = TWFF_JFIF;
    }
    FileSetup().done = true;
}

void SetJpegCompressionControlAll(WORD value) {
    for (ImageSlotParamEx* x : {&WorkingParamEx, &FrontSideStore.ex, &BackSideStore.ex, &CarrierSheetSetA.ex,
                                &CarrierSheetSetB.ex})
        x->JpegCompressionControl = value;
    SetMultiImageExtJpegCompressionControl(value);
}

void SetPanelDisableAll(DWORD value) {
    for (ImageSlotParamEx* x : {&WorkingParamEx, &FrontSideStore.ex, &BackSideStore.ex, &CarrierSheetSetA.ex,
                                &CarrierSheetSetB.ex})
        x->PanelDisable = value;
    SetMultiImageExtPanelDisable(value);
}

bool IsAutoSizeSkewSpecial(const ImageSlotParam& slot) {
    if ((model::OverscanSides() & 0x40) != 0 && slot.BorderDetection == 4) return true;
    if ((model::ModelFlags330() & 0x400000) != 0 && slot.BorderDetection == 7) return true;
    // The slot supplies the detection kind, but the carrier-sheet mode comes from the working
    // record.
    return slot.BorderDetection == 3 && (IsCarrierSheetMode1(WorkingParam) || GetCarrierSheetMode3State() != 0);
}

bool IsEndorseSyncActive() {
    return EndorserSettings()[0].EnableEndorse != 0 && ModuleSettings().EndorseSync != 0 &&
           GetImageOutputMode() == 0 && !IsSplitImageAvailable(0);
}

namespace {

bool FeaturePredicatesInRange(WORD v, WORD low, WORD high) { return v >= low && v <= high; }

// The working SetSameDuplex forbids the choice unless the model sets sides apart.
bool SameDuplexForbids() { return WorkingParam.SetSameDuplex != 0 && (model::SideSettingKind() & 2) == 0; }

}  // namespace

bool IsSeeChoiceAvailable(const ImageSlotParam& slot) {
    const DWORD image = model::ImageFlags();
    const WORD kind = GetAutoSizeSkewKind(WorkingParam);
    const WORD mode = GetImageOutputMode();
    const WORD code = mode & kOutputModeCodeMask;
    const bool flagged = (mode & (kOutputModeFlag4000 | kOutputModeFlag8000)) != 0;
    // Picks between two rule sets. Image flags 0x10000080 take the short one at once, 0x80 alone
    // takes it only with ModelFlags334 bit 0x4000, and 0x10800080 goes to the general rules
    // further down.
    const bool caseA = (image & 0x80) != 0 && (((image & 0x10000000) != 0 && (image & 0x800000) == 0) ||
                                               ((image & 0x10000000) == 0 && (model::ModelFlags334() & 0x4000) != 0));
    if (caseA) {
        bool a = !SameDuplexForbids();
        // With a flagged output mode the choice survives only for a code the model supports: 3 to
        // 18 or 19 to 21, each range with its own model bit. Even then it is withdrawn for duplex
        // accuracy with kind 6, and for a long page from the feeder when the range's extra
        // capability is present, for example code 12 with 0x8000002E.
        if (flagged) {
            const bool first = (model::ModelFlags326() & 0x2000000) != 0 && FeaturePredicatesInRange(code, 3, 18);
            const bool second = (model::ModelFlags256() & 0x400) != 0 && FeaturePredicatesInRange(code, 19, 21);
            if (first || second) {
                if (IsDuplexAccuracy5Kind6(-1, slot) && GetAutoSizeSkewKind(slot) == 6) a = false;
                const bool listed = (FeaturePredicatesInRange(code, 3, 18) && IsModelCapabilityBit(0x8000002E)) ||
                                    (FeaturePredicatesInRange(code, 19, 21) && IsModelCapabilityBit(0x8000002F));
                if (listed && slot.PaperSupply == 0 && slot.LongPage != 0) a = false;
            } else {
                a = false;
            }
        }
        return WorkingParam.PreScan == 1 ? false : a;
    }
    // From here the answer starts at the model's 0x80 bit and each later test can only clear it,
    // so the order of the tests does not affect the result.
    bool a = (image & 0x80) != 0;
    const DWORD gray = ModuleSettings().GrayReadMode;
    if (kind == 6 && IsDuplexAccuracy5(WorkingParam)) {
        // Gray bit 0 blocks detection kinds 4 and 6 unless the slot's BorderDetectionAcc is 2;
        // either of the two high bits blocks the choice whatever the kind.
        a = false;
    } else if (((gray & 0x1) != 0 && (kind == 4 || kind == 6) && slot.BorderDetectionAcc != 2) ||
               (gray & (0x20000000 | 0x40000000)) != 0) {
        a = false;
    }
    // Only the low byte selects the colour, so 0x0105 is tested as 5. Each special colour needs
    // its own model bit: 5 needs 0x8, 6 needs 0x10, and 7 to 10 need 0x4000.
    const WORD dropOut = slot.DropOutColor & 0xFF;
    const DWORD dropFlags = model::DropoutFlags();
    if ((FeaturePredicatesInRange(dropOut, 7, 10) && (dropFlags & 0x4000) == 0) || (dropOut == 5 && (dropFlags & 0x8) == 0) ||
        (dropOut == 6 && (dropFlags & 0x10) == 0) || (slot.SpeedPriorityRes == 2 && model::SpeedPriorityRead() != 0))
        a = false;
    if (flagged || FeaturePredicatesInRange(code, 3, 21) || FeaturePredicatesInRange(code, 29, 44)) a = false;
    return SameDuplexForbids() ? false : a;
}

namespace {

// The file format a file transfer writes: the current one once the file
// setup was done, else the default one.
WORD EffectiveFileFormat() {
    // One hold covers both the done flag and the format, so the two belong to the same state of
    // the setup.
    FileSetupHold hold;
    return FileSetup().done ? FileSetup().current.Format : FileSetup().defaults.Format;
}

WORD SlotCompressionCode(const ImageSlotParam& slot, const ImageSlotParamEx& ext) {
    WORD code = 0;
    GetSlotCompression(&code, nullptr, 0, slot, ext);
    return code;
}

}  // namespace

bool IsJpegOutputForSlot(const ImageSlotParam& slot, const ImageSlotParamEx& ext) {
    if (TransferMechanism != TWSX_FILE) return false;
    if (GetReadBitDepth(ext, nullptr, 0, slot) != 1) return false;
    if (CapabilityValues().Compression != TWCP_JPEG) return false;
    const WORD format = EffectiveFileFormat();
    return (format == TWFF_JFIF && (JpegFileOptionBits & 1) != 0) ||
           (format == TWFF_TIFF && (JpegFileOptionBits & 2) != 0);
}

int GetSlotOutputCompression(WORD* outCode, WORD* outKind, const ImageSlotParam& slot, const ImageSlotParamEx& ext) {
    WORD kind = 2, code = 6;
    if (TransferMechanism == TWSX_MEMORY) {
        kind = code = 1;
    } else if (TransferMechanism == TWSX_FILE) {
        const WORD format = EffectiveFileFormat();
        WORD colour = 0;
        const WORD depth = GetReadBitDepth(ext, &colour, 0, slot);
        // TIFF refuses only colour at depths other than 4, 8 and 24, so a colour read at depth 1
        // is unsuited. JFIF takes depth 1, gray from 8 and colour from 24: gray 8 suits it, while
        // gray 4 and colour 8 do not.
        const bool unsuited =
            format == TWFF_BMP ||
            ((format == TWFF_TIFF || format == TWFF_TIFFMULTI) && colour != 0 && depth != 4 && depth != 8 &&
             depth != 24) ||
            (format == TWFF_JFIF && depth != 1 && (colour != 0 ? depth < 24 : depth < 8));
        if (!unsuited) kind = code = 1;
    }
    if (outKind) *outKind = kind;
    if (outCode) *outCode = code;
    return 0;
}

bool IsReadCacheFull() {
    const CAsyncReadCache* cache = ReadCache;
    if (GetCacheMode() != 2 || cache == nullptr) return false;
    const int32_t limit = cache->PageLimit;
    if (limit == -1) return false;
    // The wait is reached only in cache mode 2 with a real page limit; the early returns above
    // answer without waiting. The page counts are read after it.
    WaitCacheEvent();
    if (IsRamCacheFrontOption()) return cache->PagesRead >= limit;
    return cache->PagesQueued >= limit;
}

bool GetAutoSizeValue(const ImageSlotParamEx& ext, const ImageSlotParam& slot) {
    const WORD crop = SourceOptions().RealCropSize;
    if (GetAutoSizeSkewKind(slot) != 4 || crop == 0 || !IsModelCapabilityBit(0x80000017)) return false;
    WORD colour = 0;
    const WORD depth = GetReadBitDepth(ext, &colour, 0, slot);
    // RealCropSize holds one bit per read type: 1 for 1-bit, 2 for gray and 4 for colour. A value
    // of 5 therefore accepts 1-bit and 24-bit reads but not gray 8. A depth outside these leaves
    // the mask at 0 and is accepted.
    WORD mask = 0;
    if (depth == 1) mask = 1;
    else if (depth == 4 || depth == 8) mask = colour != 0 ? 4 : 2;
    else if (depth == 24) mask = 4;
    return mask == 0 || (crop & mask) != 0;
}

bool IsAutoSizeSkewKindWithGlobalBit() {
    const WORD kind = GetAutoSizeSkewKind(WorkingParam);
    return (kind == 4 || kind == 5 || kind == 6 || kind == 8) && (CapNegotiation().ImageQualityCheck & 1) != 0;
}

bool IsExtCap80000022On() { return IsModelCapabilityBit(0x80000022) && SourceOptions().IsCDTGrayoutMode != 0; }

bool IsDuplexOptionForSlot(const ImageSlotParamEx& ext, const ImageSlotParam& slot) {
    if (WorkingParam.SynchronousEjection == 2) return false;
    const WORD code = GetImageOutputMode() & kOutputModeCodeMask;
    // Codes below 3, 22 to 25 and above 50 pass this test.
    if (FeaturePredicatesInRange(code, 3, 21) || FeaturePredicatesInRange(code, 26, 50)) return false;
    // This grants the option before the carrier-sheet and SEE tests below, which therefore apply
    // only to models or slots that fail here.
    if ((model::SideSettingKind() & 2) != 0 && slot.DoubleSide == 1) return true;
    // The last group fails only when SEE is on, ImageComposition is 1 and the compression is not
    // JPEG, all at once.
    return model::Row().MultiImageOption != 0 && slot.DoubleSide != 0 && GetCarrierSheetMode3State() == 0 &&
           (SlotCompressionCode(slot, ext) == TWCP_JPEG || ext.SEE == 0 || slot.ImageComposition != 1);
}

bool IsMultiImageOutputAllowed(const ImageSlotParam& slot, const ImageSlotParamEx& ext) {
    const DWORD flags = model::MultiImageFlags();
    // The model bit alone can pass this test with `flags` at 0. The SEE rule below is then
    // skipped, but long pages and carrier sheets are still refused because their permission bits
    // 0x10 and 0x200 are clear.
    if ((model::ModelFlags326() & 0x2000000) == 0 && (flags & 0x1) == 0) return false;
    const WORD c = SlotCompressionCode(slot, ext);
    bool r = !FeaturePredicatesInRange(c, 2, 5) && DsCaller().PackageCaller != 1;
    // SEE and ImageComposition are taken from the working records, while the compression and
    // LongPage come from the slot passed in.
    if (flags != 0 && WorkingParamEx.SEE != 0 && WorkingParam.ImageComposition == 1 && c != TWCP_JPEG) r = false;
    if (slot.LongPage != 0 && (flags & 0x10) == 0) r = false;
    if ((IsCarrierSheetMode1(WorkingParam) || IsCarrierSheetMode2()) && (flags & 0x200) == 0) return false;
    return r;
}

bool IsDuplexStartState() {
    const ImageSlotParam& w = WorkingParam;
    // Phase 3 itself does not count, and the answer turns false as soon as SheetFrontImages leaves
    // 0.
    return TransferPhase > 3 && model::DuplexUnit() != 0 && w.DoubleSide != 0 && w.PaperSupply == 0 &&
           SheetFrontImages == 0;
}
