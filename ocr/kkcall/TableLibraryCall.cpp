// The call of the table library on a region of a 1-bit page and the
// conversion of its tables into the engine's table set.
#include "ocr/kkcall/TableSet.h"

#include "ocr/base/CompanionModules.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/tableocr/TableRecords.h"
#include "platform/module/Module.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace {

using TableMainFn = int32_t (*)(const uint8_t*, uint8_t*, int32_t, int32_t, int32_t, int32_t, HyouResultSet*, int32_t,
                                const void*, const void*, const void*, int32_t, int32_t, int32_t, int32_t);
using FreeAllFn = void (*)(HyouResultSet);

// The margin is a multiple of 8, so on the left it fills exactly 8 bytes and the region's bytes
// can be copied behind it without shifting bits.
constexpr int kMargin = 64;

// Codes outside the list become kind 0. Library code 3 gives kind 5, the one kind ConvertLine
// treats differently.
uint16_t MapKind(uint32_t code) {
    switch (code) {
    case 1: return 1;
    case 2: return 4;
    case 3: return 5;
    case 8: return 6;
    case 9: return 7;
    case 10: return 8;
    default: return 0;
    }
}

// Only the low 16 bits of each coordinate are kept: (300, 200) packs to 200 * 65536 + 300 =
// 13107500.
uint32_t Pack(int x, int y) { return static_cast<uint32_t>(x & 0xFFFF) | static_cast<uint32_t>(y & 0xFFFF) << 16; }

// A library line laid on its centre row (horizontal) or column (vertical)
// unless its engine kind is 5.
KkLine ConvertLine(const HyouLine& l, bool horizontal) {
    KkLine o{};
    o.kind = MapKind(l.type);
    o.value = l.thickness;
    int x0 = l.box.x1, y0 = l.box.y1, x1 = l.box.x2, y1 = l.box.y2;
    // A horizontal line whose box spans rows 100 to 105 gets 100 + 5 / 2 = 102 at both ends. Kind
    // 5 keeps the two opposite corners of its box instead.
    if (o.kind != 5) {
        if (horizontal)
            y0 = y1 = y0 + (y1 - y0) / 2;
        else
            x0 = x1 = x0 + (x1 - x0) / 2;
    }
    o.start = Pack(x0, y0);
    o.end = Pack(x1, y1);
    return o;
}

// The library's 16 corner values are taken four at a time, one box record per side, and the first
// word is split into its low and high halves.
KkFrame ConvertFrame(const CellArea& a) {
    KkFrame f{};
    f.box = {a.box.x1, a.box.y1, a.box.x2, a.box.y2};
    for (int s = 0; s < 4; ++s)
        f.sides[s] = {a.corners[4 * s], a.corners[4 * s + 1], a.corners[4 * s + 2], a.corners[4 * s + 3]};
    f.half_a = static_cast<uint16_t>(a.words[0] & 0xFFFF);
    f.half_b = static_cast<uint16_t>(a.words[0] >> 16);
    f.kind = static_cast<int32_t>(a.words[1]);
    f.value = a.meanThickness;
    return f;
}

// The whole box has to lie within t, shared edges included; a cell that sticks out by one pixel is
// not inside.
bool Inside(const OcrBox& b, const OcrBox& t) { return b.x1 >= t.x1 && b.y1 >= t.y1 && b.x2 <= t.x2 && b.y2 <= t.y2; }

