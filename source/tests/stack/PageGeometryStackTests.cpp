// The size of a scanned page through the whole stack (data source manager,
// twsource, scan engine, pipeline core, scanctl, support library, simulated
// scanner): the page the pipeline receives is the data the device sent, with
// no row short and no row skewed, whatever rounding the window went through;
// and a frame smaller than the page is what the device reads.
#include "source/tests/StackSession.h"

#include "simscanner/ImageSource.h"
#include "simscanner/SimScanner.h"

#include <cstdio>
#include <fstream>
#include <functional>

namespace page_geometry_stack_tests {

namespace {

const std::string kCoreDir = std::string(TWSOURCE_TEST_DIR) + "/OnxipCore";

// The application's callback: the source announces its pages through it.
TW_UINT16 AppCallback(TW_IDENTITY*, TW_IDENTITY*, TW_UINT32, TW_UINT16, TW_UINT16, void*) { return TWRC_SUCCESS; }

// A native transfer's DIB and a reader of its dark pixels (top row 0).
struct Dib {
    int width = 0, height = 0, bits = 0;
    std::vector<uint8_t> bytes;
    std::function<bool(uint32_t, uint32_t)> dark;
};

Dib ReadDib(std::vector<uint8_t> bytes) {
    Dib d;
    d.bytes = std::move(bytes);
    if (d.bytes.size() < 40) return d;
    uint32_t header = 0, used = 0;
    int32_t w = 0, h = 0;
    uint16_t bits = 0;
    std::memcpy(&header, &d.bytes[0], 4);
    std::memcpy(&w, &d.bytes[4], 4);
    std::memcpy(&h, &d.bytes[8], 4);
    std::memcpy(&bits, &d.bytes[14], 2);
    std::memcpy(&used, &d.bytes[32], 4);
    d.width = w;
    d.height = h < 0 ? -h : h;
    d.bits = bits;
    if (bits != 8 && bits != 24) return d;
    const size_t pixels = header + (bits == 8 ? (used ? used : 256u) * 4 : 0);
    const size_t stride = ((size_t(w) * bits + 31) / 32) * 4;
    if (pixels + stride * d.height > d.bytes.size()) return d;
    const uint8_t* base = d.bytes.data();
    const int height = d.height;
    const bool bottomUp = h > 0;
    d.dark = [=](uint32_t x, uint32_t y) {
        const uint8_t* row = base + pixels + stride * (bottomUp ? height - 1 - y : y);
        if (bits == 24) return row[3 * x] < 128 && row[3 * x + 1] < 128 && row[3 * x + 2] < 128;
        return base[header + 4 * row[x]] < 128;
    };
    return d;
}

class PageGeometryStack : public stacktest::StackSession {
protected:
    void SetUp() override {
        std::ofstream(kCoreDir + "/OnxipDefaultScan.onxs")
            << "IPU|GeometryTestUnits\nIPU|EngineTestUnits\nIPU-END\nSCAN-GRAY-DEVICE|ALL\n";
        StackSession::SetUp();
        TW_CALLBACK cb{};
        cb.CallBackProc = reinterpret_cast<TW_MEMREF>(&AppCallback);
        ASSERT_EQ(Call(DAT_CALLBACK, MSG_REGISTER_CALLBACK, &cb), TWRC_SUCCESS);
        ASSERT_EQ(SimScannerControl(0, "pages generated 20"), 0);
    }
    void TearDown() override {
        if (enabled_) {
            TW_PENDINGXFERS p{};
            Call(DAT_PENDINGXFERS, MSG_RESET, &p);
            TW_USERINTERFACE ui{};
            Call(DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
        }
        StackSession::TearDown();
        std::remove((kCoreDir + "/OnxipDefaultScan.onxs").c_str());
    }

    // The frame in force is the page (or the frame set) as it stands: no
    // border detection, so the engine states the frame's size in pixels.
    void Prepare(TW_UINT16 pixelType, int dpi, TW_UINT16 paper) {
        ASSERT_EQ(SetOne(ICAP_UNITS, TWTY_UINT16, TWUN_INCHES), TWRC_SUCCESS);
        SetOne(CAP_FEEDERENABLED, TWTY_BOOL, 1);
        ASSERT_EQ(SetOne(ICAP_AUTOMATICBORDERDETECTION, TWTY_BOOL, 0), TWRC_SUCCESS) << Status();
        ASSERT_EQ(SetOne(ICAP_PIXELTYPE, TWTY_UINT16, pixelType), TWRC_SUCCESS) << Status();
        ASSERT_EQ(SetOne(ICAP_SUPPORTEDSIZES, TWTY_UINT16, paper), TWRC_SUCCESS) << Status();
        ASSERT_EQ(SetFix32(ICAP_XRESOLUTION, static_cast<int16_t>(dpi)), TWRC_SUCCESS) << Status();
        ASSERT_EQ(SetFix32(ICAP_YRESOLUTION, static_cast<int16_t>(dpi)), TWRC_SUCCESS) << Status();
        ASSERT_EQ(SetOne(ICAP_XFERMECH, TWTY_UINT16, TWSX_NATIVE), TWRC_SUCCESS);
        ASSERT_EQ(SetOne(CAP_XFERCOUNT, TWTY_INT16, 1), TWRC_SUCCESS);
    }

    // Enables the source without its window and takes one page by native
    // transfer.
    ::testing::AssertionResult ScanOne(Dib& page) {
        TW_USERINTERFACE ui{};
        if (Call(DAT_USERINTERFACE, MSG_ENABLEDS, &ui) != TWRC_SUCCESS)
            return ::testing::AssertionFailure() << "MSG_ENABLEDS, condition " << Status() << Boxes();
        enabled_ = true;
        TW_IMAGEINFO info{};
        if (Call(DAT_IMAGEINFO, MSG_GET, &info, DG_IMAGE) != TWRC_SUCCESS)
            return ::testing::AssertionFailure() << "DAT_IMAGEINFO, condition " << Status();
        TW_HANDLE dib = nullptr;
        if (const TW_UINT16 rc = Call(DAT_IMAGENATIVEXFER, MSG_GET, &dib, DG_IMAGE); rc != TWRC_XFERDONE)
            return ::testing::AssertionFailure() << "native transfer " << rc << ", condition " << Status() << Boxes();
        page = ReadDib(capstest::Take(dib));
        TW_PENDINGXFERS p{};
        Call(DAT_PENDINGXFERS, MSG_ENDXFER, &p);
        return ::testing::AssertionSuccess();
    }

    static std::string Boxes() {
        std::string all;
        for (const auto& box : plat::ShownMessageBoxes()) all += "\nbox: " + box.text;
        return all;
    }

    bool enabled_ = false;
};

// The device reads a window that the support library aligns (whole groups
// of pixels, cut at the model's maximum width of 8.5 inches) and whose lines
// it truncates, while the engine states the frame in pixels rounded: a letter
// page at 300 dpi is 2548 pixels wide at the device, an A4 page in grey at
// 300 dpi 3507 lines, an A4 page at 200 dpi 1656 pixels for a 1654-pixel
// frame. Every page arrives whole, at most the frame's size, and unskewed.
TEST_F(PageGeometryStack, PagesArriveWholeWhateverTheWindowsRounding) {
    struct Case {
        const char* name;
        TW_UINT16 pixelType;
        int dpi;
        TW_UINT16 paper;
        double widthInches, lengthInches;
    };
    const Case cases[] = {
        {"letter colour 300 dpi", TWPT_RGB, 300, TWSS_USLETTER, 8.5, 11.0},
        {"letter grey 300 dpi", TWPT_GRAY, 300, TWSS_USLETTER, 8.5, 11.0},
        {"A4 grey 300 dpi", TWPT_GRAY, 300, TWSS_A4, 8.2677, 11.6929},
        {"A4 colour 200 dpi", TWPT_RGB, 200, TWSS_A4, 8.2677, 11.6929},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Prepare(c.pixelType, c.dpi, c.paper);
        Dib page;
        ASSERT_TRUE(ScanOne(page));
        const double width = c.widthInches * c.dpi, length = c.lengthInches * c.dpi;
        EXPECT_LE(page.width, width + 1);
        EXPECT_GE(page.width, width - 3);
        EXPECT_LE(page.height, length + 1);
        EXPECT_GE(page.height, length - 1);
        ASSERT_TRUE(page.dark);
        // The label sits where the device drew it only when every row starts
        // where it should.
        const auto label = simscanner::ReadPageLabel(page.width, page.height, c.dpi, c.dpi, page.dark);
        EXPECT_TRUE(label.found);
        EXPECT_FALSE(label.back);
        TW_USERINTERFACE ui{};
        ASSERT_EQ(Call(DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
        enabled_ = false;
    }
}

// A frame of 3 x 4 inches on an A4 page: the device reads the frame, not the
// whole page, so the page is the frame's size and fits the engine's buffer,
// which is sized from the frame.
TEST_F(PageGeometryStack, AFrameSmallerThanThePageIsWhatTheDeviceReads) {
    Prepare(TWPT_RGB, 200, TWSS_A4);
    capstest::AppCap frame(ICAP_FRAMES, TWON_ONEVALUE,
                           capstest::Bytes().u16(TWTY_FRAME).fix(1, 0).fix(1, 0).fix(4, 0).fix(5, 0));
    ASSERT_EQ(Call(DAT_CAPABILITY, MSG_SET, &frame.cap), TWRC_SUCCESS) << Status();
    Dib page;
    ASSERT_TRUE(ScanOne(page));
    EXPECT_EQ(page.width, 600);
    EXPECT_EQ(page.height, 800);
}

}  // namespace

}  // namespace page_geometry_stack_tests
