// The vendor DATs through scanctl's DS_Entry with the real support library
// and the simulated scanner: every DAT as a table, the status blocks after a
// raised jam and double feed, the consumable counters and their reset, the
// endorser rules, the inquiry marks and the read cancel.
#include "vazazu/scanctl/tests/VendorDatFixture.h"
#include "vazazu/scanctl/scan/DeviceErrorReport.h"

#include <functional>

namespace {

using namespace vendortest;
using namespace vendordat;

struct DatCase {
    TW_UINT16 dat;
    TW_UINT16 msg;
    size_t size;
    TW_UINT16 rc;
    TW_UINT16 cc;
    bool untouched;  // the record keeps its fill
};

// Runs each case with a record filled with 0xEE (so that the counter reset
// and endorser records carry values out of range).
void RunTable(const std::vector<DatCase>& cases,
              const std::function<TW_UINT16(TW_UINT16, TW_UINT16, void*)>& call,
              const std::function<TW_UINT16()>& condition) {
    for (const DatCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "DAT 0x" << c.dat << " MSG 0x" << c.msg);
        std::vector<BYTE> record(c.size + 16, 0xEE);
        EXPECT_EQ(call(c.dat, c.msg, c.size ? record.data() : nullptr), c.rc);
        EXPECT_EQ(condition(), c.cc);
        if (c.untouched) {
            EXPECT_EQ(record, std::vector<BYTE>(c.size + 16, 0xEE));
        }
        // Nothing is written past the record.
        for (size_t i = c.size; i < record.size(); ++i) ASSERT_EQ(record[i], 0xEE) << i;
    }
}

TEST_F(VendorDatTest, EveryVendorDatWithTheDeviceOpen) {
    DeviceVpdBlock[43] &= ~0x18;  // no existing-state or consumable-counter block
    const std::vector<DatCase> cases = {
        {kInquiry, MSG_GET, 96, TWRC_SUCCESS, TWCC_SUCCESS, false},
        {kExtStatus, MSG_GET, 4, TWRC_SUCCESS, TWCC_SUCCESS, false},
        {kExtEndorser, MSG_GET, 104, TWRC_SUCCESS, TWCC_SUCCESS, false},
        {kExtEndorser, MSG_SET, 104, TWRC_CHECKSTATUS, TWCC_BADVALUE, true},  // Enable 0xEEEE
        {kExtEndorser, MSG_RESET, 104, TWRC_FAILURE, TWCC_BADPROTOCOL, true},
        {kExtEndorser32, MSG_GET, 110, TWRC_SUCCESS, TWCC_SUCCESS, false},
        {kExtEndorser32, MSG_RESET, 110, TWRC_FAILURE, TWCC_BADPROTOCOL, true},
        {kExtHwStatus, MSG_GET, 12, TWRC_SUCCESS, TWCC_SUCCESS, false},
        {kExtHwStatus2, MSG_GET, 12, TWRC_SUCCESS, TWCC_SUCCESS, false},
        {kExtHwStatusVondra, MSG_GET, 12, TWRC_SUCCESS, TWCC_SUCCESS, false},
        {kExtHwStatus2Vondra, MSG_GET, 12, TWRC_SUCCESS, TWCC_SUCCESS, false},
        {kExtResetCount, MSG_SET, 18, TWRC_CHECKSTATUS, TWCC_BADVALUE, true},  // dwInkEx above 3
        {kExtResetCountVondra, MSG_SET, 18, TWRC_CHECKSTATUS, TWCC_BADVALUE, true},
        {kExtInquiry2, MSG_GET, 100, TWRC_SUCCESS, TWCC_SUCCESS, false},
        {kExtDiagnose, MSG_GET, 16, TWRC_SUCCESS, TWCC_SUCCESS, true},
        {kExtDetectPaperSize, MSG_GET, 16, TWRC_SUCCESS, TWCC_SUCCESS, true},
        {kExtInternalError, MSG_GET, 8, TWRC_SUCCESS, TWCC_SUCCESS, false},
        {kExtInternalError, MSG_SET, 8, TWRC_FAILURE, TWCC_BADPROTOCOL, true},
        {kExtStatus2, MSG_GET, 8, TWRC_SUCCESS, TWCC_SUCCESS, false},
        {kExtCurrentStatus, MSG_GET, 128, TWRC_SUCCESS, TWCC_SUCCESS, false},
        {kExtExistingState, MSG_GET, 64, TWRC_FAILURE, TWCC_SEQERROR, true},
        {kExtConsumableCounter, MSG_GET, 128, TWRC_FAILURE, TWCC_SEQERROR, true},
        {kExtInitializeSettings, MSG_SET, 0, TWRC_SUCCESS, TWCC_SUCCESS, true},
        {kExtEepromData, MSG_RESET, 8, TWRC_FAILURE, TWCC_BADPROTOCOL, true},
        {kExtReadCancel, MSG_SET, 0, TWRC_FAILURE, TWCC_SEQERROR, true},  // no transfer in state 4
        {0x8020, MSG_GET, 16, TWRC_SUCCESS, TWCC_SUCCESS, true},
    };
    RunTable(cases, [this](TW_UINT16 d, TW_UINT16 m, void* p) { return Call(d, m, p); },
             [this] { return Condition(); });

    // The blocks read at open come back as they were read.
    BYTE block[100];
    ASSERT_EQ(Call(kExtInquiry2, MSG_GET, block), TWRC_SUCCESS);
    EXPECT_EQ(std::memcmp(block, DeviceVpdBlock, 100), 0);
    // The simulated model's own record names no counter layout: the
    // library refuses the reset.
    tagTW_EXT_RESETCOUNT none{};
    EXPECT_EQ(Call(kExtResetCount, MSG_SET, &none), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_BUMMER);
}

