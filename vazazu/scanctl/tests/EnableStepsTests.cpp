// What MSG_ENABLEDS and MSG_DISABLEDS do to the settings and the device
// through scanctl's DS_Entry, with the real support library and the
// simulated scanner: the automatic paper source, the settings-load report,
// the job preparation escapes, the border rule of memory transfers, the end
// of a separator job, the paper wait of the disable, the multi-image read
// preparation, the device's job-separation flag bit, a device opened afresh
// at the enable and the user's Enter or Escape while a transfer waits.
#include "vazazu/scanctl/binding/DeviceOpening.h"
#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/caps/CapStore.h"
#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/core/PendingParts.h"
#include "vazazu/scanctl/dialogs/ProgressWindows.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/OutputMode.h"
#include "vazazu/scanctl/scan/DeviceScanStart.h"
#include "vazazu/scanctl/settings/ModuleSettings.h"
#include "vazazu/scanctl/settings/SettingsLocations.h"
#include "vazazu/scanctl/tests/ScanctlSession.h"
#include "vazazu/scanctl/transfer/ReadAhead.h"
#include "vazazu/scanctl/transfer/TransferSession.h"

#include "simscanner/SimScanner.h"

#include "platform/base/GlobalMemory.h"
#include "platform/kernel/Wait.h"
#include "platform/ui/MessagePump.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using namespace scanctltest;

class EnableSteps : public ScanctlSession {
protected:
    void SetUp() override {
        ASSERT_EQ(SimControl("reset"), 0);
        ASSERT_EQ(SimControl("pages generated 3"), 0);
        ASSERT_TRUE(OpenSession(86, &EnableSteps::Notice));
        savedModel_ = CurrentModelRecord;
        saved_ = {WorkingParam, WorkingParamEx, FrontSideStore, BackSideStore, MultiImageParam,
                  ModuleSettings().AdfDocModeTmp, MultiImageScanFlag};
        sim_ = plat::LoadLibraryA(plat::JoinPath(SCANCTL_BIN_DIR, "../../../platform/simscanner.so").c_str());
        ASSERT_NE(sim_, nullptr);
        plat::ClearShownMessageBoxes();
    }
    void TearDown() override {
        // The settings as they were, so that the disable and the close keep
        // them.
        WorkingParam = saved_.working;
        WorkingParamEx = saved_.workingEx;
        FrontSideStore = saved_.front;
        BackSideStore = saved_.back;
        MultiImageParam = saved_.multiImage;
        ModuleSettings().AdfDocModeTmp = saved_.docMode;
        MultiImageScanFlag = saved_.scanFlag;
        CurrentModelRecord = savedModel_;
        Disable();
        DeviceSettingsStatus = 0;
        SeparatorDetected = 0;
        if (sim_) plat::FreeLibrary(sim_);
        CloseSession();
    }
    static TW_UINT16 Notice(pTW_IDENTITY, pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16, TW_MEMREF) {
        return TWRC_SUCCESS;
    }
    TW_UINT16 Enable(bool showUi) {
        TW_USERINTERFACE ui{static_cast<TW_BOOL>(showUi ? 1 : 0), 1, nullptr};
        return Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui);
    }
    TW_UINT16 Disable() {
        TW_USERINTERFACE off{};
        return Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &off);
    }
    TW_UINT16 SetMech(TW_UINT16 mech) { return SetOneValue(ICAP_XFERMECH, TWTY_UINT16, mech); }
    // The Scan button of the source's dialog.
    static void ClickScan() {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() != QStringLiteral("CSourceDlg")) continue;
            if (auto* scan = w->findChild<QPushButton*>(QStringLiteral("ctl236"))) scan->click();
        }
    }
    // The first strip of a page by memory transfer: a part of the page,
    // from its first row and as wide as the image information said.
    void FirstStrip() {
        TW_IMAGEINFO info{};
        ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS) << Condition();
        std::vector<BYTE> strip(64 * 1024);
        TW_IMAGEMEMXFER x{};
        x.Memory = TW_MEMORY{TWMF_APPOWNS | TWMF_POINTER, static_cast<TW_UINT32>(strip.size()), strip.data()};
        ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &x), TWRC_SUCCESS) << Condition();
        const TW_UINT32 yOffset = x.YOffset, columns = x.Columns;
        EXPECT_EQ(yOffset, 0u);
        EXPECT_EQ(columns, TW_UINT32(info.ImageWidth));
    }
    // A mode page as the device keeps it (MODE SENSE): the parameters from byte 6.
    std::vector<uint8_t> ModePage(uint8_t page) {
        using ExecuteFn = int (*)(int, const uint8_t*, uint32_t, int, void*, uint32_t, uint32_t*, uint8_t*, uint32_t,
                                  uint8_t*);
        auto execute = reinterpret_cast<ExecuteFn>(plat::GetProcAddress(sim_, "SimScannerExecute"));
        std::vector<uint8_t> answer(24, 0);
        const uint8_t cdb[6] = {0x1A, 0x08, page, 0, 24, 0};
        uint32_t moved = 0;
        uint8_t sense[18] = {}, status = 0xFF;
        if (execute == nullptr || execute(0, cdb, 6, 1, answer.data(), 24, &moved, sense, sizeof sense, &status) != 0 ||
            status != 0)
            return {};
        return answer;
    }
    // A byte of the device's setting memory (0 working EEPROM, 1 committed
    // EEPROM, 2 second memory); -1 when it cannot be read.
    int MemoryByte(int which, uint32_t at) {
        auto get = reinterpret_cast<int (*)(int, int, uint32_t, uint8_t*, uint32_t)>(
            plat::GetProcAddress(sim_, "SimScannerGetMemory"));
        uint8_t value = 0;
        if (get == nullptr || get(0, which, at, &value, 1) != 0) return -1;
        return value;
    }
    // The commands the device took since the last call.
    std::vector<SimScannerLoggedCommand> TakeLog() {
        using LogFn = int (*)(int, SimScannerLoggedCommand*, uint32_t, uint32_t*, int);
        auto log = reinterpret_cast<LogFn>(plat::GetProcAddress(sim_, "SimScannerGetCommandLog"));
        std::vector<SimScannerLoggedCommand> out(4096);
        uint32_t count = 0;
        if (!log || log(0, out.data(), static_cast<uint32_t>(out.size()), &count, 1) != 0) return {};
        out.resize(count);
        return out;
    }
    // The last SCANNER CONTROL the device took: opcode, function, value.
    std::vector<uint8_t> LastControl() {
        auto get = reinterpret_cast<int (*)(int, uint8_t*)>(plat::GetProcAddress(sim_, "SimScannerGetLastControl"));
        uint8_t out[4] = {};
        if (get == nullptr || get(0, out) != 0) return {};
        return {out[0], static_cast<uint8_t>(out[1] & 0x0F), out[2]};
    }

    ScannerTableEntry savedModel_{};
    struct Saved {
        ImageSlotParam working;
        ImageSlotParamEx workingEx;
        ImageSlotPair front, back;
        MIScanParam multiImage;
        WORD docMode, scanFlag;
    } saved_{};
    plat::HMODULE sim_ = nullptr;
};

