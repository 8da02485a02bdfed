// The paper-size table, the placement of papers on a side and the choice of
// the fittest paper from drawn content of known boxes.
#include "imaging/bitmap/CABitmap.h"
#include "imaging/bitmap/CABitmapLabel.h"
#include "imaging/carrierip/EngineFrame.h"
#include "imaging/carrierip/PageModel.h"
#include "imaging/carrierip/UniteImage.h"
#include "imaging/carrierip/tests/EngineFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// These tests follow one paper choice through its stages: a table of paper rows is built, the
// papers are placed on a side from its anchor, each row is marked as holding the content or not,
// and one row is picked from the marks. The table comes first because placement and choice both
// read it, and the joined-page fit test also needs the corners that placement leaves in the
// control record. Settings, job keys and option flags reach the engine through the fixture, and
// labelled boxes stand in for real drawn content.
class PageModel : public EngineFixture {};

TEST_F(PageModel, TableRowsAndRequests) {
    PaperSizeEntry t[kPaperRows];
    initPaperSizeTable(t, kPaperAuto);
    EXPECT_DOUBLE_EQ(t[2].widthMm, 210);
    EXPECT_DOUBLE_EQ(t[2].heightMm, 297);
    EXPECT_EQ(t[3].selectKind, 3);
    EXPECT_DOUBLE_EQ(t[8].widthMm, 279.4);
    EXPECT_DOUBLE_EQ(t[8].heightMm, 432);
    EXPECT_EQ(t[9].selectKind, 0);
    EXPECT_EQ(t[20].selectKind, 0);
    EXPECT_EQ(t[27].paperNo, 27);
    EXPECT_DOUBLE_EQ(t[28].widthMm, 0);  // no custom size
    EXPECT_EQ(t[28].selectKind, 2);

    // With this flag set, row 20 becomes selectable in the automatic table, where it was 0 above.
    Engine().optionFlags = 2;
    // The special size is read in tenths of a millimetre and stored with the shorter side as
    // width: 3000 by 2000 becomes 200 x 300 mm. It lands in row 8 even though the request below is
    // for row 7.
    Settings("[COMPOSITE_SPECIAL_MODE]\nSPECIAL_CUSTOM_MODE=1\nSPECIAL_CUSTOM_WIDTH=3000\nSPECIAL_CUSTOM_HEIGHT=2000\n");
    initPaperSizeTable(t, 7);
    EXPECT_DOUBLE_EQ(t[8].widthMm, 200);
    EXPECT_DOUBLE_EQ(t[8].heightMm, 300);
    for (int i = 0; i < kPaperRows; ++i) EXPECT_EQ(t[i].selectKind, i == 7 ? 1 : 0) << i;
    initPaperSizeTable(t, kPaperAuto);  // the special size only for a request
    EXPECT_DOUBLE_EQ(t[8].widthMm, 279.4);
    EXPECT_EQ(t[20].selectKind, 3);
    // A width of 5000 with no height beside it is not taken up, so row 8 keeps its standard 279.4
    // x 432 mm. Request 100 matches no row, which leaves every selectKind at 0.
    Settings("[COMPOSITE_SPECIAL_MODE]\nSPECIAL_CUSTOM_MODE=1\nSPECIAL_CUSTOM_WIDTH=5000\n");
    initPaperSizeTable(t, 100);
    EXPECT_DOUBLE_EQ(t[8].widthMm, 279.4);
    EXPECT_DOUBLE_EQ(t[8].heightMm, 432);
    for (int i = 0; i < kPaperRows; ++i) EXPECT_EQ(t[i].selectKind, 0);
}