// One library cell into the engine's cell; false when memory runs out.
template <typename Cell>
bool ConvertCell(const HYOUCell& c, const HYOU& table, Cell* out) {
    *out = Cell{};
    out->box = {c.box.x1, c.box.y1, c.box.x2, c.box.y2};
    out->row = static_cast<int16_t>(c.row & 0xFFFF);
    out->column = static_cast<int16_t>(c.column & 0xFFFF);
    // The count is stored below even when the library gave no array, so a reader has to test boxes
    // as well as box_count, as MoveToRegion does.
    const int16_t n = static_cast<int16_t>(c.rect_count);
    if (c.rects && n > 0) {
        // The cell gets its own copy because the library's records are released before the set
        // reaches the caller. If this allocation fails, boxes is null and box_count still 0, so
        // the cell leaves nothing to release.
        out->boxes = static_cast<OcrBox*>(OCR_MALLOC(sizeof(OcrBox) * static_cast<size_t>(n)));
        if (!out->boxes) return false;
        for (int i = 0; i < n; ++i) out->boxes[i] = {c.rects[i].x1, c.rects[i].y1, c.rects[i].x2, c.rects[i].y2};
    }
    out->box_count = n;
    // The choice is made at compile time, since the two cell types keep the library's kind in
    // differently named fields and only LinkedCell has links.
    if constexpr (std::is_same_v<Cell, KkCell>) {
        out->extra = c.kind;
        out->source_kind = 2;
    } else {
        out->type = c.kind;
        out->source_kind = 2;
        // Linked first to the library's own line records (an index out of
        // the table's arrays links nothing).
        const auto link = [](const HyouLine* lines, int32_t count, int32_t index) {
            return lines && index >= 0 && index < count ? reinterpret_cast<uintptr_t>(&lines[index]) : uintptr_t{0};
        };
        // Indexes 0 and 2 refer to the vertical lines in side2, 1 and 3 to the horizontal lines in
        // side1. The addresses point into the library's memory and hold only until its result is
        // released, so ResolveLinks must replace them before that.
        out->links[0] = link(table.side2, table.side2_count, c.lines[0]);
        out->links[1] = link(table.side1, table.side1_count, c.lines[1]);
        out->links[2] = link(table.side2, table.side2_count, c.lines[2]);
        out->links[3] = link(table.side1, table.side1_count, c.lines[3]);
    }
    return true;
}

// Cell must be the type the set was built with: cells is a void pointer, and a wrong type would
// step through the array at the wrong size. Half-built sets can be passed too, because their
// arrays start zeroed and their counts cover just what has been filled.
template <typename Cell>
void FreeSet(KkTableSet* set) {
    if (!set) return;
    for (int32_t t = 0; set->tables && t < set->table_count; ++t) {
        KkTable& k = set->tables[t];
        auto* cells = static_cast<Cell*>(k.cells);
        for (int32_t i = 0; cells && i < k.cell_count; ++i) OCR_FREE(cells[i].boxes);
        OCR_FREE(k.cells);
        OCR_FREE(k.hlines);
        OCR_FREE(k.vlines);
        OCR_FREE(k.frames);
    }
    OCR_FREE(set->tables);
    *set = KkTableSet{};
}

// Null means either that nothing was asked for or that memory ran out, so callers test the count
// together with the pointer. The zero fill is relied on: counts start at 0, pointers at null and
// the taken flags at false.
template <typename T>
T* Alloc(int32_t n) {
    return n > 0 ? static_cast<T*>(OCR_CALLOC(static_cast<size_t>(n), sizeof(T))) : nullptr;
}

