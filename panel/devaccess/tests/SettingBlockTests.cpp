// The setting block, multifeed pattern and stored logs against the
// simulated scanner: the commands sent, the blocks read and what the
// scanner holds after a store.
#include "panel/devaccess/tests/DeviceTestSupport.h"

#include "simscanner/FirmwareLogs.h"
#include "simscanner/PanelMemories.h"

namespace devaccess_test {
namespace {

std::vector<uint8_t> StoredBlock(uint32_t dataLength, uint8_t seed) {
    std::vector<uint8_t> block(4 + dataLength);
    block[0] = uint8_t(dataLength >> 8), block[1] = uint8_t(dataLength);
    for (uint32_t i = 0; i < dataLength; ++i) block[4 + i] = uint8_t(seed + i * 3);
    return block;
}

TEST_F(DeviceExports, SettingBlockIsReadWithItsLengthRecord) {
    const uint16_t h = OpenDevice("SIMSCAN DX100");
    uint32_t word = 0;
    ASSERT_EQ(rztwc_GetXqpSettingsLength(h, &word), 1);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&word);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 4), (std::vector<uint8_t>{0x01, 0xF4, 0x00, 0x00}));

    for (int kqv : {0, 1}) {
        ClearLog();
        std::vector<uint8_t> block(504, 0xEE);
        ASSERT_EQ((kqv ? rztwc_GetXqpSettingsKQV : rztwc_GetXqpSettings)(h, block.data(), 504), 1) << kqv;
        EXPECT_EQ(block[0], 0x01);
        EXPECT_EQ(block[1], 0xF4);
        for (uint32_t i = 0; i < simscanner::kXqpInitialLength; ++i)
            ASSERT_EQ(block[4 + i], simscanner::XqpDataByte(i)) << kqv << " " << i;
        const std::vector<uint32_t> sent = kqv ? std::vector<uint32_t>{34, 38} : std::vector<uint32_t>{16, 20};
        EXPECT_EQ(DiagLengths(Log(), 0x1D), sent) << kqv;
    }
    // A part of it, by the caller's record; a block longer than the buffer
    // is cut to the buffer.
    const uint8_t record[4] = {0x00, 0x0A, 0x00, 0x00};
    uint8_t part[14] = {};
    ASSERT_EQ(rztwc_GetXqpSettingsData(h, part, record, sizeof part), 1);
    EXPECT_EQ(part[13], simscanner::XqpDataByte(9));
    uint8_t shortBuffer[8] = {};
    ASSERT_EQ(rztwc_GetXqpSettingsDataKQV(h, shortBuffer, record, sizeof shortBuffer), 1);
    EXPECT_EQ(shortBuffer[7], simscanner::XqpDataByte(3));
    EXPECT_EQ(rztwc_GetXqpSettingsData(h, part, nullptr, sizeof part), 0);
    EXPECT_EQ(rztwc_GetErrorInfo(), kRztwcBadArgument);
}

TEST_F(DeviceExports, SettingBlockStoresAreBoundedAndCheckedOnTheScanner) {
    const uint16_t h = OpenDevice("SIMSCAN DX100");
    std::vector<uint8_t> big = StoredBlock(513, 9);
    EXPECT_EQ(rztwc_SetXqpSettingsData(h, big.data(), 517), -2);
    EXPECT_EQ(rztwc_GetErrorInfo(), kRztwcNoError);
    EXPECT_EQ(Opcodes(Log()), std::vector<uint8_t>{0x00});  // only the unit-ready check

    std::vector<uint8_t> full = StoredBlock(512, 5);
    ASSERT_EQ(rztwc_SetXqpSettingsData(h, full.data(), 516), 0);
    auto log = Log();
    EXPECT_EQ(DiagLengths(log, 0x1D), std::vector<uint32_t>{532});
    EXPECT_EQ(DiagLengths(log, 0x1C), std::vector<uint32_t>{2});  // no long answer announced
    EXPECT_EQ(Memory(kSettings, 0, 516), full);

    // The whole form sends as much as the block's own record says.
    std::vector<uint8_t> small = StoredBlock(20, 1);
    small.resize(100, 0xCC);
    ASSERT_EQ(rztwc_SetXqpSettings(h, small.data(), 100), 0);
    EXPECT_EQ(DiagLengths(Log(), 0x1D), std::vector<uint32_t>{40});
    EXPECT_EQ(Memory(kSettings, 0, 24), std::vector<uint8_t>(small.begin(), small.begin() + 24));
    ASSERT_EQ(rztwc_SetXqpSettingsKQV(h, full.data(), 516), 0);
    EXPECT_EQ(DiagLengths(Log(), 0x1C), std::vector<uint32_t>{3});
    EXPECT_EQ(Memory(kSettings, 0, 516), full);
    std::vector<uint8_t> kqvBig = StoredBlock(513, 2);
    EXPECT_EQ(rztwc_SetXqpSettingsKQV(h, kqvBig.data(), 517), -2);  // 38 + 513 > 550
    // A block shorter than its own record is not read past its end.
    EXPECT_EQ(rztwc_SetXqpSettings(h, full.data(), 100), -1);
    EXPECT_EQ(rztwc_GetErrorInfo(), kRztwcBadArgument);

    // A store the scanner refuses: -2, nothing kept.
    Control("storerefuse 1");
    EXPECT_EQ(rztwc_SetXqpSettingsData(h, small.data(), 24), -2);
    EXPECT_EQ(Memory(kSettings, 0, 516), full);
}

