// The settings image: loading, the modified flag, the write paths with their
// merge into a fresh device read, the dump record and the field map, through
// the scanner access library down to the simulated scanner.
#include "panel/panelapp/DevSetCtrl.h"
#include "panel/panelapp/DevSetImage.h"
#include "panel/panelapp/DeviceIdentity.h"
#include "panel/panelapp/MainFrame.h"
#include "panel/panelapp/ModelNames.h"
#include "panel/panelapp/tests/PanelTestSupport.h"

#include "platform/kernel/Handle.h"
#include "platform/kernel/Sync.h"
#include "simscanner/SimScanner.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

class DevSetTest : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        std::memset(DevSetImage::Data(), 0, kDevSetImageSize);
        DevSetImageLength = 0;
        for (DevSetDirtyMask* m : {&GenerationAMask1(), &GenerationAMask2(), &GenerationBMask(), &LayoutAMask(),
                                   &LayoutBMask(), &LayoutCMask()})
            *m = DevSetDirtyMask{};
        CDevSetCtrl& c = TheDevSetCtrl();
        c.ModFlag().m_observers.clear();
        c.SetModified(0);
        c.m_bClearInkLife1 = c.m_bClearInkLife2 = 0;
        c.m_bySessionFlags = 0;
        FirmwareRevisionShort().clear();
    }
    void TearDown() override {
        frame.reset();
        TheDevSetCtrl().ModFlag().m_observers.clear();
        PanelTest::TearDown();
    }

    // A frame whose current scanner is the one simulated device.
    void Current(const char* product, const std::string& extra = "") {
        frame.reset();
        rztwc_Close(0);
        Devices({product}, extra);
        frame = std::make_unique<CMainFrame>(false, false);
        ASSERT_EQ(frame->SelectFirstOpenable(), 1) << product;
    }

    static uint8_t Device(int offset, int which = 0) {
        uint8_t b = 0;
        EXPECT_EQ(SimScannerGetMemory(0, which, static_cast<uint32_t>(offset), &b, 1), 0);
        return b;
    }
    static void SetDevice(int offset, int value) {
        ASSERT_EQ(SimScannerControl(0, ("eeprom " + std::to_string(offset) + " " + std::to_string(value)).c_str()), 0);
    }
    static std::vector<SimScannerLoggedCommand> Commands() {
        std::vector<SimScannerLoggedCommand> log(4096);
        uint32_t n = 0;
        EXPECT_EQ(SimScannerGetCommandLog(0, log.data(), static_cast<uint32_t>(log.size()), &n, 1), 0);
        log.resize(n);
        return log;
    }

    std::unique_ptr<CMainFrame> frame;
};

struct Recorder : _tIModFlagObserver<int> {
    std::vector<int> seen;
    void OnChanged(int v) override { seen.push_back(v); }
};

TEST_F(DevSetTest, LoadReadsTheModelLengthOnceThenOnlyAMissingTail) {
    Current(model::Dulva);
    SetDevice(100, 7);
    SetDevice(300, 9);
    CDevSetCtrl& c = TheDevSetCtrl();
    ASSERT_EQ(c.Load(), 0);
    EXPECT_EQ(DevSetImageLength, 512);
    EXPECT_EQ(DevSetImage::Data()[100], 7);
    EXPECT_EQ(DevSetImage::Data()[300], 9);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(c.m_inquiry + 16), 13), model::Dulva);
    EXPECT_EQ(c.m_vpd[1], 0xF0);

    // A second load for the same length reads no EEPROM but asks INQUIRY again.
    SetDevice(100, 8);
    Commands();
    ASSERT_EQ(c.Load(), 0);
    EXPECT_EQ(DevSetImage::Data()[100], 7);
    bool inquired = false, diagnosed = false;
    for (const auto& cmd : Commands()) inquired |= cmd.cdb[0] == 0x12, diagnosed |= cmd.cdb[0] == 0x1D;
    EXPECT_TRUE(inquired);
    EXPECT_FALSE(diagnosed);

    // A shorter image read before gets only the missing bytes.
    DevSetImageLength = 256;
    DevSetImage::Data()[300] = 0;
    ASSERT_EQ(c.Load(), 0);
    EXPECT_EQ(DevSetImage::Data()[100], 7);
    EXPECT_EQ(DevSetImage::Data()[300], 9);
}

