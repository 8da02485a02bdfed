// Tests of the scan engine of the copied source: counted queue events and
// sequence numbers, waits woken by cancel and reset from another thread,
// the thread parameters of the settings file, JPEG frame sizes and the
// extended-image-information helpers.
#include "source/engine/ExtImageInfo.h"
#include "source/engine/ScanEngine.h"

#include "platform/base/GlobalMemory.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Thread.h"
#include "platform/kernel/Wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Exercises the scan engine without a source or a device, by calling its queue methods and reading
// its lists, counters and events directly. A push adds a record, numbers it and raises its list's
// event, and consuming or dropping takes the signal back. ResetForScan comes first in the queue
// and wait tests because it empties the lists and restarts the numbering. The wait tests then use
// real threads to show what ends a wait: a cancel, a reset, an end record or the end of the scan
// thread. The remaining tests cover the settings file, the JPEG header patch and the ownership
// rules of extended image information.
const std::string kModuleDir = TWSOURCE_TEST_DIR;

// A zero timeout makes the wait a poll. On an auto-reset event a successful poll would itself
// clear the signal, so this suits events that stay set until they are reset.
bool IsSet(void* event) { return plat::WaitForSingleObject(event, 0) == plat::WAIT_OBJECT_0; }

// True when done becomes true within a second.
bool Eventually(const std::atomic<bool>& done) {
    // 200 rounds of 5 ms make up the second. The flag is read once more on return, so a change
    // during the last sleep still counts.
    for (int i = 0; i < 200 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return done;
}

// The settings file is removed before and after each test, as one left behind would replace the
// defaults that the next test expects. Removing a file that isn't there merely returns an error,
// which is ignored.
class ScanEngineTest : public ::testing::Test {
protected:
    void SetUp() override { std::remove((kModuleDir + "/vdwReadThreadParam.ini").c_str()); }
    void TearDown() override { std::remove((kModuleDir + "/vdwReadThreadParam.ini").c_str()); }
};

TEST_F(ScanEngineTest, CountedEventsFollowTheirListsAndSequencesStartAtOne) {
    CScanEngine engine(nullptr);
    engine.ResetForScan();
    // Two raw pushes set the event once; it resets after the second consume.
    ASSERT_EQ(engine.PushRawEnd(), 0);
    // Asserted, because front() and back() below are undefined on an empty list.
    ASSERT_EQ(engine.PushRawError(7, 1, 2), 0);
    EXPECT_EQ(engine.signalCounters[kRawList], 2);
    EXPECT_TRUE(IsSet(engine.queueEvents[kRawList]));
    EXPECT_EQ(engine.rawRecords.front()->head.sequence, 1u);
    EXPECT_EQ(engine.rawRecords.back()->head.sequence, 2u);
    EXPECT_EQ(engine.rawRecords.back()->head.kind, kRecordReadError);
    // The transfer list runs parallel to the record list, and its entry carries the same sequence
    // number as its record.
    EXPECT_EQ(engine.rawXfers.front().sequence, 1u);
    // The counter goes from 2 to 1 and the event stays set, since one record is still unannounced;
    // the second call takes it to 0 and resets the event.
    EXPECT_EQ(engine.ConsumeQueueSignal(kRawList), 0);
    EXPECT_TRUE(IsSet(engine.queueEvents[kRawList]));
    EXPECT_EQ(engine.ConsumeQueueSignal(kRawList), 0);
    EXPECT_FALSE(IsSet(engine.queueEvents[kRawList]));
    // A consume at 0 changes nothing.
    plat::SetEvent(engine.queueEvents[kRawList]);
    EXPECT_EQ(engine.ConsumeQueueSignal(kRawList), 1);
    EXPECT_TRUE(IsSet(engine.queueEvents[kRawList]));

    // The assisted output record event is a level of its list.
    EXPECT_EQ(engine.QueueAssistEnd(), 0);
    EXPECT_TRUE(IsSet(engine.queueEvents[kAssistOutputList]));
    // Dropping the only record clears the event by itself, with no ConsumeQueueSignal call as in
    // the raw list.
    EXPECT_EQ(engine.DropAssistOutputFront(), 0);
    EXPECT_FALSE(IsSet(engine.queueEvents[kAssistOutputList]));

    // After a reset every list starts again at 1.
    engine.ResetForScan();
    EXPECT_TRUE(engine.rawRecords.empty());
    EXPECT_TRUE(engine.rawXfers.empty());
    // One call queues two records, the error and then the end mark, so a reader learns of the
    // cancel and also finds the end of the output.
    ASSERT_EQ(engine.QueueCancelledOutput(), 0);
    ASSERT_EQ(engine.outputRecords.size(), 2u);
    EXPECT_EQ(engine.outputRecords.front()->head.sequence, 1u);
    EXPECT_EQ(engine.outputRecords.front()->head.kind, kRecordOutputError);
    EXPECT_EQ(engine.outputRecords.front()->pageKey, 1u);
    EXPECT_EQ(engine.outputRecords.back()->head.kind, kRecordEnd);
    EXPECT_EQ(engine.outputXfers.front().outputSequence, 1u);
    engine.ResetForScan();
    ASSERT_EQ(engine.PushAssistInputEnd(), 0);
    EXPECT_EQ(engine.assistInputRecords.front()->head.sequence, 1u);
}

TEST_F(ScanEngineTest, CancelFromAnotherThreadWakesTheEngineWaits) {
    CScanEngine engine(nullptr);
    engine.ResetForScan();
    // A new engine starts with nextPageRequested set. Left that way, its waiter would return at
    // once and prove nothing about the cancel.
    for (void* e : {engine.handOverEvent, engine.nextPageRequested, engine.transferRequested})
        plat::ResetEvent(e);
    std::atomic<int> woken{0};
    std::vector<std::thread> waiters;
    for (void* e : {engine.handOverEvent, engine.nextPageRequested, engine.transferRequested})
        waiters.emplace_back([&, e] { woken += engine.WaitPumping(e, false) == 0 ? 1 : 0; });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // None may be awake yet; otherwise the count of 3 after the cancel could come from waits that
    // never blocked.
    EXPECT_EQ(woken, 0);
    engine.CancelAll();
    for (auto& t : waiters) t.join();
    EXPECT_EQ(woken, 3);
    EXPECT_TRUE(engine.cancelRequested);

    // While the scan side runs, the application's output wait is not ended
    // by a cancel, only by the end record that the scan side queues.
    engine.ResetForScan();
    plat::HANDLE scanEnds = plat::CreateEvent(nullptr, plat::TRUE, plat::FALSE, nullptr);
    ASSERT_NE(scanEnds, nullptr);
    // This thread plays the scan side: it lives until scanEnds is set, or 10 seconds at most, so
    // that a failed test can't leave it waiting for good. The event goes in as the thread argument
    // because only a lambda without captures converts to a plain function pointer.
    engine.scanThread = plat::CreateThread(
        nullptr, 0, [](void* ends) -> uint32_t { return plat::WaitForSingleObject(ends, 10000); }, scanEnds, 0, nullptr);
    ASSERT_NE(engine.scanThread, nullptr);
    std::atomic<bool> done{false};
    int result = -1;
    std::thread app([&] {
        // result is a plain int, which is fine as it is read only after the join.
        result = engine.WaitAndDropOutput();
        done = true;
    });
    engine.CancelAll();
    // CancelAll has already run, so a wait that reacted to it would have finished within these 150
    // ms.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_FALSE(done);
    // The end record is what the wait takes. It removes it from both the record list and the
    // transfer list and returns 0.
    engine.QueueOutputEnd();
    ASSERT_TRUE(Eventually(done));
    app.join();
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(engine.outputRecords.empty());
    EXPECT_TRUE(engine.outputXfers.empty());

    // Once the scan side has gone with nothing queued, the wait ends at once.
    plat::SetEvent(scanEnds);
    // Setting the event only asks the thread to finish. Waiting on its handle makes sure it is
    // gone before the engine looks, else WaitAndDropOutput could still see a running scan side.
    plat::WaitForSingleObject(engine.scanThread, 10000);
    EXPECT_EQ(engine.WaitAndDropOutput(), 1);
    plat::CloseHandle(engine.scanThread);
    // The handle is closed, so the engine must not keep it until its destructor runs.
    engine.scanThread = nullptr;
    plat::CloseHandle(scanEnds);
}

TEST_F(ScanEngineTest, ResetFromAnotherThreadEndsAPumpingWaitAndClearsTheRun) {
    CScanEngine engine(nullptr);
    engine.ResetForScan();
    // Leaves a used run behind, with one raw record, its signal and a cancel request, so that the
    // reset has something to clear.
    engine.PushRawEnd();
    engine.CancelAll();
    // Cleared after the cancel, so that a signal from before can't end the wait below.
    plat::ResetEvent(engine.nextPageRequested);
    std::thread resetter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        engine.ResetForScan();
    });
    // The application's thread waits with its messages pumped.
    EXPECT_EQ(engine.WaitPumping(engine.nextPageRequested, true), 0);
    // The wait may end while the reset is still working through the engine. Joining first means
    // the fields below are read after it has finished.
    resetter.join();
    EXPECT_FALSE(engine.cancelRequested);
    EXPECT_TRUE(engine.rawRecords.empty());
    EXPECT_EQ(engine.signalCounters[kRawList], 0);
    EXPECT_FALSE(IsSet(engine.queueEvents[kRawList]));
    EXPECT_TRUE(IsSet(engine.continueScan));
    EXPECT_TRUE(IsSet(engine.outputFreed));
    // A broken queue fails the output taker at once.
    engine.queueBroken = true;
    EXPECT_EQ(engine.WaitAndDropOutput(), 1);
}

