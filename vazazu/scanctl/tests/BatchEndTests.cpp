// How a batch's sheets are read and how a batch ends on the device, through
// scanctl's DS_Entry with the real support library and the simulated
// scanner: a duplex batch that ends after the front of a sheet, the images
// of a sheet read together for the size detection that needs both sides,
// and a batch wound down after a failed read.
#include "vazazu/scanctl/tests/BatchSession.h"

#include "vazazu/scanctl/params/FeatureQueries.h"
#include "vazazu/scanctl/transfer/PageList.h"

namespace {

using namespace scanctltest;

// A duplex batch that ends after the front of a sheet (the transfer count
// used up) ends cleanly, with or without the model option that reads what
// the device still holds of the sheet at the batch end, and the next batch
// is the next document: it starts with the front of the next sheet.
TEST_F(BatchTest, DuplexBatchEndingAfterAFrontLeavesTheNextBatchWhole) {
    const DWORD options = CurrentModelRecord.CapabilityWord1;
    for (const bool readOff : {false, true}) {
        SCOPED_TRACE(readOff);
        closeRequests = 0;
        CurrentModelRecord.CapabilityWord1 = readOff ? options | 0x2 : options & ~0x2u;
        SetWindow(2, true);
        StartBatch(3, 1);
        ASSERT_FALSE(HasFatalFailure());
        const Page front = Transfer(Mech::Memory);
        ASSERT_EQ(front.rc, TWRC_XFERDONE) << Condition();
        EXPECT_EQ(front.side, 1u);
        EXPECT_EQ(TW_INT16(Pending(MSG_ENDXFER).Count), 0);
        EXPECT_EQ(DsState, 5);
        EXPECT_EQ(closeRequests, 0);
        TW_USERINTERFACE off{};
        ASSERT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &off), TWRC_SUCCESS);
        StartBatch(0, 2);
        ASSERT_FALSE(HasFatalFailure());
        for (TW_UINT32 side : {1u, 2u}) {
            const Page page = Transfer(Mech::Memory);
            ASSERT_EQ(page.rc, TWRC_XFERDONE) << Condition();
            ExpectPageOfWindow(page);
            EXPECT_EQ(page.side, side);
            EXPECT_EQ(page.pageNumber, side);
            EXPECT_EQ(page.documentNumber, front.documentNumber + 1);
            EXPECT_FALSE(page.rows == front.rows);
            EXPECT_EQ(TW_INT16(Pending(MSG_ENDXFER).Count), side == 1 ? -1 : 0);
        }
        ASSERT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &off), TWRC_SUCCESS);
    }
    CurrentModelRecord.CapabilityWord1 = options;
}

// With the size detection of kind 6 and duplex accuracy 5, the read-ahead
// reads both images of a sheet together and delivers the back from the
// pending buffer: the front and back of every sheet come in turn, each is
// the image a plain duplex read gives, and each keeps the size the device
// detected for it (here a back side shorter than its front), though the
// reader held the back's values last.
TEST_F(BatchTest, SizeDetectionOfKindSixReadsTheSheetsImagesTogether) {
    constexpr int kBackLines = 60;
    std::vector<std::vector<BYTE>> plain;
    for (const bool together : {false, true}) {
        SCOPED_TRACE(together);
        SetWindow(2, true);
        for (ImageSlotParam* r : {&WorkingParam, &FrontSideStore.param, &BackSideStore.param}) {
            r->PaperSupply = 0;
            r->DoubleSide = 1;
            r->ReadAhead = 2;
            r->BorderDetection = together ? 3 : 0;
            r->BorderDetectionAcc = together ? 5 : 0;
        }
        ASSERT_EQ(GetAutoSizeSkewKind(WorkingParam) == 6 && IsDuplexAccuracy5(WorkingParam), together);
        StartBatch(2);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_LT(kBackLines, window.ImageLength);
        ASSERT_EQ(SimControl("backlength " + std::to_string(kBackLines)), 0);
        for (int image = 0; image < 4; ++image) {
            SCOPED_TRACE(image);
            const Page page = Transfer(Mech::Native);
            ASSERT_EQ(page.rc, TWRC_XFERDONE) << Condition();
            const bool back = image % 2 == 1;
            EXPECT_EQ(page.side, back ? 2u : 1u);
            const TW_INT32 width = page.info.ImageWidth, length = page.info.ImageLength;
            EXPECT_EQ(width, window.ImageWidth);
            EXPECT_EQ(length, back ? kBackLines : window.ImageLength);
            if (together) {
                EXPECT_TRUE(page.rows == plain[image]);
            } else {
                plain.push_back(page.rows);
            }
            EXPECT_EQ(TW_INT16(Pending(MSG_ENDXFER).Count), image < 3 ? -1 : 0);
        }
        TW_USERINTERFACE off{};
        Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &off);
        ASSERT_EQ(SimControl("backlength 0"), 0);
    }
    for (ImageSlotParam* r : {&WorkingParam, &FrontSideStore.param, &BackSideStore.param}) {
        r->BorderDetection = r->BorderDetectionAcc = 0;
        r->ReadAhead = 0;
        r->DoubleSide = 0;
    }
}

