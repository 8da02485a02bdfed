// Queued error records on the application's side: the mapping of every
// error kind to return code, condition code and message id, the class-100
// mapping from the device status, and the checks of an opened source that
// store the condition code, raise the close request and release the
// record's pipeline memory (the leak checker sees anything left behind).
#include "source/engine/QueuedErrors.h"

#include "source/engine/PipelineBinding.h"
#include "source/tests/XferTestSource.h"

#include "platform/kernel/Sync.h"
#include "platform/kernel/Wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace xfertest;

// Pins down how a queued error record turns into what the application sees. Two tables run through
// MapQueuedError, whose last argument chooses between the output queue and the assisted queue, and
// a third runs through MapDeviceStatus, which also looks at the device status. The fixture then
// hands whole records to the checks of an opened source and looks at the return code, the stored
// condition, the close request and the pixel memory. A record that passes stays with the caller,
// who must release it; one that fails is released by the check. The close request outlasts a
// single check, so tests clear it between steps.
struct ErrorCase {
    uint32_t errClass;
    uint32_t code;
    bool isis;
    TW_UINT16 rc;
    TW_UINT16 cc;
    uint32_t messageId;  // 0 none
    bool transfer;
};

TEST(QueuedErrorMapping, EveryErrorKindOfTheOutputQueue) {
    // Rows that differ in one column show what a class looks at. In class 1 the codes 0x22 and
    // 0x5022 give the same result, so the added 0x5000 has no effect there, while 0x23 changes
    // both condition and message. Class 7 with code 3 gives condition 1, or 18 once isis is set.
    // Classes 0, 5 and 101 share the general result 1, 1, 0xC00007D0.
    const ErrorCase cases[] = {
        {1, 0x22, false, 1, 2, 0xC0001F41, false},      {1, 0x5022, false, 1, 2, 0xC0001F41, false},
        {1, 0x23, false, 1, 1, 0xC0001F40, false},      {2, 0x3022, false, 1, 2, 0xC0002328, false},
        {2, 0x71, false, 0, 0, 0, true},                {2, 0x2071, false, 0, 0, 0, true},
        {2, 0x38, false, 1, 1, 0xC0002329, false},      {3, 39, false, 1, 1, 0xC0000BBA, false},
        {3, 126, false, 1, 1, 0xC0000BB9, false},       {3, 5, false, 1, 2, 0xC0000BB8, false},
        {4, 0x10002, false, 1, 2, 0xC0001B58, false},   {4, 0x10001, false, 1, 1, 0xC0001B59, false},
        {7, 0x10002, false, 1, 2, 0xC0000BB8, false},   {7, 3, false, 1, 1, 0xC00007D1, false},
        {7, 3, true, 1, 18, 0xC00007D1, false},         {7, 4, true, 1, 1, 0xC00007D0, false},
        {8, 0x10005, false, 1, 2, 0xC0001770, false},   {5, 1, false, 1, 1, 0xC00007D0, false},
        {0, 0, false, 1, 1, 0xC00007D0, false},         {101, 1, false, 1, 1, 0xC00007D0, false},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "class " << c.errClass << " code 0x" << std::hex << c.code << " isis " << c.isis);
        const QueuedErrorResult r = MapQueuedError(c.errClass, c.code, c.isis, false);
        EXPECT_EQ(r.returnCode, c.rc);
        EXPECT_EQ(r.conditionCode, c.cc);
        EXPECT_EQ(r.messageId, c.messageId);
        EXPECT_EQ(r.transfer, c.transfer);
        // The table has no column for the close request: it must be the opposite of transfer, so a
        // record passed on like an image must not ask for a close.
        EXPECT_EQ(r.closeRequest, !c.transfer);
    }
}

TEST(QueuedErrorMapping, EveryErrorKindOfTheAssistedQueueWithoutMessages) {
    // These numbers can't be taken over from the output queue. Class 7 with code 3 and isis gives
    // condition 1 here but 18 there, and class 7 with 0x10002 gives 1 here but 2 there.
    const ErrorCase cases[] = {
        {1, 0x22, false, 1, 2, 0, false}, {1, 7, false, 1, 1, 0, false},     {2, 0x1022, false, 1, 2, 0, false},
        {2, 0x71, false, 0, 0, 0, true},  {2, 9, false, 1, 1, 0, false},     {3, 39, false, 1, 1, 0, false},
        {3, 126, false, 1, 1, 0, false},  {3, 2, false, 1, 2, 0, false},     {4, 0x10002, false, 1, 2, 0, false},
        {4, 0x20001, false, 1, 1, 0, false}, {7, 3, true, 1, 1, 0, false},   {7, 0x10002, false, 1, 1, 0, false},
        {8, 1, false, 1, 2, 0, false},    {9, 1, false, 1, 1, 0, false},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "class " << c.errClass << " code 0x" << std::hex << c.code);
        const QueuedErrorResult r = MapQueuedError(c.errClass, c.code, c.isis, true);
        EXPECT_EQ(r.returnCode, c.rc);
        EXPECT_EQ(r.conditionCode, c.cc);
        // Class 3 with code 39 shows the difference: 0xC0000BBA in the output queue, 0 here.
        EXPECT_EQ(r.messageId, 0u);
        EXPECT_EQ(r.transfer, c.transfer);
        EXPECT_EQ(r.closeRequest, !c.transfer);
    }
}

