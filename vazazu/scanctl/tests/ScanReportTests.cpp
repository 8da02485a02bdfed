// The scan windows (headless: created and updated, not shown) and the
// device-status report: every status of the table to its box text, the
// once-only memory, refinements and the hardware-error log.
#include "vazazu/scanctl/dialogs/MessageCodes.h"
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/caps/CapabilityApply.h"
#include "vazazu/scanctl/dialogs/ProgressWindows.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/scan/DeviceErrorReport.h"
#include "vazazu/scanctl/settings/SettingsKeyTable.h"

#include "platform/base/Paths.h"
#include "platform/base/Time.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Wait.h"
#include "vazazu/scanctl/core/DsModule.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

TEST(ScanProgress, PercentNeverFallsExceptToZero) {
    CNumProgress bar;
    struct Step {
        DWORD current, total, percent;
    } steps[] = {{0, 10, 0}, {4, 10, 50}, {3, 10, 50}, {10, 10, 100}, {11, 10, 100}, {0, 10, 0}, {5, 0, 0}};
    for (const Step& s : steps) {
        UpdateProgressPercent(s.current, s.total, bar);
        EXPECT_EQ(bar.Percent, s.percent) << s.current << "/" << s.total;
    }
    EXPECT_EQ(ProgressText(42), " 42%");
    EXPECT_EQ(ProgressFilledWidth(50, 200), 100);
    EXPECT_EQ(ProgressFilledWidth(100, 199), 199);
}

TEST(ScanProgress, WindowTextsPlacementAndCancel) {
    CapabilityValues().Indicators = 1;
    CScanDialog* d = CreateScanDialog(nullptr);
    d->SetStateText(1);
    EXPECT_EQ(d->ModeText, "Native");
    EXPECT_TRUE(d->IsShown());  // shown logically; no window appears headless
    double angle = 2.24;
    d->SetSkewInfo(&angle);
    EXPECT_EQ(d->InfoText, "Detect Skew 2.2 degree.\r\n");
    angle = 360.0;
    d->SetSkewInfo(&angle);
    EXPECT_EQ(d->InfoText, "N/A");
    d->SetTexts(4, 10);
    d->SetPageCount(3);
    EXPECT_EQ(d->CurrentPage, 3u);

    SourceOptions().EnableIndicatorPos = 3;
    SourceOptions().IndicatorOffset = 10;
    SetPlacementScreenSize(1024, 768);
    PositionScanDialog();  // the window is 300 x 150
    EXPECT_EQ(SourceOptions().IndicatorXPos, 714u);
    EXPECT_EQ(SourceOptions().IndicatorYPos, 608u);
    int x, y, w, h;
    d->GetRect(&x, &y, &w, &h);
    EXPECT_EQ(x, 714);
    SourceOptions().EnableIndicatorPos = 5;
    SourceOptions().IndicatorXPos = 900;
    PositionScanDialog();
    d->GetRect(&x, &y, &w, &h);
    EXPECT_EQ(x, 714);  // would leave the screen: stays

    CapabilityValues().Indicators = 0;
    d->OnCancel();
    EXPECT_EQ(d->Cancelled, 0u);
    CapabilityValues().Indicators = 1;
    d->OnCancel();
    EXPECT_EQ(d->Cancelled, 1u);
    CloseScanDialog();
    EXPECT_FALSE(d->IsShown());
    DestroyScanDialog();
    CapabilityValues().Indicators = 0;
    SourceOptions().EnableIndicatorPos = 0;
}

class DeviceErrorReport : public ::testing::Test {
protected:
    void SetUp() override {
        plat::SetMessageBoxHeadless(true);
        plat::ClearShownMessageBoxes();
        std::memset(&CurrentModelRecord, 0, sizeof CurrentModelRecord);
        FrontSideStore.param.OutErrorMsg = 1;
        ShowDeviceError(0xFFFF, nullptr, 0, 0, 1);
    }
    // The text of the last box, "" when none was asked since the last call.
    std::string LastBox() {
        auto boxes = plat::ShownMessageBoxes();
        plat::ClearShownMessageBoxes();
        return boxes.empty() ? "" : boxes.back().text;
    }
};

