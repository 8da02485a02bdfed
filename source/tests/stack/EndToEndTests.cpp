// Scans through the whole stack as an application does it: the data source
// manager, twsource, the scan engine and pipeline core, scanctl, the support
// library and the simulated scanner. The received pages are checked against
// what the simulated scanner drew (size, sheet number, side).
//
// The pipeline runs with the test units beside the core (its real geometry
// plug-ins are not built), so these scans use whole-page frames: cutting a
// frame out of the page is the pipeline's work.
#include "source/core/CTWAINDS_Vondra.h"
#include "source/caps/tests/TwainBytes.h"
#include "simscanner/ImageSource.h"
#include "simscanner/SimScanner.h"

#include "platform/testsupport/TestSupport.h"
#include "platform/twain/tests/TwainTestSupport.h"
#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>
#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's count of live heap bytes.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

extern "C" TW_UINT16 DS_Entry(TW_IDENTITY* origin, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, void* data);

namespace {

const std::string kCoreDir = std::string(TWSOURCE_TEST_DIR) + "/OnxipCore";

std::vector<TW_UINT16> g_notices;  // MSG_XFERREADY, MSG_CLOSEDSREQ ... as the application received them

TW_UINT16 AppCallback(TW_IDENTITY*, TW_IDENTITY*, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void*) {
    if (dg == DG_CONTROL && dat == DAT_NULL) g_notices.push_back(msg);
    return TWRC_SUCCESS;
}

std::string ShownBoxes() {
    std::string all;
    for (const auto& box : plat::ShownMessageBoxes()) all += "\nbox: " + box.text;
    return all;
}

// A received page: its size, depth and a reader of dark pixels (top row 0).
struct Page {
    int width = 0, height = 0, bits = 0;
    std::vector<uint8_t> bytes;  // the DIB (native) or the rows (memory)
    std::function<bool(uint32_t, uint32_t)> dark;
};

// A native transfer's DIB: header, palette, bottom-up rows.
Page FromDib(std::vector<uint8_t> dib) {
    Page p;
    p.bytes = std::move(dib);
    if (p.bytes.size() < 40) return p;
    uint32_t header = 0, used = 0;
    int32_t w = 0, h = 0;
    uint16_t bits = 0;
    std::memcpy(&header, &p.bytes[0], 4);
    std::memcpy(&w, &p.bytes[4], 4);
    std::memcpy(&h, &p.bytes[8], 4);
    std::memcpy(&bits, &p.bytes[14], 2);
    std::memcpy(&used, &p.bytes[32], 4);
    p.width = w;
    p.height = h < 0 ? -h : h;
    p.bits = bits;
    const size_t colours = bits <= 8 ? (used ? used : 1u << bits) : 0;
    const size_t pixels = header + colours * 4;
    const size_t stride = ((size_t(w) * bits + 31) / 32) * 4;
    if (pixels + stride * p.height > p.bytes.size()) return p;
    const bool bottomUp = h > 0;
    const int height = p.height;
    const uint8_t* base = p.bytes.data();
    p.dark = [=](uint32_t x, uint32_t y) {
        const uint8_t* row = base + pixels + stride * (bottomUp ? height - 1 - y : y);
        if (bits == 24) return row[3 * x] < 128 && row[3 * x + 1] < 128 && row[3 * x + 2] < 128;
        const uint32_t index = bits == 8 ? row[x] : (row[x >> 3] >> (7 - (x & 7))) & 1;
        const uint8_t* rgb = base + header + 4 * index;
        return rgb[0] < 128 && rgb[1] < 128 && rgb[2] < 128;
    };
    return p;
}

class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        std::ofstream(kCoreDir + "/OnxipDefaultScan.onxs")
            << "IPU|GeometryTestUnits\nIPU|EngineTestUnits\nIPU-END\nSCAN-GRAY-DEVICE|ALL\n";
        plat::SetMessageBoxHeadless(true);
        plat::ClearShownMessageBoxes();
        twtest::UseTestSources();
        TW_IDENTITY loader = twtest::App("Loader").id;
        const std::string idFile = plat::test::MakeTempDir() + "/models.id";
        ASSERT_TRUE(plat::test::WriteFile(idFile, "0,Model Under Test\n"));
        std::vector<char> rec(sizeof(tagTW_EXT_SCANNERINFO) + idFile.size() + 1, 0);
        const tagTW_EXT_SCANNERINFO info{0, 0, 0, 1};
        std::memcpy(rec.data(), &info, sizeof info);
        std::memcpy(rec.data() + sizeof info, idFile.c_str(), idFile.size() + 1);
        ASSERT_EQ(DS_Entry(&loader, DG_CONTROL, DAT_EXT_SCANNERINFOFILE_ID, MSG_SET, rec.data()), TWRC_SUCCESS);
        ASSERT_EQ(app_.OpenDsm(), TWRC_SUCCESS);
        ASSERT_EQ(app_.Dsm(DAT_IDENTITY, MSG_GETFIRST, &src_), TWRC_SUCCESS);
        ASSERT_TRUE(Open());
        // Enough generated sheets for every scan of a test.
        ASSERT_EQ(SimScannerControl(0, "pages generated 100"), 0);
    }
    void TearDown() override {
        Close();
        app_.CloseDsm();
        std::remove((kCoreDir + "/OnxipDefaultScan.onxs").c_str());
    }

    bool Open() {
        opened_ = app_.Dsm(DAT_IDENTITY, MSG_OPENDS, &src_) == TWRC_SUCCESS;
        TW_CALLBACK cb{};
        cb.CallBackProc = reinterpret_cast<TW_MEMREF>(&AppCallback);
        if (opened_) app_.Dsm(DAT_CALLBACK, MSG_REGISTER_CALLBACK, &cb, &src_);
        return opened_;
    }
    void Close() {
        if (!opened_) return;
        TW_PENDINGXFERS p{};
        if (Call(DAT_PENDINGXFERS, MSG_RESET, &p) == TWRC_SUCCESS || enabled_) {
            TW_USERINTERFACE ui{};
            Call(DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
        }
        enabled_ = false;
        app_.Dsm(DAT_IDENTITY, MSG_CLOSEDS, &src_);
        opened_ = false;
    }

    TW_UINT16 Call(TW_UINT16 dat, TW_UINT16 msg, void* data, TW_UINT32 dg = DG_CONTROL) {
        return app_.Dsm(dat, msg, data, &src_, dg);
    }
    TW_UINT16 Image(TW_UINT16 dat, TW_UINT16 msg, void* data) { return Call(dat, msg, data, DG_IMAGE); }
    TW_UINT16 Status() {
        TW_STATUS st{};
        Call(DAT_STATUS, MSG_GET, &st);
        return st.ConditionCode;
    }
    TW_UINT16 SetOne(TW_UINT16 capId, TW_UINT16 itemType, uint32_t item) {
        capstest::AppCap a(capId, TWON_ONEVALUE, capstest::OneValue(itemType, item));
        return Call(DAT_CAPABILITY, MSG_SET, &a.cap);
    }
    TW_UINT16 SetResolution(int dpi) {
        TW_UINT16 rc = TWRC_SUCCESS;
        for (TW_UINT16 id : {ICAP_XRESOLUTION, ICAP_YRESOLUTION}) {
            capstest::AppCap res(id, TWON_ONEVALUE, capstest::Bytes().u16(TWTY_FIX32).fix(dpi, 0));
            if (const TW_UINT16 r = Call(DAT_CAPABILITY, MSG_SET, &res.cap); r != TWRC_SUCCESS) rc = r;
        }
        return rc;
    }

    struct Window {
        TW_UINT16 pixelType;
        int dpi;
        TW_UINT16 paper;  // ICAP_SUPPORTEDSIZES
        bool duplex;
        TW_UINT16 mech;
        int sheets;
    };
    // Sets the window and the transfer, then enables without the window.
    ::testing::AssertionResult Start(const Window& w) {
        if (SetOne(ICAP_UNITS, TWTY_UINT16, TWUN_INCHES) != TWRC_SUCCESS) return Fail("units");
        SetOne(CAP_FEEDERENABLED, TWTY_BOOL, 1);
        if (SetOne(CAP_DUPLEXENABLED, TWTY_BOOL, w.duplex ? 1 : 0) != TWRC_SUCCESS) return Fail("duplex");
        if (SetOne(ICAP_PIXELTYPE, TWTY_UINT16, w.pixelType) != TWRC_SUCCESS) return Fail("pixel type");
        if (SetOne(ICAP_SUPPORTEDSIZES, TWTY_UINT16, w.paper) != TWRC_SUCCESS) return Fail("paper");
        if (SetResolution(w.dpi) != TWRC_SUCCESS) return Fail("resolution");
        if (SetOne(ICAP_XFERMECH, TWTY_UINT16, w.mech) != TWRC_SUCCESS) return Fail("mechanism");
        const int images = w.sheets * (w.duplex ? 2 : 1);
        if (SetOne(CAP_XFERCOUNT, TWTY_INT16, static_cast<uint32_t>(images)) != TWRC_SUCCESS) return Fail("count");
        TW_USERINTERFACE ui{};
        if (Call(DAT_USERINTERFACE, MSG_ENABLEDS, &ui) != TWRC_SUCCESS) return Fail("MSG_ENABLEDS");
        enabled_ = true;
        return ::testing::AssertionSuccess();
    }
    ::testing::AssertionResult Fail(const char* what) {
        return ::testing::AssertionFailure() << what << " refused, condition " << Status() << ShownBoxes();
    }

    // The next page by the mechanism in force, then MSG_ENDXFER; the count
    // of pending transfers the source then reports.
    ::testing::AssertionResult Next(TW_UINT16 mech, Page& page, int& pending) {
        TW_IMAGEINFO info{};
        if (Image(DAT_IMAGEINFO, MSG_GET, &info) != TWRC_SUCCESS) return Fail("DAT_IMAGEINFO");
        if (mech == TWSX_NATIVE) {
            TW_HANDLE dib = nullptr;
            if (Image(DAT_IMAGENATIVEXFER, MSG_GET, &dib) != TWRC_XFERDONE) return Fail("native transfer");
            page = FromDib(capstest::Take(dib));
        } else {
            TW_SETUPMEMXFER setup{};
            if (Call(DAT_SETUPMEMXFER, MSG_GET, &setup) != TWRC_SUCCESS) return Fail("memory set-up");
            std::vector<uint8_t> strip(setup.Preferred);
            page = Page{};
            page.width = info.ImageWidth;
            page.height = info.ImageLength;
            page.bits = info.BitsPerPixel;
            size_t bytesPerRow = 0;
            TW_UINT16 rc = TWRC_SUCCESS;
            while (rc == TWRC_SUCCESS) {
                TW_IMAGEMEMXFER x{};
                x.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
                x.Memory.Length = static_cast<TW_UINT32>(strip.size());
                x.Memory.TheMem = strip.data();
                rc = Image(DAT_IMAGEMEMXFER, MSG_GET, &x);
                if (rc != TWRC_SUCCESS && rc != TWRC_XFERDONE) return Fail("memory transfer");
                bytesPerRow = x.BytesPerRow;
                page.bytes.insert(page.bytes.end(), strip.begin(), strip.begin() + x.BytesWritten);
            }
            const int bits = page.bits;
            const uint8_t* base = page.bytes.data();
            if (bytesPerRow * page.height != page.bytes.size())
                return ::testing::AssertionFailure() << "rows of " << bytesPerRow << " bytes do not make "
                                                     << page.height << " lines: " << page.bytes.size();
            page.dark = [=](uint32_t x, uint32_t y) {
                const uint8_t* row = base + bytesPerRow * y;
                if (bits == 24) return row[3 * x] < 128 && row[3 * x + 1] < 128 && row[3 * x + 2] < 128;
                if (bits == 8) return row[x] < 128;
                // Memory transfers of line art carry 1 = white (TWPF_CHOCOLATE 0 is black).
                return ((row[x >> 3] >> (7 - (x & 7))) & 1) == 0;
            };
        }
        TW_PENDINGXFERS p{};
        if (Call(DAT_PENDINGXFERS, MSG_ENDXFER, &p) != TWRC_SUCCESS) return Fail("MSG_ENDXFER");
        pending = static_cast<TW_INT16>(p.Count);
        return ::testing::AssertionSuccess();
    }

    twtest::App app_{"End To End"};
    TW_IDENTITY src_{};
    bool opened_ = false;
    bool enabled_ = false;
};

