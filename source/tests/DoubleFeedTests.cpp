// Double-feed handling of the scan engine against the real pipeline core and
// the real feedalert program (answering for the user through its headless
// switch), with the scanctl double offering the double-feed capabilities:
// the decision of the carrier-sheet unit's callback, the window's answers,
// and the notice that reaches an error-guide relay window.
#include "companions/feedalert/tests/FeedAlertAnswer.h"
#include "source/caps/CapabilityContainer.h"
#include "source/core/CTWAINDS_Vondra.h"
#include "source/core/CustomVocabulary.h"
#include "source/caps/tests/TwainBytes.h"
#include "source/engine/PipelineBinding.h"
#include "source/engine/ScanEngine.h"

#include "platform/kernel/Sync.h"
#include "platform/kernel/Wait.h"
#include "platform/window/Window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Opens a source, creates a pipeline tied to its scan engine, queues one page with double-feed
// flags and calls CScanEngine::OnDoubleFeed directly. The outcome is read from the engine: the
// resume event, the answer and the cancel flag. What the callback does depends on the page's flags
// and on the action and control capabilities, so these are set before the call. The window test
// also catches the notices sent to a relay window and compares their bytes.
extern "C" TW_UINT16 DS_Entry(TW_IDENTITY* origin, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, void* data);

namespace {

const std::string kModuleDir = TWSOURCE_TEST_DIR;
const std::string kCoreDir = TWSOURCE_REAL_CORE_DIR;
const std::string kCorePath = kCoreDir + "/OnxipCore.so";

class DoubleFeed : public ::testing::Test {
protected:
    void SetUp() override {
        // The two files and the environment variable have to exist before the source is created
        // and opened, as they select the scanner, the pipeline core and the offered capabilities.
        std::ofstream(kModuleDir + "/vdScanner.id") << "36,Delta\n";
        std::ofstream(kModuleDir + "/vdwReadThreadParam.ini") << "[Common]\nVondraPath=" << kCorePath << "\n";
        // The double offers the double-feed action and control.
        setenv("KORVANE_SCANCTL_DOUBLE_EXTRA_CAPS", "A046,8031", 1);
        TW_IDENTITY helper{};
        helper.Id = 599;
        // The scanner number 36 is the same as in vdScanner.id above.
        tagTW_EXT_SCANNERINFO info{36, 0, 0, 1};
        DS_Entry(&helper, DG_CONTROL, DAT_EXT_SCANNERINFO_ID, MSG_SET, &info);
        app.Id = 720;
        app.ProtocolMajor = 2;
        app.ProtocolMinor = 2;
        app.SupportedGroups = DG_CONTROL | DG_IMAGE | DF_APP2;
        // Through the ISIS connector, where the double-feed action 2 is offered.
        std::strcpy(app.ProductFamily, "ISIS-Linker Tests");
        std::strcpy(app.ProductName, "Double Feed");
        ds = std::make_unique<CTWAINDS_Vondra>(app);
        ASSERT_EQ(ds->Initialize(), 0);
        ASSERT_EQ(ds->DS_Entry(&app, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &src), TWRC_SUCCESS);
        ASSERT_EQ(OnxipEntries().CreatePipeline(&pl), ONXIP_OK);
        OnxipPipelineParam record{};
        record.size = sizeof record;
        // The callback receives only the pipeline and page handles, so this id is the link from
        // the pipeline back to its engine.
        record.hostContext = Engine().EngineId();
        ASSERT_EQ(OnxipEntries().SetPipelineParam(pl, &record), ONXIP_OK);
    }
    // The page goes before its pipeline, and both go before the source. Each is tested first
    // because a failed ASSERT in SetUp can leave the later ones uncreated.
    void TearDown() override {
        if (page) OnxipEntries().DeletePage(page);
        if (pl) OnxipEntries().DeletePipeline(pl);
        if (ds) {
            ds->DS_Entry(&app, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &src);
            ds.reset();
        }
        unsetenv("KORVANE_SCANCTL_DOUBLE_EXTRA_CAPS");
        // Removed so that tests run later from the same directory do not pick up this scanner and
        // core.
        for (const char* f : {"vdwReadThreadParam.ini", "vdScanner.id"}) std::remove((kModuleDir + "/" + f).c_str());
    }
    CScanEngine& Engine() { return *ds->getScanEngine(); }
    // Stored straight into the container the engine reads.
    void AppSet(TW_UINT16 capId, uint32_t item) {
        CTWAINContainer* c = ds->findCapability(capId, false, CALLMODE_GUI);
        ASSERT_NE(c, nullptr) << std::hex << capId;
        capstest::AppCap a(capId, TWON_ONEVALUE, capstest::OneValue(TWTY_UINT16, item));
        TW_UINT16 cc = 0;
        ASSERT_EQ(c->Set(&a.cap, &cc, CALLMODE_SOURCE), TWRC_SUCCESS) << std::hex << capId << " cc " << cc;
    }
    // A raw grey page taken by the pipeline feed, and a pipeline page made
    // of it with double-feed flags and a side.
    void QueuePage(uint32_t flags, uint8_t side) {
        // The handle is written into the fixture's page member, so a caller that queues a second
        // page must delete the first one beforehand, or its handle is lost.
        CScanEngine& engine = Engine();
        void* pixels = nullptr;
        // 8 by 4 grey pixels at one byte each make the 32 bytes. The memory comes from the core's
        // allocator and is handed to the engine, so it is not freed here.
        ASSERT_EQ(OnxipEntries().AllocMem(&pixels, 32), ONXIP_OK);
        std::memset(pixels, 0x80, 32);
        TW_IMAGEINFO image{};
        image.ImageWidth = 8;
        image.ImageLength = 4;
        image.PixelType = TWPT_GRAY;
        ASSERT_EQ(engine.PushRawPage(32, pixels, nullptr, image, nullptr, 0, 0, 0), 0);
        ASSERT_EQ(engine.PushRawXfer(DeviceXferRecord{}), 0);
        RawPageRecord* raw = nullptr;
        ASSERT_EQ(engine.PopRawPage(&raw), 0);
        ASSERT_EQ(OnxipEntries().CreatePage(&page), ONXIP_OK);
        OnxipPageInfo info{};
        info.size = kOnxipPageInfoSize;
        info.flags = flags;
        info.side = side;
        // The raw page's sequence number is the key by which the pipeline page is matched to the
        // raw page it was made from.
        info.hostPageKey = raw->head.sequence;
        ASSERT_EQ(OnxipEntries().SetPageData(page, &info, ONXIP_KIND_NONE, nullptr), ONXIP_OK);
    }

