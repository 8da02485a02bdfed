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

constexpr WORD kNoModel = 0xFFFF;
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
        SelectedModelId = kNoModel;
        return false;
    }
    const SupportModelRow* model = FindSupportModelRow(SelectedModelId);
    const WORD libraryModelId = model ? model->modelCode : kNoModel;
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
    if (SelectedModelId == kNoModel || SelectedDevice[0].modelId == kNoModel) return {};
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
    if (SelectedModelId == kNoModel) {
        CurrentModelRecord = ScannerTableEntry{};
        stamp(1462);
        return kNoDevice;
    }
    if (!BindModel() || SelectedModelId == kNoModel) {
        stamp(1497);
        return kNoDevice;
    }
    if (const WORD opened = OpenScannerDevice(); opened != 0) {
        stamp(1493);
        return opened;
    }
    if (SelectedDevice[0].modelId == kNoModel || DeviceHandle == nullptr) return kNoDevice;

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

    // The multi-image slots: slots 2 and 3 start as copies of slot 1, slot 4
    // as a copy of slot 3; the front rows serve slots 1 and 2, the back rows
    // slots 3 and 4. Each slot's replaced values go to its own list.
    if (HasMultiImageOutput()) {
        for (int k = 0; k < 4; ++k) {
            const int from = k == 0 ? 0 : k == 3 ? 2 : 0;
            WorkingParam = MultiImageParam.Slot[from];
            WorkingParamEx = MultiImageParam.SlotEx[from];
            IniErrorList* list = errors ? &errors[k] : nullptr;
            ResolveDefaults(k < 2 ? kScopeFront : kScopeBack, k, list);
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
        // Without multi-image output the slots only mirror their side.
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
    // One setting for both sides: the stores take the working records.
    if (WorkingParam.SetSameDuplex == 0) {
        FrontSideStore = {WorkingParam, WorkingParamEx};
        BackSideStore = {WorkingParam, WorkingParamEx};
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

    // The options the support library keeps for its own work (the read
    // settings block, code 2, goes with the source's opening).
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

// One imported integer key of the slot record or its extension: the value
// read with the default is kept when inside [lo, hi], else the last
// committed value stays.
struct ImportKey {
    const char* key;
    bool extension;
    size_t offset;
    size_t size;
    int32_t def;
    int32_t lo;
    int32_t hi;
    bool zeroOtherwise = false;  // a value outside [lo, hi] stores 0, not the committed value
};

constexpr int32_t kAnyLow = INT32_MIN, kAnyHigh = INT32_MAX;

#define IMPORT_SLOT(f, d, l, h) {#f, false, offsetof(ImageSlotParam, f), sizeof(ImageSlotParam::f), d, l, h}
#define IMPORT_SLOT0(f, d, l, h) {#f, false, offsetof(ImageSlotParam, f), sizeof(ImageSlotParam::f), d, l, h, true}
#define IMPORT_ANY(f, d) IMPORT_SLOT(f, d, kAnyLow, kAnyHigh)
#define IMPORT_EX(f, d, l, h) {#f, true, offsetof(ImageSlotParamEx, f), sizeof(ImageSlotParamEx::f), d, l, h}
#define IMPORT_EX_ANY(f, d) IMPORT_EX(f, d, kAnyLow, kAnyHigh)

const ImportKey kSlotKeys[] = {
    IMPORT_SLOT(ReverseImageForm, 255, 0, 1),
    IMPORT_SLOT(FillBit, 65535, 0, 1),
    IMPORT_SLOT(BackGroundCompensate, 255, 0, 1),
    IMPORT_SLOT(BackGroundAuto, 255, 0, 1),
    IMPORT_SLOT(Brightness, 65535, 1, 255),
    IMPORT_SLOT(Threshold, 65535, 1, 255),
    IMPORT_SLOT(Contrast, 65535, 1, 255),
    IMPORT_SLOT(AutoBin, 65535, 0, 1),
    IMPORT_SLOT(ImageComposition, 255, 0, 7),
    IMPORT_SLOT(Unit, 65535, 0, 2),
    IMPORT_SLOT(Binding, 65535, 2, 3),
    IMPORT_SLOT(DefaultOverScan, 0, 0, 4),
    IMPORT_SLOT(ContinuousManualFeed, 255, 0, 1),
    IMPORT_SLOT(WasteMode, 255, 0, 2),
    IMPORT_SLOT(ConfirmSave, 255, 0, 2),
    IMPORT_SLOT(ThresholdMndrs, 0, 1, 255),
    IMPORT_SLOT0(OverUnderCrop, 0, 0, 2),
};

// Further slot keys read for every slot to import.
const ImportKey kMoreSlotKeys[] = {
    IMPORT_SLOT0(LongPage, 65535, 0, 1),
    IMPORT_ANY(CacheSize, 10),
    IMPORT_ANY(CachePage, 5),
    IMPORT_SLOT0(HardwareCache, 255, 0, 2),
    IMPORT_ANY(SkipRateWhite, 0),
    IMPORT_ANY(SkipRateBlack, 0),
    IMPORT_ANY(DoubleFeed, 0),
    IMPORT_ANY(ReadAhead, 0),
    IMPORT_ANY(DropOutColor, 2),
    IMPORT_ANY(Multistream, 0),
    IMPORT_ANY(MultiStreamOrder, 0),
    IMPORT_ANY(ColorAutoDetect, 0),
    IMPORT_ANY(BorderDetection, 0),
    IMPORT_ANY(ColorReduce, 0),
    IMPORT_ANY(GrayCropping, 0),
    IMPORT_ANY(FeedAlert, 0),
    IMPORT_ANY(StapleDetection, 0),
    IMPORT_SLOT(CheckOverSkew, 255, 0, 254),
    IMPORT_ANY(OverUnderCropSize, 0),
};

// Slot keys of the front slot only.
const ImportKey kFrontOnlyKeys[] = {
    IMPORT_SLOT(JobSeparation, 255, 0, 4),
};

// Keys of section Common that live in the front slot record and its extension.
const ImportKey kCommonSlotKeys[] = {
    IMPORT_ANY(DivideMode, 0),
    IMPORT_ANY(PaperProtection, 0),
    IMPORT_EX(JpegQuality, 255, 0, 100),
    IMPORT_EX(ColorMatching, 0, 0, 1),
    IMPORT_EX(PageEdge, 0, 0, 1),
};

const ImportKey kExtensionKeys[] = {
    IMPORT_EX(DitherIndex, 255, 0, 7),
    IMPORT_EX(GammaIndex, 0, 0, 7),
    IMPORT_EX(OutlineEmphasis, 255, 0, 3),
    IMPORT_EX(EdgeExtract, 255, 0, 1),
    IMPORT_EX(SEE, 255, 0, 1),
    IMPORT_EX(Mirror, 255, 0, 1),
    IMPORT_EX(ScanMode, 255, 0, 1),
    IMPORT_EX(Smoothing, 255, 0, 1),
    IMPORT_EX(Filtering, 255, 0, 1),
    IMPORT_EX(DensityCurveDTP, 255, 6, 7),
    IMPORT_EX(GammaCurveDTP, 255, 2, 3),
    IMPORT_EX(AutoBinVariance, 255, 1, 7),
    IMPORT_EX(SaveColorEmphasis, 255, 0, 8),
    IMPORT_EX(SaveGrayEmphasis, 255, 0, 8),
    IMPORT_EX(JpegQuality, 255, 0, 100),
    IMPORT_EX(OutlineSmooth, 255, 0, 1),
    IMPORT_EX(GammaPattern, 255, 0, 6),
    IMPORT_EX(AutoSeparation, 255, 0, 1),
    IMPORT_EX(GammaCurveOCR, 255, 0, 1),
    IMPORT_EX(ThresholdLevel, 255, 0, 1),
    IMPORT_EX(FilterOn, 255, 0, 1),
    IMPORT_EX(FilterSize2x2, 255, 0, 1),
    IMPORT_EX(FilterSize3x3, 255, 0, 1),
    IMPORT_EX(FilterSize4x4, 255, 0, 1),
    IMPORT_EX(FilterSize5x5, 255, 0, 1),
    IMPORT_EX(AutoMode, 255, 0, 2),
    IMPORT_EX(DensityCurveOCR, 255, 0, 7),
    IMPORT_EX_ANY(ShadowRed, 0),
    IMPORT_EX_ANY(ShadowGreen, 0),
    IMPORT_EX_ANY(ShadowBlue, 0),
    IMPORT_EX_ANY(HighlightRed, 0),
    IMPORT_EX_ANY(HighlightGreen, 0),
    IMPORT_EX_ANY(HighlightBlue, 0),
    IMPORT_EX_ANY(GammaRed, 0),
    IMPORT_EX_ANY(GammaGreen, 0),
    IMPORT_EX_ANY(GammaBlue, 0),
    IMPORT_EX_ANY(BrightnessRed, 0),
    IMPORT_EX_ANY(BrightnessGreen, 0),
    IMPORT_EX_ANY(BrightnessBlue, 0),
    IMPORT_EX_ANY(ContrastRed, 0),
    IMPORT_EX_ANY(ContrastGreen, 0),
    IMPORT_EX_ANY(ContrastBlue, 0),
    IMPORT_EX_ANY(QuickStart, 0),
    IMPORT_EX_ANY(LowSpeed, 0),
    IMPORT_EX_ANY(ScannerPanel, 0),
    IMPORT_EX_ANY(ScannerDial, 0),
    IMPORT_EX_ANY(ADFPaperCheck, 0),
    IMPORT_EX_ANY(SendToButton, 0),
    IMPORT_EX_ANY(ADFReadStart, 0),
    IMPORT_EX_ANY(ScanButton, 0),
    IMPORT_EX_ANY(Emphasis, 0),
    IMPORT_EX_ANY(RGBCommon, 0),
    IMPORT_EX_ANY(SaveMonoEmphasis, 0),
    IMPORT_EX_ANY(FBCoverSenser, 0),
    IMPORT_EX_ANY(HardwareCompress, 1),
};

void ImportKeys(const ImportKey* keys, size_t count, const std::vector<char>& section, ImageSlotPair& into,
                const ImageSlotPair& committed) {
    for (size_t i = 0; i < count; ++i) {
        const ImportKey& k = keys[i];
        const int32_t v = FindIniKeyInt(section.data(), section.size(), "section", k.key, k.def);
        BYTE* dst = k.extension ? reinterpret_cast<BYTE*>(&into.ex) : reinterpret_cast<BYTE*>(&into.param);
        const BYTE* old =
            k.extension ? reinterpret_cast<const BYTE*>(&committed.ex) : reinterpret_cast<const BYTE*>(&committed.param);
        const bool keep = v >= k.lo && v <= k.hi;
        if (keep || k.zeroOtherwise) {
            const DWORD d = keep ? static_cast<DWORD>(v) : 0;
            const WORD w = static_cast<WORD>(d);
            std::memcpy(dst + k.offset, k.size == 4 ? static_cast<const void*>(&d) : &w, k.size);
        } else {
            std::memcpy(dst + k.offset, old + k.offset, k.size);
        }
    }
}

// The gamma key: a real number 0.1-10.0, else the committed value.
void ImportGamma(const std::vector<char>& section, ImageSlotPair& into, const ImageSlotPair& committed) {
    char text[64] = {};
    FindIniKeyValue(section.data(), section.size(), "GammaCorrection", "", text, sizeof text);
    char* end = nullptr;
    const double g = std::strtod(text, &end);
    const bool wellFormed = end && end != text && *end == '\0';
    into.ex.GammaCorrection = wellFormed && g >= 0.1 && g <= 10.0 ? g : committed.ex.GammaCorrection;
}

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

int32_t Read(const std::vector<char>& section, const char* key, int32_t def) {
    return FindIniKeyInt(section.data(), section.size(), "section", key, def);
}

// The slot keys whose accepted values follow the model.
void ImportModelKeys(const std::vector<char>& section, ImageSlotParam& into, const ImageSlotParam& committed) {
    const bool duplexUnit = model::DuplexUnit() != 0;
    const bool flatbed = (model::SourceFlags() & 0x1) != 0;
    int32_t v = Read(section, "DoubleSide", 65535);
    into.DoubleSide = v == 0 || v == 1 ? (duplexUnit ? static_cast<WORD>(v) : 0) : committed.DoubleSide;
    v = Read(section, "PaperSupply", 65535);
    if (v == 0 || v == 9999 || (flatbed && v == 1)) {
        into.PaperSupply = static_cast<WORD>(v);
    } else if (flatbed) {
        const WORD family = model::ModelKind();
        const bool feederFamily = family == 0 || family == 2 || family == 3 || family == 5 || family == 7 ||
                                  family == 12 || family == 13 || family == 15;
        into.PaperSupply = feederFamily ? 0 : 1;
    } else {
        into.PaperSupply = committed.PaperSupply;
    }
    v = Read(section, "CustomReso", 9999);
    if (model::ResolutionFlags() == 4) {
        into.XResolution = into.YResolution = 9999;
    } else {
        const WORD r = v >= model::Row().MinResolution && v <= model::Row().MaxResolution
                           ? static_cast<WORD>(v)
                           : model::Row().DefaultResolution;
        into.XResolution = into.YResolution = r;
    }
    v = Read(section, "PaperSize", 9999);
    if (v >= 0 && v < 0xFFFF) {
        WORD code = static_cast<WORD>(v);
        if (into.CombineMode != 1 && into.CombineMode != 3) code = MapImportedPaperCode(code);
        into.PaperSize = IsPaperSizeSupported(into, code) ? code : committed.PaperSize;
    } else {
        into.PaperSize = committed.PaperSize;
    }
    v = Read(section, "Rotation", 65535);
    into.Rotation = v >= 0 && v <= 4 ? static_cast<WORD>(v) : committed.Rotation;
    into.RotationAngle = RotationCodeToAngle(into.Rotation);
    v = Read(section, "VirtualDuplex", 65535);
    into.VirtualDuplex = !duplexUnit && (v == 0 || v == 1) ? static_cast<WORD>(v) : 0;
    v = Read(section, "HalfTone", 65535);
    if (model::ResolutionFlags() == 4) {
        into.HalfTone = v == 2 ? 5 : committed.HalfTone;
    } else {
        const bool extra = model::Row().ErrorDiffusion != 0;
        const bool fourth = model::Row().DitherDownloadSupport != 0;
        if (v == 5 && !extra) v = 0;
        if (v == 4 && !fourth) v = 0;
        into.HalfTone = v >= 0 && v <= (extra ? 5 : 4) ? static_cast<WORD>(v) : committed.HalfTone;
    }
}

// The keys of a slot whose stored value is derived from the one read: the
// flags, the custom paper size and the scanning area.
void ImportDerivedKeys(const std::vector<char>& section, ImageSlotParam& into, const ImageSlotParam& committed) {
    into.ExecMondrelS = Read(section, "ExecMondrelS", 0) == 1 ? 1 : 0;
    into.PreScan = Read(section, "PreScan", 0) != 0 ? 1 : 0;

    // The custom paper size within the model's limits; it also goes into
    // the custom paper entry.
    const MaxSizeRow& limits = CurrentMaxSizeRow();
    int wellFormed = 1;
    uint32_t v = ReadKeyUInt(section.data(), section.size(), "section", "CustomWidth", limits.width * 10, &wellFormed);
    into.CustomWidth = wellFormed && v <= limits.width * 10 ? v : committed.CustomWidth;
    wellFormed = 1;
    v = ReadKeyUInt(section.data(), section.size(), "section", "CustomLength", limits.length * 10, &wellFormed);
    into.CustomLength = wellFormed && v <= limits.length * 10 ? v : committed.CustomLength;
    if (PaperSizeEntry* custom = FindPaperSizeEntry(0)) {
        custom->Width = into.CustomWidth;
        custom->Length = into.CustomLength;
    }

    // The scanning area, brought inside the paper and the model's limits.
    auto area = [&](const char* key, DWORD def) {
        int ok = 1;
        const uint32_t value = ReadKeyUInt(section.data(), section.size(), "section", key, def, &ok);
        return ok ? value : def;
    };
    DWORD left = area("RegionLeft", 0), top = area("RegionTop", 0);
    DWORD width = area("RegionWidth", 10 * 10200), length = area("RegionLength", 10 * 16800);
    // The clamp reads the current paper entry: the slot's paper meanwhile.
    const PaperSizeEntry current = CurrentPaperEntry;
    if (const PaperSizeEntry* entry = FindPaperSizeEntry(into.PaperSize)) CurrentPaperEntry = *entry;
    ClampScanRegion(left, top, width, length);
    CurrentPaperEntry = current;
    into.RegionLeft = left;
    into.RegionTop = top;
    into.RegionWidth = width;
    into.RegionLength = length;
}

// The Common keys whose accepted values follow the model.
void ImportCommonModelKeys(const std::vector<char>& section, ImageSlotPair& into, const ImageSlotPair& committed) {
    int32_t v = Read(section, "CompressAtXfer", 0);
    into.ex.CompressAtXfer = v == 0 || v == 6 ? static_cast<WORD>(v) : committed.ex.CompressAtXfer;
    const bool blankSkip = model::BlankSkipSupport() != 0;
    v = Read(section, "BlankSkipEnable", 255);
    into.ex.BlankSkipEnable = !blankSkip ? 0 : v != 255 ? static_cast<WORD>(v) : committed.ex.BlankSkipEnable;
    v = Read(section, "SkipRateColors", 255);
    into.ex.SkipRateColors = !blankSkip ? 0 : v >= 0 && v <= 5 ? static_cast<WORD>(v) : committed.ex.SkipRateColors;
}

// The source options of section Common (outside the slot records): a value
// outside the accepted ones keeps the current option, except where the rule
// stores a value of its own.
enum class OptionRule { KeepOtherwise, ZeroOtherwise, NonZeroIsOne, OnlyOneIsOne };
struct OptionKey {
    const char* key;
    int32_t def;
    int32_t lo;
    int32_t hi;
    OptionRule rule;
};
const OptionKey kOptionKeys[] = {
    {"OldDeviceOnline", 255, 0, 1, OptionRule::OnlyOneIsOne},
    {"InformCloseRequest", 255, 0, 1, OptionRule::KeepOtherwise},
    {"InformJobControl", 255, 0, 1, OptionRule::KeepOtherwise},
    {"ErrMsgShowTime", 99999, 0, 65535, OptionRule::KeepOtherwise},
    {"BitOrderCodes", 0, 0, 0, OptionRule::NonZeroIsOne},
    {"Group31DPadEOL", 0, 1, 1, OptionRule::OnlyOneIsOne},
    {"NoWarnUndefImg", 255, 0, 1, OptionRule::KeepOtherwise},
    {"OldCapCompression", 255, 0, 1, OptionRule::KeepOtherwise},
    {"InformMFOccurred", 255, 0, 1, OptionRule::KeepOtherwise},
    {"SupplySuffix", 255, 0, 1, OptionRule::KeepOtherwise},
    {"GammaBrightMode", 65535, 0, 1, OptionRule::KeepOtherwise},
};

const SettingsKeyRow* FindRow(const char* key) {
    for (const SettingsKeyRow* r = SettingsKeyTable; r->id != kSettingsTableEnd; ++r)
        if (std::strcmp(r->key, key) == 0) return r;
    return nullptr;
}

// Writes an integer into a row's option storage in the row's width.
void StoreOption(const char* key, int32_t value) {
    const SettingsKeyRow* row = FindRow(key);
    void* field = row ? SettingsKeyStorage(*row) : nullptr;
    if (!field) return;
    if (row->type == kSettingInt32) std::memcpy(field, &value, 4);
    else if (row->type == kSettingInt16) {
        const WORD w = static_cast<WORD>(value);
        std::memcpy(field, &w, 2);
    }
}

void ImportOptionKeys(const std::vector<char>& common) {
    for (const OptionKey& k : kOptionKeys) {
        int wellFormed = 1;
        const int64_t v = k.def == 99999
                              ? static_cast<int64_t>(ReadKeyUInt(common.data(), common.size(), "Common", k.key,
                                                                 99999, &wellFormed))
                              : Read(common, k.key, k.def);
        const bool inRange = wellFormed && v >= k.lo && v <= k.hi;
        switch (k.rule) {
        case OptionRule::KeepOtherwise:
            if (inRange) StoreOption(k.key, static_cast<int32_t>(v));
            break;
        case OptionRule::ZeroOtherwise: StoreOption(k.key, inRange ? static_cast<int32_t>(v) : 0); break;
        case OptionRule::NonZeroIsOne: StoreOption(k.key, v != 0 ? 1 : 0); break;
        case OptionRule::OnlyOneIsOne:
            if (k.def == 255 && !inRange) break;  // not 0 or 1: the current option stays
            StoreOption(k.key, v == 1 ? 1 : 0);
            break;
        }
    }
    // The grey read mode: -1 (absent) gives 7.
    const int32_t gray = Read(common, "GRAYREADMODE", -1);
    StoreOption("GRAYREADMODE", gray == -1 ? 7 : gray);
    // The feeder document mode: 0-5 except 2, else 0.
    const int32_t docMode = Read(common, "AdfDocModeTmp", -1);
    StoreOption("AdfDocModeTmp", docMode >= 0 && docMode <= 5 && docMode != 2 ? docMode : 0);
    // Cropping on the flatbed after the feeder: 0 without a flatbed, 1 when absent.
    const int32_t crop = Read(common, "Adf2FBCropEnable", 65535);
    StoreOption("Adf2FBCropEnable", (model::SourceFlags() & 0x1) == 0 ? 0 : crop == 65535 ? 1 : crop);
}

// The endorser keys of the front section into the endorser setting copies;
// a value out of range keeps the current one.
void ImportEndorserKeys(const std::vector<char>& section, EndorserSettingRecord& into, WORD& sync) {
    const bool imprinter = model::Row().ImprinterSupport != 0;
    int32_t v = Read(section, "EnableEndorse", 255);
    if (v == 0 || v == 1) into.EnableEndorse = static_cast<WORD>(v);
    if (!imprinter) into.EnableEndorse = 0;
    v = Read(section, "EndorseSurface", 255);
    if (v == 0 || v == 1) into.EndorseSurface = static_cast<WORD>(v);
    char text[sizeof into.EndorseString] = {};
    if (FindIniKeyValue(section.data(), section.size(), "EndorseString", "\\\\", text, sizeof text) != 0 &&
        std::strcmp(text, "\\\\") != 0) {
        // Cut to the model's longest imprinter text.
        const size_t limit = model::Row().ImprinterRange[0] ? model::Row().ImprinterRange[0] : sizeof text - 1;
        text[std::min(limit, sizeof text - 1)] = '\0';
        std::memcpy(into.EndorseString, text, sizeof text);
    }
    v = Read(section, "EndorseSync", 255);
    if (v == 0 || v == 1) sync = static_cast<WORD>(v);
}

// The imprinter counter keys, read from the front section.
void ImportImprinterKeys(const std::vector<char>& section, ImprinterSettingsBlock& into,
                         const ImprinterSettingsBlock& committed) {
    int32_t v = Read(section, "CounterStep", 255);
    into.CounterStep = v >= 0 && v <= 2 ? static_cast<WORD>(v) : committed.CounterStep;
    v = Read(section, "CounterMode", 255);
    into.CounterMode = v == 0 || v == 1 ? static_cast<WORD>(v) : committed.CounterMode;
    int wellFormed = 1;
    const uint32_t count = ReadKeyUInt(section.data(), section.size(), "section", "InitialCount", 255, &wellFormed);
    DWORD counterMax = 0xFFFF;
    if (DeviceHandle != nullptr) {
        const DWORD kind = supportlib::SC_SupportEndoCounterType(DeviceHandle);
        if (kind & 0x404) counterMax = 99999999;
        else if (kind & 0x202) counterMax = 0xFFFFFF;
    }
    into.InitialCount = wellFormed && count <= counterMax ? count : committed.InitialCount;
}

// The name a file must carry for the selected model: its model-table name.
std::string ExpectedScannerName() { return ModelTableName(); }

}  // namespace

int ImportSettingsFile(const char* file) {
    if (!file) return 0;
    std::string bytes;
    if (plat::config::ReadWholeFile(file, bytes) != 0) return 0;

    ImageSlotPair front = FrontSideStore;
    ImageSlotPair back = BackSideStore;

    char scanner[30] = {};
    plat::GetPrivateProfileStringA("Common", "ImageScanner", "", scanner, sizeof scanner, file);
    // A selected scanner without a current model record is bound first.
    if (SelectedModelId != kNoModel && CurrentModelRecord.FamilyCode == 0 && !BindModel()) return 0;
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

    // Common keys that live in the slot record.
    ImportKeys(kSlotKeys + 11, 4, common, front, SavedFrontSide);
    ImportKeys(kCommonSlotKeys, std::size(kCommonSlotKeys), common, front, SavedFrontSide);
    ImportCommonModelKeys(common, front, SavedFrontSide);
    ImportOptionKeys(common);
    const int32_t sameDuplex = FindIniKeyInt(frontSection.data(), frontSection.size(), "s", "SetSameDuplex", 0);

    // One slot: the slot keys, those whose value follows the model, the
    // derived ones, then the extension keys.
    auto importSlot = [](const std::vector<char>& section, ImageSlotPair& into, const ImageSlotPair& committed) {
        ImportKeys(kSlotKeys, 11, section, into, committed);
        ImportKeys(kSlotKeys + 15, 2, section, into, committed);
        ImportKeys(kMoreSlotKeys, std::size(kMoreSlotKeys), section, into, committed);
        ImportModelKeys(section, into.param, committed.param);
        ImportDerivedKeys(section, into.param, committed.param);
        ImportKeys(kExtensionKeys, std::size(kExtensionKeys), section, into, committed);
        ImportGamma(section, into, committed);
        MakeFiltersExclusive(into.ex);
        into.param.YResolution = into.param.XResolution;
        into.param.ColorReduce = ColorReduceFor(into.param.ImageComposition);
    };
    importSlot(frontSection, front, SavedFrontSide);
    ImportKeys(kFrontOnlyKeys, std::size(kFrontOnlyKeys), frontSection, front, SavedFrontSide);
    ImprinterSettingsBlock imprinter = ImprinterSettings();
    ImportImprinterKeys(frontSection, imprinter, SavedImprinterSettings);
    EndorserSettingRecord endorser = EndorserSettings()[0];
    WORD endorseSync = ModuleSettings().EndorseSync;
    ImportEndorserKeys(frontSection, endorser, endorseSync);
    front.param.SetSameDuplex = sameDuplex == 1 ? 1 : 0;
    if (sameDuplex == 1) {
        importSlot(backSection, back, SavedBackSide);
    } else if (model::DuplexUnit() != 0 && front.param.DoubleSide == 1) {
        back = front;
    }

    // The multi-image slots, from their own sections, on models with
    // multi-image output; each falls back to its own committed settings.
    ImageSlotPair slots[4];
    const bool multiImage = HasMultiImageOutput();
    if (multiImage) {
        const std::string base = read.substr(0, read.find(" #"));
        const char* suffixes[4] = {"_Sur1", "_Sur2", "_Bks1", "_Bks2"};
        for (int i = 0; i < 4; ++i) {
            slots[i] = {MultiImageParam.Slot[i], MultiImageParam.SlotEx[i]};
            const std::vector<char> section = ReadProfileSection((base + suffixes[i]).c_str(), file);
            importSlot(section, slots[i], ImageSlotPair{SavedSlot[i], SavedSlotEx[i]});
        }
    }

    FrontSideStore = front;
    BackSideStore = back;
    if (multiImage) {
        for (int i = 0; i < 4; ++i) {
            MultiImageParam.Slot[i] = slots[i].param;
            MultiImageParam.SlotEx[i] = slots[i].ex;
        }
    }
    ImprinterSettings() = imprinter;
    for (int i = 0; i < kEndorserSettingCopies; ++i) EndorserSettings()[i] = endorser;
    ModuleSettings().EndorseSync = endorseSync;
    WorkingParam = front.param;
    WorkingParamEx = front.ex;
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

// One "key=value" line of a row's field; texts are cut at a line break so
// that no value can add keys or sections.
void AppendRow(std::string& out, const SettingsKeyRow& row, const void* field) {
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
    default: return;
    }
    out += row.key;
    out += '=';
    out += value;
    out += "\r\n";
}

// The first row of its key name (several rows may share a key).
bool FirstOfKey(const SettingsKeyRow* row) {
    for (const SettingsKeyRow* r = SettingsKeyTable; r != row; ++r)
        if (std::strcmp(r->key, row->key) == 0) return false;
    return true;
}

// The rows of one section (without its header).
void AppendRows(std::string& out, bool common, uint16_t scope, ImageSlotPair& pair) {
    for (const SettingsKeyRow* row = SettingsKeyTable; row->id != kSettingsTableEnd; ++row) {
        if (((row->scope & kScopeCommon) != 0) != common || (row->scope & scope) == 0 || !FirstOfKey(row)) continue;
        if (common && std::strcmp(row->key, "ImageScanner") == 0) continue;
        if (const void* field = SettingsKeyStorageIn(*row, pair.param, pair.ex)) AppendRow(out, *row, field);
    }
}

}  // namespace

std::string ComposeCustomSettingsBlock() {
    std::string name = CurrentScannerName;
    name.resize(std::strcspn(name.c_str(), "\r\n[]"));
    std::string body = "[Common]\r\nImageScanner=" + name + "\r\n";
    ImageSlotPair front = FrontSideStore;
    ImageSlotPair back = BackSideStore;
    AppendRows(body, true, kScopeFront, front);
    body += "[" + name + "]\r\n";
    AppendRows(body, false, kScopeFront, front);
    body += "[" + name + "_b]\r\n";
    AppendRows(body, false, kScopeBack, back);
    char head[256];
    std::snprintf(head, sizeof head,
                  "[CustomHead]\r\nDriver=KVRTW32.DS\r\nVersion=1.0\r\nScanner=%s\r\nDataLength=%zu\r\n"
                  "StructureRevision=%u.%u\r\n",
                  name.c_str(), body.size(), 5u, 6u);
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
