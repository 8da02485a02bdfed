// Faults and cancels through the whole stack, as an application meets them
// through the data source manager: the simulated scanner jams, feeds double,
// opens its cover, runs empty or goes away at the first, a middle or the last
// sheet of a batch; the application resets, ends or disables at each state of
// a transfer. Each case checks the return and condition codes, the pages
// that came before (whole, in order, none twice), the source's state, and
// that the session scans again afterwards.
#include "source/tests/stack/EndToEndSession.h"

#include "platform/base/Time.h"

#include <dirent.h>

namespace {

using namespace e2e;

constexpr int kDpi = 100;

int CountThreads() {
    int n = 0;
    if (DIR* d = opendir("/proc/self/task")) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') ++n;
        closedir(d);
    }
    return n;
}

// Whether the process is back to `threads` threads. A thread whose handle
// is signalled (its work done, joined by the engine) may still be leaving
// the system for a while on a loaded machine: the count is polled, bounded.
bool ThreadsBackTo(int threads) {
    const uint64_t until = plat::GetTickCount64() + 20000;
    while (CountThreads() > threads) {
        if (plat::GetTickCount64() >= until) return false;
        plat::Sleep(5);
    }
    return true;
}

class FaultMatrix : public EndToEnd {
protected:
    // A fresh hopper whose sheets are numbered from 1, no condition raised.
    ::testing::AssertionResult Load() {
        if (SimScannerControl(0, "reset") != 0 || SimScannerControl(0, "pages generated 20") != 0)
            return ::testing::AssertionFailure() << "the simulated scanner refused its reset";
        return ::testing::AssertionSuccess();
    }
    static Window Batch(TW_UINT16 mech, int sheets) { return {TWPT_GRAY, kDpi, TWSS_USLETTER, false, mech, sheets}; }

    // A page is the front (or the back) of the numbered sheet, whole.
    static void ExpectSheet(const Page& page, uint32_t sheet, bool back = false) {
        EXPECT_NEAR(page.width, 8.5 * kDpi, 8);
        EXPECT_NEAR(page.height, 11 * kDpi, 2);
        ASSERT_TRUE(page.dark);
        const auto label = simscanner::ReadPageLabel(page.width, page.height, kDpi, kDpi, page.dark);
        ASSERT_TRUE(label.found);
        EXPECT_EQ(label.sheet, sheet);
        EXPECT_EQ(label.back, back);
    }

    // The source's TWAIN state, told by triplets that only some states
    // accept (none of them changes anything). In state 6 the image
    // information waits for the next page.
    int State() {
        TW_EVENT event{};
        if (Call(DAT_EVENT, MSG_PROCESSEVENT, &event) == TWRC_FAILURE) return Status() == TWCC_SEQERROR ? 4 : -1;
        TW_SETUPMEMXFER setup{};
        if (Call(DAT_SETUPMEMXFER, MSG_GET, &setup) != TWRC_SUCCESS) return Status() == TWCC_SEQERROR ? 7 : -1;
        TW_IMAGEINFO info{};
        if (Image(DAT_IMAGEINFO, MSG_GET, &info) != TWRC_SUCCESS) return Status() == TWCC_SEQERROR ? 5 : -1;
        return 6;
    }

