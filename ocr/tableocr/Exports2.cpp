// The second generation's exports: TableMain2 (a table region of a page to
// its table, grid and ruled lines), CellMain (the caller's ruled lines to
// cells, grid and table), KeisenMain (the ruled lines alone) and the
// releases FreeGrid and FreeKeisen.
#include "ocr/base/ThreadBinding.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/tableocr/LibrarySettings.h"
#include "ocr/tableocr/SrcTableMain2/CellExtract.h"
#include "ocr/tableocr/SrcTableMain2/HrImageInfo.h"
#include "ocr/tableocr/SrcTableMain2/Keisen/KeisenDriver.h"
#include "ocr/tableocr/SrcTableMain2/MakeHyouResult.h"
#include "ocr/tableocr/SrcTableMain2/WorkImages.h"
#include "platform/module/Module.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#define TABLEOCR_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The lowest page resolution the entries read (see the argument checks).
constexpr int kLowestResolution = 5;

constexpr const char* kUnit = "TableMain2";
// CellMain measures the caller's lines against the tolerances of this resolution.
constexpr int kCellMainResolution = 200;

// The reduction factor of mode 3 from the resolution.
int ModeThreeFactor(int r) {
    constexpr int kLimits[] = {250, 450, 600, 750, 900, 1050, 1200};
    int f = 1;
    for (int limit : kLimits) {
        if (r <= limit) return f;
        ++f;
    }
    return 8;
}

void fillHrImageParam(HrImageParam* param, int resolution, double weight, int /*parameter1*/, int contrastLimit) {
    param->resolution = resolution;
    param->niblackWeight = weight;
    param->window = std::max(((resolution + 24) / 48) / 2 * 2 + 1, 5);
    param->contrastLimit = static_cast<uint32_t>(contrastLimit);
}

// The folder of this library, with its trailing separator.
std::string OwnFolder() {
    char path[260] = {};
    const plat::HMODULE self = plat::GetModuleHandleA("tableocr.dll");
    const plat::DWORD n = self ? plat::GetModuleFileNameA(self, path, sizeof(path)) : 0;
    std::string folder(path, n);
    const size_t cut = folder.find_last_of('/');
    return cut == std::string::npos ? std::string() : folder.substr(0, cut + 1);
}

// A zero-filled image of the given depth with its header.
struct WorkImage {
    WorkImageHeader header{};
    uint8_t* bits = nullptr;
    int stride = 0;
    bool Make(int width, int height, int depth) {
        stride = depth == 1 ? (width + 7) / 8 : ((width * (depth / 8) + 3) & ~3);
        header = WorkImageHeader{40, width, height, 1, static_cast<uint16_t>(depth), 0,
                                 static_cast<uint32_t>(stride * height), 0, 0, 0, 0};
        bits = static_cast<uint8_t*>(tracked_calloc(static_cast<size_t>(stride) * height, 1, kUnit, __LINE__));
        return bits != nullptr;
    }
    ~WorkImage() { tracked_free(bits, kUnit, __LINE__); }
};

int32_t ReadInt32(const void* p, int offset) {
    int32_t v;
    std::memcpy(&v, static_cast<const uint8_t*>(p) + offset, 4);
    return v;
}

struct Region {
    int x0, y0, x1, y1;
};
Region RegionOf(uint32_t topLeft, uint32_t bottomRight) {
    return Region{static_cast<int>(topLeft & 0xFFFF), static_cast<int>(topLeft >> 16),
                  static_cast<int>(bottomRight & 0xFFFF), static_cast<int>(bottomRight >> 16)};
}

// The region's rectangle in the (reduced) work image.
HrRect RegionRect(const Region& g, int f) {
    const int left = (64 + g.x0 % 8) / f, top = 64 / f;
    const int right = left + (g.x1 - g.x0 + f - 1) / f, bottom = top + (g.y1 - g.y0 + f - 1) / f;
    return HrRect{static_cast<uint16_t>(left), static_cast<uint16_t>(top), static_cast<uint16_t>(right),
                  static_cast<uint16_t>(bottom)};
}

