// Whole batches driven through scanctl's DS_Entry as twsource drives them,
// with the real support library and the simulated scanner: every sheet of
// the hopper, simplex and duplex, by memory strips and by native DIBs, and
// the batch ends of a jam, a double feed, an empty hopper and a cancel.
#include "vazazu/scanctl/core/ErrorGuideNotices.h"
#include "vazazu/scanctl/tests/BatchSession.h"

#include "vazazu/scanctl/transfer/PageList.h"
#include "vazazu/scanctl/scan/DeviceErrorReport.h"
#include "vazazu/scanctl/params/FeaturePredicates.h"
#include "vazazu/scanctl/params/OutputMode.h"

#include <chrono>
#include <thread>

namespace {

using namespace scanctltest;

struct BatchCase {
    int sheets;
    bool duplex;
    Mech mech;
    WORD composition;
};

std::string CaseName(const BatchCase& c) {
    return std::to_string(c.sheets) + (c.duplex ? " duplex " : " simplex ") +
           (c.mech == Mech::Memory ? "memory" : "native") + " composition " + std::to_string(c.composition);
}

// Every sheet of the hopper is transferred once: each page has the window's
// size, bytes and image information, the sides alternate front and back in
// duplex, MSG_ENDXFER answers -1 until the hopper runs empty and then 0
// (state 5, no close request), and no page is handed over twice.
TEST_F(BatchTest, EveryPageOfTheHopperOnce) {
    const BatchCase cases[] = {
        {1, false, Mech::Memory, 2}, {3, false, Mech::Memory, 5}, {10, false, Mech::Memory, 0},
        {1, true, Mech::Memory, 2},  {3, true, Mech::Memory, 5},  {10, true, Mech::Memory, 2},
        {1, false, Mech::Native, 5}, {3, false, Mech::Native, 2}, {10, false, Mech::Native, 2},
        {1, true, Mech::Native, 2},  {3, true, Mech::Native, 5},  {10, true, Mech::Native, 0},
    };
    for (const BatchCase& c : cases) {
        SCOPED_TRACE(CaseName(c));
        SetWindow(c.composition, c.duplex);
        closeRequests = 0;
        StartBatch(c.sheets);
        ASSERT_FALSE(HasFatalFailure());
        const int images = c.sheets * (c.duplex ? 2 : 1);
        std::set<std::vector<BYTE>> seen;
        for (int i = 0; i < images; ++i) {
            SCOPED_TRACE("image " + std::to_string(i));
            const Page page = Transfer(c.mech);
            ASSERT_EQ(page.rc, TWRC_XFERDONE) << Condition();
            ExpectPageOfWindow(page);
            EXPECT_EQ(page.side, c.duplex && i % 2 == 1 ? 2u : 1u);
            EXPECT_TRUE(seen.insert(page.rows).second) << "a page handed over twice";
            TW_UINT16 rc = 0;
            const TW_PENDINGXFERS p = Pending(MSG_ENDXFER, &rc);
            EXPECT_EQ(rc, TWRC_SUCCESS);
            const TW_INT16 count = p.Count;
            ASSERT_EQ(count, i + 1 < images ? -1 : 0) << Condition();
            EXPECT_EQ(DsState, i + 1 < images ? 6 : 5);
            if (i + 1 < images) {
                EXPECT_EQ(TW_INT16(Pending(MSG_GET).Count), -1);  // answered without a new sheet
            }
        }
        EXPECT_EQ(closeRequests, 0);
        EXPECT_EQ(Pending(MSG_GET).Count, 0);
        TW_USERINTERFACE off{};
        ASSERT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &off), TWRC_SUCCESS);
    }
}


// Sheets split in two halves, simplex and duplex, by memory strips and by
// DIBs: every side of every sheet is read once and handed over as two
// images of half its length (front halves, then back halves), MSG_ENDXFER
// answers -1 until the last half, and no image is handed over twice.
TEST_F(BatchTest, SplitSheetsGoOutInHalves) {
    const ScannerTableEntry savedModel = CurrentModelRecord;
    for (const Mech mech : {Mech::Memory, Mech::Native}) {
        for (const bool duplex : {false, true}) {
            SCOPED_TRACE(std::string(mech == Mech::Memory ? "memory" : "native") + (duplex ? " duplex" : " simplex"));
            SetWindow(2, duplex);
            CurrentModelRecord.CapabilityWord3 |= 0x1000;
            WorkingParam.DivideMode = 1;
            closeRequests = 0;
            StartBatch(2);
            ASSERT_FALSE(HasFatalFailure());
            // The image information describes a half; the device reads the whole side.
            EXPECT_EQ(window.ImageLength, 90 / 2);
            for (BYTE* record : {ScanStart().FrontWindow, ScanStart().BackWindow}) {
                DWORD length = 0;
                std::memcpy(&length, record + 8 + 18, 4);
                length *= 2;
                std::memcpy(record + 8 + 18, &length, 4);
            }
            const int images = 2 * (duplex ? 2 : 1) * 2;
            std::set<std::vector<BYTE>> seen;
            for (int i = 0; i < images; ++i) {
                SCOPED_TRACE("image " + std::to_string(i));
                const Page page = Transfer(mech);
                ASSERT_EQ(page.rc, TWRC_XFERDONE) << Condition();
                ExpectPageOfWindow(page);
                EXPECT_EQ(page.side, duplex && i % 4 >= 2 ? 2u : 1u);
                EXPECT_TRUE(seen.insert(page.rows).second) << "an image handed over twice";
                const TW_INT16 count = Pending(MSG_ENDXFER).Count;
                ASSERT_EQ(count, i + 1 < images ? -1 : 0) << Condition();
            }
            EXPECT_EQ(closeRequests, 0);
            EXPECT_EQ(SplitHalfPending, 0);
            TW_USERINTERFACE off{};
            ASSERT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &off), TWRC_SUCCESS);
            WorkingParam.DivideMode = 0;
            CurrentModelRecord = savedModel;
        }
    }
}

// A side of an odd number of lines splits into a first half of lines / 2
// and a second half of the rest; between the two transfers the image
// information already describes the half to come.
TEST_F(BatchTest, OddSplitDescribesTheHalfToCome) {
    const ScannerTableEntry savedModel = CurrentModelRecord;
    for (const Mech mech : {Mech::Memory, Mech::Native}) {
        SCOPED_TRACE(mech == Mech::Memory ? "memory" : "native");
        SetWindow(2, false);
        CurrentModelRecord.CapabilityWord3 |= 0x1000;
        WorkingParam.DivideMode = 1;
        StartBatch(1);
        ASSERT_FALSE(HasFatalFailure());
        // The device reads 91 lines.
        for (BYTE* record : {ScanStart().FrontWindow, ScanStart().BackWindow}) {
            const DWORD length = 91 * 1200 / 100;
            std::memcpy(record + 8 + 18, &length, 4);
        }
        const Page first = Transfer(mech);
        ASSERT_EQ(first.rc, TWRC_XFERDONE) << Condition();
        EXPECT_EQ(TW_INT32(first.info.ImageLength), 45);
        EXPECT_EQ(first.rows.size(), size_t(45) * first.rowBytes);
        ASSERT_EQ(TW_INT16(Pending(MSG_ENDXFER).Count), -1);
        TW_IMAGEINFO next{};
        ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &next), TWRC_SUCCESS);
        EXPECT_EQ(TW_INT32(next.ImageLength), 46);
        EXPECT_EQ(TW_INT32(next.ImageWidth), TW_INT32(first.info.ImageWidth));
        const Page second = Transfer(mech);
        ASSERT_EQ(second.rc, TWRC_XFERDONE) << Condition();
        EXPECT_EQ(TW_INT32(second.info.ImageLength), 46);
        EXPECT_EQ(second.rows.size(), size_t(46) * second.rowBytes);
        EXPECT_EQ(Pending(MSG_ENDXFER).Count, 0);
        TW_USERINTERFACE off{};
        Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &off);
        WorkingParam.DivideMode = 0;
        CurrentModelRecord = savedModel;
    }
}

// A jam or a double feed as the second sheet starts: the first page stays
// as it was handed over, the second transfer is cancelled with a close
// request, the device event is queued and announced once, and MSG_ENDXFER
// ends the batch with Count 0. The jam box has only OK, so the jam is an
// operation error; the double-feed box is answered Cancel, which the memory
// transfer takes as a stop (condition 0) and the native transfer as an
// operation error.
TEST_F(BatchTest, JamAndDoubleFeedMidBatch) {
    struct Case {
        const char* command;
        TW_UINT32 event;
        TW_UINT16 memoryCondition, nativeCondition;
    } const cases[] = {{"jam", 13, TWCC_OPERATIONERROR, TWCC_OPERATIONERROR},
                       {"doublefeed", 12, TWCC_SUCCESS, TWCC_OPERATIONERROR}};
    for (const Mech mech : {Mech::Memory, Mech::Native}) {
        // The first sheet of a clean batch, to compare the first page with.
        StartBatch(1);
        ASSERT_FALSE(HasFatalFailure());
        const Page clean = Transfer(mech);
        ASSERT_EQ(clean.rc, TWRC_XFERDONE);
        Pending(MSG_ENDXFER);
        TW_USERINTERFACE off{};
        Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &off);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.command) + (mech == Mech::Memory ? " memory" : " native"));
            CapabilityValues().DeviceEvent = CapabilityValues().PaperJamEvent = 1;  // CAP_DEVICEEVENT {12, 13}
            closeRequests = eventNotices = 0;
            StartBatch(3);
            ASSERT_FALSE(HasFatalFailure());
            const Page first = Transfer(mech);
            ASSERT_EQ(first.rc, TWRC_XFERDONE) << Condition();
            EXPECT_EQ(TW_INT16(Pending(MSG_ENDXFER).Count), -1);
            ASSERT_EQ(SimControl(c.command), 0);

            const Page second = Transfer(mech);
            EXPECT_EQ(second.rc, TWRC_CANCEL);
            EXPECT_EQ(Condition(), mech == Mech::Memory ? c.memoryCondition : c.nativeCondition);
            EXPECT_EQ(closeRequests, 1);
            EXPECT_EQ(eventNotices, 1);
            TW_DEVICEEVENT event{};
            ASSERT_EQ(Call(DG_CONTROL, DAT_DEVICEEVENT, MSG_GET, &event), TWRC_SUCCESS);
            EXPECT_EQ(event.Event, c.event);
            EXPECT_EQ(Call(DG_CONTROL, DAT_DEVICEEVENT, MSG_GET, &event), TWRC_FAILURE);  // one event only

            TW_UINT16 rc = 0;
            EXPECT_EQ(Pending(MSG_ENDXFER, &rc).Count, 0);
            EXPECT_EQ(rc, TWRC_SUCCESS);
            EXPECT_EQ(DsState, 5);
            EXPECT_EQ(first.rows, clean.rows);
            ExpectPageOfWindow(first);
            Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &off);
        }
    }
}

// The hopper runs empty before the transfer count is reached: the batch
// ends quietly at MSG_ENDXFER (Count 0, state 5, no close request), with
// every page already handed over intact.
TEST_F(BatchTest, EmptyHopperMidBatch) {
    for (const Mech mech : {Mech::Memory, Mech::Native}) {
        SCOPED_TRACE(mech == Mech::Memory ? "memory" : "native");
        closeRequests = 0;
        StartBatch(3, 5);
        ASSERT_FALSE(HasFatalFailure());
        for (int i = 0; i < 2; ++i) {
            const Page page = Transfer(mech);
            ASSERT_EQ(page.rc, TWRC_XFERDONE);
            ExpectPageOfWindow(page);
            EXPECT_EQ(TW_INT16(Pending(MSG_ENDXFER).Count), -1);
        }
        const Page last = Transfer(mech);
        ASSERT_EQ(last.rc, TWRC_XFERDONE);
        ASSERT_EQ(SimControl("empty"), 0);  // nothing behind the third sheet
        TW_UINT16 rc = 0;
        EXPECT_EQ(Pending(MSG_ENDXFER, &rc).Count, 0);
        EXPECT_EQ(rc, TWRC_SUCCESS);
        EXPECT_EQ(DsState, 5);
        EXPECT_EQ(closeRequests, 0);
        TW_USERINTERFACE off{};
        Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &off);
    }
}