// With the panel's automatic medium sensing and the feeder paper check on,
// the enable chooses the flatbed when the hopper is empty and otherwise the
// feeder with the sides of the document mode, in the working record and
// both side stores; the sheet counts start afresh.
TEST_F(EnableSteps, AutomaticPaperSourceFollowsTheHopper) {
    struct Case {
        const char* name;
        bool panel, empty;
        WORD docMode;
        WORD paperSupply, doubleSide, backSide, modeAfter;
    } const cases[] = {
        {"empty hopper: flatbed", true, true, 4, 1, 0, 0, 4},
        {"paper, mode 4: duplex", true, false, 4, 0, 1, 0, 1},
        {"paper, mode 1: duplex", true, false, 1, 0, 1, 0, 1},
        {"paper, mode 5: back only", true, false, 5, 0, 0, 1, 5},
        {"paper, mode 2: front only", true, false, 2, 0, 0, 0, 0},
        {"panel sensing off: unchanged", false, true, 5, 0, 1, 0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CurrentModelRecord.SourceFlags |= 0x1 | 0x2;  // flatbed and feeder
        ASSERT_EQ(SimControl(c.empty ? "empty" : "pages generated 3"), 0);
        for (ImageSlotParam* r : {&WorkingParam, &FrontSideStore.param, &BackSideStore.param}) {
            r->PaperSupply = c.panel && c.paperSupply == 0 ? 1 : 0;
            r->DoubleSide = c.panel ? 0 : 1;
            r->BackSide = 0;
            r->LongPage = c.panel ? 1 : 0;
        }
        WorkingParamEx.ScannerPanel = c.panel ? 1 : 0;
        WorkingParamEx.ADFPaperCheck = 1;
        ModuleSettings().AdfDocModeTmp = c.docMode;
        FirstPageDone = 1;
        ScanStart().PageStarted = 1;
        ASSERT_EQ(Enable(false), TWRC_SUCCESS) << Condition();
        EXPECT_EQ(ModuleSettings().AdfDocModeTmp, c.modeAfter);
        for (const ImageSlotParam* r : {&WorkingParam, &FrontSideStore.param, &BackSideStore.param}) {
            EXPECT_EQ(r->PaperSupply, c.paperSupply);
            EXPECT_EQ(r->DoubleSide, c.doubleSide);
            EXPECT_EQ(r->BackSide, c.backSide);
            EXPECT_EQ(r->LongPage, 0);
        }
        EXPECT_EQ(FirstPageDone, 0);
        EXPECT_EQ(ScanStart().FirstPageFlag, 1);
        EXPECT_EQ(ScanStart().PageStarted, 0);
        ASSERT_EQ(Disable(), TWRC_SUCCESS);
    }
}

// A settings load that left a status: the enable still succeeds, shows the
// device error and leaves TWCC_BADDEST; without one it leaves success.
TEST_F(EnableSteps, SettingsLoadStatusIsReportedAndTheEnableGoesOn) {
    for (const WORD status : {WORD{0}, WORD{5}}) {
        SCOPED_TRACE(status);
        plat::ClearShownMessageBoxes();
        WorkingParam.OutErrorMsg = 1;
        DeviceSettingsStatus = status;
        ASSERT_EQ(Enable(false), TWRC_SUCCESS);
        EXPECT_EQ(Condition(), status != 0 ? TWCC_BADDEST : TWCC_SUCCESS);
        EXPECT_EQ(plat::ShownMessageBoxes().empty(), status == 0);
        ASSERT_EQ(Disable(), TWRC_SUCCESS);
    }
}

// The device's job preparation on the models that have one: escape 0x3005
// sets mode page 0x2F, escape 0x130C mode page 0x29.
TEST_F(EnableSteps, JobPreparationEscapesReachTheDevice) {
    static DWORD prepares[] = {1, 0x80000036};
    struct Case {
        const char* name;
        DWORD flags256;
        const DWORD* functions;
        uint8_t page2F, page29;
    } const cases[] = {
        {"neither", 0, nullptr, 0, 0},
        {"0x3005", 0x1000, nullptr, 1, 0},
        {"0x130C", 0, prepares, 0, 1},
        {"both", 0x1000, prepares, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(SimControl("reset"), 0);
        ASSERT_EQ(SimControl("pages generated 3"), 0);
        CurrentModelRecord.ExtraFeatureFlags = (savedModel_.ExtraFeatureFlags & ~0x1000u) | c.flags256;
        CurrentModelRecord.ExtendedFunctions = c.functions;
        ASSERT_EQ(Enable(false), TWRC_SUCCESS) << Condition();
        const std::vector<uint8_t> p2F = ModePage(0x2F), p29 = ModePage(0x29);
        ASSERT_EQ(p2F.size(), 24u);
        ASSERT_EQ(p29.size(), 24u);
        EXPECT_EQ(p2F[6], c.page2F);
        EXPECT_EQ(p29[6], c.page29);
        ASSERT_EQ(Disable(), TWRC_SUCCESS);
        CurrentModelRecord.ExtendedFunctions = savedModel_.ExtendedFunctions;
    }
}

// With the source's dialog, a memory transfer with border detection of the
// flatbed's overscan kind switches the border detection off; a native
// transfer keeps it.
TEST_F(EnableSteps, MemoryTransferDropsBorderDetection) {
    for (const TW_UINT16 mech : {TW_UINT16{TWSX_MEMORY}, TW_UINT16{TWSX_NATIVE}}) {
        SCOPED_TRACE(mech);
        ASSERT_EQ(SetMech(mech), TWRC_SUCCESS) << Condition();
        CurrentModelRecord.SourceFlags |= 0x1;  // a flatbed
        CurrentModelRecord.AutoDetectMask |= 0x1;
        for (ImageSlotParam* r : {&WorkingParam, &FrontSideStore.param, &BackSideStore.param}) {
            r->PaperSupply = 1;
            r->BorderDetection = 3;
        }
        ASSERT_EQ(Enable(true), TWRC_SUCCESS) << Condition();
        for (const ImageSlotParam* r : {&WorkingParam, &FrontSideStore.param, &BackSideStore.param})
            EXPECT_EQ(r->BorderDetection, mech == TWSX_MEMORY ? 0 : 3);
        ASSERT_EQ(Disable(), TWRC_SUCCESS);
    }
}

// A job that a separator sheet ended is ended on the device at the disable
// on models that take the scanner control; otherwise no control is sent.
TEST_F(EnableSteps, DisableEndsASeparatorJobOnTheDevice) {
    // A separator ends the job unless its job control goes on after it.
    struct Case {
        bool separator;
        WORD jobControl;
        bool ended;
    } const cases[] = {{false, TWJC_JSIS, false}, {true, TWJC_JSIS, true},  {true, TWJC_JSXS, true},
                       {true, TWJC_JSIC, false},  {true, TWJC_JSXC, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.separator) + " " + std::to_string(c.jobControl));
        ASSERT_EQ(SimControl("reset"), 0);
        ASSERT_EQ(SimControl("pages generated 3"), 0);
        CurrentModelRecord.ControlFlags |= 0x80;
        ASSERT_EQ(Enable(false), TWRC_SUCCESS) << Condition();
        SeparatorDetected = c.separator ? 1 : 0;
        WorkingParam.JobSeparation = c.jobControl;
        ASSERT_EQ(Disable(), TWRC_SUCCESS);
        const std::vector<uint8_t> control = LastControl();
        ASSERT_EQ(control.size(), 3u);
        if (c.ended) {
            EXPECT_EQ(control[1], 1);
            EXPECT_EQ(control[2], 4);
        } else {
            EXPECT_EQ(control[0], 0);
        }
        SeparatorDetected = 0;
        WorkingParam.JobSeparation = saved_.working.JobSeparation;
    }
}

// The disable runs the read path's paper wait once: with the paper-jam
// check on, a jam the device finds in its paper path is reported (answered
// Cancel here) and the source is disabled all the same.
TEST_F(EnableSteps, DisableLooksAtThePaperPathOnce) {
    for (const int jams : {0, 1}) {
        SCOPED_TRACE(jams);
        ASSERT_EQ(Enable(false), TWRC_SUCCESS) << Condition();
        WorkingParam.CheckPaperJam = FrontSideStore.param.CheckPaperJam = 1;
        ASSERT_EQ(SimControl("unloadjam " + std::to_string(jams)), 0);
        plat::ClearShownMessageBoxes();
        plat::PushHeadlessMessageBoxAnswer(plat::IDCANCEL);
        EXPECT_EQ(Disable(), TWRC_SUCCESS);
        EXPECT_EQ(DsState, 4);
        EXPECT_EQ(plat::ShownMessageBoxes().size(), size_t(jams));
        WorkingParam.CheckPaperJam = FrontSideStore.param.CheckPaperJam = 0;
        ASSERT_EQ(SimControl("unloadjam 0"), 0);
    }
}

// The multi-image read preparation of the first triplet after an enable
// without the dialog: a multi-image output in a carrier-sheet mode scans
// each image by itself; outside it the images share the sheet's read.
TEST_F(EnableSteps, MultiImageReadPreparedByTheFirstTriplet) {
    for (const bool carrier : {false, true}) {
        SCOPED_TRACE(carrier);
        CurrentModelRecord.CapabilityWord1 |= 0x2000000;  // multi-image output by Multistream 1
        CurrentModelRecord.CapabilityWord3 |= 0x8000;     // carrier-sheet mode 1
        CurrentModelRecord.DuplexCapable = 1;
        CurrentModelRecord.SourceFlags |= 0x2;
        for (ImageSlotParam* r : {&WorkingParam, &FrontSideStore.param, &BackSideStore.param}) {
            r->Multistream = 1;
            r->PaperSupply = 0;
            r->CombineMode = carrier ? 1 : 0;
        }
        MultiImageScanFlag = carrier ? 0 : 1;
        ASSERT_NE(GetImageOutputMode() & 0x3FFF, 0);
        ASSERT_EQ(Enable(false), TWRC_SUCCESS) << Condition();
        TW_IMAGELAYOUT layout{};
        ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, &layout), TWRC_SUCCESS) << Condition();
        EXPECT_EQ(MultiImageScanFlag, carrier ? 1 : 0);
        ASSERT_EQ(Disable(), TWRC_SUCCESS);
    }
}

