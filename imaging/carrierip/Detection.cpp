/*
 * Decides whether a scanned image shows a band of alternating black and white rectangles near its
 * top. Both entry points take the same path: Begin logs and checks that handling is on,
 * millimetres become a pixel rectangle, InsideImage tests it, NewStrip and a draw step make a
 * 1-bit strip, and CheckStrip runs the two scans. RulesFor derives its pixel limits from the
 * strip's own resolution, so that must be set before a scan. Settings and log level come from the
 * shared Engine() state. The caller's proc and size are written only after both scans pass.
 */
#include "imaging/carrierip/Detection.h"

#include "imaging/bitmap/CABitmap.h"
#include "imaging/carrierip/EngineFrame.h"
#include "imaging/carrierip/UniteImage.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>

namespace {

// Run widths and row sampling of a strip.
struct ScanRules {
    // Widths are in pixels and both limits are exclusive: a run exactly as wide as a limit is
    // refused.
    int32_t wMin, wMax, bMin, bMax;
    int32_t rowStep;
    // Counts sampled rows, not image rows, and has to be exceeded rather than reached.
    int32_t rowsNeeded;
    int32_t reverseOk, reverseMax, okNeeded;
};

ScanRules RulesFor(const CABitmap& strip) {
    const DetectionSettings& d = Engine().detection;
    const double kx = strip.xDpi / 25.4;
    ScanRules r{};
    // With a width of 4.00 mm and a tolerance of 1.00 mm, 300 dpi gives 35 and 59, so white runs
    // of 36 to 58 pixels are accepted.
    r.wMin = static_cast<int32_t>((d.whiteRectWidth - d.admitErrorW) * kx);
    r.wMax = static_cast<int32_t>((d.whiteRectWidth + d.admitErrorW) * kx);
    r.bMin = static_cast<int32_t>((d.blackRectWidth - d.admitErrorB) * kx);
    r.bMax = static_cast<int32_t>((d.blackRectWidth + d.admitErrorB) * kx);
    // Samples roughly a hundred rows per inch: 300 dpi gives a step of 3 and 600 dpi a step of 6.
    // Low resolutions still skip every other row.
    r.rowStep = std::max<int32_t>(2, (strip.yDpi + 75) / 100);
    // Turns searchLength from millimetres into sampled rows, with one extra decimal digit for
    // rounding: 300 dpi, 2 mm and a step of 3 give 60000 / 762 = 78, then 83 / 10 = 8.
    r.rowsNeeded = ((strip.yDpi * d.searchLength * 100) / (r.rowStep * 254) + 5) / 10;
    r.reverseOk = d.reverseOkNum;
    r.reverseMax = d.reverseMaxNum;
    r.okNeeded = d.okLengthNum;
    return r;
}

struct RowScan {
    int32_t changes = 0, ok = 0, white = 0, black = 0;
};

// Scans one row from the left: each run that ends, white or black, counts
// as accepted when its width lies between its colour's limits. With
// consecutive set a run of the wrong width sets the count of accepted runs
// back to 0.
RowScan ScanRow(const uint8_t* row, int32_t width, const ScanRules& r, bool consecutive) {
    RowScan s;
    // The row is taken to start in white, so a black first pixel ends a white run of width 0 and
    // already counts as a change.
    bool inWhite = true;
    for (int32_t x = 0; x < width; ++x) {
        const bool ink = (row[x >> 3] & (0x80u >> (x & 7))) != 0;
        if (ink == inWhite) {
            ++s.changes;
            int32_t& run = inWhite ? s.white : s.black;
            const bool fits = inWhite ? r.wMin < run && run < r.wMax : r.bMin < run && run < r.bMax;
            if (fits) {
                // Stopping here also freezes the number of changes, so the upper limit tested in
                // ScanRows covers just the part of the row read so far.
                if (++s.ok >= r.okNeeded) break;
            } else if (consecutive) {
                s.ok = 0;
            }
            inWhite = !ink;
            run = 0;
        }
        // A run still open at the right edge is not judged, because a run is measured when the
        // colour changes.
        ++(ink ? s.black : s.white);
    }
    return s;
}

// Examines every step-th row; passes when more than the needed rows pass
// in a row.
bool ScanRows(const CABitmap& image, bool consecutive, bool logRows) {
    const ScanRules r = RulesFor(image);
    int32_t inARow = 0;
    for (int32_t i = 0; i < image.height; i += r.rowStep) {
        const RowScan s = ScanRow(image.bits + static_cast<ptrdiff_t>(i) * image.stride, image.width, r, consecutive);
        const bool pass = r.reverseOk <= s.changes && s.changes <= r.reverseMax && s.ok >= r.okNeeded;
        // One failing sample restarts the count. With rowsNeeded at 8, the ninth passing sample in
        // succession decides.
        inARow = pass ? inARow + 1 : 0;
        if (inARow > r.rowsNeeded) return true;
        if (logRows)
            logFormat("[checkBWRect] i=%d reverse=%d white=%d black=%d okLength=%d okReverse=%d", i, s.changes,
                      s.white, s.black, s.ok, inARow);
    }
    return false;
}

// The strict form of the scan, used for the quarter pieces: the accepted runs must follow one
// another, whereas the first step lets misfits lie between them.
bool checkBWRect(const CABitmap& piece) { return ScanRows(piece, true, Engine().logMode >= 1); }

// The strip's rectangle in the image; false when it is empty or leaves the
// image (such an image shows no sheet).
struct Strip {
    // x1 and y1 are the last column and row themselves, so the width is x1 - x0 + 1.
    int32_t x0, x1, y0, y1;
};

bool InsideImage(const Strip& s, const UniteImage& image) {
    return s.x0 >= 0 && s.y0 >= 0 && s.x1 >= s.x0 && s.y1 >= s.y0 && s.x1 < image.width && s.y1 < image.height;
}

// The white 1-bit strip of the rectangle's size at the image's resolution:
// 0, or -1002.
int32_t NewStrip(const Strip& s, const UniteImage& image, CABitmap* strip) {
    if (strip->Create(s.x1 - s.x0 + 1, s.y1 - s.y0 + 1, 1, 0) != 0) return kCsNoMemory;
    // The pixels do not depend on the resolution, but RulesFor does: it scales the run widths and
    // the row step by these two values.
    strip->xDpi = static_cast<uint16_t>(image.xDpi);
    strip->yDpi = static_cast<uint16_t>(image.yDpi);
    return 0;
}

// Sets the strip's bit of each pixel of the image's rows y0 .. y0 + rows - 1
// and columns x0 .. x0 + columns - 1 that black(pixel) calls black.
template <class Black>
void DrawStrip(const UniteImage& image, int32_t x0, int32_t y0, int32_t columns, int32_t rows, Black black,
               CABitmap* strip) {
    // Works in whole bytes per pixel, which suits the 8-bit and 24-bit images the callers pass.
    // The rectangle is not tested here, so it must already lie inside both image and strip. Bits
    // are set but not cleared, hence the need for a white strip; column 10 lands in byte 1 under
    // mask 0x20.
    const ptrdiff_t bytes = image.bitsPerPixel / 8;
    for (int32_t y = y0; y < y0 + rows; ++y) {
        const uint8_t* src = image.bits + static_cast<ptrdiff_t>(y) * image.stride + x0 * bytes;
        uint8_t* dst = strip->bits + static_cast<ptrdiff_t>(y - y0) * strip->stride;
        for (int32_t j = 0; j < columns; ++j, src += bytes)
            if (black(src)) dst[j >> 3] |= static_cast<uint8_t>(0x80u >> (j & 7));
    }
}

void LogBanner(const char* name, bool start) {
    char line[128];
    std::snprintf(line, sizeof line, start ? "========== %s START  ==========" : "========== %s FINISH ==========\n",
                  name);
    logLine(line);
}

// The steps shared by both families once the strip is drawn.
int32_t CheckStrip(CABitmap& strip, const char* stripDump) {
    const int32_t logMode = Engine().logMode;
    if (logMode >= 2) dumpBitmap(strip, stripDump);
    if (logMode >= 1) logTime("[TIME]isCarrierSheetFirstStep START : ");
    if (!isCarrierSheetFirstStep(strip)) {
        if (logMode >= 1) logLine("[RESULT]isCarrierSheetFirstStep : NOT_CARRIER_SHEET");
        return 0;
    }
    if (logMode >= 1) {
        logTime("[TIME]isCarrierSheetFirstStep FINISH : ");
        logTime("[TIME]isCarrierSheetSecondStep START : ");
    }
    const int32_t second = isCarrierSheetSecondStep(strip);
    // Lack of memory is passed on as its own code, so that the caller does not take it for a plain
    // "no sheet".
    if (second == kCsNoMemory) return kCsNoMemory;
    if (second != 1) {
        if (logMode >= 1) logLine("[RESULT]isCarrierSheetSecondStep : NOT_CARRIER_SHEET");
        return 0;
    }
    if (logMode >= 1) logTime("[TIME]isCarrierSheetSecondStep FINISH : ");
    return 1;
}

// Starts a detection: the banner, the source dump and PROC. False when
// carrier-sheet handling is off.
bool Begin(const char* name, const UniteImage& image, const JobOverride* job) {
    const int32_t logMode = Engine().logMode;
    if (logMode >= 1) LogBanner(name, true);
    if (logMode >= 2) {
        CABitmap source;
        AttachUniteImage(&source, image);
        dumpBitmap(source, "C:\\WINDOWS\\TEMP\\tz4unite_isCarrierSheet_srcImage.bmp");
    }
    // An override replaces the job file for this test. A PROC of -1 switches detection off; the
    // START banner is already logged by then, so such a run leaves no FINISH.
    const int32_t proc = job ? job->proc : readJobInt("TZ4UNISET", "PROC");
    return proc != -1;
}

}  // namespace