TEST_F(ScanEngineTest, ThreadParametersComeFromTheSettingsFile) {
    {
        // With no settings file present these are the defaults. The block ends this engine before
        // the file is written, so the second one starts afresh.
        CScanEngine engine(nullptr);
        const ScanThreadParams p = GetScanThreadParams();
        EXPECT_EQ(p.vondraPath, kModuleDir + "/OnxipCore/OnxipCore.dll");
        EXPECT_EQ(p.jpegQuality, 65535);
        EXPECT_EQ(p.outputJpegQuality, 50);
        EXPECT_EQ(p.imageBuffInitialRate, 20);
        EXPECT_EQ(p.imageBuffStep, 10);
        EXPECT_EQ(p.messageLevel, 1);
        EXPECT_EQ(p.isHardCropSupport, 1);
        EXPECT_EQ(p.bwHighlightShadowMode, 0);
        EXPECT_EQ(engine.previewResolution, 300);
        EXPECT_EQ(engine.previewCapture, -1);
        EXPECT_EQ(engine.assistValues[0], 10);
        EXPECT_EQ(engine.assistValues[9], 10);
        EXPECT_TRUE(IsSet(engine.nextPageRequested));
        EXPECT_FALSE(IsSet(engine.transferRequested));
    }
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before the next engine is built.
    std::ofstream(kModuleDir + "/vdwReadThreadParam.ini")
        << "[Common]\nVondraPath=/opt/core/OnxipCore.so\nJpegQuality=80\nImageBuffStep=4\nMessageLevel=2\n"
           "BwHighlightShadowMode=1\nIsHardCropSupport=0\nIsNoBleedThrough=1\n";
    CScanEngine engine(nullptr);
    const ScanThreadParams p = GetScanThreadParams();
    // An absolute path is taken as written, without the module directory that the default starts
    // with.
    EXPECT_EQ(p.vondraPath, "/opt/core/OnxipCore.so");
    EXPECT_EQ(p.jpegQuality, 80);
    EXPECT_EQ(p.imageBuffStep, 4);
    EXPECT_EQ(p.messageLevel, 2);
    EXPECT_EQ(p.bwHighlightShadowMode, 1);
    EXPECT_EQ(p.isHardCropSupport, 0);
    EXPECT_EQ(p.isNoBleedThrough, 1);
    // The file has no key for this one, so it keeps its default of 50 although JpegQuality changed
    // to 80.
    EXPECT_EQ(p.outputJpegQuality, 50);
}