TEST_F(DevSetTest, LoadFailuresAndTheirMessages) {
    Current(model::Dulva);
    CDevSetCtrl& c = TheDevSetCtrl();
    plat::HANDLE held = plat::CreateMutex(nullptr, plat::FALSE, "Global\\KvrtwCommandMutex#VRS0");
    EXPECT_EQ(c.Load(), -1);
    plat::CloseHandle(held);
    ASSERT_EQ(plat::ShownMessageBoxes().size(), 1u);
    EXPECT_EQ(plat::ShownMessageBoxes()[0].text, "The scanner is not connected, or may be in use by another application.");
    ASSERT_EQ(SimScannerControl(0, "inquiryfail 1"), 0);
    EXPECT_EQ(c.Load(), -1);
    EXPECT_EQ(plat::ShownMessageBoxes().size(), 1u);  // no message for a failed INQUIRY
}

TEST_F(DevSetTest, ModifiedFlagTellsItsObserversOfEachChange) {
    Current(model::Dulva);
    CDevSetCtrl& c = TheDevSetCtrl();
    Recorder a, b;
    c.ModFlag().m_observers = {&a, &b};
    c.MarkModified();
    c.MarkModified();
    EXPECT_EQ(c.SetDoubleFeed(2), 0);
    c.SetModified(0);
    EXPECT_EQ(a.seen, (std::vector<int>{1, 0}));
    EXPECT_EQ(b.seen, a.seen);

    // Nothing modified: no device access. Declined: nothing written.
    Commands();
    EXPECT_EQ(c.Store(1), 1);
    EXPECT_TRUE(Commands().empty());
    c.MarkModified();
    plat::PushHeadlessMessageBoxAnswer(plat::IDCANCEL);
    EXPECT_EQ(c.Store(1), -2);
    EXPECT_TRUE(Commands().empty());
    EXPECT_EQ(c.IsModified(), 1);
    ASSERT_FALSE(plat::ShownMessageBoxes().empty());
    EXPECT_EQ(plat::ShownMessageBoxes().back().caption, "Attention");
}

// Each write path merges the changed field into a fresh read: a counter the
// scanner changed meanwhile survives, the panel's field reaches the device.
TEST_F(DevSetTest, WritePathsMergeChangedFieldsIntoAFreshRead) {
    struct Case {
        const char* product;
        int counterByte;  // a byte the panel did not change
        int untouchedTail;  // beyond the path's write length (-1: none)
    } cases[] = {{model::DulvaZ, 120, 400}, {model::Jorva, 120, 400}, {model::Tamor, 120, -1}, {model::Vemor, 120, -1},
                 {model::Xantu, 120, 400}};
    for (const Case& k : cases) {
        SetUp();
        Current(k.product);
        CDevSetCtrl& c = TheDevSetCtrl();
        ASSERT_EQ(c.Load(), 0) << k.product;
        ASSERT_EQ(c.SetEndorserOnOff(1), 0);  // an always-taken byte on no path: 33
        ASSERT_EQ(c.SetDoubleFeedMode(2), 0);
        SetDevice(k.counterByte, 77);  // the scanner counts meanwhile
        if (k.untouchedTail >= 0) DevSetImage::Data()[k.untouchedTail] = 0x55;
        Commands();
        ASSERT_EQ(c.Store(1), 0) << k.product;
        EXPECT_EQ(c.IsModified(), 0);
        EXPECT_EQ(Device(k.counterByte), 77) << k.product;
        EXPECT_EQ(DevSetImage::Data()[k.counterByte], 77) << k.product;  // the read became the image
        EXPECT_EQ(c.GetDoubleFeedMode(), 2) << k.product;
        const std::string product = k.product;
        const int modeByte = product == model::Tamor ? 271 : product == model::DulvaZ ? 29 : 208;
        EXPECT_EQ(Device(modeByte) & 0x03, 2) << k.product;
        EXPECT_EQ(Device(modeByte, 1) & 0x03, 2) << k.product;  // committed
        if (k.untouchedTail >= 0) {
            EXPECT_EQ(Device(k.untouchedTail), 0) << k.product;
        }
        int setupImprinter = 0;
        for (const auto& cmd : Commands()) setupImprinter += cmd.cdb[0] == 0x1D && cmd.cdb[3] == 0 && cmd.cdb[4] == 20;
        EXPECT_EQ(setupImprinter, 1) << k.product;
        for (const uint8_t f : LayoutAMask().flags) EXPECT_EQ(f, 0);
        for (const uint8_t f : LayoutBMask().flags) EXPECT_EQ(f, 0);
    }
}

