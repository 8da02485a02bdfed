/*
 * Finds the tables and figures of a page window and packs them into one Segment4Result; a separate
 * function sums recognition distances over a result set. The classifier calls back for each
 * candidate box, and the tables found there wait in a shared context until classification ends.
 * Their sizes are then totalled, the arrays are allocated once at full size, and the tables are
 * copied in ahead of the other blocks. Each table's cells, lines and frames end with a marker
 * entry, so the counting pass and the copying pass must agree exactly.
 */
#include "ocr/kkcall/TableFigure4.h"

#include "ocr/Ryouiki/TableFigure.h"
#include "ocr/base/TableResult.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/Label.h"
#include "ocr/kkcall/Segment4Result.h"
#include "ocr/kkcall/TableExtraction.h"
#include "ocr/kkcall/TableRegion4.h"

#include <cstring>

namespace tablefigure4_detail {

// The fourth generation's tables of each candidate.
struct Candidates {
    const uint8_t* window;
    int row_bytes, rows, resolution, origin_x, origin_y;
    TableResultList* patches;
    TableRegion4** records = nullptr;
    uint32_t* counts = nullptr;
    int count = 0;
    // Runs at every return of tablefigure4_run, so nothing in the result may still point into
    // these records. count stays 0 until both arrays exist, which keeps the loop from reading a
    // null counts array.
    ~Candidates() {
        for (int i = 0; records && i < count; ++i) free_table_regions4(counts[i], records[i]);
        OCR_FREE(records);
        OCR_FREE(counts);
    }
};

// Called back by tablefigure_classify. The first call allocates both arrays for all candidates;
// they start zeroed, so a candidate that is never asked about counts as having no tables.
int CandidateTables(void* context, int index, int count, uint32_t top_left, uint32_t bottom_right, uint32_t* found) {
    auto& c = *static_cast<Candidates*>(context);
    if (!c.records) {
        c.records = static_cast<TableRegion4**>(OCR_CALLOC(count, sizeof(TableRegion4*)));
        c.counts = static_cast<uint32_t*>(OCR_CALLOC(count, sizeof(uint32_t)));
        if (!c.records || !c.counts) return 1;
        c.count = count;
    }
    // post_filter is 0, so records without cells are kept; such a table still gets a block and its
    // three end markers.
    const int rc = kkcall_table_region4(c.window, c.row_bytes, c.rows, c.resolution, top_left, bottom_right,
                                        &c.counts[index], &c.records[index], 0, c.origin_x, c.origin_y, c.patches);
    *found = c.counts[index];
    return rc;
}

// Wraps modulo 65536, so negative offsets work: 100 moved by -30 gives 70, but 10 moved by -30
// gives 65516.
uint16_t U16(int v) { return static_cast<uint16_t>(v); }

void Move(OcrBox* b, int dx, int dy) {
    b->x1 = U16(b->x1 + dx), b->x2 = U16(b->x2 + dx);
    b->y1 = U16(b->y1 + dy), b->y2 = U16(b->y2 + dy);
}
bool Zero(const OcrBox& b) { return !b.x1 && !b.y1 && !b.x2 && !b.y2; }
// x is the low half and y the high half. Each is cut to 16 bits separately, so a carry from x
// cannot reach y: 0x00140064 moved by (8, 4) becomes 0x0018006C.
uint32_t MovePoint(uint32_t p, int dx, int dy) {
    return static_cast<uint32_t>(U16(static_cast<int>(p & 0xFFFF) + dx)) |
           static_cast<uint32_t>(U16(static_cast<int>(p >> 16) + dy)) << 16;
}

// Copies one table's cells, lines and frames behind the result's and ends
// each with its marker; the candidate's numbers start after line_base lines
// and cell_base cells of the result. False without memory.
bool CopyTable(const TableRegion4& t, int dx, int dy, int line_base, int cell_base, Segment4Result* r) {
    for (uint32_t i = 0; i < t.cell_count; ++i) {
        LinkedCell c = t.cells[i];
        Move(&c.box, dx, dy);
        // An all-zero blank box means none; moving it would turn it into a real-looking box.
        if (!Zero(c.blank)) Move(&c.blank, dx, dy);
        // The struct copy still shares the record's box list, which is freed with the candidates,
        // so the result's cell gets its own list or null.
        c.boxes = nullptr;
        if (t.cells[i].boxes && c.box_count > 0) {
            c.boxes = static_cast<OcrBox*>(OCR_MALLOC(sizeof(OcrBox) * static_cast<size_t>(c.box_count)));
            if (!c.boxes) return false;
            for (int k = 0; k < c.box_count; ++k) {
                c.boxes[k] = t.cells[i].boxes[k];
                Move(&c.boxes[k], dx, dy);
            }
        }
        // Zero means no link or head and must stay zero. If an earlier candidate left one table of
        // 4 cells and 6 lines, the bases are 5 and 7 with the markers, so link 3 becomes 10 and
        // head 2 becomes 7.
        for (uintptr_t& link : c.links)
            if (link) link += static_cast<uintptr_t>(line_base);
        for (int32_t& h : c.row_heads)
            if (h) h += cell_base;
        for (int32_t& h : c.column_heads)
            if (h) h += cell_base;
        r->cells[r->cell_count++] = c;
    }
    // Row and column -1 mark the end of this table's cells; the slot is the extra one counted per
    // table.
    LinkedCell& end = r->cells[r->cell_count++];
    end = LinkedCell{};
    end.row = end.column = -1;
    for (uint32_t i = 0; i < t.line_count; ++i) {
        KkLine l = t.lines[i];
        l.start = MovePoint(l.start, dx, dy);
        l.end = MovePoint(l.end, dx, dy);
        r->lines[r->line_count++] = l;
    }
    r->lines[r->line_count] = KkLine{};
    r->lines[r->line_count++].kind = 12;
    for (uint32_t i = 0; i < t.frame_count; ++i) {
        KkFrame f = t.frames[i];
        Move(&f.box, dx, dy);
        for (OcrBox& side : f.sides) Move(&side, dx, dy);
        r->frames[r->frame_count++] = f;
    }
    r->frames[r->frame_count] = KkFrame{};
    r->frames[r->frame_count++].kind = -1;
    return true;
}

}  // namespace tablefigure4_detail