// Sizes of the papers in inches.
double PaperWidth(TW_UINT16 paper) { return paper == TWSS_A4 ? 8.27 : 8.5; }
double PaperLength(TW_UINT16 paper) { return paper == TWSS_A4 ? 11.69 : 11.0; }

TEST_F(EndToEnd, PagesArriveInOrderWithTheirWindow) {
    const Window windows[] = {
        {TWPT_GRAY, 150, TWSS_USLETTER, false, TWSX_NATIVE, 2},
        {TWPT_RGB, 200, TWSS_A4, false, TWSX_MEMORY, 2},
        {TWPT_GRAY, 150, TWSS_A4, true, TWSX_NATIVE, 2},
        {TWPT_RGB, 150, TWSS_USLETTER, true, TWSX_MEMORY, 1},
        {TWPT_GRAY, 600, TWSS_USLETTER, false, TWSX_MEMORY, 1},
    };
    for (const Window& w : windows) {
        SCOPED_TRACE(testing::Message() << "pixel type " << w.pixelType << ", " << w.dpi << " dpi, paper " << w.paper
                                        << (w.duplex ? ", duplex" : "") << ", mechanism " << w.mech);
        ASSERT_TRUE(Start(w));
        const int images = w.sheets * (w.duplex ? 2 : 1);
        uint32_t firstSheet = 0;  // the device numbers its sheets over its life
        for (int i = 0; i < images; ++i) {
            SCOPED_TRACE(i);
            Page page;
            int pending = -1;
            ASSERT_TRUE(Next(w.mech, page, pending));
            EXPECT_NEAR(page.width, PaperWidth(w.paper) * w.dpi, 8);
            EXPECT_NEAR(page.height, PaperLength(w.paper) * w.dpi, 2);
            EXPECT_EQ(page.bits, w.pixelType == TWPT_RGB ? 24 : w.pixelType == TWPT_GRAY ? 8 : 1);
            ASSERT_TRUE(page.dark);
            const auto label = simscanner::ReadPageLabel(page.width, page.height, w.dpi, w.dpi, page.dark);
            ASSERT_TRUE(label.found);
            if (i == 0) firstSheet = label.sheet;
            EXPECT_EQ(label.sheet, firstSheet + static_cast<uint32_t>(w.duplex ? i / 2 : i));
            EXPECT_EQ(label.back, w.duplex && i % 2 == 1);
            EXPECT_EQ(pending, i + 1 < images ? -1 : 0);
        }
        TW_USERINTERFACE ui{};
        ASSERT_EQ(Call(DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
        enabled_ = false;
    }
}

// Counts of what a process holds: threads, descriptors, files under the
// state root, bytes of live heap blocks.
struct Holdings {
    int threads = 0, descriptors = 0, files = 0;
    long long heapBytes = 0;
};
int CountEntries(const char* dir) {
    int n = 0;
    if (DIR* d = opendir(dir)) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') ++n;
        closedir(d);
    }
    return n;
}
Holdings Measure() {
    Holdings h;
    h.threads = CountEntries("/proc/self/task");
    h.descriptors = CountEntries("/proc/self/fd");
    if (const char* root = std::getenv("KORVANE_ROOT")) {
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            if (it->is_regular_file(ec)) ++h.files;
    }
#if defined(__SANITIZE_ADDRESS__)
    h.heapBytes = static_cast<long long>(__sanitizer_get_current_allocated_bytes());
#else
    h.heapBytes = static_cast<long long>(mallinfo2().uordblks);
#endif
    return h;
}

TEST_F(EndToEnd, OpenScanCloseFiftyTimesHoldsNothingMore) {
    const Window small{TWPT_GRAY, 50, TWSS_USLETTER, false, TWSX_MEMORY, 1};
    Holdings first;
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE(round);
        if (round > 0) ASSERT_TRUE(Open()) << Status();
        ASSERT_TRUE(Start(small));
        Page page;
        int pending = -1;
        ASSERT_TRUE(Next(TWSX_MEMORY, page, pending));
        EXPECT_EQ(pending, 0);
        Close();
        // The first rounds settle caches and logs; later rounds hold no more.
        if (round == 4) first = Measure();
    }
    const Holdings last = Measure();
    EXPECT_LE(last.threads, first.threads);
    EXPECT_LE(last.descriptors, first.descriptors);
    EXPECT_LE(last.files, first.files);
    // Live heap after 45 more rounds: no more than a page's worth of slack.
    EXPECT_LT(last.heapBytes - first.heapBytes, 1 << 20) << first.heapBytes << " -> " << last.heapBytes;
}

}  // namespace