// Colour detection in RAM cache mode starts its read-ahead at the enable
// without the dialog; plain output waits for the first transfer. The
// disable stops it.
TEST_F(EnableSteps, ColourDetectionStartsTheReadAheadAtTheEnable) {
    static DWORD detection[] = {1, 0x80000001};
    CurrentModelRecord.ExtendedFunctions = detection;
    for (const WORD detect : {WORD{0}, WORD{1}}) {
        SCOPED_TRACE(detect);
        for (ImageSlotParam* r : {&WorkingParam, &FrontSideStore.param, &BackSideStore.param}) {
            r->PaperSupply = 0;
            r->DoubleSide = 0;
            r->ColorAutoDetect = detect;
            r->ReadAhead = 2;
        }
        ASSERT_EQ(Enable(false), TWRC_SUCCESS) << Condition();
        EXPECT_EQ(ReadCache != nullptr, detect != 0);
        ASSERT_EQ(Disable(), TWRC_SUCCESS);
        EXPECT_EQ(ReadCache, nullptr);
    }
    CurrentModelRecord.ExtendedFunctions = savedModel_.ExtendedFunctions;
}

// The disable stops the read-ahead also when the records no longer give the
// RAM-cache read (here the flatbed chosen meanwhile): the next enable's
// read-ahead then starts afresh. The records change once the reading thread
// was told to stop and has ended (it reads them while it runs): the
// read-ahead object is still there for the disable to delete.
TEST_F(EnableSteps, DisableStopsTheReadAheadWhateverTheReadPathIsNow) {
    static DWORD detection[] = {1, 0x80000001};
    CurrentModelRecord.ExtendedFunctions = detection;
    auto feeder = [](WORD paperSupply) {
        for (ImageSlotParam* r : {&WorkingParam, &FrontSideStore.param, &BackSideStore.param}) {
            r->PaperSupply = paperSupply;
            r->DoubleSide = 0;
            r->ColorAutoDetect = 1;
            r->ReadAhead = 2;
        }
    };
    for (int batch = 0; batch < 2; ++batch) {
        SCOPED_TRACE(batch);
        feeder(0);
        ASSERT_EQ(Enable(false), TWRC_SUCCESS) << Condition();
        ASSERT_NE(ReadCache, nullptr);
        SetReadEvents();
        ASSERT_EQ(plat::WaitForSingleObject(ReadCache->Thread, 20000), plat::WAIT_OBJECT_0);
        ASSERT_NE(ReadCache, nullptr);
        feeder(1);
        ASSERT_EQ(Disable(), TWRC_SUCCESS);
        EXPECT_EQ(ReadCache, nullptr);
    }
    CurrentModelRecord.ExtendedFunctions = savedModel_.ExtendedFunctions;
}

