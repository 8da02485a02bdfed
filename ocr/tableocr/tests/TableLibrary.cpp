#include "ocr/tableocr/tests/TableLibrary.h"

#include "platform/module/Module.h"

#include <algorithm>
#include <cmath>

namespace tabletest {

namespace {

plat::HMODULE g_module = nullptr;

bool Has(const std::vector<int>& v, int i) { return std::find(v.begin(), v.end(), i) != v.end(); }

// The distance from a drawn line's centre to its inner edge on the given
// side, as DrawTable draws it (half steps rounded to pixels).
double EdgeOffset(const TableSpec& spec, bool rows, int line) {
    const bool dbl = Has(rows ? spec.doubleRows : spec.doubleCols, line);
    const bool thick = rows && Has(spec.thickRows, line);
    const int t = dbl ? std::max(3 * spec.thickness, 7) : thick ? 2 * spec.thickness : spec.thickness;
    if (dbl) {
        const int stroke = std::max(1, t / 3);
        const double off = (t - stroke) / 2.0;
        return off + (stroke - 1) / 2.0 + 0.5;
    }
    return (t - 1) / 2.0 + 0.5;
}

}  // namespace

const TableLibrary& TableLibrary::Get() {
    static const TableLibrary lib = [] {
        TableLibrary l;
        g_module = plat::LoadLibraryA(TABLEOCR_TEST_LIBRARY);
        if (!g_module) return l;
        l.main1 = reinterpret_cast<TableMain1Fn>(plat::GetProcAddress(g_module, "TableMain1"));
        l.main = reinterpret_cast<TableMainFn>(plat::GetProcAddress(g_module, "TableMain"));
        l.freeAll = reinterpret_cast<FreeHYOUALLFn>(plat::GetProcAddress(g_module, "FreeHYOUALL"));
        return l;
    }();
    return lib;
}

void* TableLibrary::Entry(const char* name) const {
    return g_module ? reinterpret_cast<void*>(plat::GetProcAddress(g_module, name)) : nullptr;
}

Extraction Extract(const Bitmap& page, int dpi, int keepEmpty, int method, int mode) {
    const TableLibrary& lib = TableLibrary::Get();
    Extraction e;
    e.working = page;
    if (!lib.main1) return e;
    e.rc = lib.main1(page.px.data(), e.working.px.data(), page.w, page.h, page.w, dpi, &e.result, keepEmpty, nullptr,
                     nullptr, 0, 0, 0, 0, method, mode);
    return e;
}

void Release(Extraction& e) {
    const TableLibrary& lib = TableLibrary::Get();
    if (lib.freeAll) lib.freeAll(e.result);
    e.result = TableMainResult{};
}

std::vector<TruthCell> TruthCells(const TableSpec& spec) {
    const int W = spec.width ? spec.width : spec.dpi * 6, H = spec.height ? spec.height : spec.dpi * 8;
    const double a = spec.skewDegrees * M_PI / 180.0, ca = std::cos(a), sa = std::sin(a);
    const double cx = W / 2.0, cy = H / 2.0;
    const auto rot = [&](double x, double y, double& rx, double& ry) {
        rx = cx + (x - cx) * ca - (y - cy) * sa;
        ry = cy + (x - cx) * sa + (y - cy) * ca;
    };
    std::vector<TruthCell> cells;
    const int nr = static_cast<int>(spec.rows.size()), nc = static_cast<int>(spec.cols.size());
    for (int r = 0; r + 1 < nr; ++r) {
        for (int c = 0; c + 1 < nc;) {
            int e = c + 1;  // a merged cell spans the columns whose line is left out
            while (e + 1 < nc && std::find(spec.merged.begin(), spec.merged.end(), std::pair{r, e}) != spec.merged.end())
                ++e;
            const double l = spec.cols[c] + EdgeOffset(spec, false, c), rt = spec.cols[e] - EdgeOffset(spec, false, e);
            const double t = spec.rows[r] + EdgeOffset(spec, true, r), b = spec.rows[r + 1] - EdgeOffset(spec, true, r + 1);
            // The axis-parallel box inside the turned cell.
            double x[4], y[4];
            rot(l, t, x[0], y[0]);
            rot(rt, t, x[1], y[1]);
            rot(l, b, x[2], y[2]);
            rot(rt, b, x[3], y[3]);
            cells.push_back(TruthCell{r, c, std::max(x[0], x[2]), std::max(y[0], y[1]), std::min(x[1], x[3]),
                                      std::min(y[2], y[3])});
            c = e;
        }
    }
    return cells;
}

HYOURect ExpectedBox(const TruthCell& c, int f) {
    // The first and last interior pixel, then the labelling pixels that
    // hold no line pixel, then the library's one-pixel inset.
    const int a = static_cast<int>(std::ceil(c.x0)), b = static_cast<int>(std::floor(c.x1));
    const int t = static_cast<int>(std::ceil(c.y0)), d = static_cast<int>(std::floor(c.y1));
    const int x0 = (a + f - 1) / f, x1 = (b + 1) / f - 1, y0 = (t + f - 1) / f, y1 = (d + 1) / f - 1;
    return HYOURect{static_cast<int16_t>((x0 + 1) * f), static_cast<int16_t>((y0 + 1) * f - 1),
                    static_cast<int16_t>((x1 - 1) * f), static_cast<int16_t>(y1 * f)};
}

}  // namespace tabletest
