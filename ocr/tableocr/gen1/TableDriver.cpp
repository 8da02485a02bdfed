/*
 * Drives table recognition for one page and turns the work tables into the caller's HYOU records.
 * When a grey or colour bitmap is given, table_main1 first shrinks it by w (GreyOfBitmap),
 * binarises it (tbl_binarize_grey) and uses that in place of the caller's 1-bit pages. The page is
 * then reduced by a second factor f for labelling, the page globals are filled, and the labels go
 * to SEL_kk_getdata. Coordinates come back in the opposite order: Convert multiplies cells and
 * segments by f, then tbl_scale_results multiplies the whole result by w. Every exit after the
 * argument check goes through one lambda that releases what the driver owns.
 */
#include "ocr/tableocr/gen1/TableDriver.h"

#include "ocr/base/TrackedAlloc.h"
#include "ocr/tableocr/SrcCmn/BlockLabel.h"
#include "ocr/tableocr/SrcCmn/KeptBlocks.h"
#include "ocr/tableocr/SrcCmn/SelSettings.h"
#include "ocr/tableocr/SrcSELkkcall/FreeHyou.h"
#include "ocr/tableocr/colour/ColorTableRecords.h"
#include "ocr/tableocr/colour/TuningSets.h"
#include "ocr/tableocr/gen1/PageReduce.h"
#include "ocr/tableocr/gen1/TableStep.h"
#include "ocr/tableocr/gen1/TableWork.h"
#include "platform/base/Bitmap.h"
#include "platform/module/Module.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

constexpr size_t kRunBufferBytes = 256 * 1024;

// A 16-bit product, as the result's coordinates hold it.
uint16_t Mul16(int v, int f) {
    // Products up to 65535 survive the signed step, because the result is read back as unsigned:
    // 20000 * 2 passes through -25536 and comes out as 40000. Larger ones wrap.
    return static_cast<uint16_t>(static_cast<int16_t>(static_cast<int16_t>(v) * static_cast<int16_t>(f)));
}

void ScaleBox(HyouBox& r, int w) {
    r.x1 = Mul16(r.x1, w), r.y1 = Mul16(r.y1, w), r.x2 = Mul16(r.x2, w), r.y2 = Mul16(r.y2, w);
}

// The binarisation library's entries used here.
using NiblackFn = int (*)(const plat::BITMAPINFOHEADER*, const uint8_t*, int, float, float, float, int, uint8_t**,
                          int*, int, int, int, int);
using FreeBinFn = int (*)(uint8_t*);