// With colour detection the frame of a page's extended information waits
// for the read-ahead to end (the slot it stopped at decides the frame): the
// answer comes once the reading thread has ended, and a second question
// does not wait again.
TEST_F(EnableSteps, ColourDetectionFrameWaitsForTheEndedRead) {
    static DWORD detection[] = {1, 0x80000001};
    CurrentModelRecord.ExtendedFunctions = detection;
    for (ImageSlotParam* r : {&WorkingParam, &FrontSideStore.param, &BackSideStore.param}) {
        r->PaperSupply = 0;
        r->DoubleSide = 0;
        r->ColorAutoDetect = 1;
        r->ReadAhead = 2;
    }
    ASSERT_EQ(Enable(false), TWRC_SUCCESS) << Condition();
    ASSERT_NE(ReadCache, nullptr);
    for (int ask = 0; ask < 2; ++ask) {
        SCOPED_TRACE(ask);
        TW_UINT32 block[3 + 3] = {};  // NumInfos then one TW_INFO
        auto* ext = reinterpret_cast<TW_EXTIMAGEINFO*>(block);
        ext->NumInfos = 1;
        ext->Info[0].InfoID = TWEI_FRAME;
        ASSERT_EQ(Call(DG_IMAGE, DAT_EXTIMAGEINFO, MSG_GET, ext), TWRC_SUCCESS) << Condition();
        EXPECT_EQ(ext->Info[0].ReturnCode, TWRC_SUCCESS);
        if (ext->Info[0].Item != 0) plat::GlobalFree(reinterpret_cast<plat::HGLOBAL>(ext->Info[0].Item));
        ASSERT_NE(ReadCache, nullptr);
        EXPECT_EQ(ReadCache->EndEvent, nullptr);
        ASSERT_NE(ReadCache->Thread, nullptr);
        EXPECT_EQ(plat::WaitForSingleObject(ReadCache->Thread, 0), plat::WAIT_OBJECT_0);
    }
    ASSERT_EQ(Disable(), TWRC_SUCCESS);
    CurrentModelRecord.ExtendedFunctions = savedModel_.ExtendedFunctions;
}

