// What a user's scan gives with the product's own pipeline, through the
// whole stack (the data source manager, the source, scanctl, the support
// library and the simulated scanner): black and white that keeps solid areas
// solid, blank pages of real paper (with its noise) told from marked ones,
// automatic brightness that leaves an empty page as it is, and barcode
// detection on pages that carry no code.
#include "source/tests/stack/EndToEndSession.h"
#include "source/tests/stack/ProductPipeline.h"
#include "source/tests/stack/ReceivedImage.h"

#include "source/core/CustomVocabulary.h"
#include "source/engine/PipelineBinding.h"

#include "platform/base/PageBuffers.h"
#include "platform/twain/app/TwainApp.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace e2e {
namespace scan_outcome_stack_tests {
namespace {

// An info's item (the records are packed: the field may be unaligned).
TW_UINTPTR ItemOf(const TW_INFO& info) {
    TW_UINTPTR v = 0;
    std::memcpy(&v, reinterpret_cast<const char*>(&info) + offsetof(TW_INFO, Item), sizeof v);
    return v;
}

// A letter sheet at 300 dpi of paper grey 240 with sensor noise (standard
// deviation 11, as real paper scans), optionally with a line of print
// 600 x 30 pixels. The noise is made once.
std::vector<uint8_t> NoisyPaper(bool marked) {
    constexpr uint32_t w = 2550, h = 3300;
    static const std::vector<uint8_t> paper = [] {
        std::vector<uint8_t> g(size_t(w) * h);
        uint32_t seed = 1;
        for (size_t i = 0; i < g.size(); ++i) {
            // Four uniform values make a near-normal one (deviation 1/sqrt(3)).
            int sum = 0;
            for (int k = 0; k < 4; ++k) {
                seed = seed * 1664525u + 1013904223u;
                sum += static_cast<int>(seed >> 24);
            }
            const double z = (sum / 255.0 - 2.0) * std::sqrt(3.0);
            g[i] = static_cast<uint8_t>(std::lround(std::clamp(240.0 + 11.0 * z, 0.0, 255.0)));
        }
        return g;
    }();
    std::vector<uint8_t> g = paper;
    if (marked)
        for (uint32_t y = 1500; y < 1530; ++y)
            for (uint32_t x = 900; x < 1500; ++x) g[size_t(y) * w + x] = 30;
    return g;
}

class ScanOutcome : public EndToEnd {
protected:
    void SetUp() override {
        EndToEnd::SetUp();
        ASSERT_TRUE(UseProductPipeline());
    }

    // The hopper holds one picture file per sheet, in this order.
    void LoadPictures(const std::vector<std::vector<uint8_t>>& sheets) {
        const std::string folder = plat::test::MakeTempDir("sheets");
        for (size_t i = 0; i < sheets.size(); ++i) {
            std::ofstream f(folder + "/sheet" + std::to_string(10 + i) + ".pgm", std::ios::binary);
            f << "P5\n2550 3300\n255\n";
            f.write(reinterpret_cast<const char*>(sheets[i].data()), static_cast<std::streamsize>(sheets[i].size()));
        }
        ASSERT_EQ(SimScannerControl(0, ("pages folder " + folder).c_str()), 0);
    }
    void Sheets(const std::vector<std::string>& layouts) {
        for (const std::string& l : layouts) ASSERT_EQ(SimScannerControl(0, ("sheet " + l).c_str()), 0) << l;
    }

    struct Received {
        ReceivedImage image;
        TW_INT16 barcodeRc = -1;       // ReturnCode of TWEI_BARCODECOUNT
        TW_UINT16 barcodeItems = 0;    // its NumItems
        TW_UINTPTR barcodeCount = 0;   // its item
        TW_INT16 lengthRc = -1;        // ReturnCode of TWEI_BARCODETEXTLENGTH
        TW_UINTPTR lengthItem = 0;     // its first item
    };