// Converts the work tables into the caller's records; false without memory
// (what was built stays in the result for its release).
bool Convert(const HyouWork* work, int count, int f, bool keepEmpty, HyouResultSet* out) {
    // count must be at least 1, since work[0] is read below. The zero-filled records have null
    // arrays and zero counts, which lets free_hyou_all release a result that was only partly
    // built.
    out->tables = static_cast<HYOU*>(OCR_CALLOC(static_cast<size_t>(count), sizeof(HYOU)));
    if (!out->tables) return false;
    out->tableCount = count;
    out->areaTotal = work[0].pageCounter;
    for (int t = 0; t < count; ++t) {
        const HyouWork& src = work[t];
        HYOU& dst = out->tables[t];
        if (src.cornerCount > 0) {
            dst.side3 = static_cast<CellArea*>(OCR_CALLOC(static_cast<size_t>(src.cornerCount), sizeof(CellArea)));
            if (!dst.side3) return false;
            dst.side3_count = src.cornerCount;
            for (int i = 0; i < src.cornerCount; ++i) {
                const CornerInf& c = src.corners[i];
                CellArea& o = dst.side3[i];
                const auto u = [](int16_t v) { return static_cast<uint16_t>(v); };
                o.box = HyouBox{u(c.box[0]), u(c.box[1]), u(c.box[2]), u(c.box[3])};
                // The slots follow the order A, D, B, C, not the alphabet. Box and line values are
                // taken as they stand, without the factor f that cells and segments get.
                for (int k = 0; k < 4; ++k) {
                    o.corners[k] = u(c.lineA[k]);
                    o.corners[4 + k] = u(c.lineD[k]);
                    o.corners[8 + k] = u(c.lineB[k]);
                    o.corners[12 + k] = u(c.lineC[k]);
                    o.lines[k] = c.index[k];
                }
                set_crossing_words(o, c.rounded, c.cornerSize, c.skip);
                o.meanThickness = c.thickness;
            }
        }
        int kept = 0;
        // Cells of kind 1 are dropped unless keepEmpty is set. The loop below has to apply the
        // same test, because this count is the size of the array it fills.
        for (int i = 0; i < src.cellCount; ++i) kept += keepEmpty || src.cells[i].kind != 1;
        if (kept > 0) {
            dst.cells = static_cast<HYOUCell*>(OCR_CALLOC(static_cast<size_t>(kept), sizeof(HYOUCell)));
            if (!dst.cells) return false;
        }
        int row = 1, n = 0;
        const auto middle = [](int a, int b) { return a + (b - a) / 2; };
        for (int i = 0; i < src.cellCount; ++i) {
            const CellInf& c = src.cells[i];
            if (!keepEmpty && c.kind == 1) continue;
            HYOUCell& o = dst.cells[n++];
            // The cell is counted before its rectangles are allocated, so that after a failure the
            // release still reaches the rectangles of the cells before it.
            dst.cell_count = n;
            // The box is drawn in at the left, top and right while it is scaled. With f = 2, the
            // cell 10, 20, 50, 40 (left, top, right, bottom) becomes 22, 41, 98, 80. A right edge
            // of 0 or 1 gives 0 and so cannot turn negative.
            int16_t left = static_cast<int16_t>((c.left + 1) * f);
            int16_t top = static_cast<int16_t>((c.top + 1) * f - 1);
            int16_t right = static_cast<int16_t>(c.right > 1 ? (c.right - 1) * f : 0);
            int16_t bottom = static_cast<int16_t>(c.bottom * f);
            // Drawing in can turn a very thin cell inside out: left 10 and right 11 with f = 2
            // give 22 and 20, which are swapped. The comparison is unsigned because the values are
            // stored that way.
            if (static_cast<uint16_t>(top) > static_cast<uint16_t>(bottom)) std::swap(top, bottom);
            if (static_cast<uint16_t>(left) > static_cast<uint16_t>(right)) std::swap(left, right);
            o.box = HyouBox{static_cast<uint16_t>(left), static_cast<uint16_t>(top), static_cast<uint16_t>(right),
                            static_cast<uint16_t>(bottom)};
            o.row = row;
            o.column = 1;
            if (c.rectCount > 0 && c.rects) {
                o.rects = static_cast<HyouBox*>(OCR_MALLOC(sizeof(HyouBox) * static_cast<size_t>(c.rectCount)));
                if (!o.rects) return false;
                // A plain byte copy: the work rectangles must have the layout of HyouBox, and they
                // are not multiplied by f.
                std::memcpy(o.rects, c.rects, sizeof(HyouBox) * static_cast<size_t>(c.rectCount));
                o.rect_count = static_cast<uint16_t>(c.rectCount);
                out->partTotal += c.rectCount;
            }
            o.kind = static_cast<int16_t>(c.kind);
            o.lines[0] = c.leftLine, o.lines[1] = c.topLine, o.lines[2] = c.rightLine, o.lines[3] = c.bottomLine;
            // A next cell below and to the left starts a new row.
            if (i + 1 < src.cellCount) {
                const CellInf& next = src.cells[i + 1];
                // Both conditions have to hold: going from a middle of (200, 50) to (40, 90)
                // starts a row, whereas a lower cell further to the right stays in the current
                // one.
                if (middle(c.top, c.bottom) < middle(next.top, next.bottom) &&
                    middle(c.left, c.right) > middle(next.left, next.right))
                    ++row;
            }
        }
        out->cellTotal += dst.cell_count;
        const auto segments = [f](const SegmtInf* segs, int count, HyouLine** to, int32_t* n) {
            // No segments is a success that leaves the array null and the count zero.
            if (count <= 0) return true;
            *to = static_cast<HyouLine*>(OCR_CALLOC(static_cast<size_t>(count), sizeof(HyouLine)));
            if (!*to) return false;
            *n = count;
            // Only the end points are scaled; the thickness stays in labelling pixels.
            for (int i = 0; i < count; ++i)
                (*to)[i] = HyouLine{HyouBox{Mul16(segs[i].xs, f), Mul16(segs[i].ys, f), Mul16(segs[i].xe, f),
                                            Mul16(segs[i].ye, f)},
                                    static_cast<uint32_t>(segs[i].kind), segs[i].thickness};
            return true;
        };
        if (!segments(src.hSegs, src.hSegCount, &dst.side1, &dst.side1_count)) return false;
        if (!segments(src.vSegs, src.vSegCount, &dst.side2, &dst.side2_count)) return false;
        out->hLineTotal += dst.side1_count;
        out->vLineTotal += dst.side2_count;
    }
    return true;
}