// Enabled with the source's dialog, a memory transfer shows the progress
// window before it starts the page; the disable takes it down. (The page
// itself is not checked here: a scan started from the dialog does not
// build the device's window yet.)
TEST_F(EnableSteps, MemoryTransferShowsTheProgressWindow) {
    ASSERT_EQ(SetMech(TWSX_MEMORY), TWRC_SUCCESS) << Condition();
    ASSERT_EQ(Enable(true), TWRC_SUCCESS) << Condition();
    ClickScan();
    ASSERT_EQ(g_ScanDialog, nullptr);
    std::vector<BYTE> strip(64 * 1024);
    TW_IMAGEMEMXFER x{};
    x.Memory = TW_MEMORY{TWMF_APPOWNS | TWMF_POINTER, static_cast<TW_UINT32>(strip.size()), strip.data()};
    Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &x);
    EXPECT_NE(g_ScanDialog, nullptr);
    TW_PENDINGXFERS p{};
    EXPECT_EQ(Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &p), TWRC_SUCCESS);
    ASSERT_EQ(Disable(), TWRC_SUCCESS);
    EXPECT_EQ(g_ScanDialog, nullptr);
}

// A disable in the middle of a memory transfer abandons the page: the next
// batch starts a page of its own from its first row.
TEST_F(EnableSteps, DisableInTheMiddleOfAPageAbandonsIt) {
    ASSERT_EQ(SetMech(TWSX_MEMORY), TWRC_SUCCESS) << Condition();
    for (int batch = 0; batch < 2; ++batch) {
        SCOPED_TRACE(batch);
        ASSERT_EQ(SimControl("pages generated 3"), 0);
        ASSERT_EQ(Enable(false), TWRC_SUCCESS) << Condition();
        ASSERT_NO_FATAL_FAILURE(FirstStrip());
        ASSERT_EQ(Disable(), TWRC_SUCCESS);
    }
}