    TW_UINT16 Disable() {
        TW_USERINTERFACE ui{};
        const TW_UINT16 rc = Call(DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
        if (rc == TWRC_SUCCESS) enabled_ = false;
        return rc;
    }

    // The session goes on: a new batch of one sheet scans.
    void ExpectNextBatchScans(TW_UINT16 mech) {
        ASSERT_TRUE(Load());
        ASSERT_TRUE(Start(Batch(mech, 1)));
        Page page;
        int pending = -1;
        ASSERT_TRUE(Next(mech, page, pending));
        ExpectSheet(page, 1);
        EXPECT_EQ(pending, 0);
        EXPECT_EQ(Disable(), TWRC_SUCCESS);
    }
};

// Each fault at the first, a middle and the last of three sheets, by native
// and by memory transfer. The user answers Cancel where the scanner driver
// asks whether to retry. The pages before the fault arrive whole and in
// order; the faulted page then fails with the codes of the device status
// (an empty hopper cancels before any page and ends a started batch
// quietly); the pending count drops to 0, the source is back in state 5,
// and a new batch scans.
TEST_F(FaultMatrix, EachFaultAtTheFirstAMiddleAndTheLastSheet) {
    struct Fault {
        const char* word;  // the simulated scanner's condition
        TW_UINT16 rc, cc;  // the faulted transfer's answer
        bool quietAfterFirst;
        const char* box;  // the driver's message (each shown once in a row: repeats are silent)
    } faults[] = {
        {"jam", TWRC_FAILURE, TWCC_PAPERJAM, false, "Paper jammed in the ADF. (Code: DS32002)"},
        {"doublefeed", TWRC_FAILURE, TWCC_PAPERDOUBLEFEED, false,
         "Multifeed detected.\nMore than one sheet may have been fed at once.\nReload the document and try again. "
         "(Code: DS32006)"},
        // The application declares TWAIN 2: an open cover is TWCC_INTERLOCK.
        {"cover", TWRC_FAILURE, TWCC_INTERLOCK, false,
         "The ADF is open.\nClose the ADF and set the document on ADF paper chute or Hopper. (Code: DS32005)"},
        // After the cover row: no status of an earlier command may stand for the lost device.
        {"disconnect", TWRC_FAILURE, TWCC_OPERATIONERROR, false,
         "An anomaly has occurred during communication.\nMake sure that the power is on and the cable is firmly "
         "connected. (Code: DS41003)"},
        {"empty", TWRC_CANCEL, TWCC_NOMEDIA, true, "No paper on ADF paper chute or Hopper. (Code: DS32003)"},
    };
    constexpr int kSheets = 3;
    for (const Fault& f : faults) {
        bool boxShown = false;
        for (TW_UINT16 mech : {TWSX_NATIVE, TWSX_MEMORY}) {
            for (int at = 1; at <= kSheets; ++at) {
                SCOPED_TRACE(testing::Message() << f.word << " at sheet " << at << ", mechanism " << mech);
                ASSERT_TRUE(Load());
                plat::ClearShownMessageBoxes();
                for (int i = 0; i < 3; ++i) plat::PushHeadlessMessageBoxAnswer(plat::IDCANCEL);
                ASSERT_EQ(SimScannerControl(0, ("at " + std::to_string(at) + " " + f.word).c_str()), 0);
                ASSERT_TRUE(Start(Batch(mech, kSheets)));
                const bool quiet = f.quietAfterFirst && at > 1;
                for (int i = 1; i < at; ++i) {
                    SCOPED_TRACE(i);
                    Page page;
                    int pending = 0;
                    ASSERT_TRUE(Next(mech, page, pending));
                    ExpectSheet(page, static_cast<uint32_t>(i));
                    EXPECT_EQ(pending, quiet && i == at - 1 ? 0 : -1);
                }
                if (!quiet) {
                    Page page;
                    EXPECT_EQ(Transfer(mech, page), f.rc) << failedCall;
                    EXPECT_EQ(Status(), f.cc);
                    TW_PENDINGXFERS p{};
                    EXPECT_EQ(Call(DAT_PENDINGXFERS, MSG_ENDXFER, &p), TWRC_SUCCESS);
                    EXPECT_EQ(p.Count, 0);
                }
                EXPECT_EQ(State(), 5);
                EXPECT_EQ(Disable(), TWRC_SUCCESS);
                for (const auto& box : plat::ShownMessageBoxes()) boxShown = boxShown || box.text == f.box;
                plat::ClearShownMessageBoxes();
                ASSERT_EQ(SimScannerControl(0, "reconnect"), 0);
                ExpectNextBatchScans(mech);
            }
        }
        EXPECT_TRUE(boxShown) << f.word << ShownBoxes();
    }
    // After all of them the source closes, opens again and scans.
    Close();
    ASSERT_TRUE(Open()) << Status();
    ExpectNextBatchScans(TWSX_NATIVE);
}

// The read-ahead meets the fault before the application has taken the pages
// read before it (the application is slow, or its pages are large): those
// pages still arrive, whole, in order and with both sides of each duplex
// sheet; the fault then ends the batch as it does for a quick application.
TEST_F(FaultMatrix, PagesReadBeforeAFaultArriveWhenTheApplicationIsBehind) {
    struct Case {
        const char* word;
        TW_UINT16 rc, cc;  // the faulted transfer's answer; TWRC_SUCCESS: the batch ends quietly
        bool duplex;
        TW_UINT16 mech;
    } cases[] = {
        {"jam", TWRC_FAILURE, TWCC_PAPERJAM, false, TWSX_NATIVE},
        {"doublefeed", TWRC_FAILURE, TWCC_PAPERDOUBLEFEED, true, TWSX_MEMORY},
        {"cover", TWRC_FAILURE, TWCC_INTERLOCK, true, TWSX_NATIVE},
        {"disconnect", TWRC_FAILURE, TWCC_OPERATIONERROR, true, TWSX_MEMORY},
        {"empty", TWRC_SUCCESS, TWCC_SUCCESS, false, TWSX_MEMORY},
    };
    constexpr int kSheets = 3, kFaultAt = 3;
    for (const Case& f : cases) {
        SCOPED_TRACE(testing::Message() << f.word << (f.duplex ? ", duplex" : ", simplex") << ", mechanism "
                                        << f.mech);
        ASSERT_TRUE(Load());
        plat::ClearShownMessageBoxes();
        for (int i = 0; i < 3; ++i) plat::PushHeadlessMessageBoxAnswer(plat::IDCANCEL);
        uint32_t logged = 0;
        SimScannerGetCommandLog(0, nullptr, 0, &logged, 1);
        ASSERT_EQ(SimScannerControl(0, ("at " + std::to_string(kFaultAt) + " " + f.word).c_str()), 0);
        ASSERT_TRUE(Start({TWPT_GRAY, kDpi, TWSS_USLETTER, f.duplex, f.mech, kSheets}));
        // The first page's information starts the reading; the page is
        // taken only once the read-ahead has met the fault: the device
        // refused the faulted sheet's feed, or it is gone.
        TW_IMAGEINFO info{};
        ASSERT_EQ(Image(DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS) << Status();
        const uint64_t until = plat::GetTickCount64() + 20000;
        bool met = false;
        while (!met && plat::GetTickCount64() < until) {
            SimScannerLoggedCommand log[256];
            uint32_t count = 0;
            SimScannerGetCommandLog(0, log, 256, &count, 0);
            for (uint32_t i = 0; i < count; ++i) met = met || (log[i].cdb[0] == 0x1B && log[i].status != 0);
            const uint8_t testUnitReady[6] = {};
            uint8_t status = 0;
            met = met || SimScannerExecute(0, testUnitReady, 6, 0, nullptr, 0, nullptr, nullptr, 0, &status) == 2;
            if (!met) plat::Sleep(5);
        }
        ASSERT_TRUE(met);
        const int sides = f.duplex ? 2 : 1;
        const int before = (kFaultAt - 1) * sides;
        for (int i = 0; i < before; ++i) {
            SCOPED_TRACE(i);
            Page page;
            int pending = 0;
            ASSERT_TRUE(Next(f.mech, page, pending));
            ExpectSheet(page, static_cast<uint32_t>(i / sides + 1), i % sides == 1);
            EXPECT_EQ(pending, f.rc == TWRC_SUCCESS && i == before - 1 ? 0 : -1);
        }
        if (f.rc != TWRC_SUCCESS) {
            Page page;
            EXPECT_EQ(Transfer(f.mech, page), f.rc) << failedCall;
            EXPECT_EQ(Status(), f.cc);
            TW_PENDINGXFERS p{};
            EXPECT_EQ(Call(DAT_PENDINGXFERS, MSG_ENDXFER, &p), TWRC_SUCCESS);
            EXPECT_EQ(p.Count, 0);
        }
        EXPECT_EQ(State(), 5);
        EXPECT_EQ(Disable(), TWRC_SUCCESS);
        ASSERT_EQ(SimScannerControl(0, "reconnect"), 0);
        ExpectNextBatchScans(f.mech);
    }
}

// Cancels at each state of a batch of three sheets by memory transfer: the
// application resets the pending transfers, ends them one by one to zero, or
// disables the source, while the source is enabled with its batch over
// (state 5), is ready before the first transfer (6), is in the middle of a
// memory transfer (7), is between pages (6), and with every sheet read and
// its pages waiting (6). Each leaves the state the triplet gives, no thread
// of the batch running, and the next batch scans.
TEST_F(FaultMatrix, CancelAtEachState) {
    enum When { kEnabled, kReady, kMidTransfer, kBetweenPages, kPagesWaiting };
    enum How { kReset, kEndToZero, kDisable };
    // A first batch settles what the session keeps (pipeline, caches).
    ExpectNextBatchScans(TWSX_MEMORY);
    const int threads = CountThreads();
    constexpr int kSheets = 3;
    for (When when : {kEnabled, kReady, kMidTransfer, kBetweenPages, kPagesWaiting}) {
        for (How how : {kReset, kEndToZero, kDisable}) {
            SCOPED_TRACE(testing::Message() << "when " << when << ", how " << how);
            ASSERT_TRUE(Load());
            uint32_t logged = 0;
            SimScannerGetCommandLog(0, nullptr, 0, &logged, 1);
            ASSERT_TRUE(Start(Batch(TWSX_MEMORY, kSheets)));
            int state = 6;
            if (when == kEnabled) {
                // Enabled without the source's window the source is ready at
                // once; it is back in state 5, still enabled, when the batch is over.
                for (int i = 1; i <= kSheets; ++i) {
                    Page page;
                    int pending = 0;
                    ASSERT_TRUE(Next(TWSX_MEMORY, page, pending));
                    ASSERT_EQ(pending, i < kSheets ? -1 : 0);
                }
                state = 5;
            } else if (when == kMidTransfer) {
                TW_IMAGEINFO info{};
                ASSERT_EQ(Image(DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
                std::vector<uint8_t> strip(65536);
                TW_IMAGEMEMXFER x{};
                x.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
                x.Memory.Length = static_cast<TW_UINT32>(strip.size());
                x.Memory.TheMem = strip.data();
                ASSERT_EQ(Image(DAT_IMAGEMEMXFER, MSG_GET, &x), TWRC_SUCCESS) << Status();
                state = 7;
            } else if (when == kBetweenPages || when == kPagesWaiting) {
                Page page;
                int pending = 0;
                ASSERT_TRUE(Next(TWSX_MEMORY, page, pending));
                ExpectSheet(page, 1);
                ASSERT_EQ(pending, -1);
            }
            if (when == kPagesWaiting) {
                // Every sheet of the batch fed: the other pages wait in the stack.
                const uint64_t until = plat::GetTickCount64() + 20000;
                int fed = 0;
                while (fed < kSheets && plat::GetTickCount64() < until) {
                    SimScannerLoggedCommand log[256];
                    uint32_t count = 0;
                    SimScannerGetCommandLog(0, log, 256, &count, 0);
                    fed = 0;
                    for (uint32_t i = 0; i < count; ++i) fed += log[i].cdb[0] == 0x1B && log[i].status == 0;
                    if (fed < kSheets) plat::Sleep(5);
                }
                ASSERT_EQ(fed, kSheets);
            }
            TW_PENDINGXFERS p{};
            p.Count = 0xFFFF;
            int expected = 5;
            switch (how) {
            case kReset:
                EXPECT_EQ(Call(DAT_PENDINGXFERS, MSG_RESET, &p), TWRC_SUCCESS);
                EXPECT_EQ(p.Count, 0);
                break;
            case kEndToZero:
                if (state == 5) {
                    // With no transfer pending in state 5 there is nothing to end.
                    EXPECT_EQ(Call(DAT_PENDINGXFERS, MSG_ENDXFER, &p), TWRC_FAILURE);
                    EXPECT_EQ(Status(), TWCC_SEQERROR);
                    break;
                }
                for (int ends = 0; ends < kSheets && p.Count != 0; ++ends) {
                    EXPECT_EQ(Call(DAT_PENDINGXFERS, MSG_ENDXFER, &p), TWRC_SUCCESS);
                    if (p.Count != 0) {
                        EXPECT_EQ(State(), 6);
                    }
                }
                EXPECT_EQ(p.Count, 0);
                break;
            case kDisable:
                EXPECT_EQ(Disable(), TWRC_SUCCESS);
                expected = 4;
                break;
            }
            EXPECT_EQ(State(), expected);
            if (expected == 5) {
                EXPECT_EQ(Disable(), TWRC_SUCCESS);
            }
            EXPECT_EQ(State(), 4);
            EXPECT_TRUE(ThreadsBackTo(threads)) << CountThreads() << " threads, " << threads << " before";
            ExpectNextBatchScans(TWSX_MEMORY);
        }
    }
}

}  // namespace
