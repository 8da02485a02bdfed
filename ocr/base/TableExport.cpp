#include "ocr/base/TableExport.h"

#include "ocr/base/ArgumentChecks.h"
#include "ocr/base/DictionarySet.h"
#include "ocr/base/CharCategories.h"
#include "ocr/base/GlobalData.h"
#include "ocr/base/OptionalEngines.h"
#include "ocr/base/ResultFree.h"
#include "ocr/base/ResultHandover.h"
#include "ocr/base/RuleRuns.h"
#include "ocr/base/TextRecognize.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/kkcall/TableExtraction.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <tuple>
#include <vector>

namespace {

constexpr uint32_t kNoFirstPart = 0x20000000;
constexpr uint32_t kNoSecondPart = 0x10000000;

struct TableWorkRelease {
    void operator()(RecognitionWork* w) const { global_data_free_work(w); }
};

struct CopyRelease {
    void operator()(uint8_t* copy) const { OCR_FREE(copy); }
};

uint32_t Fold(uint32_t code, uint32_t category) { return merge_error_code(&code, category); }

uint32_t ListCount(const uint16_t* list) {
    uint32_t n = 0;
    while (list && list[n] != 0 && n < 0xFFFF) ++n;
    return n;
}

// A growing array of engine-allocated records; what it holds at the end is
// handed over with Take, anything else is released with it.
template <typename T>
struct Records {
    T* data = nullptr;
    uint32_t count = 0;
    uint32_t capacity = 0;
    Records() = default;
    Records(const Records&) = delete;
    Records& operator=(const Records&) = delete;
    ~Records() { OCR_FREE(data); }
    bool Append(const T* items, uint32_t n) {
        if (count + n > capacity) {
            const uint32_t want = std::max({count + n, capacity * 2, 16u});
            auto* grown = static_cast<T*>(OCR_MALLOC(sizeof(T) * want));
            if (!grown) return false;
            if (count) std::memcpy(grown, data, sizeof(T) * count);
            OCR_FREE(data);
            data = grown;
            capacity = want;
        }
        if (n) std::memcpy(data + count, items, sizeof(T) * n);
        count += n;
        return true;
    }
    bool Push(const T& item) { return Append(&item, 1); }
    T* Take() {
        T* d = data;
        data = nullptr;
        count = capacity = 0;
        return d;
    }
};

OcrTextMark Mark(const OcrBox& box, uint16_t kind) {
    OcrTextMark m{};
    m.box = box;
    m.kind = kind;
    return m;
}

void ReleasePending(GlobalData* g) {
    if (g->pending_kind != kOcrPendingNone) free_result_buffers(&g->pending_results, &g->pending_counts);
    g->pending_results = {};
    g->pending_counts = {};
    g->pending_kind = kOcrPendingNone;
}

// Where a line's marks of its own text lie in the per-line mark list.
struct LineMarks {
    uint32_t first = 0;
    uint32_t count = 0;
    bool recognised = false;
};

// The page's noise specks in a cell's region read: a component of one or two
// pixels within a 2 by 2 box, no ink in the ring of a pixel round it. The
// text export reads a speck alone as nothing, but groups three or four in a
// row into one mark read with the cell's word; no letter of a cell's text
// is so small at the resolutions read. Each speck's box is added to `out`.
void AddSpecks(const uint8_t* bits, int row_bytes, int rows, const OcrBox& read, std::vector<OcrBox>* out) {
    const int width = row_bytes * 8;
    const auto ink = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < width && y < rows &&
               (bits[static_cast<size_t>(y) * row_bytes + (x >> 3)] & (0x80 >> (x & 7)));
    };
    const int x1 = read.x1, x2 = std::min<int>(read.x2, width - 1), y2 = std::min<int>(read.y2, rows - 1);
    for (int y = read.y1; y <= y2; ++y) {
        const uint8_t* row = bits + static_cast<size_t>(y) * row_bytes;
        for (int x = x1; x <= x2; ++x) {
            if (!row[x >> 3]) {
                x |= 7;
                continue;
            }
            if (!(row[x >> 3] & (0x80 >> (x & 7)))) continue;
            // The first pixel of its component in scan order: nothing above or before it.
            if (ink(x - 1, y) || ink(x - 1, y - 1) || ink(x, y - 1) || ink(x + 1, y - 1)) continue;
            int bx2 = x, by2 = y, n = 1, bx1 = x;
            if (ink(x + 1, y)) bx2 = x + 1, ++n;
            if (ink(x, y + 1)) by2 = y + 1, ++n;
            if (ink(x + 1, y + 1)) bx2 = x + 1, by2 = y + 1, ++n;
            if (ink(x - 1, y + 1)) bx1 = x - 1, by2 = y + 1, ++n;
            if (n > 2 || bx2 - bx1 > 1) continue;
            bool alone = true;
            for (int ry = y - 1; alone && ry <= by2 + 1; ++ry)
                for (int rx = bx1 - 1; alone && rx <= bx2 + 1; ++rx)
                    if ((rx < bx1 || rx > bx2 || ry < y || ry > by2) && ink(rx, ry)) alone = false;
            if (alone && out->size() < 0x7000)
                out->push_back(OcrBox{static_cast<uint16_t>(bx1), static_cast<uint16_t>(y), static_cast<uint16_t>(bx2),
                                      static_cast<uint16_t>(by2)});
        }
    }
}