// The application stops in the middle of the front of a duplex sheet, by
// the read-cancel DAT (the next strip is cancelled) or by ending the page
// early with MSG_ENDXFER: the batch ends with Count 0 in state 5, the device
// is stopped, and the next batch begins with the front of the next sheet;
// neither the rest of the stopped page nor its back is handed over.
TEST_F(BatchTest, StopInTheMiddleOfAPage) {
    for (const bool byCancel : {true, false}) {
        SCOPED_TRACE(byCancel ? "read cancel" : "early MSG_ENDXFER");
        SetWindow(2, true);
        closeRequests = 0;
        StartBatch(3);
        ASSERT_FALSE(HasFatalFailure());
        const Page part = MemoryPage(7 * PaddedRowBytes(window.ImageWidth, window.BitsPerPixel), 2);
        ASSERT_EQ(part.rc, TWRC_SUCCESS) << Condition();
        EXPECT_EQ(part.rows.size(), 14u * PaddedRowBytes(window.ImageWidth, window.BitsPerPixel));
        if (byCancel) {
            ASSERT_EQ(Call(DG_CONTROL, kDatReadCancel, MSG_SET, nullptr), TWRC_SUCCESS);
            const Page rest = MemoryPage(7 * PaddedRowBytes(window.ImageWidth, window.BitsPerPixel));
            EXPECT_EQ(rest.rc, TWRC_CANCEL);
            EXPECT_EQ(Condition(), TWCC_SUCCESS);
        }
        TW_UINT16 rc = 0;
        EXPECT_EQ(Pending(MSG_ENDXFER, &rc).Count, 0);
        EXPECT_EQ(rc, TWRC_SUCCESS);
        EXPECT_EQ(DsState, 5);
        EXPECT_LT(TransferPhase, 4);  // no sheet left started on the device
        if (!byCancel) {
            // A page cut short ends the batch: the application is asked to
            // close the source, and MSG_GET asks the device for nothing more.
            EXPECT_EQ(closeRequests, 1);
            EXPECT_EQ(PendingState, 0);
            TakeSheetStartCount();
            EXPECT_EQ(Pending(MSG_GET).Count, 0);
            EXPECT_EQ(TakeSheetStartCount(), 0);
        }
        TW_USERINTERFACE off{};
        ASSERT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &off), TWRC_SUCCESS);

        // The next batch: the second sheet, front then back, then the third.
        StartBatch(0);
        ASSERT_FALSE(HasFatalFailure());
        std::set<std::vector<BYTE>> seen;
        for (int i = 0; i < 4; ++i) {
            const Page page = Transfer(Mech::Memory);
            ASSERT_EQ(page.rc, TWRC_XFERDONE) << Condition();
            EXPECT_EQ(page.side, i % 2 == 0 ? 1u : 2u);
            EXPECT_TRUE(seen.insert(page.rows).second);
            EXPECT_NE(std::vector<BYTE>(page.rows.begin(), page.rows.begin() + part.rows.size()), part.rows);
            EXPECT_EQ(TW_INT16(Pending(MSG_ENDXFER).Count), i < 3 ? -1 : 0);
        }
        Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &off);
    }
}

// MSG_RESET between the pages of a batch ends it: Count 0, state 5, the
// started sheet (or the back of a duplex sheet) ended on the device; a
// transfer is then out of sequence, and the next batch starts cleanly with
// the front of a new sheet.
TEST_F(BatchTest, ResetBetweenPages) {
    for (const bool duplex : {false, true}) {
        SCOPED_TRACE(duplex ? "duplex" : "simplex");
        SetWindow(2, duplex);
        StartBatch(3);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(Transfer(Mech::Native).rc, TWRC_XFERDONE);
        EXPECT_EQ(TW_INT16(Pending(MSG_ENDXFER).Count), -1);
        TW_UINT16 rc = 0;
        EXPECT_EQ(Pending(MSG_RESET, &rc).Count, 0);
        EXPECT_EQ(rc, TWRC_SUCCESS);
        EXPECT_EQ(DsState, 5);
        EXPECT_LT(TransferPhase, 4);
        EXPECT_EQ(Transfer(Mech::Native).rc, TWRC_FAILURE);
        EXPECT_EQ(Condition(), TWCC_SEQERROR);
        TW_USERINTERFACE off{};
        Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &off);
        StartBatch(0);
        ASSERT_FALSE(HasFatalFailure());
        const Page next = Transfer(Mech::Native);
        EXPECT_EQ(next.rc, TWRC_XFERDONE) << Condition();
        EXPECT_EQ(next.side, 1u);
        Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &off);
    }
}

// The application disables the source right after the front of a duplex
// sheet, without ending the page: the device's session of that sheet is
// ended, and the next batch begins with the front of the next sheet.
TEST_F(BatchTest, DisableAfterTheFrontOfADuplexSheet) {
    for (const Mech mech : {Mech::Memory, Mech::Native}) {
        SCOPED_TRACE(mech == Mech::Memory ? "memory" : "native");
        SetWindow(2, true);
        StartBatch(3);
        ASSERT_FALSE(HasFatalFailure());
        const Page front = Transfer(mech);
        ASSERT_EQ(front.rc, TWRC_XFERDONE) << Condition();
        TW_USERINTERFACE off{};
        ASSERT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &off), TWRC_SUCCESS);
        EXPECT_LT(TransferPhase, 4);

        StartBatch(0);
        ASSERT_FALSE(HasFatalFailure());
        const Page next = Transfer(mech);
        ASSERT_EQ(next.rc, TWRC_XFERDONE) << Condition();
        EXPECT_EQ(next.side, 1u);
        EXPECT_NE(next.rows, front.rows);
        Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &off);
    }
}

// DAT_SETUPMEMXFER answers ordered sizes whose minimum holds a row of the
// page; pages arrive whole in strips of the minimum size and in strips of
// one row, and a buffer one byte short of a row is refused without starting
// the page.
TEST_F(BatchTest, SetupMemXferSizesAndTheSmallestStrips) {
    for (const WORD composition : {WORD(0), WORD(2), WORD(5)}) {
        SCOPED_TRACE(composition);
        SetWindow(composition, false);
        StartBatch(2);
        ASSERT_FALSE(HasFatalFailure());
        TW_SETUPMEMXFER sizes{};
        ASSERT_EQ(Call(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &sizes), TWRC_SUCCESS) << Condition();
        const TW_UINT32 minimum = sizes.MinBufSize, preferred = sizes.Preferred, maximum = sizes.MaxBufSize;
        EXPECT_GT(minimum, 0u);
        EXPECT_LE(minimum, preferred);
        EXPECT_LE(preferred, maximum);
        const DWORD row = PaddedRowBytes(window.ImageWidth, window.BitsPerPixel);
        ASSERT_GE(minimum, row);

        std::vector<BYTE> buffer(row);
        TW_IMAGEMEMXFER x{};
        x.Memory = TW_MEMORY{TWMF_APPOWNS | TWMF_POINTER, row - 1, buffer.data()};
        EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &x), TWRC_FAILURE);
        EXPECT_EQ(Condition(), TWCC_BADVALUE);
        EXPECT_LT(TransferPhase, 4);  // no sheet was started

        // A page in strips of the minimum size (each strip within its buffer).
        const Page first = MemoryPage(minimum);
        EXPECT_EQ(first.rc, TWRC_XFERDONE) << Condition();
        ExpectPageOfWindow(first);
        EXPECT_EQ(TW_INT16(Pending(MSG_ENDXFER).Count), -1);

        // A page of one-row strips.
        const Page rows = MemoryPage(row);
        EXPECT_EQ(rows.rc, TWRC_XFERDONE);
        ExpectPageOfWindow(rows);
        EXPECT_EQ(Pending(MSG_ENDXFER).Count, 0);
        TW_USERINTERFACE off{};
        Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &off);
    }
}

// Width and height of a JPEG stream as the codec reads it; false when it
// does not decode whole.
bool DecodeJpeg(std::vector<BYTE>& jpeg, int channels, int* width, int* height) {
    plat::JPEG_CORE_PROPERTIES p;
    plat::ijlInit(&p);
    p.JPGBytes = jpeg.data();
    p.JPGSizeBytes = static_cast<uint32_t>(jpeg.size());
    if (plat::ijlRead(&p, plat::IJL_JBUFF_READPARAMS) != plat::IJL_OK) return false;
    *width = p.JPGWidth;
    *height = p.JPGHeight;
    std::vector<BYTE> pixels(size_t(p.JPGWidth) * p.JPGHeight * channels);
    p.DIBBytes = pixels.data();
    p.DIBWidth = p.JPGWidth;
    p.DIBHeight = p.JPGHeight;
    p.DIBChannels = channels;
    p.DIBColor = channels == 3 ? plat::IJL_RGB : plat::IJL_G;
    const bool ok = plat::ijlRead(&p, plat::IJL_JBUFF_READWHOLEIMAGE) == plat::IJL_OK;
    plat::ijlFree(&p);
    return ok;
}

// JPEG pages leave by memory strips as their byte stream: every strip has
// BytesPerRow 0 and 0xFFFFFFFF for Columns, Rows, XOffset and YOffset, the
// image information says TWCP_JPEG, and the strips joined decode to the
// window's size; a duplex sheet gives a front and a back stream.
TEST_F(BatchTest, JpegPagesByMemoryStrips) {
    for (const bool duplex : {false, true}) {
        for (const WORD composition : {WORD(2), WORD(5)}) {
            SCOPED_TRACE(std::string(duplex ? "duplex " : "simplex ") + std::to_string(composition));
            SetWindow(composition, duplex);
            ASSERT_EQ(SetOneValue(ICAP_XFERMECH, TWTY_UINT16, TWSX_MEMORY), TWRC_SUCCESS) << Condition();
            ASSERT_EQ(SetOneValue(ICAP_COMPRESSION, TWTY_UINT16, TWCP_JPEG), TWRC_SUCCESS) << Condition();
            StartBatch(2);
            ASSERT_FALSE(HasFatalFailure());
            const int images = duplex ? 4 : 2;
            std::set<std::vector<BYTE>> seen;
            for (int i = 0; i < images; ++i) {
                SCOPED_TRACE(i);
                std::vector<BYTE> stream, buffer(1000);
                TW_UINT16 rc = TWRC_SUCCESS;
                while (rc == TWRC_SUCCESS) {
                    TW_IMAGEMEMXFER x{};
                    x.Memory = TW_MEMORY{TWMF_APPOWNS | TWMF_POINTER, 1000, buffer.data()};
                    rc = Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &x);
                    if (rc != TWRC_SUCCESS && rc != TWRC_XFERDONE) break;
                    const TW_UINT32 values[] = {x.BytesPerRow, x.Columns, x.Rows, x.XOffset, x.YOffset};
                    const TW_UINT32 want[] = {0, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
                    EXPECT_TRUE(std::equal(values, values + 5, want));
                    const TW_UINT16 compression = x.Compression;
                    EXPECT_EQ(compression, TWCP_JPEG);
                    const TW_UINT32 written = x.BytesWritten;
                    ASSERT_LE(written, 1000u);
                    stream.insert(stream.end(), buffer.begin(), buffer.begin() + written);
                }
                ASSERT_EQ(rc, TWRC_XFERDONE) << Condition();
                TW_IMAGEINFO info{};
                ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
                EXPECT_EQ(ShapeOf(info).compression, TWCP_JPEG);
                int width = 0, height = 0;
                EXPECT_TRUE(DecodeJpeg(stream, composition == 5 ? 3 : 1, &width, &height));
                EXPECT_EQ(width, window.ImageWidth);
                EXPECT_EQ(height, window.ImageLength);
                EXPECT_TRUE(seen.insert(stream).second);
                EXPECT_EQ(TW_INT16(Pending(MSG_ENDXFER).Count), i + 1 < images ? -1 : 0);
            }
            TW_USERINTERFACE off{};
            Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &off);
        }
    }
}

// A page read as JPEG is described at the size the device states: before
// the batch's first sheet, the device's answer for the sheet prepared for
// it; later, the page's own size. Turned a quarter, width and length
// exchange, and the width is rounded up to whole groups of 4 pixels.
TEST_F(BatchTest, JpegImageInfoTakesTheDeviceSize) {
    auto up4 = [](DWORD v) { return TW_INT32((v + 3) / 4 * 4); };
    for (const double angle : {0.0, 90.0}) {
        SCOPED_TRACE(angle);
        const bool turned = angle != 0;
        SetWindow(2, false);
        WorkingParam.RegionWidth = 161 * 120;  // 161 pixels at 100 dpi
        WorkingParam.RotationAngle = angle;
        ASSERT_EQ(SetOneValue(ICAP_COMPRESSION, TWTY_UINT16, TWCP_JPEG), TWRC_SUCCESS) << Condition();
        ASSERT_EQ(SimControl("pages generated 1"), 0);
        TW_USERINTERFACE ui{0, 0, nullptr};
        ASSERT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS) << Condition();
        ASSERT_EQ(ScanStartCount.load(), 0u);
        TW_IMAGEINFO info{};
        ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS) << Condition();
        EXPECT_GT(ScanStartCount.load(), 0u);  // the sheet was prepared for the answer
        DWORD deviceWidth = 0, deviceLength = 0;
        supportlib::SC_GetReadInfo(DeviceHandle, &deviceWidth, &deviceLength);
        TW_INT32 width = info.ImageWidth, length = info.ImageLength;
        EXPECT_EQ(width, up4(turned ? deviceLength : deviceWidth));
        EXPECT_EQ(length, TW_INT32(turned ? deviceWidth : deviceLength));
        EXPECT_LT(TransferPhase, 4);  // the phase is as it was
        // Once a sheet was started, the page's size.
        ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS) << Condition();
        width = info.ImageWidth;
        length = info.ImageLength;
        EXPECT_EQ(width, turned ? 92 : 164);
        EXPECT_EQ(length, turned ? 161 : 90);
        TW_USERINTERFACE off{};
        Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &off);
        WorkingParam.RotationAngle = 0;
    }
}

