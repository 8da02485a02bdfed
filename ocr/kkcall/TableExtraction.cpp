#include "ocr/kkcall/TableExtraction.h"

#include "ocr/base/OcrStatus.h"
#include "ocr/base/TableResult.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/kkcall/CellTagging.h"
#include "ocr/kkcall/RowColumn.h"
#include "ocr/kkcall/TableRegion4.h"
#include "platform/base/Time.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <type_traits>

namespace {

bool Contains(const OcrBox& outer, const OcrBox& inner) {
    return inner.x1 >= outer.x1 && inner.y1 >= outer.y1 && inner.x2 <= outer.x2 && inner.y2 <= outer.y2;
}
int64_t Area(const OcrBox& b) { return static_cast<int64_t>(b.x2 - b.x1) * (b.y2 - b.y1); }
bool Empty(const OcrBox& b) { return (b.x1 | b.y1 | b.x2 | b.y2) == 0; }

// Appends n elements to a tracked array of count elements; false when
// memory runs out (the array unchanged).
template <typename T>
bool AppendTo(T** array, int32_t* count, const T* items, int32_t n) {
    if (n <= 0) return true;
    auto* grown = static_cast<T*>(OCR_MALLOC(sizeof(T) * static_cast<size_t>(*count + n)));
    if (!grown) return false;
    if (*count > 0) std::memcpy(grown, *array, sizeof(T) * static_cast<size_t>(*count));
    std::memcpy(grown + *count, items, sizeof(T) * static_cast<size_t>(n));
    OCR_FREE(*array);
    *array = grown;
    *count += n;
    return true;
}

// Shrinks a tracked array to n elements (freed at 0); false when memory
// runs out (the array stays as it was, still valid).
template <typename T>
bool ShrinkTo(T** array, int32_t n) {
    if (n <= 0) {
        OCR_FREE(*array);
        *array = nullptr;
        return true;
    }
    auto* smaller = static_cast<T*>(OCR_MALLOC(sizeof(T) * static_cast<size_t>(n)));
    if (!smaller) return false;
    std::memcpy(smaller, *array, sizeof(T) * static_cast<size_t>(n));
    OCR_FREE(*array);
    *array = smaller;
    return true;
}

void RecountSet(KkTableSet* set) {
    set->total_cells = set->total_hlines = set->total_vlines = set->total_frames = set->total_boxes = 0;
    for (int32_t t = 0; t < set->table_count; ++t) {
        const KkTable& k = set->tables[t];
        set->total_cells += k.cell_count;
        set->total_hlines += k.hline_count;
        set->total_vlines += k.vline_count;
        set->total_frames += k.frame_count;
        for (int32_t c = 0; c < k.cell_count; ++c) set->total_boxes += static_cast<KkCell*>(k.cells)[c].box_count;
    }
}

// Removes table k, its arrays already freed or moved, from the set: the later
// tables move up and the freed last place is cleared.
void RemoveTableAt(KkTableSet* set, int32_t k) {
    std::memmove(set->tables + k, set->tables + k + 1, sizeof(KkTable) * static_cast<size_t>(set->table_count - k - 1));
    --set->table_count;
    set->tables[set->table_count] = KkTable{};
}

// Moves table k's cells, horizontal lines, vertical lines and frames behind
// those of table into (in that order) and removes table k from the set (the
// later tables move up). False when memory runs out; the set is then freed
// by the caller.
bool MoveTableInto(KkTableSet* set, int32_t k, int32_t into) {
    KkTable& inner = set->tables[k];
    KkTable& outer = set->tables[into];
    KkCell* outer_cells = static_cast<KkCell*>(outer.cells);
    if (!AppendTo(&outer_cells, &outer.cell_count, static_cast<const KkCell*>(inner.cells), inner.cell_count))
        return false;
    outer.cells = outer_cells;
    OCR_FREE(inner.cells);  // the cells' boxes now belong to the outer table
    inner.cells = nullptr;
    inner.cell_count = 0;
    if (!AppendTo(&outer.hlines, &outer.hline_count, inner.hlines, inner.hline_count) ||
        !AppendTo(&outer.vlines, &outer.vline_count, inner.vlines, inner.vline_count) ||
        !AppendTo(&outer.frames, &outer.frame_count, inner.frames, inner.frame_count))
        return false;
    OCR_FREE(inner.hlines);
    OCR_FREE(inner.vlines);
    OCR_FREE(inner.frames);
    RemoveTableAt(set, k);
    return true;
}

// Dotted and dashed ruled lines come back as kinds 1 and 7.
bool DottedKind(uint16_t kind) { return kind == 1 || kind == 7; }

}  // namespace