// The bytes of one stored row of a bitmap of the given depth and width.
size_t BitmapRowBytes(int bpp, int width) {
    // Rows are padded to 4 bytes: 10 pixels of 24 bits are 240 bits, which take 32 bytes.
    return (static_cast<size_t>(width) * static_cast<size_t>(bpp) + 31) / 32 * 4;
}

// The caller's page bitmap (header with its colour table, then its pixel
// rows, taken in their stored order as the 1-bit page is) as its grey plane
// reduced by w into the n-wide buffer. The rows are turned grey one band of
// w rows at a time, so no grey copy of the whole page is made. False for a
// depth the grey conversion does not read or a header it cannot use.
bool GreyOfBitmap(const void* header, const uint8_t* pixels, int width, int height, int w, uint8_t* out, int n) {
    plat::BITMAPINFOHEADER h;
    // Copied out because the caller's header pointer need not be aligned for the structure.
    std::memcpy(&h, header, sizeof(h));
    const int bpp = h.biBitCount;
    // The upper limit on biSize keeps the header within bandHead, which has room for 124 bytes
    // plus 256 colours.
    if ((bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24) || h.biSize < sizeof(h) || h.biSize > 124) return false;
    if (w == 1) {
        // Without shrinking, the grey plane goes straight to out, so n has to equal the page
        // width.
        dib_to_grey(header, pixels, out, 1);
        return true;
    }
    // A header of one band: the page's header and colour table with the
    // band's height.
    const size_t entries = bpp == 24 ? 0 : std::min<size_t>(h.biClrUsed ? h.biClrUsed : 1u << bpp, 256);
    const size_t headBytes = h.biSize + 4 * entries;
    uint8_t bandHead[124 + 4 * 256];
    std::memcpy(bandHead, header, headBytes);
    uint8_t band[3 * 4096];
    // The stack buffer serves pages up to 6144 pixels wide at w = 2 and 4096 at w = 3; wider ones
    // use the heap.
    uint8_t* rows = static_cast<size_t>(w) * static_cast<size_t>(width) <= sizeof(band)
                        ? band
                        : static_cast<uint8_t*>(OCR_MALLOC(static_cast<size_t>(w) * static_cast<size_t>(width)));
    if (!rows) return false;
    const size_t stride = BitmapRowBytes(bpp, width);
    for (int y = 0, y0 = 0; y0 < height; ++y, y0 += w) {
        // The last band may be shorter: 1001 rows at w = 2 leave a band of one row. The band
        // header has to carry the true height, as tbl_shrink_grey averages only the rows the
        // header declares.
        const int32_t bandRows = std::min(w, height - y0);
        std::memcpy(bandHead + 8, &bandRows, 4);
        dib_to_grey(bandHead, pixels + stride * static_cast<size_t>(y0), rows, 1);
        // Called for a single output row: inside, the band counts as a whole image whose row 0
        // becomes row y of the page.
        tbl_shrink_grey(bandHead, rows, out + static_cast<size_t>(n) * static_cast<size_t>(y), n, 1, w);
    }
    if (rows != band) OCR_FREE(rows);
    return true;
}

}  // namespace