// A JPEG page read whole with size-detection kind 1 is finished as the
// device read it: the reader keeps the page's read and transfer
// compressions, so the finishing step writes the lines read into the
// stream's frame header, and the stream decodes at the page's size.
TEST_F(BatchTest, JpegPageWithSizeDetectionIsFinished) {
    const ScannerTableEntry savedModel = CurrentModelRecord;
    CurrentModelRecord.AutoDetectMask |= 0x2;
    SetWindow(2, false);
    WorkingParam.BorderDetection = 1;
    ASSERT_EQ(GetAutoSizeSkewKind(WorkingParam), 1);
    ASSERT_EQ(SetOneValue(ICAP_XFERMECH, TWTY_UINT16, TWSX_MEMORY), TWRC_SUCCESS) << Condition();
    ASSERT_EQ(SetOneValue(ICAP_COMPRESSION, TWTY_UINT16, TWCP_JPEG), TWRC_SUCCESS) << Condition();
    StartBatch(1);
    ASSERT_FALSE(HasFatalFailure());
    std::vector<BYTE> stream, buffer(4096);
    TW_UINT16 rc = TWRC_SUCCESS;
    while (rc == TWRC_SUCCESS) {
        TW_IMAGEMEMXFER x{};
        x.Memory = TW_MEMORY{TWMF_APPOWNS | TWMF_POINTER, 4096, buffer.data()};
        rc = Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &x);
        const TW_UINT32 written = x.BytesWritten;
        if (rc == TWRC_SUCCESS || rc == TWRC_XFERDONE) stream.insert(stream.end(), buffer.begin(), buffer.begin() + written);
    }
    ASSERT_EQ(rc, TWRC_XFERDONE) << Condition();
    const CImageReader* reader = ImageReader();
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->ReadCompression, TWCP_JPEG);
    EXPECT_EQ(reader->XferCompression, TWCP_JPEG);
    EXPECT_EQ(reader->ImageBytes, stream.size());
    int width = 0, height = 0;
    EXPECT_TRUE(DecodeJpeg(stream, 1, &width, &height));
    EXPECT_EQ(height, reader->DetectedLength);
    EXPECT_EQ(Pending(MSG_ENDXFER).Count, 0);
    WorkingParam.BorderDetection = 0;
    CurrentModelRecord = savedModel;
}

// The image information gives its resolutions in the caller's unit: per
// inch, per centimetre, and 1 for pixels.
TEST_F(BatchTest, ImageInfoResolutionFollowsTheUnit) {
    struct Case {
        TW_UINT16 unit;
        double x, y;
    };
    const Case cases[] = {{TWUN_INCHES, 300, 600}, {TWUN_CENTIMETERS, 300 / 2.54, 600 / 2.54}, {TWUN_PIXELS, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        SetWindow(2, false);
        ASSERT_EQ(SetOneValue(ICAP_UNITS, TWTY_UINT16, c.unit), TWRC_SUCCESS) << Condition();
        WorkingParam.XResolution = 300;
        WorkingParam.YResolution = 600;
        ASSERT_EQ(SimControl("pages generated 1"), 0);
        TW_USERINTERFACE ui{0, 0, nullptr};
        ASSERT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS) << Condition();
        TW_IMAGEINFO info{};
        ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS) << Condition();
        const TW_FIX32 x = info.XResolution, y = info.YResolution;
        EXPECT_NEAR(x.Whole + x.Frac / 65536.0, c.x, 0.001);
        EXPECT_NEAR(y.Whole + y.Frac / 65536.0, c.y, 0.001);
        TW_USERINTERFACE off{};
        Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &off);
    }
    ASSERT_EQ(SetOneValue(ICAP_UNITS, TWTY_UINT16, TWUN_INCHES), TWRC_SUCCESS);
}

// DAT_IMAGEINFO of a size the device detects: with an undefined image size
// and a detection kind that finds the page (2 here), -1 until the page is
// read; in carrier-sheet mode 1 the joined image of the paper size, across
// and down, exchanged by a quarter turn.
TEST_F(BatchTest, ImageInfoOfDetectedAndJoinedSizes) {
    const ScannerTableEntry savedModel = CurrentModelRecord;
    SetWindow(2, false);
    ASSERT_EQ(SimControl("pages generated 3"), 0);
    auto infoOnce = [&](TW_IMAGEINFO* info) {
        TW_USERINTERFACE ui{0, 0, nullptr};
        EXPECT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS) << Condition();
        EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, info), TWRC_SUCCESS) << Condition();
        TW_USERINTERFACE off{};
        Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &off);
    };
    TW_IMAGEINFO window{};
    infoOnce(&window);
    ASSERT_GT(window.ImageWidth, 0);

    WorkingParam.BorderDetection = 5;  // detection kind 2 on the feeder
    TW_IMAGEINFO info{};
    infoOnce(&info);
    EXPECT_EQ(info.ImageWidth, window.ImageWidth);  // the size is defined: the window's
    CapabilityValues().UndefinedSize = 1;
    infoOnce(&info);
    EXPECT_EQ(info.ImageWidth, -1);
    EXPECT_EQ(info.ImageLength, -1);
    WorkingParam.BorderDetection = 0;  // kind 0: the window again
    infoOnce(&info);
    EXPECT_EQ(info.ImageWidth, window.ImageWidth);
    CapabilityValues().UndefinedSize = 0;

    CurrentModelRecord.CapabilityWord3 |= 0x8000;
    WorkingParam.CombineMode = 1;
    WorkingParam.PaperSize = 4;
    if (IsCarrierSheetMode1(WorkingParam)) {
        double widthMm = 0, lengthMm = 0;
        GetPaperAreaInUnits(4, &widthMm, &lengthMm);
        DWORD lines = 0, pixels = 0;
        ComputeLineBytes(widthMm, &lines, &pixels, lengthMm, 100, 100);
        infoOnce(&info);
        EXPECT_EQ(info.ImageWidth, static_cast<TW_INT32>(pixels));
        EXPECT_EQ(info.ImageLength, static_cast<TW_INT32>(lines));
        WorkingParam.RotationAngle = 90;
        infoOnce(&info);
        EXPECT_EQ(info.ImageWidth, static_cast<TW_INT32>(lines));
        EXPECT_EQ(info.ImageLength, static_cast<TW_INT32>(pixels));
        WorkingParam.RotationAngle = 0;
    } else {
        ADD_FAILURE() << "the model has no duplex feeder for carrier-sheet mode 1";
    }
    WorkingParam.CombineMode = 0;
    CurrentModelRecord = savedModel;
}

// The detected size a memory transfer takes at its page start is what
// DAT_IMAGEINFO answers for an undefined image size until the page ends:
// -1 before the batch's first page and from each MSG_ENDXFER on, also with
// the RAM cache, whose next page is already read by then.
TEST_F(BatchTest, DetectedSizeIsThatOfThePageUntilItsEnd) {
    for (const bool ramCache : {false, true}) {
        SCOPED_TRACE(ramCache ? "RAM cache" : "direct");
        SetWindow(2, false);
        WorkingParam.ReadAhead = ramCache ? 2 : 0;
        WorkingParam.BorderDetection = 5;  // detection kind 2 on the feeder
        StartBatch(3);
        ASSERT_FALSE(HasFatalFailure());
        CapabilityValues().UndefinedSize = 1;
        auto described = [&] {
            TW_IMAGEINFO info{};
            EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
            return std::make_pair(TW_INT32(info.ImageWidth), TW_INT32(info.ImageLength));
        };
        const auto unknown = std::make_pair(TW_INT32(-1), TW_INT32(-1));
        EXPECT_EQ(described(), unknown);
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(i);
            const Page page = Transfer(Mech::Memory);
            ASSERT_EQ(page.rc, TWRC_XFERDONE) << Condition();
            // The answer after the page is the size of the rows handed over.
            const TW_INT32 width = page.info.ImageWidth, length = page.info.ImageLength;
            ASSERT_GT(width, 0);
            EXPECT_EQ(page.rowBytes, PaddedRowBytes(width, window.BitsPerPixel));
            EXPECT_EQ(page.rows.size(), size_t(length) * page.rowBytes);
            EXPECT_EQ(TW_INT16(Pending(MSG_ENDXFER).Count), -1);
            EXPECT_EQ(described(), unknown);
        }
        // The disable stops the read-ahead of the batch's own settings.
        TW_USERINTERFACE off{};
        Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &off);
        CapabilityValues().UndefinedSize = 0;
        WorkingParam.BorderDetection = 0;
        WorkingParam.ReadAhead = 0;
    }
}

// The counts a job separator under TWJC_JSIS leaves at the end of a page,
// row by row of the rules: the images of the separator's sheet still to
// come, or the end of the batch when the separator stops the job.
TEST(BatchJobControl, SeparatorCountsPerSheet) {
    struct Case {
        const char* name;
        JobControlSheet sheet;  // multi, duplex, side, secondary, first done, split, split half, stops job
        int16_t count, remaining;
        bool ends;
    } const cases[] = {
        {"multi duplex side+secondary", {true, true, true, true, false, false, false, false}, 4, 4, false},
        {"multi duplex side", {true, true, true, false, false, false, false, false}, 3, 3, false},
        {"multi duplex secondary", {true, true, false, true, false, false, false, false}, 2, 1, false},
        {"multi duplex", {true, true, false, false, false, false, false, false}, 1, 1, false},
        {"multi simplex secondary", {true, false, false, true, false, false, false, false}, 2, 2, false},
        {"multi simplex", {true, false, false, false, false, false, false, false}, 1, 1, false},
        {"duplex side after first page", {false, true, true, false, true, false, false, true}, 2, 2, false},
        {"duplex back, job goes on", {false, true, false, false, true, false, false, false}, 1, 1, false},
        {"duplex back, split half", {false, true, false, false, true, true, true, true}, 1, 1, false},
        {"duplex back, job stops", {false, true, false, false, true, false, false, true}, 0, 0, true},
        {"duplex side, split, stops", {false, true, true, false, false, true, true, true}, 3, 3, false},
        {"duplex side, split, stops, no half", {false, true, true, false, false, true, false, true}, 2, 2, false},
        {"duplex side before first page", {false, true, true, false, false, false, false, false}, -1, -1, false},
        {"simplex split, stops", {false, false, false, false, false, true, false, true}, 1, 1, false},
        {"simplex, stops", {false, false, false, false, false, false, false, true}, 0, 0, true},
        {"simplex split, goes on", {false, false, false, false, false, true, false, false}, 2, 2, false},
        {"simplex split half, goes on", {false, false, false, false, false, true, true, false}, 1, 1, false},
        {"simplex, goes on", {false, false, false, false, false, false, false, false}, 1, 1, false},
    };
    for (const Case& c : cases) {
        const JobControlCounts got = DirectJobControl(c.sheet);
        EXPECT_EQ(got.count, c.count) << c.name;
        EXPECT_EQ(got.remaining, c.remaining) << c.name;
        EXPECT_EQ(got.endsBatch, c.ends) << c.name;
    }
}