TEST(QueuedErrorMapping, DeviceStatusOfAFailedScanctlTransfer) {
    // The high half is a return code and the low half a condition, so 3u << 16 | 2 is 0x30002.
    // With status 0/0 the cancel comes out as just those two, 3 and 2, whereas the 4 of kFailure
    // is replaced by 5 in the row with status 2/0.
    constexpr uint32_t kCancel = 3u << 16 | 2;
    constexpr uint32_t kFailure = 1u << 16 | 4;
    struct Case {
        uint16_t errorCode, addInfo;
        uint32_t code;
        bool isis, twain2;
        TW_UINT16 rc, cc;
    };
    // In these rows the additional info matters under error code 3: 0x180 gives condition 20 for
    // failure and cancel alike, but under error code 5 the cancel keeps its own condition 2.
    // twain2 selects the finer condition, as 0x280 gives 24 with it and 5 without. isis turns the
    // return code 3 of a cancel into 1 and leaves the condition at 2.
    const Case cases[] = {
        {3, 0x180, kFailure, false, false, 1, 20},  {3, 0x180, kCancel, false, true, 1, 20},
        {3, 0x280, kFailure, false, true, 1, 24},   {3, 0x280, kFailure, false, false, 1, 5},
        {3, 0x380, kFailure, false, true, 3, 29},   {3, 0x380, kFailure, false, false, 3, 5},
        {3, 0x380, kCancel, false, true, 3, 2},     {3, 0x380, kCancel, true, true, 1, 2},
        {3, 0x780, kFailure, false, true, 1, 21},   {3, 0x1080, kFailure, false, true, 1, 5},
        {3, 0x2080, kCancel, false, true, 1, 5},    {3, 0x1380, kFailure, false, true, 0, 0},
        {3, 0x480, kFailure, false, true, 1, 5},    {3, 0x480, kCancel, false, false, 3, 2},
        {3, 0x480, kCancel, true, false, 1, 2},     {2, 0, kFailure, false, true, 1, 5},
        {0, 0, kCancel, false, true, 3, 2},         {5, 0x180, kCancel, true, true, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "status " << c.errorCode << "/0x" << std::hex << c.addInfo << " code 0x"
                                        << c.code << " isis " << c.isis << " twain2 " << c.twain2);
        // No row expects 0xEEEE, so an output that MapDeviceStatus leaves unwritten fails the
        // comparison.
        TW_UINT16 rc = 0xEEEE, cc = 0xEEEE;
        MapDeviceStatus(c.code, tagTW_EXT_STATUS{c.errorCode, c.addInfo}, c.isis, c.twain2, &rc, &cc);
        EXPECT_EQ(rc, c.rc);
        EXPECT_EQ(cc, c.cc);
    }
}

// A test opens one of the two sources, and TearDown closes both, also after a failed ASSERT has
// left the test body early. The close request is reached through free functions and not through a
// source, so it has to be cleared here or the next test would start with it raised.
class QueuedErrorChecks : public ::testing::Test {
protected:
    void TearDown() override {
        src.Close();
        isisSrc.Close();
        SetScanctlCloseRequest(false);
    }
    // An output record of kind with its error triple and a page of pipeline memory.
    static _VD_IMAGEDATAVIP Record(uint32_t kind, uint32_t errClass, uint32_t code, bool withPixels = true) {
        _VD_IMAGEDATAVIP r{};
        r.head = {3, kind, errClass, code, 0xA1234, 0};
        r.dataSize = 4096;
        // Without pixels the pointer stays null, which stands for a record that never carried an
        // image. EXPECT is used because ASSERT returns void and would not compile in a function
        // that returns a record.
        if (withPixels) {
            EXPECT_EQ(OnxipEntries().AllocMem(&r.pixels, r.dataSize), ONXIP_OK);
        }
        return r;
    }
    static _VD_ASSISTIMAGEIP AssistRecord(uint32_t kind, uint32_t errClass, uint32_t code) {
        _VD_ASSISTIMAGEIP r{};
        r.head = {3, kind, errClass, code, 0xA1234, 0};
        r.dataSize = 1024;
        EXPECT_EQ(OnxipEntries().AllocMem(&r.pixels, r.dataSize), ONXIP_OK);
        return r;
    }

