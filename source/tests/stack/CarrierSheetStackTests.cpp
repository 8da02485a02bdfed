// Carrier-sheet scans through the whole stack with the product's pipeline:
// the data source manager, the source, scanctl, the support library and the
// simulated scanner drawing a carrier sheet that holds a document. The
// deskew-and-cropping plug-in's carrier-sheet unit has the carrier-sheet
// engine rebuild the pages: a folded double-size document comes out as one
// page joined from the front and the back, a document scanned on one side as
// the page of the paper the engine finds. The pages are checked against what
// the scanner drew: the document's size and the number on each of its faces.
#include "source/tests/stack/EndToEndSession.h"
#include "source/tests/stack/ProductPipeline.h"
#include "source/tests/stack/ReceivedImage.h"

#include "source/core/CustomVocabulary.h"

#include "platform/base/Paths.h"
#include "platform/config/Ini.h"

#include <algorithm>
#include <string>
#include <vector>

namespace e2e {
namespace {

constexpr int kDpi = 300;

class CarrierSheetScan : public EndToEnd {
protected:
    void SetUp() override {
        EndToEnd::SetUp();
        ASSERT_TRUE(UseProductPipeline());
        ASSERT_TRUE(UseDevice(kLengthDetection));
    }

    // The carrier-sheet start sets the multifeed error mode and length
    // mode 11 where the device offers them through its vendor page (read
    // when the source is opened); the default device has neither.
    static constexpr const char* kLengthDetection = "114=0x10 118=0x01";
    bool UseDevice(const char* vendorPage) {
        const std::string devices = plat::JoinPath(plat::StateFolder("simscanner"), "devices.ini");
        if (!plat::WritePrivateProfileString("Device0", "VendorPage", vendorPage, devices.c_str())) return false;
        Close();
        return Open();
    }

