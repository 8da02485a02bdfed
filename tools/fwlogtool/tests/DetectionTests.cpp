// Scanner detection, exclusion and selection over the still-image service
// down to the simulated scanner.
#include "tools/fwlogtool/DeviceAccess.h"
#include "tools/fwlogtool/FwlogtoolApp.h"
#include "tools/fwlogtool/MessageTables.h"
#include "tools/fwlogtool/RunSettings.h"

#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/base/Text.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Sync.h"
#include "platform/sti/Sti.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

namespace fwlogtool {
namespace {

struct SimDevice {
    const char* vendor;
    const char* name;
};

class Detection : public ::testing::Test {
protected:
    void SetUp() override {
        plat::SetMessageBoxHeadless(true);
        plat::ClearShownMessageBoxes();
        SetJapaneseMessages(false);
        ResetSettings();
        folder_ = plat::test::MakeTempDir("prog");
        Settings().programFolder = folder_;
        Settings().iniPath = folder_ + "/fwlogtool.ini";
        Settings().interactive = true;
        ReadModelList();
    }
    void TearDown() override {
        CloseStillImage();
        ReleaseCommandMutexes();
    }
    static void Devices(std::initializer_list<SimDevice> devices) {
        std::string ini = "[Devices]\nCount=" + std::to_string(devices.size()) + "\n";
        int i = 0;
        for (const SimDevice& d : devices) {
            ini += "[Device" + std::to_string(i) + "]\nVendor=" + d.vendor + "\nDeviceName=" + d.name +
                   "\nProduct=" + std::string(d.name).substr(0, 16) + "\nInternalName=Sim-" + std::to_string(i) + "\n";
            ++i;
        }
        ASSERT_TRUE(plat::test::WriteFile(plat::JoinPath(plat::StateFolder("simscanner"), "devices.ini"), ini));
    }
    void WriteIni(const std::string& text) {
        std::ofstream(Settings().iniPath) << text;
        ReadModelList();
    }
    std::vector<std::string> BoxTexts() {
        std::vector<std::string> texts;
        for (const auto& box : plat::ShownMessageBoxes()) texts.push_back(box.text);
        return texts;
    }
    std::string folder_;
};

TEST_F(Detection, ModelList) {
    EXPECT_EQ(ModelCount(), 3);  // no INI file: the built-in names
    EXPECT_EQ(MatchModelName("BREVIK X1"), 1);
    EXPECT_STREQ(Current().modelEntry, "Brevik");
    EXPECT_EQ(MatchModelName("Other"), 0);
    WriteIni("[SCANNER]\nNAME_000=alpha\nNAME_001=beta\nNAME_003=delta\n");
    EXPECT_EQ(ModelCount(), 2);
    WriteIni("[SCANNER]\nNAME=only\nNAME_000=alpha\n");
    EXPECT_EQ(ModelCount(), 1);
    WriteIni("[DEVELOPER]\nLEVEL=1\n");
    EXPECT_EQ(ModelCount(), 0);
}

TEST_F(Detection, FindsTheMakersScannersOfListedModels) {
    // Another vendor, an unlisted model and a device of the bridge, whose
    // library is not installed, are passed over.
    Devices({{"Korvane", "Brevik DX100"}, {"OTHER", "Brevik DX200"}, {"Korvane", "Unlisted 1"},
             {"TOLV", "Brevik T1"}, {"Korvane", "Qel-7160"}});
    ASSERT_EQ(CheckTwainNotRunning(), 0);
    ASSERT_EQ(DetectScanners(), 1);
    ASSERT_EQ(GetScannerCount(), 2);
    const FoundScanner& first = ScannerTable().rows[0];
    EXPECT_STREQ(first.productName, "Brevik DX100");
    EXPECT_STREQ(first.localName, "Brevik DX100");
    EXPECT_EQ(plat::Utf16ToUtf8(first.deviceName), "Sim-0");
    // The identity records are the device's own answers.
    EXPECT_EQ(first.inquiry[0], 0x06);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(first.inquiry + 8), 7), "Korvane");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(first.inquiry + 16), 12), "Brevik DX100");
    EXPECT_EQ(first.pageF0[1], 0xF0);
    EXPECT_EQ(first.pageF0[105], 0x10);  // long page read: byte 89 bit 0 is set
    EXPECT_STREQ(ScannerTable().rows[1].productName, "Qel-7160");
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_FALSE(BridgeMode());
    EXPECT_FALSE(AspiMode());

    SelectScanner(1);
    EXPECT_STREQ(Current().productName, "Qel-7160");
    GetScannerLocalName(1);
    EXPECT_EQ(ScannerNameBuffer(), "Qel-7160");
    EXPECT_EQ(COM_DeviceCheck(0), 1);
}

