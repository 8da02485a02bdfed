// The device data readers against the simulated scanner: each object read is
// checked byte for byte against what the device holds.
#include "tools/fwlogtool/AspiAccess.h"
#include "tools/fwlogtool/Commands.h"
#include "tools/fwlogtool/DeviceAccess.h"
#include "tools/fwlogtool/Readers.h"
#include "tools/fwlogtool/RunSettings.h"
#include "tools/fwlogtool/TraceLog.h"

#include "simscanner/FirmwareLogs.h"
#include "simscanner/SimScanner.h"

#include "platform/base/Paths.h"
#include "platform/sti/Sti.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <vector>

namespace fwlogtool {
namespace {

// Fixture that gives each test one simulated scanner and a fresh trace file. SetUp writes the
// device list, points the settings at a temporary folder, then runs the program's own preparation
// up to scanner detection, so a test can call the COM_ readers at once with row 0. The tests pass
// the model name as an argument, so this single scanner answers for many model groups. Return
// codes, phase bytes, buffers and trace text are then compared with the simulator's own data or
// formulas.
class Readers : public ::testing::Test {
protected:
    // The order matters: the settings are reset before their paths are filled in, and the device
    // list must exist before DetectScanners looks for scanners. The trace is deleted last, so
    // lines written during preparation cannot upset tests that compare the whole file.
    void SetUp() override {
        plat::SetMessageBoxHeadless(true);
        ResetSettings();
        // Exactly one device, hence the 1 expected from DetectScanners. The InternalName is also
        // the name under which a second client opens it in the failure test.
        const std::string ini = "[Devices]\nCount=1\n[Device0]\nVendor=Korvane\nDeviceName=Brevik DX100\n"
                                "Product=Brevik DX100\nFirmware=0D07\nInternalName=Sim-0\n";
        ASSERT_TRUE(plat::test::WriteFile(plat::JoinPath(plat::StateFolder("simscanner"), "devices.ini"), ini));
        folder_ = plat::test::MakeTempDir("prog");
        Settings().iniPath = folder_ + "/fwlogtool.ini";
        Settings().outputLogPath = folder_ + "/ScannerLog.log";
        Settings().traceEnabled = true;
        ReadModelList();
        ASSERT_EQ(AllocBuffer(), 1);
        ASSERT_EQ(CheckTwainNotRunning(), 0);
        ASSERT_EQ(DetectScanners(), 1);
        std::remove(TracePath().c_str());
    }
    void TearDown() override {
        CloseStillImage();
        FreeBuffer();
    }
    // Reads the file afresh at each call, so a test sees the lines added since its last look.
    // Lines accumulate until the test removes the file.
    std::string Trace() { return plat::test::ReadFile(TracePath()); }
    std::string folder_;
};

TEST_F(Readers, IdentityAndFirmwareVersion) {
    // Zeroed like the expected record below. The trace reports 0xC, that is 12 bytes received, so
    // the 32-byte comparison also covers the tail behind the answer.
    std::uint8_t identity[32] = {};
    ASSERT_EQ(COM_GetDeviceID("Brevik DX100", identity, 0), 1);
    // The device's identity record: serial number, serial characters, suffix.
    std::uint8_t expected[32] = {};
    simscanner::DeviceIdRecord(0, expected);
    EXPECT_EQ(std::memcmp(identity, expected, sizeof identity), 0);
    // Spot checks with fixed positions, independent of the whole-record comparison: the low byte
    // of the serial number at 3 and four characters at 6 to 9.
    EXPECT_EQ(identity[3], simscanner::kDeviceSerialBase & 0xFF);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(identity) + 6, 4), "KVRA");
    EXPECT_EQ(Trace(),
              ",,COM_GetDeviceID\r\n,,COM_GetDeviceID,SendDiagnostic,(GET DEVICE ID   )\r\n"
              ",,COM_GetDeviceID,ReceiveDiagnostic,(GET DEVICE ID   ),Size=0xC\r\n");
    std::uint8_t version[128];
    // A fill value the answer should not reach shows where writing stops: byte 15 is overwritten
    // with 0 and byte 16 keeps 0xEE.
    std::memset(version, 0xEE, sizeof version);
    ASSERT_EQ(COM_GetFirmVersion("Brevik DX100", "", version, 0), 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(version), 4), "0D07");
    EXPECT_EQ(version[15], 0);
    EXPECT_EQ(version[16], 0xEE);  // 16 bytes for this model

    // The Kemlo model: no exchange, the INQUIRY revision.
    std::memset(identity, 0x11, sizeof identity);
    // Success without touching the buffer: the 0x11 fill must survive. A caller cannot take a
    // return of 1 as proof that the identity was filled in.
    EXPECT_EQ(COM_GetDeviceID("Kemlo 1", identity, 0), 1);
    EXPECT_EQ(identity[0], 0x11);
    ASSERT_EQ(COM_GetFirmVersion("Kemlo 1", "", version, 0), 1);
    // Bytes 32 to 35 of standard INQUIRY data hold the product revision. The reader copies these
    // four from the scanner table row and ends them with a zero.
    EXPECT_EQ(std::memcmp(version, ScannerTable().rows[0].inquiry + 32, 4), 0);
    EXPECT_EQ(version[4], 0);
}