    // Scans one carrier sheet of `layout` in colour with the carrier-sheet
    // value `sheet` (a spread size joins, a clipping size cuts one side),
    // receiving every page the source delivers. The sheets of one test are
    // scanned in one session, each choosing its carrier sheet over the one
    // before.
    ::testing::AssertionResult ScanSheet(const std::string& layout, TW_UINT16 sheet, std::vector<ReceivedImage>& pages) {
        if (SimScannerControl(0, "pages generated 1") != 0) return Fail("one sheet");
        if (SimScannerControl(0, ("sheet carrier " + layout).c_str()) != 0) return Fail("the sheet");
        if (SetOne(ICAP_EXT_CARRIERSHEET, TWTY_UINT16, sheet) != TWRC_SUCCESS) return Fail("carrier sheet");
        if (SetOne(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_RGB) != TWRC_SUCCESS) return Fail("pixel type");
        if (SetResolution(kDpi) != TWRC_SUCCESS) return Fail("resolution");
        if (SetOne(CAP_XFERCOUNT, TWTY_INT16, static_cast<uint16_t>(-1)) != TWRC_SUCCESS) return Fail("count");
        TW_USERINTERFACE ui{};
        if (Call(DAT_USERINTERFACE, MSG_ENABLEDS, &ui) != TWRC_SUCCESS) return Fail("MSG_ENABLEDS");
        enabled_ = true;
        for (TW_UINT16 pending = 1; pending != 0;) {
            TW_IMAGEINFO info{};
            if (Image(DAT_IMAGEINFO, MSG_GET, &info) != TWRC_SUCCESS) return Fail("DAT_IMAGEINFO");
            TW_HANDLE dib = nullptr;
            if (Image(DAT_IMAGENATIVEXFER, MSG_GET, &dib) != TWRC_XFERDONE) return Fail("native transfer");
            const std::vector<uint8_t> bytes = capstest::Take(dib);
            pages.push_back(FromDib(bytes.data(), bytes.size()));
            TW_PENDINGXFERS p{};
            if (Call(DAT_PENDINGXFERS, MSG_ENDXFER, &p) != TWRC_SUCCESS) return Fail("MSG_ENDXFER");
            pending = p.Count;
        }
        TW_USERINTERFACE off{};
        Call(DAT_USERINTERFACE, MSG_DISABLEDS, &off);
        enabled_ = false;
        return ::testing::AssertionSuccess();
    }
};

// The number on the part of a page from column x0, width pixels wide, read
// where it is drawn on its face, give or take a quarter inch (a joined half
// keeps the face's place as the engine turned it, a cut-out page centres the
// face's content): the nearest offset that reads wins, since a label read
// further off can be the first digits of a longer one.
simscanner::PageLabel LabelOf(const ReceivedImage& page, uint32_t x0, uint32_t width) {
    constexpr int kReach = kDpi / 4, kStep = 6;
    std::vector<std::pair<int, int>> offsets;
    for (int dy = -kReach; dy <= kReach; dy += kStep)
        for (int dx = -kReach; dx <= kReach; dx += kStep) offsets.emplace_back(dx, dy);
    std::stable_sort(offsets.begin(), offsets.end(), [](const auto& a, const auto& b) {
        return a.first * a.first + a.second * a.second < b.first * b.first + b.second * b.second;
    });
    for (const auto& [dx, dy] : offsets) {
        const auto dark = [&, dx = dx, dy = dy](uint32_t x, uint32_t y) {
            const int64_t px = int64_t(x0) + x + dx, py = int64_t(y) + dy;
            return px >= x0 && px < x0 + width && py >= 0 && py < page.height && page.Dark(uint32_t(px), uint32_t(py));
        };
        const simscanner::PageLabel label = simscanner::ReadPageLabel(width, page.height, kDpi, kDpi, dark);
        if (label.found) return label;
    }
    return {};
}

// The box of a page's dark pixels: left, top, right, bottom margins.
struct Margins {
    uint32_t left, top, right, bottom;
};
Margins InkMargins(const ReceivedImage& page) {
    uint32_t x0 = page.width, y0 = page.height, x1 = 0, y1 = 0;
    for (uint32_t y = 0; y < page.height; ++y)
        for (uint32_t x = 0; x < page.width; ++x)
            if (page.Dark(x, y)) x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    return x1 < x0 ? Margins{} : Margins{x0, y0, page.width - 1 - x1, page.height - 1 - y1};
}

constexpr double kMm = kDpi / 25.4;

// A folded double-size document in the carrier sheet, one half seen from
// each side: one page of both halves side by side, the back's half on the
// left, each half the paper of the spread size asked for (A4 halves of an
// A3 spread, B5 halves of a B4 one) and showing its face's number; the
// sheet may be fed a little skewed.
TEST_F(CarrierSheetScan, AFoldedDocumentComesOutJoined) {
    const struct {
        const char* layout;
        TW_UINT16 spread;  // ICAP_EXT_CARRIERSHEET
        double widthMm, heightMm;  // each half
    } cases[] = {{"text", 1, 210, 297}, {"text skew 0.8", 1, 210, 297}, {"text size 7.17 10.12 skew -0.6", 3, 182, 257}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        std::vector<ReceivedImage> pages;
        ASSERT_TRUE(ScanSheet(c.layout, c.spread, pages));
        ASSERT_EQ(pages.size(), 1u);
        const ReceivedImage& page = pages[0];
        EXPECT_EQ(page.bits, 24u);
        EXPECT_NEAR(page.width, 2 * c.widthMm * kMm, 12);
        EXPECT_NEAR(page.height, c.heightMm * kMm, 12);
        const simscanner::PageLabel left = LabelOf(page, 0, page.width / 2);
        const simscanner::PageLabel right = LabelOf(page, page.width / 2, page.width / 2);
        EXPECT_TRUE(left.found && left.sheet == 1 && left.back);
        EXPECT_TRUE(right.found && right.sheet == 1 && !right.back);
    }
}

// A document scanned on one side of the carrier sheet: a page of the paper
// size asked for (A4), or of the smallest paper that holds the content (the
// 172 x 246 mm of an A4 document's text fit B5 ISO), with the content
// centred on it and the number of the document's front; the same on the
// default device, whose scan reads the undefined size without the device's
// carrier-sheet length detection.
TEST_F(CarrierSheetScan, OneSideIsCutOutOfTheSheet) {
    const struct {
        TW_UINT16 clipping;  // ICAP_EXT_CARRIERSHEET
        double widthMm, heightMm;
        bool defaultDevice;  // last: the device stays the default one
    } cases[] = {{0x1002, 210, 297, false}, {0x10FF, 176, 250, false}, {0x1002, 210, 297, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clipping);
        SCOPED_TRACE(c.defaultDevice ? "default device" : "length detection");
        if (c.defaultDevice) { ASSERT_TRUE(UseDevice("")); }
        std::vector<ReceivedImage> pages;
        ASSERT_TRUE(ScanSheet("text", c.clipping, pages));
        ASSERT_EQ(pages.size(), 1u);
        const ReceivedImage& page = pages[0];
        EXPECT_NEAR(page.width, c.widthMm * kMm, 12);
        EXPECT_NEAR(page.height, c.heightMm * kMm, 12);
        const Margins m = InkMargins(page);
        EXPECT_NEAR(m.left, m.right, 8);
        EXPECT_NEAR(m.top, m.bottom, 0.1 * kDpi);
        const simscanner::PageLabel label = LabelOf(page, 0, page.width);
        EXPECT_TRUE(label.found && label.sheet == 1 && !label.back);
    }
}

}  // namespace
}  // namespace e2e
