// The settings reset to the model's defaults and the custom-data import.
#include "vazazu/scanctl/settings/SettingsLoad.h"

#include "vazazu/scanctl/binding/DeviceOpening.h"
#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/devices/DeviceList.h"
#include "vazazu/scanctl/dialogs/Dialogs.h"
#include "vazazu/scanctl/params/FeatureQueries.h"
#include "vazazu/scanctl/params/CarrierSheet.h"
#include "vazazu/scanctl/trace/TwainTrace.h"
#include "vazazu/scanctl/settings/ModuleSettings.h"
#include "vazazu/scanctl/params/FeaturePredicates.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/ModelTable.h"
#include "vazazu/scanctl/params/PaperSizes.h"
#include "vazazu/scanctl/settings/SettingsFiles.h"
#include "vazazu/scanctl/settings/SettingsKeyTable.h"
#include "vazazu/scanctl/settings/SettingsLocations.h"
#include "vazazu/scanctl/settings/SettingsValueCheck.h"

#include "platform/config/FileStore.h"
#include "platform/config/Ini.h"
#include "platform/base/Text.h"
#include "platform/twain/Twain.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

void ResolveSettingDefaults(uint16_t scope, int32_t section, IniErrorList* errors, ImageSlotParam& slot,
                            ImageSlotParamEx& ex, bool recordsOnly) {
    for (const SettingsKeyRow* row = SettingsKeyTable; row->id != kSettingsTableEnd; ++row) {
        if ((row->scope & scope) == 0) continue;
        const bool record = row->target == SettingTarget::Slot || row->target == SettingTarget::SlotEx;
        if (recordsOnly && !record) continue;
        // The readers' absence values: -1 for integers, an empty text.
        alignas(8) BYTE placeholder[256] = {};
        alignas(8) BYTE result[600] = {};
        if (row->type == kSettingInt16 || row->type == kSettingInt32) std::memset(placeholder, 0xFF, 4);
        g_SettingAbsent = 1;
        const int32_t id = CheckSettingValue(placeholder, *row, result, section, 1);
        g_SettingAbsent = 0;
        if (id != 0 && errors) AppendIniError(*errors, id);
        void* field = SettingsKeyStorageIn(*row, slot, ex);
        if (!field) continue;
        switch (row->type) {
        case kSettingInt16: std::memcpy(field, result, 2); break;
        case kSettingInt32: std::memcpy(field, result, 4); break;
        case kSettingReal: std::memcpy(field, result, 8); break;
        case kSettingText:
            std::memcpy(field, result, row->size);
            static_cast<char*>(field)[row->size - 1] = '\0';
            break;
        default: break;
        }
    }
}

namespace {

constexpr WORD kSettingsLoadNoModel = 0xFFFF;
constexpr uint16_t kNoDevice = 267;

// Resolves every row of the given scope into the working records with the
// absent-key default of the value check; replaced ids go to the list.
void ResolveDefaults(uint16_t scope, int32_t section, IniErrorList* errors) {
    ResolveSettingDefaults(scope, section, errors, WorkingParam, WorkingParamEx, false);
}

void MakeFiltersExclusive(ImageSlotParamEx& ex) {
    // Plain field access: the record is packed and may sit at any address.
    const bool s2 = ex.FilterSize2x2 != 0, s3 = ex.FilterSize3x3 != 0, s4 = ex.FilterSize4x4 != 0,
               s5 = ex.FilterSize5x5 != 0;
    ex.FilterSize2x2 = s2 || !(s3 || s4 || s5) ? 1 : 0;
    ex.FilterSize3x3 = !s2 && s3 ? 1 : 0;
    ex.FilterSize4x4 = !s2 && !s3 && s4 ? 1 : 0;
    ex.FilterSize5x5 = !s2 && !s3 && !s4 && s5 ? 1 : 0;
}

// The model has multi-image output.
bool HasMultiImageOutput() {
    return (model::ModelFlags326() & 0x2000000) != 0 || (model::MultiImageFlags() & 0x1) != 0;
}

WORD ColorReduceFor(WORD composition) {
    if (composition == 6) return 8;
    return composition == 7 || composition == 8 ? 4 : 0;
}

// The model checks moved regions strictly: its option word asks for the
// size checks and the NoWarnUndefImg option does not block them.
bool ChecksRegionsStrictly() {
    return (model::ModelFlags326() & 0x40) != 0 && SourceOptions().NoWarnUndefImg == 0;
}

// The move of a region value that a strict model reports: max(471, the
// units of one pixel at the model's maximum resolution less one tenth).
DWORD StrictRegionTolerance() {
    const DWORD maxRes = model::MaxResolution() != 0 ? model::MaxResolution() : 1;
    return std::max<DWORD>(471, (120000 / maxRes + 5) / 10 - 1);
}

// The ids of the region values in the settings key table.
constexpr int32_t kRegionIds[4] = {12, 13, 14, 15};  // RegionLeft, RegionTop, RegionWidth, RegionLength


// The consistency steps of a slot in the working records; the ids of
// region values that a strict model moved go to `errors`. `imprinter`: the
// slot is the front slot or multi-image slot 1, whose imprinter block is
// copied.
void MakeConsistent(IniErrorList* errors, bool imprinter) {
    ImageSlotParam& s = WorkingParam;
    if (const PaperSizeEntry* paper = FindPaperSizeEntry(s.PaperSize)) CurrentPaperEntry = *paper;
    if (s.RegionLeft == 0xFFFFFFFF) s.RegionLeft = 0;
    if (s.RegionTop == 0xFFFFFFFF) s.RegionTop = 0;
    if (s.RegionWidth == 0xFFFFFFFF) s.RegionWidth = CurrentPaperEntry.Width;
    if (s.RegionLength == 0xFFFFFFFF) s.RegionLength = CurrentPaperEntry.Length;
    const DWORD before[4] = {s.RegionLeft, s.RegionTop, s.RegionWidth, s.RegionLength};
    DWORD v[4] = {s.RegionLeft, s.RegionTop, s.RegionWidth, s.RegionLength};
    ClampScanRegion(v[0], v[1], v[2], v[3]);
    s.RegionLeft = v[0];
    s.RegionTop = v[1];
    s.RegionWidth = v[2];
    s.RegionLength = v[3];
    if (errors != nullptr && ChecksRegionsStrictly()) {
        const DWORD tolerance = StrictRegionTolerance();
        for (int i = 0; i < 4; ++i) {
            const DWORD moved = before[i] > v[i] ? before[i] - v[i] : v[i] - before[i];
            if (moved > tolerance) AppendIniError(*errors, kRegionIds[i]);
        }
    }
    MakeFiltersExclusive(WorkingParamEx);
    s.YResolution = s.XResolution;
    if (imprinter) CopyImprinterBlock();
    s.RotationAngle = RotationCodeToAngle(s.Rotation);
    s.ColorReduce = ColorReduceFor(s.ImageComposition);
}

void ClearAllSlots() {
    WorkingParam = {};
    WorkingParamEx = {};
    FrontSideStore = {};
    BackSideStore = {};
    for (int i = 0; i < 4; ++i) {
        MultiImageParam.Slot[i] = {};
        MultiImageParam.SlotEx[i] = {};
    }
    ImprinterSettings() = {};
}

// Binds the library and copies the model record; false (message 4012, no
// selection) when the library cannot be bound.
bool BindModel() {
    if (IsSupportDllBound() && DeviceHandle != nullptr) return true;
    if (!BindSupportDll()) {
        CurrentModelRecord = ScannerTableEntry{};
        // "Scanner DLL file not found.", unless error messages are off.
        if (WorkingParam.OutErrorMsg) ShowErrorMessageBox(4012, nullptr);
        SelectedModelId = kSettingsLoadNoModel;
        return false;
    }
    const SupportModelRow* model = FindSupportModelRow(SelectedModelId);
    const WORD libraryModelId = model ? model->modelCode : kSettingsLoadNoModel;
    if (const ScannerTableEntry* row = supportlib::CAP_GetScannerTablePtr(libraryModelId, nullptr)) {
        std::memcpy(&CurrentModelRecord, row, kScannerTableEntryCopySize);
        supportlib::CAP_AdjustResolutionList(ICAP_XRESOLUTION, 1);
    }
    return true;
}

// Copies an identification field, cut at its first blank (cutAtBlank) or
// with its trailing blanks removed.
template <size_t N>
void IdentityField(char (&out)[N], const BYTE* field, bool cutAtBlank) {
    size_t n = 0;
    while (n < N - 1 && field[n] != '\0' && !(cutAtBlank && field[n] == ' ')) {
        out[n] = static_cast<char>(field[n]);
        ++n;
    }
    while (n > 0 && out[n - 1] == ' ') --n;
    out[n] = '\0';
}

// The product identification of the open device, trailing blanks removed.
std::string DeviceProductText() {
    std::string product(reinterpret_cast<const char*>(SelectedDevice[0].inquiry + 16), 16);
    while (!product.empty() && (product.back() == ' ' || product.back() == '\0')) product.pop_back();
    return product;
}

// The revision class of a revision text: rows of a 5-byte text and a class.
struct RevisionClassRow {
    char text[5];
    WORD revisionClass;
};
constexpr RevisionClassRow kRevisionClasses[] = {{"01", 0}, {"02", 1}, {"03", 1}};

WORD g_revisionClass = 0;

WORD RevisionClassOf(const char* revision) {
    for (const RevisionClassRow& r : kRevisionClasses)
        if (plat::EqualsNoCase(revision, r.text)) return r.revisionClass;
    return 0;
}

// "Korvane %s" formatted with an empty text: what precedes the scanner part
// of the source's product name.
constexpr size_t kProductNamePrefix = sizeof("Korvane ") - 1;

// The source's product name is "Korvane " and a scanner name.
bool HasProductNamePrefix() {
    return std::strncmp(reinterpret_cast<const char*>(SourceIdentity.ProductName), "Korvane ", kProductNamePrefix) == 0;
}

// The current scanner name of the source's product name (the source is
// loaded for one device): without its prefix, cut before the first "+".
std::string ScannerNameFromProductName() {
    const char* name = reinterpret_cast<const char*>(SourceIdentity.ProductName);
    const size_t n = strnlen(name, sizeof SourceIdentity.ProductName);
    std::string text = n > kProductNamePrefix ? std::string(name + kProductNamePrefix, n - kProductNamePrefix) : "";
    return text.substr(0, text.find('+'));
}

// The model-table name of the selected model, trailing blanks removed;
// empty without a selection or a device row.
std::string ModelTableName() {
    if (SelectedModelId == kSettingsLoadNoModel || SelectedDevice[0].modelId == kSettingsLoadNoModel) return {};
    if (SelectedModelId >= ScannerModelCount()) return {};
    char name[80] = {};
    FormatDeviceName(SelectedModelId, name, 1);
    return name;
}

}  // namespace