// Mode 1: one engine table per library table.
template <typename Cell>
bool ConvertByTable(const HyouResultSet& r, KkTableSet* set) {
    set->tables = Alloc<KkTable>(r.tableCount);
    if (!set->tables) return false;
    set->table_count = r.tableCount;
    // With one engine table per library table the library's own totals are taken over as they
    // stand; ConvertByFrame has to count again.
    set->total_cells = r.cellTotal;
    set->total_hlines = r.hLineTotal;
    set->total_vlines = r.vLineTotal;
    set->total_frames = r.areaTotal;
    set->total_boxes = r.partTotal;
    for (int32_t i = 0; i < r.tableCount; ++i) {
        const HYOU& h = r.tables[i];
        KkTable& t = set->tables[i];
        t.source_index = i;
        // A count is used only where its array exists. side1 holds the horizontal lines, side2 the
        // vertical ones and side3 the frames.
        const int32_t nc = h.cells ? h.cell_count : 0, nh = h.side1 ? h.side1_count : 0,
                      nv = h.side2 ? h.side2_count : 0, nf = h.side3 ? h.side3_count : 0;
        auto* cells = Alloc<Cell>(nc);
        t.cells = cells;
        t.hlines = Alloc<KkLine>(nh);
        t.vlines = Alloc<KkLine>(nv);
        t.frames = Alloc<KkFrame>(nf);
        // Returning here without cleaning up is enough: each array already hangs on the set, and
        // CallLibrary runs FreeSet after a false result.
        if ((nc > 0 && !cells) || (nh > 0 && !t.hlines) || (nv > 0 && !t.vlines) || (nf > 0 && !t.frames))
            return false;
        for (int32_t c = 0; c < nc; ++c) {
            if (!ConvertCell(h.cells[c], h, &cells[c])) return false;
            // The count follows the conversion cell by cell, so that after a failure FreeSet
            // reaches the boxes of the cells finished so far.
            t.cell_count = c + 1;
        }
        t.cell_count = std::max(nc, 0);
        for (int32_t l = 0; l < nh; ++l) t.hlines[l] = ConvertLine(h.side1[l], true);
        t.hline_count = std::max(nh, 0);
        for (int32_t l = 0; l < nv; ++l) t.vlines[l] = ConvertLine(h.side2[l], false);
        t.vline_count = std::max(nv, 0);
        // The table's box is the union of its frames' boxes: (100, 100, 500, 300) and (100, 320,
        // 700, 600) give (100, 100, 700, 600). The flag is needed because a union begun from the
        // zeroed box would pin the top left corner to (0, 0). Without frames the box stays zero.
        bool any = false;
        OcrBox box{};
        for (int32_t f = 0; f < nf; ++f) {
            t.frames[f] = ConvertFrame(h.side3[f]);
            const OcrBox& b = t.frames[f].box;
            if (!any) {
                box = b;
                any = true;
            } else {
                box = {std::min(box.x1, b.x1), std::min(box.y1, b.y1), std::max(box.x2, b.x2),
                       std::max(box.y2, b.y2)};
            }
        }
        t.frame_count = std::max(nf, 0);
        t.box = box;
    }
    return true;
}

// Sums what the tables really hold, since cells and lines that no frame took are missing from
// them. linked names the cell type behind the void pointer.
void Recount(KkTableSet* set, bool linked) {
    set->total_cells = set->total_hlines = set->total_vlines = set->total_frames = set->total_boxes = 0;
    for (int32_t t = 0; t < set->table_count; ++t) {
        const KkTable& k = set->tables[t];
        set->total_cells += k.cell_count;
        set->total_hlines += k.hline_count;
        set->total_vlines += k.vline_count;
        set->total_frames += k.frame_count;
        for (int32_t c = 0; c < k.cell_count; ++c)
            set->total_boxes += linked ? static_cast<LinkedCell*>(k.cells)[c].box_count
                                       : static_cast<KkCell*>(k.cells)[c].box_count;
    }
}

// Overlap is enough here, unlike the test for cells. With a frame spanning x 100 to 500 and y 100
// to 300, a line from (480, 200) to (600, 200) counts although it runs out on the right.
bool LineInRows(const KkLine& l, const OcrBox& t) {
    const int x0 = l.start & 0xFFFF, y0 = l.start >> 16, x1 = l.end & 0xFFFF, y1 = l.end >> 16;
    return x1 >= t.x1 && x0 <= t.x2 && y1 >= t.y1 && y0 <= t.y2;
}
// The same four comparisons as in LineInRows with the axes in the other order, so both give the
// same answer for the same line.
bool LineInColumns(const KkLine& l, const OcrBox& t) {
    const int x0 = l.start & 0xFFFF, y0 = l.start >> 16, x1 = l.end & 0xFFFF, y1 = l.end >> 16;
    return y1 >= t.y1 && y0 <= t.y2 && x1 >= t.x1 && x0 <= t.x2;
}