// A page whose read fails winds the batch down on the device, by native
// and by memory transfer, with and without the read-ahead of the RAM cache:
// a model that takes the transfer cancel is told before the application
// ends the transfer, a model that does not take it is not, and no page is
// left queued for a later transfer.
TEST_F(BatchTest, ReadFailureCancelsTheTransferOnTheDevice) {
    const DWORD flags = CurrentModelRecord.ControlFlags;
    auto lastControl = []() {
        plat::HMODULE sim =
            plat::LoadLibraryA(plat::JoinPath(SCANCTL_BIN_DIR, "../../../platform/simscanner.so").c_str());
        auto get = reinterpret_cast<int (*)(int, uint8_t*)>(plat::GetProcAddress(sim, "SimScannerGetLastControl"));
        uint8_t out[4] = {};
        const bool ok = get != nullptr && get(0, out) == 0;
        plat::FreeLibrary(sim);
        return ok ? std::vector<uint8_t>{out[0], static_cast<uint8_t>(out[1] & 0x0F), out[2]} : std::vector<uint8_t>{};
    };
    for (const bool ramCache : {false, true})
    for (const Mech mech : {Mech::Native, Mech::Memory})
    for (const bool cancels : {false, true}) {
        SCOPED_TRACE(std::string(ramCache ? "RAM cache " : "") + (mech == Mech::Native ? "native" : "memory") +
                     (cancels ? ", the model takes the cancel" : ""));
        CurrentModelRecord.ControlFlags = cancels ? flags | 0x80 : flags & ~0x80u;
        closeRequests = 0;
        ASSERT_EQ(SimControl("reset"), 0);
        SetWindow(2, false);
        WorkingParam.ReadAhead = ramCache ? 2 : 0;
        StartBatch(3);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(SimControl("jamread 1"), 0);
        plat::PushHeadlessMessageBoxAnswer(plat::IDCANCEL);
        const Page page = Transfer(mech);
        EXPECT_NE(page.rc, TWRC_XFERDONE);
        EXPECT_EQ(closeRequests, 1);
        const std::vector<uint8_t> control = lastControl();
        ASSERT_EQ(control.size(), 3u);
        EXPECT_EQ(control[1] == 1 && control[2] == 4, cancels);
        EXPECT_FALSE(PageListExists());
        EXPECT_EQ(Pending(MSG_ENDXFER).Count, 0);
        TW_USERINTERFACE off{};
        Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &off);
    }
    CurrentModelRecord.ControlFlags = flags;
    WorkingParam.ReadAhead = 0;
}

// A page whose image read fails with a fault of the device's reading unit
// ends its sheet's session quietly, by native and by memory transfer, read
// page by page or ahead: the fault is reported once, with the sense the
// device gave, and nothing the session's end meets (here the unit's release
// fails too) opens a further box; the transfer fails (page by page with the
// device's code) and the application is asked to close the source.
TEST_F(BatchTest, ReadFaultEndsTheSheetsSessionWithoutFurtherBoxes) {
    for (const bool ramCache : {false, true})
    for (const Mech mech : {Mech::Native, Mech::Memory}) {
        SCOPED_TRACE(std::string(ramCache ? "RAM cache " : "") + (mech == Mech::Native ? "native" : "memory"));
        closeRequests = 0;
        InternalErrorCode = 0;
        ASSERT_EQ(SimControl("reset"), 0);
        SetWindow(2, false);
        WorkingParam.ReadAhead = ramCache ? 2 : 0;
        StartBatch(3);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(SimControl("readfail 1"), 0);
        ASSERT_EQ(SimControl("releasefail 1"), 0);
        plat::ClearShownMessageBoxes();
        const Page page = Transfer(mech);
        if (ramCache) {
            // Read ahead, the lost page is no page of the batch.
            EXPECT_NE(page.rc, TWRC_XFERDONE);
        } else {
            EXPECT_EQ(page.rc, TWRC_FAILURE);
            EXPECT_EQ(Condition(), TWCC_OPERATIONERROR);
            EXPECT_EQ(InternalErrorCode, 296);
        }
        const std::vector<plat::ShownMessageBox> boxes = plat::ShownMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].text.find("Irregular status is detected in scanner."), std::string::npos) << boxes[0].text;
        EXPECT_NE(boxes[0].text.find("Sense Key=0x4\nASC=0x44"), std::string::npos) << boxes[0].text;
        EXPECT_EQ(closeRequests, 1);
        EXPECT_EQ(Pending(MSG_ENDXFER).Count, 0);
        TW_USERINTERFACE off{};
        Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &off);
    }
    WorkingParam.ReadAhead = 0;
}