std::string CurrentScannerMultiImageName;

WORD DeviceRevisionClass() { return g_revisionClass; }

ScannerIdentityTexts& ScannerIdentity() {
    static ScannerIdentityTexts identity;
    return identity;
}

void ClampScanRegion(DWORD& left, DWORD& top, DWORD& width, DWORD& length) {
    const WORD row = model::ScannerType();
    const MaxSizeRow& limits = MaxSizeOfType(row);
    const DWORD minWidth = limits.xUnit * 10;
    const DWORD minLength = limits.yUnit * 10;
    // A paper entry without a size (an empty custom size) leaves the row's maxima.
    DWORD maxWidth = CurrentPaperEntry.Width != 0 ? CurrentPaperEntry.Width : limits.width * 10;
    DWORD maxLength = CurrentPaperEntry.Length != 0 ? CurrentPaperEntry.Length : limits.length * 10;
    // The long-page rows: the model's long-page limit pair of the source in
    // use (the feeder's at bytes 398 and 402, the flatbed's at 406 and 410;
    // row 20 takes the flatbed's only on flatbed-type models) replaces each
    // maximum it undercuts.
    const WORD family = model::ModelKind();
    if ((row == 19 || row == 20 || row == 22 || row == 27) && !(family >= 34 && family <= 37) &&
        GetCarrierSheetMode3State() == 0) {
        bool flatbedPair = false;
        if (row == 20) flatbedPair = (model::ModelFlags208() & 0x4000) != 0 && WorkingParam.PaperSupply == 1;
        if (row == 22) flatbedPair = WorkingParam.PaperSupply != 0;
        DWORD pair[2] = {};
        std::memcpy(pair, model::Row().MemoryTable + (flatbedPair ? 2 : 0), sizeof pair);
        const DWORD widthLimit = pair[0] * 10, lengthLimit = pair[1] * 10;
        if (widthLimit != 0 && widthLimit < maxWidth) maxWidth = CurrentPaperEntry.Width = widthLimit;
        if (lengthLimit != 0 && lengthLimit < maxLength) maxLength = CurrentPaperEntry.Length = lengthLimit;
    }
    if (static_cast<uint64_t>(left) + minWidth > maxWidth) left = 0;
    if (static_cast<uint64_t>(top) + minLength > maxLength) top = 0;
    if (width < minWidth || static_cast<uint64_t>(left) + width > maxWidth) width = maxWidth - left;
    if (length < minLength || static_cast<uint64_t>(top) + length > maxLength) length = maxLength - top;
}