// The piece of ink at (sx, sy) inside `region` (8-connected; ink outside
// the region or in one of the `gone` boxes, left out of the reading, is not
// followed): true, its box in `box`, when it lies within `most` pixels both
// ways.
bool SmallPiece(const uint8_t* bits, int row_bytes, const OcrBox& region, const std::vector<OcrBox>& gone, int sx,
                int sy, int most, OcrBox* box) {
    const auto ink = [&](int x, int y) {
        if (!(x >= region.x1 && y >= region.y1 && x <= region.x2 && y <= region.y2 &&
              (bits[static_cast<size_t>(y) * row_bytes + (x >> 3)] & (0x80 >> (x & 7)))))
            return false;
        for (const OcrBox& o : gone)
            if (x >= o.x1 && x <= o.x2 && y >= o.y1 && y <= o.y2) return false;
        return true;
    };
    constexpr int kMost = 64;
    int xs[kMost], ys[kMost], n = 0;
    const auto seen = [&](int x, int y) {
        for (int i = 0; i < n; ++i)
            if (xs[i] == x && ys[i] == y) return true;
        return false;
    };
    xs[n] = sx, ys[n] = sy, ++n;
    int x1 = sx, y1 = sy, x2 = sx, y2 = sy;
    for (int i = 0; i < n; ++i)
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int x = xs[i] + dx, y = ys[i] + dy;
                if (!ink(x, y) || seen(x, y)) continue;
                if (n == kMost) return false;
                xs[n] = x, ys[n] = y, ++n;
                x1 = std::min(x1, x), y1 = std::min(y1, y), x2 = std::max(x2, x), y2 = std::max(y2, y);
                if (x2 - x1 >= most || y2 - y1 >= most) return false;
            }
    *box = OcrBox{static_cast<uint16_t>(x1), static_cast<uint16_t>(y1), static_cast<uint16_t>(x2), static_cast<uint16_t>(y2)};
    return true;
}

// Whether every ruled line of a table set is dotted or dashed (engine kinds
// 1 and 7), with four lines at least.
bool DottedOrDashedSet(const KkTableSet& set) {
    int lines = 0;
    for (int32_t t = 0; t < set.table_count; ++t) {
        const KkTable& k = set.tables[t];
        for (int32_t l = 0; l < k.hline_count; ++l)
            if (k.hlines[l].kind != 1 && k.hlines[l].kind != 7) return false;
        for (int32_t l = 0; l < k.vline_count; ++l)
            if (k.vlines[l].kind != 1 && k.vlines[l].kind != 7) return false;
        lines += k.hline_count + k.vline_count;
    }
    return lines >= 4;
}

// Whether each cell of `first` (its window's origin on the page at first_x,
// first_y) has a cell of `other` (origin other_x, other_y) that holds its
// middle and whose middle it holds: the same cell read again (a cell's box
// may end at its text, not at its rules, and lie several pixels off between
// readings).
bool KeepsEveryCell(const KkTableSet& first, int first_x, int first_y, const KkTableSet& other, int other_x,
                    int other_y) {
    const auto holds = [](const OcrBox& box, int dx, int dy, const OcrBox& of, int of_dx, int of_dy) {
        const int mx = (of.x1 + of.x2) / 2 + of_dx, my = (of.y1 + of.y2) / 2 + of_dy;
        return mx >= box.x1 + dx && mx <= box.x2 + dx && my >= box.y1 + dy && my <= box.y2 + dy;
    };
    for (int32_t t = 0; t < first.table_count; ++t)
        for (int32_t c = 0; c < first.tables[t].cell_count; ++c) {
            const OcrBox& a = static_cast<const KkCell*>(first.tables[t].cells)[c].box;
            bool kept = false;
            for (int32_t u = 0; u < other.table_count && !kept; ++u)
                for (int32_t d = 0; d < other.tables[u].cell_count && !kept; ++d) {
                    const OcrBox& b = static_cast<const KkCell*>(other.tables[u].cells)[d].box;
                    kept = holds(b, other_x, other_y, a, first_x, first_y) && holds(a, first_x, first_y, b, other_x, other_y);
                }
            if (!kept) return false;
        }
    return true;
}

}  // namespace