TEST_F(Readers, EepromAndMemory) {
    // The reference: the device's EEPROM as the drivers read it.
    plat::IStiDevice* device = nullptr;
    ASSERT_GE(StillImage()->CreateDevice(ScannerTable().rows[0].deviceName, plat::STI_DEVICE_CREATE_BOTH, &device, nullptr), 0);
    // SendDiagnostic and ReceiveDiagnostic take no device argument; they work on the current
    // device set here.
    SetCurrentDevice(device);
    ASSERT_EQ(SendDiagnostic(reinterpret_cast<const std::uint8_t*>("DEBUG,E2T,RED  W"), 16), 1);
    std::uint8_t reference[512];
    ASSERT_EQ(ReceiveDiagnostic(reference, sizeof reference), 1);
    // Cleared before the release, so the shared current device never points to a released object.
    // The release also gives up this test's hold before the readers open the scanner themselves.
    SetCurrentDevice(nullptr);
    device->Release();

    std::uint8_t buffer[1024];
    std::uint8_t phase = 0, length[2] = {};
    // The fourth argument selects the kind of EEPROM read: kind 1 is compared over 512 bytes here,
    // kind 0 over the first 256 below.
    ASSERT_EQ(COM_GetEEPROM("Brevik DX100", "", buffer, 1, &phase, length, 0), 1);
    EXPECT_EQ(std::memcmp(buffer, reference, 512), 0);
    ASSERT_EQ(COM_GetEEPROM("Brevik DX100", "", buffer, 0, &phase, length, 0), 1);
    EXPECT_EQ(std::memcmp(buffer, reference, 256), 0);

    std::uint8_t memory[1024];
    ASSERT_EQ(COM_GetMemoryDump("Brevik DX100", "", 0x20001F0, 1024, memory, 0), 1);
    // The simulated memory holds the low address byte XOR 0x5A. At i = 0 that is 0xF0 ^ 0x5A =
    // 0xAA; at i = 16 the address reaches 0x2000200 and the value is 0x5A. A block placed at a
    // wrong offset shows up unless it is off by a multiple of 256.
    for (int i = 0; i < 1024; ++i) ASSERT_EQ(memory[i], ((0x20001F0 + i) & 0xFF) ^ 0x5A) << i;
    EXPECT_NE(Trace().find(",,COM_GetMemoryDump,SendDiagnostic,(DEBUG_RAM_RED   ),Adr=0x20001F0\r\n"), std::string::npos);

    std::uint8_t status[32];
    EXPECT_EQ(COM_GetHardwareStatus("Brevik DX100", status, sizeof status, 0), 1);
}