// Region mode: the region with a band of 20 pixels of page around it is
// copied from the page into the colour work image, with step f.
bool CopyRegionFromPage(const void* pageDib, const Region& g, int dx, int dy, int f, WorkImage* colour) {
    const int pw = ReadInt32(pageDib, 4), ph = std::abs(ReadInt32(pageDib, 8));
    const int box[4] = {std::max(0, g.x0 + dx - 20), std::max(0, g.y0 + dy - 20), std::min(pw - 1, g.x1 + dx + 20),
                        std::min(ph - 1, g.y1 + dy + 20)};
    const int ox = (g.x0 + dx) - box[0] - g.x0 % 8, oy = (g.y0 + dy) - box[1];
    const int w = (g.x1 - g.x0) + 136 + g.x0 % 8 - g.x1 % 8, h = (g.y1 - g.y0) + 129;
    const int ow = (w + f - 1) / f, oh = (h + f - 1) / f;
    if (w <= 0 || h <= 0 || !colour->Make(ow, oh, 24)) return false;
    const int dstX = f == 1 ? 64 - ox : (f - ox + 63) / f, dstY = f == 1 ? 64 - oy : (f - oy + 63) / f;
    copyRegionToColour(pageDib, box, dstX, dstY, &colour->header, colour->bits, ow, oh, f);
    return true;
}

// Everything one TableMain2 or KeisenMain call holds, freed on every path.
struct SecondGenWork {
    WorkImage colour, grey, bits;
    HrImageInfo info{};
    int hCount = 0, vCount = 0, cellCount = 0, areaCount = 0;
    KeisenLine* hLines = nullptr;
    KeisenLine* vLines = nullptr;
    TableCell* cells = nullptr;
    CellArea* areas = nullptr;
    OldKeisenEnds firstGenEnds;
    ~SecondGenWork() {
        freeOldKeisenEnds(&firstGenEnds);
        freeLineLists(hLines, vLines);
        releaseTableCells(cellCount, cells);
        freeCellAreas(areaCount, areas);
        freeHrImageInfo(&info);
    }
};

// Releases the threads library on every exit of TableMain2.
struct ThreadLibraryHold {
    explicit ThreadLibraryHold(const std::string& folder) { dyn_pthread_load(folder.c_str()); }
    ~ThreadLibraryHold() { dyn_pthread_unload(); }
};

}  // namespace