// The job control of CAP_JOBCONTROL at MSG_ENDXFER when the sheet it starts
// is a job-separation sheet (the second of three, as the simulated scanner's
// load reports it): TWJC_JSIC reads the separator as a page and goes on,
// TWJC_JSIS reads it as the job's last page and feeds no sheet after it
// (the next batch reads that one), TWJC_JSXC takes it out unread and goes on
// with the next sheet, forgetting the separator, and TWJC_JSXS takes it out
// and ends the batch (the next batch reads the sheet after it). The same
// rules hold for a continuous manual feed.
TEST_F(BatchTest, SeparatorSheetUnderJobControl) {
    struct Case {
        TW_UINT16 jobControl;
        TW_INT16 count;  // of the MSG_ENDXFER that meets the separator
        int pages;       // pages of the batch
        DWORD flagAfter; // SeparatorDetected after that MSG_ENDXFER
        int nextBatch;   // pages a second batch finds in the hopper
        BYTE continuous;
    } const cases[] = {{TWJC_JSIC, -1, 3, 1, 0, 0}, {TWJC_JSIS, 1, 2, 1, 1, 0}, {TWJC_JSXC, -1, 2, 0, 0, 0},
                       {TWJC_JSXS, 0, 1, 1, 1, 0},
                       {TWJC_JSIC, -1, 3, 1, 0, 1}, {TWJC_JSIS, 1, 2, 1, 1, 1}, {TWJC_JSXC, -1, 2, 0, 0, 1},
                       {TWJC_JSXS, 0, 1, 1, 1, 1}};
    for (const Case& c : cases) {
        const BYTE continuous = c.continuous;
        SCOPED_TRACE(std::to_string(c.jobControl) + (continuous ? " continuous feed" : ""));
        WorkingParam.JobSeparation = c.jobControl;
        WorkingParam.ContinuousManualFeed = continuous;
        closeRequests = 0;
        ASSERT_EQ(SimControl("pages generated 3"), 0);
        ASSERT_EQ(SimControl("separatorat 2"), 0);
        StartBatch(0);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(SeparatorDetected, 0u);
        for (int i = 0; i < c.pages; ++i) {
            ASSERT_EQ(Transfer(Mech::Memory).rc, TWRC_XFERDONE) << Condition();
            const TW_PENDINGXFERS p = Pending(MSG_ENDXFER);
            const TW_INT16 count = TW_INT16(p.Count);
            if (i == 0) {
                EXPECT_EQ(count, c.count);
                EXPECT_EQ(p.EOJ, 1u);
                EXPECT_EQ(SeparatorDetected, c.flagAfter);
            } else {
                EXPECT_EQ(count, i + 1 < c.pages ? -1 : 0);
                // A sheet after the separator comes with none.
                if (count != 0) { EXPECT_EQ(p.EOJ, 0u); }
            }
        }
        EXPECT_EQ(DsState, 5);
        EXPECT_LT(TransferPhase, 4);  // no sheet left started on the device
        EXPECT_EQ(closeRequests, 0);
        TW_USERINTERFACE off{};
        Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &off);
        if (c.nextBatch != 0) {
            // The next job begins with the sheet after the separator.
            StartBatch(0);
            ASSERT_FALSE(HasFatalFailure());
            EXPECT_EQ(SeparatorDetected, 0u);
            EXPECT_EQ(Transfer(Mech::Memory).rc, TWRC_XFERDONE) << Condition();
            EXPECT_EQ(TW_INT16(Pending(MSG_ENDXFER).Count), 0);
            Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &off);
        }
    }
    WorkingParam.ContinuousManualFeed = 0;
    WorkingParam.JobSeparation = 0;
    SeparatorDetected = 0;
}

// Under a continuous manual feed the images still due from a sheet (a
// duplex back, the second half of a split sheet, the secondary image of a
// multi-image side) are counted as without it, also on a separator sheet
// under TWJC_JSIS, whose split halves both come: the feed mode changes only
// how the next sheet is asked for, so the application sees the same counts
// and the same pages in both modes.
TEST_F(BatchTest, ContinuousFeedCountsTheImagesOfASheetAsTheFeederDoes) {
    const ScannerTableEntry savedModel = CurrentModelRecord;
    struct Case {
        const char* name;
        bool duplex, split, multi;
        TW_UINT16 jobControl;
    } const cases[] = {{"duplex", true, false, false, 0},
                       {"split", false, true, false, 0},
                       {"duplex split", true, true, false, 0},
                       {"multi-image", false, false, true, 0},
                       {"multi-image duplex", true, false, true, 0},
                       {"duplex, separator", true, false, false, TWJC_JSIS},
                       {"split, separator", false, true, false, TWJC_JSIS}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TW_INT16> counts[2];
        std::vector<TW_UINT16> sides[2];
        std::vector<TW_INT16> bits[2];
        for (const BYTE continuous : {BYTE(0), BYTE(1)}) {
            SetWindow(c.multi ? 5 : 2, c.duplex);
            if (c.split) {
                CurrentModelRecord.CapabilityWord3 |= 0x1000;
                WorkingParam.DivideMode = 1;
            }
            if (c.multi) {
                // Each side read once in colour and handed out as a colour
                // primary and a black-and-white secondary image, on a model
                // whose continuous feed reads the paper sensor before it asks
                // for the next sheet (the last sheet's secondary image comes
                // with the hopper already empty).
                CurrentModelRecord.ControlFlags |= 0x1;
                CurrentModelRecord.CapabilityWord1 |= 0x2000000;
                CurrentModelRecord.MultiImageFlags &= ~DWORD(1);
                CurrentModelRecord.DuplexCapable = 1;
                WorkingParam.Multistream = 1;
                for (int slot = 0; slot < 4; ++slot) {
                    MultiImageParam.Slot[slot] = WorkingParam;
                    MultiImageParam.SlotEx[slot] = WorkingParamEx;
                    MultiImageParam.Slot[slot].ImageComposition = slot % 2 == 0 ? 5 : 0;
                }
                MultiImageParam.CurrentSlot = 0;
                ASSERT_EQ(GetImageOutputMode(), c.duplex ? 13 : 5);
            }
            WorkingParam.ReadAhead = 0;
            WorkingParam.JobSeparation = c.jobControl;
            WorkingParam.ContinuousManualFeed = continuous;
            closeRequests = 0;
            ASSERT_EQ(SimControl("pages generated 3"), 0);
            if (c.jobControl != 0) {
                ASSERT_EQ(SimControl("separatorat 2"), 0);
            }
            StartBatch(0);
            ASSERT_FALSE(HasFatalFailure());
            if (c.split) {
                for (BYTE* record : {ScanStart().FrontWindow, ScanStart().BackWindow}) {
                    DWORD length = 0;
                    std::memcpy(&length, record + 8 + 18, 4);
                    length *= 2;
                    std::memcpy(record + 8 + 18, &length, 4);
                }
            }
            for (int i = 0; i < 16; ++i) {
                SCOPED_TRACE("image " + std::to_string(i) + (continuous ? " continuous" : " feeder"));
                const Page page = Transfer(Mech::Memory);
                ASSERT_EQ(page.rc, TWRC_XFERDONE) << Condition();
                sides[continuous].push_back(page.side);
                bits[continuous].push_back(page.info.BitsPerPixel);
                counts[continuous].push_back(TW_INT16(Pending(MSG_ENDXFER).Count));
                if (counts[continuous].back() == 0) break;
            }
            EXPECT_EQ(DsState, 5);
            EXPECT_EQ(closeRequests, 0);
            TW_USERINTERFACE off{};
            Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &off);
            WorkingParam.DivideMode = 0;
            WorkingParam.JobSeparation = 0;
            WorkingParam.ContinuousManualFeed = 0;
            WorkingParam.Multistream = 0;
            MultiImageParam.CurrentSlot = 0;
            SeparatorDetected = 0;
            CurrentModelRecord = savedModel;
            ASSERT_EQ(SimControl("pages generated 0"), 0);
        }
        EXPECT_EQ(counts[1], counts[0]);
        EXPECT_EQ(sides[1], sides[0]);
        EXPECT_EQ(bits[1], bits[0]);
        // Without a separator every image of the three sheets comes.
        if (c.jobControl == 0) {
            EXPECT_EQ(counts[0].size(), size_t(3 * (c.duplex ? 2 : 1) * (c.split || c.multi ? 2 : 1)));
        }
        if (c.multi) {
            // Every side's primary and then its secondary image.
            for (size_t i = 0; i < bits[1].size(); ++i) EXPECT_EQ(bits[1][i], i % 2 == 0 ? 24 : 1) << i;
        }
    }
}

// A sheet that the device stops at its load, after the first page: the
// stop is reported as a multifeed (10), by memory transfer from the feeder
// as the memory transfer's multifeed (15), and, with the abnormal-skew check
// on, as an abnormal skew (16) on a model whose hardware status tells a skew
// stop from a double feed, by either transfer. The memory transfer's box
// offers Retry: answered Cancel the batch ends there, answered Retry the
// sheet is loaded again and read. The transfer mechanism is set as an
// application sets it.
TEST_F(BatchTest, SheetStoppedAtItsLoad) {
    struct Case {
        const char* name;
        TW_UINT16 mechanism;
        WORD overSkew;
        bool skewFlag;
        int answer;  // the answer to a box that offers Retry
        WORD shown;  // the code reported
        bool read;   // the stopped sheet is read after all
    } const cases[] = {
        {"native", TWSX_NATIVE, 0, true, plat::IDCANCEL, 10, false},
        {"memory", TWSX_MEMORY, 0, true, plat::IDCANCEL, 15, false},
        {"memory, Retry", TWSX_MEMORY, 0, true, plat::IDRETRY, 15, true},
        {"skew check", TWSX_NATIVE, 1, true, plat::IDCANCEL, 16, false},
        {"skew check, memory", TWSX_MEMORY, 1, true, plat::IDCANCEL, 16, false},
        {"skew check without the model's flag", TWSX_NATIVE, 1, false, plat::IDCANCEL, 10, false},
        {"skew check without the model's flag, memory", TWSX_MEMORY, 1, false, plat::IDCANCEL, 15, false},
    };
    const ScannerTableEntry savedModel = CurrentModelRecord;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CurrentModelRecord = savedModel;
        if (c.skewFlag) CurrentModelRecord.MaintenanceFlags |= 0x2000;
        WorkingParam.CheckOverSkew = FrontSideStore.param.CheckOverSkew = c.overSkew;
        ASSERT_EQ(SimControl("reset"), 0);
        ASSERT_EQ(SetOneValue(ICAP_XFERMECH, TWTY_UINT16, c.mechanism), TWRC_SUCCESS) << Condition();
        const Mech mech = c.mechanism == TWSX_MEMORY ? Mech::Memory : Mech::Native;
        StartBatch(2);
        ASSERT_FALSE(HasFatalFailure());
        // The load after the first sheet's feed stops the second sheet.
        ASSERT_EQ(SimControl("at 1 skewload"), 0);
        ShowDeviceError(0xFFFF, nullptr, 0, 0, 0);
        ErrorReportMemory().lastError = 0;
        plat::PushHeadlessMessageBoxAnswer(c.answer);
        ASSERT_EQ(Transfer(mech).rc, TWRC_XFERDONE) << Condition();
        // The next sheet is started at MSG_ENDXFER, or by the next memory
        // transfer where the memory transfer starts it.
        if (TW_INT16(Pending(MSG_ENDXFER).Count) != 0) {
            const Page second = Transfer(mech);
            EXPECT_EQ(second.rc == TWRC_XFERDONE, c.read);
            if (c.read) {
                ExpectPageOfWindow(second);
                Pending(MSG_ENDXFER);
            } else {
                Pending(MSG_RESET);
            }
        }
        // (A sheet read after all leaves the empty feeder behind it as the last code.)
        if (!c.read) { EXPECT_EQ(ErrorReportMemory().lastError, c.shown); }
        // The memory transfer's multifeed always asks; the first box tells the code's text.
        const auto boxes = plat::ShownMessageBoxes();
        if (c.mechanism == TWSX_MEMORY) { EXPECT_FALSE(boxes.empty()); }
        if (!boxes.empty()) { EXPECT_EQ(boxes.front().text, GetStatusText(c.shown)); }
        EXPECT_EQ(DsState, 5);
        TW_USERINTERFACE off{};
        Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &off);
        plat::ClearShownMessageBoxes();
    }
    CurrentModelRecord = savedModel;
    WorkingParam.CheckOverSkew = FrontSideStore.param.CheckOverSkew = 0;
    ASSERT_EQ(SetOneValue(ICAP_XFERMECH, TWTY_UINT16, TWSX_NATIVE), TWRC_SUCCESS);
}

// Two batches in one session, with and without the RAM cache: the second
// batch is the next document and numbers its pages from 1, in the extended
// image information and in DAT_IMAGELAYOUT alike. The numbers describe the
// page handed over until the next one is: a MSG_ENDXFER that moves on to
// the next page leaves them, the end of a batch makes them the next
// document's first page.
TEST_F(BatchTest, SecondBatchIsTheNextDocumentFromPageOne) {
    for (const bool ramCache : {false, true}) {
        for (const Mech mech : {Mech::Memory, Mech::Native}) {
            SCOPED_TRACE(std::string(ramCache ? "RAM cache " : "") + (mech == Mech::Memory ? "memory" : "native"));
            TW_UINT32 firstDocument = 0;
            for (int batch = 0; batch < 2; ++batch) {
                SCOPED_TRACE("batch " + std::to_string(batch));
                SetWindow(2, false);
                WorkingParam.ReadAhead = ramCache ? 2 : 0;
                StartBatch(2);
                ASSERT_FALSE(HasFatalFailure());
                for (TW_UINT32 i = 0; i < 2; ++i) {
                    const Page page = Transfer(mech);
                    ASSERT_EQ(page.rc, TWRC_XFERDONE) << Condition();
                    EXPECT_EQ(page.pageNumber, i + 1);
                    if (batch == 0 && i == 0) firstDocument = page.documentNumber;
                    EXPECT_EQ(page.documentNumber, firstDocument + TW_UINT32(batch));
                    TW_IMAGELAYOUT layout{};
                    ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, &layout), TWRC_SUCCESS);
                    EXPECT_EQ(layout.PageNumber, i + 1);
                    EXPECT_EQ(layout.DocumentNumber, firstDocument + TW_UINT32(batch));
                    EXPECT_EQ(TW_INT16(Pending(MSG_ENDXFER).Count), i == 0 ? -1 : 0);
                    ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, &layout), TWRC_SUCCESS);
                    // The first page still, or the next document's first.
                    EXPECT_EQ(layout.PageNumber, 1u);
                    EXPECT_EQ(layout.DocumentNumber, firstDocument + TW_UINT32(batch) + i);
                }
                TW_USERINTERFACE off{};
                ASSERT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &off), TWRC_SUCCESS);
            }
        }
    }
}

