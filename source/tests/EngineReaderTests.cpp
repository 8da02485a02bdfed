// The engine's queue readers, the page preparation for the pipeline and the
// small value mappings of the output side, on an opened source with the real
// pipeline core.
#include "source/caps/CapabilityContainer.h"
#include "source/caps/tests/TwainBytes.h"
#include "source/core/CTWAINDS_Vondra.h"
#include "source/core/CustomVocabulary.h"
#include "source/engine/ExtImageInfo.h"
#include "source/engine/PipelineBinding.h"
#include "source/engine/ScanEngine.h"

#include "platform/base/GlobalMemory.h"
#include "platform/base/Time.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Wait.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

extern "C" TW_UINT16 DS_Entry(TW_IDENTITY* origin, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, void* data);

namespace {

const std::string kModuleDir = TWSOURCE_TEST_DIR;
const std::string kCorePath = std::string(TWSOURCE_REAL_CORE_DIR) + "/OnxipCore.so";

class EngineReaders : public ::testing::Test {
protected:
    void SetUp() override {
        std::ofstream(kModuleDir + "/vdScanner.id") << "12,Alpha\n";
        std::ofstream(kModuleDir + "/vdwReadThreadParam.ini") << "[Common]\nVondraPath=" << kCorePath << "\n";
        TW_IDENTITY helper{};
        helper.Id = 599;
        tagTW_EXT_SCANNERINFO scanner{12, 0, 0, 1};
        DS_Entry(&helper, DG_CONTROL, DAT_EXT_SCANNERINFO_ID, MSG_SET, &scanner);
        app.Id = 760;
        app.ProtocolMajor = 2;
        app.ProtocolMinor = 2;
        app.SupportedGroups = DG_CONTROL | DG_IMAGE | DF_APP2;
        std::strcpy(app.ProductFamily, "Tests");
        std::strcpy(app.ProductName, "Engine Readers");
        ds = std::make_unique<CTWAINDS_Vondra>(app);
        ASSERT_EQ(ds->Initialize(), 0);
        ASSERT_EQ(ds->DS_Entry(&app, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &src), TWRC_SUCCESS);
    }
    void TearDown() override {
        if (ds) {
            Engine().ClearRawQueue(false);
            Engine().ClearXferQueues(false);
            Engine().ClearOutputRecords(false);
            ds->DS_Entry(&app, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &src);
            ds.reset();
        }
        for (const char* f : {"vdwReadThreadParam.ini", "vdScanner.id"}) std::remove((kModuleDir + "/" + f).c_str());
    }
    CScanEngine& Engine() { return *ds->getScanEngine(); }
    void PushPage() {
        TW_IMAGEINFO info{};
        ASSERT_EQ(Engine().PushRawPage(0, nullptr, nullptr, info, nullptr, 0, 0, 0), 0);
        ASSERT_EQ(Engine().PushRawXfer(DeviceXferRecord{}), 0);
    }
    // An output record of a kind, with a blank mark when asked.
    void PushOutput(uint32_t kind, bool blank) {
        CScanEngine& engine = Engine();
        _VD_IMAGEDATAVIP r{};
        r.head = {kRecordOutput, kind, 0, 0, 0, 0};
        if (blank) {
            auto* ext = static_cast<TW_EXTIMAGEINFO*>(plat::GlobalAlloc(plat::GPTR, sizeof(TW_EXTIMAGEINFO)));
            ext->NumInfos = 1;
            ext->Info[0] = TW_INFO{0x8801, TWTY_UINT32, 1, {TWRC_SUCCESS}, 1};
            r.extInfo = ext;
        }
        plat::WaitForSingleObject(engine.outputListLock, plat::INFINITE);
        engine.PushOutputRecord(r);
        engine.PushOutputXfer(PendingXferRecord{});
        plat::ReleaseMutex(engine.outputListLock);
    }