TABLEOCR_EXPORT int32_t TableMain2(const uint8_t* firstGenPage, uint8_t* page, int32_t width, int32_t height,
                                   int32_t firstGenWidth, int32_t resolution, HyouResultSet* result,
                                   int32_t firstGenFlag, const void* colourHeader, const void* colourPixels,
                                   const void* second, int32_t secondA, int32_t secondB, int32_t secondC, int32_t mode,
                                   GridInfo* grid, const void* pageDib, uint32_t regionTopLeft,
                                   uint32_t regionBottomRight, int32_t dx, int32_t dy) {
    ThreadLibraryHold threads(OwnFolder());
    GridInfo local{};
    GridInfo* gi = grid ? grid : &local;
    std::memset(gi, 0, sizeof(*gi));
    SecondGenWork w;
    const int w16 = width & 0xFFFF, h16 = height & 0xFFFF, r = static_cast<int16_t>(resolution);
    const bool regionMode = colourHeader && colourPixels;
    // Refused before any work: what the stages would read without a check. The
    // stages' lengths are fractions of an inch that are no pixel below 5 dpi,
    // and several of them divide by such a length.
    if (!page || !result || w16 <= 0 || h16 <= 0 || r < kLowestResolution || (mode == 3 && regionMode && !pageDib))
        return 2;
    const auto fail = [&](int rc) {
        releaseGridInfo(gi);
        return rc;
    };
    int f;
    if (mode != 3) {
        // The first generation hands its lines out at the page's scale: the
        // cells are made and handed out at that scale too (scaled by the
        // reduction factor of the other modes, every box and line came out
        // at twice the page's coordinates and the cell tolerances at half
        // its resolution).
        f = 1;
        const int rc = ExtractOldKeisen(firstGenPage, page, width, height, firstGenWidth, resolution, firstGenFlag,
                                        colourHeader, colourPixels, second, secondA, secondB, secondC, mode, &w.hCount,
                                        &w.hLines, &w.vCount, &w.vLines, regionMode ? nullptr : &w.firstGenEnds);
        if (rc) return fail(rc);
    } else {
        f = ModeThreeFactor(r);
        const Region g = RegionOf(regionTopLeft, regionBottomRight);
        const int ow = (w16 + f - 1) / f, oh = (h16 + f - 1) / f;
        if (regionMode) {
            if (!CopyRegionFromPage(pageDib, g, dx, dy, f, &w.colour)) return fail(1);
        } else {
            if (!w.colour.Make(ow, oh, 24)) return fail(1);
            reduceBitsToColour(page, w16, h16, &w.colour.header, w.colour.bits, ow, oh, f, 1);
        }
        const uint8_t* bits = page;
        if (f > 1) {
            if (!w.bits.Make(ow, oh, 1)) return fail(1);
            reduceBits(page, w16, h16, w.bits.bits, ow, oh, f);
            bits = w.bits.bits;
        }
        const int cw = w.colour.header.width, ch = w.colour.header.height;
        if (!w.grey.Make(cw, ch, 8)) return fail(1);
        if (!makeGreyImage(&w.colour.header, w.colour.bits, &w.grey.header, w.grey.bits, 1)) return fail(8);
        HrImageParam param;
        fillHrImageParam(&param, r / f, tableocr::ExtractParam(2) / 10.0, tableocr::ExtractParam(1),
                         tableocr::ExtractParam(3));
        const HrRect rect = RegionRect(g, f);
        if (const int rc = makeHrImageInfo(&w.info, cw, ch, &rect, w.colour.bits, w.grey.bits, bits, &param))
            return fail(rc);
        if (const int rc = ExtractKeisen(&w.info, &w.hCount, &w.hLines, &w.vCount, &w.vLines)) return fail(rc);
    }
    const int wr = r / f;
    if (w.hCount < 2 || w.vCount < 2) return fail(0);
    if (const int rc = extractCells(w.hCount, w.hLines, w.vCount, w.vLines, &w.cellCount, &w.cells, &w.areaCount,
                                    &w.areas, gi, wr))
        return fail(rc);
    if (w.cellCount <= 0) return fail(0);
    const int tolerance = ((wr * tableocr::ExtractParam(6) * 5 + 500) * 2) / 2000;
    if (const int rc = adjustKeisen(w.hCount, w.hLines, w.vCount, w.vLines, w.cellCount, w.cells, w.areaCount,
                                    w.areas, gi, tolerance))
        return fail(rc);
    const int tablesBefore = result->tableCount;
    if (const int rc = appendHyouTable(result, w.cellCount, w.cells, w.hCount, w.hLines, w.vCount, w.vLines,
                                       w.areaCount, w.areas, gi, f))
        return fail(rc);
    // Added to the result: the ruled-line records are flat (a horizontal
    // line on its centre row), so the first generation's lines of a skewed
    // table lost their slope on the way in and came back straight, up to
    // half the skew's drop off their drawn rules at the ends (0.85 degree,
    // 300 dpi: 10 pixels), and no cell off the table's middle lay on its
    // rules. The lines handed out, and the sides of the areas (which a
    // caller lays its frames' side lines on), take the slope of the
    // first-generation line each came from; the cells' boxes and the grid
    // stay as built. Only
    // where the first generation read the one-bit page: its grey path gives
    // a line from its box's top left to its bottom right, whichever way the
    // rule slopes, and the flat record's centre is the better reading.
    if (mode != 3 && !regionMode && result->tableCount > tablesBefore)
        restoreOldKeisenSlopes(&result->tables[result->tableCount - 1], w.firstGenEnds);
    if (!grid) releaseGridInfo(&local);
    return 0;
}

TABLEOCR_EXPORT int32_t CellMain(const HyouLine* hLines, int32_t hCount, const HyouLine* vLines, int32_t vCount,
                                 HyouResultSet* result, GridInfo* grid) {
    // The result building writes the grid's counts and the set's totals.
    if (!result || !grid || hCount < 0 || vCount < 0 || (hCount > 0 && !hLines) || (vCount > 0 && !vLines)) return 2;
    SecondGenWork w;
    if (hyouLinesToKeisen(hCount, hLines, vCount, vLines, &w.hLines, &w.hCount, &w.vLines, &w.vCount)) return 1;
    if (const int rc = extractCells(w.hCount, w.hLines, w.vCount, w.vLines, &w.cellCount, &w.cells, &w.areaCount,
                                    &w.areas, grid, kCellMainResolution))
        return rc;
    return appendHyouTable(result, w.cellCount, w.cells, w.hCount, w.hLines, w.vCount, w.vLines, w.areaCount, w.areas,
                           grid, 1);
}