// Mode 0: one engine table per library frame, each taking the cells and
// lines of its library table that lie in its box and no earlier frame took.
template <typename Cell>
bool ConvertByFrame(const HyouResultSet& r, KkTableSet* set) {
    // The frames of all library tables are counted first, so the table array is allocated once and
    // table_count can serve as the fill index. With no frames at all the set stays empty, and
    // CallLibrary reports that as 8.
    int32_t frames = 0;
    for (int32_t i = 0; i < r.tableCount; ++i)
        if (r.tables[i].side3) frames += std::max(r.tables[i].side3_count, 0);
    set->tables = Alloc<KkTable>(frames);
    if (frames > 0 && !set->tables) return false;
    for (int32_t i = 0; i < r.tableCount; ++i) {
        const HYOU& h = r.tables[i];
        const int32_t nc = h.cells ? h.cell_count : 0, nh = h.side1 ? h.side1_count : 0,
                      nv = h.side2 ? h.side2_count : 0, nf = h.side3 ? h.side3_count : 0;
        // A library table without frames contributes nothing in this mode; its cells and lines are
        // dropped.
        if (nf <= 0) continue;
        // The library's cells and lines converted once, then handed out.
        Cell* cells = Alloc<Cell>(nc);
        KkLine* hl = Alloc<KkLine>(nh);
        KkLine* vl = Alloc<KkLine>(nv);
        // One array holds three runs of flags: cells, horizontal lines, vertical lines. For 72
        // cells, 13 horizontal and 7 vertical lines the runs start at 0, 72 and 85, and the array
        // has 92 entries.
        bool* taken = Alloc<bool>(std::max(nc, 0) + std::max(nh, 0) + std::max(nv, 0));
        bool ok = (nc <= 0 || cells) && (nh <= 0 || hl) && (nv <= 0 || vl) && (nc + nh + nv <= 0 || taken);
        // made bounds the clean-up loop at the end, so that only cells the conversion has reached
        // are visited.
        int32_t made = 0;
        for (; ok && made < nc; ++made) ok = ConvertCell(h.cells[made], h, &cells[made]);
        for (int32_t l = 0; ok && l < nh; ++l) hl[l] = ConvertLine(h.side1[l], true);
        for (int32_t l = 0; ok && l < nv; ++l) vl[l] = ConvertLine(h.side2[l], false);
        bool* cell_taken = taken;
        bool* h_taken = taken ? taken + std::max(nc, 0) : nullptr;
        bool* v_taken = taken ? h_taken + std::max(nh, 0) : nullptr;
        for (int32_t f = 0; ok && f < nf; ++f) {
            // The table is counted before its arrays are allocated, so FreeSet finds it if one of
            // the allocations below fails.
            KkTable& t = set->tables[set->table_count++];
            t.source_index = i;
            t.frames = Alloc<KkFrame>(1);
            if (!t.frames) {
                ok = false;
                break;
            }
            t.frames[0] = ConvertFrame(h.side3[f]);
            t.frame_count = 1;
            t.box = t.frames[0].box;
            // Counting and filling use the same tests, and no flag changes between the two passes
            // for a frame, so the arrays fit exactly.
            int32_t want_c = 0, want_h = 0, want_v = 0;
            for (int32_t c = 0; c < nc; ++c) want_c += !cell_taken[c] && Inside(cells[c].box, t.box);
            for (int32_t l = 0; l < nh; ++l) want_h += !h_taken[l] && LineInRows(hl[l], t.box);
            for (int32_t l = 0; l < nv; ++l) want_v += !v_taken[l] && LineInColumns(vl[l], t.box);
            auto* tc = Alloc<Cell>(want_c);
            t.cells = tc;
            t.hlines = Alloc<KkLine>(want_h);
            t.vlines = Alloc<KkLine>(want_v);
            if ((want_c && !tc) || (want_h && !t.hlines) || (want_v && !t.vlines)) {
                ok = false;
                break;
            }
            for (int32_t c = 0; c < nc; ++c)
                if (!cell_taken[c] && Inside(cells[c].box, t.box)) {
                    // The flag makes frame order decide: a line overlapping two frames goes to the
                    // earlier one only.
                    cell_taken[c] = true;
                    tc[t.cell_count++] = cells[c];
                    // The struct copy handed the boxes pointer to the table's cell. Clearing it
                    // here keeps the clean-up below from releasing memory the set now owns.
                    cells[c].boxes = nullptr;  // moved
                }
            for (int32_t l = 0; l < nh; ++l)
                if (!h_taken[l] && LineInRows(hl[l], t.box)) {
                    h_taken[l] = true;
                    t.hlines[t.hline_count++] = hl[l];
                }
            for (int32_t l = 0; l < nv; ++l)
                if (!v_taken[l] && LineInColumns(vl[l], t.box)) {
                    v_taken[l] = true;
                    t.vlines[t.vline_count++] = vl[l];
                }
        }
        // This frees the boxes of cells that no frame took; for cells handed out the pointer is
        // already null. It runs after success and failure alike.
        for (int32_t c = 0; cells && c < made; ++c) OCR_FREE(cells[c].boxes);
        OCR_FREE(cells);
        OCR_FREE(hl);
        OCR_FREE(vl);
        OCR_FREE(taken);
        if (!ok) return false;
    }
    Recount(set, std::is_same_v<Cell, LinkedCell>);
    return true;
}