TEST_F(Readers, FailuresReportTheirStage) {
    std::uint8_t buffer[64];
    // A command the device rejects: -3 with the SRB line in the trace, and
    // the scanner free again for the next reader.
    EXPECT_EQ(COM_GetCalibration("Brevik DX100", "", buffer, 1, 300, 0), -3);
    const std::string trace = Trace();
    EXPECT_NE(trace.find(",,COM_GetCalibration,SendDiagnostic,(GET FACTORY CLB ),Type=0x1,Resolution=0x12C\r\n"),
              std::string::npos);
    EXPECT_NE(trace.find(",,,SRB Status = 0x"), std::string::npos);
    // Succeeds only if the failed reader let go of the scanner on its error path.
    EXPECT_EQ(COM_DeviceCheck(0), 1);

    // A scanner another client holds: -10.
    plat::IStillImage* sti = nullptr;
    // A separate still image instance plays the other client, so the lock belongs to a device
    // object the readers know nothing about.
    ASSERT_GE(StiCreateInstanceW(nullptr, plat::STI_VERSION, &sti, nullptr), 0);
    plat::IStiDevice* held = nullptr;
    ASSERT_GE(sti->CreateDevice(u"Sim-0", plat::STI_DEVICE_CREATE_BOTH, &held, nullptr), 0);
    ASSERT_GE(held->LockDevice(0), 0);
    // The lock is refused before any command is sent, so the stage code is -10 and not the -3 of a
    // rejected command.
    EXPECT_EQ(COM_GetDeviceID("Brevik DX100", buffer, 0), -10);
    EXPECT_NE(Trace().find(",,,Scanner not Lock Device.(Return Code = -10)\r\n"), std::string::npos);
    // The lock goes first, then the device, then the instance that created it.
    held->UnLockDevice();
    held->Release();
    sti->Release();
    // Only row 0 exists. A row outside the table yields the same -10 as a held scanner, so the
    // code alone does not tell the two apart.
    EXPECT_EQ(COM_GetDeviceID("Brevik DX100", buffer, 5), -10);  // no such row
}

TEST_F(Readers, SystemOnChipModelsFromTheIniFile) {
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // IsSocModel reads it. One NAME_ value may hold several model names: DX100 matches, the
    // unlisted DX300 does not.
    std::ofstream(Settings().iniPath) << "[SOC_SCANNER]\nNAME_000=Brevik DX100 Brevik DX200\n";
    EXPECT_TRUE(IsSocModel("Brevik DX100"));
    EXPECT_FALSE(IsSocModel("Brevik DX300"));
    std::uint8_t version[128];
    std::memset(version, 0xEE, sizeof version);
    ASSERT_EQ(COM_GetFirmVersion("Brevik DX100", "", version, 0), 1);
    // The same model gave 16 bytes without the INI entry. A zero at index 63, where the fill was
    // 0xEE, shows the longer answer.
    EXPECT_EQ(version[63], 0);  // 64-byte answer
}

TEST_F(Readers, PrnuInTwoStepsForTheCalibrationAndCompactModels) {
    for (const char* model : {"Calbo 1", "Compa 2", "Compa-i 3"}) {
        // Each model is compared with a complete trace, so the lines of the previous one must go.
        std::remove(TracePath().c_str());
        std::vector<std::uint8_t> buffer(4096, 0xEE);
        std::uint8_t phase = 0;
        ASSERT_EQ(COM_GetPRNU(model, "", buffer.data(), &phase, 0), 1) << model;
        EXPECT_EQ(phase, 2);
        // Both answers lie back to back in the buffer: 8 information bytes and 0x120 = 288 point
        // bytes make 296. Index 296 must still hold the fill.
        for (std::uint32_t i = 0; i < 296; ++i) ASSERT_EQ(buffer[i], simscanner::PrnuStepByte(i)) << model << " " << i;
        EXPECT_EQ(buffer[296], 0xEE);
        EXPECT_EQ(Trace(), ",,COM_GetPRNU\r\n,,COM_GetPRNU,SendDiagnostic,(GET PRNU INFO   )\r\n"
                           ",,COM_GetPRNU,ReceiveDiagnostic,(GET PRNU INFO   ),Size=0x8\r\n"
                           ",,COM_GetPRNU,SendDiagnostic,(GET PRNU POINT  )\r\n"
                           ",,COM_GetPRNU,ReceiveDiagnostic,(GET PRNU POINT  ),Size=0x120\r\n");
    }
    // Every other model: the raw command, 2304 bytes, the phase byte untouched.
    std::remove(TracePath().c_str());
    std::vector<std::uint8_t> buffer(4096, 0xEE);
    // An arbitrary non-zero start value, so that a reader writing 0, 1 or 2 here would be noticed.
    std::uint8_t phase = 7;
    ASSERT_EQ(COM_GetPRNU("Brevik DX100", "", buffer.data(), &phase, 0), 1);
    EXPECT_EQ(phase, 7);
    for (std::uint32_t i = 0; i < 2304; ++i) ASSERT_EQ(buffer[i], simscanner::PrnuByte(i)) << i;
    EXPECT_EQ(Trace(), ",,COM_GetPRNU\r\n,,COM_GetPRNU,SendDiagnostic,( 0x F0 80 09 00 )\r\n"
                       ",,COM_GetPRNU,ReceiveDiagnostic,( 0x F0 80 09 00 ),Size=0x900\r\n");
    // A pulled cable at the second exchange: phase 2 names the points.
    ASSERT_EQ(SimScannerControl(0, "diagdisconnect 2"), 0);
    // Set back to 0 so that the 2 below must come from this call. The phase names the step that
    // was under way, not the last one completed.
    phase = 0;
    EXPECT_EQ(COM_GetPRNU("Calbo 1", "", buffer.data(), &phase, 0), -3);
    EXPECT_EQ(phase, 2);
    SimScannerControl(0, "reconnect");
}