TABLEOCR_EXPORT void FreeGrid(GridInfo* grid) { freeGridInfo(grid); }

TABLEOCR_EXPORT int32_t KeisenMain(uint8_t* page, int32_t width, int32_t height, int32_t resolution,
                                   const void* colourHeader, const void* colourPixels, int32_t mode,
                                   const void* pageDib, uint32_t regionTopLeft, uint32_t regionBottomRight, int32_t dx,
                                   int32_t dy, HyouLine** hOut, int32_t* hCount, HyouLine** vOut, int32_t* vCount) {
    if (!hOut || !hCount || !vOut || !vCount) return 2;
    *hOut = *vOut = nullptr;
    *hCount = *vCount = 0;
    const int w16 = width & 0xFFFF, h16 = height & 0xFFFF, r = static_cast<int16_t>(resolution);
    if (!page || w16 <= 0 || h16 <= 0 || r < kLowestResolution) return 2;
    // The other modes give the analysis no grey image, which it refuses.
    if (mode != 3) return 2;
    HrImageParam param;
    fillHrImageParam(&param, r, -0.1, tableocr::ExtractParam(1), 10);
    SecondGenWork w;
    const Region g = RegionOf(regionTopLeft, regionBottomRight);
    HrRect rect = RegionRect(g, 1);
    const HrRect* rectangle = &rect;
    if (colourHeader && colourPixels) {
        const int cw = ReadInt32(colourHeader, 4), ch = std::abs(ReadInt32(colourHeader, 8));
        if (cw <= 0 || ch <= 0 || !w.colour.Make(cw, ch, 24)) return cw <= 0 || ch <= 0 ? 2 : 1;
        if (pageDib) {
            const int pw = ReadInt32(pageDib, 4), ph = std::abs(ReadInt32(pageDib, 8));
            const int box[4] = {std::max(0, g.x0 + dx - 20), std::max(0, g.y0 + dy - 20),
                                std::min(pw - 1, g.x1 + dx + 20), std::min(ph - 1, g.y1 + dy + 20)};
            const int ox = (g.x0 + dx) - box[0] - g.x0 % 8, oy = (g.y0 + dy) - box[1];
            copyRegionToColour(pageDib, box, 64 - ox, 64 - oy, &w.colour.header, w.colour.bits, cw, ch, 1);
        } else {
            dibToColour(colourHeader, colourPixels, &w.colour.header, w.colour.bits, cw, ch, 1);
            rectangle = nullptr;
        }
    } else {
        if (!w.colour.Make(w16, h16, 24)) return 1;
        reduceBitsToColour(page, w16, h16, &w.colour.header, w.colour.bits, w16, h16, 1, 1);
    }
    const int cw = w.colour.header.width, ch = w.colour.header.height;
    if (!w.grey.Make(cw, ch, 8)) return 1;
    if (!makeGreyImage(&w.colour.header, w.colour.bits, &w.grey.header, w.grey.bits, 1)) return 8;
    if (const int rc = makeHrImageInfo(&w.info, cw, ch, rectangle, w.colour.bits, w.grey.bits, page, &param)) return rc;
    if (const int rc = ExtractKeisen(&w.info, &w.hCount, &w.hLines, &w.vCount, &w.vLines)) return rc;
    if (w.hCount < 2 || w.vCount < 2) return 0;
    int hc = 0, vc = 0;
    // The work image is the page at full size, so the lines are handed out in
    // its coordinates (factor 1).
    if (keisenToHyouLines(hOut, vOut, w.hCount, w.hLines, w.vCount, w.vLines, &hc, &vc, 1)) return 1;
    *hCount = hc;
    *vCount = vc;
    return 0;
}

TABLEOCR_EXPORT int32_t FreeKeisen(HyouLine* lines) {
    tracked_free(lines, kUnit, __LINE__);
    return 0;
}