uint16_t ResetDeviceSettings(IniErrorList* errors, const char* /*file*/) {
    // A trace point of the reset's early ends, while event tracing is on.
    auto stamp = [](uint32_t location) {
        if (EventTraceLevel() != 0) TraceIdentityStamp(location, 1, 0);
    };
    if (SelectedModelId == kSettingsLoadNoModel) {
        CurrentModelRecord = ScannerTableEntry{};
        stamp(1462);
        return kNoDevice;
    }
    if (!BindModel() || SelectedModelId == kSettingsLoadNoModel) {
        stamp(1497);
        return kNoDevice;
    }
    if (const WORD opened = OpenScannerDevice(); opened != 0) {
        stamp(1493);
        return opened;
    }
    if (SelectedDevice[0].modelId == kSettingsLoadNoModel || DeviceHandle == nullptr) return kNoDevice;

    ScannerIdentityTexts& id = ScannerIdentity();
    id = {};
    const BYTE* inquiry = SelectedDevice[0].inquiry;
    IdentityField(id.vendor, inquiry + 8, true);
    IdentityField(id.product, inquiry + 16, false);
    IdentityField(id.revision, inquiry + 32, true);
    // The current scanner name: the product, "Unknown" for the generic row,
    // else the scanner part of the source's product name while the
    // product-name option (the one the support library receives with the
    // read settings) is set.
    CurrentScannerName = id.product;
    if (model::ModelKind() == 99) {
        CurrentScannerName = "Unknown";
    } else if (ScanctlModule().loadedAsLibrary && HasProductNamePrefix()) {
        CurrentScannerName = ScannerNameFromProductName();
    }
    CurrentScannerMultiImageName = CurrentScannerName.substr(0, CurrentScannerName.find(" #"));
    g_revisionClass = model::RevisionClassFromText() ? RevisionClassOf(id.revision) : model::OwnRevisionClass();

    ClearAllSlots();
    if (errors) errors[0] = errors[1] = IniErrorList{};

    // The multi-image slotPairs: slotPairs 2 and 3 start as copies of slot 1, slot 4
    // as a copy of slot 3; the front rows serve slotPairs 1 and 2, the back rows
    // slotPairs 3 and 4. Each slot's replaced values go to its own list.
    if (HasMultiImageOutput()) {
        for (int k = 0; k < 4; ++k) {
            const int from = k == 0 ? 0 : k == 3 ? 2 : 0;
            WorkingParam = MultiImageParam.Slot[from];
            WorkingParamEx = MultiImageParam.SlotEx[from];
            IniErrorList* list = errors ? &errors[k] : nullptr;
            ResolveDefaults(k < 2 ? kScopeFront : kScopeBack, k, list);
            // The later slotPairs go with the first slot's multi-stream choice.
            if (k > 0) {
                WorkingParam.Multistream = MultiImageParam.Slot[0].Multistream;
                WorkingParam.MultiStreamOrder = MultiImageParam.Slot[0].MultiStreamOrder;
            }
            MakeConsistent(list, k == 0);
            MultiImageParam.Slot[k] = WorkingParam;
            MultiImageParam.SlotEx[k] = WorkingParamEx;
        }
    }

    // Front side.
    WorkingParam = FrontSideStore.param;
    WorkingParamEx = FrontSideStore.ex;
    ResolveDefaults(kScopeFront, 0, errors ? &errors[0] : nullptr);
    MakeConsistent(errors ? &errors[0] : nullptr, true);
    FrontSideStore.param = WorkingParam;
    FrontSideStore.ex = WorkingParamEx;
    // Back side: a copy of the front with the back rows resolved.
    ResolveDefaults(kScopeBack, 1, errors ? &errors[1] : nullptr);
    MakeFiltersExclusive(WorkingParamEx);
    WorkingParam.RotationAngle = FrontSideStore.param.RotationAngle;
    WorkingParam.ColorReduce = ColorReduceFor(WorkingParam.ImageComposition);
    BackSideStore.param = WorkingParam;
    BackSideStore.ex = WorkingParamEx;
    if (!HasMultiImageOutput()) {
        // Without multi-image output the slotPairs only mirror their side.
        for (int i = 0; i < 4; ++i) {
            const ImageSlotPair& side = i < 2 ? FrontSideStore : BackSideStore;
            MultiImageParam.Slot[i] = side.param;
            MultiImageParam.SlotEx[i] = side.ex;
        }
    }

    // The working records: the front store unless a multi-stream or colour
    // detection setting asks for multi-image slot 1.
    const ImageSlotParam& f = FrontSideStore.param;
    if (f.Multistream == 0 && f.ColorAutoDetect == 0 && f.ColorDetectLengthEnable == 0) {
        WorkingParam = FrontSideStore.param;
        WorkingParamEx = FrontSideStore.ex;
        for (ImageSlotParam* r : {&WorkingParam, &FrontSideStore.param, &BackSideStore.param, &CarrierSheetSetA.param,
                                  &CarrierSheetSetB.param}) {
            r->Multistream = 0;
            r->ColorAutoDetect = 0;
            r->ColorDetectLengthEnable = 0;
        }
    } else {
        WorkingParam = MultiImageParam.Slot[0];
        WorkingParamEx = MultiImageParam.SlotEx[0];
    }
    // The carrier-sheet backups on models that detect carrier sheets: set B
    // shows in the working records while a carrier-sheet mode is chosen.
    if ((model::ModelFlags334() & 0x100000) != 0) {
        ExchangeSlotBackup(0xFFFF);
        const ImageSlotParam& w = WorkingParam;
        const bool mode1 = w.CombineMode == 1 && (model::ModelFlags334() & 0x8000) != 0 &&
                           (model::SourceFlags() & 0xE) != 0 && model::DuplexUnit() != 0;
        if (w.PaperSupply == 0 && (mode1 || w.CombineMode == 3)) CarrierSheetView = 7;
    }
    // One setting for both sides: the stores take the working records, in
    // the carrier-sheet backup's first view when it shows the second.
    if (WorkingParam.SetSameDuplex == 0) {
        const bool secondView = CarrierSheetView == 8;
        if (secondView) SelectEditedSlot(7);
        FrontSideStore = {WorkingParam, WorkingParamEx};
        BackSideStore = {WorkingParam, WorkingParamEx};
        if (secondView) SelectEditedSlot(8);
    }
    RefreshCommittedSnapshot();
    ResolveModelVariant();
    // The digital imprinter follows the imprinter while it prints in step
    // with the pages.
    if (IsEndorseSyncActive()) {
        const ImprinterSettingsBlock& imp = ImprinterSettings();
        for (ImageSlotParamEx* x : {&WorkingParamEx, &FrontSideStore.ex, &BackSideStore.ex}) {
            x->DEndoCount = imp.InitialCount;
            x->DEndoStep = imp.CounterStep;
            x->DEndoMode = imp.CounterMode;
            std::memset(x->DEndoString, 0, sizeof x->DEndoString);
            std::memcpy(x->DEndoString, EndorserSettings()[0].EndorseString,
                        std::min(sizeof x->DEndoString - 1, sizeof EndorserSettings()[0].EndorseString));
            x->DEndoClear = 1;
        }
    }

    // The options the support library keeps for its own work: the read
    // settings block with the product-name option, the JPEG transfer mode,
    // the size check and the old capability set.
    ReadSettingsBlock& block = ReadSettings();
    block.LoadedAsLibrary = ScanctlModule().loadedAsLibrary ? 1 : 0;
    supportlib::SC_Escape(WORD{2}, &block, DeviceHandle);
    WORD jpegXferMode = WorkingParam.JpegXferMode;
    supportlib::SC_Escape(WORD{14}, &jpegXferMode, DeviceHandle);
    if (IsModelCapabilityBit(0x80000038)) {
        WORD noChkSizeMode = SourceOptions().NoChkSizeMode;
        supportlib::SC_Escape(WORD{21}, &noChkSizeMode, DeviceHandle);
    }
    WORD oldSupportedCaps = SourceOptions().OldSupportedCaps;
    supportlib::SC_Escape(WORD{0x4001}, &oldSupportedCaps, DeviceHandle);
    return 0;
}

// ---- Custom-data import ----

namespace {

const SettingsKeyRow* SettingsLoadFindRow(const char* key) {
    for (const SettingsKeyRow* r = SettingsKeyTable; r->id != kSettingsTableEnd; ++r)
        if (std::strcmp(r->key, key) == 0) return r;
    return nullptr;
}

// The records one import writes into: copies of a slot's pair, of the
// imprinter block, of the first endorser record and of the LUT names. The
// source options and module values are written in place (their fallback is
// their current value).
struct ImportRecords {
    ImageSlotPair pair;
    ImprinterSettingsBlock imprinter;
    EndorserSettingRecord endorser;
    LutNameBlock* luts;  // shared by the slotPairs of one import
};

// The field of a row in the import's records.
BYTE* FieldOf(const SettingsKeyRow& row, ImportRecords& r) {
    switch (row.target) {
    case SettingTarget::Slot: return reinterpret_cast<BYTE*>(&r.pair.param) + row.offset;
    case SettingTarget::SlotEx: return reinterpret_cast<BYTE*>(&r.pair.ex) + row.offset;
    case SettingTarget::Imprinter: return reinterpret_cast<BYTE*>(&r.imprinter) + row.offset;
    case SettingTarget::Endorser: return reinterpret_cast<BYTE*>(&r.endorser) + row.offset;
    case SettingTarget::LutNames: return reinterpret_cast<BYTE*>(r.luts) + row.offset;
    default: return static_cast<BYTE*>(SettingsKeyStorage(row));
    }
}

int64_t LoadInt(const SettingsKeyRow& row, const BYTE* field) {
    if (row.type == kSettingInt32) {
        int32_t v;
        std::memcpy(&v, field, 4);
        return v;
    }
    WORD v;
    std::memcpy(&v, field, 2);
    return v;
}
void StoreInt(const SettingsKeyRow& row, BYTE* field, int64_t value);

// Writes a source option or module value of the settings table in place.
void SetOption(const char* key, int64_t value) {
    if (const SettingsKeyRow* row = SettingsLoadFindRow(key)) StoreInt(*row, static_cast<BYTE*>(SettingsKeyStorage(*row)), value);
}

void StoreInt(const SettingsKeyRow& row, BYTE* field, int64_t value) {
    if (row.type == kSettingInt32) {
        const DWORD v = static_cast<DWORD>(value);
        std::memcpy(field, &v, 4);
    } else if (row.type == kSettingInt16) {
        const WORD v = static_cast<WORD>(value);
        std::memcpy(field, &v, 2);
    }
}

// One section of the file for the keys of one slot: the slot's own section;
// a key of section Common is looked for in the front section as well when
// Common lacks it, since the settings table keeps some of those keys per
// side (the source's own blocks write them there).
struct ImportSection {
    const std::vector<char>* own;
    const std::vector<char>* fallback = nullptr;