TEST_F(Detection, NoScannerEndsWithMessage5009UnlessAnInteractiveDeveloperStarts) {
    Devices({{"Korvane", "Brevik DX100"}});
    WriteIni("[DEVELOPER]\nLEVEL=USER_MODE\n");  // no SCANNER section: no model
    ASSERT_EQ(CheckTwainNotRunning(), 0);
    EXPECT_EQ(DetectScanners(), 0);
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_EQ(BoxTexts()[0].substr(0, 30), "The target scanner for the fir");
    EXPECT_EQ(Settings().exitCode, 5000 - 5009);
    Settings().developer = true;
    EXPECT_EQ(DetectScanners(), 1);
    EXPECT_EQ(GetScannerCount(), 0);
}

TEST_F(Detection, AtMostEightScanners) {
    Devices({{"Korvane", "Brevik 1"}, {"Korvane", "Brevik 2"}, {"Korvane", "Brevik 3"}, {"Korvane", "Brevik 4"},
             {"Korvane", "Brevik 5"}, {"Korvane", "Brevik 6"}, {"Korvane", "Brevik 7"}, {"Korvane", "Brevik 8"},
             {"Korvane", "Brevik 9"}});
    ASSERT_EQ(CheckTwainNotRunning(), 0);
    ASSERT_EQ(DetectScanners(), 1);
    EXPECT_EQ(GetScannerCount(), 8);
    EXPECT_STREQ(ScannerTable().rows[7].productName, "Brevik 8");
}

TEST_F(Detection, ABusyScannerAsksWhetherToGoOn) {
    Devices({{"Korvane", "Brevik DX100"}, {"Korvane", "Brevik DX200"}});
    ASSERT_EQ(CheckTwainNotRunning(), 0);
    // Another client holds the second device.
    plat::IStillImage* sti = nullptr;
    ASSERT_GE(StiCreateInstanceW(nullptr, plat::STI_VERSION, &sti, nullptr), 0);
    plat::IStiDevice* held = nullptr;
    ASSERT_GE(sti->CreateDevice(u"Sim-1", plat::STI_DEVICE_CREATE_BOTH, &held, nullptr), 0);
    ASSERT_GE(held->LockDevice(0), 0);

    plat::PushHeadlessMessageBoxAnswer(plat::IDIGNORE);
    EXPECT_EQ(DetectScanners(), 1);
    EXPECT_EQ(GetScannerCount(), 1);
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_EQ(BoxTexts()[0].substr(0, 40), "There is a scanner being used by another");
    plat::PushHeadlessMessageBoxAnswer(plat::IDABORT);
    EXPECT_EQ(DetectScanners(), 0);
    // Retry: the second pass finds both once the device is free.
    plat::PushHeadlessMessageBoxAnswer(plat::IDRETRY);
    held->UnLockDevice();
    held->Release();
    sti->Release();
    EXPECT_EQ(DetectScanners(), 1);
    EXPECT_EQ(GetScannerCount(), 2);
}

TEST_F(Detection, DeviceCheckFailsForALockedScanner) {
    Devices({{"Korvane", "Brevik DX100"}});
    Settings().outputLogPath = folder_ + "/ScannerLog.log";
    Settings().traceEnabled = true;
    ASSERT_EQ(CheckTwainNotRunning(), 0);
    ASSERT_EQ(DetectScanners(), 1);
    plat::IStillImage* sti = nullptr;
    ASSERT_GE(StiCreateInstanceW(nullptr, plat::STI_VERSION, &sti, nullptr), 0);
    plat::IStiDevice* held = nullptr;
    ASSERT_GE(sti->CreateDevice(u"Sim-0", plat::STI_DEVICE_CREATE_BOTH, &held, nullptr), 0);
    ASSERT_GE(held->LockDevice(0), 0);
    EXPECT_EQ(COM_DeviceCheck(0), -10);
    EXPECT_EQ(plat::test::ReadFile(folder_ + "/ScannerLog.csv"),
              ",,COM_DeviceCheck\r\n,,,Scanner not Lock Device.(Return Code = -10)\r\n");
    held->UnLockDevice();
    held->Release();
    sti->Release();
    EXPECT_EQ(COM_DeviceCheck(0), 1);
}