TEST_F(Readers, EventByteByModelGroup) {
    // The reference EEPROM as the drivers read it.
    plat::IStiDevice* device = nullptr;
    ASSERT_GE(StillImage()->CreateDevice(ScannerTable().rows[0].deviceName, plat::STI_DEVICE_CREATE_BOTH, &device, nullptr), 0);
    SetCurrentDevice(device);
    // Marks in bytes 116 to 121 that no group shares with another.
    std::uint8_t write[16 + 4 + 6] = {'D', 'E', 'B', 'U', 'G', ',', 'E', '2', 'T', ',', 'W', 'R', 'T', ' ', ' ', 'W',
                                      0, 116, 0, 6, 0xA1, 0xA2, 0xA3, 0xA4, 0xB5, 0xC6};
    ASSERT_EQ(SendDiagnostic(write, sizeof write), 1);
    // Read back after the write, so the reference contains the marks. The two assertions on bytes
    // 116 and 120 confirm that the write landed before any reader is judged by it.
    ASSERT_EQ(SendDiagnostic(reinterpret_cast<const std::uint8_t*>("DEBUG,E2T,RED  W"), 16), 1);
    std::uint8_t eeprom[512];
    ASSERT_EQ(ReceiveDiagnostic(eeprom, sizeof eeprom), 1);
    SetCurrentDevice(nullptr);
    device->Release();
    ASSERT_EQ(eeprom[116], 0xA1);
    ASSERT_EQ(eeprom[120], 0xB5);
    // Either of the bits 0x01 and 0x08 in byte 32 of the stored page makes the mark 1.
    const std::uint8_t imprinter = (ScannerTable().rows[0].pageF0[32] & 0x09) ? 1 : 0;
    const struct {
        const char* model;
        int byte;  // -1: the imprinter mark
    } cases[] = {{"xantu 1", 120}, {"rasko 1", 120}, {"sotek 1", 120}, {"trivo 1", 120}, {"vemor 1", 120},
                 {"DulvaZ 1", 116}, {"Sarno 1", 116}, {"Galet 1", 121}, {"Tamor 1", -1}};
    for (const auto& c : cases) {
        std::vector<std::uint8_t> buffer(66560, 0);
        std::uint8_t phase = 0;
        ASSERT_EQ(COM_GetEvent(c.model, "", buffer.data(), &phase, 0), 1) << c.model;
        EXPECT_EQ(buffer[2], imprinter) << c.model;
        // Byte 3 depends on the model group: 0xB5 for the models with 120, 0xA1 for 116, 0xC6 for
        // 121. Tamor repeats the imprinter mark of byte 2.
        EXPECT_EQ(buffer[3], c.byte < 0 ? imprinter : eeprom[c.byte]) << c.model;
    }
}