TEST_F(DevSetTest, FailedReadKeepsTheFlagsAndTheImage) {
    Current(model::DulvaZ);
    CDevSetCtrl& c = TheDevSetCtrl();
    ASSERT_EQ(c.Load(), 0);
    ASSERT_EQ(c.SetDoubleFeed(3), 0);
    // The EEPROM read checks the unit twice and judges the second check.
    ASSERT_EQ(SimScannerControl(0, "busy 2"), 0);
    EXPECT_EQ(c.Store(0), -1);
    EXPECT_EQ(c.IsModified(), 1);
    EXPECT_NE(LayoutAMask().flags[4], 0);  // row 29
    EXPECT_EQ(Device(29) & 0x18, 0);
    EXPECT_EQ(c.Store(0), 0);
    EXPECT_EQ(Device(29) & 0x18, 0x18);
}

// A write the scanner refuses after a good read reports failure and loses no
// edit: the next Store still writes the panel's fields (and byte 33, an item
// every model keeps at one place) over the scanner's current values.
TEST_F(DevSetTest, FailedWriteKeepsTheEditsForTheNextStore) {
    struct Case {
        const char* product;
        int modeByte;
    } cases[] = {{model::Jorva, 208}, {model::Tamor, 271}, {model::Vemor, 208}, {model::Xantu, 208},
                 {model::DulvaZ, 29}};
    for (const Case& k : cases) {
        SetUp();
        Current(k.product);
        CDevSetCtrl& c = TheDevSetCtrl();
        ASSERT_EQ(c.Load(), 0) << k.product;
        const int before = Device(k.modeByte) & 0x03;
        const int mode = before == 2 ? 1 : 2;
        ASSERT_EQ(c.SetDoubleFeedMode(mode), 0);
        const int colour = c.GetDropoutColor() == 1 ? 2 : 1;  // a field outside every always-taken byte
        ASSERT_EQ(c.SetDropoutColor(colour), 0);
        ASSERT_EQ(c.SetEndorserOnOff(1), 0);
        SetDevice(120, 77);  // the scanner counts meanwhile
        ASSERT_EQ(SimScannerControl(0, "eepromwritefail 1"), 0);
        EXPECT_EQ(c.Store(0), -1) << k.product;
        EXPECT_EQ(c.IsModified(), 1) << k.product;
        EXPECT_EQ(c.GetDoubleFeedMode(), mode) << k.product;
        EXPECT_EQ(Device(k.modeByte) & 0x03, before) << k.product;

        ASSERT_EQ(c.Store(0), 0) << k.product;
        EXPECT_EQ(c.IsModified(), 0) << k.product;
        EXPECT_EQ(Device(k.modeByte) & 0x03, mode) << k.product;
        EXPECT_EQ(Device(k.modeByte, 1) & 0x03, mode) << k.product;  // committed
        EXPECT_EQ(Device(33) & 0x20, 0x20) << k.product;
        EXPECT_EQ(Device(120), 77) << k.product;
        EXPECT_EQ(DevSetImage::Data()[120], 77) << k.product;

        // A new load from the scanner shows what it holds.
        std::memset(DevSetImage::Data(), 0, kDevSetImageSize);
        DevSetImageLength = 0;
        ASSERT_EQ(c.Load(), 0) << k.product;
        EXPECT_EQ(c.GetDropoutColor(), colour) << k.product;
        EXPECT_EQ(c.GetDoubleFeedMode(), mode) << k.product;
        EXPECT_EQ(c.GetEndorserOnOff(), 1) << k.product;
    }
}