TEST_F(PageModel, CustomSizesAndCodes) {
    // Size n is read from the keys ending in 99 + n. The Mag key gives the number of decimal
    // places and the Disp key the unit, 1 for millimetres and 2 for inches: 21590 with 2 places is
    // 215.90 mm, and 850 with 2 places is 8.50 in, again 215.9 mm.
    Job("[CUSTOMPAGESZ]\nCPageCnt=2\nCPageWidth_100=21590\nCPageWidthMag_100=2\nCPageDisp_100=1\n"
        "CPageHeight_100=27940\nCPageHeightMag_100=2\n"
        "CPageWidth_101=850\nCPageWidthMag_101=2\nCPageDisp_101=2\n"
        "CPageWidth_102=100\nCPageWidthMag_102=0\nCPageDisp_102=1\n");
    EXPECT_DOUBLE_EQ(getCustomPageSize(1, true), 215.9);
    EXPECT_DOUBLE_EQ(getCustomPageSize(1, false), 279.4);
    EXPECT_NEAR(getCustomPageSize(2, true), 215.9, 1e-9);
    EXPECT_DOUBLE_EQ(getCustomPageSize(2, false), 0.0);  // no height key
    EXPECT_DOUBLE_EQ(getCustomPageSize(3, true), 0.0);   // beyond CPageCnt
    EXPECT_DOUBLE_EQ(getCustomPageSize(6, true), 0.0);
    PaperSizeEntry t[kPaperRows];
    initPaperSizeTable(t, kPaperAuto);
    // The first custom size fills row 28, which had zero width while no custom size was defined.
    EXPECT_DOUBLE_EQ(t[28].widthMm, 215.9);
    EXPECT_DOUBLE_EQ(t[28].heightMm, 279.4);

    // Each pair is a caller's code and the row number that replaces it in place. Codes 32771 and
    // 32775 are the ends that map to 28 and 32; the next code, 32776, is unknown and gives 99, as
    // do 120 and -1. Code 19 gives 100, which is not a table row.
    const int32_t codes[][2] = {{0, 3},     {1, 8},      {3, 2},      {6, 0},       {9, 11},     {12, 9},
                                {18, 19},   {19, 100},   {110, 20},   {114, 26},    {117, 24},   {32771, 28},
                                {32775, 32}, {120, 99},  {-1, 99},    {32776, 99}};
    for (const auto& c : codes) {
        int32_t code = c[0];
        convertPaperSizeCode(&code);
        EXPECT_EQ(code, c[1]) << c[0];
    }
}

TEST_F(PageModel, PapersPlacedFromTheAnchor) {
    PaperSizeEntry t[kPaperRows];
    initPaperSizeTable(t, kPaperAuto);
    CABitmap content;
    ASSERT_EQ(content.Create(2000, 2500, 1), 0);
    content.xDpi = content.yDpi = 200;
    controlInf r;
    ASSERT_EQ(initControlInf(&r, 2), 0);
    // Without an anchor side the placement is refused before any corner is written, so the corners
    // stay at zero.
    EXPECT_EQ(setPaperCornerCoors(&r, t, content), kCsBadParameter);
    EXPECT_EQ(r.cornerCoors[2].lowerRight.x, 0);
    r.basePointPos = 2;
    ASSERT_EQ(setPaperCornerCoors(&r, t, content), 0);
    // Anchor side 2 places papers flush with the right edge. A4 at 200 dpi is 210 x 200 / 25.4 =
    // 1653 whole pixels wide, so it spans columns 347 to 1999. Corners are inclusive, which is why
    // the last of 2338 rows is 2337.
    EXPECT_EQ(r.cornerCoors[2].upperLeft.x, 2000 - 1653);
    EXPECT_EQ(r.cornerCoors[2].upperRight.x, 1999);
    EXPECT_EQ(r.cornerCoors[2].lowerLeft.y, 2338 - 1);
    r.basePointPos = 1;
    ASSERT_EQ(setPaperCornerCoors(&r, t, content), 0);
    EXPECT_EQ(r.cornerCoors[2].upperLeft.x, 0);
    EXPECT_EQ(r.cornerCoors[2].lowerRight.x, 1652);
    freeControlInf(&r);
}

// A labelling with the given boxes.
struct Boxes {
    std::vector<ComponentBox> boxes;
    LabelResult result{};
    // Entry 0 is a placeholder because labels start at 1; the count below leaves it out.
    explicit Boxes(std::initializer_list<ComponentBox> list) : boxes(1, ComponentBox{}) {
        for (ComponentBox b : list) {
            b.label = static_cast<int32_t>(boxes.size());
            boxes.push_back(b);
        }
        // The pointer is taken after the last push_back, since growth would move the storage. It
        // borrows from this object's vector, so the labelling is usable only while the object
        // lives.
        result.components = boxes.data();
        result.count = static_cast<int32_t>(list.size());
    }
};

