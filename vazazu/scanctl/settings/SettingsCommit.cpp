// The commit of the edited settings, the switching of the edited slot and the
// rotation conversions.
#include "vazazu/scanctl/settings/SettingsKeyTable.h"

#include "vazazu/scanctl/params/CarrierSheet.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/ModelTable.h"
#include "vazazu/scanctl/params/OutputMode.h"
#include "vazazu/scanctl/settings/ModuleSettings.h"
#include "vazazu/scanctl/settings/SettingsFiles.h"
#include "vazazu/scanctl/settings/SettingsLocations.h"

#include <cstring>
#include <filesystem>
#include <system_error>

ImprinterSettingsBlock SavedImprinterSettings{};
EndorserSettingRecord SavedEndorserSettings{};

namespace {

constexpr WORD kNoSlot = 0xFFFF;
constexpr WORD kBackupFirst = 7;
constexpr WORD kBackupSecond = 8;

// The sixteen download file names (DownloadDither1 ... DownloadGamma8) lie in
// one 4096-byte block of the extension record.
constexpr size_t kDownloadNamesOffset = offsetof(ImageSlotParamEx, DownloadDither1);
constexpr size_t kDownloadNamesSize = 16 * 256;
static_assert(offsetof(ImageSlotParamEx, DownloadGamma8) + 256 == kDownloadNamesOffset + kDownloadNamesSize);

WORD& EditedSlot() { return ModuleSettings().EditedSlotIndex; }

// Which model flag marks a model that keeps separate download patterns per
// side, and which one marks per-side tone settings, is not fixed: until it
// is, the names stay shared between the sides and Brightness and Contrast
// are common to both.
bool ModelKeepsSideDownloadNames() { return false; }
bool ModelHasSideTone() { return false; }

bool ModelHasCarrierMode3() { return (model::ModelFlags334() & 0x100000) != 0; }

// Carrier-sheet mode 1 on a model with mode 3, or the mode-3 state set.
bool CarrierBackupInUse() {
    return (IsCarrierSheetMode1(WorkingParam) && ModelHasCarrierMode3()) || GetCarrierSheetMode3State() != 0;
}

// A model with carrier-sheet mode 3 whose working record asks for the
// carrier sheet (mode 1, or CombineMode 3 from the feeder).
bool CarrierSheetRequested() {
    const ImageSlotParam& w = WorkingParam;
    return ModelHasCarrierMode3() && (IsCarrierSheetMode1(w) || (w.CombineMode == 3 && w.PaperSupply == 0));
}

void CopyDownloadNames(ImageSlotParamEx& to, const ImageSlotParamEx& from) {
    std::memcpy(reinterpret_cast<BYTE*>(&to) + kDownloadNamesOffset,
                reinterpret_cast<const BYTE*>(&from) + kDownloadNamesOffset, kDownloadNamesSize);
}

// The fields of the shared working record that belong to one side.
void TakeSideFields(const ImageSlotParam& from) {
    ImageSlotParam& w = WorkingParam;
    w.ImageComposition = from.ImageComposition;
    w.HalfTone = from.HalfTone;
    w.Threshold = from.Threshold;
    w.ThresholdMndrs = from.ThresholdMndrs;
    if (model::SideSettingKind() == 2) {
        w.ExecMondrelS = from.ExecMondrelS;
        w.ColorReduce = from.ColorReduce;
    }
    // The read bit depth is derived from these fields whenever it is asked for.
    if (ModelHasSideTone()) {
        w.Brightness = from.Brightness;
        w.Contrast = from.Contrast;
    }
    w.ReverseImageForm = from.ReverseImageForm;
    w.BackGroundCompensate = from.BackGroundCompensate;
    w.BackGroundAuto = from.BackGroundAuto;
    w.AutoBin = from.AutoBin;
    w.DropOutColor = from.DropOutColor;
}

void LoadWorking(const ImageSlotPair& pair) {
    WorkingParam = pair.param;
    WorkingParamEx = pair.ex;
}

void StoreWorking(ImageSlotPair& pair) {
    pair.param = WorkingParam;
    pair.ex = WorkingParamEx;
}

void StoreMultiSlot(int index, const ImageSlotPair& from) {
    MultiImageParam.Slot[index] = from.param;
    MultiImageParam.SlotEx[index] = from.ex;
}

// Clears a read-only mark of the settings file; a missing file is left alone.
void ResetFileAttributes(const char* file) {
    if (!file || !*file) return;
    std::error_code ec;
    std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add, ec);
}

}  // namespace

void RefreshCommittedSnapshot() {
    SavedFrontSide = FrontSideStore;
    SavedBackSide = BackSideStore;
    SavedImprinterSettings = ImprinterSettings();
    SavedEndorserSettings = EndorserSettings()[0];
    for (int i = 0; i < 4; ++i) {
        SavedSlot[i] = MultiImageParam.Slot[i];
        SavedSlotEx[i] = MultiImageParam.SlotEx[i];
    }
}