TEST_F(VendorDatTest, DeviceDatsNeedAnOpenSource) {
    Call(DAT_IDENTITY, MSG_CLOSEDS, &ds);
    ASSERT_EQ(DsState, 3);
    const std::vector<DatCase> cases = {
        {kInquiry, MSG_GET, 96, TWRC_SUCCESS, TWCC_SUCCESS, false},
        {kExtInquiry2, MSG_GET, 100, TWRC_SUCCESS, TWCC_SUCCESS, false},
        {kExtStatus, MSG_GET, 4, TWRC_FAILURE, TWCC_SEQERROR, true},
        {kExtStatus2, MSG_GET, 8, TWRC_FAILURE, TWCC_SEQERROR, true},
        {kExtHwStatusVondra, MSG_GET, 12, TWRC_FAILURE, TWCC_SEQERROR, true},
        {kExtResetCount, MSG_SET, 18, TWRC_FAILURE, TWCC_SEQERROR, true},
        {kExtCurrentStatus, MSG_GET, 128, TWRC_FAILURE, TWCC_SEQERROR, true},
        {kExtEndorser, MSG_SET, 104, TWRC_FAILURE, TWCC_SEQERROR, true},
        {kExtEndorser32, MSG_SET, 110, TWRC_FAILURE, TWCC_SEQERROR, true},
        {kExtInitializeSettings, MSG_SET, 0, TWRC_FAILURE, TWCC_SEQERROR, true},
        {kExtEepromData, MSG_GET, 8, TWRC_FAILURE, TWCC_SEQERROR, true},
        {kExtReadCancel, MSG_SET, 0, TWRC_FAILURE, TWCC_SEQERROR, true},
    };
    RunTable(cases, [this](TW_UINT16 d, TW_UINT16 m, void* p) { return Call(d, m, p); },
             [this] { return Condition(); });
}