// The layout-A write path also serves models whose items sit at the base
// layout's bytes (and items every model keeps at one place): what the panel
// changed there reaches the scanner, what the scanner changed stays.
TEST_F(DevSetTest, LayoutAPathCarriesChangesOutsideItsMergeTable) {
    struct Case {
        const char* product;
        int doubleFeedByte;
    } cases[] = {{model::Dulva, 208}, {model::Lusad, 208}, {model::Hesko, 208}, {model::Zimra, 208},
                 {model::DulvaDj, 29}};
    for (const Case& k : cases) {
        SetUp();
        Current(k.product);
        SetDevice(k.doubleFeedByte, 0x04);  // a bit outside the item
        CDevSetCtrl& c = TheDevSetCtrl();
        ASSERT_EQ(c.Load(), 0) << k.product;
        ASSERT_EQ(c.SetDoubleFeed(3), 0);
        ASSERT_EQ(c.SetEndorserOnOff(1), 0);  // byte 33
        SetDevice(120, 77);                   // the scanner counts meanwhile
        SetDevice(k.doubleFeedByte, 0x06);    // and changes a bit of the item's byte
        ASSERT_EQ(c.Store(0), 0) << k.product;
        EXPECT_EQ(Device(k.doubleFeedByte), 0x1E) << k.product;
        EXPECT_EQ(Device(k.doubleFeedByte, 1), 0x1E) << k.product;
        EXPECT_EQ(Device(33) & 0x20, 0x20) << k.product;
        EXPECT_EQ(Device(120), 77) << k.product;

        // Changed back, the field is written back too.
        ASSERT_EQ(c.SetDoubleFeed(0), 0);
        ASSERT_EQ(c.Store(0), 0) << k.product;
        EXPECT_EQ(Device(k.doubleFeedByte), 0x06) << k.product;
        EXPECT_EQ(c.GetDoubleFeed(), 0) << k.product;
    }
}

TEST_F(DevSetTest, KqvScannerWritesPendingInkClearsIntoTheImage) {
    Current(model::VemorA);
    CDevSetCtrl& c = TheDevSetCtrl();
    ASSERT_EQ(c.Load(), 0);
    c.m_bClearInkLife1 = c.m_bClearInkLife2 = 1;
    c.MarkModified();
    Commands();
    ASSERT_EQ(c.Store(0), 0);
    EXPECT_EQ(Device(205), 100);
    EXPECT_EQ(Device(204), 100);
    EXPECT_EQ(c.m_bClearInkLife1 + c.m_bClearInkLife2, 0);
    int setupImprinter = 0;
    for (const auto& cmd : Commands()) setupImprinter += cmd.cdb[0] == 0x1D && cmd.cdb[3] == 0 && cmd.cdb[4] == 20;
    EXPECT_EQ(setupImprinter, 0);  // not behind the KQV pass-through
}

