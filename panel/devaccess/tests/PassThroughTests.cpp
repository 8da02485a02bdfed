// The free exchanges: a caller's ASPI request, diagnostic blocks, diagnostic
// mode, the device block's value and field, and the LUT download.
#include "panel/devaccess/tests/DeviceTestSupport.h"

#include "platform/aspi/Aspi.h"
#include "simscanner/PanelMemories.h"

namespace devaccess_test {
namespace {

using namespace plat::aspi;

TEST_F(DeviceExports, ACallersRequestGoesToTheScannerWithItsStatusesPacked) {
    const uint16_t h = OpenDevice("SIMSCAN DX100");
    SRB_HAInquiry inquiry{};
    inquiry.SRB_Cmd = SC_HA_INQUIRY;
    EXPECT_EQ(rztwc_SendASPI32Command(h, &inquiry), -1);
    EXPECT_EQ(rztwc_GetErrorInfo(), kRztwcBadArgument);
    EXPECT_EQ(rztwc_SendASPI32Command(h, nullptr), -1);
    EXPECT_EQ(rztwc_SendASPI32Command(99, nullptr), -1);
    EXPECT_EQ(rztwc_GetErrorInfo(), kRztwcUnknownHandle);
    EXPECT_TRUE(Log().empty());

    struct Case {
        uint8_t opcode;
        int32_t packed;
    } cases[] = {{0x00, SS_COMP << 8}, {0xFF, (SS_ERR << 8) | 0x02}};  // TEST UNIT READY; an unknown command
    for (const Case& c : cases) {
        SRB_ExecSCSICmd srb{};
        srb.SRB_Cmd = SC_EXEC_SCSI_CMD;
        srb.SRB_Target = 7;  // the library's own ids replace the caller's
        srb.SRB_Status = 0x55;
        srb.SRB_SenseLen = 14;
        srb.SRB_CDBLen = 6;
        srb.CDBByte[0] = c.opcode;
        EXPECT_EQ(rztwc_SendASPI32Command(h, &srb), c.packed) << int(c.opcode);
        EXPECT_EQ(srb.SRB_Target, 0);
    }
    EXPECT_EQ(Opcodes(Log()), (std::vector<uint8_t>{0x00, 0xFF}));
}

TEST_F(DeviceExports, DiagnosticBlocksAndDiagnosticMode) {
    const uint16_t h = OpenDevice("SIMSCAN DX100");
    ASSERT_EQ(rztwc_SendDiagnostic(h, "GET Xqp DEFAULT ", 16), 1);
    uint8_t answer[32] = {};
    ASSERT_EQ(rztwc_ReceiveDiagnosticResult(h, answer, sizeof answer), 1);
    for (uint32_t i = 0; i < sizeof answer; ++i) ASSERT_EQ(answer[i], simscanner::FactoryDefaultByte(i));
    EXPECT_EQ(rztwc_SendDiagnostic(h, "NO SUCH THING   ", 16), 0);
    EXPECT_EQ(rztwc_GetErrorInfo(), kRztwcCommandFailed);
    EXPECT_EQ(rztwc_ReceiveDiagnosticResult(h, nullptr, 4), 0);
    EXPECT_EQ(rztwc_GetErrorInfo(), kRztwcBadArgument);

    // Spot mode ends diagnostic mode: each exchange is framed. Diagnostic
    // mode frames the whole series once.
    rztwc_SetSpotMode(1);
    uint8_t image[64];
    ClearLog();
    ASSERT_EQ(rztwc_GetEEPROM(h, image, sizeof image), 1);
    ASSERT_EQ(rztwc_GetEEPROM(h, image, sizeof image), 1);
    EXPECT_EQ(DiagLengths(Log(), 0x1D).size(), 6u);
    ASSERT_EQ(rztwc_PrepareDiagnostic(h), 1);
    ASSERT_EQ(rztwc_GetEEPROM(h, image, sizeof image), 1);
    ASSERT_EQ(rztwc_GetEEPROM(h, image, sizeof image), 1);
    ASSERT_EQ(rztwc_CleanupDiagnostic(h), 1);
    EXPECT_EQ(DiagLengths(Log(), 0x1D).size(), 4u);  // START, two reads, END
    EXPECT_EQ(rztwc_PrepareDiagnostic(99), 0);
}

TEST_F(DeviceExports, DeviceBlockValueAndField) {
    const uint16_t h = OpenDevice("SIMSCAN DX100");
    const uint8_t field[2] = {0xA1, 0xB2};
    ASSERT_EQ(rztwc_Send(h, field, 2, 0x59), 1);
    auto log = Log();
    ASSERT_EQ(Opcodes(log), (std::vector<uint8_t>{0x00, 0x28, 0x2A}));
    EXPECT_EQ(log[2].cdb[2], 0x85);
    EXPECT_EQ(Memory(kDeviceBlock, 89, 2), (std::vector<uint8_t>{0xA1, 0xB2}));
    EXPECT_EQ(Memory(kDeviceBlock, 0, 1)[0], simscanner::DeviceBlockByte(0));  // the rest as read

    const uint8_t value[2] = {0x34, 0x12};
    ASSERT_EQ(rztwc_Send(h, value, 2, 0x85), 1);
    EXPECT_EQ(Memory(kDeviceBlock, 70, 2), (std::vector<uint8_t>{0x34, 0x12}));
    uint8_t read[2] = {};
    ASSERT_EQ(rztwc_Read(h, read), 1);
    EXPECT_EQ(read[0], 0x12);
    EXPECT_EQ(read[1], 0x34);

    uint8_t tooLong[40] = {};
    ClearLog();
    EXPECT_EQ(rztwc_Send(h, tooLong, sizeof tooLong, 0x59), 0);  // 89 + 40 is past the block
    EXPECT_EQ(rztwc_GetErrorInfo(), kRztwcBadArgument);
    EXPECT_TRUE(Log().empty());
}

TEST_F(DeviceExports, LutDownloadIsAnsweredGoodAndKeptByTheScanner) {
    const uint16_t h = OpenDevice("SIMSCAN DX100");
    std::vector<uint8_t> lut(4096);
    for (uint32_t i = 0; i < lut.size(); ++i) lut[i] = static_cast<uint8_t>(255 - i / 16);
    ASSERT_EQ(rztwc_SendLutData(h, lut.data(), 4096), 0);
    EXPECT_EQ(Memory(kLut, 0, 4096), lut);
    EXPECT_EQ(DiagLengths(Log(), 0x1D), std::vector<uint32_t>{4124});

    lut[0] = 1;
    Control("storerefuse 1");
    EXPECT_EQ(rztwc_SendLutData(h, lut.data(), 4096), -2);
    EXPECT_EQ(rztwc_GetErrorInfo(), kRztwcNoError);
    EXPECT_EQ(Memory(kLut, 0, 1)[0], 255);  // the refused table was not taken
    EXPECT_EQ(rztwc_SendLutData(h, nullptr, 4096), -1);
    EXPECT_EQ(rztwc_GetErrorInfo(), kRztwcBadArgument);

    rztwc_SetSpotMode(1);
    ClearLog();
    ASSERT_EQ(rztwc_SendLutData(h, lut.data(), 4096), 0);
    EXPECT_EQ(DiagLengths(Log(), 0x1D), (std::vector<uint32_t>{16, 4124, 16}));
    EXPECT_EQ(Memory(kLut, 0, 1)[0], 1);
    rztwc_SetSpotMode(0);
}

// The table is read for as many bytes as the length says (a shorter table
// is sent with zeros after it; 0 stands for the whole table, as the panel's
// colour page passes it); a length past the 4096 bytes is refused before
// anything is sent.
TEST_F(DeviceExports, LutDownloadReadsOnlyWhatTheLengthSays) {
    const uint16_t h = OpenDevice("SIMSCAN DX100");
    // Exactly the bytes given, in a heap block of that size: a read past it
    // is caught by the sanitizer.
    const auto shortTable = std::make_unique<uint8_t[]>(100);
    std::fill_n(shortTable.get(), 100, uint8_t{7});
    ASSERT_EQ(rztwc_SendLutData(h, shortTable.get(), 100), 0);
    std::vector<uint8_t> want(4096, 0);
    std::fill_n(want.begin(), 100, uint8_t{7});
    EXPECT_EQ(Memory(kLut, 0, 4096), want);
    std::vector<uint8_t> whole(4097, 9);
    ASSERT_EQ(rztwc_SendLutData(h, whole.data(), 0), 0);
    EXPECT_EQ(Memory(kLut, 0, 4096), std::vector<uint8_t>(4096, 9));
    ClearLog();
    EXPECT_EQ(rztwc_SendLutData(h, whole.data(), 4097), -1);
    EXPECT_EQ(rztwc_GetErrorInfo(), kRztwcBadArgument);
    EXPECT_TRUE(DiagLengths(Log(), 0x1D).empty());
}

}  // namespace
}  // namespace devaccess_test