// The hardware status of a sheet stopped by a raised jam, then by a double
// feed; the model code 63 hides bit 7 of the status byte.
TEST_F(VendorDatTest, HardwareStatusAfterARaisedJamAndDoubleFeed) {
    WorkingParam.PaperSupply = 0;
    WorkingParam.XResolution = WorkingParam.YResolution = 100;
    WorkingParam.ImageComposition = 2;
    WorkingParam.RegionLeft = WorkingParam.RegionTop = 0;
    WorkingParam.RegionWidth = WorkingParam.RegionLength = 12000;
    ASSERT_EQ(Enable(), TWRC_SUCCESS) << Condition();

    tagTW_EXT_HWSTATUS status{};
    ASSERT_EQ(Call(kExtHwStatusVondra, MSG_GET, &status), TWRC_SUCCESS);
    EXPECT_EQ(status.byHwErrorCode, 0);

    // A model whose error report reads the hardware status.
    const DWORD flags = CurrentModelRecord.MaintenanceFlags;
    CurrentModelRecord.MaintenanceFlags |= 0x0200;
    ASSERT_EQ(SimControl("jam"), 0);
    EXPECT_NE(StartSheet(), 0);
    ShowDeviceError(271, nullptr, 1, 0, 0);  // the report, without a box
    ASSERT_EQ(Call(kExtHwStatusVondra, MSG_GET, &status), TWRC_SUCCESS);
    EXPECT_EQ(status.byHwErrorCode, 33);
    EXPECT_EQ(status.byHwStatus & 0x01, 0);
    // The last sense of the device: MEDIUM ERROR with the jam's ASC/ASCQ.
    tagTW_EXT_STATUS sense{};
    ASSERT_EQ(Call(kExtStatus, MSG_GET, &sense), TWRC_SUCCESS);
    EXPECT_EQ(sense.ErrorCode, 3);
    EXPECT_EQ(sense.AddInfo, 0x0180);
    tagTW_EXT_STATUS2 sense2{};
    ASSERT_EQ(Call(kExtStatus2, MSG_GET, &sense2), TWRC_SUCCESS);
    EXPECT_EQ(sense2.ErrorCode, 3);
    EXPECT_EQ(sense2.AddInfo, 0x0180);
    // The hardware code of the jam as the error report stored it.
    EXPECT_EQ(sense2.HWCode, 33u);

    ASSERT_EQ(SimControl("doublefeed"), 0);
    EXPECT_NE(StartSheet(), 0);
    ShowDeviceError(10, nullptr, 1, 0, 0);
    tagTW_EXT_HWSTATUS second{};
    ASSERT_EQ(Call(kExtHwStatus2, MSG_GET, &second), TWRC_SUCCESS);
    EXPECT_EQ(second.byHwErrorCode, 'U');
    EXPECT_EQ(second.byHwStatus & 0x01, 0x01);
    ASSERT_EQ(Call(kExtStatus2, MSG_GET, &sense2), TWRC_SUCCESS);
    EXPECT_EQ(sense2.HWCode, static_cast<uint32_t>('U'));
    CurrentModelRecord.MaintenanceFlags = flags;

    // An empty hopper shows in the sensor byte.
    ASSERT_EQ(SimControl("empty"), 0);
    ASSERT_EQ(Call(kExtHwStatus, MSG_GET, &status), TWRC_SUCCESS);
    EXPECT_EQ(status.bySensor2 & 0x80, 0x80);
}

// The consumable counters of the simulated EEPROM, the settings memory read
// back, and the counter reset of pick and pad.
TEST_F(VendorDatTest, ConsumableCountersAndTheirReset) {
    UseEepromModel(0);
    DeviceVpdBlock[43] |= 0x10;
    std::vector<BYTE> memory(256, 0);
    memory[0x3C] = 0x01, memory[0x3D] = 0x02;  // pick
    memory[0x7C] = 0x03, memory[0x7D] = 0x04;  // pad
    memory[0x40] = 0x00, memory[0x41] = 0x05;  // total
    WriteMemory(memory);

    std::vector<BYTE> back(256, 0xEE);
    EepromDataRecord read{256, back.data()};
    ASSERT_EQ(Call(kExtEepromData, MSG_GET, &read), TWRC_SUCCESS) << Condition();
    EXPECT_EQ(read.length, 256u);
    EXPECT_EQ(back, memory);

    BYTE counters[128];
    ASSERT_EQ(Call(kExtConsumableCounter, MSG_GET, counters), TWRC_SUCCESS) << Condition();
    EXPECT_EQ(counters[8] << 8 | counters[9], 5);
    EXPECT_EQ(counters[12] << 8 | counters[13], 0x0102);
    EXPECT_EQ(counters[16] << 8 | counters[17], 0x0304);

    tagTW_EXT_RESETCOUNT reset{};
    reset.bPickEx = 1;
    reset.bPadEx = 1;
    ASSERT_EQ(Call(kExtResetCountVondra, MSG_SET, &reset), TWRC_SUCCESS) << Condition();
    ASSERT_EQ(Call(kExtConsumableCounter, MSG_GET, counters), TWRC_SUCCESS);
    EXPECT_EQ(counters[12] << 8 | counters[13], 0);
    EXPECT_EQ(counters[16] << 8 | counters[17], 0);
    EXPECT_EQ(counters[8] << 8 | counters[9], 5);  // the total is no consumable

    // An ink value above 3 resets nothing.
    WriteMemory(memory);
    reset.dwInkEx = 4;
    EXPECT_EQ(Call(kExtResetCount, MSG_SET, &reset), TWRC_CHECKSTATUS);
    ASSERT_EQ(Call(kExtConsumableCounter, MSG_GET, counters), TWRC_SUCCESS);
    EXPECT_EQ(counters[12] << 8 | counters[13], 0x0102);
}