TEST_F(PageModel, UniteContentAgainstPlacedPapers) {
    PaperSizeEntry t[kPaperRows];
    initPaperSizeTable(t, kPaperAuto);
    CABitmap content;
    ASSERT_EQ(content.Create(2400, 3400, 1), 0);
    content.xDpi = content.yDpi = 200;
    controlInf r;
    ASSERT_EQ(initControlInf(&r, 2), 0);
    r.basePointPos = 1;
    ASSERT_EQ(setPaperCornerCoors(&r, t, content), 0);
    // Content up to 200 x 290 mm (1574 x 2283 pixels): A4 and larger hold it.
    Boxes b{{100, 100, 1574, 300, 0, 0}, {50, 2000, 600, 2283, 0, 0}, {2300, 3300, 2302, 3302, 0, 0}};
    // The third box is 3 x 3 pixels at (2300, 3300), far outside A4. It must be dropped as noise,
    // or A4 could not be reported as holding the content.
    ASSERT_EQ(calcPaperSizeContentPutin(&r, b.result, 200, 200), 0);
    EXPECT_EQ(r.hasContent, 1);
    EXPECT_EQ(r.contentPutinPaper[2], 1);   // A4 1653 x 2338
    EXPECT_EQ(r.contentPutinPaper[3], 1);   // A3
    EXPECT_EQ(r.contentPutinPaper[1], 0);   // A5
    EXPECT_EQ(r.contentPutinPaper[7], 0);   // Letter: 2200 rows + 55 of margin fall short
    EXPECT_EQ(r.contentPutinPaper[12], 0);
    // Only noise: no content, nothing fits.
    controlInf empty;
    ASSERT_EQ(initControlInf(&empty, 2), 0);
    empty.basePointPos = 1;
    ASSERT_EQ(setPaperCornerCoors(&empty, t, content), 0);
    Boxes noise{{10, 10, 12, 12, 0, 0}};
    ASSERT_EQ(calcPaperSizeContentPutin(&empty, noise.result, 200, 200), 0);
    EXPECT_EQ(empty.hasContent, 0);
    for (int i = 0; i < kPaperRows; ++i) EXPECT_EQ(empty.contentPutinPaper[i], 0);
    freeControlInf(&empty);
    freeControlInf(&r);
}

TEST_F(PageModel, SimplexContentSize) {
    PaperSizeEntry t[kPaperRows];
    initPaperSizeTable(t, kPaperAuto);
    BitmapHolder h{};
    ASSERT_EQ(newBitmapHolder(&h), 0);
    ASSERT_EQ(h.bitmap->Create(1800, 2400, 1), 0);
    h.bitmap->xDpi = h.bitmap->yDpi = 200;
    controlInf r;
    ASSERT_EQ(initControlInf(&r, 1), 0);
    // A box of 100 x 140 mm: A6 (105 x 148) holds it, with the top allowance of 2 mm.
    Boxes b{{200, 300, 200 + 787, 300 + 1102, 0, 0}, {5, 5, 6, 6, 0, 0}};
    ASSERT_EQ(calcContentSize(&r, b.result, t, h), 0);
    EXPECT_EQ(r.cornerCoors[0].upperLeft.x, 200);
    // The 2 mm allowance is 15.7 pixels at 200 dpi, cut to 15. For a single side, entry 0 of the
    // corners carries the content rectangle itself, not a placed paper.
    EXPECT_EQ(r.cornerCoors[0].upperLeft.y, 300 - 15);
    EXPECT_EQ(r.cornerCoors[0].lowerRight.x, 987);
    EXPECT_EQ(r.cornerCoors[0].lowerRight.y, 1402);
    EXPECT_EQ(r.contentPutinPaper[0], 1);
    EXPECT_EQ(r.contentPutinPaper[12], 0);
    EXPECT_EQ(r.contentPutinPaper[2], 1);
    EXPECT_EQ(r.hasContent, 0);
    Settings("[SIMPLEX_MODE]\nLENGTH_CUT_IMAGE_LOWER_END=40\n[COMMON]\nCUT_UPPER=5\nSHADOW_MARGIN=1\n");
    ASSERT_EQ(calcContentSize(&r, b.result, t, h), 0);
    // A margin of 1 mm is 7.87 pixels, cut to 7. The lower-end cut is taken in rows, not
    // millimetres, so 40 moves the bottom from 1402 to 1362.
    EXPECT_EQ(r.cornerCoors[0].upperLeft.y, 300 - 7);
    EXPECT_EQ(r.cornerCoors[0].lowerLeft.y, 1402 - 40);
    freeControlInf(&r);
    releaseBitmapHolder(&h);
}

