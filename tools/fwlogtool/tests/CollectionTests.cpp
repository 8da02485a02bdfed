// The multi-part readers, the boot-mode query and the collection runs,
// against the simulated scanner: every object file is checked byte for byte
// against what the device holds.
#include "tools/fwlogtool/CollectionRun.h"
#include "tools/fwlogtool/CollectionSteps.h"
#include "tools/fwlogtool/DeviceAccess.h"
#include "tools/fwlogtool/FwlogtoolApp.h"
#include "tools/fwlogtool/MessageTables.h"
#include "tools/fwlogtool/ModelLists.h"
#include "tools/fwlogtool/MultiPartReaders.h"
#include "tools/fwlogtool/Packing.h"
#include "tools/fwlogtool/OutputFiles.h"
#include "tools/fwlogtool/Readers.h"
#include "tools/fwlogtool/RunOutputs.h"
#include "tools/fwlogtool/RunSettings.h"
#include "tools/fwlogtool/TraceLog.h"
#include "tools/fwlogtool/UserLevelRun.h"

#include "simscanner/FirmwareLogs.h"
#include "simscanner/SimScanner.h"

#include "platform/base/Paths.h"
#include "platform/sti/Sti.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>

namespace fwlogtool {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const std::string& path) { return plat::test::ReadFile(path); }

std::string DeviceRow(int i, const std::string& product, const std::string& extra = "") {
    const std::string n = std::to_string(i);
    return "[Device" + n + "]\nVendor=Korvane\nDeviceName=" + product + "\nProduct=" + product +
           "\nFirmware=0D07\nRevision=0200\nInternalName=Sim-" + n + "\nFolder=dev" + n + "\n" + extra;
}

class Collection : public ::testing::Test {
protected:
    void Devices(const std::vector<std::string>& products) {
        std::string ini = "[Devices]\nCount=" + std::to_string(products.size()) + "\n";
        for (std::size_t i = 0; i < products.size(); ++i) ini += DeviceRow(static_cast<int>(i), products[i]);
        ASSERT_TRUE(plat::test::WriteFile(plat::JoinPath(plat::StateFolder("simscanner"), "devices.ini"), ini));
    }
    void SetUp() override {
        plat::SetMessageBoxHeadless(true);
        ResetSettings();
        SetNetWaitPauses(0, 0, 0);
        folder_ = plat::test::MakeTempDir("prog");
        Settings().programFolder = folder_;
        Settings().iniPath = folder_ + "/fwlogtool.ini";
        std::ofstream(Settings().iniPath) << "[SCANNER]\nNAME_000=Nemba\nNAME_001=Brevik\nNAME_002=SIMSCAN\n";
        Settings().outputLogPath = folder_ + "/log/ScannerLog.log";
        Settings().traceEnabled = true;
        fs::create_directories(folder_ + "/log");
    }
    void Detect() {
        ReadModelList();
        ASSERT_EQ(AllocBuffer(), 1);
        ASSERT_EQ(CheckTwainNotRunning(), 0);
        ASSERT_EQ(DetectScanners(), 1);
    }
    void TearDown() override {
        SimScannerControl(0, "reconnect");
        CloseStillImage();
        FreeBuffer();
        ReleaseCommandMutexes();
    }
    std::string Log(const std::string& name) { return folder_ + "/log/" + name; }
    std::string folder_;
};

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