// Endorser records: one model with an imprinter of kind 2 on the front
// side only (flags 0x10), font kind 4 and font mapping (0x4, 0x8), at most
// 10 characters, on a scanner type whose maximum length is known.
class EndorserTest : public VendorDatTest {
protected:
    void SetUp() override {
        VendorDatTest::SetUp();
        CurrentModelRecord.EndorserFlags = 0x10 | 0x4 | 0x8;
        CurrentModelRecord.ImprinterSupport = 2;
        CurrentModelRecord.ImprinterSides = 0;
        CurrentModelRecord.ImprinterRange[0] = 10;
        maxLength_ = MaxSizeOfType(CurrentModelRecord.BufferMode).length;
    }
    std::vector<BYTE> Record(WORD enable, BYTE dirs, BYTE font, DWORD y, const char* text) {
        std::vector<BYTE> r(endorser::kSize, 0);
        std::memcpy(&r[endorser::kEnable], &enable, 2);
        r[endorser::kStamp] = 1;
        r[endorser::kDirs] = dirs;
        r[endorser::kFont] = font;
        std::memcpy(&r[endorser::kUpperLeftY], &y, 4);
        r[endorser::kStrlen] = 40;
        std::memcpy(&r[endorser::kStrs], text, std::strlen(text));
        return r;
    }
    std::vector<BYTE> Get(TW_UINT16 dat = kExtEndorser) {
        std::vector<BYTE> r(dat == kExtEndorser ? endorser::kSize : endorser32::kSize);
        EXPECT_EQ(Call(dat, MSG_GET, r.data()), TWRC_SUCCESS);
        return r;
    }
    static std::string Text(const std::vector<BYTE>& r, size_t at) { return reinterpret_cast<const char*>(&r[at]); }
    DWORD maxLength_ = 0;
};