bool kkcall_merge_nested_tables(KkTableSet* set) {
    int32_t k = 0;
    while (k < set->table_count) {
        int32_t into = -1;
        for (int32_t l = 0; l < set->table_count && into < 0; ++l)
            if (l != k && Contains(set->tables[l].box, set->tables[k].box)) into = l;
        if (into < 0) {
            ++k;
            continue;
        }
        if (!MoveTableInto(set, k, into)) return false;
    }
    return ShrinkTo(&set->tables, set->table_count);
}

bool kkcall_join_dotted_frames(KkTableSet* set) {
    int32_t first = 0;
    while (first < set->table_count) {
        const int32_t source = set->tables[first].source_index;
        int32_t end = first + 1, lines = 0;
        while (end < set->table_count && set->tables[end].source_index == source) ++end;
        bool dotted = end - first > 1;
        for (int32_t t = first; t < end && dotted; ++t) {
            const KkTable& k = set->tables[t];
            for (int32_t l = 0; l < k.hline_count && dotted; ++l) dotted = DottedKind(k.hlines[l].kind);
            for (int32_t l = 0; l < k.vline_count && dotted; ++l) dotted = DottedKind(k.vlines[l].kind);
            lines += k.hline_count + k.vline_count;
        }
        if (!dotted || lines < 4) {
            first = end;
            continue;
        }
        for (int32_t t = first + 1; t < end; ++t) {
            const OcrBox b = set->tables[first + 1].box, a = set->tables[first].box;
            if (!MoveTableInto(set, first + 1, first)) return false;
            set->tables[first].box = {std::min(a.x1, b.x1), std::min(a.y1, b.y1), std::max(a.x2, b.x2),
                                      std::max(a.y2, b.y2)};
        }
        ++first;
    }
    return ShrinkTo(&set->tables, set->table_count);
}

bool kkcall_drop_repeated_tables(KkTableSet* set) {
    constexpr int kSame = 2;  // pixels a side: the same cell read twice
    const auto same = [](const OcrBox& a, const OcrBox& b) {
        return std::abs(a.x1 - b.x1) <= kSame && std::abs(a.y1 - b.y1) <= kSame && std::abs(a.x2 - b.x2) <= kSame &&
               std::abs(a.y2 - b.y2) <= kSame;
    };
    const auto repeats = [&](const KkTable& inner, const KkTable& outer) {
        if (!Contains(outer.box, inner.box)) return false;
        const auto* ic = static_cast<const KkCell*>(inner.cells);
        const auto* oc = static_cast<const KkCell*>(outer.cells);
        for (int32_t i = 0; i < inner.cell_count; ++i) {
            bool found = false;
            for (int32_t o = 0; o < outer.cell_count && !found; ++o) found = same(ic[i].box, oc[o].box);
            if (!found) return false;
        }
        return true;
    };
    int32_t k = 0;
    bool dropped = false;
    while (k < set->table_count) {
        bool repeated = false;
        for (int32_t l = 0; l < set->table_count && !repeated; ++l)
            repeated = l != k && set->tables[l].cell_count > set->tables[k].cell_count &&
                       repeats(set->tables[k], set->tables[l]);
        if (!repeated) {
            ++k;
            continue;
        }
        KkTable& t = set->tables[k];
        auto* cells = static_cast<KkCell*>(t.cells);
        for (int32_t c = 0; c < t.cell_count; ++c) OCR_FREE(cells[c].boxes);
        OCR_FREE(t.cells);
        OCR_FREE(t.hlines);
        OCR_FREE(t.vlines);
        OCR_FREE(t.frames);
        RemoveTableAt(set, k);
        dropped = true;
    }
    if (!dropped) return true;
    RecountSet(set);
    return ShrinkTo(&set->tables, set->table_count);
}

bool kkcall_remove_containing_cells(KkTable* t) {
    auto* cells = static_cast<KkCell*>(t->cells);
    const int32_t before = t->cell_count;
    int32_t i = 0;
    while (i < t->cell_count) {
        bool holds = false;
        for (int32_t j = 0; j < t->cell_count && !holds; ++j) holds = j != i && Contains(cells[i].box, cells[j].box);
        if (!holds) {
            ++i;
            continue;
        }
        OCR_FREE(cells[i].boxes);
        std::memmove(cells + i, cells + i + 1, sizeof(KkCell) * static_cast<size_t>(t->cell_count - i - 1));
        --t->cell_count;
    }
    if (t->cell_count == before) return true;
    if (!ShrinkTo(&cells, t->cell_count)) return false;
    t->cells = cells;
    return true;
}