// A jam in the middle of a page read, by native and by memory transfer,
// with and without the read-ahead of the RAM cache:
// answered Retry, the page is read again (from the sheet the user puts
// back) and handed over under the same page number, and the batch goes on
// without a close request; answered Cancel, the batch ends with the close
// request.
TEST_F(BatchTest, JamDuringAPageReadAnsweredRetryOrCancel) {
    for (const bool ramCache : {false, true})
    for (const Mech mech : {Mech::Native, Mech::Memory}) {
        for (const int answer : {plat::IDRETRY, plat::IDCANCEL}) {
            SCOPED_TRACE(std::string(ramCache ? "RAM cache " : "") + (mech == Mech::Native ? "native " : "memory ") +
                         (answer == plat::IDRETRY ? "retry" : "cancel"));
            closeRequests = 0;
            SetWindow(2, false);
            WorkingParam.OutErrorMsg = FrontSideStore.param.OutErrorMsg = 1;
            WorkingParam.ReadAhead = ramCache ? 2 : 0;
            StartBatch(4);
            ASSERT_FALSE(HasFatalFailure());
            // The second sheet jams at its read (the read-ahead may read it
            // before the first page is handed over).
            ASSERT_EQ(SimControl("jamread 2"), 0);
            plat::PushHeadlessMessageBoxAnswer(answer);
            const Page first = Transfer(mech);
            ASSERT_EQ(first.rc, TWRC_XFERDONE) << Condition();
            if (ramCache && answer == plat::IDCANCEL) {
                // The read-ahead has met the jam: the first page ends the batch.
                EXPECT_EQ(Pending(MSG_ENDXFER).Count, 0);
                EXPECT_EQ(closeRequests, 1);
                EXPECT_EQ(Transfer(mech).rc, TWRC_FAILURE);
                TW_USERINTERFACE off{};
                Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &off);
                continue;
            }
            ASSERT_EQ(TW_INT16(Pending(MSG_ENDXFER).Count), -1);
            const Page second = Transfer(mech);
            if (answer == plat::IDRETRY) {
                ASSERT_EQ(second.rc, TWRC_XFERDONE) << Condition();
                EXPECT_EQ(second.pageNumber, 2u);
                ExpectPageOfWindow(second);
                EXPECT_EQ(TW_INT16(Pending(MSG_ENDXFER).Count), -1);
                const Page third = Transfer(mech);
                EXPECT_EQ(third.rc, TWRC_XFERDONE) << Condition();
                EXPECT_EQ(third.pageNumber, 3u);
                EXPECT_EQ(closeRequests, 0);
            } else {
                EXPECT_NE(second.rc, TWRC_XFERDONE);
                EXPECT_EQ(closeRequests, 1);
                EXPECT_EQ(Pending(MSG_ENDXFER).Count, 0);
            }
            TW_USERINTERFACE off{};
            Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &off);
        }
    }
}

// A double feed the device noted for a sheet it delivered whole turns the
// sheet's end into the double-feed condition on a model whose sheet end
// asks for it: the page is not handed out and the batch ends (Count 0). A
// model that does not ask delivers the page. Answered Retry, the native and
// the memory transfer read the page again (from the sheet the user puts
// back) and hand it out under the same number, and the batch goes on.
TEST_F(BatchTest, DoubleFeedNotedAtTheSheetEndEndsTheBatch) {
    struct Restore {
        WORD family;
        ~Restore() { CurrentModelRecord.DoubleFeedFamily = family; }
    } restore{CurrentModelRecord.DoubleFeedFamily};
    for (const Mech mech : {Mech::Native, Mech::Memory})
    for (const bool noted : {false, true})
    for (const bool retry : {false, true}) {
        if (retry && !noted) continue;
        SCOPED_TRACE(std::string(mech == Mech::Native ? "native, " : "memory, ") +
                     (noted ? "the sheet end asks" : "the sheet end does not ask") + (retry ? ", retry" : ""));
        CurrentModelRecord.DoubleFeedFamily =
            static_cast<WORD>(noted ? restore.family | 0x200 : restore.family & ~0x200);
        WorkingParam.CheckPaperJam = 0;
        // The double-feed check on, so that the user is asked.
        WorkingParam.DoubleFeed = FrontSideStore.param.DoubleFeed = retry ? 1 : 0;
        closeRequests = 0;
        StartBatch(3);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(SimControl("doublefeedat 1"), 0);
        if (retry) plat::PushHeadlessMessageBoxAnswer(plat::IDRETRY);
        const Page page = Transfer(mech);
        if (retry) {
            ASSERT_EQ(page.rc, TWRC_XFERDONE) << Condition();
            ExpectPageOfWindow(page);
            EXPECT_EQ(page.pageNumber, 1u);
            EXPECT_EQ(TW_INT16(Pending(MSG_ENDXFER).Count), -1);
            EXPECT_EQ(closeRequests, 0);
            WorkingParam.DoubleFeed = FrontSideStore.param.DoubleFeed = 0;
        } else if (noted) {
            EXPECT_EQ(page.rc, TWRC_CANCEL);
            EXPECT_EQ(Condition(), TWCC_OPERATIONERROR);
            EXPECT_EQ(InternalErrorCode, 10);
            EXPECT_EQ(Pending(MSG_ENDXFER).Count, 0);
            EXPECT_EQ(closeRequests, 1);
        } else {
            ASSERT_EQ(page.rc, TWRC_XFERDONE) << Condition();
            EXPECT_EQ(TW_INT16(Pending(MSG_ENDXFER).Count), -1);
        }
        TW_USERINTERFACE off{};
        Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &off);
    }
}

// With the paper-jam check on, a jam the device finds in the paper path
// after a sheet is reported, and checked again while the user answers Retry;
// the page read before it is delivered either way.
TEST_F(BatchTest, PaperJamAfterTheSheetIsCheckedAgainWhileTheUserRetries) {
    struct Case {
        int jams;
        std::vector<int> answers;
        size_t reports;
    } const cases[] = {{1, {plat::IDRETRY}, 1}, {3, {plat::IDRETRY, plat::IDCANCEL}, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.jams);
        WorkingParam.CheckPaperJam = 1;
        StartBatch(2);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(SimControl("unloadjam " + std::to_string(c.jams)), 0);
        plat::ClearShownMessageBoxes();
        for (const int answer : c.answers) plat::PushHeadlessMessageBoxAnswer(answer);
        const Page page = Transfer(Mech::Native);
        WorkingParam.CheckPaperJam = 0;
        EXPECT_EQ(page.rc, TWRC_XFERDONE) << Condition();
        std::string texts;
        for (const auto& box : plat::ShownMessageBoxes()) texts += "\n" + box.text;
        EXPECT_EQ(plat::ShownMessageBoxes().size(), c.reports) << texts;
        ASSERT_EQ(SimControl("unloadjam 0"), 0);
        Pending(MSG_ENDXFER);
        TW_USERINTERFACE off{};
        Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &off);
    }
}

// The device's unit is released after each sheet; a release the device
// refuses is reported and tried again while the user answers Retry. A Retry
// that releases it delivers the page; a refusal answered Cancel, or the same
// refusal again, fails the page.
TEST_F(BatchTest, RefusedReleaseAfterTheSheetIsTriedAgainWhileTheUserRetries) {
    struct Case {
        int refusals;
        std::vector<int> answers;
        bool delivered;
    } const cases[] = {{1, {plat::IDRETRY}, true}, {1, {plat::IDCANCEL}, false}, {2, {plat::IDRETRY}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.refusals) + (c.answers[0] == plat::IDRETRY ? " retry" : " cancel"));
        StartBatch(2);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(SimControl("releasefail " + std::to_string(c.refusals)), 0);
        plat::ClearShownMessageBoxes();
        for (const int answer : c.answers) plat::PushHeadlessMessageBoxAnswer(answer);
        const Page page = Transfer(Mech::Native);
        std::string texts;
        for (const auto& box : plat::ShownMessageBoxes()) texts += "\n" + box.text;
        EXPECT_EQ(plat::ShownMessageBoxes().size(), 1u) << texts;
        if (c.delivered) {
            EXPECT_EQ(page.rc, TWRC_XFERDONE) << Condition() << texts;
        } else {
            EXPECT_NE(page.rc, TWRC_XFERDONE) << texts;
        }
        ASSERT_EQ(SimControl("releasefail 0"), 0);
        Pending(MSG_ENDXFER);
        TW_USERINTERFACE off{};
        Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &off);
    }
}

// A native page is read by the page loop, from the device or from the RAM
// cache's list alike: the page has the window's size and depth, and the
// progress window follows its rows to the end; both give the same rows. The
// RAM cache's read-ahead sizes its page records by the page's bytes.
TEST_F(BatchTest, NativePageIsReadByThePageLoop) {
    CapabilityValues().Indicators = 1;
    std::map<std::pair<WORD, int>, std::vector<BYTE>> direct;  // composition, sheet: rows read directly
    for (const bool ramCache : {false, true})
    for (const WORD composition : {WORD{0}, WORD{2}, WORD{5}}) {
        SCOPED_TRACE(std::string(ramCache ? "RAM cache " : "direct ") + "composition " + std::to_string(composition));
        SetWindow(composition, false);
        WorkingParam.ReadAhead = ramCache ? 2 : 0;
        StartBatch(2);
        ASSERT_FALSE(HasFatalFailure());
        for (int sheet = 0; sheet < 2; ++sheet) {
            if (g_ScanDialog != nullptr) g_ScanDialog->CurrentPage = 0;
            const Page page = Transfer(Mech::Native);
            ASSERT_EQ(page.rc, TWRC_XFERDONE) << Condition();
            ExpectPageOfWindow(page);
            if (ramCache) {
                ASSERT_NE(ReadCache, nullptr);
                EXPECT_EQ(ReadCache->PageBufferUnit,
                          DWORD(window.ImageLength) * PaddedRowBytes(window.ImageWidth, window.BitsPerPixel));
            }
            ASSERT_NE(g_ScanDialog, nullptr);
            EXPECT_EQ(g_ScanDialog->CurrentPage, static_cast<DWORD>(window.ImageLength));
            EXPECT_EQ(g_ScanDialog->Bar.Percent, 100u);
            if (!ramCache) {
                direct[{composition, sheet}] = page.rows;
            } else {
                EXPECT_TRUE(page.rows == direct[std::make_pair(composition, sheet)]) << "sheet " << sheet;
            }
            EXPECT_EQ(TW_INT16(Pending(MSG_ENDXFER).Count), sheet == 0 ? -1 : 0);
        }
        TW_USERINTERFACE off{};
        Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &off);
    }
    CapabilityValues().Indicators = 0;
}

// A page handed over by memory or native transfer writes the skew the
// device reported to the event trace, as corrected in hardware only by a
// model that deskews and for at most 10 degrees; after a native transfer the
// progress window's skew display starts over for the next page.
TEST_F(BatchTest, HandedOverPageReportsItsSkew) {
    struct Case {
        const char* degrees;  // the sheet's skew as the device reports it
        DWORD deskew;
        const char* line;
    } const cases[] = {{"2.5", 1, "Skew degree = 2.500 (Hardware)"},
                       {"-10", 1, "Skew degree = -10.000 (Hardware)"},
                       {"11.5", 1, "Skew degree = 11.500 (Software)"},
                       {"2.5", 0, "Skew degree = 2.500 (Software)"}};
    EnsureTraceSettings();
    const uint16_t savedLevel = EventTrace().level;
    const DWORD savedDeskew = CurrentModelRecord.SizeDetectOptionA;
    EventTrace().level = 2;
    CapabilityValues().Indicators = 1;
    for (const Mech mech : {Mech::Native, Mech::Memory})
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(mech == Mech::Native ? "native " : "memory ") + c.line);
        CurrentModelRecord.SizeDetectOptionA = c.deskew;
        ASSERT_EQ(SimControl(std::string("sheets skew ") + c.degrees), 0);
        StartBatch(1);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(Transfer(mech).rc, TWRC_XFERDONE) << Condition();
        if (mech == Mech::Native) {
            ASSERT_NE(g_ScanDialog, nullptr);
            EXPECT_EQ(g_ScanDialog->InfoText, "N/A");
        }
        // One line per page: the native pass wrote each line once already.
        const int expected = mech == Mech::Native ? 1 : 2;
        int found = 0;
        for (const auto& entry : plat::ReadEventLog())
            for (const auto& text : entry.strings) found += text.find(c.line) != std::string::npos;
        EXPECT_EQ(found, expected);
        Pending(MSG_ENDXFER);
        TW_USERINTERFACE off{};
        Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &off);
    }
    ASSERT_EQ(SimControl("sheets plain"), 0);
    SkewAngle = kNoSkewAngle;
    CapabilityValues().Indicators = 0;
    EventTrace().level = savedLevel;
    CurrentModelRecord.SizeDetectOptionA = savedDeskew;
}