    // Declared before the sources, so it is constructed first and destroyed last.
    RealCoreSettings settings;
    OpenSource src, isisSrc;
};

TEST_F(QueuedErrorChecks, ErrorRecordsAreReleasedWithTheirConditionCodeAndCloseRequest) {
    ASSERT_EQ(src.Open(12, 701), TWRC_SUCCESS);
    // Record takes its memory through OnxipEntries, so the pipeline has to be bound before the
    // first record is made.
    ASSERT_TRUE(IsPipelineBound());
    CTWAINDS_Vondra& ds = *src.ds;

    // Images and the end mark pass untouched.
    for (uint32_t kind : {kRecordPage, kRecordEnd}) {
        _VD_IMAGEDATAVIP image = Record(kind, 0, 0);
        EXPECT_EQ(ds.checkQueueErrCode(&image), TWRC_SUCCESS);
        EXPECT_NE(image.pixels, nullptr);
        EXPECT_FALSE(GetScanctlCloseRequest());
        // A passed record still owns its memory, so the test frees it. The release also nulls the
        // pointer, which the later checks use as the sign that a record was released.
        EXPECT_EQ(src.Engine().ReleaseImageData(&image), 0);
        EXPECT_EQ(image.pixels, nullptr);
    }

    // A disk-full record of either error kind: failure, condition 1, released, close requested.
    for (uint32_t kind : {kRecordReadError, kRecordOutputError}) {
        _VD_IMAGEDATAVIP diskFull = Record(kind, 3, 39);
        EXPECT_EQ(ds.checkQueueErrCode(&diskFull), TWRC_FAILURE);
        EXPECT_EQ(diskFull.pixels, nullptr);
        EXPECT_EQ(src.Condition(), TWCC_BUMMER);
        EXPECT_TRUE(GetScanctlCloseRequest());
        // Cleared in each round so that the second error kind has to raise the request itself, and
        // so that the checks for no request further down start from false.
        SetScanctlCloseRequest(false);
    }

    // A pipeline page result 0x71 is transferred like an image.
    _VD_IMAGEDATAVIP warning = Record(kRecordOutputError, 2, 0x4071);
    EXPECT_EQ(ds.checkQueueErrCode(&warning), TWRC_SUCCESS);
    EXPECT_NE(warning.pixels, nullptr);
    EXPECT_FALSE(GetScanctlCloseRequest());
    src.Engine().ReleaseImageData(&warning);

    // Class 100 from the device status, without a close request.
    src.Engine().extStatus = {3, 0x780};
    _VD_IMAGEDATAVIP doubleFeed = Record(kRecordReadError, kErrClassScanctlTransfer, 1u << 16 | 4);
    EXPECT_EQ(ds.checkQueueErrCode(&doubleFeed), TWRC_FAILURE);
    EXPECT_EQ(src.Condition(), TWCC_PAPERDOUBLEFEED);
    EXPECT_EQ(doubleFeed.pixels, nullptr);
    EXPECT_FALSE(GetScanctlCloseRequest());
    src.Engine().extStatus = {3, 0x280};
    _VD_IMAGEDATAVIP interlock = Record(kRecordReadError, kErrClassScanctlTransfer, 1u << 16 | 4);
    EXPECT_EQ(ds.checkQueueErrCode(&interlock), TWRC_FAILURE);
    EXPECT_EQ(src.Condition(), TWCC_INTERLOCK);  // the application declares DF_APP2

    // A status that maps to "transfer" holds no image: it ends as cancelled.
    src.Engine().extStatus = {3, 0x1380};
    _VD_IMAGEDATAVIP stopped = Record(kRecordReadError, kErrClassScanctlTransfer, 1u << 16 | 4, false);
    // The mapping itself yields return code 0 and condition 0 for 0x1380. Passing that 0 on would
    // announce an image although pixels is null, so the check answers cancel and keeps the
    // condition.
    EXPECT_EQ(ds.checkQueueErrCode(&stopped), TWRC_CANCEL);
    EXPECT_EQ(src.Condition(), TWCC_SUCCESS);

    // The class-100 mapping never writes a message id.
    src.Engine().extStatus = {3, 0x480};
    uint32_t code = 3u << 16 | 2, messageId = 0;
    TW_UINT16 rc = 0, cc = 0;
    // Called directly to see the message id, which checkQueueErrCode does not hand out. Both
    // outputs start at 0, so 3 and 2 must have been written from the code.
    ds.checkQueueErrCodeKvrtwainOpration(&code, &rc, &cc, &messageId);
    EXPECT_EQ(rc, TWRC_CANCEL);
    EXPECT_EQ(cc, 2);
    EXPECT_EQ(messageId, 0u);
}