namespace {

template <typename Record>
void FreeRecord(Record& r) {
    for (uint32_t c = 0; r.cells && c < r.cell_count; ++c) OCR_FREE(r.cells[c].boxes);
    OCR_FREE(r.cells);
    OCR_FREE(r.lines);
    if constexpr (std::is_same_v<Record, TableRegion>)
        OCR_FREE(r.corners);
    else
        OCR_FREE(r.frames);
}

// Cell, line and frame of a table set in the record form of each
// generation.
void ToRecordCell(const KkCell& c, TableRegionCell* o) {
    *o = TableRegionCell{};
    o->box = c.box;
    o->box_count = static_cast<uint16_t>(c.box_count);
    o->spare = static_cast<uint16_t>(c.extra);
    o->words[0] = static_cast<uint16_t>(c.row) | static_cast<uint32_t>(static_cast<uint16_t>(c.column)) << 16;
    o->words[1] = static_cast<uint32_t>(c.source_kind);
}
void ToRecordCell(const LinkedCell& c, LinkedCell* o) {
    *o = c;
    o->boxes = nullptr;
}
void ToRecordLine(const KkLine& l, TableRegionLine* o) {
    o->box = {static_cast<uint16_t>(l.start & 0xFFFF), static_cast<uint16_t>(l.start >> 16),
              static_cast<uint16_t>(l.end & 0xFFFF), static_cast<uint16_t>(l.end >> 16)};
    o->words[0] = l.kind;
    std::memcpy(&o->words[1], &l.value, sizeof(float));
}
void ToRecordLine(const KkLine& l, KkLine* o) { *o = l; }
void ToRecordFrame(const KkFrame& f, TableRegionCorner* o) {
    o->box = f.box;
    std::memcpy(o->rects, f.sides, sizeof(o->rects));
    o->words[0] = f.half_a | static_cast<uint32_t>(f.half_b) << 16;
    o->words[1] = static_cast<uint32_t>(f.kind);
    std::memcpy(&o->words[2], &f.value, sizeof(float));
}
void ToRecordFrame(const KkFrame& f, KkFrame* o) { *o = f; }

template <typename Record>
struct RecordTypes;
template <>
struct RecordTypes<TableRegion> {
    using Cell = TableRegionCell;
    using SetCell = KkCell;
    using Line = TableRegionLine;
    using Frame = TableRegionCorner;
    static Frame*& Frames(TableRegion& r) { return r.corners; }
    static uint32_t& FrameCount(TableRegion& r) { return r.corner_count; }
    static uint32_t& SourceIndex(TableRegion& r) { return r.word1; }
    static uint32_t& Class(TableRegion& r) { return r.word4; }
};
template <>
struct RecordTypes<TableRegion4> {
    using Cell = LinkedCell;
    using SetCell = LinkedCell;
    using Line = KkLine;
    using Frame = KkFrame;
    static Frame*& Frames(TableRegion4& r) { return r.frames; }
    static uint32_t& FrameCount(TableRegion4& r) { return r.frame_count; }
    static uint32_t& SourceIndex(TableRegion4& r) { return r.source_index; }
    static uint32_t& Class(TableRegion4& r) { return r.class_word; }
};

template <typename T>
T* Calloc(size_t n) {
    return n ? static_cast<T*>(OCR_CALLOC(n, sizeof(T))) : nullptr;
}

// One record per table of the set (kind 1); false when memory runs out
// (nothing left allocated).
template <typename Record>
bool ToRecords(const KkTableSet& set, Record** out, uint32_t* count) {
    using T = RecordTypes<Record>;
    *out = nullptr;
    *count = 0;
    const auto n = static_cast<uint32_t>(std::max(set.table_count, 0));
    Record* records = Calloc<Record>(n);
    if (n && !records) return false;
    const auto fail = [&](uint32_t made) {
        for (uint32_t i = 0; i <= made && i < n; ++i) FreeRecord(records[i]);
        OCR_FREE(records);
        return false;
    };
    for (uint32_t i = 0; i < n; ++i) {
        const KkTable& t = set.tables[i];
        Record& r = records[i];
        r.kind_word = 1;
        T::SourceIndex(r) = static_cast<uint32_t>(t.source_index);
        r.box = t.box;
        const auto* cells = static_cast<const typename T::SetCell*>(t.cells);
        const auto nc = static_cast<uint32_t>(std::max(t.cell_count, 0));
        r.cells = Calloc<typename T::Cell>(nc);
        if (nc && !r.cells) return fail(i);
        r.cell_count = nc;
        for (uint32_t c = 0; c < nc; ++c) {
            ToRecordCell(cells[c], &r.cells[c]);
            if (cells[c].boxes && cells[c].box_count > 0) {
                r.cells[c].boxes = Calloc<OcrBox>(static_cast<size_t>(cells[c].box_count));
                if (!r.cells[c].boxes) return fail(i);
                std::memcpy(r.cells[c].boxes, cells[c].boxes, sizeof(OcrBox) * static_cast<size_t>(cells[c].box_count));
            } else {
                r.cells[c].box_count = 0;
            }
        }
        const auto nh = static_cast<uint32_t>(std::max(t.hline_count, 0)),
                   nv = static_cast<uint32_t>(std::max(t.vline_count, 0));
        r.lines = Calloc<typename T::Line>(nh + nv);
        if (nh + nv && !r.lines) return fail(i);
        r.line_count = nh + nv;
        for (uint32_t l = 0; l < nh; ++l) ToRecordLine(t.hlines[l], &r.lines[l]);
        for (uint32_t l = 0; l < nv; ++l) ToRecordLine(t.vlines[l], &r.lines[nh + l]);
        const auto nf = static_cast<uint32_t>(std::max(t.frame_count, 0));
        T::Frames(r) = Calloc<typename T::Frame>(nf);
        if (nf && !T::Frames(r)) return fail(i);
        T::FrameCount(r) = nf;
        for (uint32_t f = 0; f < nf; ++f) ToRecordFrame(t.frames[f], &T::Frames(r)[f]);
    }
    *out = records;
    *count = n;
    return true;
}

// The post filter over the records of one region.
template <typename Record>
void PostFilter(Record** records, uint32_t* count, const OcrBox& region) {
    using T = RecordTypes<Record>;
    Record* r = *records;
    const int64_t region_area = Area(region);
    uint32_t n = *count;
    for (uint32_t i = 0; i < n;) {
        Record& rec = r[i];
        if (!rec.cells || rec.cell_count == 0) {
            FreeRecord(rec);
            std::memmove(r + i, r + i + 1, sizeof(Record) * (n - i - 1));
            --n;
            continue;
        }
        ++i;
        // A zero-sized region gives no ratio; its records stay tables.
        if (region_area <= 0) continue;
        uint32_t largest = 0;
        for (uint32_t c = 1; c < rec.cell_count; ++c)
            if (Area(rec.cells[c].box) > Area(rec.cells[largest].box)) largest = c;
        bool all_inside = true;
        for (uint32_t c = 0; c < rec.cell_count && all_inside; ++c)
            all_inside = c == largest || Contains(rec.cells[largest].box, rec.cells[c].box);
        const int64_t ratio = Area(rec.cells[largest].box) * 100 / region_area;
        if (all_inside && ratio > (rec.cell_count == 1 ? 70 : 85)) {
            FreeRecord(rec);
            rec = Record{};
            T::Class(rec) = 15;
            continue;
        }
        OcrBox bound = rec.cells[0].box;
        const auto widen = [&bound](const OcrBox& b) {
            bound = {std::min(bound.x1, b.x1), std::min(bound.y1, b.y1), std::max(bound.x2, b.x2),
                     std::max(bound.y2, b.y2)};
        };
        for (uint32_t o = 0; o < n; ++o) {
            if (&r[o] != &rec && T::SourceIndex(r[o]) != T::SourceIndex(rec)) continue;
            for (uint32_t c = 0; r[o].cells && c < r[o].cell_count; ++c) widen(r[o].cells[c].box);
        }
        if (Area(bound) * 100 / region_area <= 64) rec.kind_word = 2;
    }
    if (n == 0) {
        OCR_FREE(r);
        *records = nullptr;
    }
    *count = n;
}

void OffsetPoint(uint16_t* x, uint16_t* y, int dx, int dy) {
    *x = static_cast<uint16_t>(*x + dx);
    *y = static_cast<uint16_t>(*y + dy);
}

template <typename Record>
void ToPage(Record* records, uint32_t count, int dx, int dy) {
    using T = RecordTypes<Record>;
    const auto box = [dx, dy](OcrBox& b) {
        if (!Empty(b)) rect_offset(&b, dx, dy);
    };
    for (uint32_t i = 0; i < count; ++i) {
        Record& r = records[i];
        box(r.box);
        for (uint32_t c = 0; r.cells && c < r.cell_count; ++c) {
            box(r.cells[c].box);
            for (int b = 0; r.cells[c].boxes && b < static_cast<int16_t>(r.cells[c].box_count); ++b)
                box(r.cells[c].boxes[b]);
        }
        for (uint32_t l = 0; r.lines && l < r.line_count; ++l) {
            if constexpr (std::is_same_v<Record, TableRegion>) {
                rect_offset(&r.lines[l].box, dx, dy);
            } else {
                OcrBox b{static_cast<uint16_t>(r.lines[l].start & 0xFFFF), static_cast<uint16_t>(r.lines[l].start >> 16),
                         static_cast<uint16_t>(r.lines[l].end & 0xFFFF), static_cast<uint16_t>(r.lines[l].end >> 16)};
                rect_offset(&b, dx, dy);
                r.lines[l].start = b.x1 | static_cast<uint32_t>(b.y1) << 16;
                r.lines[l].end = b.x2 | static_cast<uint32_t>(b.y2) << 16;
            }
        }
        auto* frames = T::Frames(r);
        for (uint32_t f = 0; frames && f < T::FrameCount(r); ++f) {
            box(frames[f].box);
            OcrBox* sides = nullptr;
            if constexpr (std::is_same_v<Record, TableRegion>)
                sides = frames[f].rects;
            else
                sides = frames[f].sides;
            for (int s = 0; s < 4; ++s) {
                OffsetPoint(&sides[s].x1, &sides[s].y1, dx, dy);
                OffsetPoint(&sides[s].x2, &sides[s].y2, dx, dy);
            }
        }
    }
}

// Replaces the line links of the cells by running line numbers over the
// records' line lists, one end slot after each record.
void NumberLinks(TableRegion4* records, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i)
        for (uint32_t c = 0; c < records[i].cell_count; ++c)
            for (uintptr_t& link : records[i].cells[c].links) {
                if (!link) continue;
                const KkLine& want = *reinterpret_cast<const KkLine*>(link);
                uintptr_t number = 0, base = 1;
                for (uint32_t r = 0; r < count && !number; ++r) {
                    for (uint32_t l = 0; l < records[r].line_count && !number; ++l) {
                        const KkLine& got = records[r].lines[l];
                        if (got.start == want.start && got.end == want.end && got.kind == want.kind &&
                            std::memcmp(&got.value, &want.value, sizeof(float)) == 0)
                            number = base + l;
                    }
                    base += records[r].line_count + 1;
                }
                link = number;
            }
}