    TW_IDENTITY app{}, src{};
    std::unique_ptr<CTWAINDS_Vondra> ds;
};

TEST_F(EngineReaders, PopsTakeQueuedRecordsOnceAndReportTheEnd) {
    CScanEngine& engine = Engine();
    PushPage();
    PushPage();
    RawPageRecord* r = nullptr;
    ASSERT_EQ(engine.PopRawPage(&r), 0);
    EXPECT_EQ(r->head.sequence, 1u);
    EXPECT_EQ(r->head.state, kRecordTakenByFeed);
    // The taken record is found by its key; a queued one is not.
    RawPageRecord* found = nullptr;
    EXPECT_EQ(engine.FindTakenRawPage(1, &found), 0);
    EXPECT_EQ(found, r);
    EXPECT_NE(engine.FindTakenRawPage(2, &found), 0);
    // A queue that holds only taken records answers 1.
    engine.rawRecords.back()->head.state = kRecordTakenByFeed;
    EXPECT_EQ(engine.PopRawPage(&r), 1);
    // The end record answers 200 and is marked taken.
    ASSERT_EQ(engine.PushRawEnd(), 0);
    ASSERT_EQ(engine.PopRawPage(&r), 200);
    EXPECT_EQ(r->head.kind, kRecordEnd);
    EXPECT_EQ(r->head.state, kRecordTakenByFeed);
    // With nothing queued, a cancelled run whose feeder ended stops the wait.
    engine.cancelRequested = true;
    engine.feederEnded = true;
    EXPECT_EQ(engine.PopRawPage(&r), 1);
}

TEST_F(EngineReaders, PendingLookUpsAndAnswers) {
    CScanEngine& engine = Engine();
    DeviceXferRecord x{};
    x.pending.Count = 7;
    ASSERT_EQ(engine.PushRawXfer(x), 0);
    DeviceXferRecord out{};
    ASSERT_EQ(engine.FindPending(1, &out), 0);
    EXPECT_EQ(out.pending.Count, 7);
    // A record that never comes: the wait ends at its bound.
    engine.pendingWaitMs = 30;
    const uint64_t start = plat::GetTickCount64();
    EXPECT_EQ(engine.FindPending(5, &out), 1);
    EXPECT_LT(plat::GetTickCount64() - start, 2000u);

    // DAT_PENDINGXFERS: a blank page is passed over, a further image answers
    // -1; an error record first answers 0.
    TW_PENDINGXFERS pending{};
    PushOutput(kRecordPage, true);
    PushOutput(kRecordPage, false);
    ASSERT_EQ(engine.GetNextPending(&pending), 0);
    EXPECT_EQ(pending.Count, 0xFFFF);
    engine.ClearOutputRecords(false);
    PushOutput(kRecordOutputError, false);
    PushOutput(kRecordPage, false);
    ASSERT_EQ(engine.GetNextPending(&pending), 0);
    EXPECT_EQ(pending.Count, 0);
    // Only blank pages before the end: 0.
    engine.ClearOutputRecords(false);
    PushOutput(kRecordPage, true);
    PushOutput(kRecordEnd, false);
    pending.Count = 9;
    engine.GetNextPending(&pending);
    EXPECT_EQ(pending.Count, 0);
}

// The read side ends the run after a page while an earlier page still waits
// for the application: the end's count goes with the page just read, so the
// earlier page is answered more to come and the last one is still delivered.
TEST_F(EngineReaders, TheRunsEndMarksThePageJustRead) {
    CScanEngine& engine = Engine();
    for (int page = 0; page < 2; ++page) {
        PushOutput(kRecordPage, false);
        engine.outputXfers.back().pending.Count = kHandOverCount;
    }
    engine.EndRawRead(TW_PENDINGXFERS{0, {0}}, false);
    // The two pages, then the run's end record with its own.
    ASSERT_EQ(engine.outputXfers.size(), 3u);
    auto x = engine.outputXfers.begin();
    EXPECT_EQ(x->pending.Count, kHandOverCount);
    EXPECT_EQ((++x)->pending.Count, 0);
    ASSERT_EQ(engine.outputRecords.size(), 3u);
    EXPECT_EQ(engine.outputRecords.back()->head.kind, kRecordEnd);
}

TEST_F(EngineReaders, LevelAndKindTables) {
    CScanEngine& engine = Engine();
    EngineError err{};
    EXPECT_EQ(engine.ContrastLevelToValue(1, &err), -127);
    EXPECT_EQ(engine.ContrastLevelToValue(100, &err), 127);
    EXPECT_EQ(engine.ContrastLevelToValue(99, &err), 125);
    EXPECT_EQ(engine.ContrastLevelToValue(0, &err), -128);
    EXPECT_EQ(err.cls, 2u);
    EXPECT_EQ(err.code, 2051u);
    struct {
        int kind, twain;
    } barcodes[] = {{1, 9}, {2, 10}, {3, 7}, {4, 6}, {5, 1}, {6, 0}, {7, 4}, {8, -1}, {17, 20}, {18, 12}, {19, 0x8002}};
    for (const auto& b : barcodes) EXPECT_EQ(BarcodeKindToTwain(b.kind), b.twain) << b.kind;
    struct {
        int kind, twain;
    } patches[] = {{1, 0}, {2, 1}, {3, 2}, {4, 3}, {5, 5}, {6, 4}, {7, -1}, {0, -1}};
    for (const auto& p : patches) EXPECT_EQ(PatchKindToTwain(p.kind), p.twain) << p.kind;
    char text[10];
    EXPECT_EQ(FormatCounterText(text, "%05u", 42), 5);
    EXPECT_STREQ(text, "00042");
}

// The raw record of a grey page with device items (id, value) and an
// extended-information record the test owns.
struct RawPage {
    RawPageRecord record{};
    std::vector<uint8_t> ext;
    explicit RawPage(const std::vector<std::pair<TW_UINT16, TW_UINTPTR>>& items) {
        ext.resize(ExtImageInfoRecordBytes(static_cast<uint32_t>(items.size())));
        auto* e = reinterpret_cast<TW_EXTIMAGEINFO*>(ext.data());
        e->NumInfos = static_cast<TW_UINT32>(items.size());
        for (size_t i = 0; i < items.size(); ++i)
            e->Info[i] = TW_INFO{items[i].first, TWTY_UINT32, 1, {TWRC_SUCCESS}, items[i].second};
        record.head = {kRecordTakenByFeed, kRecordPage, 0, 0, 0, 7};
        record.dataKind = 1;
        record.imageInfo.ImageWidth = 64;
        record.imageInfo.ImageLength = 48;
        record.imageInfo.BitsPerPixel = 8;
        record.extInfo = e;
    }
};

TEST_F(EngineReaders, PageRecordSideRotationDeskewAndEndorser) {
    CScanEngine& engine = Engine();
    // The internal cropping mode the scan start sets: 0.
    static_cast<CTWAINContainerInt*>(ds->m_InternalCapMap[INTERNAL_ICAP_CROPPING])->AddItem(0, true);
    auto store = [&](TW_UINT16 capId, TW_UINT16 type, uint32_t item) {
        CTWAINContainer* c = ds->findCapability(capId, false, CALLMODE_GUI);
        ASSERT_NE(c, nullptr) << std::hex << capId;
        capstest::AppCap a(capId, TWON_ONEVALUE, capstest::OneValue(type, item));
        TW_UINT16 cc = 0;
        ASSERT_EQ(c->Set(&a.cap, &cc, CALLMODE_SOURCE), TWRC_SUCCESS) << std::hex << capId;
    };
    store(ICAP_FLIPROTATION, TWTY_UINT16, TWFR_FANFOLD);
    store(ICAP_AUTOMATICROTATE, TWTY_BOOL, 0);
    store(ICAP_ROTATION, TWTY_FIX32, 90);  // whole degrees in the low half
    store(ICAP_EXT_DIGITALENDORSERENABLED, TWTY_BOOL, 1);
    store(ICAP_EXT_DIGITALENDORSERXOFFSET, TWTY_FIX32, 1200);  // one inch, in 1/1200 inch
    uint32_t page = 0;
    ASSERT_EQ(OnxipEntries().CreatePage(&page), ONXIP_OK);

    // A back page whose device deskew failed.
    RawPage raw({{TWEI_PAGESIDE, 2}, {TWEI_DESKEWSTATUS, TWDSK_FAIL}});
    OnxipPageInfo info{};
    OnxipImageInfo image{};
    EngineError err{};
    ASSERT_EQ(engine.PreparePageRecord(page, raw.record, &info, &image, &err), 0)
        << err.cls << " " << std::hex << err.code << " " << err.location;
    EXPECT_EQ(info.hostPageKey, 7u);
    EXPECT_EQ(info.side, 1);
    EXPECT_EQ(info.bytes64[3], 4);  // a back page turned by 90 + 180 degrees
    EXPECT_EQ(info.bytes64[0], 1);  // deskew code
    EXPECT_EQ(engine.snapshot.overscan, 4);
    // The endorser block: kind 2 and the X offset in thousandths of a centimetre.
    ASSERT_EQ(reinterpret_cast<const uint8_t*>(info.endorser), engine.endorserInfo);
    int32_t x = 0;
    std::memcpy(&x, engine.endorserInfo + 8, 4);
    EXPECT_EQ(x, 2540);
    EXPECT_EQ(engine.endorserInfo[12], 2);
    // The raw image as the pipeline gets it.
    EXPECT_EQ(image.width, 64u);
    EXPECT_EQ(image.height, 48u);
    EXPECT_EQ(image.bitsPerPixel, 8);
    EXPECT_EQ(image.format, 0);
    EXPECT_EQ(OnxipEntries().DeletePage(page), ONXIP_OK);
}

}  // namespace