void SelectEditedSlot(WORD slot) {
    if (slot == EditedSlot()) return;
    switch (slot) {
    case 0:
    case 2:
        StoreWorking(BackSideStore);
        WorkingParamEx = FrontSideStore.ex;
        if (!ModelKeepsSideDownloadNames()) CopyDownloadNames(WorkingParamEx, BackSideStore.ex);
        TakeSideFields(FrontSideStore.param);
        EditedSlot() = slot;
        return;
    case 1:
        StoreWorking(FrontSideStore);
        WorkingParamEx = BackSideStore.ex;
        if (!ModelKeepsSideDownloadNames()) CopyDownloadNames(WorkingParamEx, FrontSideStore.ex);
        TakeSideFields(BackSideStore.param);
        EditedSlot() = slot;
        return;
    case 3: case 4: case 5: case 6:
        if (!CarrierBackupInUse()) return;
        if (CarrierSheetView == kBackupSecond) {
            ExchangeSlotBackup(kBackupFirst);
        } else if (CarrierSheetView == kBackupFirst) {
            ExchangeSlotBackup(kBackupSecond);
        }
        LoadWorking(CarrierSheetSetA);
        return;
    case kBackupFirst:
        ExchangeSlotBackup(kBackupSecond);
        LoadWorking(CarrierSheetSetA);
        CarrierSheetView = kBackupFirst;
        return;
    case kBackupSecond:
        ExchangeSlotBackup(kBackupFirst);
        LoadWorking(CarrierSheetSetB);
        CarrierSheetView = kBackupSecond;
        return;
    default: return;
    }
}

int StoreEditedSlot(WORD slot) {
    const ImageSlotParam& w = WorkingParam;
    // Whether the other side keeps its own settings.
    const bool sidesApart = model::SideSettingKind() != 0 &&
                            ((IsDuplexSelected() && w.SetSameDuplex == 1) || IsCarrierSheetMode1(w) ||
                             IsCarrierSheetMode2());
    switch (slot) {
    case 0:
        StoreWorking(FrontSideStore);
        if (!sidesApart) StoreWorking(BackSideStore);
        return 1;
    case 1:
        StoreWorking(BackSideStore);
        if (!sidesApart) StoreWorking(FrontSideStore);
        return 1;
    case 2:
    case kNoSlot:
        StoreWorking(FrontSideStore);
        StoreWorking(BackSideStore);
        return 1;
    case 3: case 4: case 5: case 6: {
        bool reselect = false;
        ImageSlotPair source{WorkingParam, WorkingParamEx};
        if (CarrierSheetRequested()) {
            if (CarrierSheetView == kBackupSecond) {
                SelectEditedSlot(kBackupFirst);
                reselect = true;
            } else if (CarrierSheetView != kBackupFirst) {
                return 0;
            }
            source = CarrierSheetSetA;
        }
        const int index = slot - 3;
        StoreMultiSlot(index, source);
        const WORD mode = GetImageOutputMode();
        if ((mode & (kOutputModeFlag8000 | kOutputModeFlag4000)) != 0 && w.BackSide != 0 && !IsDuplexSelected())
            StoreMultiSlot(index ^ 2, source);  // front and back slot of the same image
        if (reselect) SelectEditedSlot(kBackupSecond);
        return 1;
    }
    default: return 0;
    }
}

int CommitEditedSettings(int mode, const char* /*name*/, const char* file) {
    const ImageSlotParam& w = WorkingParam;
    bool backInUse = (model::DuplexUnit() != 0 && w.DoubleSide != 0) || w.SetSameDuplex != 0;
    if (IsCarrierSheetMode1(w) || GetCarrierSheetMode3State() != 0) backInUse = false;

    WORD edited = EditedSlot() == kNoSlot ? 0 : EditedSlot();
    if (w.Multistream != 0) {
        if (edited == 6)
            edited = backInUse ? 0 : 1;
        else if (edited == 5)
            edited = 1;
        else
            edited = 0;
    }
    EditedSlot() = edited;

    if (edited == 2) {
        const bool viaBackup = CarrierSheetRequested() && CarrierSheetView == kBackupSecond;
        if (viaBackup) SelectEditedSlot(kBackupFirst);
        StoreWorking(FrontSideStore);
        StoreWorking(BackSideStore);
        if (viaBackup) SelectEditedSlot(kBackupSecond);
    } else if (CarrierBackupInUse()) {
        if (CarrierSheetView == kBackupSecond) SelectEditedSlot(kBackupFirst);
    } else if (edited == 0) {
        StoreEditedSlot(0);
    } else if (edited == 1) {
        if (backInUse) SelectEditedSlot(0);  // saves the back side
    }

    ResetFileAttributes(file ? file : g_SettingsPath.c_str());

    if (backInUse) SelectEditedSlot(1);
    SelectEditedSlot(edited == 2 ? 0 : edited);

    SavePrevUsedScannerPort();
    if ((mode & 2) == 0) RefreshCommittedSnapshot();
    return 1;
}

double RotationCodeToAngle(WORD code) {
    switch (code) {
    case 1: return 90.0;
    case 2: return -90.0;
    case 3: return 180.0;
    default: return 0.0;
    }
}

WORD RotationAngleToCode(double degrees) {
    const double moved = degrees >= 0.0 ? degrees + 0.555 : degrees - 0.555;
    if (!(moved > -2147483648.0 && moved < 2147483648.0)) return 0;  // NaN and far out of range
    switch (static_cast<int32_t>(moved)) {
    case 90: case -270: return 1;
    case 270: case -90: return 2;
    case 180: case -180: return 3;
    default: return 0;
    }
}
