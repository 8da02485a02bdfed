// What capability values set through scanctl's DS_Entry do to the scan
// settings, with the real support library and the simulated scanner: the
// resolutions of both axes, the carrier-sheet switch, the frame reset, the
// endorser counter step and the model gates of the device-side values.
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/caps/CapabilityApply.h"
#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/core/ScannerObjectCalls.h"
#include "vazazu/scanctl/params/CarrierSheet.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/ModelTable.h"
#include "vazazu/scanctl/params/PaperSizes.h"
#include "vazazu/scanctl/settings/ModuleSettings.h"
#include "vazazu/scanctl/settings/SettingsKeyTable.h"
#include "vazazu/scanctl/tests/ScanctlSession.h"

#include "source/core/CustomVocabulary.h"

#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/devices/DeviceList.h"

#include "simscanner/SimScanner.h"

#include "platform/base/GlobalMemory.h"
#include "platform/base/Paths.h"
#include "platform/module/Module.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace scanctltest;

// A ONEVALUE container of a frame: the item type, then the frame.
#pragma pack(push, 2)
struct OneFrame {
    TW_UINT16 ItemType;
    TW_FRAME Item;
};
#pragma pack(pop)

class CapabilityEffects : public ScanctlSession {
protected:
    void SetUp() override {
        ASSERT_TRUE(OpenSession(83, &CapabilityEffects::Notice));
        savedModel_ = CurrentModelRecord;
    }
    void TearDown() override {
        CurrentModelRecord = savedModel_;
        CloseSession();
    }
    static TW_UINT16 Notice(pTW_IDENTITY, pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16, TW_MEMREF) {
        return TWRC_SUCCESS;
    }

    TW_UINT16 Set(TW_UINT16 id, TW_UINT16 type, TW_UINT32 item) { return SetOneValue(id, type, item); }
    TW_UINT16 SetFix(TW_UINT16 id, int whole) {
        const TW_FIX32 f{static_cast<TW_INT16>(whole), 0};
        TW_UINT32 item = 0;
        std::memcpy(&item, &f, sizeof item);
        return Set(id, TWTY_FIX32, item);
    }
    // The current value of a FIX32 capability, whole part.
    int CurrentFix(TW_UINT16 id) {
        TW_CAPABILITY cap{id, TWON_DONTCARE16, nullptr};
        if (Call(DG_CONTROL, DAT_CAPABILITY, MSG_GETCURRENT, &cap) != TWRC_SUCCESS || cap.hContainer == nullptr)
            return -1;
        TW_ONEVALUE one;
        std::memcpy(&one, plat::GlobalLock(cap.hContainer), sizeof one);
        plat::GlobalUnlock(cap.hContainer);
        plat::GlobalFree(cap.hContainer);
        TW_FIX32 f;
        std::memcpy(&f, &one.Item, sizeof f);
        return f.Whole;
    }

    ScannerTableEntry savedModel_{};
};

// An application's X and Y resolutions reach the records as it set them on
// a model that keeps the axes apart, and the image information tells both;
// a model that ties Y to X takes the last value for both, as its library
// answers for Y.
TEST_F(CapabilityEffects, XAndYResolutionsReachTheRecords) {
    struct Case {
        WORD resolutionFlags;
        int x, y;         // set in this order
        int wantX, wantY; // in the records and in DAT_IMAGEINFO
    } const cases[] = {{0, 300, 600, 300, 600}, {0, 200, 150, 200, 150}, {1, 300, 600, 600, 600}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.resolutionFlags) + " " + std::to_string(c.x) + "x" + std::to_string(c.y));
        CurrentModelRecord.ModelType = c.resolutionFlags;
        ASSERT_EQ(SetFix(ICAP_XRESOLUTION, c.x), TWRC_SUCCESS) << Condition();
        ASSERT_EQ(SetFix(ICAP_YRESOLUTION, c.y), TWRC_SUCCESS) << Condition();
        EXPECT_EQ(+WorkingParam.XResolution, c.wantX);
        EXPECT_EQ(+WorkingParam.YResolution, c.wantY);
        EXPECT_EQ(+FrontSideStore.param.YResolution, c.wantY);
        EXPECT_EQ(+BackSideStore.param.YResolution, c.wantY);
        EXPECT_EQ(CurrentFix(ICAP_YRESOLUTION), c.wantY);
        TW_USERINTERFACE ui{0, 0, nullptr};
        ASSERT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS) << Condition();
        TW_IMAGEINFO info{};
        EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS) << Condition();
        const TW_FIX32 x = info.XResolution, y = info.YResolution;
        EXPECT_EQ(x.Whole, c.wantX);
        EXPECT_EQ(y.Whole, c.wantY);
        TW_USERINTERFACE off{};
        Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &off);
    }
}