TEST_F(Collection, FlashLogsAndDumpsAreReadPartByPartIntoTheirFiles) {
    Devices({"Nemba-N1"});
    Detect();
    std::remove(TracePath().c_str());
    std::uint8_t parts = 0, phase = 1;
    ASSERT_EQ(COM_GetFlashLog("Nemba-N1", Settings().outputLogPath.c_str(), &parts, &phase, 0), 1);
    EXPECT_EQ(parts, 2);
    EXPECT_EQ(phase, 5);
    for (std::uint32_t p = 0; p < 2; ++p) {
        char name[64];
        std::snprintf(name, sizeof name, "Nemba-N1_ScfLog%03x.bin", p);
        EXPECT_EQ(Bytes(ReadAll(Log(name))), simscanner::FlashLogPart(0, p)) << name;
    }
    // Part 0 of 513 bytes: a full chunk and the last one raised to 2 bytes.
    const std::string trace = ReadAll(TracePath());
    EXPECT_NE(trace.find(",,COM_GetFlashLog,ReceiveDiagnostic,(GET DEV LOGM DAT),Size=0x200\r\n"
                         ",,COM_GetFlashLog,SendDiagnostic,(GET DEV LOGM DAT)\r\n"
                         ",,COM_GetFlashLog,ReceiveDiagnostic,(GET DEV LOGM DAT),Size=0x2\r\n"),
              std::string::npos);
    EXPECT_NE(trace.find(",,COM_GetFlashLog,file=" + Log("Nemba-N1_ScfLog000.bin") + "\r\n"), std::string::npos);

    phase = 2;
    ASSERT_EQ(COM_GetFlashLog("Nemba-N1", Settings().outputLogPath.c_str(), &parts, &phase, 0), 1);
    EXPECT_EQ(Bytes(ReadAll(Log("Nemba-N1_AcfLog000.bin"))), simscanner::FlashLogPart(1, 0));
    phase = 1;
    ASSERT_EQ(COM_GetFlashDump("Nemba-N1", Settings().outputLogPath.c_str(), &parts, &phase, 0), 1);
    EXPECT_EQ(Bytes(ReadAll(Log("Nemba-N1_ScfDump000.bin"))), simscanner::FlashLogPart(2, 0));
    // No ACF dump in the device: 0 at the start, no file; an unknown kind: 0.
    phase = 2;
    EXPECT_EQ(COM_GetFlashDump("Nemba-N1", Settings().outputLogPath.c_str(), &parts, &phase, 0), 0);
    EXPECT_EQ(phase, 1);
    EXPECT_FALSE(fs::exists(Log("Nemba-N1_AcfDump000.bin")));
    phase = 3;
    EXPECT_EQ(COM_GetFlashLog("Nemba-N1", Settings().outputLogPath.c_str(), &parts, &phase, 0), 0);
}

TEST_F(Collection, ShadingAndTheNetworkUnitArchive) {
    Devices({"Nemba-N1"});
    Detect();
    std::uint8_t phase = 0;
    ASSERT_EQ(COM_GetShading("Shadra", Settings().outputLogPath.c_str(), &phase, 0), 1);
    EXPECT_EQ(phase, 2);
    const std::string shading = ReadAll(Log("Shadra_Shading.bin"));
    ASSERT_EQ(shading.size(), simscanner::kShadingLength);
    for (std::uint32_t i = 0; i < shading.size(); ++i) ASSERT_EQ(std::uint8_t(shading[i]), simscanner::ShadingByte(i)) << i;

    std::remove(TracePath().c_str());
    ASSERT_EQ(COM_GetLinuxLog("Nemba-N1", Settings().outputLogPath.c_str(), &phase, 0), 1);
    EXPECT_EQ(phase, 8);
    const std::string archive = ReadAll(Log("Nemba-N1_LinuxLog_data.tgz"));
    ASSERT_EQ(archive.size(), simscanner::NetArchiveLength());
    for (std::uint32_t i = 0; i < archive.size(); ++i) ASSERT_EQ(std::uint8_t(archive[i]), simscanner::NetArchiveByte(i)) << i;
    const std::string trace = ReadAll(TracePath());
    EXPECT_NE(trace.find(",,COM_GetLinuxLog,SendDiagnostic,(SETUP NET CMD   ),OPCODE=0x0000F003,OPDATA="
                         "/usr/local/scanner/bin/app/appgettrc -c data\r\n"),
              std::string::npos);
    EXPECT_NE(trace.find(",,COM_GetLinuxLog,ReceiveDiagnostic,(SETUP NET END  ),Size=0x1\r\n"), std::string::npos);
}