TEST_F(PageModel, FittestPaper) {
    PaperSizeEntry t[kPaperRows];
    initPaperSizeTable(t, kPaperAuto);
    controlInf face, back;
    ASSERT_EQ(initControlInf(&face, 2), 0);
    ASSERT_EQ(initControlInf(&back, 2), 0);
    const auto fits = [](controlInf& c, std::initializer_list<int> rows) {
        for (int i = 0; i < kPaperRows; ++i) c.contentPutinPaper[i] = 0;
        for (int i : rows) c.contentPutinPaper[i] = 1;
    };
    int32_t row = -99;
    fits(face, {2, 3, 6, 8});
    fits(back, {2, 3, 6, 8});
    ASSERT_EQ(calcFittestPaperSize(&row, face, back, t, kPaperAuto, nullptr), 0);
    // Row 2, A4, is smaller and also marked on both sides, yet row 6 wins: for a joined page,
    // holding the content is not enough to make a row eligible.
    EXPECT_EQ(row, 6);
    fits(face, {3, 8});
    fits(back, {3, 8});
    // The user's language decides between A3 and 11 x 17 in.
    const char* lang = std::getenv("LANG");
    // The value is copied because the setenv calls below may invalidate the pointer from getenv.
    const std::string savedLang = lang ? lang : "";
    const char* all = std::getenv("LC_ALL");
    const std::string savedAll = all ? all : "";
    // LC_ALL and LC_MESSAGES take precedence over LANG, so they are cleared to let LANG decide.
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    setenv("LANG", "en_US.UTF-8", 1);
    ASSERT_EQ(calcFittestPaperSize(&row, face, back, t, kPaperAuto, nullptr), 0);
    EXPECT_EQ(row, 8);
    setenv("LANG", "ja_JP.UTF-8", 1);
    ASSERT_EQ(calcFittestPaperSize(&row, face, back, t, kPaperAuto, nullptr), 0);
    EXPECT_EQ(row, 3);
    if (lang) setenv("LANG", savedLang.c_str(), 1); else unsetenv("LANG");
    if (all) setenv("LC_ALL", savedAll.c_str(), 1);
    // Content only on the face: the face alone decides.
    fits(back, {});
    face.hasContent = 1;
    fits(face, {6, 3});
    ASSERT_EQ(calcFittestPaperSize(&row, face, back, t, kPaperAuto, nullptr), 0);
    EXPECT_EQ(row, 6);
    // A request is taken as it stands.
    ASSERT_EQ(calcFittestPaperSize(&row, face, back, t, 7, nullptr), 0);
    EXPECT_EQ(row, 7);
    // Both records must be of the same joined kind; a single-side back against a joined face is
    // refused.
    back.kindOfProc = 1;
    EXPECT_EQ(calcFittestPaperSize(&row, face, back, t, kPaperAuto, nullptr), kCsBadParameter);

    // Simplex: A6 is the postcard when the option asks for it and PROC is 1.
    face.kindOfProc = 1;
    // A back of kind 3 has no say: its marks are all 0 here, and the face still decides alone.
    back.kindOfProc = 3;
    fits(face, {0, 1, 2, 11});
    const int32_t proc = 1;
    Engine().optionFlags = 1;
    ASSERT_EQ(calcFittestPaperSize(&row, face, back, t, kPaperAuto, &proc), 0);
    EXPECT_EQ(row, 11);
    Engine().optionFlags = 0;
    ASSERT_EQ(calcFittestPaperSize(&row, face, back, t, kPaperAuto, &proc), 0);
    EXPECT_EQ(row, 0);  // row 11 (100 x 148) is smaller than A6; back to A6
    // With both records of kind 1, a row must be marked on both sides; row 2 is the only one
    // shared.
    back.kindOfProc = 1;
    fits(back, {2});
    ASSERT_EQ(calcFittestPaperSize(&row, face, back, t, kPaperAuto, &proc), 0);
    EXPECT_EQ(row, 2);
    fits(back, {});
    row = -99;
    ASSERT_EQ(calcFittestPaperSize(&row, face, back, t, kPaperAuto, &proc), 0);
    EXPECT_EQ(row, -99);  // nothing holds both: left as it was
    back.kindOfProc = 2;
    EXPECT_EQ(calcFittestPaperSize(&row, face, back, t, kPaperAuto, &proc), kCsBadParameter);
    // The kinds are checked even for an explicit request, so row 7 is refused here although it was
    // taken above.
    face.kindOfProc = 0;
    EXPECT_EQ(calcFittestPaperSize(&row, face, back, t, 7, &proc), kCsBadParameter);
    freeControlInf(&face);
    freeControlInf(&back);
}

}  // namespace