// The device's job-separation flag bit in its setting memory, in each of
// the memory forms: a job with job separation on the feeder clears a set
// bit on the device for the job (the other bits kept, nothing committed)
// and the disable sets it again; a bit that was clear, a job without job
// separation and a model of family 12 leave the memory as it was.
TEST_F(EnableSteps, JobSeparationClearsTheDeviceFlagBitForTheJob) {
    struct Case {
        const char* name;
        DWORD maintenance;  // the model's memory form
        int memory;         // where the flag lives: 0 the EEPROM, 2 the second memory
        uint32_t at;
        uint8_t bit;
        bool setBefore;
        WORD job;
        WORD family;  // 0: the model's own
        bool clearedForTheJob;
    } const cases[] = {
        {"one-byte EEPROM", 0x10, 0, 18, 0x80, true, TWJC_JSIC, 0, true},
        {"wide EEPROM", 0x2000, 0, 210, 0x02, true, TWJC_JSXS, 0, true},
        {"second memory", 0x20, 2, 18, 0x80, true, TWJC_JSIC, 0, true},
        {"bit clear", 0x10, 0, 18, 0x80, false, TWJC_JSIC, 0, false},
        {"no job separation", 0x10, 0, 18, 0x80, true, TWJC_NONE, 0, false},
        {"family 12", 0x10, 0, 18, 0x80, true, TWJC_JSIC, 12, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A session of its own: the library reads the memory once per device.
        CurrentModelRecord = savedModel_;
        WorkingParam = saved_.working;
        CloseSession();
        ASSERT_EQ(SimControl("reset"), 0);
        ASSERT_EQ(SimControl("pages generated 3"), 0);
        const uint8_t before = static_cast<uint8_t>(0x41 | (c.setBefore ? c.bit : 0));
        ASSERT_EQ(SimControl(std::string(c.memory == 2 ? "h3t " : "eeprom ") + std::to_string(c.at) + " " +
                             std::to_string(before)),
                  0);
        const int committed = MemoryByte(1, c.at);
        ASSERT_TRUE(OpenSession(86, &EnableSteps::Notice));
        savedModel_ = CurrentModelRecord;
        CurrentModelRecord.MaintenanceFlags = c.maintenance;
        CurrentModelRecord.JobSeparationSupport = 1;
        if (c.family != 0) CurrentModelRecord.FamilyCode = c.family;
        // The library takes a copy of this source's model record.
        ASSERT_EQ(supportlib::SC_InitializeScannerTable(DeviceHandle, 1, &CurrentModelRecord), 1);
        WorkingParam.PaperSupply = 0;
        WorkingParam.JobSeparation = c.job;
        ASSERT_EQ(Enable(false), TWRC_SUCCESS) << Condition();
        const uint8_t during = c.clearedForTheJob ? static_cast<uint8_t>(before & ~c.bit) : before;
        EXPECT_EQ(MemoryByte(c.memory, c.at), during);
        if (c.memory == 0) { EXPECT_EQ(MemoryByte(1, c.at), committed); }
        ASSERT_EQ(Disable(), TWRC_SUCCESS);
        EXPECT_EQ(MemoryByte(c.memory, c.at), before);
        if (c.memory == 0) { EXPECT_EQ(MemoryByte(1, c.at), committed); }
    }
}

// Enter or Escape pressed in the source's own dialog while MSG_ENDXFER waits
// for the read-ahead's next page stops the batch: the read side is told to
// stop, the batch ends with the page being read at most, and MSG_ENDXFER
// answers 0. Without the dialog, or without a key, every sheet comes.
TEST_F(EnableSteps, EnterOrEscapeInTheSourceDialogStopsTheBatch) {
    struct Case {
        const char* name;
        int key;  // 0: none
        bool ui;
        bool stops;
    } const cases[] = {
        {"Escape without the dialog", Qt::Key_Escape, false, false},
        {"Escape", Qt::Key_Escape, true, true},
        {"Enter", Qt::Key_Return, true, true},
        {"no key", 0, true, false},
    };
    constexpr int kSheets = 2;
    auto native = [this]() {
        void* handle = nullptr;
        const TW_UINT16 rc = Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle);
        if (handle != nullptr) plat::GlobalFree(handle);
        return rc;
    };
    ASSERT_EQ(SetMech(TWSX_NATIVE), TWRC_SUCCESS) << Condition();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(SimControl("reset"), 0);
        ASSERT_EQ(SimControl("pages generated " + std::to_string(kSheets)), 0);
        // A slow scanner: the next page is still being read when the
        // application asks for it.
        ASSERT_EQ(SimControl("readdelay 20"), 0);
        for (ImageSlotParam* r : {&WorkingParam, &FrontSideStore.param, &BackSideStore.param}) {
            r->PaperSupply = 0;
            r->ReadAhead = 2;
        }
        ASSERT_EQ(Enable(c.ui), TWRC_SUCCESS) << Condition();
        if (c.ui) ClickScan();
        ASSERT_EQ(DsState, 6);
        ASSERT_EQ(GetCacheMode(), 2);
        while (plat::TakeStopKeyPress()) {
        }
        ASSERT_EQ(native(), TWRC_XFERDONE) << Condition();
        if (c.key != 0)
            QCoreApplication::postEvent(qApp, new QKeyEvent(QEvent::KeyPress, c.key, Qt::NoModifier));
        int pages = 1;
        for (;;) {
            TW_PENDINGXFERS p{};
            ASSERT_EQ(Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &p), TWRC_SUCCESS) << Condition();
            if (p.Count == 0) break;
            ASSERT_LT(pages, kSheets);
            ASSERT_EQ(native(), TWRC_XFERDONE) << Condition();
            ++pages;
        }
        EXPECT_EQ(DsState, 5);
        if (c.stops) {
            EXPECT_LT(pages, kSheets);
        } else {
            EXPECT_EQ(pages, kSheets);
        }
        ASSERT_EQ(Disable(), TWRC_SUCCESS);
    }
    ASSERT_EQ(SimControl("readdelay 0"), 0);
}