TEST_F(Collection, ADisconnectInThePartsKeepsTheFilesWrittenBefore) {
    Devices({"Nemba-N1"});
    Detect();
    // Start, number, length and two chunks of part 0 pass; the length request
    // of part 1 finds the cable pulled.
    ASSERT_EQ(SimScannerControl(0, "diagdisconnect 6"), 0);
    std::uint8_t parts = 0, phase = 1;
    EXPECT_EQ(COM_GetFlashLog("Nemba-N1", Settings().outputLogPath.c_str(), &parts, &phase, 0), -3);
    EXPECT_EQ(phase, 3);
    EXPECT_EQ(parts, 0);
    EXPECT_EQ(Bytes(ReadAll(Log("Nemba-N1_ScfLog000.bin"))), simscanner::FlashLogPart(0, 0));
    EXPECT_FALSE(fs::exists(Log("Nemba-N1_ScfLog001.bin")));
    // The step words it; it does not stop the run.
    std::int32_t result = 0;
    std::string text;
    EXPECT_EQ(GetFLog("Nemba-N1", &result, text, 1), 0);
    EXPECT_EQ(result, -3);
    EXPECT_NE(text.find("GetFLog(Type=1) = SEND DIAGNOSTIC (FLASH LOG       ) Command Error. (Get Log Start)\r\n"),
              std::string::npos);
}

TEST_F(Collection, BootModeRecordAndHardwareStatus) {
    Devices({"SIMSCAN DX100"});
    Detect();
    std::uint8_t record[kBootModeRecordSize];
    std::memset(HardwareStatusStore(1), 0xEE, kHardwareStatusStoreSize);
    ASSERT_EQ(COM_GetBootMode("SIMSCAN DX100", "", record, 0), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(record), 24), "0D07" + std::string(16, ' ') + "0200");
    EXPECT_EQ(record[26], 1);  // "0D07": a development version (0D and higher, not ending in 00)
    std::uint8_t status[32];
    ASSERT_EQ(COM_GetHardwareStatus("SIMSCAN DX100", status, 32, 0), 1);
    EXPECT_EQ(std::memcmp(HardwareStatusStore(1), status, 32), 0);
    EXPECT_EQ(HardwareStatusStore(1)[32], 0);  // zeroed before the read
    // The mode byte: of the second status when the vendor page announces it.
    if (ScannerTable().rows[0].pageF0[43] & 0x08) {
        std::uint8_t second[2];
        ASSERT_EQ(COM_GetHardwareStatus2("SIMSCAN DX100", second, 2, 0), 1);
        EXPECT_EQ(std::memcmp(HardwareStatusStore(2), second, 2), 0);
        EXPECT_EQ(record[24], second[1]);
    } else {
        EXPECT_EQ(record[24], status[1]);
    }

    // A model of the boot list whose revision is at most 0100 runs its boot
    // firmware: mask 1, the stores untouched.
    ASSERT_EQ(SimScannerControl(0, "reset"), 0);
    std::memset(HardwareStatusStore(1), 0xEE, kHardwareStatusStoreSize);
    std::memcpy(ScannerTable().rows[0].inquiry + 32, "0100", 4);
    EXPECT_EQ(COM_GetBootMode("jorva 1", "", record, 0), 1);
    EXPECT_EQ(record[24], 0);
    EXPECT_EQ(HardwareStatusStore(1)[0], 0xEE);
    // Kemlo: nothing is read, the record stays.
    std::memset(record, 0x33, sizeof record);
    EXPECT_EQ(COM_GetBootMode("Kemlo", "", record, 0), 0);
    EXPECT_EQ(record[0], 0x33);
}

// A bar from 0 to 10000 that records the moves and the fourth line.
struct RecordedBar : ProgressTarget {
    void Range(int& lower, int& upper) override { lower = 0, upper = 10000; }
    void Advance(int delta) override { deltas.push_back(delta); }
    void SetStatusText(const std::string& text) override { status = text; }
    std::vector<int> deltas;
    std::string status;
};

TEST_F(Collection, ProgressSharesTheBarAmongTheStepsOfEveryScanner) {
    Settings().executionScannerName = "Nemba-N1";
    RecordedBar dialog, window;
    SetDialogProgress(&dialog);
    fwlogtool::Run().stepCounter = 0;
    ReportProgress();
    Settings().memoryDumpSteps = 9;  // 10000 / (31 + 9)
    ReportProgress();
    SetDialogProgress(nullptr);
    EXPECT_EQ(dialog.deltas, (std::vector<int>{322, 250}));
    // The user-level window of a run over two scanners, shown only.
    ScannerTable().count = 2;
    Settings().memoryDumpSteps = 0;
    SetWindowProgress(&window);
    ReportProgress();
    Settings().progressWindowShown = true;
    ReportProgress();
    SetWindowProgress(nullptr);
    Settings().progressWindowShown = false;
    ScannerTable().count = 0;
    EXPECT_EQ(window.deltas, (std::vector<int>{161}));
    EXPECT_EQ(window.status, "Scanner : Nemba-N1\r\n\r\nFirmVL Output\r\n");
    const std::string trace = ReadAll(folder_ + "/log/ScannerLog.csv");
    EXPECT_NE(trace.find(",Scanner : Nemba-N1,ProgressUp : Inquiry Output\r\n"), std::string::npos);
}