struct RegionWindow {
    const uint8_t* first = nullptr;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int width = 0, rows = 0;
};

bool CutRegion(const uint8_t* image, int row_bytes, int height, uint32_t tl, uint32_t br, RegionWindow* w) {
    w->x0 = static_cast<int>(tl & 0xFFFF);
    w->y0 = static_cast<int>(tl >> 16);
    w->x1 = std::min(static_cast<int>(br & 0xFFFF), row_bytes * 8 - 1);
    w->y1 = std::min(static_cast<int>(br >> 16), height - 1);
    if (!image || row_bytes <= 0 || height <= 0 || w->x0 > w->x1 || w->y0 > w->y1) return false;
    w->first = image + static_cast<size_t>(w->y0) * static_cast<size_t>(row_bytes) + static_cast<size_t>(w->x0 / 8);
    w->rows = w->y1 - w->y0 + 1;
    w->width = (w->x1 / 8 - w->x0 / 8 + 1) * 8;
    return true;
}

// The steps both region builds share after their library call.
template <typename Record>
int RegionRecords(KkTableSet* set, KkImagePatch* patch, const RegionWindow& w, uint32_t* count, Record** records,
                  uint32_t post_filter, int x_offset, int y_offset, TableResultList* list, void (*free_set)(KkTableSet*)) {
    if (list && !kkcall_append_cells(list, patch->pixels, patch->row_bytes, patch->rows, w.x0 / 8 + (x_offset >> 3),
                                     w.y0 + y_offset)) {
        OCR_FREE(patch->pixels);
        free_set(set);
        return 1;
    }
    OCR_FREE(patch->pixels);
    Record* out = nullptr;
    uint32_t n = 0;
    const bool made = ToRecords(*set, &out, &n);
    if (made && std::is_same_v<Record, TableRegion4>)
        NumberLinks(reinterpret_cast<TableRegion4*>(out), n);
    free_set(set);
    if (!made) return 1;
    if (post_filter) {
        const OcrBox region{static_cast<uint16_t>(w.x0), static_cast<uint16_t>(w.y0), static_cast<uint16_t>(w.x1),
                            static_cast<uint16_t>(w.y1)};
        PostFilter(&out, &n, region);
    }
    ToPage(out, n, w.x0 & ~7, w.y0);
    *records = out;
    *count = n;
    return 0;
}

}  // namespace

