/*
 * Binds the table library's exports by name and runs test pages through them. TableLibrary::Get
 * loads the module once and keeps its handle file-wide, so Entry answers null until Get has run.
 * Extract passes the library a copy of the page to work on, and its result belongs to the caller
 * until Release.
 */
#include "ocr/tableocr/tests/TableLibrary.h"

#include "platform/module/Module.h"

#include <algorithm>
#include <cmath>

namespace tabletest {

namespace {

plat::HMODULE g_module = nullptr;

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
    // rc stays -1, which tells a library that did not load from a failure code.
    if (!lib.main1) return e;
    e.rc = lib.main1(page.px.data(), e.working.px.data(), page.w, page.h, page.w, dpi, &e.result, keepEmpty, nullptr,
                     nullptr, 0, 0, 0, 0, method, mode);
    return e;
}

void Release(Extraction& e) {
    const TableLibrary& lib = TableLibrary::Get();
    if (lib.freeAll) lib.freeAll(e.result);
    // Cleared so that a second Release passes an empty set, not freed pointers.
    e.result = HyouResultSet{};
}

HyouBox ExpectedBox(const TruthCell& c, int f) {
    // The first and last interior pixel, then the labelling pixels that
    // hold no line pixel, then the library's one-pixel inset.
    const int a = static_cast<int>(std::ceil(c.x0)), b = static_cast<int>(std::floor(c.x1));
    const int t = static_cast<int>(std::ceil(c.y0)), d = static_cast<int>(std::floor(c.y1));
    // Only whole labelling pixels count: with f = 2, an interior of 162 to 458 gives 81 to 228,
    // and the box runs from 164 to 454.
    const int x0 = (a + f - 1) / f, x1 = (b + 1) / f - 1, y0 = (t + f - 1) / f, y1 = (d + 1) / f - 1;
    return HyouBox{static_cast<uint16_t>((x0 + 1) * f), static_cast<uint16_t>((y0 + 1) * f - 1),
                   static_cast<uint16_t>((x1 - 1) * f), static_cast<uint16_t>(y1 * f)};
}

}  // namespace tabletest
