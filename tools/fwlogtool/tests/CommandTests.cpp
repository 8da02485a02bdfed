// The command primitives over both escape forms down to the simulated
// scanner, the log and trace files and the error report.
#include "tools/fwlogtool/Commands.h"
#include "tools/fwlogtool/DeviceAccess.h"
#include "tools/fwlogtool/ErrorReporter.h"
#include "tools/fwlogtool/MessageTables.h"
#include "tools/fwlogtool/RunSettings.h"
#include "tools/fwlogtool/TraceLog.h"

#include "platform/base/Paths.h"
#include "platform/sti/Sti.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace fwlogtool {
namespace {

namespace fs = std::filesystem;

class Commands : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        plat::SetMessageBoxHeadless(true);
        SetJapaneseMessages(false);
        ResetSettings();
        const std::string ini =
            "[Devices]\nCount=1\n[Device0]\nVendor=Korvane\nDeviceName=Brevik DX100\nProduct=Brevik DX100\nFirmware=0D07\nInternalName=Sim-0\n";
        ASSERT_TRUE(plat::test::WriteFile(plat::JoinPath(plat::StateFolder("simscanner"), "devices.ini"), ini));
        Settings().iniPath = plat::test::MakeTempDir("prog") + "/fwlogtool.ini";
        ReadModelList();
        ASSERT_EQ(AllocBuffer(), 1);
        ASSERT_EQ(CheckTwainNotRunning(), 0);
        ASSERT_EQ(DetectScanners(), 1);
        ASSERT_GE(StillImage()->CreateDevice(ScannerTable().rows[0].deviceName, plat::STI_DEVICE_CREATE_BOTH, &device_,
                                             nullptr),
                  0);
        ASSERT_GE(device_->LockDevice(1000), 0);
        SetCurrentDevice(device_);
        SetWow64Form(GetParam());
        LastSrbError().clear();
    }
    void TearDown() override {
        SetCurrentDevice(nullptr);
        SetWow64Form(false);
        if (device_) {
            device_->UnLockDevice();
            device_->Release();
        }
        CloseStillImage();
        FreeBuffer();
    }
    plat::IStiDevice* device_ = nullptr;
};

TEST_P(Commands, DiagnosticExchange) {
    const std::uint8_t name[] = "GET FIRMVERSION ";
    ASSERT_EQ(SendDiagnostic(name, 16), 1);
    std::uint8_t answer[24];
    std::memset(answer, 0xEE, sizeof answer);
    ASSERT_EQ(ReceiveDiagnostic(answer, sizeof answer), 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(answer), 4), "0D07");
    EXPECT_EQ(answer[23], 0);
    EXPECT_TRUE(LastSrbError().empty());

    std::uint8_t inquiry[96] = {};
    ASSERT_EQ(Inquiry(0, inquiry, sizeof inquiry), 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(inquiry + 16), 12), "Brevik DX100");
    std::uint8_t status[32] = {};
    EXPECT_EQ(ReadHardwareStatus(status, sizeof status), 1);
}

TEST_P(Commands, AFailedCommandLeavesItsSrbLine) {
    const std::uint8_t unknown[] = "NO SUCH COMMAND ";
    EXPECT_EQ(SendDiagnostic(unknown, 16), 0);
    const std::string line = LastSrbError();
    EXPECT_EQ(line.rfind(",,,SRB Status = 0x", 0), 0u) << line;
    EXPECT_NE(line.find(", Sense Key = 0x05, add sense code = 0x"), std::string::npos) << line;
    EXPECT_EQ(line.find("\r\n"), std::string::npos);
    // A command that never reaches the device keeps the text.
    SetCurrentDevice(nullptr);
    std::uint8_t data[8];
    EXPECT_EQ(ReceiveDiagnostic(data, sizeof data), 0);
    EXPECT_EQ(LastSrbError(), line);
}

INSTANTIATE_TEST_SUITE_P(Forms, Commands, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? std::string("Form64") : std::string("Form32"); });

class Reports : public ::testing::Test {
protected:
    void SetUp() override {
        plat::SetMessageBoxHeadless(true);
        plat::ClearShownMessageBoxes();
        SetJapaneseMessages(false);
        ResetSettings();
        folder_ = plat::test::MakeTempDir("out");
        Settings().outputLogPath = folder_ + "/ScannerLog.log";
        Settings().resultFilePath = folder_ + "/Result.log";
        Settings().errorsToResultFile = true;
        SetAutoRetryWait(0);
    }
    std::string folder_;
};

TEST_F(Reports, LogAndTraceFiles) {
    ASSERT_EQ(OpenTraceFiles(), 1);
    EXPECT_EQ(AppendTrace(",,COM_GetDeviceID\r\n"), 1);
    EXPECT_FALSE(fs::exists(folder_ + "/ScannerLog.csv"));
    Settings().traceEnabled = true;
    ASSERT_EQ(OpenTraceFiles(), 1);
    AppendTrace("a\r\n");
    AppendTrace("b\r\n");
    EXPECT_EQ(plat::test::ReadFile(folder_ + "/ScannerLog.csv"), "a\r\nb\r\n");
    EXPECT_EQ(AppendToLog("line\r\n"), 1);
    EXPECT_EQ(plat::test::ReadFile(folder_ + "/ScannerLog.log"), "line\r\n");

    // A log folder that cannot be made sends the log and its trace to the desktop.
    plat::test::WriteFile(folder_ + "/file", "x");
    Settings().outputLogPath = folder_ + "/file/sub/ScannerLog.log";
    ASSERT_EQ(OpenTraceFiles(), 1);
    const std::string desktopLog = plat::GetSpecialFolder(plat::SpecialFolder::Desktop) + "/log";
    EXPECT_EQ(Settings().outputLogPath, desktopLog + "/ScannerLog.log");
    EXPECT_EQ(TracePath(), desktopLog + "/ScannerLog.csv");
}