// With the image check asked for, a page taken from the read-ahead publishes
// its check state (ICAP_EXT_RQMX_STATE) as the transfer takes it, by memory
// and by native transfer, without the application asking for the image
// information first. Without the check nothing is published.
TEST_F(BatchTest, RamCachePageTakenPublishesItsCheckState) {
    for (const DWORD check : {DWORD{2}, DWORD{0}})
    for (const Mech mech : {Mech::Memory, Mech::Native}) {
        SCOPED_TRACE(std::string(mech == Mech::Memory ? "memory" : "native") + (check ? "" : ", no check"));
        SetWindow(2, false);
        WorkingParam.ReadAhead = 2;
        StartBatch(1);
        ASSERT_FALSE(HasFatalFailure());
        CapNegotiation().ImageQualityCheck = check;
        DWORD state = 5;
        supportlib::CAP_SetUpdatingData(ICAP_EXT_RQMX_STATE, &state);
        ASSERT_EQ(Transfer(mech).rc, TWRC_XFERDONE) << Condition();
        supportlib::CAP_GetSettingData(ICAP_EXT_RQMX_STATE, &state);
        EXPECT_EQ(state, check ? 0u : 5u);  // a sheet fed alone checks clean
        CapNegotiation().ImageQualityCheck = 0;
        Pending(MSG_ENDXFER);
        TW_USERINTERFACE off{};
        Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &off);
    }
}

// A page read ahead in RAM cache mode goes out by memory strips with the
// same rows as without the cache, also into strips that start at an odd
// address and end inside a row's run of bytes.
TEST_F(BatchTest, RamCacheStripsHoldTheRowsOfThePage) {
    Page pages[2];
    for (const bool ramCache : {false, true}) {
        SCOPED_TRACE(ramCache ? "RAM cache" : "direct");
        SetWindow(5, false);
        WorkingParam.ReadAhead = ramCache ? 2 : 0;
        StartBatch(1);
        ASSERT_FALSE(HasFatalFailure());
        Page& page = pages[ramCache ? 1 : 0];
        page = MemoryPage(7 * PaddedRowBytes(window.ImageWidth, window.BitsPerPixel), 1 << 20, 3);
        ASSERT_EQ(page.rc, TWRC_XFERDONE) << Condition();
        Pending(MSG_ENDXFER);
        TW_USERINTERFACE off{};
        Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &off);
    }
    EXPECT_EQ(pages[1].rowBytes, pages[0].rowBytes);
    ASSERT_EQ(pages[1].rows.size(), pages[0].rows.size());
    EXPECT_TRUE(pages[1].rows == pages[0].rows);
}

// Many short batches read ahead in RAM cache mode: each one ends normally,
// with Count 0 after its last page and no close request, however the end
// record and the reader's end meet the transfer side's wait.
TEST_F(BatchTest, ManyShortRamCacheBatchesEndCleanly) {
    for (int batch = 0; batch < 16; ++batch) {
        SCOPED_TRACE(batch);
        const Mech mech = batch % 2 == 0 ? Mech::Memory : Mech::Native;
        const int sheets = 1 + batch % 2;
        closeRequests = 0;
        SetWindow(2, false);
        WorkingParam.ReadAhead = 2;
        StartBatch(sheets);
        ASSERT_FALSE(HasFatalFailure());
        for (int i = 0; i < sheets; ++i) {
            ASSERT_EQ(Transfer(mech).rc, TWRC_XFERDONE) << Condition();
            TW_UINT16 rc = 0;
            const TW_INT16 count = TW_INT16(Pending(MSG_ENDXFER, &rc).Count);
            EXPECT_EQ(rc, TWRC_SUCCESS);
            ASSERT_EQ(count, i + 1 < sheets ? -1 : 0);
        }
        EXPECT_EQ(closeRequests, 0);
        EXPECT_EQ(DsState, 5);
        TW_USERINTERFACE off{};
        ASSERT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &off), TWRC_SUCCESS);
    }
}

// MSG_RESET in the middle of a batch, by memory strips in the middle of a
// page and by DIBs between pages, with and without the RAM cache: Count 0,
// state 5, no page is handed over afterwards, and the next batch is the
// next document.
TEST_F(BatchTest, ResetInTheMiddleOfABatch) {
    for (const bool ramCache : {false, true}) {
        for (const Mech mech : {Mech::Memory, Mech::Native}) {
            SCOPED_TRACE(std::string(ramCache ? "RAM cache " : "") + (mech == Mech::Memory ? "memory" : "native"));
            SetWindow(2, false);
            WorkingParam.ReadAhead = ramCache ? 2 : 0;
            StartBatch(3);
            ASSERT_FALSE(HasFatalFailure());
            const Page first = Transfer(mech);
            ASSERT_EQ(first.rc, TWRC_XFERDONE) << Condition();
            ASSERT_EQ(TW_INT16(Pending(MSG_ENDXFER).Count), -1);
            if (mech == Mech::Memory) {
                // One strip of the second page only.
                const Page part = MemoryPage(7 * PaddedRowBytes(window.ImageWidth, window.BitsPerPixel), 1);
                EXPECT_EQ(part.rc, TWRC_SUCCESS) << Condition();
            }
            TW_UINT16 rc = 0;
            EXPECT_EQ(Pending(MSG_RESET, &rc).Count, 0);
            EXPECT_EQ(rc, TWRC_SUCCESS);
            EXPECT_EQ(DsState, 5);
            EXPECT_EQ(Transfer(mech).rc, TWRC_FAILURE);
            EXPECT_EQ(Condition(), TWCC_SEQERROR);
            TW_USERINTERFACE off{};
            Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &off);
            // A fresh hopper: the read-ahead may have taken the rest.
            StartBatch(2);
            ASSERT_FALSE(HasFatalFailure());
            const Page next = Transfer(mech);
            EXPECT_EQ(next.rc, TWRC_XFERDONE) << Condition();
            EXPECT_EQ(next.pageNumber, 1u);
            EXPECT_EQ(next.documentNumber, first.documentNumber + 1);
            Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &off);
        }
    }
}

// The command mutex that an enable without the dialog keeps is given back
// when the batch ends, by its last MSG_ENDXFER or by MSG_RESET, with and
// without the RAM cache: other programs may use the device before the
// application disables the source.
TEST_F(BatchTest, BatchEndGivesTheDeviceBackToOtherPrograms) {
    for (const bool ramCache : {false, true})
    for (const bool reset : {false, true}) {
        SCOPED_TRACE(std::string(ramCache ? "RAM cache " : "") + (reset ? "MSG_RESET" : "MSG_ENDXFER"));
        SetWindow(2, false);
        WorkingParam.ReadAhead = ramCache ? 2 : 0;
        StartBatch(3, reset ? -1 : 1);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(CommandMutexHoldCount(), 1);
        ASSERT_EQ(Transfer(Mech::Memory).rc, TWRC_XFERDONE) << Condition();
        EXPECT_EQ(CommandMutexHoldCount(), 1);
        EXPECT_EQ(TW_INT16(Pending(reset ? MSG_RESET : MSG_ENDXFER).Count), 0);
        EXPECT_EQ(DsState, 5);
        EXPECT_EQ(CommandMutexHoldCount(), 0);
        TW_USERINTERFACE off{};
        EXPECT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &off), TWRC_SUCCESS);
        EXPECT_EQ(CommandMutexHoldCount(), 0);
    }
    WorkingParam.ReadAhead = 0;
}

// The library's escape 7 (its temporary image buffer freed, the read buffer
// size kept) takes the size as the value itself: at the enable and at the
// batch's end, with and without the RAM cache, it is given the colour read
// buffer size and not the address of a variable holding it (whose low bits
// the library would take as the size of its store's chunks).
using BatchReadBufferEscapeFn = decltype(&SC_Escape);
BatchReadBufferEscapeFn g_batchRealEscape = nullptr;
std::vector<uintptr_t> g_batchReadBufferSizes;

WORD RecordBatchReadBufferEscape(WORD code, void* record, SC_HANDLE h) {
    if (code == 7) g_batchReadBufferSizes.push_back(reinterpret_cast<uintptr_t>(record));
    return g_batchRealEscape(code, record, h);
}

TEST_F(BatchTest, ReadBufferSizeGoesToTheLibraryAsItsValue) {
    g_batchRealEscape = reinterpret_cast<BatchReadBufferEscapeFn>(ScEntryTable[kEntry_SC_Escape].proc);
    ASSERT_NE(g_batchRealEscape, nullptr);
    ScEntryTable[kEntry_SC_Escape].proc = reinterpret_cast<EntryProc>(&RecordBatchReadBufferEscape);
    struct Restore {
        ~Restore() { ScEntryTable[kEntry_SC_Escape].proc = reinterpret_cast<EntryProc>(g_batchRealEscape); }
    } restore;
    for (const bool ramCache : {false, true}) {
        SCOPED_TRACE(ramCache ? "RAM cache" : "direct");
        g_batchReadBufferSizes.clear();
        SetWindow(2, true);
        WorkingParam.ReadAhead = ramCache ? 2 : 0;
        StartBatch(1);
        ASSERT_FALSE(HasFatalFailure());
        for (int side = 0; side < 2; ++side) {
            ASSERT_EQ(Transfer(Mech::Memory).rc, TWRC_XFERDONE) << Condition();
            EXPECT_EQ(TW_INT16(Pending(MSG_ENDXFER).Count), side == 0 ? -1 : 0);
        }
        TW_USERINTERFACE off{};
        EXPECT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &off), TWRC_SUCCESS);
        const uintptr_t expected = ReadSettings().ReadBufSizeColor;
        ASSERT_GE(g_batchReadBufferSizes.size(), 2u);  // the enable's and the batch end's
        for (const uintptr_t size : g_batchReadBufferSizes) EXPECT_EQ(size, expected);
    }
    WorkingParam.ReadAhead = 0;
}

// The count of the RAM-cache job control at a page with a job separator,
// row by row: the images of a four-up or two-up separator sheet counted
// down under TWJC_JSIS (a kept EOJ one step lower), the end of the job
// under TWJC_JSXS, and no separator after a decided end.
TEST(RamCacheJobControl, CountsBySheetAndPhase) {
    struct Case {
        const char* name;
        WORD jobControl;
        bool pageEoj, savedEoj, fourUp, twoUp;
        int16_t remaining, phaseBefore;
        int jobEndBefore;
        WORD status;
        int16_t count, phaseAfter;
        int jobEndAfter;
    } const cases[] = {
        {"JSIS four-up, unlimited, phase 0", TWJC_JSIS, true, false, true, true, -1, 0, 0, 8, -1, 4, 1},
        {"JSIS four-up, phase 4", TWJC_JSIS, true, false, true, true, -1, 4, 1, 8, -1, 3, 1},
        {"JSIS four-up, 2 left, phase 3", TWJC_JSIS, true, false, true, true, 2, 3, 1, 8, -1, 2, 1},
        {"JSIS four-up, 1 left, phase 2", TWJC_JSIS, true, false, true, true, 1, 2, 1, 8, 1, 0, 1},
        {"JSIS four-up, 1 left, phase 0", TWJC_JSIS, true, false, true, true, 1, 0, 0, 8, 1, 0, 1},
        {"JSIS four-up kept EOJ, phase 0", TWJC_JSIS, false, true, true, true, -1, 0, 0, 8, -1, 3, 1},
        {"JSIS four-up kept EOJ, 1 left", TWJC_JSIS, false, true, true, true, 1, 1, 1, 8, 0, 0, 1},
        {"JSIS two-up, unlimited, phase 0", TWJC_JSIS, true, false, false, true, -1, 0, 0, 8, -1, 2, 1},
        {"JSIS two-up, phase 2", TWJC_JSIS, true, false, false, true, -1, 2, 1, 8, 1, 0, 1},
        {"JSIS simplex, unlimited", TWJC_JSIS, true, false, false, false, -1, 0, 0, 8, 1, 0, 1},
        {"JSIS simplex, 1 left", TWJC_JSIS, true, false, false, false, 1, 0, 0, 8, 1, 0, 1},
        {"JSXS", TWJC_JSXS, true, false, false, false, -1, 0, 0, 8, 0, 0, 1},
        {"JSXC with a separator status", TWJC_JSXC, true, false, false, false, -1, 0, 0, 4, 0, 0, 1},
        {"JSXC with a page status", TWJC_JSXC, true, false, false, false, -1, 0, 0, 8, -1, 0, 0},
        {"JSIC", TWJC_JSIC, true, false, false, false, 3, 0, 0, 8, -1, 0, 0},
        {"no separator after a decided end", TWJC_JSIS, false, false, false, false, -1, 0, 1, 8, 0, 0, 0},
        {"no separator, none left", TWJC_NONE, false, false, false, false, 0, 0, 0, 8, 0, 0, 0},
        {"no separator, more wanted", TWJC_NONE, false, false, false, false, 5, 0, 0, 8, -1, 0, 0},
    };
    for (const Case& c : cases) {
        SeparatorPhase = c.phaseBefore;
        JobEndPending = c.jobEndBefore;
        const int16_t count =
            RamCacheJobControlCount(c.jobControl, c.pageEoj, c.savedEoj, c.fourUp, c.twoUp, c.remaining, c.status);
        EXPECT_EQ(count, c.count) << c.name;
        EXPECT_EQ(SeparatorPhase, c.phaseAfter) << c.name;
        EXPECT_EQ(JobEndPending, c.jobEndAfter) << c.name;
    }
    SeparatorPhase = 0;
    JobEndPending = 0;
}

}  // namespace