// Averages w x w boxes into an n x m grey image. The size is read from the header at offsets 4 and
// 8, and a negative height counts as its absolute value. The pixels must be packed, width bytes
// per row without padding.
int tbl_shrink_grey(const void* header, const uint8_t* pixels, uint8_t* out, int n, int m, int w) {
    int32_t width = 0, height = 0;
    std::memcpy(&width, static_cast<const uint8_t*>(header) + 4, 4);
    std::memcpy(&height, static_cast<const uint8_t*>(header) + 8, 4);
    height = std::abs(height);
    for (int y = 0; y < m; ++y) {
        const int y0 = y * w, y1 = std::min(y0 + w, static_cast<int>(height));
        int x = 0;
        if (w == 2 && y1 - y0 == 2) {
            // Whole 2 x 2 boxes from two row pointers; the boxes cut by the
            // page's right edge, and any past it, are taken below.
            const uint8_t* r0 = pixels + static_cast<size_t>(width) * y0;
            const uint8_t* r1 = r0 + width;
            uint8_t* o = out + static_cast<size_t>(n) * y;
            // Boxes wholly inside the page: with width 5 and n = 3 there are two, and the third,
            // holding only column 4, is left to the general loop.
            const int whole = std::min(n, static_cast<int>(width) / 2);
            for (; x < whole; ++x)
                o[x] = static_cast<uint8_t>((r0[2 * x] + r0[2 * x + 1] + r1[2 * x] + r1[2 * x + 1]) / 4);
        }
        for (; x < n; ++x) {
            const int x0 = x * w, x1 = std::min(x0 + w, static_cast<int>(width));
            int sum = 0, count = 0;
            for (int yy = y0; yy < y1; ++yy)
                for (int xx = x0; xx < x1; ++xx) sum += pixels[static_cast<size_t>(width) * yy + xx], ++count;
            // A cut box is averaged over the pixels it really has, and a box wholly outside the
            // page becomes white.
            out[static_cast<size_t>(n) * y + x] = static_cast<uint8_t>(count ? sum / count : 255);
        }
    }
    return 0;
}