TEST_F(DeviceErrorReport, EveryStatusOfTheTableShowsItsText) {
    // Codes that return without a box, then the codes whose box shows the plain status text.
    for (WORD code : {0, 1, 2, 3, 5, 7, 8, 0x8004}) {
        EXPECT_EQ(ShowDeviceError(code, nullptr, 0, 0, 1), code);
        EXPECT_EQ(LastBox(), "");
    }
    const WORD plain[] = {12,  13,  16,  256, 257, 258, 259, 260, 261, 263, 264, 265, 266, 267, 268, 269, 270,
                          271, 272, 273, 274, 275, 276, 277, 278, 279, 280, 281, 288, 289, 290, 291, 292, 297,
                          298, 300, 304, 305, 309, 311, 312, 313, 314, 315, 316, 317, 342, 343};
    for (WORD code : plain) {
        SCOPED_TRACE(code);
        ShowDeviceError(0xFFFF, nullptr, 0, 0, 1);
        ShowDeviceError(code, nullptr, 0, 0, 1);
        const std::string text = LastBox();
        EXPECT_EQ(text, GetStatusText(code));
        EXPECT_EQ(text.find(" (Code: DS") != std::string::npos, FindMessageCode(0, GetStatusMessageId(code)) != 0);
    }
    EXPECT_EQ(GetStatusText(4367 - 4096), GetStatusText(271));
    EXPECT_EQ(GetStatusText(271), "Paper jammed in the ADF. (Code: DS32002)");
    EXPECT_EQ(GetStatusMessageId(309), 4363);
    EXPECT_EQ(GetStatusMessageId(999), 0xFFFF);
    ShowDeviceError(14, nullptr, 0, 0, 1);
    EXPECT_EQ(LastBox().rfind("The scanner has been turned off.", 0), 0u);
    ShowDeviceError(999, nullptr, 0, 0, 1);
    EXPECT_EQ(LastBox(), "An unexpected error code is returned from the scanner device. (Code: DS50005)");
}

TEST_F(DeviceErrorReport, OnceOnlyMemoryAndRepeatedCodes) {
    ShowDeviceError(265, nullptr, 0, 0, 1);
    EXPECT_NE(LastBox(), "");
    ShowDeviceError(265, nullptr, 0, 0, 1);
    EXPECT_EQ(LastBox(), "");
    ShowDeviceError(0xFFFF, nullptr, 0, 0, 1);
    ShowDeviceError(265, nullptr, 0, 0, 1);
    EXPECT_NE(LastBox(), "");

    // A jam twice: one box; the second call keeps the first answer.
    plat::PushHeadlessMessageBoxAnswer(plat::IDCANCEL);
    EXPECT_EQ(ShowDeviceError(271, nullptr, 0, 0, 1), 271);
    EXPECT_NE(LastBox(), "");
    EXPECT_EQ(ShowDeviceError(271, nullptr, 0, 0, 1), 271);
    EXPECT_EQ(LastBox(), "");
    EXPECT_EQ(ShowDeviceError(9, nullptr, 0, 0, 1), 271);  // the saved cancel code

    // A multifeed followed by 15 shows only the first box.
    ShowDeviceError(0xFFFF, nullptr, 0, 0, 1);
    FrontSideStore.param.DoubleFeed = 1;
    ShowDeviceError(10, nullptr, 0, 0, 1);
    EXPECT_NE(LastBox(), "");
    ShowDeviceError(15, nullptr, 0, 0, 1);
    EXPECT_EQ(LastBox(), "");
    FrontSideStore.param.DoubleFeed = 0;

    // Kind 1 shows nothing.
    ShowDeviceError(0xFFFF, nullptr, 0, 0, 1);
    ShowDeviceError(273, nullptr, 1, 0, 1);
    EXPECT_EQ(LastBox(), "");
    // Suppressed DS numbers are not shown.
    std::strcpy(SourceOptions().NotDisplayErrorNumbers, "41001;41003;");
    ShowDeviceError(0xFFFF, nullptr, 0, 0, 1);
    ShowDeviceError(265, nullptr, 0, 0, 1);
    EXPECT_EQ(LastBox(), "");
    SourceOptions().NotDisplayErrorNumbers[0] = '\0';
}