    const std::vector<char>& For(const char* key) const {
        if (fallback == nullptr) return *own;
        char probe[4];
        return FindIniKeyValue(own->data(), own->size(), key, "\x01", probe, sizeof probe) == 1 && probe[0] == '\x01'
                   ? *fallback
                   : *own;
    }
    int32_t Int(const char* key, int32_t def) const {
        const std::vector<char>& s = For(key);
        return FindIniKeyInt(s.data(), s.size(), "section", key, def);
    }
    // An unsigned value; false when it is not well formed.
    bool UInt(const char* key, uint32_t def, uint32_t* out) const {
        const std::vector<char>& s = For(key);
        int wellFormed = 1;
        *out = ReadKeyUInt(s.data(), s.size(), "section", key, def, &wellFormed);
        return wellFormed != 0;
    }
    std::string Text(const char* key, const char* def, size_t size) const {
        const std::vector<char>& s = For(key);
        std::vector<char> out(size + 1, '\0');
        FindIniKeyValue(s.data(), s.size(), key, def, out.data(), out.size());
        return out.data();
    }
};

// What replaces a value that its key's rule does not keep.
enum class Otherwise : uint8_t {
    Committed,  // the same setting of the slot's last committed settings
    Zero,
    Unchanged,  // the value the import's records hold
};

// One integer key: read with `def`, so that an absent key reads as it; kept
// when inside [lo, hi] and (with `notDefault`) other than the default.
struct IntKey {
    const char* key;
    int32_t def;
    int32_t lo;
    int32_t hi;
    Otherwise otherwise = Otherwise::Committed;
    bool notDefault = false;
    bool unsignedRead = false;
};

constexpr int32_t kAnyLow = INT32_MIN, kAnyHigh = INT32_MAX;
constexpr IntKey AnyBut(const char* key, int32_t def) { return {key, def, kAnyLow, kAnyHigh, Otherwise::Committed, true}; }
constexpr IntKey Any(const char* key, int32_t def) { return {key, def, kAnyLow, kAnyHigh}; }
constexpr IntKey UnsignedAny(const char* key, int32_t def) {
    return {key, def, kAnyLow, kAnyHigh, Otherwise::Committed, false, true};
}

// Reads integer keys into the import's records; with `frontOnlyToo` false
// the rows that apply only to the front are left out.
void ImportInts(const IntKey* keys, size_t count, const ImportSection& section, ImportRecords& into,
                ImportRecords& committed, bool frontOnlyToo = true) {
    for (size_t i = 0; i < count; ++i) {
        const IntKey& k = keys[i];
        const SettingsKeyRow* row = SettingsLoadFindRow(k.key);
        if (row == nullptr || (!frontOnlyToo && (row->scope & kScopeBack) == 0)) continue;
        int64_t v = 0;
        bool keep = true;
        if (k.unsignedRead) {
            uint32_t u = 0;
            keep = section.UInt(k.key, static_cast<uint32_t>(k.def), &u);
            v = u;
        } else {
            v = section.Int(k.key, k.def);
        }
        keep = keep && v >= k.lo && v <= k.hi && !(k.notDefault && v == k.def);
        BYTE* field = FieldOf(*row, into);
        if (keep) {
            StoreInt(*row, field, v);
        } else if (k.otherwise == Otherwise::Zero) {
            StoreInt(*row, field, 0);
        } else if (k.otherwise == Otherwise::Committed) {
            StoreInt(*row, field, LoadInt(*row, FieldOf(*row, committed)));
        }
    }
}

// Text keys: `def` two backslashes marks an absent key that keeps the text.
struct TextKey {
    const char* key;
    const char* def;
};
constexpr const char* kAbsentText = "\\\\";

void ImportTexts(const TextKey* keys, size_t count, const ImportSection& section, ImportRecords& into) {
    for (size_t i = 0; i < count; ++i) {
        const SettingsKeyRow* row = SettingsLoadFindRow(keys[i].key);
        if (row == nullptr || row->type != kSettingText || row->size == 0) continue;
        const std::string text = section.Text(keys[i].key, keys[i].def, row->size - 1);
        if (std::strcmp(keys[i].def, kAbsentText) == 0 && text == kAbsentText) continue;
        BYTE* field = FieldOf(*row, into);
        std::memset(field, 0, row->size);
        std::memcpy(field, text.data(), std::min<size_t>(text.size(), row->size - 1u));
    }
}

// The value that the settings loader gives a key the file lacks (the
// settings value check's default for an absent key on the open model).
int64_t AbsentDefault(const char* key) {
    const SettingsKeyRow* row = SettingsLoadFindRow(key);
    if (row == nullptr || (row->type != kSettingInt16 && row->type != kSettingInt32)) return 0;
    const ImageSlotParam working = WorkingParam;
    const ImageSlotParamEx workingEx = WorkingParamEx;
    alignas(8) BYTE in[8];
    alignas(8) BYTE out[8] = {};
    std::memset(in, 0xFF, sizeof in);  // the readers' absence value, -1
    g_SettingAbsent = 1;
    CheckSettingValue(in, *row, out, 0, 1);
    g_SettingAbsent = 0;
    WorkingParam = working;
    WorkingParamEx = workingEx;
    return LoadInt(*row, out);
}

// The open model offers the value: the settings value check keeps it as it
// is. The check runs on copies of the working records (some of its rules
// write into them).
bool ModelOffers(const char* key, int64_t v) {
    const SettingsKeyRow* row = SettingsLoadFindRow(key);
    if (row == nullptr || (row->type != kSettingInt16 && row->type != kSettingInt32)) return false;
    if (row->type == kSettingInt16 && (v < 0 || v > 0xFFFF)) return false;
    const ImageSlotParam working = WorkingParam;
    const ImageSlotParamEx workingEx = WorkingParamEx;
    alignas(8) BYTE in[8] = {};
    alignas(8) BYTE out[8] = {};
    StoreInt(*row, in, v);
    g_SettingAbsent = 0;
    const int32_t replaced = CheckSettingValue(in, *row, out, 0, 1);
    WorkingParam = working;
    WorkingParamEx = workingEx;
    const int64_t kept = row->type == kSettingInt32 ? LoadInt(*row, out) : (out[0] | (out[1] << 8));
    return replaced == 0 && kept == (row->type == kSettingInt32 ? static_cast<int32_t>(v) : v);
}

// The keys of section Common (the front slot's part of them), in their order.
const IntKey kCommonKeys[] = {
    {"ContinuousManualFeed", 255, 0, 1},
    {"WasteMode", 255, 0, 2},
    {"ConfirmSave", 255, 0, 2},
    {"OldDeviceOnline", 255, 0, 1, Otherwise::Unchanged},
    {"DefaultOverScan", 0, 0, 4},
    {"JpegQuality", 255, 0, 100},
    Any("ResolutionMode", 0),
    Any("PredefineReso", 0),
    {"ColorMatching", 0, 0, 1},
    {"PageEdge", 0, 0, 1},
    Any("PageEdgeColor", 0),
    Any("PageEdgeUnit", 0),
    {"InformCloseRequest", 255, 0, 1, Otherwise::Unchanged},
    {"InformJobControl", 255, 0, 1, Otherwise::Unchanged},
    {"ErrMsgShowTime", 99999, 0, 65535, Otherwise::Unchanged, false, true},
    AnyBut("SpeedPriorityDisp", 255),
    AnyBut("DigitalEndorser", 255),
    AnyBut("DEndoDir", 255),
    AnyBut("DEndoFont", 255),
    AnyBut("DEndoUnit", 255),
    AnyBut("DownloadQTable", 255),
    AnyBut("DEndoCount", -1),
    AnyBut("DEndoStep", 255),
    AnyBut("DEndoMode", 255),
    {"NoWarnUndefImg", 255, 0, 1, Otherwise::Unchanged},
    {"OldCapCompression", 255, 0, 1, Otherwise::Unchanged},
    {"InformMFOccurred", 255, 0, 1, Otherwise::Unchanged},
    {"SupplySuffix", 255, 0, 1, Otherwise::Unchanged},
    {"PreRQMXAfterCrop", 0, 0, 1, Otherwise::Unchanged},
    Any("DivideMode", 0),
    Any("PaperProtection", 0),
    Any("RealCropSize", 0),
    {"GammaBrightMode", 65535, 0, 1, Otherwise::Unchanged},
};

const TextKey kCommonTexts[] = {
    {"PageEdgeTop", "0"},
    {"PageEdgeBottom", "0"},
    {"PageEdgeRight", "0"},
    {"PageEdgeLeft", "0"},
    {"DownloadDither1", kAbsentText},
    {"DownloadDither2", kAbsentText},
    {"DownloadDither3", kAbsentText},
    {"DownloadDither4", kAbsentText},
    {"DownloadDither5", kAbsentText},
    {"DownloadDither6", kAbsentText},
    {"DownloadDither7", kAbsentText},
    {"DownloadDither8", kAbsentText},
    {"DownloadGamma1", kAbsentText},
    {"DownloadGamma2", kAbsentText},
    {"DownloadGamma3", kAbsentText},
    {"DownloadGamma4", kAbsentText},
    {"DownloadGamma5", kAbsentText},
    {"DownloadGamma6", kAbsentText},
    {"DownloadGamma7", kAbsentText},
    {"DownloadGamma8", kAbsentText},
    {"DEndoX", kAbsentText},
    {"DEndoY", kAbsentText},
    {"DEndoString", kAbsentText},
    {"DownloadLut1", ""},
    {"DownloadLut2", ""},
    {"DownloadLut3", ""},
    {"DownloadLut4", ""},
};

// The Common keys whose rules follow the model or store values of their own.
void ImportCommonRules(const ImportSection& common, ImportRecords& into, ImportRecords& committed) {
    ImageSlotParam& p = into.pair.param;
    ImageSlotParamEx& x = into.pair.ex;
    const ImageSlotPair& old = committed.pair;
    int32_t v = common.Int("CompressAtXfer", 0);
    x.CompressAtXfer = v == 0 || v == 6 ? static_cast<WORD>(v) : old.ex.CompressAtXfer;
    // The JPEG sampling: 1 only where the model has its tables, 3 and more
    // become 2.
    v = common.Int("JpegSampleRate", 255);
    if (v >= 3) v = 2;
    if (v == 1 && (model::Row().CompressionCaps & 0x80) == 0) v = 2;
    x.JpegSampleRate = v >= 0 ? static_cast<WORD>(v) : old.ex.JpegSampleRate;
    const bool blankSkip = model::BlankSkipSupport() != 0;
    v = common.Int("BlankSkipEnable", 255);
    x.BlankSkipEnable = !blankSkip ? 0 : v != 255 ? static_cast<WORD>(v) : old.ex.BlankSkipEnable;
    v = common.Int("SkipRateColors", 255);
    x.SkipRateColors = !blankSkip ? 0 : v >= 0 && v <= 5 ? static_cast<WORD>(v) : old.ex.SkipRateColors;
    // The digital imprinter follows the imprinter while it prints in step
    // with the pages.
    if (into.endorser.EnableEndorse != 0 && ModuleSettings().EndorseSync != 0) {
        x.DEndoCount = into.imprinter.InitialCount;
        x.DEndoStep = into.imprinter.CounterStep;
        x.DEndoMode = into.imprinter.CounterMode;
    }
    SetOption("BitOrderCodes", common.Int("BitOrderCodes", 0) != 0 ? 1 : 0);
    SetOption("Group31DPadEOL", common.Int("Group31DPadEOL", 0) == 1 ? 1 : 0);
    // The four further LUT names go with the four that the file names.
    for (int i = 4; i < 8; ++i) std::memset(into.luts->names[i], 0, sizeof into.luts->names[i]);
    // The extra-long page: a length of its own marks it as set; -1 takes
    // the model's own (the loader's value for the key).
    v = common.Int("LongLongPageLength", -1);
    p.LongLongPageLength = static_cast<DWORD>(v != -1 ? v : AbsentDefault("LongLongPageLength"));
    ModuleSettings().LongPageSwitch = v != -1 ? 1 : 0;
    // Cropping on the flatbed after the feeder: 0 without a flatbed, 1 when absent.
    v = common.Int("Adf2FBCropEnable", 65535);
    SetOption("Adf2FBCropEnable", (model::SourceFlags() & 0x1) == 0 ? 0 : v == 65535 ? 1 : v);
    v = common.Int("GRAYREADMODE", -1);
    SetOption("GRAYREADMODE", v == -1 ? 7 : v);
    v = common.Int("AdfDocModeTmp", -1);
    SetOption("AdfDocModeTmp", v >= 0 && v <= 5 && v != 2 ? v : 0);
    // A carrier-sheet combine mode the model offers (mode 1 joins the two
    // sides of a sheet: it needs the duplex unit).
    v = common.Int("CombineMode", 65535);
    if (ModelOffers("CombineMode", v) && (v != 1 || model::DuplexUnit() != 0)) p.CombineMode = static_cast<WORD>(v);
}

// The keys of a slot's section, read for every slot to import.
const IntKey kSlotKeys[] = {
    {"ReverseImageForm", 255, 0, 1},
    {"FillBit", 65535, 0, 1},
    {"Brightness", 65535, 1, 255},
    {"Threshold", 65535, 1, 255},
    {"Contrast", 65535, 1, 255},
    {"AutoBin", 65535, 0, 1},
    {"ImageComposition", 255, 0, 7},
    {"Unit", 65535, 0, 2},
    {"Binding", 65535, 2, 3},
    Any("CacheSize", 10),
    Any("CachePage", 5),
    Any("SkipRateWhite", 0),
    Any("SkipRateBlack", 0),
    Any("DoubleFeed", 0),
    Any("ReadAhead", 0),
    Any("DropOutColor", 2),
    Any("Multistream", 0),
    Any("MultiStreamOrder", 0),
    Any("ColorAutoDetect", 0),
    Any("BorderDetection", 0),
    Any("ColorReduce", 0),
    Any("GrayCropping", 0),
    Any("FeedAlert", 0),
    Any("StapleDetection", 0),
    {"OverUnderCrop", 0, 0, 2, Otherwise::Zero},
    {"JobSeparation", 255, 0, 4},
    AnyBut("SpeedPriorityRes", 255),
};

// The keys of a slot's extension record, read in the second pass.
const IntKey kExtensionKeys[] = {
    {"DitherIndex", 255, 0, 7},
    {"GammaIndex", 0, 0, 7},
    {"OutlineEmphasis", 255, 0, 3},
    {"EdgeExtract", 255, 0, 1},
    {"AutoSeparation", 255, 0, 1},
    {"SEE", 255, 0, 1},
    {"Mirror", 255, 0, 1},
    {"ScanMode", 255, 0, 1},
    {"GammaCurveOCR", 255, 0, 1},
    {"Smoothing", 255, 0, 1},
    {"Filtering", 255, 0, 1},
    {"ThresholdLevel", 255, 0, 1},
    {"FilterOn", 255, 0, 1},
    {"FilterSize2x2", 255, 0, 1},
    {"FilterSize3x3", 255, 0, 1},
    {"FilterSize4x4", 255, 0, 1},
    {"FilterSize5x5", 255, 0, 1},
    {"AutoMode", 255, 0, 2},
    {"DensityCurveDTP", 255, 6, 7},
    {"GammaCurveDTP", 255, 2, 3},
    {"AutoBinVariance", 255, 1, 7},
    Any("ShadowRed", 0),
    Any("ShadowGreen", 0),
    Any("ShadowBlue", 0),
    Any("HighlightRed", 0),
    Any("HighlightGreen", 0),
    Any("HighlightBlue", 0),
    Any("GammaRed", 0),
    Any("GammaGreen", 0),
    Any("GammaBlue", 0),
    Any("BrightnessRed", 0),
    Any("BrightnessGreen", 0),
    Any("BrightnessBlue", 0),
    Any("ContrastRed", 0),
    Any("ContrastGreen", 0),
    Any("ContrastBlue", 0),
    Any("QuickStart", 0),
    Any("LowSpeed", 0),
    Any("ScannerPanel", 0),
    Any("ScannerDial", 0),
    Any("ADFPaperCheck", 0),
    Any("SendToButton", 0),
    Any("ADFReadStart", 0),
    Any("ScanButton", 0),
    Any("Emphasis", 0),
    Any("RGBCommon", 0),
    Any("SaveMonoEmphasis", 0),
    Any("FBCoverSenser", 0),
    // Also a key of section Common: read by the same rule here, so that the
    // value that section gave (or the committed one) stays when the slot's
    // own section lacks it or holds no quality.
    {"JpegQuality", 255, 0, 100, Otherwise::Unchanged},
    {"SaveColorEmphasis", 255, 0, 8},
    {"SaveGrayEmphasis", 255, 0, 8},
    UnsignedAny("HardwareCompress", 1),
};

// The paper code after the mapping of the retired codes 0x22-0x36.
WORD MapImportedPaperCode(WORD code) {
    switch (code) {
    case 0x22: case 0x25: case 0x26: case 0x27: case 0x2A: return 3;
    case 0x23: case 0x2B: return 13;
    case 0x24: case 0x2D: return 19;
    case 0x28: return 5;
    case 0x29: return 7;
    case 0x2C: return 15;
    case 0x2E: case 0x2F: return 31;
    default: return code >= 0x30 && code <= 0x36 ? 3 : code;
    }
}

// A length within 10 times the row's minimum and maximum.
bool WithinRow(uint32_t v, DWORD minimum, DWORD maximum) { return v >= minimum * 10 && v <= maximum * 10; }

// The slot keys whose accepted values follow the model or the other keys.
void ImportSlotRules(const ImportSection& section, bool front, ImportRecords& into, ImportRecords& committed,
                     ImageSlotParam& committedInPlace) {
    ImageSlotParam& p = into.pair.param;
    const ImageSlotParam& old = committed.pair.param;
    const bool duplexUnit = model::DuplexUnit() != 0;
    const bool flatbed = (model::SourceFlags() & 0x1) != 0;
    int32_t v = section.Int("DoubleSide", 65535);
    p.DoubleSide = v == 0 || v == 1 ? (duplexUnit ? static_cast<WORD>(v) : 0) : old.DoubleSide;
    // The back side alone: on models that reverse the feeder order.
    v = section.Int("BackSide", 65535);
    const bool reverses = (model::SourceFlags() & 0x4) != 0 || model::ModelKind() == 12;
    p.BackSide = v == 0 || v == 1 ? (reverses ? static_cast<WORD>(v) : 0) : old.BackSide;
    // The background compensation, on models that force it always on.
    const bool forced = model::Row().BackgroundSupport != 0;
    for (const char* key : {"BackGroundCompensate", "BackGroundAuto"}) {
        v = section.Int(key, 255);
        const SettingsKeyRow* row = SettingsLoadFindRow(key);
        if (row == nullptr) continue;
        const int64_t kept = forced ? 1 : v == 0 || v == 1 ? v : LoadInt(*row, FieldOf(*row, committed));
        StoreInt(*row, FieldOf(*row, into), kept);
    }
    v = section.Int("HalfTone", 65535);
    if (model::ResolutionFlags() == 4) {
        p.HalfTone = v == 2 ? 5 : old.HalfTone;
    } else {
        const bool extra = model::Row().ErrorDiffusion != 0;
        const bool fourth = model::Row().DitherDownloadSupport != 0;
        if (v == 5 && !extra) v = 0;
        if (v == 4 && !fourth) v = 0;
        p.HalfTone = v >= 0 && v <= (extra ? 5 : 4) ? static_cast<WORD>(v) : old.HalfTone;
    }
    p.ExecMondrelS = section.Int("ExecMondrelS", 0) == 1 ? 1 : 0;
    // The paper source is the front slot's.
    v = section.Int("PaperSupply", 65535);
    if (!front) {
        // the back and multi-image slotPairs keep theirs
    } else if (v == 0 || v == 9999 || (flatbed && v == 1)) {
        p.PaperSupply = static_cast<WORD>(v);
    } else if (flatbed) {
        const WORD family = model::ModelKind();
        const bool feederFamily = family == 0 || family == 2 || family == 3 || family == 5 || family == 7 ||
                                  family == 12 || family == 13 || family == 15;
        p.PaperSupply = feederFamily ? 0 : 1;
    } else {
        p.PaperSupply = old.PaperSupply;
    }
    v = section.Int("CustomReso", 9999);
    if (model::ResolutionFlags() == 4) {
        p.XResolution = p.YResolution = 9999;
    } else {
        const WORD r = v >= model::Row().MinResolution && v <= model::Row().MaxResolution
                           ? static_cast<WORD>(v)
                           : model::Row().DefaultResolution;
        p.XResolution = p.YResolution = r;
    }
    v = section.Int("PaperSize", 9999);
    if (v >= 0 && v < 0xFFFF) {
        WORD code = static_cast<WORD>(v);
        if (p.CombineMode != 1 && p.CombineMode != 3) code = MapImportedPaperCode(code);
        p.PaperSize = IsPaperSizeSupported(p, code) ? code : old.PaperSize;
    } else {
        p.PaperSize = old.PaperSize;
    }
    // The custom paper size within the model's limits; it also goes into
    // the custom paper entry.
    const MaxSizeRow& limits = CurrentMaxSizeRow();
    uint32_t u = 0;
    p.CustomWidth = section.UInt("CustomWidth", limits.width * 10, &u) && WithinRow(u, limits.xUnit, limits.width)
                        ? u
                        : old.CustomWidth;
    p.CustomLength = section.UInt("CustomLength", limits.length * 10, &u) && WithinRow(u, limits.yUnit, limits.length)
                         ? u
                         : old.CustomLength;
    if (PaperSizeEntry* custom = FindPaperSizeEntry(0)) {
        custom->Width = p.CustomWidth;
        custom->Length = p.CustomLength;
    }
    // The scanning area, brought inside the paper and the model's limits.
    auto area = [&](const char* key, DWORD def) {
        uint32_t value = 0;
        return section.UInt(key, def, &value) ? value : def;
    };
    DWORD left = area("RegionLeft", 0), top = area("RegionTop", 0);
    DWORD width = area("RegionWidth", 10 * 10200), length = area("RegionLength", 10 * 16800);
    // The clamp reads the current paper entry: the slot's paper meanwhile.
    const PaperSizeEntry current = CurrentPaperEntry;
    if (const PaperSizeEntry* entry = FindPaperSizeEntry(p.PaperSize)) CurrentPaperEntry = *entry;
    ClampScanRegion(left, top, width, length);
    CurrentPaperEntry = current;
    p.RegionLeft = left;
    p.RegionTop = top;
    p.RegionWidth = width;
    p.RegionLength = length;
    // The rotation code: a code of 0-4 also becomes the slot's committed
    // code, and the angle follows it; the slot keeps the code of the second
    // read below.
    v = section.Int("Rotation", 65535);
    const WORD rotation = v >= 0 && v <= 4 ? static_cast<WORD>(v) : old.Rotation;
    if (v >= 0 && v <= 4) committedInPlace.Rotation = rotation;
    p.RotationAngle = RotationCodeToAngle(rotation);
    // Long pages on models that scan them, within the long-page row.
    v = section.Int("LongPage", 65535);
    p.LongPage = model::SupportsLongPages() && (v == 0 || v == 1) ? static_cast<WORD>(v) : 0;
    const MaxSizeRow& normal = MaxSizeOfType(model::ScannerType());
    const MaxSizeRow& longRow = ModelVariant().Bits != 0 ? MaxSizeOfType(kMaxSizeVariantRow) : normal;
    v = section.Int("LongPageWidth", -1);
    p.LongPageWidth = v >= 0 && WithinRow(static_cast<uint32_t>(v), longRow.xUnit, longRow.width)
                          ? static_cast<DWORD>(v)
                          : normal.width * 10;
    v = section.Int("LongPageLength", -1);
    p.LongPageLength = v >= 0 && WithinRow(static_cast<uint32_t>(v), longRow.yUnit, longRow.length)
                           ? static_cast<DWORD>(v)
                           : normal.length * 10;
    v = section.Int("VirtualDuplex", 65535);
    p.VirtualDuplex = !duplexUnit && (v == 0 || v == 1) ? static_cast<WORD>(v) : 0;
    // The scanner's memory: absent on a model that has it, used for the
    // software image-processing option.
    v = section.Int("HardwareCache", 255);
    if (v == 255 && model::Row().ScannerMemoryCapable != 0)
        p.HardwareCache = DsCaller().PackageCaller != 0 ? 1 : 0;
    else
        p.HardwareCache = v >= 0 && v <= 2 ? static_cast<WORD>(v) : 0;
    p.Rotation = static_cast<WORD>(section.Int("Rotation", 0));
    v = section.Int("ThresholdMndrs", 0);
    p.ThresholdMndrs = v >= 1 && v <= 255 ? static_cast<WORD>(v) : FrontSideStore.param.ThresholdMndrs;
    // The abnormal-skew check: absent gives the model's default.
    v = section.Int("CheckOverSkew", 255);
    p.CheckOverSkew = static_cast<WORD>(v != 255 ? v : (model::SkewCheckSupport() & 0x1));
    p.PreScan = section.Int("PreScan", 0) != 0 ? 1 : 0;
    v = section.Int("OverUnderCropSize", 0);
    p.OverUnderCropSize = v >= 0 && static_cast<DWORD>(v) <= model::Row().Field422 ? static_cast<WORD>(v) : 0;
    p.MultistreamKind = 1;
}

// The extension keys whose accepted values follow the model.
void ImportExtensionRules(const ImportSection& section, ImportRecords& into, ImportRecords& committed) {
    ImageSlotParamEx& x = into.pair.ex;
    const ImageSlotParamEx& old = committed.pair.ex;
    // The compression at transfer, as in section Common; kept when absent.
    int32_t v = section.Int("CompressAtXfer", -1);
    if (v == 0 || v == 6) x.CompressAtXfer = static_cast<WORD>(v);
    v = section.Int("OutlineSmooth", 255);
    x.OutlineSmooth = v >= 0 && v <= 4 && ModelOffers("OutlineSmooth", v) ? static_cast<WORD>(v) : old.OutlineSmooth;
    v = section.Int("GammaPattern", 255);
    const WORD kind = ModelGammaPatternKind();
    const bool pattern = kind == 0x21 ? v == 0 || v == 5 : kind == 7 ? v >= 0 && v <= 2 : v >= 0 && v <= 6;
    x.GammaPattern = pattern ? static_cast<WORD>(v) : old.GammaPattern;
    v = section.Int("DensityCurveOCR", 255);
    const WORD curves = model::ModelSubKind();
    const int32_t highest = curves == 1 ? 5 : curves == 2 || curves == 4 || curves == 5 ? 7 : curves == 3 ? 2 : -1;
    x.DensityCurveOCR = v >= 0 && v <= highest ? static_cast<WORD>(v) : old.DensityCurveOCR;
    char text[64] = {};
    const std::vector<char>& s = section.For("GammaCorrection");
    FindIniKeyValue(s.data(), s.size(), "GammaCorrection", "", text, sizeof text);
    char* end = nullptr;
    const double g = std::strtod(text, &end);
    const bool wellFormed = end && end != text && *end == '\0';
    x.GammaCorrection = wellFormed && g >= 0.1 && g <= 10.0 ? g : old.GammaCorrection;
    v = section.Int("LutIndex", 0);
    x.LutIndex = model::DeviceToneTable() ? static_cast<WORD>(v) : 0;
    MakeFiltersExclusive(x);
}

// The imprinter keys of the front section.
void ImportImprinter(const ImportSection& front, ImportRecords& into, ImportRecords& committed) {
    EndorserSettingRecord& e = into.endorser;
    ImprinterSettingsBlock& b = into.imprinter;
    const ImprinterSettingsBlock& old = committed.imprinter;
    int32_t v = front.Int("EnableEndorse", 255);
    e.EnableEndorse = v == 0 || v == 1 ? static_cast<WORD>(v) : committed.endorser.EnableEndorse;
    v = front.Int("EndorseSurface", 255);
    e.EndorseSurface = v == 0 || v == 1 ? static_cast<WORD>(v) : committed.endorser.EndorseSurface;
    uint32_t u = 0;
    b.EndorseYOffset = front.UInt("EndorseYOffset", 255, &u) ? u : old.EndorseYOffset;
    // The printing direction: 1 or 3, any other value 1. No model field
    // tells the models without a direction choice: their 0, which the
    // settings check gives, is kept.
    v = front.Int("EndorseDirect", 255);
    b.EndorseDirect = static_cast<WORD>(v == 0 || v == 3 ? v : 1);
    v = front.Int("EndorseFont", 255);
    b.EndorseFont = ModelOffers("EndorseFont", v) ? static_cast<WORD>(v) : old.EndorseFont;
    v = front.Int("EndorseBoldFont", 0);
    b.EndorseBoldFont = ModelOffers("EndorseBoldFont", v) ? static_cast<WORD>(v) : old.EndorseBoldFont;
    DWORD counterMax = 0xFFFF;
    if (DeviceHandle != nullptr) {
        const DWORD kind = supportlib::SC_SupportEndoCounterType(DeviceHandle);
        if (kind & 0x404) counterMax = 99999999;
        else if (kind & 0x202) counterMax = 0xFFFFFF;
    }
    b.InitialCount = front.UInt("InitialCount", 255, &u) && u <= counterMax ? u : old.InitialCount;
    v = front.Int("CounterStep", 255);
    b.CounterStep = v >= 0 && v <= 2 ? static_cast<WORD>(v) : old.CounterStep;
    v = front.Int("CounterMode", 255);
    b.CounterMode = v == 0 || v == 1 ? static_cast<WORD>(v) : old.CounterMode;
    const std::string text = front.Text("EndorseString", kAbsentText, sizeof e.EndorseString - 1);
    if (text != kAbsentText) {
        // Cut to the model's longest imprinter text.
        const size_t limit = model::Row().ImprinterRange[0] ? model::Row().ImprinterRange[0] : sizeof e.EndorseString - 1;
        std::memset(e.EndorseString, 0, sizeof e.EndorseString);
        std::memcpy(e.EndorseString, text.data(), std::min({text.size(), limit, sizeof e.EndorseString - 1}));
    }
    v = front.Int("EndorseSync", 255);
    if (v == 0 || v == 1) ModuleSettings().EndorseSync = static_cast<WORD>(v);
    // A model without an imprinter prints nothing.
    if (model::Row().ImprinterSupport == 0) e.EnableEndorse = 0;
}

// Reads every key of one slot into its records: the slot keys, then the
// extension keys. Rows that apply only to the front are read for the front
// slot only.
void ImportSlot(const ImportSection& section, bool front, ImportRecords& into, ImportRecords& committed,
                ImageSlotParam& committedInPlace) {
    ImportInts(kSlotKeys, std::size(kSlotKeys), section, into, committed, front);
    ImportSlotRules(section, front, into, committed, committedInPlace);
    ImportInts(kExtensionKeys, std::size(kExtensionKeys), section, into, committed, front);
    ImportExtensionRules(section, into, committed);
    into.pair.param.YResolution = into.pair.param.XResolution;
    into.pair.param.ColorReduce = ColorReduceFor(into.pair.param.ImageComposition);
}

// The name a file must carry for the selected model: its model-table name.
std::string ExpectedScannerName() { return ModelTableName(); }

}  // namespace