void BuildGammaTable(int32_t gamma10, uint8_t* table) {
    // A gamma above 1 brightens: with gamma10 = 22, entry 128 becomes 186. Under a threshold of
    // 128 only values up to 56 then still count as black.
    for (int i = 0; i < 256; ++i) {
        // The small lift keeps gamma 1.0 the identity despite rounding.
        const double v = std::pow(i * (1.0 / 255), 1.0 / (gamma10 * 0.1)) * 255 + 1e-9;
        table[i] = v > 255 ? 255 : static_cast<uint8_t>(v);
    }
}

void DrawStripThroughTable(const UniteImage& image, int32_t x0, int32_t y0, int32_t columns, int32_t rows,
                           const uint8_t* table, int32_t threshold, CABitmap* strip) {
    // Taking the largest byte makes a colour pixel black only if all three bytes are dark; one
    // bright byte keeps it white.
    if (image.bitsPerPixel == 8)
        DrawStrip(image, x0, y0, columns, rows, [&](const uint8_t* p) { return table[*p] <= threshold; }, strip);
    else if (image.bitsPerPixel == 24)
        DrawStrip(image, x0, y0, columns, rows,
                  [&](const uint8_t* p) { return std::max({table[p[0]], table[p[1]], table[p[2]]}) <= threshold; },
                  strip);
}