namespace {

// Carrier-sheet mode 1 read ahead in RAM cache mode: the sheet's two sides
// are read together into the joined image, the same page the direct read
// hands over, with both halves drawn.
TEST_F(BatchTest, CarrierSheetJoinedImageReadAhead) {
    const ScannerTableEntry savedModel = CurrentModelRecord;
    CurrentModelRecord.CapabilityWord3 |= 0x8000;
    std::vector<BYTE> direct;
    for (const bool ramCache : {false, true}) {
        SCOPED_TRACE(ramCache);
        SetWindow(2, false);
        for (ImageSlotParam* r : {&WorkingParam, &FrontSideStore.param, &BackSideStore.param}) {
            r->CombineMode = 1;
            r->DoubleSide = 1;
            r->ReadAhead = ramCache ? 2 : 0;
        }
        ASSERT_TRUE(IsCarrierSheetMode1(WorkingParam));
        StartBatch(2);
        ASSERT_FALSE(HasFatalFailure());
        const Page page = Transfer(Mech::Native);
        ASSERT_EQ(page.rc, TWRC_XFERDONE) << Condition();
        const uint32_t half = static_cast<uint32_t>(page.info.ImageWidth) / 2;
        for (uint32_t side = 0; side < 2; ++side) {
            size_t dark = 0;
            for (int32_t y = 0; y < page.info.ImageLength; ++y)
                for (uint32_t x = 0; x < half; ++x) dark += page.rows[size_t(y) * page.rowBytes + side * half + x] < 128;
            EXPECT_GT(dark, 0u) << "side " << side;
        }
        if (ramCache) {
            EXPECT_TRUE(page.rows == direct);
        } else {
            direct = page.rows;
        }
        TW_PENDINGXFERS p{};
        Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &p);
        TW_USERINTERFACE off{};
        Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &off);
    }
    for (ImageSlotParam* r : {&WorkingParam, &FrontSideStore.param, &BackSideStore.param}) {
        r->CombineMode = 0;
        r->DoubleSide = 0;
        r->ReadAhead = 0;
    }
    CurrentModelRecord = savedModel;
}

// A pause asked for between two pages (CAP_EXT_PAUSESCANNING, as the data
// source sets it after a MSG_ENDXFER) on a model that pauses at its
// operation panel, with and without the read-ahead: the pages read are
// handed over whole, the device is told and holds its next sheet, and
// MSG_ENDXFER answers 0 once with the source still in state 6 and
// CAP_EXT_PAUSESTATE 1, without a close request (without the read-ahead
// right after the page being read); the same document goes on at the next
// transfer, and every sheet of the hopper is delivered once, numbered in
// one run.
TEST_F(BatchTest, PauseAtThePanelKeepsTheBatchOpen) {
    struct Restore {
        DWORD word;
        ~Restore() { CurrentModelRecord.CapabilityWord2 = word; }
    } restore{CurrentModelRecord.CapabilityWord2};
    CurrentModelRecord.CapabilityWord2 |= 0x2000000;
    for (const bool ramCache : {false, true})
    for (const Mech mech : {Mech::Native, Mech::Memory}) {
        SCOPED_TRACE(std::string(ramCache ? "RAM cache " : "") + (mech == Mech::Native ? "native" : "memory"));
        closeRequests = 0;
        // A pause the read-ahead never passed on (it had read every sheet)
        // ends with its batch, so each case starts with no pause asked for.
        DWORD asked = 1;
        supportlib::CAP_GetSettingData(CAP_EXT_PAUSESCANNING, &asked);
        EXPECT_EQ(asked, 0u);
        SetWindow(2, false);
        WorkingParam.ReadAhead = ramCache ? 2 : 0;
        StartBatch(4);
        ASSERT_FALSE(HasFatalFailure());
        std::set<std::vector<BYTE>> seen;
        std::vector<TW_UINT32> numbers;
        int pauses = 0;
        for (int call = 0; call < 8 && numbers.size() < 4; ++call) {
            const Page page = Transfer(mech);
            ASSERT_EQ(page.rc, TWRC_XFERDONE) << "image " << numbers.size() << " condition " << Condition();
            EXPECT_TRUE(seen.insert(page.rows).second) << "a page handed over twice";
            numbers.push_back(page.documentNumber * 100 + page.pageNumber);
            const TW_INT16 count = TW_INT16(Pending(MSG_ENDXFER).Count);
            if (numbers.size() == 1) {
                ASSERT_EQ(count, -1);
                ASSERT_EQ(SetOneValue(CAP_EXT_PAUSESCANNING, TWTY_BOOL, 1), TWRC_SUCCESS) << Condition();
            } else if (count == 0 && DsState == 6) {
                // Paused: the batch stays open for the sheets left. (The
                // read-ahead may have read every sheet before the request:
                // the pause then comes after the last page.)
                ++pauses;
                TW_UINT32 paused = 0;
                supportlib::CAP_GetSettingData(CAP_EXT_PAUSESTATE, &paused);
                EXPECT_EQ(paused, 1u);
                if (!ramCache) { EXPECT_EQ(numbers.size(), 2u); }
            } else {
                EXPECT_EQ(count, numbers.size() < 4 ? -1 : 0) << "image " << numbers.size() - 1;
                EXPECT_EQ(DsState, numbers.size() < 4 ? 6 : 5);
            }
        }
        // With the RAM cache the read-ahead may have fed every sheet before
        // the request reached the device: nothing is then left to pause.
        if (ramCache) EXPECT_LE(pauses, 1);
        else EXPECT_EQ(pauses, 1);
        ASSERT_EQ(numbers.size(), 4u);
        for (TW_UINT32 i = 0; i < 4; ++i) EXPECT_EQ(numbers[i], numbers[0] + i) << "image " << i;
        EXPECT_EQ(closeRequests, 0);
        TW_USERINTERFACE off{};
        Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &off);
    }
}

// A pause asked for while the last page of the transfer count is read goes
// to the device at the page's end, and no sheet of the batch is left to
// meet it: the batch ends (Count 0, state 5), and the next batch reads its
// sheets without stopping at the pause the device still held.
TEST_F(BatchTest, PauseSentWithTheLastPageDoesNotStopTheNextBatch) {
    struct Restore {
        DWORD word;
        ~Restore() { CurrentModelRecord.CapabilityWord2 = word; }
    } restore{CurrentModelRecord.CapabilityWord2};
    CurrentModelRecord.CapabilityWord2 |= 0x2000000;
    closeRequests = 0;
    SetWindow(2, false);
    WorkingParam.ReadAhead = 0;
    StartBatch(4, 2);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Transfer(Mech::Native).rc, TWRC_XFERDONE) << Condition();
    ASSERT_EQ(TW_INT16(Pending(MSG_ENDXFER).Count), -1);
    ASSERT_EQ(SetOneValue(CAP_EXT_PAUSESCANNING, TWTY_BOOL, 1), TWRC_SUCCESS) << Condition();
    ASSERT_EQ(Transfer(Mech::Native).rc, TWRC_XFERDONE) << Condition();
    EXPECT_EQ(TW_INT16(Pending(MSG_ENDXFER).Count), 0);
    EXPECT_EQ(DsState, 5);
    TW_USERINTERFACE off{};
    ASSERT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &off), TWRC_SUCCESS);
    StartBatch(0, 2);
    ASSERT_FALSE(HasFatalFailure());
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(Transfer(Mech::Native).rc, TWRC_XFERDONE) << "image " << i << " condition " << Condition();
        EXPECT_EQ(TW_INT16(Pending(MSG_ENDXFER).Count), i == 0 ? -1 : 0);
    }
    DWORD paused = 1;
    supportlib::CAP_GetSettingData(CAP_EXT_PAUSESTATE, &paused);
    EXPECT_EQ(paused, 0u);
    EXPECT_EQ(closeRequests, 0);
    ASSERT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &off), TWRC_SUCCESS);
}

// A pause asked for after the last sheet was fed, which no sheet is left
// to take (without the read-ahead after the last page of the transfer
// count; with it also after the read-ahead fed the whole hopper), ends
// with the batch: MSG_ENDXFER answers 0 in state 5, the request is gone,
// and the next batch reads its sheets without a pause.
TEST_F(BatchTest, PauseLeftAtTheBatchEndDoesNotStopTheNext) {
    struct Restore {
        DWORD word;
        ~Restore() { CurrentModelRecord.CapabilityWord2 = word; }
    } restore{CurrentModelRecord.CapabilityWord2};
    CurrentModelRecord.CapabilityWord2 |= 0x2000000;
    const struct {
        bool ramCache;
        TW_INT16 count;
    } cases[] = {{false, 2}, {true, 2}, {true, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.ramCache ? "RAM cache" : "direct") + " count " + std::to_string(c.count));
        closeRequests = 0;
        SetWindow(2, false);
        WorkingParam.ReadAhead = c.ramCache ? 2 : 0;
        StartBatch(4, c.count);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(Transfer(Mech::Memory).rc, TWRC_XFERDONE) << Condition();
        ASSERT_EQ(TW_INT16(Pending(MSG_ENDXFER).Count), -1);
        if (c.count == -1) {
            // Every sheet of the hopper read, and the empty hopper met.
            for (int i = 0; i < 2; ++i) {
                ASSERT_EQ(Transfer(Mech::Memory).rc, TWRC_XFERDONE) << Condition();
                ASSERT_EQ(TW_INT16(Pending(MSG_ENDXFER).Count), -1);
            }
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (IsReadAheadRunning() && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ASSERT_FALSE(IsReadAheadRunning());
        }
        ASSERT_EQ(Transfer(Mech::Memory).rc, TWRC_XFERDONE) << Condition();
        ASSERT_EQ(SetOneValue(CAP_EXT_PAUSESCANNING, TWTY_BOOL, 1), TWRC_SUCCESS) << Condition();
        EXPECT_EQ(TW_INT16(Pending(MSG_ENDXFER).Count), 0);
        EXPECT_EQ(DsState, 5);
        DWORD asked = 1;
        supportlib::CAP_GetSettingData(CAP_EXT_PAUSESCANNING, &asked);
        EXPECT_EQ(asked, 0u);
        TW_USERINTERFACE off{};
        ASSERT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &off), TWRC_SUCCESS);
        // The next batch: both its sheets, the second the last.
        StartBatch(2);
        ASSERT_FALSE(HasFatalFailure());
        for (int i = 0; i < 2; ++i) {
            ASSERT_EQ(Transfer(Mech::Memory).rc, TWRC_XFERDONE) << "image " << i << " condition " << Condition();
            EXPECT_EQ(TW_INT16(Pending(MSG_ENDXFER).Count), i == 0 ? -1 : 0);
        }
        EXPECT_EQ(DsState, 5);
        EXPECT_EQ(closeRequests, 0);
        ASSERT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &off), TWRC_SUCCESS);
    }
}

// Each batch's first page prepares the read-pixel record from its own
// settings (the transfer state goes back at the batch end): batches of
// black and white, grey and colour in one session each read their pages at
// their own depth.
TEST_F(BatchTest, EachBatchPreparesItsReadPixelRecord) {
    const struct {
        WORD composition;
        WORD bits, colour;
    } batches[] = {{0, 1, 0}, {2, 8, 0}, {5, 24, 1}, {2, 8, 0}};
    for (const auto& b : batches) {
        SCOPED_TRACE(b.composition);
        SetWindow(b.composition, false);
        StartBatch(1);
        ASSERT_FALSE(HasFatalFailure());
        const Page page = Transfer(Mech::Native);
        ASSERT_EQ(page.rc, TWRC_XFERDONE) << Condition();
        ExpectPageOfWindow(page);
        EXPECT_EQ(CurrentReadPixelInfo().bitDepth, b.bits);
        EXPECT_EQ(CurrentReadPixelInfo().colour, b.colour);
        EXPECT_EQ(Pending(MSG_ENDXFER).Count, 0);
        TW_USERINTERFACE off{};
        ASSERT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &off), TWRC_SUCCESS);
    }
}