int ImportSettingsFile(const char* file) {
    if (!file) return 0;
    std::string bytes;
    if (plat::config::ReadWholeFile(file, bytes) != 0) return 0;

    char scanner[30] = {};
    plat::GetPrivateProfileStringA("Common", "ImageScanner", "", scanner, sizeof scanner, file);
    // A selected scanner without a current model record is bound first.
    if (SelectedModelId != kSettingsLoadNoModel && CurrentModelRecord.FamilyCode == 0 && !BindModel()) return 0;
    const std::string expected = ExpectedScannerName();
    const std::string product = DeviceProductText();
    const std::string read = scanner;
    const bool nameMatches = (!expected.empty() && read.compare(0, expected.size(), expected) == 0) ||
                             (!product.empty() && read.size() > product.size() &&
                              read.compare(0, product.size(), product) == 0 && read[product.size()] == 'e');
    if (!nameMatches) return 0;

    char driver[20] = {};
    char revision[16] = {};
    plat::GetPrivateProfileStringA("CustomHead", "Driver", "", driver, sizeof driver, file);
    plat::GetPrivateProfileStringA("CustomHead", "StructureRevision", "", revision, sizeof revision, file);
    if (std::strcmp(driver, "KVRTW32.DS") != 0 || std::strcmp(revision, "5.6") != 0) return 0;

    const std::vector<char> common = ReadProfileSection("Common", file);
    const std::vector<char> frontSection = ReadProfileSection(read.c_str(), file);
    const std::vector<char> backSection = ReadProfileSection((read + "_b").c_str(), file);

    // The copies the import writes into, and the last committed settings
    // they fall back to.
    LutNameBlock luts = LutNames();
    LutNameBlock committedLuts = LutNames();
    ImportRecords front{FrontSideStore, ImprinterSettings(), EndorserSettings()[0], &luts};
    ImportRecords committed{SavedFrontSide, SavedImprinterSettings, SavedEndorserSettings, &committedLuts};

    // Section Common (a key it lacks is looked for in the front section).
    const ImportSection commonKeys{&common, &frontSection};
    ImportInts(kCommonKeys, std::size(kCommonKeys), commonKeys, front, committed);
    ImportTexts(kCommonTexts, std::size(kCommonTexts), commonKeys, front);
    ImportCommonRules(commonKeys, front, committed);
    int32_t sameDuplex = FindIniKeyInt(frontSection.data(), frontSection.size(), "s", "SetSameDuplex", 0);
    if (sameDuplex > 1) sameDuplex = 0;

    // The slotPairs: the front, the back when the file keeps its own settings
    // for it, the multi-image slotPairs on models with multi-image output; each
    // falls back to its own committed settings.
    const bool multiImage = HasMultiImageOutput();
    const bool twoSlots = multiImage || WorkingParam.SetSameDuplex == 0 ||
                          (model::DuplexUnit() != 0 && FrontSideStore.param.DoubleSide == 1);
    ImportSlot(ImportSection{&frontSection}, true, front, committed, SavedFrontSide.param);
    front.pair.param.SetSameDuplex = static_cast<WORD>(sameDuplex);
    ImportImprinter(ImportSection{&frontSection}, front, committed);

    ImportRecords back{BackSideStore, front.imprinter, front.endorser, &luts};
    if (twoSlots && sameDuplex == 1) {
        ImportRecords backCommitted{SavedBackSide, SavedImprinterSettings, SavedEndorserSettings, &committedLuts};
        ImportSlot(ImportSection{&backSection}, false, back, backCommitted, SavedBackSide.param);
    }
    ImageSlotPair slotPairs[4];
    if (multiImage) {
        const std::string base = read.substr(0, read.find(" #"));
        const char* suffixes[4] = {"_Sur1", "_Sur2", "_Bks1", "_Bks2"};
        for (int i = 0; i < 4; ++i) {
            const std::vector<char> section = ReadProfileSection((base + suffixes[i]).c_str(), file);
            ImportRecords slot{{MultiImageParam.Slot[i], MultiImageParam.SlotEx[i]}, front.imprinter, front.endorser,
                               &luts};
            ImportRecords slotCommitted{{SavedSlot[i], SavedSlotEx[i]}, SavedImprinterSettings, SavedEndorserSettings,
                                        &committedLuts};
            ImportSlot(ImportSection{&section}, false, slot, slotCommitted, SavedSlot[i]);
            slotPairs[i] = slot.pair;
        }
    }

    // The copies become the settings.
    EndorserSettings()[0] = front.endorser;
    ImprinterSettings() = front.imprinter;
    WorkingParam = front.pair.param;
    WorkingParamEx = front.pair.ex;
    CopyImprinterBlock();
    FrontSideStore = front.pair;
    LutNames() = luts;
    BackSideStore = model::DuplexUnit() != 0 && front.pair.param.DoubleSide == 1 && sameDuplex == 0 ? front.pair
                                                                                                      : back.pair;
    if (multiImage) {
        for (int i = 0; i < 4; ++i) {
            MultiImageParam.Slot[i] = slotPairs[i].param;
            MultiImageParam.SlotEx[i] = slotPairs[i].ex;
        }
    }
    return 1;
}