// Re-points each link of a fourth-generation cell from the library's line
// record to the first converted line equal to it.
void ResolveLinks(KkTableSet* set) {
    // The library record is converted again and compared by value, which works only while that
    // record still exists and the set's lines are still in margin coordinates. ResolveLinks
    // therefore has to run before both the library's release and MoveToRegion. A line that no
    // table took gives link 0, and of several equal lines the first in table order is chosen.
    const auto find = [set](uintptr_t link, bool horizontal) -> uintptr_t {
        if (!link) return 0;
        const KkLine want = ConvertLine(*reinterpret_cast<const HyouLine*>(link), horizontal);
        for (int32_t t = 0; t < set->table_count; ++t) {
            const KkTable& k = set->tables[t];
            const KkLine* lines = horizontal ? k.hlines : k.vlines;
            const int32_t n = horizontal ? k.hline_count : k.vline_count;
            for (int32_t i = 0; i < n; ++i)
                if (lines[i].start == want.start && lines[i].end == want.end && lines[i].kind == want.kind &&
                    lines[i].value == want.value)
                    return reinterpret_cast<uintptr_t>(&lines[i]);
        }
        return 0;
    };
    for (int32_t t = 0; t < set->table_count; ++t) {
        auto* cells = static_cast<LinkedCell*>(set->tables[t].cells);
        // Links 1 and 3 are the horizontal ones, matching the order set in ConvertCell.
        for (int32_t c = 0; c < set->tables[t].cell_count; ++c)
            for (int k = 0; k < 4; ++k) cells[c].links[k] = find(cells[c].links[k], k == 1 || k == 3);
    }
}

void MovePoint(uint32_t* p, int max_x, int max_y) {
    // The point is put into a box's first corner so that the common clamp can be used; the second
    // corner is a dummy.
    OcrBox b{static_cast<uint16_t>(*p & 0xFFFF), static_cast<uint16_t>(*p >> 16), 0, 0};
    kkcallsub_clamp_box(&b, -kMargin, -kMargin, max_x, max_y);
    *p = Pack(b.x1, b.y1);
}

// Takes the margin off each coordinate and clamps the rest to the region. In a region 800 pixels
// wide, x 64 becomes 0, 50 also becomes 0, and 900 becomes 836 and then 799. Lines are changed in
// place, so the links of the cells keep pointing at the right records.
template <typename Cell>
void MoveToRegion(KkTableSet* set, int width, int rows) {
    const int mx = width - 1, my = rows - 1;
    for (int32_t t = 0; t < set->table_count; ++t) {
        KkTable& k = set->tables[t];
        kkcallsub_clamp_box(&k.box, -kMargin, -kMargin, mx, my);
        auto* cells = static_cast<Cell*>(k.cells);
        for (int32_t c = 0; c < k.cell_count; ++c) {
            kkcallsub_clamp_box(&cells[c].box, -kMargin, -kMargin, mx, my);
            for (int32_t b = 0; cells[c].boxes && b < cells[c].box_count; ++b)
                kkcallsub_clamp_box(&cells[c].boxes[b], -kMargin, -kMargin, mx, my);
        }
        for (KkLine* lines : {k.hlines, k.vlines}) {
            // If both arrays are null the pointers compare equal and the wrong count may be
            // picked, but the null test in the loop stops it.
            const int32_t n = lines == k.hlines ? k.hline_count : k.vline_count;
            for (int32_t i = 0; lines && i < n; ++i) {
                MovePoint(&lines[i].start, mx, my);
                MovePoint(&lines[i].end, mx, my);
            }
        }
        for (int32_t f = 0; f < k.frame_count; ++f) {
            kkcallsub_clamp_box(&k.frames[f].box, -kMargin, -kMargin, mx, my);
            for (OcrBox& s : k.frames[f].sides) kkcallsub_clamp_box(&s, -kMargin, -kMargin, mx, my);
        }
    }
}