uint32_t table_recognize_cells(const OcrBitImage& page, int origin_x, int origin_y, const TableCellRecord& cells,
                               uint32_t mode, uint32_t category, const uint16_t* list, OcrProgressFn callback,
                               OcrTextCounts* counts, GlobalData* g) {
    ReleasePending(g);
    if (counts) *counts = {};
    const uint32_t list_count = ListCount(list);

    // The cells as lines (page coordinates) and their ruled-line marks.
    Records<OcrLineResult> lines;
    Records<OcrTextMark> cell_marks;
    Records<uint32_t> cell_of_line;     // per line: its cell
    Records<uint32_t> cell_mark_first;  // per cell: its first mark (the break closes it)
    for (uint32_t c = 0; cells.cells && c < cells.cell_count; ++c) {
        const TableCellBoxes& cell = cells.cells[c];
        for (uint32_t t = 0; cell.text_boxes && t < cell.text_count; ++t) {
            OcrLineResult line{};
            line.box = cell.text_boxes[t];
            rect_offset(&line.box, origin_x, origin_y);
            line.cell_word_a = cell.row;
            line.cell_word_b = cell.column;
            line.kind = 3;
            line.char_link = -1;
            line.mark_link = -1;
            if (!lines.Push(line) || !cell_of_line.Push(c)) return kOcrStatusNoMemory;
        }
        OcrLineResult end = line_end_record();
        end.char_link = -1;
        end.mark_link = -1;
        if (!lines.Push(end) || !cell_of_line.Push(c)) return kOcrStatusNoMemory;
        if (!cell_mark_first.Push(cell_marks.count)) return kOcrStatusNoMemory;
        for (const auto& [boxes, n] : {std::pair{cell.lines1, cell.lines1_count}, std::pair{cell.lines2, cell.lines2_count}})
            for (uint32_t k = 0; boxes && k < n; ++k) {
                OcrBox box = boxes[k];
                rect_offset(&box, origin_x, origin_y);
                if (!cell_marks.Push(Mark(box, kOcrMarkRuledLine))) return kOcrStatusNoMemory;
            }
        if (!cell_marks.Push(Mark({}, kOcrMarkBreak))) return kOcrStatusNoMemory;
    }

    // Each text line read on the page with the text export.
    Records<OcrCharResult> chars;
    Records<OcrTextMark> own_marks;
    Records<LineMarks> line_marks;
    for (uint32_t l = 0; l < lines.count; ++l)
        if (!line_marks.Push(LineMarks{})) return kOcrStatusNoMemory;
    const uint32_t nested_mode = mode & ~0xF0u;
    uint32_t direction = 0;
    const int rb = static_cast<int>(page.resolution_rowbytes >> 16), page_rows = static_cast<int16_t>(page.rows & 0xFFFF);
    const int resolution = static_cast<int16_t>(page.resolution_rowbytes & 0xFFFF);
    // The tables' ruled lines, each once (page coordinates): the rows' and the columns'.
    std::vector<OcrBox> table_lines[2];
    for (uint32_t c = 0; cells.cells && c < cells.cell_count; ++c)
        for (int o = 0; o < 2; ++o) {
            const TableCellBoxes& cell = cells.cells[c];
            const OcrBox* boxes = o == 0 ? cell.lines1 : cell.lines2;
            const uint32_t n = o == 0 ? cell.lines1_count : cell.lines2_count;
            for (uint32_t k = 0; boxes && k < n; ++k) table_lines[o].push_back(boxes[k]);
        }
    const auto before = [](const OcrBox& a, const OcrBox& b) {
        return std::tie(a.x1, a.y1, a.x2, a.y2) < std::tie(b.x1, b.y1, b.x2, b.y2);
    };
    const auto same = [](const OcrBox& a, const OcrBox& b) {
        return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
    };
    for (std::vector<OcrBox>& v : table_lines) {
        std::sort(v.begin(), v.end(), before);
        v.erase(std::unique(v.begin(), v.end(), same), v.end());
        for (OcrBox& b : v) rect_offset(&b, origin_x, origin_y);
    }
    for (uint32_t l = 0; l < lines.count; ++l) {
        OcrLineResult& line = lines.data[l];
        if (!(line.box.x1 < line.box.x2 && line.box.y1 < line.box.y2)) continue;
        if (callback && callback(0, nullptr) == 0) return 0;
        if (is_terminator_line(line)) continue;
        OcrBitImage region = page;
        // A cell's rounded-corner patches are left out of its reading: the
        // patch holds the corner's arc, read as a mark before the word.
        std::vector<OcrBox> left_out;
        const TableCellBoxes& owner = cells.cells[cell_of_line.data[l]];
        for (uint32_t k = 0; owner.left_out && k < owner.left_out_count; ++k) {
            OcrBox box = owner.left_out[k];
            rect_offset(&box, origin_x, origin_y);
            left_out.push_back(box);
        }
        // A text standing on one of the cell's solid rules: the box, which
        // ends at the rule's inner edge, reaches to its outer edge, so the
        // letters' feet on the rule are read, and the rule's own runs are
        // left out (the letters cut at the edge were misread, E as F, O as
        // an arch).
        OcrBox read = line.box;
        std::vector<OcrBox> rule_runs;
        for (int side = 0; side < 4; ++side) {
            const bool rows = side < 2;
            const OcrBox* boxes = rows ? owner.lines1 : owner.lines2;
            const uint32_t n = rows ? owner.lines1_count : owner.lines2_count;
            bool taken = false;
            const auto take = [&](OcrBox b) {
                int grow = 0;
                if (!rule_runs_at_edge(page.pixels, rb * 8, page_rows, rb, line.box, side, b.x1, b.y1, b.x2, b.y2, 0.0f,
                                       resolution, &rule_runs, &grow))
                    return;
                taken = true;
                const uint16_t g = static_cast<uint16_t>(std::max(grow, 0));
                if (side == 0) read.y1 = std::min(read.y1, g);
                if (side == 1) read.y2 = std::max(read.y2, g);
                if (side == 2) read.x1 = std::min(read.x1, g);
                if (side == 3) read.x2 = std::max(read.x2, g);
            };
            for (uint32_t k = 0; boxes && k < n; ++k) {
                OcrBox b = boxes[k];
                rect_offset(&b, origin_x, origin_y);
                take(b);
            }
            // A rule the cell's own lines miss: the cell's box on a skewed
            // page ends short of a line recorded straight through the rule,
            // so the line is not listed with the cell; the table's other
            // lines are tried.
            if (taken) continue;
            for (const OcrBox& b : table_lines[rows ? 0 : 1]) {
                bool own = false;
                for (uint32_t k = 0; boxes && k < n && !own; ++k) {
                    OcrBox o = boxes[k];
                    rect_offset(&o, origin_x, origin_y);
                    own = same(o, b);
                }
                if (!own) take(b);
            }
        }
        // A diagonal rule across the cell is part of its drawing, not of its
        // text: its own runs are left out of the reading, the runs where a
        // letter's stroke crosses it kept whole (read as waves and dashes
        // round the word otherwise). Where it ends on the cell's rules, in
        // the reach between the box and a rule's outer edge, its course is
        // left out whole: there it runs into the rule, and the rule read
        // along the box took it for a letter's stroke joined.
        for (int o = 0; o < 2; ++o)
            for (uint32_t k = 0; k < (o ? owner.lines2_count : owner.lines1_count); ++k) {
                OcrBox b = (o ? owner.lines2 : owner.lines1)[k];
                rect_offset(&b, origin_x, origin_y);
                SlopingLine slope;
                if (!sloping_line(b.x1, b.y1, b.x2, b.y2, &slope)) continue;
                const bool along_x = slope.along_x;
                const int a1 = slope.a1, a2 = slope.a2;
                const auto course = [&](int a) { return slope.course(a); };
                const int from = std::max<int>(std::min(a1, a2), along_x ? read.x1 : read.y1);
                const int to = std::min<int>(std::max(a1, a2), along_x ? read.x2 : read.y2);
                if (from >= to) continue;
                // Its course through the box's middle lies inside the box.
                const int at = course((from + to) / 2);
                if (at < (along_x ? line.box.y1 : line.box.x1) || at > (along_x ? line.box.y2 : line.box.x2)) continue;
                const RuleRunsFound found = find_rule_runs(page.pixels, rb * 8, page_rows, rb, b.x1, b.y1, b.x2, b.y2,
                                                           0.0f, resolution, from, to);
                for (const RuleRun& r : found.runs)
                    rule_runs.push_back(OcrBox{static_cast<uint16_t>(r.x1), static_cast<uint16_t>(r.y1),
                                               static_cast<uint16_t>(r.x2), static_cast<uint16_t>(r.y2)});
                // The reaches: the parts of the region read outside the box.
                const OcrBox reaches[4] = {
                    {read.x1, read.y1, read.x2, static_cast<uint16_t>(line.box.y1 - 1)},
                    {read.x1, static_cast<uint16_t>(line.box.y2 + 1), read.x2, read.y2},
                    {read.x1, read.y1, static_cast<uint16_t>(line.box.x1 - 1), read.y2},
                    {static_cast<uint16_t>(line.box.x2 + 1), read.y1, read.x2, read.y2}};
                const int wide = resolution / 50;
                for (int side = 0; side < 4; ++side) {
                    const OcrBox& reach = reaches[side];
                    if ((side == 0 && read.y1 >= line.box.y1) || (side == 1 && read.y2 <= line.box.y2) ||
                        (side == 2 && read.x1 >= line.box.x1) || (side == 3 && read.x2 <= line.box.x2))
                        continue;
                    // The course's span over the reach's positions along it, widened.
                    int lo_a = 0x7FFF, hi_a = -1, lo_c = 0x7FFF, hi_c = -1;
                    const int r_a1 = along_x ? reach.x1 : reach.y1, r_a2 = along_x ? reach.x2 : reach.y2;
                    const int r_c1 = along_x ? reach.y1 : reach.x1, r_c2 = along_x ? reach.y2 : reach.x2;
                    for (int a = std::max(r_a1, from); a <= std::min(r_a2, to); ++a) {
                        const int c = course(a);
                        if (c + wide < r_c1 || c - wide > r_c2) continue;
                        lo_a = std::min(lo_a, a), hi_a = std::max(hi_a, a);
                        lo_c = std::min(lo_c, std::max(c - wide, r_c1)), hi_c = std::max(hi_c, std::min(c + wide, r_c2));
                    }
                    if (hi_a < lo_a) continue;
                    lo_a = std::max(lo_a - wide, r_a1), hi_a = std::min(hi_a + wide, r_a2);
                    rule_runs.push_back(along_x ? OcrBox{static_cast<uint16_t>(lo_a), static_cast<uint16_t>(lo_c),
                                                         static_cast<uint16_t>(hi_a), static_cast<uint16_t>(hi_c)}
                                                : OcrBox{static_cast<uint16_t>(lo_c), static_cast<uint16_t>(lo_a),
                                                         static_cast<uint16_t>(hi_c), static_cast<uint16_t>(hi_a)});
                }
            }
        // Where the box reaches out on two adjacent sides, the corner between
        // the reaches is where the two rules meet: each rule was read along
        // the box alone, so their junction there is left out whole (read as
        // a mark after the word otherwise).
        for (const bool low_x : {true, false})
            for (const bool low_y : {true, false}) {
                const int x1 = low_x ? read.x1 : line.box.x2 + 1, x2 = low_x ? line.box.x1 - 1 : read.x2;
                const int y1 = low_y ? read.y1 : line.box.y2 + 1, y2 = low_y ? line.box.y1 - 1 : read.y2;
                if (x1 <= x2 && y1 <= y2)
                    rule_runs.push_back(OcrBox{static_cast<uint16_t>(x1), static_cast<uint16_t>(y1), static_cast<uint16_t>(x2),
                                               static_cast<uint16_t>(y2)});
            }
        // A rounded corner's patch at the box's edge runs on through the
        // reach beside it: the corner's arc leaves the rule's course there
        // and its pieces between the box and the rule's outer edge are no
        // letter's (read as a comma or a dash otherwise).
        for (uint32_t k = 0; owner.left_out && k < owner.left_out_count; ++k) {
            OcrBox& patch = left_out[k];
            constexpr int kNear = 3;
            if (patch.x1 <= line.box.x1 + kNear) patch.x1 = std::min(patch.x1, read.x1);
            if (patch.x2 + kNear >= line.box.x2) patch.x2 = std::max(patch.x2, read.x2);
            if (patch.y1 <= line.box.y1 + kNear) patch.y1 = std::min(patch.y1, read.y1);
            if (patch.y2 + kNear >= line.box.y2) patch.y2 = std::max(patch.y2, read.y2);
        }
        // The page's noise specks in the region (read as a mark with the
        // word where a few line up).
        AddSpecks(page.pixels, rb, page_rows, read, &rule_runs);
        // A rule's end piece at a reach's corner: where the box reaches out
        // to a side rule, the crossing rule's stepped edge or a rounded
        // corner's end lies on the region's first or last row (column) by
        // the reach, a small piece once the rules' runs are left out. It is
        // no letter's (a foot on the side rule runs into the box), and read
        // alone it was a low line or a full stop beside the word.
        {
            const int most = std::max(resolution / 50, 2);
            constexpr int kNear = 3;
            std::vector<OcrBox> gone = left_out;
            gone.insert(gone.end(), rule_runs.begin(), rule_runs.end());
            const auto inside = [](const OcrBox& o, int x, int y) {
                return x >= o.x1 && x <= o.x2 && y >= o.y1 && y <= o.y2;
            };
            OcrBox last{1, 1, 0, 0};
            const auto piece_at = [&](int x, int y, int side) {
                if (x >= rb * 8 || y >= page_rows) return;
                if (!(page.pixels[static_cast<size_t>(y) * rb + (x >> 3)] & (0x80 >> (x & 7)))) return;
                if (inside(last, x, y)) return;
                for (const OcrBox& o : gone)
                    if (inside(o, x, y)) return;
                OcrBox b{};
                if (!SmallPiece(page.pixels, rb, read, gone, x, y, most, &b)) return;
                const bool beyond = side == 0   ? b.y1 < line.box.y1
                                    : side == 1 ? b.y2 > line.box.y2
                                    : side == 2 ? b.x1 < line.box.x1
                                                : b.x2 > line.box.x2;
                if (beyond) rule_runs.push_back(b), last = b;
            };
            for (int side = 0; side < 4; ++side) {
                if ((side == 0 && read.y1 >= line.box.y1) || (side == 1 && read.y2 <= line.box.y2) ||
                    (side == 2 && read.x1 >= line.box.x1) || (side == 3 && read.x2 <= line.box.x2))
                    continue;
                if (side >= 2) {
                    const int a = side == 2 ? read.x1 : line.box.x2 - kNear + 1;
                    const int b = side == 2 ? line.box.x1 + kNear - 1 : read.x2;
                    for (int x = std::max(a, 0); x <= b; ++x) piece_at(x, read.y1, side), piece_at(x, read.y2, side);
                } else {
                    const int a = side == 0 ? read.y1 : line.box.y2 - kNear + 1;
                    const int b = side == 0 ? line.box.y1 + kNear - 1 : read.y2;
                    for (int y = std::max(a, 0); y <= b; ++y) piece_at(read.x1, y, side), piece_at(read.x2, y, side);
                }
            }
        }
        for (const OcrBox& r : rule_runs) {
            const OcrBox c{std::max(r.x1, read.x1), std::max(r.y1, read.y1), std::min(r.x2, read.x2), std::min(r.y2, read.y2)};
            if (c.x1 <= c.x2 && c.y1 <= c.y2 && left_out.size() < 0x7FFF) left_out.push_back(c);
        }
        region.region_start = read.x1 | static_cast<uint32_t>(read.y1) << 16;
        region.region_end = read.x2 | static_cast<uint32_t>(read.y2) << 16;
        region.exclusions = left_out.empty() ? nullptr : left_out.data();
        region.exclusion_count = static_cast<uint32_t>(left_out.size());
        OcrTextCounts cell_counts{};
        const uint32_t r = yobl_ocr_text3(region, nested_mode, category, 0, callback, &cell_counts, list, list_count);
        if (r != 0) {
            ReleasePending(g);
            const uint32_t detail = r & 0xFFFF;
            if (detail == kOcrBadRegion || detail == kOcrNothingFound) continue;
            return r == kOcrStatusNoMemory ? r : Fold(r, kOcrCatRecognition);
        }
        // A text run stopped by the callback at one of its polls leaves no result.
        if (g->pending_kind != kOcrPendingText || !g->pending_results.chars || !g->pending_results.char_count) {
            ReleasePending(g);
            return 0;
        }
        const OcrResultSet& got = g->pending_results;
        line.char_link = chars.count;
        if (!chars.Append(got.chars, got.char_count)) {
            ReleasePending(g);
            return kOcrStatusNoMemory;
        }
        chars.data[chars.count - 1].candidates[0].code = kOcrCodeCellEnd;
        // The text's ruled lines; its closing break and end give way to the line's end mark.
        LineMarks& own = line_marks.data[l];
        own.first = own_marks.count;
        own.recognised = true;
        bool ok = true;
        for (uint32_t m = 0; ok && got.marks && m < got.mark_count; ++m)
            if (got.marks[m].kind != kOcrMarkBreak && got.marks[m].kind != kOcrMarkEnd) ok = own_marks.Push(got.marks[m]);
        ok = ok && own_marks.Push(Mark({}, kOcrMarkCellLineEnd));
        own.count = own_marks.count - own.first;
        direction = (cell_counts.line_ends_direction >> 16) & 0xFF;
        ReleasePending(g);
        if (!ok) return kOcrStatusNoMemory;
    }
    if (chars.count == 0) return kOcrCatRecognition | kOcrNothingFound;

    // The end record; the marks regrouped per cell.
    if (!chars.Push(char_end_record())) return kOcrStatusNoMemory;
    Records<OcrTextMark> marks;
    for (uint32_t l = 0, c = 0; c < cell_mark_first.count; ++c) {
        const uint32_t first = cell_mark_first.data[c];
        const uint32_t end = c + 1 < cell_mark_first.count ? cell_mark_first.data[c + 1] : cell_marks.count;
        if (!marks.Append(cell_marks.data + first, end - first - 1)) return kOcrStatusNoMemory;
        for (; l < lines.count && cell_of_line.data[l] == c; ++l) {
            const LineMarks& own = line_marks.data[l];
            if (!own.recognised) continue;
            lines.data[l].mark_link = marks.count;
            if (!marks.Append(own_marks.data + own.first, own.count)) return kOcrStatusNoMemory;
        }
        if (!marks.Push(Mark({}, kOcrMarkBreak))) return kOcrStatusNoMemory;
    }
    if (!marks.Push(Mark({}, kOcrMarkEnd))) return kOcrStatusNoMemory;

    // The language model over the whole table's characters.
    const uint8_t language_mode = (mode >> 4) & 3;
    if (language_mode && lang_model_bound() && chars.count <= 0xFFFF) {
        if (const int r = global_lock_lang()) return static_cast<uint32_t>(r) | kOcrCatMemory;
        LangLattice lattice{chars.data, static_cast<uint16_t>(chars.count)};
        const LangLine line{static_cast<uint8_t>(direction), static_cast<uint16_t>(category & 0xFFFF), language_mode};
        const uint32_t r = lang_path_process(line, &lattice, nullptr, nullptr, nullptr, static_cast<uint8_t>(direction));
        global_unlock_lang();
        if (r) return r == 1 ? kOcrStatusNoMemory : kOcrLangModelFailed;
        // The library's characters replace ours (the old array is released by the call).
        chars.data = lattice.chars;
        chars.count = chars.capacity = lattice.count;
    }

    // The hand-over: kind 2, the three counts, the category filter.
    uint32_t line_ends = 0;
    for (uint32_t i = 0; i < chars.count; ++i) {
        const uint16_t code = chars.data[i].candidates[0].code;
        line_ends += code == kOcrCodeLineEnd;
    }
    g->pending_counts.line_ends_direction = (line_ends & 0xFFFF) | direction << 16;
    g->pending_counts.chars_lines = (chars.count & 0xFFFF) | (lines.count & 0xFFFF) << 16;
    g->pending_counts.marks_blocks = marks.count & 0xFFFF;
    g->pending_results = {};
    g->pending_results.char_count = chars.count;
    g->pending_results.chars = chars.Take();
    g->pending_results.line_count = lines.count;
    g->pending_results.lines = lines.Take();
    g->pending_results.mark_count = marks.count;
    g->pending_results.marks = marks.Take();
    g->pending_kind = kOcrPendingTable;
    g->line_direction = static_cast<uint8_t>(direction);
    if (counts) *counts = g->pending_counts;
    filter_char_results(g->pending_results.chars, static_cast<int>(g->pending_results.char_count), category, list,
                        list_count);
    return 0;
}