TEST(DevSetMerge, GroupsAlwaysBytesAndCounterWord) {
    uint8_t d[kDevSetImageSize], e[kDevSetImageSize];
    std::memset(d, 0x0F, sizeof d);
    std::memset(e, 0xF0, sizeof e);
    DevSetDirtyMask m;
    DevSetImage::MarkField(m, DevSetPath::kLayoutA, 220, 0xC0);  // the power-switch group only
    DevSetImage::MergeLayoutA(m, d, e);
    EXPECT_EQ(d[220], 0xCF);  // bits 6-7 edited, bit 0 and 1-5 the device's
    EXPECT_EQ(d[64], 0xF0);   // always taken
    EXPECT_EQ(d[53], 0x0F);   // counter word 0
    m.counterWord = 1;
    DevSetImage::MergeLayoutA(m, d, e);
    EXPECT_EQ(d[53], 0xF0);
    EXPECT_EQ(d[57], 0xF0);
    EXPECT_EQ(d[58], 0x0F);

    // Byte 181 on the generation paths: the panel's bits but bit 6.
    std::memset(d, 0x00, sizeof d);
    std::memset(e, 0xFF, sizeof e);
    DevSetDirtyMask none;
    DevSetImage::PackGenerationA(none, d, e);
    EXPECT_EQ(d[181], 0xBF);
    EXPECT_EQ(d[193], 0x00);  // a row, not flagged
    EXPECT_EQ(d[194], 0xFF);
    std::memset(d, 0x00, sizeof d);
    DevSetImage::PackGenerationB(none, d, e);
    EXPECT_EQ(d[203], 0x00);  // a row on generation B
    // Marking the same field in both generation-A masks merges the same bits.
    DevSetDirtyMask m1, m2;
    DevSetImage::MarkField(m1, DevSetPath::kGenerationA1, 211, 0x07);
    DevSetImage::MarkField(m2, DevSetPath::kGenerationA2, 211, 0x07);
    std::memset(d, 0, sizeof d);
    DevSetImage::PackGenerationA(m1, d, e);
    DevSetImage::PackGenerationA(m2, d, e);
    EXPECT_EQ(d[211], 0x07);

    // Layout B's settings marking after a whole-image replace.
    DevSetDirtyMask b;
    b.MarkLayoutBSettings();
    std::memset(d, 0, sizeof d);
    DevSetImage::MergeLayoutB(b, d, e);
    EXPECT_EQ(d[208], 0x1B);
    EXPECT_EQ(d[192], 0x20);  // only the bit-5 group of 192
    EXPECT_EQ(d[204], 0x00);  // 204 stays the device's
    b.ResetC();
    for (uint8_t f : b.flags) EXPECT_EQ(f, 0);
}

TEST_F(DevSetTest, DumpRecordAndFile) {
    Current(model::Dulva);
    CDevSetCtrl& c = TheDevSetCtrl();
    ASSERT_EQ(c.Load(), 0);
    DevSetImage::Data()[5] = 0xAB;
    uint8_t r[kEepromDumpFileSize];
    c.BuildDumpRecord(r, 0x0102030405LL);
    EXPECT_EQ(r[0], 0x05);
    EXPECT_EQ(r[4], 0x01);
    EXPECT_EQ(r[20] | (r[21] << 8), 512);
    EXPECT_EQ(r[52], 100);
    EXPECT_EQ(r[265], 0xAB);
    EXPECT_EQ(std::memcmp(r + 1284, c.m_inquiry, 96), 0);
    EXPECT_EQ(r[1541], 0xF0);
    EXPECT_EQ(r[1640], 0);

    const std::string windows = plat::test::MakeTempDir("win");
    EXPECT_EQ(c.DumpImageTo(windows), 0);  // the folder is not created
    plat::CreateDirectories(windows + "/twain_32/kvrscan32/DUMP");
    EXPECT_EQ(c.DumpImageTo(windows), 1);
    EXPECT_EQ(plat::test::ReadFile(windows + "/twain_32/kvrscan32/DUMP/EEP" + model::Dulva + ".bin").size(),
              kEepromDumpFileSize);
}