    // Scans the hopper with the settings made before (feeder, the pixel
    // type unless kKeep, duplex), taking every page the source delivers by
    // native transfer until it has no more. The batch's end: the answer to
    // the next page's image information once no page is left, with the
    // condition then in `endCondition`.
    static constexpr TW_UINT16 kKeep = 0xFFFF;
    ::testing::AssertionResult ScanAll(TW_UINT16 pixelType, bool duplex, std::vector<Received>& pages, int images = -1) {
        SetOne(CAP_FEEDERENABLED, TWTY_BOOL, 1);
        if (SetOne(CAP_XFERCOUNT, TWTY_INT16, static_cast<uint32_t>(images)) != TWRC_SUCCESS) return Fail("count");
        if (SetOne(CAP_DUPLEXENABLED, TWTY_BOOL, duplex ? 1 : 0) != TWRC_SUCCESS) return Fail("duplex");
        if (pixelType != kKeep && SetOne(ICAP_PIXELTYPE, TWTY_UINT16, pixelType) != TWRC_SUCCESS)
            return Fail("pixel type");
        TW_USERINTERFACE ui{};
        if (Call(DAT_USERINTERFACE, MSG_ENABLEDS, &ui) != TWRC_SUCCESS) return Fail("MSG_ENABLEDS");
        enabled_ = true;
        for (;;) {
            TW_IMAGEINFO info{};
            const TW_UINT16 rc = Image(DAT_IMAGEINFO, MSG_GET, &info);
            if (rc != TWRC_SUCCESS) {
                endRc = rc;
                endCondition = Status();
                break;
            }
            TW_HANDLE dib = nullptr;
            const TW_UINT16 xrc = Image(DAT_IMAGENATIVEXFER, MSG_GET, &dib);
            if (xrc == TWRC_CANCEL) {
                endRc = xrc;
                endCondition = Status();
                TW_PENDINGXFERS p{};
                if (Call(DAT_PENDINGXFERS, MSG_ENDXFER, &p) != TWRC_SUCCESS) return Fail("MSG_ENDXFER after the end");
                endCount = p.Count;
                break;
            }
            if (xrc != TWRC_XFERDONE) return Fail("native transfer");
            Received r;
            const std::vector<uint8_t> bytes = capstest::Take(dib);
            r.image = FromDib(bytes.data(), bytes.size());
            if (!r.image.Valid()) return ::testing::AssertionFailure() << "a page did not decode";
            std::vector<uint8_t> record(sizeof(TW_EXTIMAGEINFO) + sizeof(TW_INFO));
            auto* ext = reinterpret_cast<TW_EXTIMAGEINFO*>(record.data());
            ext->NumInfos = 2;
            ext->Info[0].InfoID = TWEI_BARCODECOUNT;
            ext->Info[1].InfoID = TWEI_BARCODETEXTLENGTH;
            if (Image(DAT_EXTIMAGEINFO, MSG_GET, ext) != TWRC_SUCCESS) return Fail("DAT_EXTIMAGEINFO");
            r.barcodeRc = static_cast<TW_INT16>(ext->Info[0].ReturnCode);
            r.barcodeItems = ext->Info[0].NumItems;
            r.barcodeCount = ItemOf(ext->Info[0]);
            r.lengthRc = static_cast<TW_INT16>(ext->Info[1].ReturnCode);
            r.lengthItem = ext->Info[1].NumItems == 1 ? ItemOf(ext->Info[1]) : ~TW_UINTPTR{0};
            pages.push_back(std::move(r));
            TW_PENDINGXFERS p{};
            if (Call(DAT_PENDINGXFERS, MSG_ENDXFER, &p) != TWRC_SUCCESS) return Fail("MSG_ENDXFER");
            if (p.Count == 0) {
                endRc = TWRC_SUCCESS;
                endCondition = TWCC_SUCCESS;
                break;
            }
        }
        TW_USERINTERFACE off{};
        Call(DAT_USERINTERFACE, MSG_DISABLEDS, &off);
        enabled_ = false;
        return ::testing::AssertionSuccess();
    }