TEST_F(QueuedErrorChecks, IsisAndPlainApplicationsAndTheAssistedRecords) {
    // Opened as ISIS and without DF_APP2, the two switches that change the results below.
    ASSERT_EQ(isisSrc.Open(12, 702, /*isis=*/true, /*twain2=*/false), TWRC_SUCCESS);
    CTWAINDS_Vondra& ds = *isisSrc.ds;
    _VD_IMAGEDATAVIP internal = Record(kRecordOutputError, 7, 3);
    EXPECT_EQ(ds.checkQueueErrCode(&internal), TWRC_FAILURE);
    EXPECT_EQ(isisSrc.Condition(), 18);
    EXPECT_EQ(internal.pixels, nullptr);
    // scanctl's cancel is a failure for ISIS; interlock is an operation error without DF_APP2.
    isisSrc.Engine().extStatus = {3, 0x380};
    _VD_IMAGEDATAVIP cancelled = Record(kRecordReadError, kErrClassScanctlTransfer, 3u << 16 | 2);
    EXPECT_EQ(ds.checkQueueErrCode(&cancelled), TWRC_FAILURE);
    EXPECT_EQ(isisSrc.Condition(), 2);
    isisSrc.Engine().extStatus = {3, 0x280};
    _VD_IMAGEDATAVIP interlock = Record(kRecordReadError, kErrClassScanctlTransfer, 1u << 16 | 4);
    EXPECT_EQ(ds.checkQueueErrCode(&interlock), TWRC_FAILURE);
    EXPECT_EQ(isisSrc.Condition(), TWCC_OPERATIONERROR);

    // Assisted records: class 7 gives condition 1 whatever its code, and the record is released.
    _VD_ASSISTIMAGEIP assisted = AssistRecord(kRecordOutputError, 7, 3);
    EXPECT_EQ(ds.checkQueueErrCodeForAssistImage(&assisted), TWRC_FAILURE);
    EXPECT_EQ(isisSrc.Condition(), TWCC_BUMMER);
    EXPECT_EQ(assisted.pixels, nullptr);
    EXPECT_TRUE(GetScanctlCloseRequest());
    _VD_ASSISTIMAGEIP image = AssistRecord(kRecordPage, 0, 0);
    EXPECT_EQ(ds.checkQueueErrCodeForAssistImage(&image), TWRC_SUCCESS);
    EXPECT_NE(image.pixels, nullptr);
    EXPECT_EQ(isisSrc.Engine().ReleaseAssistImageData(&image), 0);
    EXPECT_EQ(image.pixels, nullptr);
}

TEST_F(QueuedErrorChecks, MarkedRecordsAreStatusRecordsForLaterReaders) {
    ASSERT_EQ(src.Open(12, 703), TWRC_SUCCESS);
    CScanEngine& engine = src.Engine();
    _VD_IMAGEDATAVIP image = Record(kRecordPage, 0, 0);
    // Marking rewrites the kind from page to read error but leaves the memory in place, so the
    // record still has to be released afterwards.
    EXPECT_EQ(engine.MarkImageFailed(&image), 0);
    EXPECT_EQ(image.head.kind, kRecordReadError);
    EXPECT_EQ(engine.ReleaseImageData(&image), 0);
    EXPECT_EQ(engine.ReleaseImageData(&image), 0);  // a second release finds nothing to free
    _VD_ASSISTIMAGEIP assisted = AssistRecord(kRecordPage, 0, 0);
    EXPECT_EQ(engine.MarkAssistImageFailed(&assisted), 0);
    EXPECT_EQ(assisted.head.kind, kRecordReadError);
    EXPECT_EQ(engine.ReleaseAssistImageData(&assisted), 0);

    // The release waits for outputListLock held by another thread.
    _VD_IMAGEDATAVIP held = Record(kRecordPage, 0, 0);
    // Atomic because the main thread and the holder read and write these flags without a lock.
    std::atomic<bool> locked{false}, release{false};
    std::thread holder([&] {
        plat::WaitForSingleObject(engine.outputListLock, plat::INFINITE);
        locked = true;
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // A mutex belongs to the thread that took it, so the holder has to give it back itself;
        // the main thread can only ask for that through the release flag.
        plat::ReleaseMutex(engine.outputListLock);
    });
    while (!locked) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::atomic<bool> done{false};
    // Started after locked is seen, so the mutex is certain to be taken before ReleaseImageData
    // asks for it.
    std::thread releaser([&] {
        engine.ReleaseImageData(&held);
        done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    // An EXPECT lets the test go on to set release and join both threads. Leaving the function
    // here would destroy joinable threads, which ends the process.
    EXPECT_FALSE(done);
    release = true;
    holder.join();
    releaser.join();
    EXPECT_EQ(held.pixels, nullptr);
}

}  // namespace