TEST(ScanEngineServices, JpegFrameSizeFindsTheFrameHeader) {
    // SOI, an APP0 segment of 4 bytes, SOF0 with height 0x0102 and width 0x0304.
    const std::vector<uint8_t> good = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 0xAA, 0xBB, 0xFF, 0xC0,
                                       0x00, 0x0B, 0x08, 0x01, 0x02, 0x03, 0x04, 0x01, 0x00, 0x00};
    // The last four members are the expected bytes 13 to 16. In the good data SOI takes bytes 0
    // and 1, APP0 2 to 7 (its length 4 counts the length field itself) and the SOF0 marker 8 and
    // 9. Length and precision follow, then the height at 13 and the width at 15.
    struct Case {
        std::vector<uint8_t> data;
        uint32_t width, height;
        int result;
        uint8_t h0, h1, w0, w1;
    } cases[] = {
        {good, 0x0A0B, 0x0C0D, 1, 0x0C, 0x0D, 0x0A, 0x0B},
        {good, 0, 0x0C0D, 1, 0x0C, 0x0D, 0x03, 0x04},
        {{0x00, 0xD8, 0xFF, 0xC0, 0, 0x0B, 8, 1, 2, 3, 4}, 9, 9, 0, 0, 0, 0, 0},
        {{0xFF, 0xD8, 0xFF, 0xD9, 0xFF, 0xC0, 0, 0x0B, 8, 1, 2, 3, 4}, 9, 9, 0, 0, 0, 0, 0},
        {{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x40, 0xAA, 0xBB}, 9, 9, 0, 0, 0, 0, 0},
    };
    for (auto& c : cases) {
        std::vector<uint8_t> data = c.data;
        // The five cases in turn: both sizes written high byte first, a width of 0 that keeps the
        // old 0x0304, no SOI at the start, an end marker ahead of the frame header, and a segment
        // length of 0x40 that runs past the 8 bytes given.
        EXPECT_EQ(CScanEngine::SetJpegFrameSize(data.data(), static_cast<uint32_t>(data.size()), c.width, c.height),
                  c.result);
        if (c.result) {
            EXPECT_EQ(data[13], c.h0);
            EXPECT_EQ(data[14], c.h1);
            EXPECT_EQ(data[15], c.w0);
            EXPECT_EQ(data[16], c.w1);
        } else {
            // The function writes in place, so a refused buffer has to come back unchanged; the
            // untouched c.data serves for comparison.
            EXPECT_EQ(data, c.data);
        }
    }
}