    TW_UINT16 endRc = 0, endCondition = 0, endCount = 0;
};

// The share of a grey page's pixels darker than `level`, and its mean.
std::pair<double, double> DarkShareAndMean(const ReceivedImage& p, int level) {
    uint64_t dark = 0, sum = 0;
    for (uint32_t y = 0; y < p.height; ++y)
        for (uint32_t x = 0; x < p.width; ++x) {
            const uint8_t v = p.rows[size_t(p.RowBytes()) * y + x];
            dark += v < level;
            sum += v;
        }
    const double n = double(p.width) * p.height;
    return {dark / n, sum / n};
}

// The share of black pixels of a line-art page in [x0, x1) x [y0, y1).
double Fill(const ReceivedImage& p, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) {
    uint64_t dark = 0;
    for (uint32_t y = y0; y < y1; ++y)
        for (uint32_t x = x0; x < x1; ++x) dark += p.Dark(x, y);
    return double(dark) / (double(x1 - x0) * (y1 - y0));
}

// Black and white by the source's default (the dynamic threshold with
// background pattern removal) on a 7 x 9.5 inch document with three grey
// squares an inch across (the device gives them 112, 158 and 199), its
// sheet number in bold print cells and lines of words: the squares, the
// digit's foot beside them and the words are filled, not outlined; the
// paper around them stays white. With border detection off the page is the
// whole window, and the black backing around the document stays a solid
// band too.
TEST_F(ScanOutcome, BlackAndWhiteKeepsSolidAreasSolid) {
    for (const bool border : {true, false}) {
        SCOPED_TRACE(border ? "cut to the document" : "the whole window");
        ASSERT_EQ(SetOne(ICAP_AUTOMATICBORDERDETECTION, TWTY_BOOL, border), TWRC_SUCCESS) << Status();
        Sheets({"greys text size 7 9.5 at 0.75 0.7"});
        std::vector<Received> pages;
        ASSERT_TRUE(ScanAll(TWPT_BW, false, pages, 1));
        ASSERT_EQ(pages.size(), 1u);
        const ReceivedImage& p = pages[0].image;
        ASSERT_EQ(p.bits, 1u);
        // The document's top-left corner on the page.
        uint32_t ox = 0, oy = 0;
        if (!border) {
            while (ox < p.width && p.Dark(ox, p.height / 2)) ++ox;
            while (oy < p.height && p.Dark(p.width / 2, oy)) ++oy;
            EXPECT_NEAR(ox, 225, 3);
            EXPECT_NEAR(oy, 210, 3);
            EXPECT_GT(Fill(p, 10, 10, ox - 10, p.height - 10), 0.999) << "backing band";
        }
        // The squares: 1594 to 1894 down, from 600 across, 300 apart. The
        // dark one is filled, the light one white, the middle one either,
        // but whole: not an outline.
        const auto square = [&](int i, uint32_t inset) {
            const uint32_t x = ox + 600 + 300 * i, y = oy + 1594;
            return Fill(p, x + inset, y + inset, x + 300 - inset, y + 300 - inset);
        };
        EXPECT_GT(square(0, 12), 0.999);
        EXPECT_LT(square(2, 12), 0.001);
        const double middle = square(1, 12);
        EXPECT_TRUE(middle > 0.99 || middle < 0.01) << middle;
        // The foot of the digit "1" (three print cells, 1519 to 1556 down)
        // and a word of the first text line.
        EXPECT_GT(Fill(p, ox + 999, oy + 1524, ox + 1101, oy + 1551), 0.999) << "foot of the digit";
        EXPECT_GT(Fill(p, ox + 230, oy + 305, ox + 280, oy + 325), 0.999) << "a word";
        // Paper beside the squares and below them.
        EXPECT_LT(Fill(p, ox + 1560, oy + 1580, ox + 2000, oy + 1900), 0.0005);
        EXPECT_LT(Fill(p, ox + 300, oy + 1920, ox + 1800, oy + 1960), 0.0005);
    }
}

// Blank sheets of real paper (grey 240 with sensor noise of deviation 11,
// nothing on them) and plain white ones are discarded with
// ICAP_AUTODISCARDBLANKPAGES set to TWBP_AUTO at the default sensitivity;
// the sheet with a line of print is kept.
TEST_F(ScanOutcome, BlankSheetsOfRealPaperAreDiscarded) {
    ASSERT_EQ(SetOne(ICAP_AUTODISCARDBLANKPAGES, TWTY_INT32, static_cast<uint32_t>(TWBP_AUTO)), TWRC_SUCCESS)
        << Status();
    std::vector<uint8_t> white(size_t(2550) * 3300, 255);
    LoadPictures({NoisyPaper(false), NoisyPaper(true), white, NoisyPaper(false)});
    std::vector<Received> pages;
    ASSERT_TRUE(ScanAll(TWPT_GRAY, false, pages));
    ASSERT_EQ(pages.size(), 1u);
    // The print: 600 x 30 pixels of it.
    const auto [dark, mean] = DarkShareAndMean(pages[0].image, 100);
    EXPECT_NEAR(dark * pages[0].image.width * pages[0].image.height, 600 * 30, 3000);
    EXPECT_EQ(endRc, TWRC_SUCCESS);
}

// Automatic brightness (on by default) leaves a blank sheet of real paper as
// it is: not darkened, no dark specks made of its noise.
TEST_F(ScanOutcome, AutomaticBrightnessLeavesAnEmptyPageAsItIs) {
    LoadPictures({NoisyPaper(false)});
    std::vector<Received> pages;
    ASSERT_TRUE(ScanAll(TWPT_GRAY, false, pages));
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_EQ(pages[0].image.bits, 8u);
    const auto [dark, mean] = DarkShareAndMean(pages[0].image, 100);
    EXPECT_GE(mean, 238.0);
    EXPECT_LT(dark, 1e-5);
}

// A batch whose sheets are all blank, with discard on, ends normally with no
// page for every transfer mechanism: the transfer answers as a cancelled
// one (TWRC_CANCEL, no error condition, no message box), the source asks to
// be closed, and the pending count is 0; twainapp reports a scan of no page.
TEST_F(ScanOutcome, ABatchOfBlankSheetsEndsWithoutAPage) {
    // table: transfer mechanism, pixel type (grey pages take longer in the
    // pipeline, so the read side has ended before the application asks)
    const std::pair<TW_UINT16, TW_UINT16> cases[] = {
        {TWSX_NATIVE, TWPT_BW}, {TWSX_MEMORY, TWPT_GRAY}};
    for (const auto& [mech, pixel] : cases) {
        SCOPED_TRACE(std::to_string(mech) + " " + std::to_string(pixel));
        ASSERT_EQ(SetOne(ICAP_AUTODISCARDBLANKPAGES, TWTY_INT32, static_cast<uint32_t>(TWBP_AUTO)), TWRC_SUCCESS);
        ASSERT_EQ(SetOne(ICAP_XFERMECH, TWTY_UINT16, mech), TWRC_SUCCESS);
        ASSERT_EQ(SetOne(ICAP_PIXELTYPE, TWTY_UINT16, pixel), TWRC_SUCCESS);
        LoadPictures({NoisyPaper(false), NoisyPaper(false)});
        SetOne(CAP_FEEDERENABLED, TWTY_BOOL, 1);
        g_notices.clear();
        plat::ClearShownMessageBoxes();
        TW_USERINTERFACE ui{};
        ASSERT_EQ(Call(DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS);
        enabled_ = true;
        TW_IMAGEINFO info{};
        Image(DAT_IMAGEINFO, MSG_GET, &info);
        TW_UINT16 rc = TWRC_FAILURE;
        if (mech == TWSX_NATIVE) {
            TW_HANDLE dib = nullptr;
            rc = Image(DAT_IMAGENATIVEXFER, MSG_GET, &dib);
        } else {
            std::vector<uint8_t> strip(65536);
            TW_IMAGEMEMXFER x{};
            x.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
            x.Memory.Length = static_cast<TW_UINT32>(strip.size());
            x.Memory.TheMem = strip.data();
            rc = Image(DAT_IMAGEMEMXFER, MSG_GET, &x);
        }
        EXPECT_EQ(rc, TWRC_CANCEL);
        EXPECT_EQ(Status(), TWCC_SUCCESS);
        EXPECT_EQ(ShownBoxes(), "");
        EXPECT_NE(std::find(g_notices.begin(), g_notices.end(), MSG_CLOSEDSREQ), g_notices.end());
        TW_PENDINGXFERS pending{};
        EXPECT_EQ(Call(DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_SUCCESS);
        EXPECT_EQ(pending.Count, 0);
        TW_USERINTERFACE off{};
        EXPECT_EQ(Call(DAT_USERINTERFACE, MSG_DISABLEDS, &off), TWRC_SUCCESS);
        enabled_ = false;
    }
    // twainapp, as a user runs it, ends the same batch as a scan of no page.
    LoadPictures({NoisyPaper(false), NoisyPaper(false)});
    Close();
    app_.CloseDsm();
    std::ostringstream out, err;
    const std::string folder = plat::test::MakeTempDir("pages");
    const int code = twainapp::RunTwainApp(
        {"scan", "Korvane", "--out", folder, "--pixel", "gray", "--set", "ICAP_AUTODISCARDBLANKPAGES=TWBP_AUTO"}, out, err);
    EXPECT_EQ(code, 0) << err.str();
    EXPECT_NE(out.str().find("scanned 0 page(s) into " + folder +
                             ": every page the source read was blank and dropped (ICAP_AUTODISCARDBLANKPAGES)\n"),
              std::string::npos)
        << out.str();
    EXPECT_EQ(err.str(), "");
    ASSERT_EQ(app_.OpenDsm(), TWRC_SUCCESS);
    ASSERT_TRUE(Open());
}

// Sheets of words printed on both sides, turned every way, at each class
// of resolution the blank-page unit judges (as scanned up to 200 dpi,
// reduced by two up to 400, by three above), duplex with blank-page discard
// on: every side is kept. The back of such a sheet has its own lines where
// the mirrored lines of its front lie, as dark as the front's: they are
// print, not the front shining through, and no side is taken for blank.
TEST_F(ScanOutcome, DuplexTextSheetsKeepEverySideAtEveryResolution) {
    ASSERT_EQ(SetOne(ICAP_AUTODISCARDBLANKPAGES, TWTY_INT32, static_cast<uint32_t>(TWBP_AUTO)), TWRC_SUCCESS)
        << Status();
    for (const int dpi : {100, 150, 300, 400, 600}) {
        SCOPED_TRACE(testing::Message() << dpi << " dpi");
        ASSERT_EQ(SetResolution(dpi), TWRC_SUCCESS) << Status();
        Sheets({"text turn 0", "text turn 90", "text turn 180", "text turn 270"});
        std::vector<Received> pages;
        ASSERT_TRUE(ScanAll(TWPT_BW, true, pages, 8));
        ASSERT_EQ(pages.size(), 8u);
        EXPECT_EQ(endRc, TWRC_SUCCESS);
        for (size_t i = 0; i < pages.size(); ++i) {
            SCOPED_TRACE(i);
            // Lines of words cover some percent of a side; a blank one none.
            uint64_t dark = 0;
            const ReceivedImage& p = pages[i].image;
            for (uint32_t y = 0; y < p.height; y += 2)
                for (uint32_t x = 0; x < p.width; x += 2) dark += p.Dark(x, y);
            EXPECT_GT(dark * 4, uint64_t{p.width} * p.height / 100);
        }
    }
}

// The page memory kept for the next pages leaves room for the pages in
// flight: while an application takes large pages slowly, what is in use and
// what is kept together stays within the kept memory's bound, or within what
// the pages in flight hold when they pass it, so that a high resolution
// slows the batch (freed page memory goes back instead of waiting beside
// them) rather than growing the memory by the blocks a count allows. The
// bounds are set small here so that colour pages of 300 dpi show them: the
// pages in flight as the source counts them, and the kept page memory.
TEST_F(ScanOutcome, KeptPageMemoryLeavesRoomForThePagesInFlight) {
    const std::string ini = std::string(TWSOURCE_TEST_DIR) + "/vdwReadThreadParam.ini";
    struct Restore {
        std::string ini;
        ~Restore() {
            std::remove(ini.c_str());
            plat::PageBufferSetLimits(20, size_t{1024} << 20);  // the pipeline core's own bounds
        }
    } restore{ini};
    ASSERT_TRUE(plat::test::WriteFile(ini, "[Common]\nQueuedPagesMaxMB=96\n"));
    Close();
    ASSERT_TRUE(Open());  // the source reads its settings as it is made
    constexpr size_t kBound = size_t{96} << 20;
    plat::PageBufferSetLimits(20, kBound);
    const OnxipEntryTable& pipeline = OnxipEntries();
    ASSERT_NE(pipeline.GetMemStat, nullptr);
    std::atomic<bool> scanning{true};
    std::atomic<size_t> excess{0}, most{0};
    std::thread watch([&] {
        while (scanning) {
            // In use read on both sides of the mapped bytes: a page allocated
            // in between counts in both.
            uint64_t inUse = 0, inUseAfter = 0;
            pipeline.GetMemStat(nullptr, nullptr, &inUse, nullptr);
            const size_t mapped = plat::PageBuffersMappedBytes();
            pipeline.GetMemStat(nullptr, nullptr, &inUseAfter, nullptr);
            inUse = std::max(inUse, inUseAfter);
            most = std::max(most.load(), mapped);
            const size_t room = std::max<size_t>(kBound, static_cast<size_t>(inUse));
            if (mapped > room) excess = std::max(excess.load(), mapped - room);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    constexpr int kSheets = 6;
    ASSERT_TRUE(Start({TWPT_RGB, 300, TWSS_USLETTER, true, TWSX_NATIVE, kSheets}));
    for (int i = 0; i < 2 * kSheets; ++i) {
        SCOPED_TRACE(i);
        // The application is slow: the source reads on to its bound.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        Page page;
        int pending = -1;
        ASSERT_TRUE(Next(TWSX_NATIVE, page, pending));
        EXPECT_EQ(pending, i + 1 < 2 * kSheets ? -1 : 0);
    }
    scanning = false;
    watch.join();
    // A colour page of 300 dpi is 25 MB. Beyond what is in use stand a page
    // read in strips, which holds address space to grow into, and a block
    // freed in the middle of a sample; kept blocks beside a full bound would
    // add the bound (96 MB).
    EXPECT_LE(excess.load(), size_t{64} << 20) << most.load() / 1048576.0 << " MB at most";
}

// With barcode detection on, duplex sheets with and without a code: every
// side is delivered; the side with the code reports it, every other side
// reports none (the count entry without an item, TWRC_DATANOTAVAILABLE, and
// a text length of 0).
TEST_F(ScanOutcome, PagesWithoutABarcodeAreDelivered) {
    ASSERT_EQ(SetOne(ICAP_BARCODEDETECTIONENABLED, TWTY_BOOL, 1), TWRC_SUCCESS) << Status();
    Sheets({"text size 7 9.5 at 0.75 0.7", "barcode KV-63 text size 7 9.5 at 0.75 0.7"});
    std::vector<Received> pages;
    ASSERT_TRUE(ScanAll(kKeep, true, pages, 4));
    ASSERT_EQ(pages.size(), 4u);
    for (size_t i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(i);
        if (i == 2) {
            EXPECT_EQ(pages[i].barcodeRc, TWRC_SUCCESS);
            EXPECT_EQ(pages[i].barcodeCount, 1u);
        } else {
            EXPECT_EQ(pages[i].barcodeRc, TWRC_DATANOTAVAILABLE);
            EXPECT_EQ(pages[i].barcodeItems, 0u);
            EXPECT_EQ(pages[i].lengthRc, TWRC_SUCCESS);
            EXPECT_EQ(pages[i].lengthItem, 0u);
        }
    }
}


}  // namespace
}  // namespace scan_outcome_stack_tests
}  // namespace e2e