// Both generations share this body and differ in the cell type alone. Once the library has run,
// each way out has to release its result through free_fn, and the set must not be handed on while
// its links still point into that result.
template <typename Cell>
int CallLibrary(const uint8_t* region, int page_width, int rows, int width, int resolution, KkTableSet* set,
                int mode, KkImagePatch* patch, int option_a, int option_b) {
    // 1. Everything empty.
    if (set) *set = KkTableSet{};
    if (patch) *patch = KkImagePatch{};
    HyouResultSet result{};
    // Checked after the outputs were emptied, so a caller may release them whatever the code
    // returned.
    if (!set || !region || width <= 0 || rows <= 0 || page_width < width) return 8;
    // 2. The region with its white margin, twice.
    const int W = width + 2 * kMargin, H = rows + 2 * kMargin;
    // The row size of the enlarged image: the region's bytes plus 8 for each side margin. A width
    // of 2480 gives 310 + 16 = 326, the same as W = 2608 rounded up to bytes.
    const size_t B = static_cast<size_t>((width + 7) / 8 + 16);
    const size_t region_bytes = static_cast<size_t>((width + 7) / 8);
    // The source rows advance by the page's width, not the region's; page_width must therefore
    // include any padding at the row ends.
    const size_t stride = static_cast<size_t>((page_width + 7) / 8);
    // Zero bits are white here, so the zero fill makes the margin. The second buffer needs no fill
    // because it is overwritten as a whole.
    auto* first = static_cast<uint8_t*>(OCR_CALLOC(static_cast<size_t>(H) * B, 1));
    auto* second = static_cast<uint8_t*>(OCR_MALLOC(static_cast<size_t>(H) * B));
    if (!first || !second) {
        OCR_FREE(first);
        OCR_FREE(second);
        return 1;
    }
    // The last byte may hold page pixels to the right of the region, which would turn up as marks
    // in the white margin. For width 13 five bits are used, and the mask is 0xF8.
    const uint8_t tail = width % 8 ? static_cast<uint8_t>(0xFF << (8 - width % 8)) : 0xFF;
    for (int r = 0; r < rows; ++r) {
        uint8_t* dst = first + static_cast<size_t>(kMargin + r) * B + 8;
        std::memcpy(dst, region + static_cast<size_t>(r) * stride, region_bytes);
        dst[region_bytes - 1] &= tail;
    }
    std::memcpy(second, first, static_cast<size_t>(H) * B);
    // 3. The library's entries, looked up on every call.
    const auto main_fn = tableocr_module
                             ? reinterpret_cast<TableMainFn>(plat::GetProcAddress(tableocr_module, "TableMain"))
                             : nullptr;
    const auto free_fn = tableocr_module
                             ? reinterpret_cast<FreeAllFn>(plat::GetProcAddress(tableocr_module, "FreeHYOUALL"))
                             : nullptr;
    // Without the release function a result could not be given back, so the extraction is not
    // started when either entry is absent.
    if (!main_fn || !free_fn) {
        OCR_FREE(first);
        OCR_FREE(second);
        return kKkNoTableLibrary;
    }
    // 4. The extraction.
    const int code = static_cast<uint16_t>(main_fn(first, second, W, H, W, resolution, &result, option_a, nullptr,
                                                   nullptr, nullptr, 0, 0, 0, option_b));
    // 5. The region as the library left its working image.
    if (patch) {
        // The patch is cut out before the library's code is looked at, because the buffers are
        // freed next; fail drops it again if that code or the conversion is bad.
        const size_t bytes = static_cast<size_t>((W - 2 * kMargin + 7) / 8);
        const int patch_rows = H - 2 * kMargin;
        patch->pixels = static_cast<uint8_t*>(OCR_MALLOC(bytes * static_cast<size_t>(patch_rows)));
        // The fail helper does not exist yet at this point, so everything is released by hand.
        if (!patch->pixels) {
            OCR_FREE(first);
            OCR_FREE(second);
            free_fn(result);
            *patch = KkImagePatch{};
            return 1;
        }
        patch->row_bytes = static_cast<int32_t>(bytes);
        patch->rows = patch_rows;
        for (int r = 0; r < patch_rows; ++r)
            std::memcpy(patch->pixels + static_cast<size_t>(r) * bytes,
                        second + static_cast<size_t>(kMargin + r) * B + 8, bytes);
    }
    // 6. The buffers are done with.
    OCR_FREE(first);
    OCR_FREE(second);
    // Drops the patch and the library's result but leaves the set alone; a set that has been
    // filled must go through FreeSet first.
    const auto fail = [&](int rc) {
        if (patch) {
            OCR_FREE(patch->pixels);
            *patch = KkImagePatch{};
        }
        free_fn(result);
        return rc;
    };
    // 7. The library's code.
    if (code != 0) return fail(code == 1 || code == 2 || code == 8 || code == 9 || code == 14 ? code : 3);
    // 8. The conversion.
    if (result.tableCount <= 0 || result.cellTotal == 0 || !result.tables) return fail(8);
    // Any mode other than 1 converts by frame.
    const bool converted = mode == 1 ? ConvertByTable<Cell>(result, set) : ConvertByFrame<Cell>(result, set);
    if (converted && std::is_same_v<Cell, LinkedCell>) ResolveLinks(set);
    // A conversion can succeed and still yield no cell, for example when no cell lies wholly
    // inside a frame. That is reported as 8, while a failed one means memory ran out and gives 1.
    if (!converted || set->total_cells == 0) {
        FreeSet<Cell>(set);
        return fail(converted ? 8 : 1);
    }
    // From here on nothing in the set refers to the library's memory: boxes were copied and links
    // re-pointed or zeroed.
    free_fn(result);
    // 9. Back to region coordinates.
    MoveToRegion<Cell>(set, width, rows);
    return 0;
}

}  // namespace