// Black and white on a duplex scan whose sides have their own settings: the
// back side, which binarises a grey read, stays grey and keeps its
// composition, while the working record and the front side (its copy) take
// the bit-depth reduction (halftone here). With one setting for both sides
// the back side follows the working record.
TEST_F(CapabilityEffects, BlackAndWhiteReducesEachSideByItsOwnSettings) {
    ASSERT_NE(model::DuplexUnit(), 0u);
    struct Case {
        WORD ownSettingsPerSide;
        WORD backComposition;  // after ICAP_PIXELTYPE black and white
        WORD backBinarises;  // ExecMondrelS
    } const cases[] = {{1, 2, 1}, {0, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ownSettingsPerSide);
        ASSERT_EQ(Set(ICAP_BITDEPTHREDUCTION, TWTY_UINT16, TWBR_HALFTONE), TWRC_SUCCESS) << Condition();
        WorkingParam.PaperSupply = 0;
        WorkingParam.DoubleSide = 1;
        WorkingParam.SetSameDuplex = c.ownSettingsPerSide;
        WorkingParamEx.AutoMode = FrontSideStore.ex.AutoMode = 0;
        // The back side binarises its grey read by the automatic mode.
        BackSideStore.ex.AutoMode = 2;
        ASSERT_EQ(Set(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_BW), TWRC_SUCCESS) << Condition();
        EXPECT_EQ(+BackSideStore.param.ImageComposition, c.backComposition);
        EXPECT_EQ(+BackSideStore.param.ExecMondrelS, c.backBinarises);
        EXPECT_EQ(+WorkingParam.ImageComposition, 1) << "the working record is not halftoned";
        EXPECT_EQ(+FrontSideStore.param.ImageComposition, 1);
    }
}