TEST_F(Collection, SerialNumberTexts) {
    const struct {
        std::uint32_t number;
        const char* chars;
        const char* text;
    } cases[] = {{0x99999999u, "ABCD", "??????"}, {123, "ABCD", "ABCD000123"},   {1234567, "ABCD", "ABCDC34567"},
                 {2999999, "ABCD", "ABCDY99999"}, {3000000, "ABCD", "ABCDZ00000"}, {12, "", "000012"}};
    for (const auto& c : cases) {
        std::uint8_t record[32] = {std::uint8_t(c.number >> 24), std::uint8_t(c.number >> 16), std::uint8_t(c.number >> 8),
                                   std::uint8_t(c.number)};
        std::memcpy(record + 6, c.chars, std::strlen(c.chars));
        EXPECT_EQ(SerialNumberText(record), c.text) << c.number;
    }
}

TEST_F(Collection, ModelGroupsChooseTheObjectsOfAUserLevelRun) {
    Devices({"Nemba-N1", "SIMSCAN DX100"});
    Detect();
    ASSERT_EQ(GetScannerCount(), 2);
    auto chosen = [] {
        std::vector<int> objects;
        for (int o = 0; o < kObjectFlagCount; ++o)
            if (Selection().flags[o]) objects.push_back(o);
        return objects;
    };
    Settings().currentScanner = 0;
    SetUserModeObjects();
    EXPECT_EQ(chosen(), (std::vector<int>{0, 1, 2, 3, 5, 8, 9, 10, 11, 13, 14, 15, 19}));
    Settings().currentScanner = 1;  // no row of the model table: group 12
    SetUserModeObjects();
    EXPECT_EQ(chosen(), (std::vector<int>{0, 1, 2, 13, 14}));
    // An object switched off for user-level runs, and the memory-dump steps.
    std::ofstream(Settings().iniPath, std::ios::app)
        << "[USERMODE_NOLOGSELECT]\nEEPROM=1\n[Nemba-N1]\nGetMem00=1\nReadBytes00=600\nGetMem01=1\nReadBytes01=200\n";
    SetUserModeObjects();
    EXPECT_EQ(chosen(), (std::vector<int>{0, 2, 13, 14}));
    ComputeMemoryDumpSteps(0);
    EXPECT_EQ(Settings().memoryDumpSteps, 4u);  // 0x800 bytes in units of 512
    EXPECT_EQ(ModelGroup("Compa-i 1"), 10);
    EXPECT_EQ(MemoryReadUnit("Compa-i 1"), 512u);  // the variant's row before its base model's
    EXPECT_EQ(MemoryReadUnit("Compa 1"), 1024u);
}