TEST_F(DevSetTest, DropoutColourAndPowerSwitch) {
    Current(model::Trivo);
    CDevSetCtrl& c = TheDevSetCtrl();
    EXPECT_EQ(c.SetDropoutColor(5), -1);
    EXPECT_EQ(c.IsModified(), 0);
    EXPECT_EQ(c.SetDropoutColor(1), 0);
    EXPECT_EQ(DevSetImage::Data()[211], 0x44);
    EXPECT_EQ(DevSetImage::Data()[210], 0x40);  // the Trivo group's field
    EXPECT_EQ(c.GetDropoutColor(), 1);
    EXPECT_EQ(c.IsModified(), 1);
    DevSetImage::Data()[220] = 0xC0;
    EXPECT_EQ(c.GetPowerSW(), 0);  // no third mode on this model

    Current(model::Lusad);
    DevSetImage::Data()[220] = 0xC0;
    EXPECT_EQ(c.GetPowerSW(), 2);
    c.SetPowerSW(1);
    EXPECT_EQ(DevSetImage::Data()[220] >> 6, 2);

    Current(model::Xantu);
    DevSetImage::Data()[211] = 0x77;
    EXPECT_EQ(c.GetDropoutColor(), 4);
    EXPECT_EQ(c.SetDropoutColor(0), 0);
    EXPECT_EQ(DevSetImage::Data()[211], 0x22);
    EXPECT_EQ(DevSetImage::Data()[210], 0x40);  // untouched on Xantu
}

TEST_F(DevSetTest, FieldCodingsOfTheMap) {
    Current(model::Trivo);  // the base layout
    CDevSetCtrl& c = TheDevSetCtrl();
    uint8_t* img = DevSetImage::Data();

    // Endorser counter: negative reads 0, the cap follows the digit mode,
    // the comparison uses the value before clamping.
    img[198] = 0x80;
    EXPECT_EQ(c.GetEndorserInitialCounter(), 0);
    img[198] = 0, img[199] = 0x02, img[200] = 0x49, img[201] = 0xF0;  // 150000
    EXPECT_EQ(c.GetEndorserInitialCounter(), 99999);
    c.SetModified(0);
    c.SetEndorserInitialCounter(200000);
    EXPECT_EQ((img[199] << 16) | (img[200] << 8) | img[201], 99999);
    EXPECT_EQ(c.IsModified(), 1);
    c.SetModified(0);
    c.SetEndorserInitialCounter(99999);
    EXPECT_EQ(c.IsModified(), 0);
    c.SetEndorserInitialCounter(200000);
    EXPECT_EQ(c.IsModified(), 1);

    // Frame-erase offset in sign and magnitude.
    int frameValues[4] = {1, -3, 2, 4};
    c.SetDelFrameADF(frameValues);
    EXPECT_EQ(img[216] >> 4, 0xB);
    int back[4] = {};
    c.GetDelFrameADF(back);
    EXPECT_EQ(back[1], -3);
    img[216] = 0x80;
    c.GetDelFrameADF(back);
    EXPECT_EQ(back[1], 0);

    // Pick retries and the manual-feed time-out on the base layout.
    img[197] = 9;
    EXPECT_EQ(c.GetPickRetry(5), 4);
    img[197] = 0;
    EXPECT_EQ(c.GetPickRetry(5), 11);
    c.SetManualTimeout(4);
    EXPECT_EQ(img[207] & 0x1F, 5);
    EXPECT_EQ(c.GetManualTimeout(10), 4);

    // Dense background and over/under-crop codes.
    img[162] = 1;
    EXPECT_EQ(c.GetDenseBackgroundLevel(), 3);
    c.SetDenseBackgroundLevel(0);
    EXPECT_EQ(img[162] & 7, 0);
    EXPECT_EQ(c.GetDenseBackgroundLevel(), 3);
    // Any level below 1 stores code 0.
    c.SetDenseBackgroundLevel(4);
    EXPECT_EQ(img[162] & 7, 5);
    c.SetDenseBackgroundLevel(-2);
    EXPECT_EQ(img[162] & 7, 0);
    c.SetOverUnderCropLength(0);
    EXPECT_EQ(c.GetOverUnderCropLength(), 4);
    for (int len = 1; len <= 7; ++len) {
        c.SetOverUnderCropLength(len);
        EXPECT_EQ(c.GetOverUnderCropLength(), len);
    }
    img[211] = 0x33;
    EXPECT_EQ(c.GetDropoutColor(), 0);
    img[211] = 0x77;
    EXPECT_EQ(c.GetDropoutColor(), 3);

    Current(model::Vemor);
    img[161] = 0x8A;
    EXPECT_EQ(c.GetOverUnderCropLength(), 1);
    img[161] = 0x81;
    EXPECT_EQ(c.GetOverUnderCropLength(), 10);
    img[161] = 0x40;
    EXPECT_EQ(c.GetOverUnderCropLength(), 6);
    img[197] = 0;
    EXPECT_EQ(c.GetPickRetry(5), 2);

    Current(model::Xantu);
    c.SetModified(0);
    c.SetOverscanControl(2);  // a mode the family does not know: marked all the same
    EXPECT_EQ(img[79], 0);
    EXPECT_EQ(c.IsModified(), 1);
    Current(model::Trivo);
    c.SetModified(0);
    c.SetOverscanControl(1);  // no overscan item: nothing marked
    EXPECT_EQ(c.IsModified(), 0);
}