// Returns a new 1-bit page with (width + 7) / 8 bytes per row, to be released with OCR_FREE, or
// null when the library, one of its entries or memory is not available or the binarisation fails.
// The library is loaded and let go again within each call.
uint8_t* tbl_binarize_grey(const uint8_t* grey, int width, int height) {
    plat::HMODULE lib = plat::LoadLibraryA("binarizer.dll");
    if (!lib) return nullptr;
    const auto niblack = reinterpret_cast<NiblackFn>(plat::GetProcAddress(lib, "Niblack_DeltaG_NoizeRemove_fast"));
    const auto freeBin = reinterpret_cast<FreeBinFn>(plat::GetProcAddress(lib, "FreeBinImg"));
    if (!niblack || !freeBin) {
        plat::FreeLibrary(lib);
        return nullptr;
    }
    const size_t stride = (static_cast<size_t>(width) + 3) / 4 * 4;
    // 1064 bytes are the 40-byte header and 256 colour entries of 4 bytes; the pixel rows come
    // after them.
    auto* dib = static_cast<uint8_t*>(OCR_CALLOC(1064 + stride * static_cast<size_t>(height), 1));
    if (!dib) {
        plat::FreeLibrary(lib);
        return nullptr;
    }
    plat::BITMAPINFOHEADER h{};
    h.biSize = 40;
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = 8;
    h.biCompression = plat::BI_RGB;
    h.biSizeImage = static_cast<plat::DWORD>(stride * static_cast<size_t>(height));
    std::memcpy(dib, &h, sizeof(h));
    // An identity grey palette, so that a pixel's value is its brightness; the fourth byte of each
    // entry stays zero.
    for (int i = 0; i < 256; ++i) dib[40 + 4 * i] = dib[41 + 4 * i] = dib[42 + 4 * i] = static_cast<uint8_t>(i);
    uint8_t* bits = dib + 1064;
    // Copied row by row, since the grey plane is packed and the bitmap's rows are padded to 4
    // bytes.
    for (int y = 0; y < height; ++y)
        std::memcpy(bits + stride * y, grey + static_cast<size_t>(width) * y, static_cast<size_t>(width));
    uint8_t* image = nullptr;
    int outStride = 0;
    uint8_t* page = nullptr;
    // The last four arguments are the window with inclusive corners, here the whole image. The
    // result is used only if the call returns 0 and also delivers an image.
    if (niblack(reinterpret_cast<const plat::BITMAPINFOHEADER*>(dib), bits, 5, -0.1f, 8.0f, 8.0f, 6, &image,
                &outStride, 0, 0, width - 1, height - 1) == 0 &&
        image) {
        // The library's rows are outStride bytes apart, while the rest of the driver expects rows
        // without extra padding.
        const size_t rowBytes = (static_cast<size_t>(width) + 7) / 8;
        page = static_cast<uint8_t*>(OCR_CALLOC(rowBytes * static_cast<size_t>(height), 1));
        if (page)
            for (int y = 0; y < height; ++y)
                std::memcpy(page + rowBytes * y, image + static_cast<size_t>(outStride) * y, rowBytes);
    }
    // The image has to go back through the library's own function, and before FreeLibrary, since
    // freeBin points into the library. This also covers a failed call that still left an image.
    if (image) freeBin(image);
    OCR_FREE(dib);
    plat::FreeLibrary(lib);
    return page;
}

// Multiplies all coordinates in place, so it may run only once per result. Line and corner
// thicknesses are left as they are.
void tbl_scale_results(HyouResultSet* result, int w) {
    for (int t = 0; result->tables && t < result->tableCount; ++t) {
        HYOU& h = result->tables[t];
        for (int i = 0; h.cells && i < h.cell_count; ++i) {
            ScaleBox(h.cells[i].box, w);
            for (int k = 0; h.cells[i].rects && k < h.cells[i].rect_count; ++k) ScaleBox(h.cells[i].rects[k], w);
        }
        for (int i = 0; h.side1 && i < h.side1_count; ++i) ScaleBox(h.side1[i].box, w);
        for (int i = 0; h.side2 && i < h.side2_count; ++i) ScaleBox(h.side2[i].box, w);
        for (int i = 0; h.side3 && i < h.side3_count; ++i) {
            ScaleBox(h.side3[i].box, w);
            for (uint16_t& v : h.side3[i].corners) v = Mul16(v, w);
        }
    }
}

// Each cell's rectangles go before the cell array that points to them. The result itself is not
// reset, so a caller that keeps it must clear it to avoid using or freeing the arrays again.
void free_hyou_all(const HyouResultSet& result) {
    if (!result.tables) return;
    for (int t = 0; t < result.tableCount; ++t) {
        const HYOU& h = result.tables[t];
        for (int i = 0; h.cells && i < h.cell_count; ++i)
            if (h.cells[i].rects) OCR_FREE(h.cells[i].rects);
        OCR_FREE(h.cells);
        OCR_FREE(h.side1);
        OCR_FREE(h.side2);
        OCR_FREE(h.side3);
    }
    OCR_FREE(result.tables);
}