// On models that count pages per batch (bit 0x100 of the paper-detection
// flags) the page loop's two page counters start again after the batch's
// last image; other models keep counting across batches.
TEST_F(BatchTest, BatchEndResetsThePageCountersOfModelsThatCountPerBatch) {
    struct Restore {
        DWORD word;
        ~Restore() { CurrentModelRecord.ControlFlags = word; }
    } restore{CurrentModelRecord.ControlFlags};
    for (const bool perBatch : {false, true}) {
        SCOPED_TRACE(perBatch ? "per batch" : "across batches");
        SetWindow(2, false);
        WorkingParam.ReadAhead = 0;
        StartBatch(2);
        ASSERT_FALSE(HasFatalFailure());
        for (int i = 0; i < 2; ++i) {
            ASSERT_EQ(Transfer(Mech::Native).rc, TWRC_XFERDONE) << Condition();
            if (i == 1) {
                EXPECT_GT(ScanState().PageCounter, 0);
                EXPECT_GT(ScanState().PreviousPageCounter, 0);
                // The model's counting kind, for the batch's end.
                CurrentModelRecord.ControlFlags = perBatch ? restore.word | 0x100 : restore.word & ~0x100u;
            }
            EXPECT_EQ(TW_INT16(Pending(MSG_ENDXFER).Count), i == 0 ? -1 : 0);
        }
        EXPECT_EQ(ScanState().PageCounter == 0, perBatch);
        EXPECT_EQ(ScanState().PreviousPageCounter == 0, perBatch);
        TW_USERINTERFACE off{};
        ASSERT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &off), TWRC_SUCCESS);
    }
}

// A sheet that cannot be started at a native transfer ends the transfer
// by the stop option: cancelled with the option off, failed with it on,
// the device's code kept for the error query, and a close request unless
// the feeder only ran empty; no page is handed over.
TEST_F(BatchTest, NativeStartFailureFollowsTheStopOption) {
    struct Restore {
        WORD mode;
        ~Restore() { CacheErrorMode = mode; }
    } restore{CacheErrorMode};
    const struct {
        const char* raise;
        WORD code;
    } failures[] = {{"jam", 271}, {"cover", 272}, {"empty", 273}};
    for (const auto& f : failures)
    for (const WORD option : {WORD{0}, WORD{1}}) {
        SCOPED_TRACE(std::string(f.raise) + (option ? " stop option on" : " stop option off"));
        ASSERT_EQ(SimControl("reset"), 0);
        closeRequests = 0;
        CacheErrorMode = option;
        SetWindow(2, false);
        WorkingParam.ReadAhead = 0;
        StartBatch(3);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(Transfer(Mech::Native).rc, TWRC_XFERDONE) << Condition();
        ASSERT_EQ(TW_INT16(Pending(MSG_ENDXFER).Count), -1);
        ASSERT_EQ(SimControl(std::string("at 1 ") + f.raise), 0);
        const Page page = Transfer(Mech::Native);
        EXPECT_EQ(page.rc, option ? TWRC_FAILURE : TWRC_CANCEL);
        EXPECT_EQ(Condition(), TWCC_OPERATIONERROR);
        EXPECT_EQ(InternalErrorCode, f.code);
        EXPECT_EQ(closeRequests, f.code == 273 ? 0 : 1);
        TW_USERINTERFACE off{};
        Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &off);
    }
}

// With the RAM cache, a first page that the read-ahead could not read (its
// sheet jammed at the feed and the user cancelled) is answered by each
// transfer's own rule: the memory transfer fails with the device's code
// when the stop option is on, the native transfer takes it as no page and
// cancels; both cancel with the option off. Either way the application is
// asked to close the source and nothing stays queued.
TEST_F(BatchTest, RamCacheFirstPageFailureFollowsEachTransfersRule) {
    const WORD savedMode = CacheErrorMode;
    for (const Mech mech : {Mech::Memory, Mech::Native})
    for (const WORD option : {WORD{0}, WORD{1}}) {
        SCOPED_TRACE(std::string(mech == Mech::Native ? "native" : "memory") +
                     (option ? ", stop option on" : ", stop option off"));
        ASSERT_EQ(SimControl("reset"), 0);
        closeRequests = 0;
        InternalErrorCode = 0;
        CacheErrorMode = option;
        SetWindow(2, false);
        WorkingParam.ReadAhead = 2;
        StartBatch(3);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(SimControl("at 1 jam"), 0);
        plat::PushHeadlessMessageBoxAnswer(plat::IDCANCEL);
        const Page page = Transfer(mech);
        const bool fails = mech == Mech::Memory && option == 1;
        EXPECT_EQ(page.rc, fails ? TWRC_FAILURE : TWRC_CANCEL);
        EXPECT_EQ(Condition(), fails ? TWCC_OPERATIONERROR : TWCC_SUCCESS);
        if (fails) { EXPECT_EQ(InternalErrorCode, 271); }
        EXPECT_EQ(closeRequests, 1);
        EXPECT_FALSE(PageListExists());
        EXPECT_EQ(Pending(MSG_ENDXFER).Count, 0);
        TW_USERINTERFACE off{};
        Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &off);
    }
    CacheErrorMode = savedMode;
    WorkingParam.ReadAhead = 0;
}

// A continuous manual feed asks for each next sheet when the page before
// it ends: every sheet put in is delivered once, and the feeder running
// empty ends the batch quietly (Count 0, state 5, no close request).
TEST_F(BatchTest, ContinuousManualFeedTakesEverySheetAndEndsAtAnEmptyFeeder) {
    for (const Mech mech : {Mech::Native, Mech::Memory}) {
        SCOPED_TRACE(mech == Mech::Native ? "native" : "memory");
        closeRequests = 0;
        SetWindow(2, false);
        WorkingParam.ReadAhead = 0;
        WorkingParam.ContinuousManualFeed = 1;
        StartBatch(3);
        ASSERT_FALSE(HasFatalFailure());
        const DWORD guidePages = ErrorGuideJob().pagesRead;
        std::set<std::vector<BYTE>> seen;
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE("image " + std::to_string(i));
            const Page page = Transfer(mech);
            ASSERT_EQ(page.rc, TWRC_XFERDONE) << Condition();
            ExpectPageOfWindow(page);
            EXPECT_TRUE(seen.insert(page.rows).second) << "a page handed over twice";
            // Each page from the feeder counts once for the error guide, by
            // either transfer.
            EXPECT_EQ(ErrorGuideJob().pagesRead - guidePages, DWORD(i + 1));
            EXPECT_EQ(TW_INT16(Pending(MSG_ENDXFER).Count), i < 2 ? -1 : 0);
        }
        EXPECT_EQ(DsState, 5);
        EXPECT_EQ(closeRequests, 0);
        WorkingParam.ContinuousManualFeed = 0;
        TW_USERINTERFACE off{};
        Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &off);
    }
}

// On a model that reads the first block of the next sheet ahead (extended
// function 0x80000009 without 0x8000000A or 0x80000038, a family other than
// 13 to 15, a drain length; read-ahead option 1), MSG_ENDXFER reads it once
// the sheet is started, from the feeder and under a continuous manual feed:
// a sheet that jams at its first read ends the batch there (Count 0, state
// 5), not at the next transfer. The list of functions outlives the test: the
// fixture's disable may still read it.
TEST_F(BatchTest, PreReadOfTheNextSheetEndsTheBatchAtItsJam) {
    const ScannerTableEntry savedModel = CurrentModelRecord;
    static std::vector<DWORD> functions;
    functions.assign(1, 0);
    if (const DWORD* list = savedModel.ExtendedFunctions)
        for (DWORD i = 1; i <= list[0]; ++i)
            if (list[i] != 0x8000000A && list[i] != 0x80000038) functions.push_back(list[i]);
    functions.push_back(0x80000009);
    functions[0] = static_cast<DWORD>(functions.size() - 1);
    for (const WORD continuous : {WORD{0}, WORD{1}}) {
        SCOPED_TRACE(continuous ? "continuous manual feed" : "feeder");
        SetWindow(2, false);
        CurrentModelRecord.ExtendedFunctions = functions.data();
        CurrentModelRecord.FamilyCode = 3;
        CurrentModelRecord.DrainLength = 4096;
        WorkingParam.ReadAhead = 1;
        WorkingParam.ContinuousManualFeed = continuous;
        ASSERT_EQ(SimControl("pages generated 3"), 0);
        ASSERT_EQ(SimControl("jamread 2"), 0);  // the second sheet jams at its first read
        StartBatch(0);
        ASSERT_FALSE(HasFatalFailure());
        const Page page = Transfer(Mech::Native);
        EXPECT_EQ(page.rc, TWRC_XFERDONE) << Condition();
        EXPECT_EQ(TW_INT16(Pending(MSG_ENDXFER).Count), 0);
        EXPECT_EQ(DsState, 5);
        WorkingParam.ContinuousManualFeed = 0;
        WorkingParam.ReadAhead = 0;
        CurrentModelRecord = savedModel;
        TW_USERINTERFACE off{};
        Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &off);
    }
}

// Notice 4057, the paper left in the feeder, was shown since the boxes
// were last cleared.
bool PaperLeftNoticeShown() {
    for (const auto& box : plat::ShownMessageBoxes())
        if (box.text.find("Some paper remain in ADF") != std::string::npos) return true;
    return false;
}

// A batch that ends while paper is still in the feeder tells the user to
// take it out (notice 4057), on models that report it and with the
// source's option on, whether the pages were read ahead or not; a feeder
// that ran empty, the option off, or a model without the report show
// nothing.
TEST_F(BatchTest, PaperLeftInTheFeederAtTheBatchEndIsReported) {
    struct Restore {
        DWORD report;
        WORD inform;
        ~Restore() {
            CurrentModelRecord.PaperLeftReport = report;
            SourceOptions().InformCloseRequest = inform;
        }
    } restore{CurrentModelRecord.PaperLeftReport, SourceOptions().InformCloseRequest};
    const struct {
        const char* name;
        int sheets;
        DWORD report;
        WORD inform;
        bool shown;
    } cases[] = {
        {"paper left", 4, 1, 1, true},
        {"feeder empty", 2, 1, 1, false},
        {"option off", 4, 1, 0, false},
        {"model without the report", 4, 0, 1, false},
    };
    for (const WORD readAhead : {WORD{0}, WORD{2}})
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (readAhead ? ", read ahead" : ""));
        ASSERT_EQ(SimControl("reset"), 0);
        CurrentModelRecord.PaperLeftReport = c.report;
        SourceOptions().InformCloseRequest = c.inform;
        SetWindow(2, false);
        WorkingParam.ReadAhead = readAhead;
        StartBatch(c.sheets, 2);
        ASSERT_FALSE(HasFatalFailure());
        plat::ClearShownMessageBoxes();
        for (int i = 0; i < 2; ++i) {
            ASSERT_EQ(Transfer(Mech::Native).rc, TWRC_XFERDONE) << Condition();
            EXPECT_EQ(TW_INT16(Pending(MSG_ENDXFER).Count), i == 0 ? -1 : 0);
        }
        EXPECT_EQ(PaperLeftNoticeShown(), c.shown);
        TW_USERINTERFACE off{};
        Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &off);
    }
    WorkingParam.ReadAhead = 0;
}

// A batch read ahead whose transfers the application used up checks the
// feeder path once more: paper that the device still holds there (a sheet
// it noted as fed twice) is reported with notice 4057, unless the source's
// after-batch paper check is off or automatic deskew is on; a path that
// holds nothing shows nothing.
TEST_F(BatchTest, PaperInTheFeederPathAfterARamCacheBatchIsReported) {
    struct Restore {
        WORD check, border;
        ~Restore() {
            SourceOptions().AfterAdfPaperChk = check;
            WorkingParam.ReadAhead = 0;
            WorkingParam.BorderDetection = border;
        }
    } restore{SourceOptions().AfterAdfPaperChk, WorkingParam.BorderDetection};
    const struct {
        const char* name;
        bool paperHeld;
        WORD check, border;
        bool shown;
    } cases[] = {
        {"paper held", true, 1, 0, true},
        {"nothing held", false, 1, 0, false},
        {"check off", true, 0, 0, false},
        {"automatic deskew", true, 1, 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(SimControl("reset"), 0);
        SourceOptions().AfterAdfPaperChk = c.check;
        SetWindow(2, false);
        WorkingParam.ReadAhead = 2;
        WorkingParam.BorderDetection = c.border;
        StartBatch(3, 1);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(UsesRamCache());
        if (c.paperHeld) { ASSERT_EQ(SimControl("doublefeedat 1"), 0); }
        plat::ClearShownMessageBoxes();
        ASSERT_EQ(Transfer(Mech::Native).rc, TWRC_XFERDONE) << Condition();
        EXPECT_EQ(Pending(MSG_ENDXFER).Count, 0);
        EXPECT_EQ(PaperLeftNoticeShown(), c.shown);
        TW_USERINTERFACE off{};
        Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &off);
    }
}

}  // namespace