TEST_F(DeviceExports, TheLongStoreAnswerIsTakenWhenTheVendorPageAnnouncesIt) {
    const uint16_t h = OpenDevice("SIMSCAN DX100", "115=1");
    std::vector<uint8_t> block = StoredBlock(8, 3);
    ASSERT_EQ(rztwc_SetXqpSettingsData(h, block.data(), 12), 0);
    EXPECT_EQ(DiagLengths(Log(), 0x1C), std::vector<uint32_t>{4});
}

TEST_F(DeviceExports, MultifeedPatternAndStoredLogs) {
    const uint16_t h = OpenDevice("SIMSCAN DX100");
    uint8_t record[4] = {};
    ASSERT_EQ(rztwc_GetQMFSPatternLength(h, record), 1);
    EXPECT_EQ(record[1], simscanner::kQmfsInitialLength);
    std::vector<uint8_t> pattern(4 + simscanner::kQmfsInitialLength);
    ASSERT_EQ(rztwc_GetQMFSPatternData(h, pattern.data(), record, uint32_t(pattern.size())), 1);
    EXPECT_EQ(pattern[4 + 10], simscanner::QmfsDataByte(10));
    std::vector<uint8_t> stored = StoredBlock(30, 7);
    ASSERT_EQ(rztwc_SetQMFSPatternData(h, stored.data(), uint32_t(stored.size())), 0);
    EXPECT_EQ(Memory(kPattern, 0, 34), stored);

    uint16_t size = 0;
    ASSERT_EQ(rztwc_GetLifeTimeLogSize(h, &size), 1);
    const auto* sizeBytes = reinterpret_cast<const uint8_t*>(&size);
    EXPECT_EQ(sizeBytes[0], simscanner::kLifetimeLength >> 8);
    EXPECT_EQ(sizeBytes[1], simscanner::kLifetimeLength & 0xFF);
    std::vector<uint8_t> life(simscanner::kLifetimeLength);
    ASSERT_EQ(rztwc_GetLifeTimeLogData(h, life.data(), uint32_t(life.size())), 1);
    for (uint32_t i = 0; i < life.size(); ++i) ASSERT_EQ(life[i], simscanner::LifetimeByte(i)) << i;

    uint16_t count = 0;
    ASSERT_EQ(rztwc_GetErrorCodeLength(h, &count), 1);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(&count)[1], simscanner::kLastErrorEntries);
    ClearLog();
    uint8_t list[48] = {};
    ASSERT_EQ(rztwc_GetErrorCodeData(h, list, simscanner::kLastErrorEntries), 1);
    auto log = Log();
    EXPECT_EQ(DiagLengths(log, 0x1D), std::vector<uint32_t>{21});
    EXPECT_EQ(DiagLengths(log, 0x1C), std::vector<uint32_t>{16 * simscanner::kLastErrorEntries});
    for (uint32_t i = 0; i < 16 * simscanner::kLastErrorEntries; ++i) ASSERT_EQ(list[i], simscanner::LastErrorByte(i));
    // More entries than the scanner keeps: the request fails.
    EXPECT_EQ(rztwc_GetErrorCodeData(h, list, 3), 0);
    EXPECT_EQ(rztwc_GetErrorInfo(), kRztwcCommandFailed);
    EXPECT_EQ(DiagLengths(Log(), 0x1C), std::vector<uint32_t>{});

    struct Bad {
        uint16_t handle;
        bool null;
        uint32_t code;
    } bads[] = {{h, true, kRztwcBadArgument}, {99, false, kRztwcUnknownHandle}};
    for (const Bad& b : bads) {
        EXPECT_EQ(rztwc_GetLifeTimeLogData(b.handle, b.null ? nullptr : life.data(), 4), 0);
        EXPECT_EQ(rztwc_GetErrorInfo(), b.code);
        EXPECT_EQ(rztwc_SetQMFSPatternData(b.handle, b.null ? nullptr : stored.data(), 4), -1);
        EXPECT_EQ(rztwc_GetErrorInfo(), b.code);
    }
}

}  // namespace
}  // namespace devaccess_test