TEST_F(Readers, EventLogIsReadFromTheLastBlockToTheFirst) {
    // The reference: the device log as one read.
    plat::IStiDevice* device = nullptr;
    ASSERT_GE(StillImage()->CreateDevice(ScannerTable().rows[0].deviceName, plat::STI_DEVICE_CREATE_BOTH, &device, nullptr), 0);
    SetCurrentDevice(device);
    const std::uint8_t lengthRequest[17] = {'G', 'E', 'T', ' ', 'D', 'E', 'V', ' ', 'L', 'O', 'G', ' ', 'L', 'E', 'N', ' ', 1};
    ASSERT_EQ(SendDiagnostic(lengthRequest, 17), 1);
    std::uint8_t head[4];
    ASSERT_EQ(ReceiveDiagnostic(head, 4), 1);
    // High byte first: a head of 0x01 0x20 would mean 288 bytes. The data request below sends the
    // length back in the same order.
    const std::uint32_t length = std::uint32_t(head[0]) << 8 | head[1];
    std::vector<std::uint8_t> reference(length);
    // An empty log has nothing to request, so the reference stays empty and the reader is expected
    // to return 0 further down.
    if (length) {
        std::uint8_t request[21] = {'G', 'E', 'T', ' ', 'D', 'E', 'V', ' ', 'L', 'O', 'G', ' ', 'D', 'A', 'T', ' ', 1,
                                    std::uint8_t(length >> 8), std::uint8_t(length), 0, 0};
        ASSERT_EQ(SendDiagnostic(request, 21), 1);
        ASSERT_EQ(ReceiveDiagnostic(reference.data(), length), 1);
    }
    SetCurrentDevice(nullptr);
    device->Release();

    // Room for the 4-byte head and the log, with 512 bytes to spare.
    std::vector<std::uint8_t> buffer(4 + length + 512);
    std::uint8_t phase = 0;
    const int rc = COM_GetEvent("Brevik DX100", "", buffer.data(), &phase, 0);
    if (length == 0) {
        EXPECT_EQ(rc, 0);
        return;
    }
    ASSERT_EQ(rc, 1);
    EXPECT_EQ(phase, 4);
    EXPECT_EQ(buffer[0], head[0]);
    EXPECT_EQ(buffer[1], head[1]);
    // The log starts behind the 4-byte head. Equality with the single read shows that blocks
    // fetched from last to first still end up in ascending order.
    EXPECT_EQ(std::memcmp(buffer.data() + 4, reference.data(), length), 0);
}

// Each object against the device's formula, byte for byte.
void ExpectBytes(const std::uint8_t* got, std::uint32_t size, std::uint8_t (*byte)(std::uint32_t), const char* what) {
    // A fatal assertion in a helper leaves the helper, not the calling test. It stops at the first
    // wrong byte, and the test then goes on with its next line.
    for (std::uint32_t i = 0; i < size; ++i) ASSERT_EQ(got[i], byte(i)) << what << " byte " << i;
}

TEST_F(Readers, LogsAreReadAsTheDeviceAnnouncesThem) {
    std::vector<std::uint8_t> buffer(70000, 0xEE);
    std::uint8_t phase = 0, count[2] = {};
    ASSERT_EQ(COM_GetErrorLog("Brevik DX100", "", buffer.data(), count, &phase, 0), 1);
    EXPECT_EQ(phase, 2);
    // The count comes back high byte first. The trace below shows 4 entries, and 4 times 16 bytes
    // is the 0x40 received.
    EXPECT_EQ(count[0] << 8 | count[1], int(simscanner::kErrorLogEntries));
    ExpectBytes(buffer.data(), simscanner::kErrorLogEntries * 16, simscanner::ErrorLogByte, "error log");
    EXPECT_EQ(buffer[simscanner::kErrorLogEntries * 16], 0xEE);
    EXPECT_NE(Trace().find(",,COM_GetErrorLog,SendDiagnostic,(ERROR LOG       ),ErrNo=0x0, ErrCnt=0x4\r\n"
                           ",,COM_GetErrorLog,ReceiveDiagnostic,(ERROR LOG       ),Size=0x40\r\n"),
              std::string::npos);

    ASSERT_EQ(COM_GetLError("Brevik DX100", "", buffer.data(), &phase, 0), 1);
    ExpectBytes(buffer.data(), simscanner::kLastErrorEntries * 16, simscanner::LastErrorByte, "last error");
    ASSERT_EQ(COM_GetLifetimeLog("Brevik DX100", "", buffer.data(), &phase, 0), 1);
    EXPECT_EQ(phase, 2);
    ExpectBytes(buffer.data(), simscanner::kLifetimeLength, simscanner::LifetimeByte, "lifetime log");

    // A pulled cable at the entries: phase 2, the count kept.
    ASSERT_EQ(SimScannerControl(0, "diagdisconnect 2"), 0);
    EXPECT_EQ(COM_GetErrorLog("Brevik DX100", "", buffer.data(), count, &phase, 0), -3);
    EXPECT_EQ(phase, 2);
    SimScannerControl(0, "reconnect");
}