TEST_F(DevSetTest, LayoutFieldsAreWrittenAndFlaggedPerLayout) {
    struct Case {
        const char* product;
        int byte;
        DevSetDirtyMask* mask;
        int row;
    } cases[] = {{model::Jorva, 208, &LayoutBMask(), 0},
                 {model::DulvaZ, 29, &LayoutAMask(), 4},
                 {model::Tamor, 271, &LayoutCMask(), 2}};
    for (const Case& k : cases) {
        SetUp();
        Current(k.product);
        CDevSetCtrl& c = TheDevSetCtrl();
        EXPECT_EQ(c.SetDoubleFeed(2), 0);
        EXPECT_EQ(DevSetImage::Data()[k.byte] & 0x18, 0x10) << k.product;
        EXPECT_EQ(c.GetDoubleFeed(), 2);
        EXPECT_EQ(k.mask->flags[k.row], 0x06) << k.product;  // the groups of bits 3 and 4
        EXPECT_EQ(c.IsModified(), 1);
        EXPECT_EQ(c.SetDropoutColor(4), 0);
        EXPECT_EQ(c.GetDropoutColor(), std::string(k.product) == model::Jorva ? 0 : 4) << k.product;
    }
}

}  // namespace

namespace {

TEST_F(DevSetTest, SensorsCyclesBoundariesAndStreaks) {
    CDevSetCtrl& c = TheDevSetCtrl();
    uint8_t* img = DevSetImage::Data();

    Current(model::Tamor);  // layout C
    img[468] = 0, img[469] = 0, img[470] = 0x27, img[471] = 0x0F;  // 9,999
    EXPECT_EQ(c.GetRollerCycleC(), ModelTableValueOf(model::Tamor, 1));
    c.SetRollerCycleC(255);
    EXPECT_EQ(c.GetRollerCycleC(), 255);  // 2,550,000
    EXPECT_EQ(LayoutCMask().flags[6], 0x0F);
    c.SetSensorPosiStart(0, 300);
    c.SetSensorPosiEnd(0, 500);
    EXPECT_EQ((img[274] << 8) | img[275], 150);
    EXPECT_EQ((img[280] << 8) | img[281], 100);
    EXPECT_EQ(c.GetSensorPosiEnd(7), 500);
    img[340] = 100;
    EXPECT_EQ(c.GetTatesujiLevel(), 0);
    img[340] = 200;
    EXPECT_EQ(c.GetTatesujiLevel(), 192);
    c.SetModified(0);
    c.SetTatesujiLevel(100);
    EXPECT_EQ(img[340], 200);
    EXPECT_EQ(c.IsModified(), 1);

    // Base-layout setters whose rows give no -1 answer 0 for a value
    // outside their coding, and change nothing; the rows with -1 refuse it.
    {
        Current(model::Trivo);
        const uint8_t before[] = {img[203], img[209], img[210], img[212], img[192], img[34]};
        struct Setter {
            const char* name;
            int (*set)(CDevSetCtrl&, int);
            int result;
        } setters[] = {
            {"MFIgnoreMode", [](CDevSetCtrl& d, int v) { return d.SetMFIgnoreMode(v); }, 0},
            {"MFPatternClear", [](CDevSetCtrl& d, int v) { return d.SetMFPatternClear(v, 0); }, 0},
            {"ScanButtonVRS", [](CDevSetCtrl& d, int v) { return d.SetScanButtonVRS(v); }, 0},
            {"FBFine", [](CDevSetCtrl& d, int v) { return d.SetFBFine(v); }, 0},
            {"ThinPaper", [](CDevSetCtrl& d, int v) { return d.SetThinPaper(v); }, 0},
            {"AutoCrop", [](CDevSetCtrl& d, int v) { return d.SetAutoCrop(v); }, 0},
            {"Tatesujijokyo", [](CDevSetCtrl& d, int v) { return d.SetTatesujijokyo(v); }, 0},
            {"SmallPaperMode", [](CDevSetCtrl& d, int v) { return d.SetSmallPaperMode(v); }, 0},
            {"JpegCompression", [](CDevSetCtrl& d, int v) { return d.SetJpegCompression(v); }, 0},
            {"EndorserEmptyReset", [](CDevSetCtrl& d, int v) { return d.SetEndorserEmptyReset(v); }, -1},
            {"DoubleFeed", [](CDevSetCtrl& d, int v) { return d.SetDoubleFeed(v); }, -1},
        };
        for (const Setter& s : setters) EXPECT_EQ(s.set(c, 7), s.result) << s.name;
        const uint8_t after[] = {img[203], img[209], img[210], img[212], img[192], img[34]};
        EXPECT_EQ(std::memcmp(before, after, sizeof before), 0);
    }

    Current(model::Trivo);  // base: three sensors
    img[186] = 10, img[189] = 5;
    EXPECT_EQ(c.SetSensorPosiStart(3, 40), -1);
    EXPECT_EQ(c.GetSensorPosiStart(3), 20);
    EXPECT_EQ(c.GetSensorPosiEnd(3), 30);
    EXPECT_EQ(c.GetSensorPosiEnabled(3), 0);
    EXPECT_EQ(c.SetSensorPosiEnabled(1, 1), 0);
    EXPECT_EQ(img[192], 0x20);

    Current(model::Rasko);
    img[182] = 0x82;
    EXPECT_EQ(c.GetAutoCropBoundary(), 3);
    EXPECT_EQ(c.SetAutoCropBoundary(1), 0);
    EXPECT_EQ(img[182], 0x80);
    EXPECT_NE(GenerationAMask2().flags[5], 0);  // Rasko's own mask, row 182
    EXPECT_EQ(GenerationAMask1().flags[5], 0);
}

}  // namespace

namespace {

TEST_F(DevSetTest, AWrittenSettingIsReadBackByANewStart) {
    Current(model::Jorva);
    CDevSetCtrl& c = TheDevSetCtrl();
    ASSERT_EQ(c.Load(), 0);
    int frameValues[4] = {3, -2, 5, 6};
    EXPECT_EQ(c.SetDelFrameADF(frameValues), 1);
    ASSERT_EQ(c.Store(1), 0);

    // A new start: no image in memory, a new library list and frame.
    std::memset(DevSetImage::Data(), 0, kDevSetImageSize);
    DevSetImageLength = 0;
    frame.reset();
    rztwc_Close(0);
    frame = std::make_unique<CMainFrame>(false, false);
    ASSERT_EQ(frame->SelectFirstOpenable(), 1);
    ASSERT_EQ(c.Load(), 0);
    int back[4] = {};
    c.GetDelFrameADF(back);
    EXPECT_EQ(std::vector<int>(back, back + 4), std::vector<int>(frameValues, frameValues + 4));
}

}  // namespace