// ---- The settings file and the custom-data block ----

void CheckCommonSettingsValues(const char* file, IniErrorList* errors, bool store) {
    if (file == nullptr || *file == '\0') return;
    const std::vector<char> common = ReadProfileSection("Common", file);
    // Some checks write derived values into the working records: without
    // storing, those are given back afterwards.
    const ImageSlotParam working = WorkingParam;
    const ImageSlotParamEx workingEx = WorkingParamEx;
    for (const SettingsKeyRow* row = SettingsKeyTable; row->id != kSettingsTableEnd; ++row) {
        if ((row->scope & kScopeCommon) == 0 || row->type == kSettingText || row->type == kSettingReal) continue;
        char text[64] = {};
        if (FindIniKeyValue(common.data(), common.size(), row->key, "", text, sizeof text) == 0) continue;
        const int32_t read = std::atoi(text);
        alignas(8) BYTE value[8] = {};
        alignas(8) BYTE result[8] = {};
        std::memcpy(value, &read, row->type == kSettingInt32 ? 4 : 2);
        g_SettingAbsent = 0;
        const int32_t id = CheckSettingValue(value, *row, result, 0, 1);
        if (id != 0 && errors != nullptr) AppendIniError(*errors, id);
        if (!store) continue;
        for (ImageSlotPair* pair : {&FrontSideStore, &BackSideStore}) {
            if (void* field = SettingsKeyStorageIn(*row, pair->param, pair->ex))
                std::memcpy(field, result, row->type == kSettingInt32 ? 4 : 2);
        }
    }
    if (!store) {
        WorkingParam = working;
        WorkingParamEx = workingEx;
    }
}