// A run with the objects of one scanner: files beside the run log, the
// summary and its end block.
TEST_F(Collection, OneScannersRunWritesItsObjectsAndTheSummary) {
    Devices({"Nemba-N1"});
    Detect();
    SelectScanner(0);
    SelectScannerData(0);
    Settings().executionScannerName = "Nemba-N1";
    ClearSelection();
    for (int o : {0, 1, 2, 3, 5, 8, 14, 19}) Selection().flags[o] = 1;
    std::int32_t result = 0;
    RunCollection("Nemba-N1", &result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(Settings().exitCode, 0);

    // FirmVL: the 32-byte header and the 64-byte answer of a system-on-chip model.
    const std::string firm = ReadAll(Log("Nemba-N1_FirmVL.bin"));
    ASSERT_EQ(firm.size(), 32u + 64u);
    EXPECT_EQ(std::string(firm.c_str()), "Nemba-N1");
    EXPECT_EQ(firm.substr(32, 4), "0D07");
    const std::string ex = ReadAll(Log("Nemba-N1_EEPROMEX.bin"));
    ASSERT_EQ(ex.size(), 32u + 1024u);
    for (std::uint32_t i = 0; i < 1024; ++i) ASSERT_EQ(std::uint8_t(ex[32 + i]), simscanner::ExEepromByte(i)) << i;
    // The backup of a system-on-chip model has the length the device announces.
    const std::string backup = ReadAll(Log("Nemba-N1_EEPROMBkup.bin"));
    ASSERT_EQ(backup.size(), 32u + simscanner::kBackupLength);
    for (std::uint32_t i = 0; i < simscanner::kBackupLength; ++i)
        ASSERT_EQ(std::uint8_t(backup[32 + i]), simscanner::BackupByte(i)) << i;
    const std::string lifetime = ReadAll(Log("Nemba-N1_LIFETIME.bin"));
    ASSERT_EQ(lifetime.size(), 32u + simscanner::kLifetimeLength);
    for (std::uint32_t i = 0; i < simscanner::kLifetimeLength; ++i)
        ASSERT_EQ(std::uint8_t(lifetime[32 + i]), simscanner::LifetimeByte(i)) << i;
    const std::string prnu = ReadAll(Log("Nemba-N1_PRNU.bin"));
    ASSERT_EQ(prnu.size(), 32u + 2304u);
    EXPECT_EQ(std::uint8_t(prnu[32 + 7]), simscanner::PrnuByte(7));
    // The SoC flash information: the count rewritten little-endian.
    const std::string info = ReadAll(Log("Nemba-N1_FlashInfo(SOC).bin"));
    ASSERT_EQ(info.size(), 32u + simscanner::kFlashInfoBlocks * 16 + 4);
    EXPECT_EQ(std::uint8_t(info[32 + 2]), simscanner::kFlashInfoBlocks);
    EXPECT_EQ(std::uint8_t(info[32 + 3]), 0);
    EXPECT_EQ(std::uint8_t(info[32 + 4]), simscanner::FlashInfoByte(250, 0, 0));
    EXPECT_EQ(Bytes(ReadAll(Log("Nemba-N1_ScfLog001.bin"))), simscanner::FlashLogPart(0, 1));

    const std::string log = ReadAll(Settings().outputLogPath);
    EXPECT_EQ(log.rfind("Log collection Start.\r\n\r\n", 0), 0u);
    EXPECT_NE(log.find("Execution scanner name = Nemba-N1\r\n"), std::string::npos);
    // The serial number of the device's identity record: 1234560 is block C.
    EXPECT_NE(log.find("Serial no. = KVRAC34560\r\n\r\n"), std::string::npos);
    EXPECT_NE(log.find("Firmware Version logs were output. (file name = Nemba-N1_FirmVL.bin)\r\n"), std::string::npos);
    EXPECT_NE(log.find("2 flash logs were output(Nemba-N1_ScfLogXXX.bin).\r\n"), std::string::npos);
    EXPECT_NE(log.find("\r\n\r\nLog Collection Normal End.\r\n" + std::string(60, '-') + "\r\n"), std::string::npos);
    // The tool's INI file is copied beside the log.
    EXPECT_TRUE(fs::exists(Log("fwlogtool.ini")));
    // 30 rows reported; the last row ends with the device check.
    EXPECT_EQ(fwlogtool::Run().stepCounter, 30u);
    const std::string trace = ReadAll(TracePath());
    const auto lastRow = trace.find("ProgressUp : Sirial No. Ouitput\r\n");
    ASSERT_NE(lastRow, std::string::npos);
    EXPECT_NE(trace.find(",,COM_GetDeviceID\r\n", lastRow), std::string::npos);
    EXPECT_NE(trace.find(",,COM_DeviceCheck\r\n", trace.find(",,COM_GetDeviceID\r\n", lastRow)), std::string::npos);
}

TEST_F(Collection, TheCompactModelsPrnuObjectHoldsBothSteps) {
    Devices({"Compa 1"});
    std::ofstream(Settings().iniPath, std::ios::app) << "NAME_003=Compa\n";
    Detect();
    SelectScanner(0);
    SelectScannerData(0);
    std::int32_t result = 0;
    std::string text;
    ASSERT_EQ(GetPRNU("Compa 1", &result, text), 1);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(text, "PRNU Data were output. (file name = Compa 1_PRNU.bin)\r\n");
    const std::string prnu = ReadAll(Log("Compa 1_PRNU.bin"));
    ASSERT_EQ(prnu.size(), 32u + 296u);
    EXPECT_EQ(std::string(prnu.c_str()), "Compa 1");
    for (std::uint32_t i = 0; i < 296; ++i) ASSERT_EQ(std::uint8_t(prnu[32 + i]), simscanner::PrnuStepByte(i)) << i;
    // A failure names the step's command; the line replaces message 5032.
    ASSERT_EQ(SimScannerControl(0, "diagdisconnect 1"), 0);
    EXPECT_EQ(GetPRNU("Compa 1", &result, text), 0);
    EXPECT_EQ(result, -3);
    EXPECT_EQ(text, "GetPRNU = SEND DIAGNOSTIC (GET PRNU INFO   ) Command Error.\r\n");
    SimScannerControl(0, "reconnect");
    // The raw form: a command line follows message 5032, the not-found line
    // stands alone.
    ASSERT_EQ(SimScannerControl(0, "diagdisconnect 1"), 0);
    EXPECT_EQ(GetPRNU("Brevik 1", &result, text), 0);
    LoadMessageText2(5032);
    EXPECT_EQ(text, MessageBuffer2() + "GetPRNU = SEND DIAGNOSTIC (0xF0800900) Command Error.\r\n");
    SimScannerControl(0, "reconnect");
    plat::IStillImage* sti = nullptr;
    ASSERT_GE(StiCreateInstanceW(nullptr, plat::STI_VERSION, &sti, nullptr), 0);
    plat::IStiDevice* held = nullptr;
    ASSERT_GE(sti->CreateDevice(u"Sim-0", plat::STI_DEVICE_CREATE_BOTH, &held, nullptr), 0);
    ASSERT_GE(held->LockDevice(0), 0);
    EXPECT_EQ(GetPRNU("Brevik 1", &result, text), 0);
    EXPECT_EQ(result, -10);
    EXPECT_EQ(text, "GetPRNU = Scanner not found Error.\r\n");
    held->UnLockDevice();
    held->Release();
    sti->Release();
}

TEST_F(Collection, AFailedObjectIsReportedAndTheOthersAreKept) {
    Devices({"Nemba-N1"});
    Detect();
    SelectScanner(0);
    SelectScannerData(0);
    ClearSelection();
    for (int o : {0, 8, 19}) Selection().flags[o] = 1;
    // Boot check (1 send), firmware versions (1), flash log start, number,
    // length, two chunks: the 8th send, part 1's length, finds the scanner gone.
    ASSERT_EQ(SimScannerControl(0, "diagdisconnect 8"), 0);
    std::int32_t result = 0;
    RunCollection("Nemba-N1", &result);
    EXPECT_EQ(result, -3);  // the last step, PRNU, meets the disconnected scanner too
    EXPECT_EQ(Settings().exitCode, -32);
    EXPECT_TRUE(fs::exists(Log("Nemba-N1_FirmVL.bin")));
    EXPECT_EQ(Bytes(ReadAll(Log("Nemba-N1_ScfLog000.bin"))), simscanner::FlashLogPart(0, 0));
    const std::string log = ReadAll(Settings().outputLogPath);
    EXPECT_NE(log.find("GetFLog(Type=1) = SEND DIAGNOSTIC (FLASH LOG       ) Command Error. (Get Log Length)\r\n"),
              std::string::npos);
    EXPECT_NE(log.find("Log Collection Error End. Please see a Result.log file.\r\n"), std::string::npos);
}

TEST_F(Collection, TheWorkerCollectsEveryScannerUnderItsOwnName) {
    Devices({"Nemba-N1", "SIMSCAN DX100"});
    Detect();
    ASSERT_EQ(GetScannerCount(), 2);
    Settings().commandLineFlags |= kFlagLogName;
    Settings().outputLogPath = folder_ + "/x.log";
    Settings().resultFilePath = folder_ + "/Result.log";
    Settings().errorsToResultFile = true;
    // The first scanner's flash logs stop at a pulled cable; the second
    // scanner's run still succeeds, and one success is enough.
    ASSERT_EQ(SimScannerControl(0, "diagdisconnect 10"), 0);
    EXPECT_EQ(CollectionWorker(), 1);
    EXPECT_TRUE(Settings().workerFinished);
    EXPECT_EQ(Settings().exitCode, 0);
    EXPECT_EQ(Settings().runResult, 1);
    // Each scanner's log folder ended in its own cabinet and was removed.
    EXPECT_FALSE(fs::exists(folder_ + "/log"));
    const std::string back = plat::test::MakeTempDir("back");
    ASSERT_EQ(ExtractTarArchive(folder_ + "/x_00.CAB", back + "/0", ""), 0);
    ASSERT_EQ(ExtractTarArchive(folder_ + "/x_01.CAB", back + "/1", ""), 0);
    const std::string first = ReadAll(back + "/0/x_00.log");
    EXPECT_NE(first.find("Execution scanner name = Nemba-N1\r\n"), std::string::npos);
    EXPECT_NE(first.find("Log Collection Error End."), std::string::npos);
    EXPECT_NE(ReadAll(back + "/1/x_01.log").find("Log Collection Normal End."), std::string::npos);
    EXPECT_TRUE(fs::exists(back + "/1/SIMSCAN DX100_FirmVL.bin"));
    EXPECT_FALSE(fs::exists(back + "/0/SIMSCAN DX100_FirmVL.bin"));
    // The failed scanner's error report went to the result file, which the
    // gathering moved into its log folder.
    EXPECT_NE(ReadAll(back + "/0/Result.log").find("Nemba-N1"), std::string::npos);
    EXPECT_FALSE(fs::exists(folder_ + "/Result.log"));
    EXPECT_EQ(Settings().outputLogPath, folder_ + "/x_01.log");
}

TEST_F(Collection, ToolModeLeavesOnlyTheResultSection) {
    Devices({"SIMSCAN DX100"});
    Detect();
    SelectScanner(0);
    SelectScannerData(0);
    Settings().toolMode = true;
    Settings().outputLogPath = folder_ + "/tool.log";
    plat::test::WriteFile(Settings().outputLogPath, "earlier text\r\n");
    ClearSelection();
    Selection().flags[0] = 1;
    std::int32_t result = 0;
    RunCollection("SIMSCAN DX100", &result);
    ASSERT_EQ(result, 1);
    EXPECT_EQ(Settings().exitCode, 0);
    const std::string log = ReadAll(folder_ + "/tool.log");
    EXPECT_EQ(log.rfind("[fwlogtool_Result]\r\nDate=", 0), 0u);
    EXPECT_NE(log.find("Firmware Version logs were output. (file name = SIMSCAN DX100_FirmVL.bin)\r\n"), std::string::npos);
    EXPECT_TRUE(log.size() > 30 && log.compare(log.size() - 30, 30, "\r\nLOG COLLECT= Normal End.\r\n\r\n") == 0);
    EXPECT_TRUE(fs::exists(folder_ + "/SIMSCAN DX100_FirmVL.bin"));  // the output folder is the log folder
}

TEST_F(Collection, TheAfterRunSequenceGathersPacksAndRemovesOnlyWhatTheRunWrote) {
    const std::string out = plat::test::MakeTempDir("out");
    fs::create_directories(out + "/log");
    Settings().outputLogPath = out + "/log/run.log";
    // The user's files: logs of earlier runs, a result file, an earlier
    // cabinet of the same name (a run in the same second).
    for (const char* name : {"/ScannerLog.LOG", "/Result.log.old", "/Result_mine.log", "/log/ScannerLog.log",
                             "/log/ErrorLog00000_ScannerLog.log", "/run.CAB"})
        plat::test::WriteFile(out + name, name);
    // What the run writes.
    BeginRunOutputs();
    ASSERT_EQ(AppendTextToFile(out + "/log/run.log", "the log"), 1);
    ASSERT_EQ(AppendTextToFile(out + "/ScannerLog.log", "/ScannerLog.log"), 1);
    ASSERT_EQ(AppendTextToFile(folder_ + "/Result.log", "result"), 1);
    GatherLogFiles();
    EXPECT_EQ(ReadAll(out + "/log/ErrorLog00001_ScannerLog.log"), "/ScannerLog.log");
    EXPECT_TRUE(fs::exists(out + "/ScannerLog.log"));  // the output folder is not the program folder
    EXPECT_EQ(ReadAll(out + "/log/Result.log"), "result");
    EXPECT_FALSE(fs::exists(folder_ + "/Result.log"));
    EXPECT_EQ(ReadAll(out + "/Result_mine.log"), "/Result_mine.log");
    EXPECT_FALSE(fs::exists(out + "/log/Result_mine.log"));
    PackLogFolder();
    DeleteLogFolder();
    EXPECT_FALSE(RunWriteFailed());
    // The earlier cabinet stays as it was; this run's takes a new name.
    EXPECT_EQ(ReadAll(out + "/run.CAB"), "/run.CAB");
    ASSERT_EQ(ExtractTarArchive(out + "/run_1.CAB", out + "/back", ""), 0);
    std::vector<std::string> packed;
    for (const auto& e : fs::directory_iterator(out + "/back")) packed.push_back(e.path().filename().string());
    std::sort(packed.begin(), packed.end());
    EXPECT_EQ(packed, (std::vector<std::string>{"ErrorLog00001_ScannerLog.log", "Result.log", "run.log"}));
    // The run's files leave the log folder; the user's stay, and so does the
    // folder that holds them.
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(out + "/log")) left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"ErrorLog00000_ScannerLog.log", "ScannerLog.log"}));
    EXPECT_EQ(ReadAll(out + "/log/ScannerLog.log"), "/log/ScannerLog.log");
    EXPECT_FALSE(fs::exists(StagingFolder()));
}