int kkcall_extract_table(const uint8_t* region, int page_width, int rows, int width, int resolution, KkTableSet* set) {
    const int rc = kkcallsub_SEL_kkcall(region, page_width, rows, width, resolution, set, 0, nullptr, 1, 1);
    if (rc != 0) return rc;
    const auto fail = [set](int code) {
        kkcall_free_table_set(set);
        return code;
    };
    // A grid drawn in dots or dashes comes back from the library as one
    // table of several frames (its rules are pieces from crossing to
    // crossing, so the frame walk closes runs of cells), and one table per
    // frame would number each run as a table of its own. Such a table's
    // frames are joined back into one before the other cleaning steps.
    if (!kkcall_join_dotted_frames(set) || !kkcall_merge_nested_tables(set)) return fail(1);
    for (int32_t t = 0; t < set->table_count; ++t)
        if (!kkcall_remove_containing_cells(&set->tables[t]) || !kkcall_number_cells(&set->tables[t])) return fail(1);
    RecountSet(set);
    return set->total_cells == 0 ? fail(8) : 0;
}

int kkcall_table_region(const uint8_t* image, int row_bytes, int height, int resolution, uint32_t top_left,
                        uint32_t bottom_right, uint32_t* count, TableRegion** records, uint32_t post_filter,
                        int x_offset, int y_offset, void* cell_list, uint32_t options) {
    if (count) *count = 0;
    if (records) *records = nullptr;
    if (!count || !records) return 8;
    RegionWindow w;
    if (!CutRegion(image, row_bytes, height, top_left, bottom_right, &w)) return 8;
    const int option_a = static_cast<int>(options & 0xFFFF), option_b = static_cast<int>(options >> 16);
    KkTableSet set{};
    KkImagePatch patch{};
    const uint32_t started = plat::GetTickCount();
    const int rc = kkcallsub_SEL_kkcall(w.first, row_bytes * 8, w.rows, w.width, resolution, &set,
                                        option_b == 1 ? 1 : 0, &patch, option_a, option_b);
    trace_noop("kkcallsub_SEL_kkcall", plat::GetTickCount() - started, 0);
    if (rc != 0) return rc;
    // One record per frame gave a grid drawn in dots or dashes as several
    // records (its rules are pieces from crossing to crossing, so the frame
    // walk closes runs of cells), and the table and figure layout made a
    // table block of each. Its frames are joined into one record, as in
    // kkcall_extract_table; a table with a solid line keeps its records.
    //
    // A shaded header row came back as a table of its own besides the
    // table holding it, its cells those of the header row again: the layout
    // gave it a second table block, and the header's cells were handed back
    // twice. A table inside another whose every cell is a cell of the other
    // is left out (a sub-table in a cell keeps its own, smaller cells).
    if (option_b != 1 && (!kkcall_join_dotted_frames(&set) || !kkcall_drop_repeated_tables(&set))) {
        OCR_FREE(patch.pixels);
        kkcall_free_table_set(&set);
        return 1;
    }
    return RegionRecords(&set, &patch, w, count, records, post_filter, x_offset, y_offset,
                         static_cast<TableResultList*>(cell_list), &kkcall_free_table_set);
}