TEST_F(DeviceErrorReport, HardwareErrorRefinementAndLog) {
    EXPECT_EQ(RefineHardwareError296(2), 323);
    EXPECT_EQ(RefineHardwareError296(146), 326);
    EXPECT_EQ(RefineHardwareError296(178), 340);
    CurrentModelRecord.EndorserFlags = 3;
    EXPECT_EQ(RefineHardwareError296(178), 355);
    EXPECT_EQ(RefineHardwareError296(250), 296);

    // Non-Japanese default language: no file.
    EXPECT_EQ(WriteHardwareErrorLog(4, 0x0180), 1);
    EXPECT_FALSE(plat::FileExists(HardwareErrorLogPath()));

    // Japanese: the new line goes first and nine old lines stay.
    const char* saved = std::getenv("LC_ALL");
    const std::string keep = saved ? saved : "";
    setenv("LC_ALL", "ja_JP.UTF-8", 1);
    plat::CreateDirectories(HardwareErrorLogPath().substr(0, HardwareErrorLogPath().rfind('/')));
    std::string twelve;
    for (int i = 0; i < 12; ++i) twelve += "old" + std::to_string(i) + "\r\n";
    ASSERT_TRUE(plat::test::WriteFile(HardwareErrorLogPath(), twelve));
    EXPECT_EQ(WriteHardwareErrorLog(4, 0x0780), 1);
    EXPECT_EQ(WriteHardwareErrorLog(4, 0x0944), 0);  // ASC 0x44 with an ASCQ: no line
    const std::string log = plat::test::ReadFile(HardwareErrorLogPath());
    if (saved) setenv("LC_ALL", keep.c_str(), 1); else unsetenv("LC_ALL");
    EXPECT_NE(log.find("Sense_Key=0x04 ASC=0x80 ASCQ=0x07"), std::string::npos);
    EXPECT_NE(log.find("old8\r\n"), std::string::npos);
    EXPECT_EQ(log.find("old9"), std::string::npos);
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 10);
}

}  // namespace

#include "vazazu/scanctl/binding/DeviceOpening.h"
#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/devices/DeviceList.h"

#include "platform/window/Window.h"

#include <vector>

namespace {

// A device status reaches a running error-recovery guide's relay window.
TEST_F(DeviceErrorReport, StatusIsPassedToARunningGuide) {
    const std::string savedHelp = ScanctlModule().helpPath;
    ScanctlModule().helpPath = plat::JoinPath(SCANCTL_BIN_DIR, "kvrtw32.chm");
    ScannerInfo = {0, 0, 0, 1};
    SelectedModelId = 0;
    SelectedDevice[0] = {};
    SelectedDevice[0].modelId = 0;
    SelectedDevice[1] = {};
    SelectedDevice[1].modelId = 0xFFFF;
    ASSERT_EQ(BindSupportDll(), 1);
    ASSERT_EQ(OpenScannerDevice(), 0);
    ASSERT_NE(DeviceHandle, nullptr);
    std::memset(&CurrentModelRecord, 0, sizeof CurrentModelRecord);

    std::vector<std::vector<BYTE>> notices;
    plat::HWND relay = plat::CreateCopyDataWindow("RztErrorGuidance", "relay",
                                                  [&](plat::HWND, const plat::COPYDATASTRUCT& d) -> plat::LRESULT {
                                                      const BYTE* p = static_cast<const BYTE*>(d.lpData);
                                                      if (d.dwData == 0x44444444) notices.emplace_back(p, p + d.cbData);
                                                      return 1;
                                                  });
    ASSERT_NE(relay, nullptr);
    ShowDeviceError(272, nullptr, 1, 0, 1);  // the cover: kind 3, ASC 0x80, ASCQ 0x02
    ShowDeviceError(272, nullptr, 1, 0, 1);  // the same code again: no second notice
    ShowDeviceError(0xFFFF, nullptr, 0, 0, 1);
    ShowDeviceError(273, nullptr, 1, 1, 1);  // an empty feeder at the end of a batch is no notice
    ShowDeviceError(265, nullptr, 1, 0, 1);  // nor is a memory shortage during the batch
    plat::DestroyWindow(relay);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].size(), 288u);
    EXPECT_EQ(notices[0][20], 0x83);
    EXPECT_EQ(notices[0][21], 0x80);
    EXPECT_EQ(notices[0][22], 0x02);
    EXPECT_EQ(LastBox(), "");  // kind 1: no box

    supportlib::SC_Terminate(DeviceHandle);
    DeviceHandle = nullptr;
    UnbindSupportDll();
    ScanctlModule().helpPath = savedHelp;
}

}  // namespace