uint16_t LoadSettingsFromIni(const char* settingsPath, int /*flag*/) {
    const bool haveFile = settingsPath && *settingsPath;
    // The message switch decides already whether a failed bind is shown.
    if (haveFile)
        WorkingParam.OutErrorMsg = static_cast<WORD>(
            plat::GetPrivateProfileIntA("Common", "OutErrorMsg", WorkingParam.OutErrorMsg, settingsPath));
    IniErrorList errors[kResetErrorLists];
    const uint16_t status = ResetDeviceSettings(errors, settingsPath);
    if (status != 0 || !haveFile) return status;

    // The rows of section Common that the file holds, each checked as read.
    CheckCommonSettingsValues(settingsPath, &errors[0], true);
    WorkingParam = FrontSideStore.param;
    WorkingParamEx = FrontSideStore.ex;
    RefreshCommittedSnapshot();
    if (errors[0].count) ShowInvalidIniValueMessage(errors[0]);
    return 0;
}

namespace {

// The value of a row's field as the settings file holds it; texts are cut at
// a line break so that no value can add keys or sections. False for a type
// no file holds.
bool RowValue(const SettingsKeyRow& row, const void* field, std::string* out) {
    char value[320] = {};
    switch (row.type) {
    case kSettingInt16: {
        WORD w;
        std::memcpy(&w, field, 2);
        std::snprintf(value, sizeof value, "%u", unsigned{w});
        break;
    }
    case kSettingInt32: {
        int32_t l;
        std::memcpy(&l, field, 4);
        std::snprintf(value, sizeof value, "%ld", static_cast<long>(l));
        break;
    }
    case kSettingReal: {
        double d;
        std::memcpy(&d, field, 8);
        std::snprintf(value, sizeof value, "%.6g", d);
        break;
    }
    case kSettingText: {
        const char* text = static_cast<const char*>(field);
        const size_t n = strnlen(text, row.size ? row.size - 1 : 0);
        std::snprintf(value, sizeof value, "%.*s", static_cast<int>(std::min<size_t>(n, sizeof value - 1)), text);
        value[std::strcspn(value, "\r\n")] = '\0';
        break;
    }
    default: return false;
    }
    *out = value;
    return true;
}

// The first row of its key name (several rows may share a key).
bool FirstOfKey(const SettingsKeyRow* row) {
    for (const SettingsKeyRow* r = SettingsKeyTable; r != row; ++r)
        if (std::strcmp(r->key, row->key) == 0) return false;
    return true;
}

// The entries of one section.
void AppendRows(SettingsFileSection& out, bool common, uint16_t scope, ImageSlotPair& pair) {
    for (const SettingsKeyRow* row = SettingsKeyTable; row->id != kSettingsTableEnd; ++row) {
        if (((row->scope & kScopeCommon) != 0) != common || (row->scope & scope) == 0 || !FirstOfKey(row)) continue;
        if (common && std::strcmp(row->key, "ImageScanner") == 0) continue;
        std::string value;
        if (const void* field = SettingsKeyStorageIn(*row, pair.param, pair.ex); field && RowValue(*row, field, &value))
            out.entries.emplace_back(row->key, value);
    }
}

}  // namespace