int table_main1(const TableMainArgs& a) {
    HyouResultSet* result = a.result;
    // Both 1-bit pages are required even when a grey bitmap will replace them. The result is
    // cleared only after this check, so a call refused here leaves it untouched.
    if (!result || !a.reference || !a.working || a.width <= 0 || a.height <= 0) return 8;
    *result = HyouResultSet{};
    const uint8_t* reference = a.reference;
    uint8_t* working = a.working;
    int width = a.width, height = a.height, resolution = static_cast<int16_t>(a.resolution & 0xFFFF);
    // Everything the driver allocates, released on every exit. The labelling
    // buffers are the thread's kept blocks (KeptBlocks.h) and stay.
    uint8_t *greyRef = nullptr, *greyWork = nullptr, *greySmall = nullptr, *image = nullptr;
    LblRect* labels = nullptr;
    HyouWork* tables = nullptr;
    int tableCount = 0;
    // Captures by reference and so frees whatever the pointers hold at the moment of the exit; a
    // block released earlier must have its pointer set to null.
    const auto done = [&](int rc) {
        OCR_FREE(greyRef);
        OCR_FREE(greyWork);
        OCR_FREE(greySmall);
        OCR_FREE(image);
        OCR_FREE(labels);
        S_FreeHYOU(tables, tableCount);
        return rc;
    };
    int w = 1, greyW = 0, greyH = 0;
    const bool greyPath = a.greyHeader && a.greyPixels;
    if (greyPath) {
        // Brings the page to at most 250 dpi for resolutions up to 750: 300 dpi is halved to 150,
        // and 600 dpi is divided by 3 to 200. S_StretchImg then halves the latter again, so f = 2
        // and w = 3 together make a factor of 6.
        w = resolution <= 250 ? 1 : resolution <= 500 ? 2 : 3;
        int32_t gw = 0, gh = 0;
        std::memcpy(&gw, static_cast<const uint8_t*>(a.greyHeader) + 4, 4);
        std::memcpy(&gh, static_cast<const uint8_t*>(a.greyHeader) + 8, 4);
        gh = std::abs(gh);
        if (gw <= 0 || gh <= 0) return done(8);
        // Rounds up, so that a partial box at the right or bottom edge keeps its own pixel.
        greyW = (gw + w - 1) / w;
        greyH = (gh + w - 1) / w;
        greySmall = static_cast<uint8_t*>(OCR_MALLOC(static_cast<size_t>(greyW) * static_cast<size_t>(greyH)));
        if (!greySmall) return done(1);
        if (!GreyOfBitmap(a.greyHeader, a.greyPixels, gw, gh, w, greySmall, greyW)) return done(8);
        greyRef = tbl_binarize_grey(greySmall, greyW, greyH);
        if (!greyRef) return done(1);
        const size_t bytes = static_cast<size_t>((greyW + 7) / 8) * static_cast<size_t>(greyH);
        greyWork = static_cast<uint8_t*>(OCR_MALLOC(bytes));
        if (!greyWork) return done(1);
        // Two separate copies, so that changes made to the working page do not reach the
        // reference.
        std::memcpy(greyWork, greyRef, bytes);
        reference = greyRef;
        working = greyWork;
        width = greyW;
        height = greyH;
        // From here on size and resolution describe the shrunk page, and the results stay in its
        // pixels until the final scaling by w.
        resolution /= w;
    }
    // The labelling image and the page values.
    TablePageDesc desc{};
    // The descriptor's fields are 16 bits wide, so neither side of the page may exceed 32767.
    desc.width = static_cast<int16_t>(width);
    desc.height = static_cast<int16_t>(height);
    desc.rowBytes = static_cast<int16_t>((width + 7) / 8);
    desc.resolution = static_cast<int16_t>(resolution);
    desc.pixels = working;
    int lw = 0, lh = 0, lr = 0, f = 1;
    if (S_StretchImg(&desc, &lw, &lh, &image, &lr, &f) != 0) return done(10);
    g_tablePage.stretch = f;
    g_tablePage.fullWidth = width;
    g_tablePage.fullHeight = height;
    g_tablePage.fullResolution = resolution;
    // The resolution as the caller gave it, whereas fullResolution above is already divided by w.
    g_tablePage.pageResolution = static_cast<int16_t>(a.resolution & 0xFFFF);
    g_tablePage.labelWidth = lw;
    g_tablePage.labelHeight = lh;
    g_tablePage.labelResolution = lr;
    select_tuning_set(0);
    set_mode_flags(0);
    // The full label map is used only with method 2 and a 1-bit input; otherwise the labeller
    // works with the fixed-size run buffer.
    const bool withMap = a.method == 2 && !greyPath;
    const int rounded = (lw + 7) / 8 * 8;
    // The label map or the run buffer starts zero-filled, the work area and
    // the label array are written before they are read.
    const size_t runBytes = withMap ? static_cast<size_t>(rounded) * static_cast<size_t>(lh) * sizeof(int32_t)
                                    : kRunBufferBytes;
    auto* runsOrMap = static_cast<int32_t*>(tableocr::kept_block(tableocr::KeptSlot::LabelRuns, runBytes));
    if (!runsOrMap) return done(1);
    std::memset(runsOrMap, 0, runBytes);
    int32_t* map = withMap ? runsOrMap : nullptr;
    void* labelWork = tableocr::kept_block(tableocr::KeptSlot::LabelWork, kLabelWorkBytes);
    auto* pageLabels = static_cast<LblRect*>(
        tableocr::kept_block(tableocr::KeptSlot::PageLabels, sizeof(LblRect) * kPageLabelCapacity));
    if (!labelWork || !pageLabels) return done(1);
    int count = 0;
    LblRect* out = pageLabels;
    const int labelled = withMap ? newlb3_xy2(image, map, labelWork, rounded, 0, 0, lw - 1, lh - 1, &count, &out)
                                 : lbefs_xy2(image, runsOrMap, labelWork, rounded, 0, 0, lw - 1, lh - 1, &count, &out);
    if (labelled < 0) return done(8);
    // Labels are numbered from 1 to count, which is why the copy below has count + 1 entries.
    for (int i = 1; i <= count; ++i) pageLabels[i].attr = 0;
    // The table step takes the label array as its own (it frees it for an
    // exact copy): it gets an exact copy, and the kept array stays.
    labels = static_cast<LblRect*>(OCR_MALLOC(sizeof(LblRect) * (static_cast<size_t>(count) + 1)));
    if (!labels) return done(1);
    std::memcpy(labels, pageLabels, sizeof(LblRect) * (static_cast<size_t>(count) + 1));
    // The table step.
    const int rc = SEL_kk_getdata(reference, working, image, lw, lh, lr, &labels, &count, &tables, &tableCount, 0,
                                  greyPath ? greySmall : nullptr, greyW, greyH, map, a.mode, withMap ? 1 : 0);
    // The step's memory code 10 becomes this function's 1, and every other failure becomes 8.
    if (rc) return done(rc == 10 ? 1 : 8);
    // A page without tables is a success with an empty result; leaving here also keeps Convert
    // from being called with a count of zero.
    if (tableCount == 0) return done(0);
    if (!Convert(tables, tableCount, f, a.keepEmpty != 0, result)) {
        // The half-built records are released and the result is cleared, so the caller never sees
        // pointers to freed arrays.
        free_hyou_all(*result);
        *result = HyouResultSet{};
        return done(1);
    }
    S_FreeHYOU(tables, tableCount);
    // Without this reset the exit lambda would release the work tables a second time.
    tables = nullptr;
    tableCount = 0;
    if (w != 1) tbl_scale_results(result, w);
    return done(0);
}