// Enter or Escape pressed while a native page is read from the device
// (no read-ahead) with the progress shown cancels the page: it is not
// handed out and the batch ends. With the progress off (no dialog and
// CAP_INDICATORS off) the key does not cancel and the page comes.
TEST_F(EnableSteps, EnterOrEscapeDuringANativeReadCancelsThePage) {
    struct Case {
        const char* name;
        int key;
        bool ui;  // the source's dialog, which shows the progress
        bool cancels;
    } const cases[] = {
        {"Escape", Qt::Key_Escape, true, true},
        {"Enter", Qt::Key_Return, true, true},
        // After the dialog's cases: the key goes to the application the
        // dialog made.
        {"Escape without the progress", Qt::Key_Escape, false, false},
    };
    ASSERT_EQ(SetMech(TWSX_NATIVE), TWRC_SUCCESS) << Condition();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(SimControl("reset"), 0);
        ASSERT_EQ(SimControl("pages generated 2"), 0);
        for (ImageSlotParam* r : {&WorkingParam, &FrontSideStore.param, &BackSideStore.param}) {
            r->PaperSupply = 0;
            r->ReadAhead = 0;
        }
        ASSERT_EQ(SetOneValue(CAP_INDICATORS, TWTY_BOOL, c.ui ? 1 : 0), TWRC_SUCCESS) << Condition();
        ASSERT_EQ(Enable(c.ui), TWRC_SUCCESS) << Condition();
        if (c.ui) ClickScan();
        ASSERT_EQ(DsState, 6);
        ASSERT_NE(GetCacheMode(), 2);
        while (plat::TakeStopKeyPress()) {
        }
        QCoreApplication::postEvent(qApp, new QKeyEvent(QEvent::KeyPress, c.key, Qt::NoModifier));
        void* handle = nullptr;
        const TW_UINT16 rc = Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle);
        if (handle != nullptr) plat::GlobalFree(handle);
        TW_PENDINGXFERS p{};
        ASSERT_EQ(Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &p), TWRC_SUCCESS) << Condition();
        if (c.cancels) {
            EXPECT_NE(rc, TWRC_XFERDONE);
            EXPECT_EQ(handle, nullptr);
            EXPECT_EQ(p.Count, 0);
            EXPECT_EQ(DsState, 5);
        } else {
            EXPECT_EQ(rc, TWRC_XFERDONE) << Condition();
            EXPECT_NE(p.Count, 0);
        }
        ASSERT_EQ(Disable(), TWRC_SUCCESS);
    }
    // A key the read did not take stays counted: no later test may meet it.
    plat::PumpWaitingMessages();
    while (plat::TakeStopKeyPress()) {
    }
    ASSERT_EQ(SetOneValue(CAP_INDICATORS, TWTY_BOOL, 1), TWRC_SUCCESS);
}

// Each Scan in the dialog starts a batch afresh: after a first batch has
// started and ended its sheets, the second Scan's transfer-ready notice
// sets the first-page flags again, clears the sheet counters and counts
// the images per sheet, so the second batch's first sheet is its first.
TEST_F(EnableSteps, EachScanInTheDialogStartsItsSheetsAfresh) {
    ASSERT_EQ(SetMech(TWSX_NATIVE), TWRC_SUCCESS) << Condition();
    for (ImageSlotParam* r : {&WorkingParam, &FrontSideStore.param, &BackSideStore.param}) {
        r->PaperSupply = 0;
        r->ReadAhead = 2;
    }
    ASSERT_EQ(Enable(true), TWRC_SUCCESS) << Condition();
    for (int batch = 0; batch < 2; ++batch) {
        SCOPED_TRACE(batch);
        ASSERT_EQ(SimControl("reset"), 0);
        ASSERT_EQ(SimControl("pages generated 1"), 0);
        ClickScan();
        ASSERT_EQ(DsState, 6);
        EXPECT_EQ(ScanStart().FirstPageFlag, 1);
        EXPECT_EQ(ScanStart().PageStarted, 0);
        EXPECT_EQ(FirstPageDone, 0);
        EXPECT_EQ(ImagesPerSheetCount, GetImagesPerSheet());
        void* handle = nullptr;
        ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle), TWRC_XFERDONE) << Condition();
        plat::GlobalFree(handle);
        // The sheet is started: its first page used the first-page flag.
        EXPECT_EQ(ScanStart().FirstPageFlag, 0);
        EXPECT_EQ(ScanStart().PageStarted, 1);
        TW_PENDINGXFERS p{};
        ASSERT_EQ(Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &p), TWRC_SUCCESS) << Condition();
        ASSERT_EQ(p.Count, 0);
        EXPECT_EQ(DsState, 5);
        EXPECT_EQ(FirstPageDone, 1);
    }
}

