// Measuring and analysing carrier-sheet sides drawn at known skews, marks
// and content, with the real outside libraries beside the test, and the
// page drivers and processing entries built on them.
#include "imaging/bitmap/CABitmap.h"
#include "imaging/carrierip/EngineFrame.h"
#include "imaging/carrierip/PageDrivers.h"
#include "imaging/carrierip/PageModel.h"
#include "imaging/carrierip/SideAnalysis.h"
#include "imaging/carrierip/UniteImage.h"
#include "imaging/carrierip/tests/DrawnSheet.h"
#include "imaging/carrierip/tests/EngineFixture.h"

#include <gtest/gtest.h>

#include "platform/base/GlobalMemory.h"
#include "platform/module/Module.h"

#include <array>
#include <cmath>
#include <initializer_list>
#include <tuple>
#include <string>
#include <utility>

namespace side_analysis_tests {

namespace {

// The engine binds its outside libraries by name; loading them by path
// first makes them the ones it finds.
void LoadOutsideLibraries() {
    static const bool loaded = [] {
        for (const char* path : {CARRIERIP_TZ4GR2MO_PATH, CARRIERIP_TZ4ERSDW_PATH, CARRIERIP_TZ4BSKEW_PATH,
                                 CARRIERIP_TZ4JDGWP_PATH})
            if (!plat::LoadLibraryA(path)) return false;
        return true;
    }();
    ASSERT_TRUE(loaded);
}

class SideAnalysis : public EngineFixture {
protected:
    void SetUp() override {
        LoadOutsideLibraries();
        EngineFixture::SetUp();
    }
};

struct Side {
    drawn::Side drawnSide;
    CABitmap bitmap;
    BitmapHolder holder{};
    explicit Side(const drawn::SheetSpec& spec, int32_t sideNo = 1) : drawnSide(drawn::Draw(spec)) {
        AttachUniteImage(&bitmap, drawnSide.image);
        holder = {&bitmap, sideNo, 0};
    }
};

struct Record {
    controlInf r{};
    explicit Record(int32_t kind) { EXPECT_EQ(initControlInf(&r, kind), 0); }
    ~Record() { freeControlInf(&r); }
};

int32_t Px(double mm, int32_t dpi) { return static_cast<int32_t>(mm * dpi / 25.4); }

// The two halves of a folded document, each a side of a carrier sheet: the
// face with its mark on the left, the back with its mark on the right and its
// content 15 mm further right.
std::pair<drawn::SheetSpec, drawn::SheetSpec> FoldedDocumentHalves() {
    drawn::SheetSpec face;
    face.content = {{30, 40, 170, 250}};
    drawn::SheetSpec back = face;
    back.markLeft = false;
    back.content = {{45, 40, 185, 250}};
    return {face, back};
}

TEST_F(SideAnalysis, SheetMeasurementFindsSkewLineAndMark) {
    struct Case {
        double skew;
        bool markLeft;
    } cases[] = {{0, true}, {0.8, false}, {-1, true}};
    for (const Case& c : cases) {
        drawn::SheetSpec spec;
        spec.heightMm = 60;
        spec.skew = c.skew;
        spec.markLeft = c.markLeft;
        Side side(spec);
        Record rec(2);
        ASSERT_EQ(measureCarrierSheet(&rec.r, side.holder, true), 0) << c.skew;
        EXPECT_NEAR(rec.r.carrierSheetSkew, c.skew, 0.25) << c.skew;
        // The paper area starts just below the 4 mm black line.
        // Turning the strip straight moves rows by up to half its width times
        // the skew's sine.
        const double shift = spec.widthMm / 2 * std::fabs(std::sin(c.skew * 3.141592653589793 / 180));
        EXPECT_NEAR(rec.r.basePoint.y, Px(drawn::kTopMargin + 18.5, 100), 4 + Px(shift, 100)) << c.skew;
        EXPECT_EQ(rec.r.basePointPos, c.markLeft ? 1 : 2) << c.skew;
        const int32_t edge = c.markLeft ? Px(5, 100) : Px(spec.widthMm - 5, 100);
        EXPECT_NEAR(rec.r.basePoint.x, edge, 6) << c.skew;
    }
}

TEST_F(SideAnalysis, SheetWithoutMarkOrLineIsRefused) {
    drawn::SheetSpec spec;
    spec.heightMm = 60;
    spec.printed = false;
    Side blank(spec);
    Record rec(2);
    EXPECT_EQ(measureCarrierSheet(&rec.r, blank.holder, true), kCsBadInput);  // no black line
}

// A 1-bit strip at the given resolution with black boxes.
CABitmap Strip(int32_t w, int32_t h, int32_t dpi, std::initializer_list<std::array<int32_t, 4>> boxes) {
    CABitmap b;
    EXPECT_EQ(b.Create(w, h, 1), 0);
    b.xDpi = b.yDpi = static_cast<uint16_t>(dpi);
    for (const auto& [x0, y0, x1, y1] : boxes)
        for (int32_t y = y0; y <= y1; ++y)
            for (int32_t x = x0; x <= x1; ++x) b.SetPixel(x, y, 1);
    return b;
}

// The sheet's offset: no colour step in the top 5 mm gives 0; a step gives
// its first row (a difference of exactly 32 is no step).
TEST_F(SideAnalysis, OffsetIsTheFirstRowWithAColourStep) {
    for (const auto& [row, difference, found] : {std::tuple{-1, 0, 0}, std::tuple{7, 40, 7}, std::tuple{7, 32, 0}}) {
        CABitmap side;
        ASSERT_EQ(side.Create(300, 100, 24), 0);
        side.xDpi = side.yDpi = 200;
        for (int32_t y = 0; y < 100; ++y)
            for (int32_t x = 0; x < 300; ++x) side.SetPixel(x, y, 0x808080);
        if (row >= 0)
            for (int32_t x = 150; x < 300; ++x) {
                const uint32_t v = static_cast<uint32_t>(0x80 + difference);
                side.SetPixel(x, row, v << 16 | v << 8 | v);
            }
        int32_t offset = -1;
        EXPECT_EQ(calcCarrierSheetOffset(&offset, side), 0);
        EXPECT_EQ(offset, found) << row << " " << difference;
    }
}

// Sample slopes of opposite sign around a rise of 4 pixels: within the
// admitted error at 200 dpi (5), so the band measures level; beyond it at
// 300 dpi (3): not measurable, the skew left as it was.
TEST_F(SideAnalysis, ABumpIsAdmittedByResolution) {
    for (const auto& [dpi, result] : {std::pair{200, 0}, std::pair{300, 1}}) {
        SCOPED_TRACE(dpi);
        // Samples every 20 columns; the top edge rises by 4 at column 40 only.
        const CABitmap strip = Strip(200, 40, dpi, {{0, 10, 199, 20}, {35, 6, 45, 9}});
        Record rec(2);
        rec.r.carrierSheetSkew = 9;
        EXPECT_EQ(calcCarrierSheetSkew(&rec.r, strip), result);
        EXPECT_EQ(rec.r.carrierSheetSkew, result == 0 ? 0.0 : 9.0);
    }
}

// A band touching the strip's top row over more than 2 % of xDpi columns
// is sampled from the last touching column to its end (the longer free
// end): samples every 17 columns from column 29, the first on row 0, so the
// skew is atan(10 / 136); touching over only 3 columns (not above
// 200 x 0.02 - 1) keeps every column: samples every 20 from 0, atan(10 / 160).
TEST_F(SideAnalysis, ABandTouchingTheTopIsSampledOnItsLongerFreeEnd) {
    constexpr double kDegrees = 180 / 3.141592653589793;
    const CABitmap touching = Strip(200, 40, 200, {{0, 10, 199, 20}, {0, 0, 29, 9}});
    Record rec(2);
    ASSERT_EQ(calcCarrierSheetSkew(&rec.r, touching), 0);
    EXPECT_NEAR(rec.r.carrierSheetSkew, std::atan(10.0 / 136) * kDegrees, 1e-6);
    const CABitmap barely = Strip(200, 40, 200, {{0, 10, 199, 20}, {0, 0, 2, 9}});
    ASSERT_EQ(calcCarrierSheetSkew(&rec.r, barely), 0);
    EXPECT_NEAR(rec.r.carrierSheetSkew, std::atan(10.0 / 160) * kDegrees, 1e-6);
    // Touching at the right end instead: sampled from the start to the
    // first touching column.
    const CABitmap right = Strip(200, 40, 200, {{0, 10, 199, 20}, {170, 0, 199, 9}});
    ASSERT_EQ(calcCarrierSheetSkew(&rec.r, right), 0);
    EXPECT_NEAR(rec.r.carrierSheetSkew, 0, 1e-6);
}

// Equal black counts in the two mark windows give 1001; the same mark on
// one side only is found there.
TEST_F(SideAnalysis, EqualMarkWindowsGiveNoMark) {
    constexpr int32_t dpi = 200, w = 1732;
    const int32_t top = Px(17, dpi), bottom = Px(25, dpi), left = Px(10, dpi), right = Px(15, dpi);
    for (const bool both : {true, false}) {
        SCOPED_TRACE(both);
        CABitmap strip = both ? Strip(w, Px(40, dpi), dpi, {{left, top, right, bottom}, {w - 1 - right, top, w - 1 - left, bottom}})
                              : Strip(w, Px(40, dpi), dpi, {{left, top, right, bottom}});
        Record rec(2);
        rec.r.basePoint.y = Px(30, dpi);
        const int32_t result = calcMarkXPosition(&rec.r, BitmapHolder{&strip, 1, 0});
        EXPECT_EQ(result, both ? 1001 : 0);
        if (!both) {
            EXPECT_EQ(rec.r.basePointPos, 1);
            EXPECT_NEAR(rec.r.basePoint.x, left + 1, 1);
        }
    }
}

TEST_F(SideAnalysis, ToneTables) {
    uint8_t table[256];
    const ToneParam identity{10, 0, 255}, flat{10, 100, 100}, stretched{10, 50, 150};
    ASSERT_EQ(makeGammaTable(&identity, table), 1);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(table[i], i);
    ASSERT_EQ(makeGammaTable(&flat, table), 1);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(table[i], 0);
    ASSERT_EQ(makeGammaTable(&stretched, table), 1);
    EXPECT_EQ(table[50], 0);
    EXPECT_EQ(table[100], 127);
    EXPECT_EQ(table[150], 255);
    const ToneParam none{0, 0, 255};
    EXPECT_EQ(makeGammaTable(&none, table), 0);
    EXPECT_EQ(makeGammaTable(nullptr, table), 0);
    Settings("[COMMON]\nCOLOR_TO_MONO_GAMMA=10\n");
    EXPECT_EQ(makeGammaTable(nullptr, table), 1);
    EXPECT_EQ(table[77], 77);
}

// The converter's image is handed back in both call forms the engine uses:
// with the image given first and as target, and with only the target.
TEST_F(SideAnalysis, ConverterImageIsReleasedInBothCallForms) {
    drawn::SheetSpec spec;
    spec.heightMm = 30;
    const drawn::Side side = drawn::Draw(spec);
    for (bool targetOnly : {false, true}) {
        UniteImage mono{};
        ASSERT_EQ(convertColorToMono(side.image, &mono, nullptr), 0);
        ASSERT_NE(mono.bits, nullptr);
        EXPECT_EQ(mono.bitsPerPixel, 1);
        int32_t first[4] = {}, second[4] = {};
        if (targetOnly) CallReleaseMono(nullptr, first, &mono, second);
        else CallReleaseMono(&mono, nullptr, &mono, nullptr);
        EXPECT_EQ(mono.bits, nullptr) << targetOnly;
    }
}

TEST_F(SideAnalysis, BandErasingClearsBandMarkAndLineOnly) {
    drawn::SheetSpec spec;
    spec.heightMm = 80;
    spec.content = {{40, 30, 120, 60}};
    Side side(spec);
    BitmapHolder page{new CABitmap, 1, 1};
    ASSERT_EQ(makeMonoPage(page.bitmap, side.bitmap, nullptr), 0);
    Record rec(1);
    rec.r.kindOfProc = 0;
    EXPECT_EQ(eraseCarrierSheetBand(page, rec.r), kCsBadParameter);
    rec.r.kindOfProc = 1;
    EXPECT_EQ(eraseCarrierSheetBand(page, rec.r), 0);
    uint32_t v = 0;
    const auto ink = [&](double xMm, double yMm) {
        page.bitmap->GetPixel(Px(xMm, 100), Px(yMm + drawn::kTopMargin, 100), &v);
        return v != 0;
    };
    EXPECT_FALSE(ink(17, 1));   // band rectangle
    EXPECT_FALSE(ink(7, 10));   // mark
    EXPECT_FALSE(ink(100, 16));  // line
    EXPECT_TRUE(ink(80, 45));   // content stays
    page.bitmap->FillRect(ABRect{0, 0, page.bitmap->width - 1, page.bitmap->height - 1}, 0);
    EXPECT_EQ(eraseCarrierSheetBand(page, rec.r), kCsBadInput);  // no band at all
    releaseBitmapHolder(&page);
}

TEST_F(SideAnalysis, SimplexSideFindsContentAndItsPapers) {
    drawn::SheetSpec spec;
    spec.skew = 0.8;
    spec.content = {{40, 40, 180, 240}};  // 140 x 200 mm: A5 holds it, 127 x 178 does not
    Side side(spec);
    Record rec(1);
    PaperSizeEntry table[kPaperRows];
    initPaperSizeTable(table, kPaperAuto);
    ASSERT_EQ(calcPICIForSimplex(&rec.r, side.holder, table, kPaperAuto, 0, nullptr), 0);
    const PaperCorners& c = rec.r.cornerCoors[0];
    EXPECT_NEAR(c.upperRight.x - c.upperLeft.x, Px(140, 100), 8);
    EXPECT_NEAR(c.lowerLeft.y - c.upperLeft.y, Px(200, 100), 12);
    EXPECT_EQ(rec.r.contentPutinPaper[1], 1);   // A5
    EXPECT_EQ(rec.r.contentPutinPaper[18], 0);  // 127 x 178
    // The fixed carrier-sheet area: 220 mm centred on the content image.
    Record area(1);
    ASSERT_EQ(calcPICIForSimplex(&area.r, side.holder, table, kPaperSheetArea, 0, nullptr), 0);
    EXPECT_NEAR(area.r.cornerCoors[0].upperRight.x - area.r.cornerCoors[0].upperLeft.x, Px(220, 100), 2);
    // A grey side never gets past the measurement: its strip stays white, so
    // no black line is found.
    CABitmap g;
    g.ToGray8All(side.bitmap);
    g.xDpi = g.yDpi = 100;
    BitmapHolder greyHolder{&g, 1, 0};
    Record refused(1);
    EXPECT_EQ(calcPICIForSimplex(&refused.r, greyHolder, table, kPaperAuto, 0, nullptr), kCsBadInput);
}

TEST_F(SideAnalysis, UniteSidesAnchorAtTheirMarks) {
    const auto [face, back] = FoldedDocumentHalves();
    Side f(face, 1), b(back, 2);
    PaperSizeEntry table[kPaperRows];
    initPaperSizeTable(table, kPaperAuto);
    for (PaperSizeEntry& row : table) {
        const double w = row.widthMm;
        row.widthMm = row.heightMm * 0.5;
        row.heightMm = w;
    }
    Record fr(2), br(2);
    ASSERT_EQ(calcPICI(&fr.r, f.holder, table, kPaperAuto, 0, nullptr), 0);
    ASSERT_EQ(calcPICI(&br.r, b.holder, table, kPaperAuto, 0, nullptr), 0);
    EXPECT_EQ(fr.r.basePointPos, 1);
    EXPECT_EQ(br.r.basePointPos, 2);
    EXPECT_TRUE(fr.r.hasContent);
    EXPECT_EQ(fr.r.contentPutinPaper[6], 1);  // half of B4 (182 x 257)
    EXPECT_EQ(br.r.contentPutinPaper[6], 1);
    // Placements are whole bytes wide.
    const PaperCorners& p = fr.r.cornerCoors[6];
    EXPECT_EQ((p.upperRight.x - p.upperLeft.x + 1) % 8, 0);
    int32_t row = -99;
    EXPECT_EQ(calcFittestPaperSize(&row, fr.r, br.r, table, kPaperAuto, nullptr), 0);
    EXPECT_EQ(row, 6);
}

TEST_F(SideAnalysis, ContentJustBeyondTheAnchorMovesItWhenAsked) {
    drawn::SheetSpec face;
    face.content = {{4.5, 40, 100, 100}};  // half a millimetre left of the mark's edge
    Side f(face, 1);
    PaperSizeEntry table[kPaperRows];
    initPaperSizeTable(table, kPaperAuto);
    Record plain(2);
    ASSERT_EQ(calcPICI(&plain.r, f.holder, table, kPaperAuto, 0, nullptr), 0);
    Settings("[COMPOSITE_MODE]\nQUALITY_FLAG=1\n");
    Record refined(2);
    ASSERT_EQ(calcPICI(&refined.r, f.holder, table, kPaperAuto, 0, nullptr), 0);
    EXPECT_NEAR(refined.r.basePoint.x, Px(4.5, 100), 1);
    EXPECT_LT(refined.r.basePoint.x, plain.r.basePoint.x);
    EXPECT_EQ(refined.r.basePoint.y, plain.r.basePoint.y);
    EXPECT_EQ(refined.r.carrierSheetSkew, plain.r.carrierSheetSkew);
}

// The driver's page, unlocked and freed at the end.
struct Page {
    UniteImage image{};
    void* handle = nullptr;
    ~Page() {
        if (!handle) return;
        plat::GlobalUnlock(handle);
        plat::GlobalFree(handle);
    }
    uint32_t Pixel(int32_t x, int32_t y) const {
        const uint8_t* p = image.bits + static_cast<size_t>(y) * image.stride + 3 * static_cast<size_t>(x);
        return static_cast<uint32_t>(p[0]) << 16 | p[1] << 8 | p[2];
    }
};

TEST_F(SideAnalysis, OneSidePageHasTheFittestPaperSize) {
    Job("[TZ4UNISET]\nPROC=1\n");
    drawn::SheetSpec spec;
    spec.skew = 0.8;
    spec.content = {{40, 40, 180, 240}};
    const drawn::Side front = drawn::Draw(spec);
    Page page;
    const UniteImage none{};
    ASSERT_EQ(tz4unite_getSimplexImage(&page.image, &page.handle, &front.image, &none, 0, 0, nullptr, nullptr), 0);
    EXPECT_EQ(page.image.width, (Px(148, 100) + 7) / 8 * 8);   // A5
    EXPECT_EQ(page.image.height, (Px(210, 100) + 7) / 8 * 8);
    EXPECT_EQ(page.image.stride, 3 * page.image.width);
    EXPECT_EQ(page.image.format, 1);
    // The content lies in the middle of the page; the sheet's print is gone.
    EXPECT_EQ(page.Pixel(page.image.width / 2, page.image.height / 2), 0x141E78u);
    EXPECT_EQ(page.Pixel(2, 2), 0xFFFFFFu);
    // The document comes out straight: its left edge lies in the same column
    // near its top and near its bottom.
    const auto leftEdge = [&](int32_t y) {
        int32_t x = 0;
        while (x < page.image.width && page.Pixel(x, y) != 0x141E78u) ++x;
        return x;
    };
    EXPECT_NEAR(leftEdge(page.image.height / 5), leftEdge(4 * page.image.height / 5), 2);
    // Refusals before any work.
    Page refused;
    EXPECT_EQ(tz4unite_getSimplexImage(&refused.image, &refused.handle, &front.image, &none, 0, 1, nullptr, nullptr),
              kCsBadInput);
    EXPECT_EQ(refused.handle, nullptr);
}

TEST_F(SideAnalysis, JoinedPageHoldsBothHalves) {
    Job("[TZ4UNISET]\nPROC=0\n");
    const auto [face, back] = FoldedDocumentHalves();
    const drawn::Side f = drawn::Draw(face), b = drawn::Draw(back);
    Page page;
    UniteResult result{};
    ASSERT_EQ(tz4unite_getUniteFBImage(&page.image, &page.handle, &f.image, &b.image, 0, nullptr, nullptr, &result), 0);
    // Two half-B4 placements side by side, 257 mm high.
    EXPECT_NEAR(page.image.width, 2 * Px(182, 100), 16);
    EXPECT_NEAR(page.image.height, Px(257, 100), 8);
    EXPECT_EQ(result.leftSide, 2);  // the front's anchor is at the left: its half lies right
    EXPECT_EQ(result.leftWidth, page.image.width / 2);
    // The back's content on the left half, the front's on the right half.
    EXPECT_EQ(page.Pixel(page.image.width / 4, page.image.height / 2), 0x141E78u);
    EXPECT_EQ(page.Pixel(3 * page.image.width / 4, page.image.height / 2), 0x141E78u);
    // Both marks at the same side: the sheet is not consistent.
    const drawn::Side f2 = drawn::Draw(face);
    Page bad;
    EXPECT_EQ(tz4unite_getUniteFBImage(&bad.image, &bad.handle, &f.image, &f2.image, 0, nullptr, nullptr, nullptr),
              kCsMarkInconsistent);
}

TEST_F(SideAnalysis, ProcessingEntryDispatch) {
    drawn::SheetSpec spec;
    spec.heightMm = 60;
    const drawn::Side side = drawn::Draw(spec);
    const UniteImage none{};
    struct Case {
        const char* job;
        int32_t join, side;
        int32_t result, kind;
    } cases[] = {
        {"[TZ4UNISET]\nPROC=5\n", 0, 0, kCsBadProcKind, -7},
        {"[TZ4UNISET]\nPROC=-1\n", 0, 0, kCsBadProcKind, -7},
        {"[TZ4UNISET]\nPROC=2\n", 0, 1, 0, 0},   // nothing is produced of the back
        {"[TZ4UNISET]\nPROC=0\n", 3, 0, 0, -7},  // an unknown join value
        {"[TZ4UNISET]\nPROC=0\n", 1, 0, kCsBadParameter, 2},  // joining needs a back image
    };
    for (const Case& c : cases) {
        Job(c.job);
        Page page;
        int32_t kind = -7;
        EXPECT_EQ(processCarrierSheetImage(&page.image, &page.handle, &kind, side.image, none, c.side, c.join, 0, 0,
                                           nullptr, nullptr, nullptr),
                  c.result)
            << c.job << c.join;
        EXPECT_EQ(kind, c.kind) << c.job << c.join;
    }
    // Tone records out of range end the call before anything else.
    ToneParam good{18, 0, 255}, bad{18, 0, 256}, zero{0, 0, 255};
    for (ToneParam* t : {&bad, &zero}) {
        ToneParam* const tones[2] = {&good, t};
        int32_t kind = -7;
        Page page;
        EXPECT_EQ(processCarrierSheetImage(&page.image, &page.handle, &kind, side.image, none, 0, 0, 0, 0, nullptr,
                                           tones, nullptr),
                  kCsBadParameter);
        EXPECT_EQ(kind, -7);
    }
}

TEST_F(SideAnalysis, StructureJudgementProcessesOneSideForABlankBack) {
    Job("[TZ4UNISET]\nPROC=2\n");
    drawn::SheetSpec spec;
    spec.content = {{40, 40, 180, 240}};
    const drawn::Side front = drawn::Draw(spec);
    drawn::SheetSpec blank;
    blank.markLeft = false;
    const drawn::Side back = drawn::Draw(blank);
    Page page;
    int32_t kind = -7;
    ASSERT_EQ(processCarrierSheetImage(&page.image, &page.handle, &kind, front.image, back.image, 0, 1, 0, 0, nullptr,
                                       nullptr, nullptr),
              0);
    EXPECT_EQ(kind, 1);
    // The blank back holds no content, so no paper holds both sides: the
    // page takes the default size (Letter or A4 by the user's language).
    EXPECT_TRUE(page.image.width == (Px(216, 100) + 7) / 8 * 8 || page.image.width == (Px(210, 100) + 7) / 8 * 8)
        << page.image.width;
}

TEST_F(SideAnalysis, FixedGeometryExtractionReturnsTheBandBelowTheLine) {
    drawn::SheetSpec spec;
    spec.content = {{40, 40, 180, 100}};
    const drawn::Side front = drawn::Draw(spec);
    const UniteImage none{};
    // The sheet lies in the whole image.
    const SheetArea area{static_cast<int32_t>(drawn::kTopMargin * 10), 3000, 0, 2150};
    Page page;
    int32_t noContent = -1;
    ASSERT_EQ(processCarrierSheetImage2(&page.image, &page.handle, front.image, none, 0, 0, &area, 10, &noContent), 0);
    EXPECT_EQ(noContent, 0);
    EXPECT_EQ(page.image.height % 8, 0);
    EXPECT_LE(page.image.height, (Px(306, 100) + 8) / 8 * 8);
    EXPECT_NE(page.handle, nullptr);
    Page refused;
    EXPECT_EQ(processCarrierSheetImage2(&refused.image, &refused.handle, none, front.image, 0, 0, &area, 10, &noContent),
              kCsBadParameter);
    EXPECT_EQ(processCarrierSheetImage2(&refused.image, &refused.handle, front.image, none, 1, 1, &area, 10, &noContent),
              kCsBadParameter);
}

}  // namespace

}  // namespace side_analysis_tests