// A stop asked for before a native page is read: on a model whose page
// ends on a stop (end-of-page kind 2) the page loop ends the sheet's
// session itself, reading nothing of the page; another model cancels the
// transfer and reads off what the device holds of the page. Either way the
// transfer is cancelled, no sheet stays started and the batch ends.
TEST_F(BatchTest, StopBeforeANativePageEndsTheSheetByTheModelsEndOfPageKind) {
    const WORD kind0 = CurrentModelRecord.EndOfPageKind;
    auto readsBegun = []() {
        plat::HMODULE sim =
            plat::LoadLibraryA(plat::JoinPath(SCANCTL_BIN_DIR, "../../../platform/simscanner.so").c_str());
        auto get = reinterpret_cast<uint32_t (*)()>(plat::GetProcAddress(sim, "SimScannerImageReadsBegun"));
        const uint32_t n = get != nullptr ? get() : 0;
        plat::FreeLibrary(sim);
        return n;
    };
    for (const WORD kind : {WORD{1}, WORD{2}}) {
        SCOPED_TRACE(kind);
        CurrentModelRecord.EndOfPageKind = kind;
        ASSERT_EQ(SimControl("reset"), 0);
        SetWindow(2, false);
        WorkingParam.ReadAhead = 0;
        StartBatch(3);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(Call(DG_CONTROL, kDatReadCancel, MSG_SET, nullptr), TWRC_SUCCESS);
        const uint32_t before = readsBegun();
        const Page page = Transfer(Mech::Native);
        EXPECT_EQ(page.rc, TWRC_CANCEL);
        EXPECT_EQ(readsBegun() == before, kind == 2);
        EXPECT_LT(TransferPhase, 4);
        EXPECT_EQ(Pending(MSG_ENDXFER).Count, 0);
        TW_USERINTERFACE off{};
        Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &off);
    }
    CurrentModelRecord.EndOfPageKind = kind0;
}

}  // namespace

namespace {

using namespace scanctltest;

// MSG_CLOSEDS while the source is still enabled and its read-ahead is
// reading sheets (the application skipped MSG_DISABLEDS): the read side is
// stopped and its pages dropped before the device session ends, and the
// source opens again for a new batch.
TEST_F(BatchTest, CloseWhileReadingAheadStopsTheReadSide) {
    SetWindow(2, false);
    WorkingParam.ReadAhead = 2;
    StartBatch(6);
    ASSERT_FALSE(HasFatalFailure());
    // A slow scanner: the read-ahead is still reading when the source closes.
    ASSERT_EQ(SimControl("readdelay 20"), 0);
    ASSERT_EQ(Transfer(Mech::Memory).rc, TWRC_XFERDONE) << Condition();
    ASSERT_EQ(TW_INT16(Pending(MSG_ENDXFER).Count), -1);
    ASSERT_TRUE(IsReadAheadRunning());
    EXPECT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &ds), TWRC_SUCCESS) << Condition();
    EXPECT_EQ(ReadCache, nullptr);
    EXPECT_FALSE(IsReadAheadRunning());
    EXPECT_FALSE(PageListExists());
    ASSERT_EQ(SimControl("readdelay 0"), 0);
    // Opened again, the source reads a batch as before.
    const auto module = saved_;
    ASSERT_TRUE(OpenSession(79, &BatchTest::Notice));
    saved_ = module;
    SetWindow(2, false);
    WorkingParam.ReadAhead = 2;
    StartBatch(1);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(Transfer(Mech::Memory).rc, TWRC_XFERDONE) << Condition();
    EXPECT_EQ(TW_INT16(Pending(MSG_ENDXFER).Count), 0);
    WorkingParam.ReadAhead = 0;
}

}  // namespace