int tablefigure4_run(const uint8_t* window, int page_width, int rows, const LabelRect* components, int count,
                     uint32_t image_word, int origin_x, int origin_y, Segment4Result* result, TableResultList* tables,
                     OcrCancelFn cancel, int value, int* cancelled) {
    namespace d = tablefigure4_detail;
    // Outputs are cleared before any return. The old result is overwritten without being freed, so
    // it must not own arrays on entry.
    if (cancelled) *cancelled = 0;
    *result = Segment4Result{};
    if (!window || page_width <= 0 || rows <= 0) return 8;
    const int resolution = static_cast<int16_t>(image_word & 0xFFFF);
    // The window has one bit per pixel: 1600 pixels give 200 bytes a row.
    d::Candidates c{window, page_width / 8, rows, resolution, origin_x, origin_y, tables};
    TableFigureBlock* others = nullptr;
    int other_count = 0, stopped = 0;
    const int rc = tablefigure_classify(window, page_width, rows, components, count, resolution, cancel, value,
                                        &stopped, d::CandidateTables, &c, &others, &other_count);
    // Frees the classifier's block list on every path below, including the error and cancel
    // returns.
    struct Others {
        TableFigureBlock* p;
        ~Others() { OCR_FREE(p); }
    } own{others};
    if (rc) return rc;
    // A cancelled run returns 0 with an empty result, so callers must look at *cancelled to tell
    // it from success.
    if (stopped) {
        if (cancelled) *cancelled = 1;
        return 0;
    }
    // Counts: one end marker per table in each of the three arrays.
    int T = 0, cells = 0, lines = 0, frames = 0;
    for (int i = 0; i < c.count; ++i)
        for (uint32_t k = 0; k < c.counts[i]; ++k) {
            const TableRegion4& t = c.records[i][k];
            ++T;
            cells += static_cast<int>(t.cell_count) + 1;
            lines += static_cast<int>(t.line_count) + 1;
            frames += static_cast<int>(t.frame_count) + 1;
        }
    const int blocks = T + other_count;
    if (blocks == 0) return 8;
    // The counts of the record are 16-bit.
    if (blocks > 0x7FFF || cells > 0x7FFF || lines > 0x7FFF || frames > 0x7FFF) return 1;
    // Gives null for a zero count, so the check below treats null as a failure only where entries
    // were needed. A page with figures alone has no cells, lines or frames.
    const auto alloc = [](int n, size_t size) { return n > 0 ? OCR_CALLOC(static_cast<size_t>(n), size) : nullptr; };
    result->blocks = static_cast<Segment4Block*>(alloc(blocks, sizeof(Segment4Block)));
    result->cells = static_cast<LinkedCell*>(alloc(cells, sizeof(LinkedCell)));
    result->lines = static_cast<KkLine*>(alloc(lines, sizeof(KkLine)));
    result->frames = static_cast<KkFrame*>(alloc(frames, sizeof(KkFrame)));
    if (!result->blocks || (cells && !result->cells) || (lines && !result->lines) || (frames && !result->frames)) {
        segment4_free_result_arrays(result);
        return 1;
    }
    int next = 0;
    // Tables first, candidate by candidate.
    for (int i = 0; i < c.count; ++i) {
        // Taken once per candidate, before its first table, so all tables of a candidate share the
        // same bases.
        const int line_base = result->line_count, cell_base = result->cell_count;
        for (uint32_t k = 0; k < c.counts[i]; ++k) {
            const TableRegion4& t = c.records[i][k];
            Segment4Block& b = result->blocks[next++];
            b = Segment4Block{};
            b.word = 1;
            OcrBox box = t.box;
            d::Move(&box, origin_x, origin_y);
            b.x1 = box.x1, b.y1 = box.y1, b.x2 = box.x2, b.y2 = box.y2;
            b.dir = 3;
            // These point at the next free slots, so they must be set before CopyTable advances
            // the counts. The block stores no lengths here; readers stop at the end markers.
            b.cell = result->cells + result->cell_count;
            b.line = result->lines + result->line_count;
            b.frame = result->frames + result->frame_count;
            result->block_count = static_cast<int16_t>(next);
            if (!d::CopyTable(t, origin_x, origin_y, line_base, cell_base, result)) {
                segment4_free_result_arrays(result);
                return 1;
            }
        }
    }
    // Then the figure and ruled-line blocks.
    for (int i = 0; i < other_count; ++i) {
        const TableFigureBlock& o = others[i];
        Segment4Block& b = result->blocks[next++];
        b = Segment4Block{};
        b.word = o.kind;
        b.x1 = d::U16(o.x1 + origin_x), b.y1 = d::U16(o.y1 + origin_y);
        b.x2 = d::U16(o.x2 + origin_x), b.y2 = d::U16(o.y2 + origin_y);
        b.dir = 3;
    }
    result->block_count = static_cast<int16_t>(next);
    return 0;
}

// Adds up the distance of each character's first candidate, leaving out empty, space, end and
// reject codes. Distances 120 and 80 with a space between them give 200; a null character list
// gives 0.
int64_t doc_direction_score(const OcrResultSet& set) {
    int64_t score = 0;
    for (uint32_t i = 0; set.chars && i < set.char_count; ++i) {
        const OcrCandidate& c = set.chars[i].candidates[0];
        if (c.code == 0 || c.code == kOcrCodeSpaceHalf || c.code == kOcrCodeSpaceFull || c.code == kOcrCodeLineEnd ||
            c.code == kOcrCodeEnd || c.code == kOcrCodeRejectAll)
            continue;
        score += c.distance;
    }
    return score;
}
