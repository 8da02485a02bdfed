// The second generation from the page image: TableMain2 (mode 3) and
// KeisenMain through the library's exports, loaded by path as the OCR engine
// loads it, on table pages drawn with their truth known.
#include "ocr/tableocr/TableRecords.h"
#include "ocr/tableocr/tests/FormPages.h"
#include "platform/module/Module.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace tabletest;

namespace {

using TableMain2Fn = int32_t (*)(const uint8_t*, uint8_t*, int32_t, int32_t, int32_t, int32_t, HyouResultSet*, int32_t,
                                 const void*, const void*, const void*, int32_t, int32_t, int32_t, int32_t, GridInfo*,
                                 const void*, uint32_t, uint32_t, int32_t, int32_t);
using KeisenMainFn = int32_t (*)(uint8_t*, int32_t, int32_t, int32_t, const void*, const void*, int32_t, const void*,
                                 uint32_t, uint32_t, int32_t, int32_t, HyouLine**, int32_t*, HyouLine**, int32_t*);
using FreeHyouAllFn = void (*)(HyouResultSet);
using FreeKeisenFn = int32_t (*)(HyouLine*);
using SetIntFn = int32_t (*)(int32_t);

class PageLibrary {
public:
    PageLibrary() : module_(plat::LoadLibraryA(TABLEOCR_TEST_LIBRARY)) {}
    ~PageLibrary() {
        if (module_) plat::FreeLibrary(module_);
    }
    template <typename F>
    F Get(const char* name) const {
        return reinterpret_cast<F>(plat::GetProcAddress(module_, name));
    }

private:
    plat::HMODULE module_;
};

const PageLibrary& PageLib() {
    static PageLibrary lib;
    return lib;
}

// One TableMain2 call on a region of a rendered page.
struct PageRun {
    HyouResultSet set{};
    GridInfo grid{};
    int rc = -1;
    CutOut cut;
    PageRun(const FormPage& page, int depth, int mode = 3) {
        const Bitmap bits = PageBits(page);
        const FormLayout& f = page.form;
        // The region: the box of the (skewed) form with a margin.
        double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
        for (int x : {f.xs.front(), f.xs.back()})
            for (int y : {f.ys.front(), f.ys.back()}) {
                double rx, ry;
                page.Map(x, y, &rx, &ry);
                x0 = std::min(x0, rx), y0 = std::min(y0, ry), x1 = std::max(x1, rx), y1 = std::max(y1, ry);
            }
        const int m = page.style.dpi / 30;
        cut = CutRegion(bits, int(x0) - m, int(y0) - m, int(x1) + m, int(y1) + m);
        std::vector<uint8_t> dib;
        std::vector<uint8_t> header(40 + 1024, 0);
        if (depth > 1) dib = PageDib(page, depth);
        const void* colourHeader = depth > 1 ? dib.data() : nullptr;
        auto tableMain2 = PageLib().Get<TableMain2Fn>("TableMain2");
        std::vector<uint8_t> copy = cut.bits.px;
        rc = tableMain2(copy.data(), cut.bits.px.data(), cut.bits.w, cut.bits.h, cut.bits.w, page.style.dpi, &set, 1,
                        colourHeader, colourHeader, nullptr, 0, 0, 0, mode, &grid, depth > 1 ? dib.data() : nullptr,
                        static_cast<uint32_t>(cut.x0 | cut.y0 << 16), static_cast<uint32_t>(cut.x1 | cut.y1 << 16),
                        cut.dx, cut.dy);
    }
    ~PageRun() {
        PageLib().Get<FreeHyouAllFn>("FreeHYOUALL")(set);
        PageLib().Get<FreeGridFn>("FreeGrid")(&grid);
    }
};

void Dump(const PageRun& r) {
    std::printf("rc %d tables %d\n", r.rc, r.set.tableCount);
    for (int t = 0; t < r.set.tableCount; ++t) {
        const HYOU& h = r.set.tables[t];
        std::printf("table %d: %d cells, %d h, %d v\n", t, h.cell_count, h.side1_count, h.side2_count);
        for (int i = 0; i < h.side1_count; ++i)
            std::printf("  h %d,%d-%d,%d t%u %.1f\n", h.side1[i].box.x1 + r.cut.dx, h.side1[i].box.y1 + r.cut.dy,
                        h.side1[i].box.x2 + r.cut.dx, h.side1[i].box.y2 + r.cut.dy, h.side1[i].type, h.side1[i].thickness);
        for (int i = 0; i < h.side2_count; ++i)
            std::printf("  v %d,%d-%d,%d t%u %.1f\n", h.side2[i].box.x1 + r.cut.dx, h.side2[i].box.y1 + r.cut.dy,
                        h.side2[i].box.x2 + r.cut.dx, h.side2[i].box.y2 + r.cut.dy, h.side2[i].type, h.side2[i].thickness);
        for (int i = 0; i < h.cell_count; ++i)
            std::printf("  c %d,%d-%d,%d\n", h.cells[i].box.x1 + r.cut.dx, h.cells[i].box.y1 + r.cut.dy,
                        h.cells[i].box.x2 + r.cut.dx, h.cells[i].box.y2 + r.cut.dy);
    }
}

TEST(TableMain2Page, Probe) {
    struct Case {
        const char* name;
        int dpi;
        LineStyle ls;
        int depth;
        double skew;
        bool text, shade;
        int noise;
        int thick;
    };
    const Case cases[] = {
        {"solid300", 300, LineStyle::Solid, 1, 0, false, false, 0, 0},
        {"solid200", 200, LineStyle::Solid, 1, 0, false, false, 0, 0},
        {"thick", 300, LineStyle::Solid, 1, 0, false, false, 0, 8},
        {"double", 300, LineStyle::Double, 1, 0, false, false, 0, 9},
        {"dotted", 300, LineStyle::Dotted, 1, 0, false, false, 0, 3},
        {"dashed", 300, LineStyle::Dashed, 1, 0, false, false, 0, 3},
        {"grey", 300, LineStyle::Solid, 8, 0, false, false, 0, 0},
        {"colour", 300, LineStyle::Solid, 24, 0, false, false, 0, 0},
        {"skew1", 300, LineStyle::Solid, 1, 1.0, false, false, 0, 0},
        {"text", 300, LineStyle::Solid, 1, 0, true, false, 0, 0},
        {"shade", 300, LineStyle::Solid, 1, 0, false, true, 0, 0},
        {"noise", 300, LineStyle::Solid, 1, 0, false, false, 3000, 0},
        {"textgrey", 300, LineStyle::Solid, 8, 0, true, true, 500, 0},
        {"a4", 300, LineStyle::Solid, 1, 0, true, false, 0, 0},
        {"a4skew", 300, LineStyle::Solid, 24, 0.7, true, true, 2000, 0},
        {"a4s", 300, LineStyle::Solid, 1, 0.7, false, false, 0, 0},
        {"a4c", 300, LineStyle::Solid, 24, 0, false, false, 0, 0},
        {"a4sh", 300, LineStyle::Solid, 1, 0, false, true, 0, 0},
        {"a4n", 300, LineStyle::Solid, 1, 0, false, false, 2000, 0},
        {"a4cs", 300, LineStyle::Solid, 24, 0.7, false, false, 0, 0},
        {"a4ct", 300, LineStyle::Solid, 24, 0, true, false, 0, 0},
        {"a4st", 300, LineStyle::Solid, 1, 0.7, true, false, 0, 0},
        {"st", 300, LineStyle::Solid, 1, 0.7, true, false, 0, 0},
        {"a4csh", 300, LineStyle::Solid, 24, 0, false, true, 0, 0},
        {"a4cn", 300, LineStyle::Solid, 24, 0, false, false, 2000, 0},
        {"a4t", 300, LineStyle::Solid, 1, 0, true, false, 0, 0},
        {"a4gt", 300, LineStyle::Solid, 8, 0, true, false, 0, 0},
    };
    if (getenv("THREADS")) PageLib().Get<SetIntFn>("SetTableEnableThread")(atoi(getenv("THREADS")));
    for (const Case& c : cases) {
        if (getenv("CASE") && strcmp(getenv("CASE"), c.name)) continue;
        const double k = c.dpi / 300.0;
        const FormLayout form = !strncmp(c.name, "a4", 2) ? A4Form() : RegularGrid(4, 5, int(200 * k), int(200 * k), int(300 * k), int(150 * k));
        PageStyle style;
        style.dpi = c.dpi;
        style.style = c.ls;
        style.skewDegrees = c.skew;
        style.text = c.text;
        style.shadeHeader = c.shade;
        style.noise = c.noise;
        style.thickness = c.thick;
        if (c.depth == 24) {
            style.inkBgr[0] = 160, style.inkBgr[1] = 60, style.inkBgr[2] = 20;
            style.paperBgr[0] = 230, style.paperBgr[1] = 250, style.paperBgr[2] = 255;
        }
        if (!strncmp(c.name, "a4", 2)) style.width = 2480, style.height = 3508;
        const FormPage page = RenderForm(form, style);
        const auto t0 = std::chrono::steady_clock::now();
        PageRun run(page, c.depth);
        std::printf("%.0f ms ", std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        const DrawnLines truth = DrawLines(form);
        std::printf("%-10s rc %d tables %d", c.name, run.rc, run.set.tableCount);
        if (run.set.tableCount) {
            const HYOU& h = run.set.tables[0];
            std::printf(" h %d/%zu v %d/%zu cells %d/%zu", h.side1_count, truth.h.size(), h.side2_count, truth.v.size(),
                        h.cell_count, form.cells.size());
        }
        std::printf("\n");
        if (getenv("DUMP") && !strcmp(getenv("DUMP"), c.name)) Dump(run);
    }
}

}  // namespace