std::vector<SettingsFileSection> ComposeSettingsSections() { return ComposeSettingsSections(FrontSideStore, BackSideStore); }

std::vector<SettingsFileSection> ComposeSettingsSections(ImageSlotPair front, ImageSlotPair back) {
    std::string name = CurrentScannerName;
    name.resize(std::strcspn(name.c_str(), "\r\n[]"));
    std::vector<SettingsFileSection> sections(3);
    sections[0].name = "Common";
    sections[0].entries.emplace_back("ImageScanner", name);
    AppendRows(sections[0], true, kScopeFront, front);
    sections[1].name = name;
    AppendRows(sections[1], false, kScopeFront, front);
    sections[2].name = name + "_b";
    AppendRows(sections[2], false, kScopeBack, back);
    return sections;
}

std::string ComposeCustomSettingsBlock() {
    const std::vector<SettingsFileSection> sections = ComposeSettingsSections();
    std::string body;
    for (const SettingsFileSection& section : sections) {
        body += "[" + section.name + "]\r\n";
        for (const auto& [key, value] : section.entries) body += key + "=" + value + "\r\n";
    }
    char head[256];
    std::snprintf(head, sizeof head,
                  "[CustomHead]\r\nDriver=KVRTW32.DS\r\nVersion=1.0\r\nScanner=%s\r\nDataLength=%zu\r\n"
                  "StructureRevision=%u.%u\r\n",
                  sections[1].name.c_str(), body.size(), 5u, 6u);
    return head + body + "[CustomFoot]\r\n";
}

// The imprinter block into the two copies of the source's imprinter
// settings record, with the current measurement unit.
void CopyImprinterBlock() {
    const ImprinterSettingsBlock& b = ImprinterSettings();
    EndorserSettingRecord* e = EndorserSettings();
    const WORD kind = model::Row().EndorserFlags;
    const bool bothSides = (kind & 0x3) == 0x3;
    for (int i = 1; i < kEndorserSettingCopies; ++i) {
        EndorserSettingRecord& c = e[i];
        c.EnableEndorse = e[0].EnableEndorse;
        c.EndorseSurface = bothSides ? e[0].EndorseSurface : static_cast<WORD>(kind == 1 ? 1 : 0);
        c.InitialCount = b.InitialCount;
        c.CounterStep = b.CounterStep;
        c.CounterMode = b.CounterMode;
        c.EndorseFont = b.EndorseFont;
        c.EndorseDirect = b.EndorseDirect;
        std::memcpy(c.EndorseString, e[0].EndorseString, sizeof c.EndorseString);
        c.EndorseString[sizeof c.EndorseString - 1] = '\0';
        c.StringLength = static_cast<WORD>(std::strlen(c.EndorseString));
        c.SideFlag = model::Row().ImprinterSides;
        c.Unit = WorkingParam.Unit;
    }
}