TEST(ExtImageInfo, TableLookupsAndDeepCopy) {
    EXPECT_EQ(GetExtImageInfoTableSize(), 37u);
    EXPECT_EQ(GetExtImageInfoTableId(0), TWEI_DESKEWSTATUS);
    EXPECT_EQ(GetExtImageInfoTableId(36), 0x880A);
    // Valid indexes run from 0 to 36; the first one past the table answers 0xFFFF.
    EXPECT_EQ(GetExtImageInfoTableId(37), 0xFFFF);
    EXPECT_FALSE(IsExtImageInfoInUse(0x8801, EXTINFO_USE_DEVICE));
    EXPECT_TRUE(IsExtImageInfoInUse(0x122B, 3));
    // 32 and 17 add up to 49 in a table of 37, so at least 12 entries serve both uses.
    EXPECT_EQ(CountExtImageInfoInUse(EXTINFO_USE_PAGE), 32u);
    EXPECT_EQ(CountExtImageInfoInUse(EXTINFO_USE_DEVICE), 17u);
    EXPECT_EQ(GetExtImageInfoBytes(EXTINFO_USE_DEVICE), ExtImageInfoRecordBytes(17));

    // Inline value, a text held by handle, a failed handle entry, and the
    // output's adjustment list with no values (success, no handle).
    auto* rec = static_cast<TW_EXTIMAGEINFO*>(plat::GlobalAlloc(plat::GPTR, ExtImageInfoRecordBytes(4)));
    rec->NumInfos = 4;
    rec->Info[0] = {TWEI_PAGESIDE, TWTY_UINT16, 1, {TWRC_SUCCESS}, 2};
    plat::HGLOBAL text = plat::GlobalAlloc(plat::GPTR, 34);
    std::strcpy(static_cast<char*>(plat::GlobalLock(text)), "endorsed");
    plat::GlobalUnlock(text);
    // From here the record owns the text handle; the test never frees it separately and leaves
    // that to clearExtImageInfo.
    rec->Info[1] = {TWEI_ENDORSEDTEXT, TWTY_STR32, 1, {TWRC_SUCCESS}, reinterpret_cast<TW_UINTPTR>(text)};
    rec->Info[2] = {0x8003, TWTY_HANDLE, 1, {TWRC_INFONOTSUPPORTED}, 0};
    rec->Info[3] = {0x880A, TWTY_HANDLE, 0, {TWRC_SUCCESS}, 0};
    EXPECT_EQ(FindExtImageInfo(TWEI_ENDORSEDTEXT, rec), 1);
    EXPECT_EQ(FindExtImageInfo(TWEI_PAGENUMBER, rec), -1);
    EXPECT_EQ(FindExtImageInfo(TWEI_PAGESIDE, nullptr), -1);

    TW_EXTIMAGEINFO* copy = nullptr;
    ASSERT_EQ(CopyExtImageInfo(rec, &copy), 1);
    ASSERT_NE(copy, nullptr);
    // Packed fields are copied before they are compared.
    const TW_UINTPTR inlineItem = copy->Info[0].Item, textItem = copy->Info[1].Item, failedItem = copy->Info[2].Item,
                     emptyItem = copy->Info[3].Item;
    const TW_UINTPTR sourceText = rec->Info[1].Item;
    EXPECT_EQ(inlineItem, 2u);
    // Equal handles would mean that both records own one block, which would then be freed twice.
    ASSERT_NE(textItem, sourceText);
    auto* copied = static_cast<const char*>(plat::GlobalLock(reinterpret_cast<plat::HGLOBAL>(copy->Info[1].Item)));
    EXPECT_STREQ(copied, "endorsed");
    plat::GlobalUnlock(reinterpret_cast<plat::HGLOBAL>(copy->Info[1].Item));
    EXPECT_EQ(failedItem, 0u);
    EXPECT_EQ(emptyItem, 0u);
    clearExtImageInfo(&copy);
    EXPECT_EQ(copy, nullptr);
    clearExtImageInfo(&rec);

    TW_EXTIMAGEINFO empty{};
    // Even a record with no entries yields an allocated copy that has to be cleared. The source
    // lies on the stack and must not be given to clearExtImageInfo.
    ASSERT_EQ(CopyExtImageInfo(&empty, &copy), 1);
    const TW_UINT32 count = copy->NumInfos;
    EXPECT_EQ(count, 0u);
    clearExtImageInfo(&copy);
    EXPECT_EQ(CopyExtImageInfo(nullptr, &copy), 0);
    EXPECT_EQ(copy, nullptr);
}

}  // namespace