TEST_F(Reports, ScannerListsWrapTheirLines) {
    std::string ini = "[Devices]\nCount=4\n";
    for (int i = 0; i < 4; ++i)
        ini += "[Device" + std::to_string(i) + "]\nVendor=Korvane\nDeviceName=Brevik " + std::to_string(i) +
               "\nPortName=P" + std::to_string(i) + "\n";
    plat::test::WriteFile(plat::JoinPath(plat::StateFolder("simscanner"), "devices.ini"), ini);
    std::string text;
    AppendScannerLists(text);
    EXPECT_EQ(text, "STI DeviceList : Num = 0\r\nFind ScannerList : Num = 0\r\n");
    ASSERT_EQ(CheckTwainNotRunning(), 0);
    ReadModelList();
    ASSERT_EQ(DetectScanners(), 1);
    AppendScannerLists(text);
    EXPECT_EQ(text,
              "STI DeviceList : Num = 4,  Korvane/Brevik 0/P0/Brevik 0,  Korvane/Brevik 1/P1/Brevik 1,\r\n" +
                  std::string(25, ' ') + "  Korvane/Brevik 2/P2/Brevik 2,  Korvane/Brevik 3/P3/Brevik 3\r\n" +
                  "Find ScannerList(LocalName) : Num = 4,  Brevik 0,  Brevik 1,  Brevik 2,  Brevik 3\r\n");
    CloseStillImage();
}

TEST_F(Reports, ErrorBoxSetsTheExitCodeAndWritesTheReport) {
    Settings().resultFilePath = folder_ + "/missing/Result.log";
    Settings().executionScannerName = "ScannerLog";
    ShowErrorMessage(5011);
    EXPECT_EQ(Settings().exitCode, -11);
    const std::string report = plat::test::ReadFile(folder_ + "/missing/Result.log");
    EXPECT_EQ(report.rfind("Date = ", 0), 0u);
    EXPECT_NE(report.find("OS Version : "), std::string::npos);
    EXPECT_NE(report.find("Execution scanner name = ScannerLog\r\n\r\n"), std::string::npos);
    EXPECT_NE(report.find(" Error detection (-11) : Firmware Log Collect\r\n"), std::string::npos);
    EXPECT_NE(report.find("\r\nINITIAL ERROR=\r\nThe scanner is being used by another application.\nClose the application."),
              std::string::npos);
    EXPECT_EQ(report.substr(report.size() - 86), "\r\n\r\n" + std::string(80, '=') + "\r\n");
    // A report that cannot be written lowers the exit code by 1000.
    plat::test::WriteFile(folder_ + "/file", "x");
    Settings().resultFilePath = folder_ + "/file/sub/Result.log";
    ShowErrorMessage(5009);
    EXPECT_EQ(Settings().exitCode, -1009);
}

TEST_F(Reports, ToolModeAndRunResults) {
    Settings().toolMode = true;
    Settings().executionScannerName = "Brevik DX100";
    Settings().detailText = "detail of the failure";
    ASSERT_EQ(WriteErrorReport(-13), 1);
    const std::string rule = "--------------------------------------------------------\r\n";
    std::string report = plat::test::ReadFile(Settings().resultFilePath);
    EXPECT_EQ(report.rfind(rule + " Error detection (-13) : Brevik DX100 Firmware Log Collect\r\n" + rule, 0), 0u);
    const std::string tail = "\r\nCOMMAND ERROR=\r\ndetail of the failure\r\n\r\n\r\n";
    EXPECT_EQ(report.substr(report.size() - tail.size()), tail);
    fs::remove(Settings().resultFilePath);
    ASSERT_EQ(WriteErrorReport(5015), 1);
    report = plat::test::ReadFile(Settings().resultFilePath);
    EXPECT_NE(report.find("(-15)"), std::string::npos);
    EXPECT_NE(report.find("\r\n\r\nUnknown error. (Error Code : 5015)\r\n"), std::string::npos);
    EXPECT_NE(report.find(kGeneralEnglish[2].text), std::string::npos);  // message 5032
}

TEST_F(Reports, SilentRetriesAreLimited) {
    Settings().interactive = false;
    Settings().errorsToResultFile = false;
    int retries = 0;
    for (int i = 0; i < 20; ++i) retries += AskRetryMessage(5014) == plat::IDRETRY;
    EXPECT_EQ(retries, 17);
    EXPECT_EQ(Settings().exitCode, -14);
    EXPECT_TRUE(plat::ShownMessageBoxes().empty());
}

}  // namespace
}  // namespace fwlogtool