TEST_F(Readers, EepromKindsAndTheBackupSequence) {
    std::vector<std::uint8_t> buffer(65552, 0xEE);
    // Backup, test 21: the announced length only for the SoC and upright models.
    const struct {
        const char* model;
        std::uint8_t test;
        std::uint32_t size;
        bool lengthOut;
    } backups[] = {{"Brevik DX100", 21, 512, false}, {"Tamor 1", 21, simscanner::kBackupLength, true},
                   {"Shadra 1", 21, simscanner::kBackupLength, true}, {"Tamor 1", 27, 512, false}};
    for (const auto& b : backups) {
        std::fill(buffer.begin(), buffer.end(), 0xEE);
        // The phase byte is input as well as output: it carries the test number in and comes back
        // as 4. The length starts as 0x0200 = 512, so an untouched value can be told from an
        // announced one.
        std::uint8_t phase = b.test, length[2] = {0x02, 0x00};
        ASSERT_EQ(COM_GetEEPROM(b.model, "", buffer.data(), 4, &phase, length, 0), 1) << b.model;
        EXPECT_EQ(phase, 4);
        // Tamor shows that the model alone does not decide: test 21 returns the announced length,
        // test 27 leaves 512.
        EXPECT_EQ(std::uint32_t(length[0] << 8 | length[1]), b.lengthOut ? simscanner::kBackupLength : 512u) << b.model;
        ExpectBytes(buffer.data(), b.size, simscanner::BackupByte, b.model);
        EXPECT_EQ(buffer[b.size], 0xEE) << b.model;
    }
    // Imprinter EEPROMs: the phase byte chooses the second.
    for (std::uint8_t which : {0, 2}) {
        std::uint8_t phase = which, length[2] = {};
        ASSERT_EQ(COM_GetEEPROM("Brevik DX100", "", buffer.data(), 5, &phase, length, 0), 1);
        // A phase of 0 selects imprinter EEPROM 0 and a phase of 2 selects number 1; 64 bytes are
        // checked for each.
        for (std::uint32_t i = 0; i < 64; ++i) ASSERT_EQ(buffer[i], simscanner::ImpEepromByte(which ? 1 : 0, i)) << i;
    }
    std::uint8_t phase = 0, length[2] = {};
    ASSERT_EQ(COM_GetEEPROM("Calbo 1", "", buffer.data(), 3, &phase, length, 0), 1);
    ExpectBytes(buffer.data(), 128, simscanner::E2p1kByte, "E2P1K");
    // The Kemlo model's NVRAM through READ(10), no diagnostic.
    std::remove(TracePath().c_str());
    ASSERT_EQ(COM_GetEEPROM("Kemlo 1", "", buffer.data(), 6, &phase, length, 0), 1);
    ExpectBytes(buffer.data(), simscanner::kNvramLength, simscanner::NvramByte, "NVRAM");
    EXPECT_EQ(Trace(), ",,COM_GetEEPROM\r\n,,COM_GetEEPROM,Read,(Read NVRAM Data)\r\n");
    // Extended EEPROM: one half for Zimra and the Pirno variant, two otherwise.
    for (const char* model : {"Zimra 1", "Pirno-V 1", "Brevik DX100"}) {
        std::fill(buffer.begin(), buffer.end(), 0xEE);
        ASSERT_EQ(COM_GetEEPROM(model, "", buffer.data(), 2, &phase, length, 0), 1) << model;
        const std::uint32_t size = std::strcmp(model, "Brevik DX100") == 0 ? 1024 : 512;
        // The phase counts the halves read: 1024 / 512 = 2 for the DX100, 512 / 512 = 1 for the
        // other two. The fill value behind the last half must survive.
        EXPECT_EQ(phase, size / 512) << model;
        ExpectBytes(buffer.data(), size, simscanner::ExEepromByte, model);
        EXPECT_EQ(buffer[size], 0xEE) << model;
    }
}

}  // namespace
}  // namespace fwlogtool
