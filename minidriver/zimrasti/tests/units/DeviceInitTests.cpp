// The tuning file, the firmware update and the EEPROM image, against the
// simulated firmware-protocol device.
#include "minidriver/zimrasti/ScsiConverter.h"

#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/config/Ini.h"
#include "platform/kernel/Handle.h"
#include "platform/sti/DeviceFile.h"
#include "simscanner/FirmwareDevice.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace zimrasti;

namespace {

// Exercises what prepares a device for use: reading the tuning file, choosing and sending
// firmware, and reading and writing the EEPROM image. The tests call these functions directly on a
// CScsiConverter whose handle and model the fixture has set. Files written to the state folders
// are the input, and the simulator's command log shows what was really sent. The log is emptied
// just before the call under test, so that the counts cover that call alone.
const char* kDeviceInitPort = "\\\\.\\Usbscan0";

// Reading empties the log by default, so each call returns what was sent since the one before. A
// call whose result is dropped just discards earlier commands.
std::vector<SimFirmLoggedCommand> InitLog(bool clear = true) {
    std::vector<SimFirmLoggedCommand> e(4096);
    uint32_t n = 0;
    SimScannerFirmGetLog(kDeviceInitPort, e.data(), 4096, &n, clear ? 1 : 0);
    e.resize(n);
    return e;
}

// withData selects one of two groups: false counts entries without data, not all entries of the
// command.
int InitCountOf(const std::vector<SimFirmLoggedCommand>& log, uint8_t command, bool withData = false) {
    int n = 0;
    for (const auto& e : log) n += e.command == command && (e.dataLength > 0) == withData;
    return n;
}

// Writes a file filled with 0x11 and puts four version characters at offset 256, provided they
// fit. The name and the version are independent: the driver picks a file by its name, while the
// device reports the version found in the bytes. The helper returns void because a fatal gtest
// assertion needs that.
void WriteFirmware(const std::string& folder, const std::string& name, const char version[5], size_t size) {
    plat::CreateDirectories(folder);
    std::vector<uint8_t> bytes(size, 0x11);
    if (size > 260) std::memcpy(bytes.data() + 256, version, 4);  // the simulated device reads its version here
    std::FILE* f = std::fopen(plat::JoinPath(folder, name).c_str(), "wb");
    ASSERT_TRUE(f);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

class DeviceInit : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SimScannerFirmControl(kDeviceInitPort, "reset"), 0);
        file = plat::CreateDeviceFileA(kDeviceInitPort, plat::GENERIC_READ | plat::GENERIC_WRITE, 0, nullptr,
                                       plat::OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(file, plat::INVALID_HANDLE_VALUE);
        conv.firm.SetDeviceHandle(file);
        conv.firm.modelId = kModelZimra;
        windows = plat::StateFolder("Windows");
        firmware = plat::JoinPath(windows, kFirmwareFolder);
        // Drops whatever the setup itself logged, so a test starts counting from zero.
        InitLog();
    }
    void TearDown() override { plat::CloseHandle(file); }
    // Writes to the tuning file of the model set at this moment, so a test that changes modelId
    // has to do so before calling this. A null value removes the key.
    void Tune(const char* section, const char* key, const char* value) {
        plat::WritePrivateProfileString(section, key, value, TuningFilePath(conv.firm.modelId).c_str());
    }
    HANDLE file = nullptr;
    CScsiConverter conv;
    std::string windows, firmware;
};

TEST_F(DeviceInit, TuningFileValuesAndDefaults) {
    ReadTuningFile(conv);
    // A reference and not a copy, so the checks after later ReadTuningFile calls see the new
    // values.
    const TuningValues& t = conv.firm.tuning;
    EXPECT_EQ(t.dumpValue, 0);
    EXPECT_EQ(t.widths.c150Bp, 3520);
    EXPECT_EQ(t.zebraLineStart, -1);
    EXPECT_EQ(t.bpGrayFromColor, 0);  // BPGrayFrom600dpiGray 1 turns it off
    EXPECT_EQ(t.useRfid, 0);
    EXPECT_EQ(conv.firm.powerOffOverride, -1);

    conv.firm.modelId = kModelPirnoA;
    // The text before the blank is the path, to which the model name is added; the number after it
    // is stored plus one, so 3 gives 4. No number counts as 0 and gives 1, which leaves 0 to mean
    // no dump at all.
    Tune("DUMPData", "File", "/tmp/dumps/ 3");
    Tune("DEVICE_SCANNING_WIDTH", "ZebraLineStart", "2");
    Tune("DEVICE_SCANNING_WIDTH", "C300_AC", "2000");
    Tune("BPGrayFromColor", "Mode", "3");
    // PowerOff 10000 is not accepted and leaves the override at -1, while Notify 5 is taken as it
    // stands.
    Tune("Lot6Time", "PowerOff", "10000");
    Tune("Lot6Time", "Notify", "5");
    ReadTuningFile(conv);
    EXPECT_STREQ(t.dumpPrefix, "/tmp/dumps/pirnoa");
    EXPECT_EQ(t.dumpValue, 4);
    EXPECT_EQ(t.zebraLineStart, 2);
    EXPECT_EQ(t.widths.c300Ac, 2000);
    EXPECT_EQ(t.bpGrayFromColor, 0);
    EXPECT_EQ(t.useRfid, 1);
    EXPECT_EQ(conv.firm.powerOffOverride, -1);
    EXPECT_EQ(conv.firm.notifyOverride, 5);

    struct { const char* file; const char* prefix; int value; } dumps[] = {
        {"d/", "d/pirnoa", 1}, {"d/ 0", "d/pirnoa", 1}, {"", "", 0}};
    for (const auto& d : dumps) {
        Tune("DUMPData", "File", d.file);
        // 4 is not accepted, and the result is -1 and not the 2 from the earlier read: a refused
        // value does not keep the old one.
        Tune("DEVICE_SCANNING_WIDTH", "ZebraLineStart", "4");
        ReadTuningFile(conv);
        EXPECT_STREQ(t.dumpPrefix, d.prefix) << d.file;
        EXPECT_EQ(t.dumpValue, d.value) << d.file;
        EXPECT_EQ(t.zebraLineStart, -1);
    }
}

