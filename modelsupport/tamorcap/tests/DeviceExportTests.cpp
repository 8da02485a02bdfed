// The device setting and status exports against the simulated scanner: the
// bytes that reach the device, the status bit tests and the vendor page
// values.
#include <functional>

#include "modelsupport/tamorcap/frame/LibrarySettings.h"
#include "modelsupport/tamorcap/scanner/ScanFunc.h"
#include "modelsupport/tamorcap/tests/SimDeviceFixture.h"

namespace {

using simtest::SimDevices;

class DeviceExports : public SimDevices {
protected:
    void SetUp() override {
        SimDevices::SetUp();
        // 0: the default device; 1: options on page 0xF0; 2: a page without a memory size.
        Devices({"", "MemoryMB=16\nVendorPage=89=0x20 92=0x80 93=0x81", "VendorPageLength=99"});
        tamorcap::SetCurrentModel(tamorcap::ModelTable());  // the first master row
    }
};

TEST_F(DeviceExports, ModeSelectPagesReachTheDevice) {
    SC_HANDLE h = Open();
    ASSERT_NE(h, nullptr);
    // The model accepts every byte of page 0x3C.
    ScannerTableEntry model = *tamorcap::ModelTable();
    model.AutoDetectMask = 0xFF;
    tamorcap::SetCurrentModel(&model);
    const DWORD dropout[2] = {0x04030201, 0x08070605};
    const DataStatisticRecord statistic = {{1, 0, 1, 0, 1}, 0x0102, 0x0304};
    struct Case {
        const char* name;
        std::function<WORD()> call;
        uint8_t page;
        std::vector<std::pair<int, uint8_t>> bytes;  // parameter-list offset, value
    } cases[] = {
        {"pre-pick", [&] { return SC_ModeSelectPrePick(h, 7); }, 0x33, {{6, 7}}},
        {"job separation", [&] { return SC_ModeSelectJobSeparation(h, 1); }, 0x3E, {{6, 0x80}}},
        {"page guide", [&] { return SC_ModeSelectPageGuideColor(h, 2); }, 0x37, {{6, 2}}},
        {"double feed", [&] { return SC_ModeSelectDoubleFeed(h, 1, 2, 3); }, 0x38, {{6, 1}, {7, 2}, {9, 3}}},
        {"dropout", [&] { return SC_ModeSelectDropOutColor(h, dropout); }, 0x39, {{6, 1}, {9, 4}, {10, 5}, {13, 8}}},
        {"buffer read", [&] { return SC_ModeSelectBufferRead(h, 1, 0x1234, 0xC0, 0x80); }, 0x3A,
         {{6, 0xC0}, {7, 0xC0}, {8, 0x12}, {9, 0x34}, {10, 0x80}}},
        {"lamp timer", [&] { return SC_ModeSelectLampTimer(h, 30); }, 0x3D, {{6, 30}}},
        {"data statistic", [&] { return SC_ModeSelectDataStatistic(h, &statistic); }, 0x3B, {{6, 0xA8}, {9, 2}, {11, 4}}},
        {"sleep", [&] { return SC_ModeSelectSleepMode(h, 15); }, 0x34, {{6, 15}}},
        {"interlace", [&] { return SC_ModeSelectInterlaceRead(h, 99, 1); }, 0x35, {{6, 0}, {7, 0x80}}},
        {"ejection", [&] { return SC_ModeSelectSynchronousEjection(h, 9, 0x0102, 5); }, 0x3A,
         {{6, 0x80}, {7, 5}, {8, 1}, {9, 2}, {10, 9}}},
        {"print", [&] { return SC_ModeSelectHighQualityPrint(h, 1, 2, 3, 1); }, 0x3A, {{6, 0xC0}, {7, 3}, {9, 2}, {10, 1}}},
        {"confirm", [&] { return SC_ModeSelectDrvFuncConfirm(h, 0x11); }, 0x2D, {{6, 0x11}}},
        {"power", [&] { return SC_ModeSelectPowerControl(h, 0); }, 0x2C, {{6, 1}}},
        {"deskew", [&] { return SC_ModeSelectAutoDeskew(h, 1, 1, 0, 1, 0, 1, 0, 1); }, 0x3C,
         {{6, 0x81}, {7, 0x80}, {8, 0}, {9, 0xCC}}},
        {"size detect", [&] { return SC_ModeSelectAutoSizeDetect(h, 1, 0, 1, 1, 0, 1, 0, 0, 2, 7, 0, 0); }, 0x3C,
         {{6, 0x80}, {7, 0x40}, {8, 0x80}, {9, 0xD8}, {10, 7}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.call(), 0);
        const std::vector<uint8_t> page = ModePage(c.page);
        EXPECT_EQ(page[4], c.page);
        for (auto [at, value] : c.bytes) EXPECT_EQ(page[at], value) << "byte " << at;
    }
}

TEST_F(DeviceExports, DownloadsReachTheDevice) {
    SC_HANDLE h = Open();
    ASSERT_NE(h, nullptr);
    // Over-scan sizes: two commands, or zeros when disabled.
    ASSERT_EQ(SC_SendOverScanSize(h, 1, 1, 2, 3, 4), 0);
    EXPECT_EQ(Download(0x96), (std::vector<uint8_t>{0, 1, 0, 2}));
    EXPECT_EQ(Download(0x95), (std::vector<uint8_t>{0, 3, 0, 4}));
    ASSERT_EQ(SC_SendOverScanSize(h, 0x10000, 1, 2, 3, 4), 0);  // only the low 16 bits count: disabled
    EXPECT_EQ(Download(0x96), (std::vector<uint8_t>{0, 0, 0, 0}));
    EXPECT_EQ(Download(0x95), (std::vector<uint8_t>{0, 0, 0, 0}));

    // Dither pattern: the export takes the pattern before its length.
    std::vector<uint8_t> pattern(26, 0);
    pattern[4] = 4;  // width and height, host order
    pattern[6] = 4;
    pattern[10] = 0x55;
    uint16_t qualifier = 0;
    ASSERT_EQ(SC_SendDitherPattern(h, 2, pattern.data(), 26), 0);
    std::vector<uint8_t> sent = Download(0x02, &qualifier);
    ASSERT_EQ(sent.size(), 26u);
    EXPECT_EQ(qualifier, 2);
    EXPECT_EQ(sent[5], 4);  // converted to big-endian
    EXPECT_EQ(sent[10], 0x55);

    // Tone table: 8 input bits, format 16 -> 266 bytes with the header.
    std::vector<uint8_t> table(256);
    for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(255 - i);
    ASSERT_EQ(SC_SendLUT(h, 1, table.data(), 16), 0);  // the model has no variant bit: first form
    sent = Download(0x83, &qualifier);
    ASSERT_EQ(sent.size(), 266u);
    EXPECT_EQ(qualifier, 0);
    EXPECT_EQ(sent[2], 16);
    EXPECT_EQ(sent[10], 255);
    EXPECT_EQ(sent[265], 0);

    ScannerTableEntry model = *tamorcap::ModelTable();
    model.MultiImageOption = 1;
    tamorcap::SetCurrentModel(&model);
    ASSERT_EQ(SC_SendLUT(h, 1, table.data(), 16), 0);
    Download(0x83, &qualifier);
    EXPECT_EQ(qualifier, 1);  // the second form sends table 1

    // Endorser pattern (number, length, pattern: no swap).
    std::vector<uint8_t> endorser(18, 0);
    endorser[0] = 0x80;
    ASSERT_EQ(SC_SendEndorserPattern(h, 0, 18, endorser.data()), 0);
    EXPECT_EQ(Download(0x90).size(), 18u);
}

TEST_F(DeviceExports, ControlsAndPowerReachTheDevice) {
    SC_HANDLE h = Open();
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(SC_ScannerControl2(h, 1, 9, 0), 0);
    EXPECT_EQ(LastControl(), (std::vector<uint8_t>{0xF1, 0x01, 9, 0}));
    // The data byte travels with the function: power mode 7 (Low Power).
    const BYTE data = 7;
    ASSERT_EQ(SC_ScannerControl(h, 1, &data), 0);
    EXPECT_EQ(LastControl(), (std::vector<uint8_t>{0xF1, 0x01, 7, 0}));
    ASSERT_EQ(SC_ScannerControl(h, 2, nullptr), 0);
    EXPECT_EQ(LastControl(), (std::vector<uint8_t>{0xF1, 0x02, 0, 0}));
    ASSERT_EQ(SC_CertifyControlF2(h, 3, 0), 0);
    EXPECT_EQ(LastControl(), (std::vector<uint8_t>{0xF2, 0x03, 0, 0}));
    EXPECT_EQ(SC_SendPowerControl(h, 1), 0);
    const BYTE endorser[6] = {0x80, 0, 0x10, 0, 0, 0};
    EXPECT_EQ(SC_SetEndorser(h, endorser), 0);

    // A transport failure of the 0xF2 command is reported as 309.
    Control("disconnect");
    EXPECT_EQ(SC_CertifyControlF2(h, 3, 0), 309);
    EXPECT_EQ(SC_ScannerControl2(h, 1, 9, 0), 267);
    Control("reconnect");
}

TEST_F(DeviceExports, PaperAndStatusChecks) {
    SC_HANDLE h = Open();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(SC_TestUnitReady(h), 0);
    EXPECT_EQ(SC_HardwareCheck(h, 0), 0);
    EXPECT_EQ(SC_CheckPaperJam(h), 0);
    DWORD a = 9, b = 9, c = 9;
    EXPECT_EQ(SC_ReadPaperSize(h, &a, &b, &c, 0), 0);
    EXPECT_EQ(a + b + c, 0u);
    BYTE status[10] = {};
    EXPECT_EQ(SC_GetHardwareStatus(h, sizeof status, status), 0);
    EXPECT_EQ(status[3] & 0x80, 0);
    EXPECT_EQ(SC_ObjectPosition(h, 1), 0);  // a sheet is waiting

    Control("empty");
    WORD key = 0, word = 0;
    EXPECT_EQ(SC_HardwareCheck(h, 2), 0);  // reads the status, tests nothing
    SC_GetLastError(h, &key, &word, 0);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(SC_HardwareCheck(h, 0), 273);
    SC_GetLastError(h, &key, &word, 0);
    EXPECT_EQ(key, 3);
    EXPECT_EQ(word, 0x0380);
    EXPECT_EQ(SC_GetHardwareStatus2(h, sizeof status, status), 0);
    EXPECT_NE(status[3] & 0x80, 0);
    EXPECT_EQ(SC_ObjectPosition(h, 1), 273);  // nothing to load

    Control("cover");
    EXPECT_EQ(SC_HardwareCheck(h, 1), 272);
    SC_GetLastError(h, &key, &word, 0);
    EXPECT_EQ(word, 0x0280);
    EXPECT_EQ(SC_TestUnitReady(h), 14);  // ten tries, none ready
    Control("reset");
}

TEST_F(DeviceExports, VendorPageValues) {
    SC_HANDLE h = Open(0);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(SC_GetMemorySize(h), 64u);
    EXPECT_EQ(SC_CheckIPC3(h), 0u);
    EXPECT_EQ(SC_SupportEndoCounterType(h), 0x8001u);  // the default model's first imprinter, type 0
    SC_HANDLE options = Open(1);
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(SC_GetMemorySize(options), 16u);
    EXPECT_EQ(SC_CheckIPC3(options), 0x20u);
    // First imprinter of type 1 (eight digits), second of type 0.
    EXPECT_EQ(SC_SupportEndoCounterType(options), 0x8002u | 0x0080u | 0x0100u);
    // A page whose additional length is 94 reports no memory size.
    SC_HANDLE shortPage = Open(2);
    ASSERT_NE(shortPage, nullptr);
    EXPECT_EQ(SC_GetMemorySize(shortPage), 0xFFFFFFFFu);
    // ... and is too short for the 100 bytes the option tests read.
    EXPECT_EQ(SC_CheckIPC3(shortPage), 0u);
    EXPECT_EQ(SC_SupportEndoCounterType(shortPage), 0u);
}

TEST_F(DeviceExports, ButtonStatus) {
    SC_HANDLE h = Open();
    ASSERT_NE(h, nullptr);
    static const DWORD kButtons[] = {1, 0x80000039};
    ScannerTableEntry model = *tamorcap::ModelTable();
    model.ExtendedFunctions = kButtons;
    tamorcap::SetCurrentModel(&model);

    BYTE buffer[6] = {};
    ASSERT_EQ(SC_GetButtonStatus(h, 0, buffer), 0);
    EXPECT_EQ(buffer[3], 0);  // paper loaded
    EXPECT_EQ(buffer[4], 0);
    Control("button start 5");
    std::memset(buffer, 0, sizeof buffer);
    ASSERT_EQ(SC_GetButtonStatus(h, 0, buffer), 0);
    EXPECT_EQ(buffer[4], 0x01);
    EXPECT_EQ(buffer[5], 5);
    Control("button second");
    Control("empty");
    std::memset(buffer, 0, sizeof buffer);
    ASSERT_EQ(SC_GetButtonStatus(h, 0, buffer), 0);
    EXPECT_EQ(buffer[4], 0x04);
    EXPECT_EQ(buffer[3], 0x80);  // no paper
    Control("disconnect");
    EXPECT_EQ(SC_GetButtonStatus(h, 0, buffer), 267);
    Control("reconnect");
}

TEST_F(DeviceExports, NullHandles) {
    BYTE buffer[16] = {};
    const std::vector<std::function<WORD()>> calls = {
        [&] { return SC_ResetDevice(nullptr); },
        [&] { return SC_ModeSelectPrePick(nullptr, 1); },
        [&] { return SC_SendLUT(nullptr, 0, buffer, 16); },
        [&] { return SC_SendOverScanSize(nullptr, 1, 1, 2, 3, 4); },
        [&] { return SC_GetHardwareStatus(nullptr, 10, buffer); },
        [&] { return SC_GetButtonStatus(nullptr, 0, buffer); },
        [&] { return SC_HardwareCheck(nullptr, 0); },
        [&] { return SC_CheckPaperJam(nullptr); },
        [&] { return SC_TestUnitReady(nullptr); },
        [&] { return SC_SetFirstReadDate(nullptr, buffer, 16); },
        [&] { return SC_InitializeScannerTable(nullptr, 1, nullptr); },
    };
    for (const auto& call : calls) EXPECT_EQ(call(), 267);
    EXPECT_EQ(SC_GetMemorySize(nullptr), 0u);
    EXPECT_EQ(SC_CheckIPC3(nullptr), 0u);
    EXPECT_EQ(SC_SupportEndoCounterType(nullptr), 0u);
}

}  // namespace