#include "vazazu/scanctl/scan/ScanState.h"

#include "platform/base/Time.h"

namespace {

// Doubles: the scanner's start button is pressed; the button setting is 1.
WORD PressedButtonStatus(void*, int, void* buffer) {
    std::memset(buffer, 0, 10);
    static_cast<BYTE*>(buffer)[8] = 1;
    return 0;
}
void ButtonSettingOne(TW_UINT16 cap, void* out) {
    const DWORD one = cap == 0x9001 ? 1 : 0;
    std::memcpy(out, &one, sizeof one);
}

TEST_F(DeviceErrorReport, ScannerButtonAnswersARetryBox) {
    int fakeDevice = 0;
    DeviceHandle = &fakeDevice;
    ScEntryTable[kEntry_SC_GetHardwareStatus].proc = reinterpret_cast<EntryProc>(&PressedButtonStatus);
    CapEntryPoints[kEntry_CAP_GetSettingData] = reinterpret_cast<EntryProc>(&ButtonSettingOne);
    ScanBounds().buttonPollMs = 20;
    plat::SetHeadlessMessageBoxWait(5000);  // the box waits for a pressed button
    const ULONGLONG start = plat::GetTickCount64();
    EXPECT_EQ(ShowDeviceError(271, nullptr, 0, 0, 1), 271);
    EXPECT_EQ(ErrorReportMemory().lastAnswer, plat::IDRETRY);
    EXPECT_LT(plat::GetTickCount64() - start, 4000u);
    plat::SetHeadlessMessageBoxWait(0);
    ScanBounds() = {};
    ScEntryTable[kEntry_SC_GetHardwareStatus].proc = nullptr;
    CapEntryPoints[kEntry_CAP_GetSettingData] = nullptr;
    DeviceHandle = nullptr;
}

// Reports are serialised by the named report mutex: a report waits while
// another holder has it, and the handle the reports keep is closed with the
// source, so that the name is free again.
TEST_F(DeviceErrorReport, ReportsWaitForTheReportMutexOfAnotherHolder) {
    char name[64];
    std::snprintf(name, sizeof name, "Mutex_Img_Error%02u%02u", ScannerInfo.ScannerID % 100000u,
                  static_cast<unsigned>(static_cast<WORD>(ScannerInfo.NumSameScanners - 1u)) % 100000u);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        std::atomic<bool> held{false};
        std::thread holder([&] {
            // Taken as the reports take it (the name may already exist).
            plat::HANDLE m = plat::CreateMutex(nullptr, plat::FALSE, name);
            held = plat::WaitForSingleObject(m, 0) == plat::WAIT_OBJECT_0;
            plat::Sleep(150);
            plat::ReleaseMutex(m);
            plat::CloseHandle(m);
        });
        for (int i = 0; i < 5000 && !held; ++i) plat::Sleep(1);
        if (!held) {
            holder.join();
            FAIL() << "the mutex could not be taken";
        }
        const ULONGLONG start = plat::GetTickCount64();
        EXPECT_EQ(ShowDeviceError(8, nullptr, 0, 0, 1), 8);
        EXPECT_GE(plat::GetTickCount64() - start, 100u);
        holder.join();
        // Free again: the next report does not wait.
        const ULONGLONG again = plat::GetTickCount64();
        EXPECT_EQ(ShowDeviceError(0, nullptr, 0, 0, 1), 0);
        EXPECT_LT(plat::GetTickCount64() - again, 100u);
    }
    plat::HANDLE open = plat::OpenMutex(plat::SYNCHRONIZE, plat::FALSE, name);
    EXPECT_NE(open, nullptr);
    if (open) plat::CloseHandle(open);
    CloseReportMutex();
    EXPECT_EQ(plat::OpenMutex(plat::SYNCHRONIZE, plat::FALSE, name), nullptr);
}

}  // namespace