TEST_F(EndorserTest, SetInStateFourValidatesAndKeepsBothRecordsInStep) {
    std::vector<BYTE> r = Record(2, 0, 0x85, 100, "ABCDEFGHIJKLMNOP");
    ASSERT_EQ(Call(kExtEndorser, MSG_SET, r.data()), TWRC_SUCCESS) << Condition();
    std::vector<BYTE> got = Get();
    WORD enable;
    std::memcpy(&enable, &got[endorser::kEnable], 2);
    EXPECT_EQ(enable, 1);                       // the front imprinter of the model
    EXPECT_EQ(got[endorser::kStamp], 0);        // imprinter kinds above 1 stamp nothing
    EXPECT_EQ(got[endorser::kDirs], 1);         // 0 becomes 1
    EXPECT_EQ(got[endorser::kFont], 0x85);      // font kind 4 answers with bit 7
    EXPECT_EQ(EndorserRecord[endorser::kFont], 5);
    EXPECT_EQ(Text(got, endorser::kStrs), "ABCDEFGHIJ");
    EXPECT_EQ(got[endorser::kStrlen], 10);
    std::vector<BYTE> got32 = Get(kExtEndorser32);
    EXPECT_EQ(Text(got32, endorser32::kStrs), "ABCDEFGHIJ");
    EXPECT_EQ(got32[endorser32::kFont], 0x85);

    // Refused and clamped values: CHECKSTATUS, the refused field keeps its
    // stored value, the clamped one takes the limit.
    struct Case {
        WORD enable;
        BYTE dirs, font;
        DWORD y;
        const char* text;
        TW_UINT16 rc;
        BYTE storedDirs, storedFont;
        DWORD storedY;
        const char* storedText;
    } cases[] = {
        {1, 2, 1, 100, "X", TWRC_CHECKSTATUS, 1, 1, 100, "X"},
        {1, 3, 16, maxLength_ + 1, "Y", TWRC_CHECKSTATUS, 3, 2, maxLength_, "Y"},
        {3, 1, 7, 5, "Z", TWRC_CHECKSTATUS, 3, 2, maxLength_, "Y"},  // Enable 3: nothing taken
        {1, 1, 0, 5, "\x82\xA0\x82\xA2\x82\xA4\x82\xA6\x41\x82\xA8", TWRC_SUCCESS, 1, 0, 5,
         "\x82\xA0\x82\xA2\x82\xA4\x82\xA6\x41"},  // cut before a split double-byte character
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<BYTE> in = Record(c.enable, c.dirs, c.font, c.y, c.text);
        EXPECT_EQ(Call(kExtEndorser, MSG_SET, in.data()), c.rc);
        if (c.rc == TWRC_CHECKSTATUS) {
            EXPECT_EQ(Condition(), TWCC_BADVALUE);
        }
        const std::vector<BYTE> s = Get();
        DWORD y;
        std::memcpy(&y, &s[endorser::kUpperLeftY], 4);
        EXPECT_EQ(s[endorser::kDirs], c.storedDirs);
        EXPECT_EQ(s[endorser::kFont], c.storedFont);
        EXPECT_EQ(y, c.storedY);
        EXPECT_EQ(Text(s, endorser::kStrs), c.storedText);
    }
}

TEST_F(EndorserTest, Endorser32KeepsItsOwnBytesAndTheWideCounter) {
    std::vector<BYTE> r(endorser32::kSize, 0);
    const WORD enable = 1;
    const DWORD count = 70000;
    std::memcpy(&r[endorser32::kEnable], &enable, 2);
    std::memcpy(&r[endorser32::kInitialCount], &count, 4);
    r[12] = 0xA1, r[13] = 0xA2, r[14] = 0xA3, r[26] = 0xA4, r[108] = 0xA5, r[109] = 0xA6;
    r[endorser32::kDirs] = 3;
    r[endorser32::kStrlen] = 4;
    std::memcpy(&r[endorser32::kStrs], "NO.1", 4);
    ASSERT_EQ(Call(kExtEndorser32, MSG_SET, r.data()), TWRC_SUCCESS) << Condition();
    const std::vector<BYTE> got32 = Get(kExtEndorser32);
    EXPECT_EQ(std::vector<BYTE>(got32.begin() + 12, got32.begin() + 15), (std::vector<BYTE>{0xA1, 0xA2, 0xA3}));
    EXPECT_EQ(got32[26], 0xA4);
    EXPECT_EQ(got32[108], 0xA5);
    EXPECT_EQ(got32[109], 0xA6);
    DWORD count32;
    std::memcpy(&count32, &got32[endorser32::kInitialCount], 4);
    EXPECT_EQ(count32, 70000u);
    const std::vector<BYTE> got = Get();
    WORD count16;
    std::memcpy(&count16, &got[endorser::kInitialCount], 2);
    EXPECT_EQ(count16, static_cast<WORD>(70000));
    EXPECT_EQ(got[endorser::kDirs], 3);
    EXPECT_EQ(Text(got, endorser::kStrs), "NO.1");
}