TEST_F(DeviceInit, NewestInstalledFirmwareWinsInStringOrder) {
    // With nothing installed the search still returns a name, version 0000 in the system
    // directory, so callers get a version that sorts below a real one.
    FirmwareFile none = FindFirmwareFile(kModelZimra, windows);
    EXPECT_EQ(none.version, "0000");
    EXPECT_EQ(none.path, plat::JoinPath(SystemDirectory(), "zma_0000.nal"));
    WriteFirmware(firmware, "zma_0102.nal", "0102", 300);
    WriteFirmware(firmware, "zma_0a01.nal", "0A01", 300);
    WriteFirmware(firmware, "pnoa_0B00.nal", "0B00", 300);
    FirmwareFile f = FindFirmwareFile(kModelZimra, windows);
    // As text 0A01 sorts after 0102, because A follows 1 in the second place. The version is
    // reported in capitals although the path keeps the file's lower case. The higher 0B00 does not
    // count, since its name belongs to another model.
    EXPECT_EQ(f.version, "0A01");
    EXPECT_EQ(f.path, plat::JoinPath(firmware, "zma_0a01.nal"));
    EXPECT_EQ(FindFirmwareFile(kModelPirnoA, windows).version, "0B00");
}

TEST_F(DeviceInit, FirmwareUpdate) {
    // Running 0100, nothing newer installed: nothing is sent.
    EXPECT_EQ(UpdateFirmware(conv, windows), 0);
    EXPECT_EQ(InitCountOf(InitLog(), 0x06), 0);

    // A loader-only device gets the firmware without 1B 17 and then runs it.
    WriteFirmware(firmware, "zma_0200.nal", "0200", 256 + 65536 + 1);
    ASSERT_EQ(SimScannerFirmControl(kDeviceInitPort, "loader on"), 0);
    EXPECT_EQ(UpdateFirmware(conv, windows), 0);
    auto log = InitLog();
    EXPECT_EQ(InitCountOf(log, 0x17), 0);
    EXPECT_EQ(InitCountOf(log, 0x06), 1);
    EXPECT_EQ(InitCountOf(log, 0x16, true), 1);
    uint8_t info[32];
    // The version text is refreshed by reading the device information, so this shows that the
    // device now runs the new firmware.
    ASSERT_EQ(conv.firm.ReadDeviceInfo(info), 0);
    EXPECT_STREQ(conv.firm.firmwareVersion, "0200");

    // A running older firmware is stopped first.
    ASSERT_EQ(SimScannerFirmControl(kDeviceInitPort, "reset"), 0);
    InitLog();
    // The 0200 file from the step above is still installed and is newer than what runs after the
    // reset.
    EXPECT_EQ(UpdateFirmware(conv, windows), 0);
    EXPECT_EQ(InitCountOf(InitLog(), 0x17), 1);

    // A file too short to hold the firmware starts no download.
    ASSERT_EQ(SimScannerFirmControl(kDeviceInitPort, "reset"), 0);
    // 65792 bytes is 256 + 65536, one byte less than the file accepted above. Being the newest,
    // 0300 is chosen, and its failure ends the update without falling back to the usable 0200.
    WriteFirmware(firmware, "zma_0300.nal", "0300", 65792);
    InitLog();
    EXPECT_EQ(UpdateFirmware(conv, windows), plat::E_FAIL);
    EXPECT_EQ(InitCountOf(InitLog(), 0x06), 0);
}

