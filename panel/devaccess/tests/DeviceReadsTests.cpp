// The read exports and the EEPROM writes against the simulated scanner,
// per model form: what reaches the device and what its memories hold after.
#include "panel/devaccess/tests/DeviceTestSupport.h"

#include "platform/kernel/FileMapping.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Wait.h"
#include "platform/module/Module.h"
#include "simscanner/FirmwareLogs.h"
#include "simscanner/PanelMemories.h"

namespace devaccess_test {
namespace {

TEST_F(DeviceExports, EepromIsReadInTheFormOfTheModel) {
    struct Case {
        const char* product;
        const char* setup;      // a control command that marks the memory the form reads
        uint32_t at;            // where the mark shows in the image read
        uint8_t value;
        bool diagnostic;        // read by SEND/RECEIVE DIAGNOSTIC, else READ(10) 0x69
    } cases[] = {
        {"SIMSCAN DX100", "eeprom 300 171", 300, 171, true},  // 16-bit form reaches all 1024 bytes
        {"KR-P10", "eeprom 200 77", 200, 77, true},           // plain form
        {"KR-H30", "h3t 100 99", 100, 99, true},              // second memory
        {"KR-B10", "", 5, simscanner::DeviceBlockByte(5), false},  // the device block
    };
    for (const Case& c : cases) {
        const uint16_t h = OpenDevice(c.product);
        if (*c.setup) Control(c.setup);
        uint8_t image[512] = {};
        const uint32_t length = c.diagnostic ? 512 : 128;
        ASSERT_EQ(rztwc_GetEEPROM(h, image, length), 1) << c.product;
        EXPECT_EQ(image[c.at], c.value) << c.product;
        const auto log = Log();
        if (c.diagnostic) {
            EXPECT_EQ(Opcodes(log), (std::vector<uint8_t>{0x00, 0x00, 0x1D, 0x1C})) << c.product;
        } else {
            ASSERT_EQ(Opcodes(log), (std::vector<uint8_t>{0x00, 0x00, 0x28})) << c.product;
            EXPECT_EQ(log[2].cdb[2], 0x69);
        }
    }
}

TEST_F(DeviceExports, DefaultImageAndTheDebugCopyForATestTool) {
    const uint16_t h = OpenDevice("SIMSCAN DX100");
    plat::HANDLE mapping = plat::CreateFileMapping(plat::INVALID_HANDLE_VALUE, nullptr, plat::PAGE_READWRITE, 0, 64,
                                                   "Dummydevaccess");
    plat::HANDLE event = plat::CreateEvent(nullptr, plat::TRUE, plat::FALSE, "TestEvent");
    ASSERT_NE(mapping, nullptr);
    ASSERT_NE(event, nullptr);
    uint8_t image[256] = {};
    ASSERT_EQ(rztwc_GetDefaultEEPROM(h, image, sizeof image, 0), 1);
    for (uint32_t i = 0; i < sizeof image; ++i) ASSERT_EQ(image[i], simscanner::FactoryDefaultByte(i)) << i;
    // The tool's view holds the first bytes read, no more than it has.
    EXPECT_EQ(plat::WaitForSingleObject(event, 0), plat::WAIT_OBJECT_0);
    const auto* view = static_cast<const uint8_t*>(plat::MapViewOfFile(mapping, plat::FILE_MAP_ALL_ACCESS, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(std::memcmp(view, image, 64), 0);
    plat::UnmapViewOfFile(view);
    plat::CloseHandle(event);
    plat::CloseHandle(mapping);

    // In spot mode the pair is framed once.
    rztwc_SetSpotMode(1);
    ClearLog();
    ASSERT_EQ(rztwc_GetDefaultEEPROM(h, image, sizeof image, 0), 1);
    EXPECT_EQ(DiagLengths(Log(), 0x1D), (std::vector<uint32_t>{16, 16, 16}));  // START, GET, END
}

TEST_F(DeviceExports, RegionCodeIsDecodedFromTheRowOfTheModel) {
    {
        const uint16_t h = OpenDevice("SIMSCAN DX100");  // one-byte form at 126, extra at 77
        Control("eeprom 126 26");                        // 0x1A: fields 3 and 2
        Control("eeprom 77 85");
        RztwcRegionRecord r{0xFFFF, 9, 9, 9};
        ASSERT_EQ(rztwc_GetRegionCode(h, &r), 1);
        EXPECT_EQ(r.wideCode, 0);
        EXPECT_EQ(r.fieldA, 3);
        EXPECT_EQ(r.fieldB, 2);
        EXPECT_EQ(r.extra, 85);
        const char* name = "SIMSCAN DX100";
        RztwcRegionRecord r2{};
        ASSERT_EQ(rztwc_GetRegionCode2(&r2, 0, 0, &name), 1);
        EXPECT_EQ(std::memcmp(&r, &r2, sizeof r), 0);
    }
    {
        const uint16_t h = OpenDevice("KR-T20");  // two-byte form at 92
        Control("eeprom 92 18");                   // b = 0x12
        Control("eeprom 93 154");                  // c = 0x9A
        RztwcRegionRecord r{0, 0, 0, 7};
        ASSERT_EQ(rztwc_GetRegionCode(h, &r), 1);
        EXPECT_EQ(r.wideCode, 0x4A);
        EXPECT_EQ(r.fieldA, 3);
        EXPECT_EQ(r.fieldB, 2);
        EXPECT_EQ(r.extra, 0);
    }
    const uint16_t h = OpenDevice("KR-Z99");
    RztwcRegionRecord r{};
    EXPECT_EQ(rztwc_GetRegionCode(h, &r), 0);
    EXPECT_EQ(rztwc_GetErrorInfo(), kRztwcCommandFailed);
    EXPECT_EQ(rztwc_GetRegionCode(h, nullptr), 0);
    EXPECT_EQ(rztwc_GetErrorInfo(), kRztwcBadArgument);
}

TEST_F(DeviceExports, StatusByModel) {
    uint8_t record[8];
    {
        const uint16_t h = OpenDevice("SIMSCAN DX100");
        Control("empty");
        std::memset(record, 0xEE, sizeof record);
        ASSERT_EQ(rztwc_GetStatus(h, record), 1);
        EXPECT_EQ(record[3] & 0x80, 0x80);
        EXPECT_EQ(Opcodes(Log()), std::vector<uint8_t>{0xC2});
        uint8_t status4[16] = {};
        ASSERT_EQ(rztwc_GetStatus4(h, status4, sizeof status4), 1);
        EXPECT_EQ(Opcodes(Log()), std::vector<uint8_t>{0xC5});  // no unit-ready check first
        EXPECT_EQ(rztwc_GetStatus4(h, status4, 0), 0);
        EXPECT_EQ(rztwc_GetErrorInfo(), kRztwcBadArgument);
    }
    {
        const uint16_t h = OpenDevice("KR-S10");  // by REQUEST SENSE
        std::memset(record, 0xEE, sizeof record);
        ASSERT_EQ(rztwc_GetStatus(h, record), 1);
        EXPECT_EQ(Opcodes(Log()), std::vector<uint8_t>{0x03});
        for (uint8_t b : record) EXPECT_EQ(b, 0);
    }
    const uint16_t h = OpenDevice("KL-100");
    EXPECT_EQ(rztwc_GetStatus(h, record), 0);
    EXPECT_EQ(rztwc_GetErrorInfo(), kRztwcCommandFailed);
    EXPECT_TRUE(Log().empty());
}

TEST_F(DeviceExports, CountersFlashAndIdentification) {
    {
        const uint16_t h = OpenDevice("KR-R10");
        Control("eeprom 403 7");  // low byte of the u32 at 0x190
        uint8_t counts[10] = {};
        EXPECT_EQ(rztwc_GetReadCount(h, counts, 9), 0);
        EXPECT_EQ(rztwc_GetErrorInfo(), kRztwcBadArgument);
        EXPECT_TRUE(Log().empty());
        ASSERT_EQ(rztwc_GetReadCount(h, counts, 10), 1);
        EXPECT_EQ(counts[3], 7);
    }
    struct Flash {
        const char* product;
        uint8_t selector;  // 0: the model keeps no flash image
    } flashes[] = {{"KR-F10", 0x15}, {"KR-F20", 0x1B}, {"SIMSCAN DX89", 0x15}, {"KR-S10", 0}};
    for (const Flash& f : flashes) {
        const uint16_t h = OpenDevice(f.product);
        uint16_t length = 0;
        ASSERT_EQ(rztwc_GetFLASHROMLength(h, &length), 1);
        const auto* bytes = reinterpret_cast<const uint8_t*>(&length);
        EXPECT_EQ(bytes[0], simscanner::kBackupLength >> 8);  // as received
        EXPECT_EQ(bytes[1], simscanner::kBackupLength & 0xFF);
        std::vector<uint8_t> rom(simscanner::kBackupLength, 0xEE);
        ASSERT_EQ(rztwc_GetFLASHROM(h, rom.data(), uint32_t(rom.size())), 1) << f.product;
        for (uint32_t i = 0; i < rom.size(); ++i)
            ASSERT_EQ(rom[i], f.selector ? simscanner::BackupByte(i) : 0xEE) << f.product << " " << i;
    }
    const uint16_t h = OpenDevice("SIMSCAN DX100");
    uint8_t counts[10];
    EXPECT_EQ(rztwc_GetReadCount(h, counts, 10), 0);
    EXPECT_EQ(rztwc_GetErrorInfo(), kRztwcCommandFailed);
    // The export is reached only by its decorated name.
    const plat::HMODULE library = plat::GetModuleHandleA("devaccess.dll");
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(plat::GetProcAddress(library, "rztwc_InquiryEX"), nullptr);
    auto inquiryEx =
        reinterpret_cast<int32_t (*)(uint16_t, void*)>(plat::GetProcAddress(library, "_rztwc_InquiryEX@8"));
    ASSERT_NE(inquiryEx, nullptr);
    uint8_t page[48] = {};
    ASSERT_EQ(inquiryEx(h, page), 1);
    EXPECT_EQ(page[1], 0xE0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(page + 8), 13), "SIMSCAN DX100");
    uint8_t vpd[112];
    EXPECT_EQ(rztwc_InquiryVPD2(h, 0xF0, vpd, sizeof vpd), 1);
    EXPECT_EQ(vpd[1], 0xF0);
    EXPECT_EQ(rztwc_InquiryVPD2(h, 0x33, vpd, sizeof vpd), 0);  // a page the scanner does not have
}

// The vendor-page reads and the firmware version leave the code of an
// earlier failure for the caller to read, and set one only on their own;
// their lengths count by the low 16 bits and nothing past them is written.
TEST_F(DeviceExports, VendorPagesAndFirmwareVersionKeepAnEarlierCode) {
    const uint16_t h = OpenDevice("SIMSCAN DX100");
    uint8_t counts[10];
    ASSERT_EQ(rztwc_GetReadCount(h, counts, 9), 0);
    ASSERT_EQ(rztwc_GetErrorInfo(), kRztwcBadArgument);
    uint8_t vpd[128];
    std::memset(vpd, 0xEE, sizeof vpd);
    EXPECT_EQ(rztwc_InquiryVPD(h, vpd, 0x10070), 1);  // 112 bytes
    EXPECT_EQ(vpd[1], 0xF0);
    for (uint32_t i = 112; i < sizeof vpd; ++i) EXPECT_EQ(vpd[i], 0xEE) << i;
    EXPECT_EQ(rztwc_InquiryVPD2(h, 0x33, vpd, 112), 0);  // refused by the scanner: no code of its own
    // A length counts by its low 16 bits: 0x10008 is 8, and nothing past
    // those 8 bytes is written.
    uint8_t version[16];
    std::memset(version, 0xEE, sizeof version);
    EXPECT_EQ(rztwc_GetFirmVersion(h, version, 0x10008), 1);
    EXPECT_EQ(rztwc_GetErrorInfo(), kRztwcBadArgument);
    EXPECT_NE(version[0], 0xEE);
    for (uint32_t i = 8; i < sizeof version; ++i) EXPECT_EQ(version[i], 0xEE) << i;
    EXPECT_EQ(rztwc_InquiryVPD(99, vpd, 112), 0);
    EXPECT_EQ(rztwc_GetErrorInfo(), kRztwcUnknownHandle);
}

TEST_F(DeviceExports, FunctionKeysOfTheModelsThatHaveThem) {
    const uint16_t h = OpenDevice("KR-H30");
    Control("h3t 126 42");
    uint16_t value = 0;
    ASSERT_EQ(rztwc_GetFunctionKey(h, 2, &value), 1);
    EXPECT_EQ(value, 42);
    ASSERT_EQ(rztwc_SetFunctionKey(h, 3, 0x107), 1);
    EXPECT_EQ(Memory(kH3t, 0x7F, 1)[0], 0x07);
    ClearLog();
    EXPECT_EQ(rztwc_GetFunctionKey(h, 4, &value), 0);  // both commands sent first
    EXPECT_EQ(rztwc_GetErrorInfo(), kRztwcBadArgument);
    EXPECT_EQ(Opcodes(Log()), (std::vector<uint8_t>{0x00, 0x1D, 0x1C}));
    EXPECT_EQ(rztwc_SetFunctionKey(h, 0, 1), 0);
    EXPECT_EQ(rztwc_GetErrorInfo(), kRztwcBadArgument);

    const uint16_t other = OpenDevice("SIMSCAN DX100");
    EXPECT_EQ(rztwc_GetFunctionKey(other, 1, &value), 0);
    EXPECT_EQ(rztwc_GetErrorInfo(), kRztwcCommandFailed);
    EXPECT_EQ(rztwc_SetFunctionKey(other, 1, 1), 0);
    EXPECT_EQ(rztwc_GetErrorInfo(), kRztwcCommandFailed);
}

TEST_F(DeviceExports, EepromWriteTakesTheFormOfTheModelAndLandsInItsMemory) {
    struct Case {
        const char* product;
        uint32_t address;
        int memory;
        uint32_t listLength;  // the SEND DIAGNOSTIC parameter length; 0: device block
    } cases[] = {
        {"KR-P10", 181, kWorking, 19},
        {"SIMSCAN DX100", 181, kWorking, 21},
        {"KR-H30", 20, kH3t, 19},
        {"KR-B10", 10, kDeviceBlock, 0},
    };
    for (const Case& c : cases) {
        const uint16_t h = OpenDevice(c.product);
        const std::vector<uint8_t> before = Memory(c.memory, 0, 128);
        const uint8_t value = 0x5A;
        ASSERT_EQ(rztwc_WriteEEPROM(h, &value, 1, c.address), 1) << c.product;
        const auto log = Log();
        if (c.listLength) {
            EXPECT_EQ(DiagLengths(log, 0x1D), std::vector<uint32_t>{c.listLength}) << c.product;
        } else {
            // Read, change, write back all 128 bytes with data type 0x85.
            ASSERT_EQ(Opcodes(log), (std::vector<uint8_t>{0x00, 0x00, 0x28, 0x2A})) << c.product;
            EXPECT_EQ(log[3].cdb[2], 0x85);
            std::vector<uint8_t> expected = before;
            expected[c.address] = value;
            EXPECT_EQ(Memory(c.memory, 0, 128), expected);
        }
        EXPECT_EQ(Memory(c.memory, c.address, 1)[0], value) << c.product;
    }
}

TEST_F(DeviceExports, WritesTheFormCannotCarryOrTheScannerRefusesAreFailures) {
    const uint8_t data[16] = {1, 2, 3};
    {
        const uint16_t h = OpenDevice("KR-P10");
        EXPECT_EQ(rztwc_WriteEEPROM(h, data, 1, 256), 0);  // beyond the 8-bit address
        EXPECT_EQ(rztwc_GetErrorInfo(), kRztwcBadArgument);
        EXPECT_TRUE(Log().empty());
        Control("eepromwritefail 1");
        EXPECT_EQ(rztwc_WriteEEPROM(h, data, 3, 40), 0);
        EXPECT_EQ(rztwc_GetErrorInfo(), kRztwcCommandFailed);
        EXPECT_NE(Memory(kWorking, 40, 3), std::vector<uint8_t>(data, data + 3));
    }
    const uint16_t h = OpenDevice("KR-B10");
    const std::vector<uint8_t> before = Memory(kDeviceBlock, 0, 128);
    EXPECT_EQ(rztwc_WriteEEPROM(h, data, 10, 120), 0);  // past the 128-byte block
    EXPECT_EQ(rztwc_GetErrorInfo(), kRztwcBadArgument);
    EXPECT_EQ(Memory(kDeviceBlock, 0, 128), before);
    ClearLog();
    EXPECT_EQ(rztwc_LockEEPROM(h), 1);  // the block write is final: nothing to lock
    EXPECT_TRUE(Log().empty());
}

TEST_F(DeviceExports, TheLockIsSentAgainOnlyForTheRetryModels) {
    struct Case {
        const char* product;
        int result;
        uint32_t code;
        size_t locks;
    } cases[] = {{"KR-W20", 1, kRztwcCommandFailed, 2}, {"KR-W10", 0, kRztwcCommandFailed, 1}};
    uint8_t value = 0x61;
    for (const Case& c : cases) {
        const uint16_t h = OpenDevice(c.product);
        ++value;
        ASSERT_EQ(rztwc_WriteEEPROM(h, &value, 1, 300), 1) << c.product;
        ASSERT_EQ(Memory(kWorking, 300, 1)[0], value);
        ASSERT_NE(Memory(kCommitted, 300, 1)[0], value);  // written, not yet locked
        ClearLog();
        Control("busy 2");  // the unit-ready check and the first lock
        EXPECT_EQ(rztwc_LockEEPROM(h), c.result) << c.product;
        EXPECT_EQ(rztwc_GetErrorInfo(), c.code) << c.product;
        EXPECT_EQ(DiagLengths(Log(), 0x1D).size(), c.locks) << c.product;
        // The scanner has committed the write only when a lock went through.
        EXPECT_EQ(Memory(kCommitted, 300, 1)[0] == value, c.result == 1) << c.product;
    }
}

}  // namespace
}  // namespace devaccess_test