void kkcallsub_clamp_box(OcrBox* box, int dx, int dy, int max_x, int max_y) {
    // The sum is formed in int, so 30 - 64 is -34 and clamps to 0 instead of wrapping. A negative
    // max is raised to 0 because std::clamp needs its lower bound not above the upper one.
    const auto clamp = [](int v, int d, int max) { return static_cast<uint16_t>(std::clamp(v + d, 0, std::max(max, 0))); };
    box->x1 = clamp(box->x1, dx, max_x);
    box->y1 = clamp(box->y1, dy, max_y);
    box->x2 = clamp(box->x2, dx, max_x);
    box->y2 = clamp(box->y2, dy, max_y);
}

int kkcallsub_SEL_kkcall(const uint8_t* region, int page_width, int rows, int width, int resolution,
                         KkTableSet* set, int mode, KkImagePatch* patch, int option_a, int option_b) {
    return CallLibrary<KkCell>(region, page_width, rows, width, resolution, set, mode, patch, option_a, option_b);
}

int kkcallsub4_SEL_kkcall(const uint8_t* region, int page_width, int rows, int width, int resolution,
                          KkTableSet* set, int mode, KkImagePatch* patch) {
    return CallLibrary<LinkedCell>(region, page_width, rows, width, resolution, set, mode, patch, 1, 1);
}

// The cell type is not recorded in the set, so the caller must choose the release that matches the
// call that built it.
void kkcall_free_table_set(KkTableSet* set) { FreeSet<KkCell>(set); }
void kkcall_free_table_set4(KkTableSet* set) { FreeSet<LinkedCell>(set); }
// Works on a copy of the struct: the arrays are gone afterwards, but the caller's own fields still
// hold the old pointers and must not be used or released again.
void kkcall_free_table_set_copy(KkTableSet set) { kkcall_free_table_set(&set); }