TEST_F(DeviceInit, EepromImageThroughTheAddressTable) {
    ASSERT_EQ(ReadEepromImage(conv), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(conv.eepromImage + 100), 3), "ZM1");
    EXPECT_EQ(conv.eepromImage[247], 7);

    // Only the byte that differs is written, to its device address.
    const uint8_t same[3] = {conv.eepromImage[99], 0x42, conv.eepromImage[101]};
    InitLog();
    // Bytes 99 and 101 are passed with their present values, so only byte 100 differs. The address
    // table sends it to device address 0x7A, which is the first byte of the logged data; the
    // fourth is the new value.
    EXPECT_EQ(WriteEepromImage(conv, 99, 3, same), 0);
    auto log = InitLog();
    ASSERT_EQ(InitCountOf(log, 0x94, true), 1);
    for (const auto& e : log)
        if (e.command == 0x94 && e.dataLength) {
            EXPECT_EQ(std::vector<uint8_t>(e.data, e.data + 4), (std::vector<uint8_t>{0x7A, 0, 1, 0x42}));
        }

    // Without a pair: written as it is only with EEPROM256AllCopy, and never
    // to an address that another image byte maps to.
    const uint8_t v = 0x33;
    // Image byte 2 has no entry in the table. Without the setting the call still returns 0 but
    // sends nothing.
    EXPECT_EQ(WriteEepromImage(conv, 2, 1, &v), 0);
    EXPECT_EQ(InitCountOf(InitLog(), 0x94, true), 0);
    Tune("EEPROM256AllCopy", "Mode", "1");
    ReadTuningFile(conv);
    const uint8_t w = 0x34;
    EXPECT_EQ(WriteEepromImage(conv, 2, 1, &w), 0);
    // 0x56 is a device address that some other image byte maps to, so this write is skipped even
    // with the setting on. The single logged write is therefore the one to address 2.
    EXPECT_EQ(WriteEepromImage(conv, 0x56, 1, &w), 0);
    log = InitLog();
    ASSERT_EQ(InitCountOf(log, 0x94, true), 1);
    for (const auto& e : log)
        if (e.command == 0x94 && e.dataLength) { EXPECT_EQ(e.data[0], 2); }

    uint8_t out[8];
    // Asking for 8 bytes with room for 4 fails as a whole with -1; there is no partial copy to
    // rely on.
    EXPECT_EQ(ReadEepromImageBytes(conv, 100, 8, out, 4), -1);
    EXPECT_EQ(ReadEepromImageBytes(conv, 100, 3, out, 8), 0);
    // The 0x42 written above is the letter B, so ZM1 now reads as BM1.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 3), "BM1");
}

TEST_F(DeviceInit, OldFirmwareOfTheFirstModelReadsTheShortImage) {
    conv.firm.modelId = kModelPirnoA;
    // The two versions lie on either side of the change: in text order 010A comes before 0110,
    // because 0 precedes 1 in the third place. The older one reads with 0x24, the newer one with
    // 0x95.
    struct { const char* version; uint8_t command; } rows[] = {{"010A", 0x24}, {"0110", 0x95}};
    for (const auto& r : rows) {
        // Sets the version in the converter and not in the device; five bytes include the
        // terminator.
        std::memcpy(conv.firm.firmwareVersion, r.version, 5);
        InitLog();
        ASSERT_EQ(ReadEepromImage(conv), 0);
        EXPECT_EQ(InitCountOf(InitLog(), r.command), 1) << r.version;
    }
}

// A device that reports an error in its status block gets no firmware: the
// error becomes the last device error and nothing more is sent.
TEST_F(DeviceInit, ADeviceInErrorIsNotUpdated) {
    // The file is newer and long enough, as in the successful update, so the device error alone is
    // what stops the download.
    WriteFirmware(firmware, "zma_0200.nal", "0200", 256 + 65536 + 1);
    ASSERT_EQ(SimScannerFirmControl(kDeviceInitPort, "error 7"), 0);
    InitLog();
    // A device problem returns 1, with the cause in lastDeviceError, whereas an unusable file
    // returns E_FAIL.
    EXPECT_EQ(UpdateFirmware(conv, windows), 1);
    EXPECT_EQ(conv.firm.lastDeviceError, 7u);
    const auto log = InitLog();
    EXPECT_EQ(InitCountOf(log, 0x06), 0);
    EXPECT_EQ(InitCountOf(log, 0x13), 0);
}

// A device that answers no status within the bound: the exchange counts as
// broken (0x8002) and no download starts.
TEST_F(DeviceInit, ADeviceWithoutStatusEndsTheUpdateAtTheBound) {
    ASSERT_EQ(SimScannerFirmControl(kDeviceInitPort, "disconnect"), 0);
    // The last argument shortens the wait for a status, so the test does not sit through the
    // default bound.
    EXPECT_EQ(UpdateFirmware(conv, windows, 250), 1);
    EXPECT_EQ(conv.firm.lastDeviceError, 0x8002u);
    ASSERT_EQ(SimScannerFirmControl(kDeviceInitPort, "reconnect"), 0);
    EXPECT_EQ(InitCountOf(InitLog(), 0x06), 0);
}

}  // namespace