bool isCarrierSheetFirstStep(const CABitmap& strip) { return ScanRows(strip, false, false); }

int32_t isCarrierSheetSecondStep(const CABitmap& strip) {
    // The pieces run inner right, inner left, outer right, outer left. For a width of 400 they
    // cover columns 199-298, 99-198, 299-398 and 0-98; the last start comes out as -1 and is
    // raised to 0. The end is exclusive.
    const int32_t q = strip.width / 4, m = strip.width / 2;
    for (int32_t n = 0; n < 4; ++n) {
        const int32_t h = n / 2;
        int32_t start = n % 2 == 0 ? m + h * q - 1 : m - (h + 1) * q - 1;
        const int32_t end = n % 2 == 0 ? m + (h + 1) * q - 1 : m - h * q - 1;
        start = std::max(start, 0);
        // A piece with no column cannot show the band.
        if (end <= start) return 0;
        ABRect cols;
        cols.Set(start, 0, end - 1, strip.height - 1);
        CABitmap cropped;
        if (cropped.Crop(strip, cols) != 0) return kCsNoMemory;
        // checkBWRect computes its limits from the piece, so the strip's resolution has to be
        // carried over first.
        cropped.xDpi = strip.xDpi;
        cropped.yDpi = strip.yDpi;
        if (Engine().logMode >= 1) {
            logFormat("[RESULT]Image Divide %d : ( xs, xe, ys, ye ) = ( %d, %d, %d, %d )", n, start, end, 0,
                      strip.height);
            char name[128];
            std::snprintf(name, sizeof name, "C:\\WINDOWS\\TEMP\\tz4unite_isCarrierSheetSecondStep_divideImage_%d.bmp", n);
            dumpBitmap(cropped, name);
        }
        // The first failing piece settles the result, so the band must show in all four quarters.
        if (!checkBWRect(cropped)) return 0;
    }
    return 1;
}

