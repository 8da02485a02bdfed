// Sheets drawn as documents on the backing: the document lies where its
// truth says, carries the marks asked for, and the control words that
// describe it are checked.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "simscanner/DocumentPage.h"

namespace {

using simscanner::Window;

Window GreyWindow(uint16_t dpi, uint32_t width, uint32_t length, uint8_t bits = 8) {
    Window w;
    w.xResolution = w.yResolution = dpi;
    w.width = width;
    w.length = length;
    w.composition = bits == 24 ? 5 : 2;
    w.bitsPerPixel = bits;
    return w;
}

struct Drawn {
    Window w;
    std::vector<uint8_t> image;
    uint8_t At(uint32_t x, uint32_t y) const { return image[size_t(y) * w.BytesPerLine() + x * (w.bitsPerPixel / 8)]; }
};

Drawn Draw(const Window& w, const std::string& words, uint32_t sheet = 1, bool back = false, bool white = false) {
    simscanner::SheetLayout layout{};
    EXPECT_TRUE(simscanner::ParseSheetLayout(words, layout)) << words;
    Drawn d{w, std::vector<uint8_t>(w.ImageBytes())};
    simscanner::MakeDocumentPage(w, layout, sheet, back, white)->Read(0, d.image.data(), uint32_t(d.image.size()));
    return d;
}

// The document's corners as the truth gives them lie on its edge: a pixel
// just inside each corner (towards the centre) is paper, one just outside
// is backing; the label reads from the document cut out unskewed.
TEST(DocumentPage, LiesWhereItsTruthSays) {
    const Window w = GreyWindow(100, 12000, 16800);  // 10 x 14 inches
    for (const char* words : {"size 8 11 at 1 1.5", "size 6 9 at 2 2 skew 4", "size 6 9 at 2 2 skew -5 text"}) {
        SCOPED_TRACE(words);
        const Drawn d = Draw(w, words);
        simscanner::SheetLayout layout{};
        ASSERT_TRUE(simscanner::ParseSheetLayout(words, layout));
        const auto c = simscanner::CornersOf(w, simscanner::PlaceDocument(w, layout, false));
        const double cx = (c.x[0] + c.x[2]) / 2, cy = (c.y[0] + c.y[2]) / 2;
        for (int i = 0; i < 4; ++i) {
            const double ux = (cx - c.x[i]) / std::hypot(cx - c.x[i], cy - c.y[i]);
            const double uy = (cy - c.y[i]) / std::hypot(cx - c.x[i], cy - c.y[i]);
            EXPECT_EQ(d.At(uint32_t(c.x[i] + 4 * ux), uint32_t(c.y[i] + 4 * uy)), 255) << "corner " << i;
            EXPECT_LT(d.At(uint32_t(c.x[i] - 3 * ux), uint32_t(c.y[i] - 3 * uy)), 32) << "corner " << i;
        }
    }
}

TEST(DocumentPage, TheBackIsTheFrontMirroredAndBlankSidesArePlain) {
    const Window w = GreyWindow(100, 12000, 16800);
    simscanner::SheetLayout layout{};
    ASSERT_TRUE(simscanner::ParseSheetLayout("size 8 11 at 0.5 1 skew 3 holes blankback", layout));
    const auto front = simscanner::CornersOf(w, simscanner::PlaceDocument(w, layout, false));
    const auto back = simscanner::CornersOf(w, simscanner::PlaceDocument(w, layout, true));
    // The back's top-left corner is the front's top-right one, mirrored.
    EXPECT_NEAR(back.x[0], w.PixelsPerLine() - front.x[1], 1e-6);
    EXPECT_NEAR(back.y[0], front.y[1], 1e-6);
    const Drawn d = Draw(w, "size 8 11 at 1 1.5 blankback", 1, true);
    // Paper only inside the document: no number.
    uint64_t dark = 0;
    for (uint32_t y = 160; y < 1240; ++y)
        for (uint32_t x = 110; x < 890; ++x) dark += d.At(x, y) < 128;
    EXPECT_EQ(dark, 0u);
}

// Holes show the backing through the paper; a plain page (no marks) still
// carries its number, read back by ReadPageLabel once cut to the document.
TEST(DocumentPage, HolesShowTheBackingAndTheNumberReads) {
    const Window w = GreyWindow(200, 12000, 15600);
    const Drawn d = Draw(w, "size 8.5 11 at 1 1 holes", 27);
    // A hole's centre: 12 mm in from the left edge, 40 mm above the middle.
    const uint32_t hx = 200 + uint32_t(12 / 25.4 * 200), hy = 200 + 1100 - uint32_t(40 / 25.4 * 200);
    EXPECT_LT(d.At(hx, hy), 32);
    EXPECT_EQ(d.At(hx + 60, hy), 255);
    const uint32_t docW = 1700, docH = 2200;
    const auto label = simscanner::ReadPageLabel(docW, docH, 200, 200,
                                                 [&](uint32_t x, uint32_t y) { return d.At(200 + x, 200 + y) < 128; });
    ASSERT_TRUE(label.found);
    EXPECT_EQ(label.sheet, 27u);
}

// A carrier sheet across a legal-size window from its top: its print (the
// band's first black and white rectangles, the line, the mark at the left of
// the front and the right of the back) and the document at the corner of
// mark and line, the front's face on the front and the back's on the back.
TEST(DocumentPage, ACarrierSheetCarriesItsPrintAndItsDocument) {
    constexpr double kDpi = 100, k = kDpi / 25.4;
    const Window w = GreyWindow(uint16_t(kDpi), 10200, 16800);  // 8.5 x 14 inches
    simscanner::SheetLayout layout{};
    ASSERT_TRUE(simscanner::ParseSheetLayout("carrier text", layout));
    EXPECT_TRUE(simscanner::SheetLayoutIsSound(layout));
    for (bool back : {false, true}) {
        SCOPED_TRACE(back);
        const Drawn d = Draw(w, "carrier text", 4, back);
        const auto sheet = simscanner::CornersOf(w, simscanner::PlaceDocument(w, layout, back));
        EXPECT_NEAR(sheet.y[0], 0, 1e-6);
        const auto at = [&](double xMm, double yMm) { return d.At(uint32_t(sheet.x[0] + xMm * k), uint32_t(yMm * k)); };
        const double print = 3;  // below the leading edge
        EXPECT_LT(at(17, print + 1.6), 64);       // the band's first black rectangle
        EXPECT_EQ(at(21, print + 1.6), 255);      // and the white one after it
        EXPECT_LT(at(108, print + 16.2), 64);     // the line
        EXPECT_EQ(at(7.5, print + 10.5) < 64, !back);     // the mark at the left of the front
        EXPECT_EQ(at(208.5, print + 10.5) < 64, back);    // and at the right of the back
        const double left = back ? 216 - 5 - 210 : 5, top = print + 18;
        const auto label = simscanner::ReadPageLabel(uint32_t(210 * k), uint32_t(297 * k), kDpi, kDpi,
                                                     [&](uint32_t x, uint32_t y) {
                                                         return d.At(uint32_t(sheet.x[0] + left * k) + x,
                                                                     uint32_t(top * k) + y) < 128;
                                                     });
        ASSERT_TRUE(label.found);
        EXPECT_EQ(label.sheet, 4u);
        EXPECT_EQ(label.back, back);
    }
}

// A batch of each kind of sheet, both sides, in colour, grey (also read in
// red, and at unequal resolutions) and black and white, delivers the same
// pixels from faces kept by the cache (found drawn, or drawn into the memory
// of an older one) as from faces drawn afresh; also drawn on two threads at
// once.
TEST(DocumentPage, KeptFacesDeliverTheSamePixels) {
    // Documents of 5 x 7 inches in windows of 6 x 8 at 75 dpi: small pages, every mark.
    const std::vector<std::string> kinds = {"",
                                            "size 5 7 text",
                                            "size 5 7 text turn 0",
                                            "size 5 7 text turn 90",
                                            "size 5 7 text turn 180",
                                            "size 5 7 text turn 270",
                                            "size 5 7 skew 3 text",
                                            "size 5 7 skew -2.5 text turn 90 holes",
                                            "carrier text holes",
                                            "size 5 7 barcode AB12 patches holes lines",
                                            "size 5 7 greys blankback"};
    std::vector<Window> windows = {GreyWindow(75, 7200, 9600, 24), GreyWindow(75, 7200, 9600, 8),
                                   GreyWindow(75, 7200, 9600, 1), GreyWindow(100, 7200, 9600, 8)};
    windows.back().yResolution = 50;
    windows.back().composition = 0, windows.back().bitsPerPixel = 1;
    auto hash = [](const std::vector<uint8_t>& v) {
        uint64_t h = 1469598103934665603ull;
        for (uint8_t b : v) h = (h ^ b) * 1099511628211ull;
        return h;
    };
    // The hashes of one kind's batch: sheets 1 and 2, both sides, every window.
    auto batch = [&](const std::string& words) {
        std::vector<uint64_t> out;
        simscanner::SheetLayout layout{};
        EXPECT_TRUE(simscanner::ParseSheetLayout(words, layout)) << words;
        for (const Window& w : windows)
            for (uint32_t sheet = 1; sheet <= 2; ++sheet)
                for (bool back : {false, true}) {
                    std::vector<uint8_t> image(w.ImageBytes());
                    auto page = words.empty() ? simscanner::MakeTestPage(w, sheet, back)
                                              : simscanner::MakeDocumentPage(w, layout, sheet, back, sheet == 2);
                    if (w.bitsPerPixel == 8 && sheet == 2) page->SetDropout(0x09);
                    page->Read(0, image.data(), uint32_t(image.size()));
                    out.push_back(hash(image));
                }
        return out;
    };
    simscanner::SetSheetFaceCache(false);
    std::vector<std::vector<uint64_t>> fresh;
    for (const std::string& k : kinds) fresh.push_back(batch(k));
    simscanner::SetSheetFaceCache(true);
    // The windows of one resolution share a sheet side's face: found drawn
    // from the second window on.
    for (size_t k = 0; k < kinds.size(); ++k) EXPECT_EQ(batch(kinds[k]), fresh[k]) << kinds[k];
    std::vector<std::vector<uint64_t>> two(2);
    std::thread other([&] { two[1] = batch(kinds[4]); });
    two[0] = batch(kinds[4]);
    other.join();
    EXPECT_EQ(two[0], fresh[4]);
    EXPECT_EQ(two[1], fresh[4]);
    // The words are drawn: the turned page is not its bare number.
    EXPECT_NE(fresh[4], batch("size 5 7 turn 180"));
}

TEST(DocumentPage, ControlWordsAreChecked) {
    simscanner::SheetLayout l{};
    EXPECT_TRUE(simscanner::ParseSheetLayout("skew -1.5 at 0.5 0.25 size 8.27 11.69 text barcode kv-63 patches", l));
    EXPECT_EQ(l.skewMillidegrees, -1500);
    EXPECT_EQ(l.left, 600);
    EXPECT_EQ(l.width, 9924u);
    EXPECT_STREQ(l.barcode, "KV-63");
    EXPECT_TRUE(simscanner::SheetLayoutIsSound(l));
    for (const char* bad : {"skew 46", "skew", "at 1", "size 0.1 3", "barcode a*b", "barcode ab#c",
                            "barcode 0123456789012345678901234567890123", "colour", "skew nan", "turn 45", "turn",
                            "turn -90"})
        EXPECT_FALSE(simscanner::ParseSheetLayout(bad, l)) << bad;
    // A turn: the last one given holds.
    ASSERT_TRUE(simscanner::ParseSheetLayout("text turn 180 turn 270", l));
    EXPECT_EQ(l.marks & (simscanner::kMarkTurn90 | simscanner::kMarkTurn180),
              uint32_t(simscanner::kMarkTurn90 | simscanner::kMarkTurn180));
    EXPECT_TRUE(simscanner::SheetLayoutIsSound(l));
    // "turn 0": upright, and a later turn replaces it.
    ASSERT_TRUE(simscanner::ParseSheetLayout("text turn 0", l));
    EXPECT_EQ(l.marks & (simscanner::kMarkTurn0 | simscanner::kMarkTurn90 | simscanner::kMarkTurn180),
              uint32_t(simscanner::kMarkTurn0));
    EXPECT_TRUE(simscanner::SheetLayoutIsSound(l));
    ASSERT_TRUE(simscanner::ParseSheetLayout("text turn 0 turn 90", l));
    EXPECT_EQ(l.marks & (simscanner::kMarkTurn0 | simscanner::kMarkTurn90 | simscanner::kMarkTurn180),
              uint32_t(simscanner::kMarkTurn90));
}

}  // namespace