TEST_F(Detection, ARunningDataSourceStopsTheCollector) {
    plat::HANDLE running = plat::CreateMutex(nullptr, plat::FALSE, kTwainRunningMutexName);
    EXPECT_EQ(CheckTwainNotRunning(), plat::E_FAIL);
    EXPECT_EQ(Settings().exitCode, 5000 - 5011);
    plat::CloseHandle(running);
}

TEST_F(Detection, CommandMutexes) {
    Devices({{"Korvane", "Brevik DX100"}, {"Korvane", "Brevik DX200"}});
    ASSERT_EQ(CheckTwainNotRunning(), 0);
    ASSERT_EQ(DetectScanners(), 1);
    auto exists = [](const std::string& name) {
        plat::HANDLE h = plat::OpenMutex(plat::MUTEX_ALL_ACCESS, plat::FALSE, name.c_str());
        if (h) plat::CloseHandle(h);
        return h != nullptr;
    };
    const std::string base = std::string(kCommandMutexPrefix);
    int busy = -1;
    ASSERT_EQ(LockCommandMutex(&busy, 1), 0u);
    EXPECT_EQ(busy, 0);
    EXPECT_TRUE(exists(base + "Brevik DX200"));
    EXPECT_TRUE(exists(base + "Brevik DX200#ISIS7"));
    EXPECT_TRUE(exists(base + "Brevik DX200ISIS#0"));
    EXPECT_FALSE(exists(base + "#VRS0"));  // only scanner 0 takes it

    // Another program sends commands to scanner 0: busy, and nothing of it is kept.
    plat::HANDLE other = plat::CreateMutex(nullptr, plat::TRUE, (base + "Brevik DX100ISIS#3").c_str());
    ASSERT_EQ(LockCommandMutex(&busy, 0), 0u);
    EXPECT_EQ(busy, 1);
    EXPECT_FALSE(exists(base + "Brevik DX100"));
    plat::CloseHandle(other);
    ASSERT_EQ(LockCommandMutex(&busy, 0), 0u);
    EXPECT_EQ(busy, 0);
    EXPECT_TRUE(exists(base + "#VRS0"));
    ReleaseCommandMutexes();
    EXPECT_FALSE(exists(base + "Brevik DX100"));
    EXPECT_FALSE(exists(base + "#VRS0"));
}

TEST_F(Detection, RealModelNameOfAnEmulatingScanner) {
    FoundScanner& row = ScannerTable().rows[2];
    std::memset(&row, 0, sizeof row);
    std::memcpy(row.pageE0 + 12, "REAL-MODEL-NAME-XYZ", 19);
    SelectScannerData(2);
    EXPECT_STREQ(Current().realModelName, "");
    row.inquiry[45] = 0x40;
    SelectScannerData(2);
    EXPECT_STREQ(Current().realModelName, "REAL-MODEL-NAME-");
    std::memcpy(row.pageE0 + 12, "QX-10 padded    ", 16);
    SelectScannerData(2);
    EXPECT_STREQ(Current().realModelName, "QX-10");
}

TEST_F(Detection, StartUpFindsTheScannersAndHoldsThemUntilExit) {
    Devices({{"Korvane", "Brevik DX100"}});
    CfwlogtoolApp app(folder_ + "/fwlogtool", {"-s"});
    app.InitInstance();
    EXPECT_EQ(GetScannerCount(), 1);
    plat::HANDLE probe = plat::OpenMutex(plat::MUTEX_ALL_ACCESS, plat::FALSE, (std::string(kCommandMutexPrefix) + "Brevik DX100").c_str());
    EXPECT_NE(probe, nullptr);
    if (probe) plat::CloseHandle(probe);
    app.ExitInstance();
    probe = plat::OpenMutex(plat::MUTEX_ALL_ACCESS, plat::FALSE, (std::string(kCommandMutexPrefix) + "Brevik DX100").c_str());
    EXPECT_EQ(probe, nullptr);
}

}  // namespace
}  // namespace fwlogtool