TEST_F(Collection, OutputPathsThatAreNoFileOfTheRunsOwnAreNotWrittenThrough) {
    const std::string out = plat::test::MakeTempDir("out");
    const std::string elsewhere = plat::test::MakeTempDir("elsewhere");
    plat::test::WriteFile(elsewhere + "/target.txt", "keep");
    fs::create_directories(out + "/log");
    fs::create_symlink(elsewhere + "/target.txt", out + "/log/linked.log");
    ASSERT_EQ(::mkfifo((out + "/log/pipe.log").c_str(), 0600), 0);
    fs::create_symlink(elsewhere, out + "/linkedlog");
    BeginRunOutputs();
    EXPECT_EQ(AppendTextToFile(out + "/log/linked.log", "x"), 0);
    EXPECT_EQ(AppendTextToFile(out + "/log/pipe.log", "x"), 0);  // no wait on the pipe
    std::string fullName;
    EXPECT_EQ(CreateOutputFile(out + "/linkedlog/x", "obj.bin", fullName), 0);
    EXPECT_TRUE(RunWriteFailed());
    EXPECT_EQ(ReadAll(elsewhere + "/target.txt"), "keep");
    EXPECT_FALSE(fs::exists(elsewhere + "/obj.bin"));
    // A log folder that is a link: the named output folder has no fallback.
    Settings().commandLineFlags |= kFlagOutputFolder;
    Settings().outputLogPath = out + "/linkedlog/run.log";
    EXPECT_EQ(OpenTraceFiles(), 0);
    EXPECT_FALSE(fs::exists(elsewhere + "/run.log"));
}