int32_t isCarrierSheetNew(const UniteImage* image, int32_t* proc, int32_t* size, const JobOverride* job) {
    static const char kName[] = "tz4unite_isCarrierSheetNew";
    if (!image) return 0;
    if (!Begin(kName, *image, job)) return 0;
    const DetectionSettings& d = Engine().detection;
    const double kx = image->xDpi / 25.4, ky = image->yDpi / 25.4;
    // The same margin is taken off both sides: 15 mm at 300 dpi is 177 pixels, so an image 2550
    // wide is read from column 177 to 2372.
    const int32_t margin = static_cast<int32_t>(kx * d.reduceWidth);
    Strip s{margin, image->width - margin - 1, static_cast<int32_t>(d.markStartPos * ky), 0};
    s.y1 = s.y0 + static_cast<int32_t>(d.markLength * ky) - 1;
    if (!InsideImage(s, *image)) return 0;
    CABitmap strip;
    if (NewStrip(s, *image, &strip) != 0) return kCsNoMemory;
    const int32_t t = d.threshold;
    // A grey strip leaves its last row and column white; a colour one draws
    // them too.
    const int32_t columns = s.x1 - s.x0, rows = s.y1 - s.y0;
    // The three colour weights add up to 256, so a pixel with equal bytes keeps its value after
    // the shift and meets the same threshold as a grey one.
    if (image->bitsPerPixel == 8)
        DrawStrip(*image, s.x0, s.y0, columns, rows, [t](const uint8_t* p) { return *p <= t; }, &strip);
    else if (image->bitsPerPixel == 24)
        DrawStrip(*image, s.x0, s.y0, columns + 1, rows + 1,
                  [t](const uint8_t* p) { return ((77 * p[0] + 150 * p[1] + 29 * p[2]) >> 8) <= t; }, &strip);
    const int32_t rc = CheckStrip(strip, "C:\\WINDOWS\\TEMP\\tz4unite\\CROP.bmp");
    if (rc != 1) return rc;
    int32_t p = job ? job->proc : readJobInt("TZ4UNISET", "PROC");
    if (p == kJobValueMissing) p = 0;
    int32_t z = job ? job->size : readJobInt("TZ4UNISET", "SIZE");
    // A missing size becomes 99 and anything from 32770 up becomes 100; other values, 32769
    // included, go out unchanged.
    if (z == kJobValueMissing) {
        z = 99;
    } else if (z >= 32770) {
        z = 100;
    }
    if (proc) *proc = p;
    if (size) *size = z;
    if (Engine().logMode >= 1) LogBanner(kName, false);
    return 1;
}

int32_t isCarrierSheet2New(const UniteImage* image, int32_t* proc, int32_t* size, const SheetArea* area,
                           int32_t gamma10, const JobOverride* job) {
    static const char kName[] = "tz4unite_isCarrierSheet2New";
    if (!image || !area) return 0;
    uint8_t table[256];
    BuildGammaTable(gamma10, table);
    if (!Begin(kName, *image, job)) return 0;
    const DetectionSettings& d = Engine().detection;
    const double kx = image->xDpi / 25.4, ky = image->yDpi / 25.4;
    // The area is in tenths of a millimetre: a left of 100 is 10 mm, or column 118 at 300 dpi. Its
    // bottom edge plays no part, since the height comes from markLength.
    Strip s{static_cast<int32_t>(area->left * 0.1 * kx), static_cast<int32_t>(area->right * 0.1 * kx) - 1,
            static_cast<int32_t>((area->top * 0.1 + d.markStartPos) * ky), 0};
    s.y1 = s.y0 + static_cast<int32_t>(d.markLength * ky) - 1;
    if (!InsideImage(s, *image)) return 0;
    CABitmap strip;
    if (NewStrip(s, *image, &strip) != 0) return kCsNoMemory;
    // Passing the differences without + 1 leaves the last row and column white, for colour images
    // too.
    DrawStripThroughTable(*image, s.x0, s.y0, s.x1 - s.x0, s.y1 - s.y0, table, d.threshold, &strip);
    const int32_t rc = CheckStrip(strip, "C:\\WINDOWS\\TEMP\\tz4unite_CROP.bmp");
    if (rc != 1) return rc;
    // These results are fixed; here the job serves only to decide in Begin whether detection runs.
    if (proc) *proc = 1;
    if (size) *size = 99;
    if (Engine().logMode >= 1) LogBanner(kName, false);
    return 1;
}
