// The paper-size table of a carrier-sheet run and the placement of its
// papers on a side.
#include "imaging/carrierip/PageModel.h"

#include "imaging/bitmap/CABitmap.h"
#include "imaging/carrierip/EngineFrame.h"

#include <cmath>
#include <cstdio>

namespace {

// Sizes are in millimetres. A row's index becomes its paperNo, so reordering rows also means
// changing the code maps in convertPaperSizeCode.
struct FixedRow {
    double w, h;
    int32_t kind;
};

// Rows 0-27: A6, A5, A4, A3, B6, B5, B4 (JIS), Letter, 11 x 17 in, Legal,
// ..., B4/B5/B6 (ISO) and the landscape forms.
constexpr FixedRow kFixed[28] = {
    {105, 148, 2},   {148, 210, 2},    {210, 297, 2},   {297, 420, 3},   {128, 182, 2},   {182, 257, 2},
    {257, 364, 3},   {216, 279.4, 2},  {279.4, 432, 3}, {216, 355.6, 0}, {355.6, 432, 0}, {100, 148, 2},
    {55, 91, 2},     {91, 55, 2},      {83, 117, 2},    {117, 83, 2},    {89, 127, 2},    {127, 89, 2},
    {127, 178, 2},   {178, 127, 2},    {250, 353, 0},   {176, 250, 2},   {125, 176, 2},   {50.8, 88.9, 2},
    {176, 125, 2},   {148, 105, 2},    {210, 148, 2},   {182, 128, 2}};

}  // namespace

void initPaperSizeTable(PaperSizeEntry* table, int32_t requestedRow) {
    for (int i = 0; i < 28; ++i) table[i] = {kFixed[i].w, kFixed[i].h, i, kFixed[i].kind};
    // Only a run that names a row gets this override. The keys are in 0.1 mm, and one value out of
    // range resets both; the defaults then give row 8 its fixed 279.4 x 432 mm again.
    if (requestedRow != kPaperAuto && readEngineInt("COMPOSITE_SPECIAL_MODE", "SPECIAL_CUSTOM_MODE", 0) == 1) {
        int32_t w = readEngineInt("COMPOSITE_SPECIAL_MODE", "SPECIAL_CUSTOM_WIDTH", 4320);
        int32_t h = readEngineInt("COMPOSITE_SPECIAL_MODE", "SPECIAL_CUSTOM_HEIGHT", 2794);
        if (w < 1016 || w > 4320 || h < 508 || h > 2970) {
            w = 4320;
            h = 2794;
        }
        // The keys describe the joined landscape image; the row the paper.
        table[8].widthMm = h * 0.1;
        table[8].heightMm = w * 0.1;
    }
    table[20].selectKind = (Engine().optionFlags & 2) ? 3 : 0;
    for (int n = 1; n <= 5; ++n)
        table[27 + n] = {getCustomPageSize(n, true), getCustomPageSize(n, false), 27 + n, 2};
    // Replaces the kinds set above: the requested row gets 1, the others 0. kPaperSheetArea (100)
    // matches no paperNo, so it leaves the whole table at 0.
    if (requestedRow != kPaperAuto)
        for (int i = 0; i < kPaperRows; ++i) table[i].selectKind = table[i].paperNo == requestedRow ? 1 : 0;
}

double getCustomPageSize(int32_t n, bool wantWidth) {
    if (n < 1 || n > 5) return 0.0;
    const int32_t count = readJobInt("CUSTOMPAGESZ", "CPageCnt");
    // A missing count does not reject n; the three size keys then decide.
    if (count != kJobValueMissing && count < n) return 0.0;
    char sizeKey[32], dispKey[32], magKey[32];
    // The keys count from zero after a fixed "10", so n = 1 reads CPageWidth_100.
    std::snprintf(sizeKey, sizeof sizeKey, wantWidth ? "CPageWidth_10%d" : "CPageHeight_10%d", n - 1);
    std::snprintf(dispKey, sizeof dispKey, "CPageDisp_10%d", n - 1);
    std::snprintf(magKey, sizeof magKey, wantWidth ? "CPageWidthMag_10%d" : "CPageHeightMag_10%d", n - 1);
    const int32_t size = readJobInt("CUSTOMPAGESZ", sizeKey);
    const int32_t unit = readJobInt("CUSTOMPAGESZ", dispKey);
    const int32_t decimals = readJobInt("CUSTOMPAGESZ", magKey);
    if (size == kJobValueMissing || unit == kJobValueMissing || decimals == kJobValueMissing) return 0.0;
    // Size 850 with 2 decimals is 8.5; in unit 2 (inches) that becomes 215.9 mm.
    const double value = size / std::pow(10.0, decimals);
    return unit == 2 ? value * 25.4 : value;
}

// Code 3 becomes row 2 (210 x 297), 32771 becomes 28, the first custom row, and 19 becomes
// kPaperSheetArea. Codes outside the three ranges fall back to kPaperAuto.
void convertPaperSizeCode(int32_t* code) {
    static constexpr int32_t kRowOfCode[20] = {3, 8, 6, 2, 7, 1, 0, 5, 4, 11, 12, 13, 9, 14, 15, 16, 17, 18, 19, 100};
    static constexpr int32_t kRowOfIsoCode[8] = {20, 21, 22, 23, 26, 25, 27, 24};  // codes 110-117
    const int32_t c = *code;
    if (c >= 0 && c <= 19) {
        *code = kRowOfCode[c];
    } else if (c >= 32771 && c <= 32775) {
        *code = 28 + (c - 32771);
    } else if (c >= 110 && c <= 117) {
        *code = kRowOfIsoCode[c - 110];
    } else {
        *code = kPaperAuto;
    }
}

// Needs basePointPos from the mark search; without it the call fails before a corner is written.
int32_t setPaperCornerCoors(controlInf* record, const PaperSizeEntry* table, const CABitmap& content) {
    if (record->basePointPos != 1 && record->basePointPos != 2) return kCsBadParameter;
    const double kx = content.xDpi * 0.03937007874015748, ky = content.yDpi * 0.03937007874015748;
    const int32_t imageWidth = content.width;
    for (int i = 0; i < kPaperRows; ++i) {
        // Sizes truncate to whole pixels and corners are inclusive: 210 mm at 300 dpi is 2480
        // pixels, so the right corner lies at 2479. An absent custom size gives w = 0 and a right
        // corner left of the left one.
        const int32_t w = static_cast<int32_t>(table[i].widthMm * kx);
        const int32_t h = static_cast<int32_t>(table[i].heightMm * ky);
        PaperCorners& c = record->cornerCoors[i];
        if (record->basePointPos == 1) {
            c = {{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}};
        } else {
            // The paper hangs from the right edge, so x0 goes negative when it is wider than the
            // content: 2000 - 2480 = -480.
            const int32_t x0 = imageWidth - w;
            c = {{x0, 0}, {imageWidth - 1, 0}, {x0, h - 1}, {imageWidth - 1, h - 1}};
        }
    }
    return 0;
}