// ICAP_EXT_CARRIERSHEET switches the carrier-sheet mode of every record:
// a size of the double-page spread gives mode 1, a clipping size mode 3,
// and 0 leaves the carrier sheet for plain feeder scanning.
TEST_F(CapabilityEffects, CarrierSheetValueSwitchesTheMode) {
    WorkingParam.PaperSupply = 0;
    WorkingParam.DoubleSide = 0;
    struct Case {
        TW_UINT16 value;
        WORD combineMode;
        bool mode1;
        int mode3;
    } const cases[] = {{1, 1, true, 0}, {0, 0, false, 0}, {0x1001, 3, false, 1}, {0, 0, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        ASSERT_EQ(Set(ICAP_EXT_CARRIERSHEET, TWTY_UINT16, c.value), TWRC_SUCCESS) << Condition();
        EXPECT_EQ(+WorkingParam.CombineMode, c.combineMode);
        EXPECT_EQ(+FrontSideStore.param.CombineMode, c.combineMode);
        EXPECT_EQ(+BackSideStore.param.CombineMode, c.combineMode);
        EXPECT_EQ(IsCarrierSheetMode1(WorkingParam), c.mode1);
        EXPECT_EQ(GetCarrierSheetMode3State(), c.mode3);
        EXPECT_EQ(CapabilityValues().CarrierSheet, c.value);
    }
}

// MSG_RESET of a frame the application set gives back the default
// supported size: A4 in every record, the whole sheet as the region.
TEST_F(CapabilityEffects, FrameResetGivesBackTheDefaultSize) {
    ASSERT_EQ(Set(ICAP_SUPPORTEDSIZES, TWTY_UINT16, TWSS_USLETTER), TWRC_SUCCESS) << Condition();
    ASSERT_EQ(+WorkingParam.PaperSize, 19);
    TW_FRAME frame{};
    frame.Right.Whole = 4;
    frame.Bottom.Whole = 5;
    TW_CAPABILITY set{ICAP_FRAMES, TWON_ONEVALUE, plat::GlobalAlloc(plat::GHND, sizeof(OneFrame))};
    auto* one = static_cast<OneFrame*>(plat::GlobalLock(set.hContainer));
    one->ItemType = TWTY_FRAME;
    one->Item = frame;
    plat::GlobalUnlock(set.hContainer);
    ASSERT_EQ(Call(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &set), TWRC_SUCCESS) << Condition();
    plat::GlobalFree(set.hContainer);
    ASSERT_EQ(DWORD{WorkingParam.RegionWidth}, 48000u);
    TW_CAPABILITY cap{ICAP_FRAMES, TWON_DONTCARE16, nullptr};
    ASSERT_EQ(Call(DG_CONTROL, DAT_CAPABILITY, MSG_RESET, &cap), TWRC_SUCCESS) << Condition();
    if (cap.hContainer) plat::GlobalFree(cap.hContainer);
    EXPECT_EQ(+WorkingParam.PaperSize, 3);
    EXPECT_EQ(+FrontSideStore.param.PaperSize, 3);
    const PaperSizeEntry* a4 = FindPaperSizeEntry(3);
    ASSERT_NE(a4, nullptr);
    EXPECT_EQ(DWORD{WorkingParam.RegionWidth}, DWORD{a4->Width});
    EXPECT_EQ(DWORD{WorkingParam.RegionLength}, DWORD{a4->Length});
}

// The endorser counter step: bit 15 counts down; the step and the mode go
// into the settings and into both copies of the imprinter settings record.
TEST_F(CapabilityEffects, CounterStepReachesTheEndorserCopies) {
    struct Case {
        TW_UINT16 value;
        WORD step, mode;
    } const cases[] = {{2, 2, 0}, {0xFFFF, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        ASSERT_EQ(Set(ICAP_EXT_ENDORSERCOUNTERSTEP, TWTY_UINT16, c.value), TWRC_SUCCESS) << Condition();
        EXPECT_EQ(+ImprinterSettings().CounterStep, c.step);
        EXPECT_EQ(+ImprinterSettings().CounterMode, c.mode);
        for (int i = 1; i < kEndorserSettingCopies; ++i) {
            EXPECT_EQ(+EndorserSettings()[i].CounterStep, c.step) << i;
            EXPECT_EQ(+EndorserSettings()[i].CounterMode, c.mode) << i;
        }
    }
}

// The panel lock (0x8118) reaches the device or the set fails: the
// simulated model has no panel lock, its device refuses the value, and a
// row that offers the capability stores nothing.
TEST_F(CapabilityEffects, PanelDisableNeverSucceedsWithoutTheDevice) {
    EXPECT_EQ(PanelDisableOnDevice(5), 0);
    static const DWORD kFunctions[] = {1, 0x8000003D};
    CurrentModelRecord.ExtendedFunctions = kFunctions;
    WorkingParamEx.PanelDisable = 0;
    EXPECT_EQ(Set(0x8118, TWTY_UINT32, 5), TWRC_FAILURE);
    EXPECT_NE(Condition(), TWCC_SUCCESS);
    EXPECT_EQ(DWORD{WorkingParamEx.PanelDisable}, 0u);
}

// The skew check and the multifeed length reach the records only on models
// that have them.
TEST_F(CapabilityEffects, SkewCheckAndMultifeedLengthFollowTheModel) {
    for (const bool offered : {false, true}) {
        SCOPED_TRACE(offered);
        CurrentModelRecord.SkewCheckSupport = offered ? 1 : 0;
        WorkingParam.CheckOverSkew = 0;
        const TW_UINT16 rc = Set(CAP_EXT_ABNORMALSKEWCHECK_ENABLED, TWTY_UINT16, 1);
        if (rc == TWRC_SUCCESS) { EXPECT_EQ(+WorkingParam.CheckOverSkew, offered ? 1 : 0); }
    }
    // The length needs the extended function 0x80000033.
    static const DWORD kWithout[] = {1, 0x80000002};
    static const DWORD kWith[] = {2, 0x80000002, 0x80000033};
    CurrentModelRecord.ExtendedFunctions = kWithout;
    EXPECT_EQ(Set(ICAP_EXT_MULTIFEED_MODECHANGE_PAPERLENGTH, TWTY_UINT32, 100), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_CAPUNSUPPORTED);
    CurrentModelRecord.ExtendedFunctions = kWith;
    if (Set(ICAP_EXT_MULTIFEED_MODECHANGE_PAPERLENGTH, TWTY_UINT32, 100) == TWRC_SUCCESS) {
        EXPECT_EQ(DWORD{WorkingParam.MultifeedLength}, 100u);
        EXPECT_EQ(+WorkingParam.MultifeedLengthEnable, 1);
    }
}

// An over/under-crop size reaches every record limited to the model's
// largest size; a model that gives none takes it as it is.
TEST_F(CapabilityEffects, OverUnderCropSizeIsLimitedToTheModelsLargest) {
    struct Case {
        DWORD largest;
        TW_UINT32 set;
        WORD want;
    } const cases[] = {{4, 9, 4}, {4, 3, 3}, {0, 9, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.largest) + " " + std::to_string(c.set));
        // A model that offers the over/under crop; the library takes this
        // source's record.
        CurrentModelRecord.CapabilityWord2 |= 0x40000;
        CurrentModelRecord.Field422 = c.largest;
        ASSERT_EQ(supportlib::SC_InitializeScannerTable(DeviceHandle, 1, &CurrentModelRecord), 1);
        const TW_UINT16 rc = Set(ICAP_EXT_OVER_UNDER_CROPSIZE, TWTY_UINT16, c.set);
        ASSERT_TRUE(rc == TWRC_SUCCESS || rc == TWRC_CHECKSTATUS) << rc << " " << Condition();
        for (const ImageSlotParam* r : {&WorkingParam, &FrontSideStore.param, &BackSideStore.param,
                                        &MultiImageParam.Slot[0], &MultiImageParam.Slot[3]})
            EXPECT_EQ(r->OverUnderCropSize, c.want);
    }
}

// The multi-image setting as the library reads it back: 1 or 2 by the first
// slot's colour, plus 2 for colour detection and Multistream 2, plus 10 or
// 12 (by the stream order) for the second multi-image family.
TEST(MultiImageSettingValue, EveryFamily) {
    const ImageSlotParam savedWorking = WorkingParam;
    const ImageSlotParam savedSlot = MultiImageParam.Slot[0];
    struct Case {
        WORD multistream, detect, order, firstComposition, value;
    } const cases[] = {{0, 0, 0, 5, 0},  {1, 0, 0, 5, 1},  {1, 0, 0, 2, 2},  {0, 1, 0, 5, 3},
                       {2, 0, 0, 2, 4},  {3, 0, 0, 5, 11}, {3, 0, 1, 2, 14}};
    for (const Case& c : cases) {
        WorkingParam.Multistream = c.multistream;
        WorkingParam.ColorAutoDetect = c.detect;
        WorkingParam.MultiStreamOrder = c.order;
        MultiImageParam.Slot[0].ImageComposition = c.firstComposition;
        EXPECT_EQ(GetMultiImageSetting(), c.value) << c.multistream << " " << c.detect << " " << c.order;
    }
    WorkingParam = savedWorking;
    MultiImageParam.Slot[0] = savedSlot;
}

// A scanner whose panel can be locked: the model of the build that offers
// CAP_EXT_PANELDISABLE (row 19, vemorcap's 0x11), its vendor page keeping
// the panel lock's function.
class PanelLock : public ScanctlSession {
protected:
    static constexpr TW_UINT16 kPanelLockRow = 19;
    void SetUp() override {
        devices_ = plat::JoinPath(plat::StateFolder("simscanner"), "devices.ini");
        plat::CreateDirectories(plat::StateFolder("simscanner"));
        ASSERT_TRUE(plat::test::WriteFile(devices_, "[Devices]\nCount=1\n[Device0]\nModel=17\nFolder=panel0\n"
                                                    "InternalName=SimScanner-0000\nPages=3\nVendorPage=109=0x20\n"));
        WriteInternalName("SimScanner-0000", "SIMSCAN VM100");
        ASSERT_TRUE(OpenSession(84, &PanelLock::Notice, kPanelLockRow));
        ASSERT_EQ(CurrentModelRecord.ModelId, 0x11);
        savedModel_ = CurrentModelRecord;
        sim_ = plat::LoadLibraryA(plat::JoinPath(SCANCTL_BIN_DIR, "../../../platform/simscanner.so").c_str());
        ASSERT_NE(sim_, nullptr);
    }
    void TearDown() override {
        CurrentModelRecord = savedModel_;
        if (DeviceHandle) supportlib::SC_InitializeScannerTable(DeviceHandle, 1, &CurrentModelRecord);
        CloseSession();
        if (sim_) plat::FreeLibrary(sim_);
        std::remove(devices_.c_str());
    }
    static TW_UINT16 Notice(pTW_IDENTITY, pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16, TW_MEMREF) {
        return TWRC_SUCCESS;
    }
    // The parameter lengths of the SEND DIAGNOSTIC commands the device took
    // since the last call.
    std::vector<int> Diagnostics() {
        using LogFn = int (*)(int, SimScannerLoggedCommand*, uint32_t, uint32_t*, int);
        auto log = reinterpret_cast<LogFn>(plat::GetProcAddress(sim_, "SimScannerGetCommandLog"));
        std::vector<SimScannerLoggedCommand> commands(4096);
        uint32_t count = 0;
        if (!log || log(0, commands.data(), static_cast<uint32_t>(commands.size()), &count, 1) != 0) return {};
        std::vector<int> lengths;
        for (uint32_t i = 0; i < count; ++i)
            if (commands[i].cdb[0] == 0x1D) lengths.push_back((commands[i].cdb[3] << 8) | commands[i].cdb[4]);
        return lengths;
    }

    ScannerTableEntry savedModel_{};
    std::string devices_;
    plat::HMODULE sim_ = nullptr;
};

// CAP_EXT_PANELDISABLE reaches the operation panel or the set fails. The
// one build that lists it keeps no value for it, so its set fails with
// TWCC_CAPUNSUPPORTED and nothing reaches the device or the records, also
// where the model's table allows the lock; the scanner object's operation
// that a set would call sends the 19-byte SW PANEL DISABLE exactly when the
// table allows it.
TEST_F(PanelLock, TheValueReachesThePanelOrTheSetFails) {
    for (const bool allowed : {true, false}) {
        SCOPED_TRACE(allowed ? "the table allows the lock" : "the table does not allow it");
        CurrentModelRecord = savedModel_;
        if (allowed) CurrentModelRecord.MaintenanceFlags |= 0x2000;
        supportlib::SC_InitializeScannerTable(DeviceHandle, 1, &CurrentModelRecord);
        WorkingParamEx.PanelDisable = 0;
        Diagnostics();
        EXPECT_EQ(SetOneValue(0x8118, TWTY_UINT32, 5), TWRC_FAILURE);
        EXPECT_EQ(Condition(), TWCC_CAPUNSUPPORTED);
        EXPECT_TRUE(Diagnostics().empty());
        EXPECT_EQ(DWORD{WorkingParamEx.PanelDisable}, 0u);
        EXPECT_EQ(PanelDisableOnDevice(5), allowed ? 1 : 0);
        EXPECT_EQ(Diagnostics(), allowed ? std::vector<int>{19} : std::vector<int>{});
    }
}

}  // namespace