TEST_F(Collection, AFullDiskFailsTheRunInsteadOfEndingNormally) {
    Devices({"Nemba-N1"});
    Detect();
    SelectScanner(0);
    SelectScannerData(0);
    Settings().executionScannerName = "Nemba-N1";
    ClearSelection();
    for (int o : {0, 1, 8}) Selection().flags[o] = 1;
    // The disk fills after the first 600 bytes of every file: writes past
    // that fail as on a full disk.
    struct FileLimit {
        rlimit before{};
        void (*handler)(int) = nullptr;
        FileLimit() {
            ::getrlimit(RLIMIT_FSIZE, &before);
            handler = std::signal(SIGXFSZ, SIG_IGN);
            rlimit small = before;
            small.rlim_cur = 600;
            ::setrlimit(RLIMIT_FSIZE, &small);
        }
        ~FileLimit() {
            ::setrlimit(RLIMIT_FSIZE, &before);
            std::signal(SIGXFSZ, handler);
        }
    };
    std::int32_t result = 0;
    {
        const FileLimit limit;
        RunCollection("Nemba-N1", &result);
    }
    EXPECT_EQ(result, -1000);
    EXPECT_NE(Settings().exitCode, 0);
    EXPECT_EQ(ReadAll(Log("ScannerLog.log")).find("Normal End"), std::string::npos);
}

}  // namespace
}  // namespace fwlogtool