// During a synchronous-ejection transfer the 32-bit record goes to the
// device at once: the pattern with its string, then the side's control.
TEST_F(EndorserTest, Endorser32DuringATransferGoesToTheDevice) {
    WorkingParam.SynchronousEjection = 2;
    ASSERT_EQ(Enable(), TWRC_SUCCESS) << Condition();
    ASSERT_EQ(DsState, 6);
    std::vector<BYTE> r(endorser32::kSize, 0);
    const WORD enable = 1, front = 1;
    std::memcpy(&r[endorser32::kEnable], &enable, 2);
    std::memcpy(&r[endorser32::kFrontSide], &front, 2);
    r[endorser32::kStrlen] = 5;
    std::memcpy(&r[endorser32::kStrs], "PAID!", 5);
    ASSERT_EQ(Call(kExtEndorser32, MSG_SET, r.data()), TWRC_SUCCESS) << Condition();
    const std::vector<BYTE> pattern = SimDownload(0x90);
    ASSERT_EQ(pattern.size(), 5u + 19);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&pattern[18]), 5), "PAID!");
    // In state 6 without synchronous ejection the record is refused.
    WorkingParam.SynchronousEjection = 0;
    EXPECT_EQ(Call(kExtEndorser32, MSG_SET, r.data()), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_SEQERROR);
}

// The product identification field of DAT_INQUIRY marks the options.
TEST_F(VendorDatTest, InquiryMarksTheOptionsInTheProductField) {
    static const DWORD extras[] = {2, 0x8000003A, 0x8000003B};
    struct Case {
        const char* product;  // bytes 16-31
        DWORD duplex;
        bool listsExtras;
        WORD modify;
        WORD endorserFlags;
        const char* expected;
    } cases[] = {
        {"SIMSCAN         ", 0, true, 0, 1, "SIMSCAN         "},
        {"SIMSCAN         ", 1, true, 0, 1, "SIMSCANd        "},
        {"SCAN d5         ", 1, true, 0, 0, "SCAN d5         "},  // 'd' already there
        {"SIMSCAN         ", 1, true, 1, 1, "SIMSCANdje      "},
        {"SIMSCAN         ", 1, false, 1, 0, "SIMSCAN         "},
        {"ABCDEFGHIJKLMNO ", 0, true, 1, 0, "ABCDEFGHIJKLMNOj"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.product);
        std::memcpy(DeviceInquiryBlock + 16, c.product, 16);
        CurrentModelRecord.DuplexCapable = c.duplex;
        CurrentModelRecord.ExtendedFunctions = c.listsExtras ? extras : nullptr;
        CurrentModelRecord.MaintenanceFlags = 0;
        CurrentModelRecord.EndorserFlags = c.endorserFlags;
        SourceOptions().ModifyProductID = c.modify;
        BYTE block[96];
        ASSERT_EQ(Call(kInquiry, MSG_GET, block), TWRC_SUCCESS);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(block + 16), 16), c.expected);
        EXPECT_EQ(std::memcmp(block, DeviceInquiryBlock, 16), 0);
    }
    CurrentModelRecord.ExtendedFunctions = savedModel_.ExtendedFunctions;
}

// The read cancel of a transfer: the job's cancel flag and, outside RAM
// cache mode, the stop of the transfer.
TEST_F(VendorDatTest, ReadCancelDuringATransfer) {
    WorkingParam.ReadAhead = 0;
    ASSERT_EQ(Enable(), TWRC_SUCCESS) << Condition();
    ASSERT_EQ(DsState, 6);
    TransferStopRequested = 0;
    EXPECT_EQ(Call(kExtReadCancel, MSG_SET, nullptr), TWRC_SUCCESS);
    EXPECT_EQ(ScanState().ReadCancelRequest, 1u);
    EXPECT_EQ(TransferStopRequested, 1);
    // The cancel belongs to this job: the next one starts without it.
    TW_USERINTERFACE off{};
    ASSERT_EQ(Call(DAT_USERINTERFACE, MSG_DISABLEDS, &off), TWRC_SUCCESS);
    ASSERT_EQ(Enable(), TWRC_SUCCESS) << Condition();
    EXPECT_EQ(ScanState().ReadCancelRequest, 0u);
    EXPECT_EQ(TransferStopRequested, 0);
}

}  // namespace