bool table_working_page(const OcrBitImage& image, OcrBitImage* page, uint8_t** copy) {
    *page = image;
    *copy = nullptr;
    const int exclusions = static_cast<int16_t>(image.exclusion_count & 0xFFFF);
    if (exclusions <= 0 || !image.exclusions) return true;
    const size_t rowBytes = image.resolution_rowbytes >> 16;
    const size_t rows = static_cast<size_t>(std::max<int>(static_cast<int16_t>(image.rows & 0xFFFF), 0));
    auto* pixels = static_cast<uint8_t*>(OCR_MALLOC(rowBytes * rows));
    if (!pixels) return false;
    std::memcpy(pixels, image.pixels, rowBytes * rows);
    page->pixels = pixels;
    page->exclusions = nullptr;
    page->exclusion_count = 0;
    const OcrImageWindow window = bitimage_window(*page);
    erase_rects_in_bitimage(image.region_start, image.region_end, image.exclusions, exclusions, window.first,
                            window.row_bytes);
    *copy = pixels;
    return true;
}

uint32_t table_text_recognize(OcrBitImage image, uint32_t mode, uint32_t category, const uint16_t* list,
                                   OcrProgressFn callback, OcrTextCounts* counts) {
    // 1. The thread's state, its previous result released; the arguments.
    std::unique_ptr<RecognitionWork, TableWorkRelease> work(global_data_create_work());
    if (!work) return kOcrStatusNoMemory;
    GlobalData* g = work->global;
    if (g->pending_kind != kOcrPendingNone) free_result_buffers(&g->pending_results, &g->pending_counts);
    g->pending_kind = kOcrPendingNone;
    if (const uint32_t code = check_text_args(image, static_cast<uint8_t>(mode & 0xF), category, 0,
                                              reinterpret_cast<const void*>(callback), counts, list, ListCount(list)))
        return Fold(code, kOcrCatArgs);
    // 2. The classifier parts the category word asks for.
    const bool first = !(category & kNoFirstPart), second = !(category & kNoSecondPart);
    const DictionarySet& dict = engine_dictionary_set();
    const bool hasChars = dict.code_list && dict.code_count > 0;
    if ((first && (!hasChars || !dict.reduction_loaded)) || (second && !dict.reduction_loaded))
        return kOcrCatArgs | kOcrDictionaryMissing;
    // 3. Exclusion boxes erased in a copy of the page.
    OcrBitImage page{};
    uint8_t* copied = nullptr;
    if (!table_working_page(image, &page, &copied)) return kOcrStatusNoMemory;
    const std::unique_ptr<uint8_t, CopyRelease> copy(copied);
    // 4. The table's window, its end clamped to the page.
    OcrBitImage clamped = page;
    const int rowBytes = static_cast<int>(image.resolution_rowbytes >> 16);
    const int rows = static_cast<int16_t>(image.rows & 0xFFFF);
    const int x2 = std::min<int>(image.region_end & 0xFFFF, rowBytes * 8 - 1);
    const int y2 = std::min<int>(image.region_end >> 16, rows - 1);
    clamped.region_end = static_cast<uint32_t>(x2) | static_cast<uint32_t>(y2) << 16;
    const OcrImageWindow window = bitimage_window(clamped);
    // 5. The cells, under the table lock; the table set copied into the
    // cell record and released.
    KkTableSet set{};
    global_lock_table();
    const int extracted = kkcall_extract_table(window.first, rowBytes * 8, window.rows, window.width,
                                               static_cast<int>(image.resolution_rowbytes & 0xFFFF), &set);
    global_unlock_table();
    if (extracted != 0) return Fold(static_cast<uint32_t>(extracted), kOcrCatTable);
    // A grid drawn in dots or dashes read once more on a window a dot's size
    // (a hundredth of an inch) wider on each side, its top an odd count of
    // rows off. The library labels the window at half its resolution,
    // pairing its rows from the top, and a dotted or dashed rule can be lost
    // with the cells it closes at one parity, or where the region's edge runs
    // through the rule (the layout's table block can end on the bottom rule's
    // middle): the grid's last cell was lost. The other reading stands in
    // when it has more cells and keeps every cell of the first (a cell of
    // each holding the other's middle).
    int origin_x = window.origin_x, origin_y = window.origin_y;
    if (DottedOrDashedSet(set)) {
        const int dpi = static_cast<int16_t>(image.resolution_rowbytes & 0xFFFF);
        const int reach = std::max(dpi / 100, 1);
        const int x1 = image.region_start & 0xFFFF, y1 = image.region_start >> 16;
        OcrBitImage wider = clamped;
        wider.region_start = static_cast<uint32_t>(std::max(x1 - reach, 0)) |
                             static_cast<uint32_t>(std::max(y1 - (reach | 1), 0)) << 16;
        wider.region_end = static_cast<uint32_t>(std::min(x2 + reach, rowBytes * 8 - 1)) |
                           static_cast<uint32_t>(std::min(y2 + reach, rows - 1)) << 16;
        const OcrImageWindow w = bitimage_window(wider);
        KkTableSet other{};
        global_lock_table();
        const int again = kkcall_extract_table(w.first, rowBytes * 8, w.rows, w.width, dpi, &other);
        global_unlock_table();
        if (again == 0 && other.total_cells > set.total_cells &&
            KeepsEveryCell(set, window.origin_x, window.origin_y, other, w.origin_x, w.origin_y)) {
            kkcall_free_table_set_copy(set);
            set = other;
            origin_x = w.origin_x, origin_y = w.origin_y;
        } else if (again == 0) {
            kkcall_free_table_set_copy(other);
        }
    }
    TableCellRecord cells{};
    const int converted = kkcall_table_cells(set, &cells);
    kkcall_free_table_set_copy(set);
    if (converted != 0) return kOcrStatusNoMemory;
    const uint32_t r = table_recognize_cells(page, origin_x, origin_y, cells, mode, category, list,
                                             callback, counts, g);
    free_table_cells(&cells);
    return r;
}

OCR_EXPORT uint32_t yobl_ocr_table(OcrBitImage image, uint32_t mode, uint32_t category, const uint16_t* list,
                                   OcrProgressFn callback, OcrTextCounts* counts) {
    return table_text_recognize(image, mode, category, list, callback, counts);
}