    TW_IDENTITY app{}, src{};
    std::unique_ptr<CTWAINDS_Vondra> ds;
    uint32_t pl = 0, page = 0;
};

TEST_F(DoubleFeed, PageWithoutFlagsOnlyResumes) {
    CScanEngine& engine = Engine();
    engine.snapshot.carrierSheetType = 2;
    QueuePage(0, 0);
    // The event is cleared first, so finding it signalled afterwards shows that the callback set
    // it. The wait of 0 only polls, which is enough because the callback has already returned.
    plat::ResetEvent(engine.doubleFeedResume);
    EXPECT_EQ(CScanEngine::OnDoubleFeed(pl, page), 0);
    EXPECT_EQ(plat::WaitForSingleObject(engine.doubleFeedResume, 0), plat::WAIT_OBJECT_0);
    EXPECT_EQ(engine.doubleFeedAnswer, 0);
    EXPECT_FALSE(engine.cancelRequested);
}

TEST_F(DoubleFeed, ActionTwoResumesWithoutNotice) {
    CScanEngine& engine = Engine();
    engine.snapshot.carrierSheetType = 2;
    // With action 2 a flagged page gets answer 1, the same as pressing continue in the window, but
    // no user is asked.
    AppSet(CAP_EXT_DOUBLEFEEDACTION, 2);
    AppSet(CAP_EXT_DOUBLEFEEDCONTROL, 2);
    QueuePage(2, 0);
    plat::ResetEvent(engine.doubleFeedResume);
    EXPECT_EQ(CScanEngine::OnDoubleFeed(pl, page), 0);
    EXPECT_EQ(engine.doubleFeedAnswer, 1);
    EXPECT_EQ(plat::WaitForSingleObject(engine.doubleFeedResume, 0), plat::WAIT_OBJECT_0);
    EXPECT_FALSE(engine.cancelRequested);
}

TEST_F(DoubleFeed, WindowAnswersAndTheGuideNotice) {
    CScanEngine& engine = Engine();
    engine.snapshot.carrierSheetType = 2;
    // This id comes back in the notice, at bytes 24 to 27, with the low byte first.
    engine.errorGuideId = 0x1234;
    AppSet(CAP_EXT_DOUBLEFEEDACTION, 1);
    AppSet(CAP_EXT_DOUBLEFEEDCONTROL, 2);
    // A relay window of the error-recovery guide receives the notices.
    std::mutex lock;
    std::vector<std::vector<uint8_t>> notices;
    plat::HWND relay = plat::CreateCopyDataWindow("RztErrorGuidance", "relay", [&](plat::HWND, const plat::COPYDATASTRUCT& d) {
        // The lock guards the list in case the window delivers its messages on another thread.
        std::lock_guard<std::mutex> hold(lock);
        if (d.dwData == 0x44444444) {
            const auto* p = static_cast<const uint8_t*>(d.lpData);
            // The bytes are copied because the sender's buffer is only valid while the message is
            // being handled.
            notices.emplace_back(p, p + d.cbData);
        }
        return plat::LRESULT{1};
    });
    ASSERT_NE(relay, nullptr);

    // Continue and retry let the feed go on and differ only in the answer, 1 against 4; cancel
    // gives 2 and raises the cancel flag.
    struct Case {
        const char* word;
        int answer;
        bool cancels;
    } cases[] = {{"continue", 1, false}, {"retry", 4, false}, {"cancel", 2, true}};
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.word);
        // The answerer must exist before the callback starts the window, because the callback
        // returns only after an answer is there.
        feedalerttest::FeedAlertAnswerer user(feedalerttest::ButtonForAnswer(cs.word));
        engine.cancelRequested = false;
        plat::ResetEvent(engine.doubleFeedResume);
        if (page) OnxipEntries().DeletePage(page);
        page = 0;
        QueuePage(2, 0);
        EXPECT_EQ(CScanEngine::OnDoubleFeed(pl, page), 0);
        EXPECT_EQ(engine.doubleFeedAnswer, cs.answer);
        EXPECT_EQ(engine.doubleFeedAnswerCopy, cs.answer);
        EXPECT_EQ(engine.cancelRequested, cs.cancels);
        // The resume event is checked only for the answers that go on; after a cancel nothing is
        // required of it.
        if (!cs.cancels) {
            EXPECT_EQ(plat::WaitForSingleObject(engine.doubleFeedResume, 0), plat::WAIT_OBJECT_0);
        }
        // The process handle must be cleared after each answer so that the next row starts a
        // window of its own.
        EXPECT_EQ(engine.feedAlertProcess, nullptr);
    }
    plat::DestroyWindow(relay);
    // One notice for each of the three rows, whatever the answer was.
    ASSERT_EQ(notices.size(), 3u);
    const std::vector<uint8_t>& n = notices[0];
    ASSERT_EQ(n.size(), 288u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(n.data())), CTWAINDS_Vondra::m_ProductID);
    // Read as two 32-bit values with the low byte first, these are 0x55078083 and the guide id
    // 0x1234.
    EXPECT_EQ((std::vector<uint8_t>(n.begin() + 20, n.begin() + 28)),
              (std::vector<uint8_t>{0x83, 0x80, 7, 0x55, 0x34, 0x12, 0, 0}));
}

TEST_F(DoubleFeed, WindowThatCannotStartCancels) {
    CScanEngine& engine = Engine();
    engine.snapshot.carrierSheetType = 2;
    AppSet(CAP_EXT_DOUBLEFEEDACTION, 1);
    // Control 3 with flag 4 on side 1 takes a different combination than the tests above, which
    // use control 2, flag 2 and side 0.
    AppSet(CAP_EXT_DOUBLEFEEDCONTROL, 3);
    // Nobody answers within the window's bound (zero here): the window is
    // closed and the answer is cancel.
    engine.feedAlertTimeoutMs = 0;
    QueuePage(4, 1);
    // The callback returns 0 even when the scan is cancelled; the decision is carried by
    // doubleFeedAnswer and cancelRequested.
    EXPECT_EQ(CScanEngine::OnDoubleFeed(pl, page), 0);
    EXPECT_EQ(engine.doubleFeedAnswer, 2);
    EXPECT_TRUE(engine.cancelRequested);
    EXPECT_EQ(engine.feedAlertProcess, nullptr);
}

}  // namespace