// The Scan button of a dialog shown in a fresh session scans the settings
// the dialog shows, and a second Scan after the user changed them scans the
// new ones: the device is sent the window of the dialog's resolution and
// image mode, and the page comes out as the image information said.
TEST_F(EnableSteps, TheDialogsScanReadsWhatTheDialogShows) {
    ASSERT_EQ(SetMech(TWSX_NATIVE), TWRC_SUCCESS) << Condition();
    ASSERT_EQ(Enable(true), TWRC_SUCCESS) << Condition();
    QWidget* dialog = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("CSourceDlg")) dialog = w;
    ASSERT_NE(dialog, nullptr);
    auto* resolution = dialog->findChild<QComboBox*>(QStringLiteral("ctl161"));
    auto* mode = dialog->findChild<QComboBox*>(QStringLiteral("ctl166"));
    ASSERT_TRUE(resolution && mode);
    const struct {
        WORD dpi, composition, bits;
    } scans[] = {{200, 2, 8}, {150, 0, 1}};
    for (const auto& c : scans) {
        SCOPED_TRACE(c.dpi);
        ASSERT_EQ(SimControl("pages generated 1"), 0);
        resolution->setCurrentIndex(resolution->findData(c.dpi));
        mode->setCurrentIndex(mode->findData(c.composition));
        ClickScan();
        ASSERT_EQ(DsState, 6);
        TW_IMAGEINFO info{};
        ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS) << Condition();
        EXPECT_EQ(info.XResolution.Whole, c.dpi);
        EXPECT_EQ(info.BitsPerPixel, c.bits);
        void* handle = nullptr;
        ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle), TWRC_XFERDONE) << Condition();
        EXPECT_TRUE(plat::ShownMessageBoxes().empty()) << plat::ShownMessageBoxes().front().text;
        int32_t width = 0, height = 0;
        uint16_t bitCount = 0;
        const auto* dib = static_cast<const uint8_t*>(plat::GlobalLock(handle));
        std::memcpy(&width, dib + 4, 4);
        std::memcpy(&height, dib + 8, 4);
        std::memcpy(&bitCount, dib + 14, 2);
        plat::GlobalUnlock(handle);
        plat::GlobalFree(handle);
        EXPECT_EQ(width, info.ImageWidth);
        EXPECT_EQ(std::abs(height), info.ImageLength);
        EXPECT_EQ(bitCount, c.bits);
        TW_PENDINGXFERS p{};
        ASSERT_EQ(Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &p), TWRC_SUCCESS) << Condition();
        ASSERT_EQ(p.Count, 0);
        ASSERT_EQ(DsState, 5);
    }
}

// On a model that may need a new session, a device that cannot say who it
// is at the enable is opened afresh, and the enable goes on with the new
// session; a device that answers keeps its session.
TEST_F(EnableSteps, DeviceThatCannotIdentifyItselfIsOpenedAfresh) {
    static const DWORD functions[] = {1, 0x80000038};
    CurrentModelRecord.ExtendedFunctions = functions;
    // The library takes a copy of this source's model record.
    ASSERT_EQ(supportlib::SC_InitializeScannerTable(DeviceHandle, 1, &CurrentModelRecord), 1);
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails);
        ASSERT_EQ(SimControl(fails ? "inquiryfail 1" : "inquiryfail 0"), 0);
        TakeLog();
        ASSERT_EQ(Enable(false), TWRC_SUCCESS) << Condition();
        std::vector<uint8_t> inquiries;  // the status of each identification asked
        std::string opcodes;
        for (const SimScannerLoggedCommand& c : TakeLog()) {
            opcodes += std::to_string(c.cdb[0]) + " ";
            if (c.cdb[0] == 0x12 && (c.cdb[1] & 0x01) == 0) inquiries.push_back(c.status);
        }
        ASSERT_FALSE(inquiries.empty()) << opcodes;
        EXPECT_EQ(inquiries.front() != 0, fails) << opcodes;
        // A new session identifies the device again, and then it answers.
        if (fails) {
            EXPECT_GE(inquiries.size(), 2u) << opcodes;
        } else {
            EXPECT_EQ(inquiries.size(), 1u) << opcodes;
        }
        EXPECT_EQ(inquiries.back(), 0) << opcodes;
        EXPECT_NE(DeviceHandle, nullptr);
        ASSERT_EQ(Disable(), TWRC_SUCCESS);
    }
}

}  // namespace