int kkcall_table_region4(const uint8_t* image, int row_bytes, int height, int resolution, uint32_t top_left,
                         uint32_t bottom_right, uint32_t* count, TableRegion4** records, uint32_t post_filter,
                         int x_offset, int y_offset, TableResultList* cell_list) {
    if (count) *count = 0;
    if (records) *records = nullptr;
    if (!count || !records) return 8;
    RegionWindow w;
    if (!CutRegion(image, row_bytes, height, top_left, bottom_right, &w)) return 8;
    KkTableSet set{};
    KkImagePatch patch{};
    const uint32_t started = plat::GetTickCount();
    const int rc = kkcallsub4_SEL_kkcall(w.first, row_bytes * 8, w.rows, w.width, resolution, &set, 1, &patch);
    trace_noop("kkcallsub_SEL_kkcall", plat::GetTickCount() - started, 0);
    if (rc != 0) return rc;
    if (const int r = RegionRecords(&set, &patch, w, count, records, post_filter, x_offset, y_offset, cell_list,
                                    &kkcall_free_table_set4))
        return r;
    const int tagged = cell_tagging(image, row_bytes * 8, height, *count, *records);
    if (tagged != 0) {
        free_table_regions4(*count, *records);
        *count = 0;
        *records = nullptr;
        return tagged;
    }
    if (!rowcolumn_number_regions(*count, *records)) {
        free_table_regions4(*count, *records);
        *count = 0;
        *records = nullptr;
        return 1;
    }
    return 0;
}

void free_table_regions4(uint32_t count, TableRegion4* records) {
    if (!records) return;
    for (uint32_t i = 0; i < count; ++i) FreeRecord(records[i]);
    OCR_FREE(records);
}

int compare_box_x0(const void* a, const void* b) {
    uint16_t xa, xb;
    std::memcpy(&xa, static_cast<const uint8_t*>(a) + 8, sizeof(xa));
    std::memcpy(&xb, static_cast<const uint8_t*>(b) + 8, sizeof(xb));
    return static_cast<int>(xa) - static_cast<int>(xb);
}

int compare_box_y0(const void* a, const void* b) {
    uint16_t ya, yb;
    std::memcpy(&ya, static_cast<const uint8_t*>(a) + 10, sizeof(ya));
    std::memcpy(&yb, static_cast<const uint8_t*>(b) + 10, sizeof(yb));
    return static_cast<int>(ya) - static_cast<int>(yb);
}

namespace {

// Whether a mark's box is the patch cut off at a rounded corner of the cell:
// within a few pixels of two adjacent sides of the cell's box, and no more
// than half the cell wide and tall (a strip of a merged cell's inner line
// runs between two opposite sides).
bool corner_patch(const OcrBox& b, const OcrBox& cell) {
    constexpr int kNear = 3;
    const int w = cell.x2 - cell.x1 + 1, h = cell.y2 - cell.y1 + 1;
    if (2 * (b.x2 - b.x1 + 1) > w || 2 * (b.y2 - b.y1 + 1) > h) return false;
    const bool left = std::abs(b.x1 - cell.x1) <= kNear, right = std::abs(b.x2 - cell.x2) <= kNear;
    const bool top = std::abs(b.y1 - cell.y1) <= kNear, bottom = std::abs(b.y2 - cell.y2) <= kNear;
    return (left || right) && (top || bottom);
}

}  // namespace

int kkcall_table_cells(const KkTableSet& set, TableCellRecord* out) {
    *out = TableCellRecord{};
    const auto n = static_cast<uint32_t>(std::max(set.total_cells, 0));
    if (n == 0) return 0;
    out->cells = static_cast<TableCellBoxes*>(OCR_CALLOC(n, sizeof(TableCellBoxes)));
    if (!out->cells) return 1;
    const auto fail = [out] {
        free_table_cells(out);
        return 1;
    };
    // The lines along a cell's sides: within the line's thickness and a few
    // pixels of the side, overlapping the side's span.
    const auto near = [](int pos, int side, float value) {
        const int tolerance = static_cast<int>(std::max(value, 0.0f)) + 8;
        return pos >= side - tolerance && pos <= side + tolerance;
    };
    for (int32_t t = 0; t < set.table_count; ++t) {
        const KkTable& k = set.tables[t];
        const auto* cells = static_cast<const KkCell*>(k.cells);
        for (int32_t c = 0; c < k.cell_count && out->cell_count < n; ++c) {
            const KkCell& cell = cells[c];
            TableCellBoxes& o = out->cells[out->cell_count++];
            o.row = static_cast<uint16_t>(cell.row);
            o.column = static_cast<uint16_t>(cell.column);
            // A cell without marks' boxes is read as a whole. Left out of
            // the marks: the patch the library cuts off at a rounded corner
            // of the cell (a box at two adjacent sides of the cell, at most
            // half its width and height). It holds the corner's arc, not the
            // cell's text, and a corner cell read by its patch alone lost
            // its word; without another box the cell is read as a whole,
            // the patches left out (their arc read as a mark otherwise).
            const int count = cell.boxes ? std::max<int>(cell.box_count, 0) : 0;
            int kept = 0;
            for (int b = 0; b < count; ++b) kept += !corner_patch(cell.boxes[b], cell.box);
            const auto n_text = static_cast<uint32_t>(kept > 0 ? kept : 1);
            o.text_boxes = static_cast<OcrBox*>(OCR_MALLOC(sizeof(OcrBox) * n_text));
            if (!o.text_boxes) return fail();
            if (kept < count) {
                o.left_out = static_cast<OcrBox*>(OCR_MALLOC(sizeof(OcrBox) * static_cast<size_t>(count - kept)));
                if (!o.left_out) return fail();
            }
            int w = 0;
            for (int b = 0; b < count; ++b) {
                if (!corner_patch(cell.boxes[b], cell.box)) o.text_boxes[w++] = cell.boxes[b];
                else o.left_out[o.left_out_count++] = cell.boxes[b];
            }
            if (kept == 0) o.text_boxes[0] = cell.box;
            o.text_count = n_text;
            for (const bool horizontal : {true, false}) {
                const KkLine* lines = horizontal ? k.hlines : k.vlines;
                const int32_t count = horizontal ? k.hline_count : k.vline_count;
                OcrBox** dst = horizontal ? &o.lines1 : &o.lines2;
                uint32_t* dst_count = horizontal ? &o.lines1_count : &o.lines2_count;
                const auto box_of = [](const KkLine& line) {
                    return OcrBox{static_cast<uint16_t>(line.start & 0xFFFF), static_cast<uint16_t>(line.start >> 16),
                                  static_cast<uint16_t>(line.end & 0xFFFF), static_cast<uint16_t>(line.end >> 16)};
                };
                const auto spans = [&](const OcrBox& b) {
                    return horizontal ? b.x2 >= cell.box.x1 && b.x1 <= cell.box.x2 : b.y2 >= cell.box.y1 && b.y1 <= cell.box.y2;
                };
                const auto add = [&](const OcrBox& b) {
                    auto* grown = static_cast<OcrBox*>(OCR_REALLOC(*dst, sizeof(OcrBox) * (*dst_count + 1)));
                    if (!grown) return false;
                    *dst = grown;
                    (*dst)[(*dst_count)++] = b;
                    return true;
                };
                // A steep line (a diagonal rule across the cell) runs along
                // no side: listed when it starts by one, it does not stand
                // for that side's rule.
                const auto steep = [horizontal](const OcrBox& b) {
                    const int along = std::abs(horizontal ? b.x2 - b.x1 : b.y2 - b.y1);
                    const int across = std::abs(horizontal ? b.y2 - b.y1 : b.x2 - b.x1);
                    return 10 * across > along;
                };
                const int low = horizontal ? cell.box.y1 : cell.box.x1, high = horizontal ? cell.box.y2 : cell.box.x2;
                bool at_low = false, at_high = false;
                for (int32_t l = 0; lines && l < count; ++l) {
                    const KkLine& line = lines[l];
                    const OcrBox b = box_of(line);
                    const int pos = horizontal ? b.y1 : b.x1;
                    const bool by_low = near(pos, low, line.value), by_high = near(pos, high, line.value);
                    if (!spans(b) || !(by_low || by_high)) continue;
                    if (!steep(b)) at_low = at_low || by_low, at_high = at_high || by_high;
                    if (!add(b)) return fail();
                }
                // A side no line runs along: the lines are laid level (or
                // upright) on their rule's middle, so on a skewed page a
                // cell toward a rule's end lies off its line by the skew
                // over that distance, more than the thickness allows. The
                // nearest line across the side's span stands for its rule
                // there when it lies on the side's half of the cell and
                // within the offset of a rule skewed by 2 degrees at the
                // line's end (without it the cell lost that rule).
                //
                // A side still without a line: the library's cell box can
                // end at the cell's text, short of its rule (a merged
                // grid's cell beside a taller one: its box ended 23 pixels
                // above the short rule under it). The nearest line beyond
                // the side across its span stands for the rule when no
                // other cell of the table has its middle between them (an
                // open row of a frameless table keeps its side without a
                // rule; the next cell's box may begin on the rule itself).
                const double middle = (low + high) / 2.0;
                for (const bool low_side : {true, false}) {
                    if (low_side ? at_low : at_high) continue;
                    const int side = low_side ? low : high;
                    int best = -1, best_distance = 0;
                    for (int32_t l = 0; lines && l < count; ++l) {
                        const KkLine& line = lines[l];
                        const OcrBox b = box_of(line);
                        const int pos = horizontal ? b.y1 : b.x1;
                        const int length = horizontal ? b.x2 - b.x1 : b.y2 - b.y1;
                        const int distance = std::abs(pos - side);
                        const double reach = std::max(line.value, 0.0f) + 8 + std::abs(length) * 0.0175;
                        if (!spans(b) || steep(b) || distance > reach || (low_side ? pos >= middle : pos <= middle))
                            continue;
                        if (best < 0 || distance < best_distance) best = l, best_distance = distance;
                    }
                    if (best < 0)
                        for (int32_t l = 0; lines && l < count; ++l) {
                            const OcrBox b = box_of(lines[l]);
                            const int pos = horizontal ? b.y1 : b.x1;
                            if (!spans(b) || steep(b) || (low_side ? pos >= side : pos <= side)) continue;
                            const int distance = std::abs(pos - side);
                            if (best >= 0 && distance >= best_distance) continue;
                            const int from = std::min(pos, side), to = std::max(pos, side);
                            bool between = false;
                            for (int32_t o = 0; o < k.cell_count && !between; ++o) {
                                const OcrBox& ob = cells[o].box;
                                const int o_low = horizontal ? ob.y1 : ob.x1, o_high = horizontal ? ob.y2 : ob.x2;
                                const bool across = horizontal ? ob.x2 > cell.box.x1 && ob.x1 < cell.box.x2
                                                               : ob.y2 > cell.box.y1 && ob.y1 < cell.box.y2;
                                between = o != c && across && o_low + o_high > 2 * from && o_low + o_high < 2 * to;
                            }
                            if (!between) best = l, best_distance = distance;
                        }
                    if (best >= 0 && !add(box_of(lines[best]))) return fail();
                }
            }
            out->totals[0] += o.text_count;
            out->totals[1] += o.lines1_count;
            out->totals[2] += o.lines2_count;
        }
    }
    return 0;
}

void free_table_cells(TableCellRecord* cells) {
    if (!cells) return;
    for (uint32_t i = 0; cells->cells && i < cells->cell_count; ++i) {
        OCR_FREE(cells->cells[i].text_boxes);
        OCR_FREE(cells->cells[i].lines1);
        OCR_FREE(cells->cells[i].lines2);
        OCR_FREE(cells->cells[i].left_out);
    }
    OCR_FREE(cells->cells);
    *cells = TableCellRecord{};
}
