/*
 * Splits a page into blocks, decides which are titles, and gathers the blocks reachable from a
 * title into its article. The main export measures the character height, segments the page and
 * works on a copy of the blocks whose kinds it adjusts. It then links neighbouring blocks, cuts
 * links that are too long or cross a rule, spreads title labels over the live links and collects
 * blocks by label; each step reads what the one before it wrote, so the order is fixed. A block
 * has the same index in the copy, the links and the returned array, and a label is such an index.
 * The article lists point into the returned block array, so they are usable only while it exists.
 */
#include "ocr/base/ArticleSegment.h"

#include "ocr/base/FigureExport.h"
#include "ocr/base/GlobalData.h"
#include "ocr/base/OcrStatus.h"
#include "ocr/base/ResultFree.h"
#include "ocr/base/ResultHandover.h"
#include "ocr/base/SegmentExports.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/Label.h"
#include "ocr/base/tools/SizeHistogram.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace {

// Rules act as separators: their own links are not cut, and growth does not relabel them.
bool IsRule(const ArticleBlock& b) { return b.kind == kArticleHRule || b.kind == kArticleVRule; }

void TraceBlock(FILE* trace, const char* head, int i, const ArticleBlock& b) {
    if (!trace) return;
    std::fprintf(trace, "%s%d(%d,%d)-(%d,%d)%d\n", head, i, b.x1, b.y1, b.x2, b.y2, b.kind);
    // Flushed line by line so the trace is complete up to the point where a run stops.
    std::fflush(trace);
}

// One side's list of block n: per column (above, below) or row (left,
// right) of the overlap the nearest block, each kept once, in index order.
// `best` and `mark` are scratch arrays of at least the page extent.
int SideLinks(const ArticleBlock* blocks, int n, int self, int side, int32_t* best, uint8_t* mark,
              BlockLinks& out) {
    const ArticleBlock& b = blocks[self];
    const bool vertical = side == kSideAbove || side == kSideBelow;
    const int lo = vertical ? b.x1 : b.y1, hi = vertical ? b.x2 : b.y2;
    // best[p - lo] is the index of the nearest block found so far at position p, or -1 for none.
    // Positions run from lo up to, but not including, hi.
    for (int p = lo; p < hi; ++p) best[p - lo] = -1;
    for (int m = 0; m < n; ++m) {
        if (m == self) continue;
        const ArticleBlock& o = blocks[m];
        // Facing allows touching: a block whose y2 equals this block's y1 still counts as above
        // it.
        bool facing = false;
        switch (side) {
        case kSideAbove: facing = o.y2 <= b.y1; break;
        case kSideBelow: facing = o.y1 >= b.y2; break;
        case kSideLeft: facing = o.x2 <= b.x1; break;
        default: facing = o.x1 >= b.x2; break;
        }
        if (!facing) continue;
        const int from = std::max<int>(lo, vertical ? o.x1 : o.y1), to = std::min<int>(hi, vertical ? o.x2 : o.y2);
        // The value compared per column: the nearest is the largest end
        // above and left, the smallest end below and right.
        const int key = vertical ? o.y2 : o.x2;
        const bool larger = side == kSideAbove || side == kSideLeft;
        for (int p = from; p < to; ++p) {
            int32_t& cur = best[p - lo];
            if (cur < 0) {
                cur = m;
                continue;
            }
            const int ck = vertical ? blocks[cur].y2 : blocks[cur].x2;
            // The comparison is strict, so among equally near blocks the one with the lower index
            // stays. Looking up from y1 = 100, a block ending at 90 replaces one ending at 40.
            if (larger ? key > ck : key < ck) cur = m;
        }
    }
    int count = 0;
    for (int p = lo; p < hi; ++p)
        if (best[p - lo] >= 0 && !mark[best[p - lo]]) mark[best[p - lo]] = 1, ++count;
    out.count[side] = count;
    out.list[side] = nullptr;
    if (!count) return 0;
    auto* list = static_cast<BlockLink*>(OCR_CALLOC(static_cast<size_t>(count), sizeof(BlockLink)));
    int k = 0;
    for (int m = 0; m < n; ++m) {
        if (!mark[m]) continue;
        // The marks are cleared even when the allocation failed, because the same array serves the
        // next side and the next block and must start out zero.
        mark[m] = 0;
        if (!list) continue;
        const ArticleBlock& o = blocks[m];
        // Distances start at 1 for touching blocks: edges at 100 and 100 give 1, edges at 90 and
        // 100 give 11. article_cut_links compares these values with its limit.
        int d = 0;
        switch (side) {
        case kSideAbove: d = b.y1 - o.y2 + 1; break;
        case kSideBelow: d = o.y1 - b.y2 + 1; break;
        case kSideLeft: d = b.x1 - o.x2 + 1; break;
        default: d = o.x1 - b.x2 + 1; break;
        }
        list[k++] = BlockLink{m, d, 0};
    }
    if (!list) {
        // The count goes back to 0 so that it agrees with the null list.
        out.count[side] = 0;
        return 1;
    }
    out.list[side] = list;
    return 0;
}

// Both overlap tests are inclusive: sharing a single row or column is enough.
bool OverlapsRows(const ArticleBlock& a, const ArticleBlock& b) { return a.y1 <= b.y2 && b.y1 <= a.y2; }
bool OverlapsColumns(const ArticleBlock& a, const ArticleBlock& b) { return a.x1 <= b.x2 && b.x1 <= a.x2; }

// Walks left (or right) from block `from` over its links and theirs, past
// horizontal rules and beyond-limit neighbours, to the first vertical rule;
// -1 when there is none. `seen` is cleared on return.
int FindVerticalRule(const ArticleBlock* blocks, const BlockLinks* links, int n, int from, int side, int limit,
                     int32_t* stack, uint8_t* seen) {
    const ArticleBlock& start = blocks[from];
    int top = 0, found = -1;
    stack[top++] = from;
    seen[from] = 1;
    while (top && found < 0) {
        const int cur = stack[--top];
        // The state of a link is not consulted, so links already cut still lead onward, and the
        // result does not depend on which blocks were cut first.
        for (int k = 0; k < links[cur].count[side] && found < 0; ++k) {
            const int m = links[cur].list[side][k].index;
            if (seen[m]) continue;
            const ArticleBlock& o = blocks[m];
            if (o.kind == kArticleHRule) continue;
            // The gap is measured from the starting block, not from the current one, so the limit
            // bounds the total reach. With limit 100 and start.x1 = 500, a block ending at x = 380
            // is passed over even when a nearer block leads to it.
            const int gap = side == kSideLeft ? start.x1 - o.x2 : o.x1 - start.x2;
            if (gap > limit) continue;
            if (o.kind == kArticleVRule) {
                found = m;
                break;
            }
            // Marking before pushing lets a block onto the stack once, which is why n slots are
            // enough.
            seen[m] = 1;
            stack[top++] = m;
        }
    }
    std::memset(seen, 0, static_cast<size_t>(n));
    return found;
}

// A link is live while its state is 0 and cut at -1. A distance equal to the limit is already too
// long.
void CutLong(BlockLinks& l, int side, int limit) {
    for (int k = 0; k < l.count[side]; ++k)
        if (l.list[side][k].distance >= limit) l.list[side][k].state = -1;
}

// A block being grown from: the side (0 left, 1 below, 2 right, 3 done)
// and the link of that side to look at next.
struct GrowFrame {
    int32_t block, side, link;
};

// Borrows its arrays and owns none. stack, seen and frames need n slots each, and `seen` must be
// all zero when a walk starts; the walk that uses it clears it again.
struct Grower {
    ArticleBlock* blocks;
    BlockLinks* links;
    int n;
    FILE* trace;
    int32_t* stack;
    uint8_t* seen;
    GrowFrame* frames;

    void Relabel(int m, int32_t label) {
        if (trace) {
            std::fprintf(trace, "labeling:%d:%d -> %d\n", m, blocks[m].label, label);
            std::fflush(trace);
        }
        blocks[m].label = label;
    }

    // Depth first from t over live left, below and right links (in that
    // order), relabelling every block reached with t's label and growing
    // from it in turn. Kept on an explicit stack: a block joins before it is
    // entered and is entered once, so the depth stays below n.
    void Grow(int t) {
        const int32_t label = blocks[t].label;
        int depth = 0;
        auto enter = [&](int b) {
            TraceBlock(trace, "start ", b, blocks[b]);
            const BlockLinks& l = links[b];
            // A block without links in the three growing directions gets no frame. Upward links
            // are not followed, so growth climbs only by way of side neighbours.
            if (!l.count[kSideLeft] && !l.count[kSideBelow] && !l.count[kSideRight]) return;
            frames[depth++] = GrowFrame{b, 0, 0};
        };
        enter(t);
        static constexpr int kOrder[3] = {kSideLeft, kSideBelow, kSideRight};
        while (depth) {
            GrowFrame& f = frames[depth - 1];
            const BlockLinks& l = links[f.block];
            if (f.side == 3) {
                --depth;
                continue;
            }
            const int side = kOrder[f.side];
            if (f.link >= l.count[side]) {
                ++f.side, f.link = 0;
                continue;
            }
            // The position is advanced before the neighbour is entered, so the walk resumes at the
            // next link once that neighbour is done.
            const BlockLink& link = l.list[side][f.link++];
            if (link.state) continue;
            const ArticleBlock& o = blocks[link.index];
            // Having the same label means already joined, which ends cycles. A block carrying
            // another label is taken over, titles included; a later title relabelled this way no
            // longer starts an article of its own.
            if (IsRule(o) || o.label == label) continue;
            Relabel(link.index, label);
            enter(link.index);
        }
    }

    // The walk to the right of a title, entering a block only when its
    // label is the index of the block walked from.
    void JoinRuleLeft(int t) {
        TraceBlock(trace, "start ", t, blocks[t]);
        if (!links[t].count[kSideRight]) return;
        int top = 0, rule = -1;
        stack[top++] = t;
        seen[t] = 1;
        while (top && rule < 0) {
            const int cur = stack[--top];
            for (int k = 0; k < links[cur].count[kSideRight] && rule < 0; ++k) {
                const int m = links[cur].list[kSideRight][k].index;
                if (seen[m]) continue;
                const ArticleBlock& o = blocks[m];
                if (o.kind == kArticleHRule) continue;
                if (o.kind == kArticleVRule) {
                    rule = m;
                    break;
                }
                // Right after Grow(t) the blocks joined to t carry the label t, so from the title
                // itself the walk enters its right-hand neighbours that belong to the article.
                if (o.label != cur) continue;
                seen[m] = 1;
                stack[top++] = m;
            }
        }
        std::memset(seen, 0, static_cast<size_t>(n));
        if (rule < 0) return;
        const int32_t label = blocks[t].label;
        // The rule's left links cover the blocks beside it along its height, so text next to the
        // rule that growth did not reach joins the article as well. Other kinds of block are left
        // alone.
        const BlockLinks& r = links[rule];
        for (int k = 0; k < r.count[kSideLeft]; ++k) {
            const BlockLink& link = r.list[kSideLeft][k];
            if (link.state || blocks[link.index].kind != kArticleText || blocks[link.index].label == label) continue;
            Relabel(link.index, label);
        }
    }
};

// Owns the working arrays of one call and releases them on each way out, also when Make got only
// some of them.
struct Scratch {
    int32_t* stack = nullptr;
    uint8_t* seen = nullptr;
    GrowFrame* frames = nullptr;
    bool Make(int n, bool growing) {
        // At least one slot is asked for, so that an empty page does not depend on what a
        // zero-byte allocation returns.
        const size_t slots = static_cast<size_t>(n > 0 ? n : 1);
        stack = static_cast<int32_t*>(OCR_MALLOC(slots * sizeof(int32_t)));
        seen = static_cast<uint8_t*>(OCR_CALLOC(slots, 1));
        if (growing) frames = static_cast<GrowFrame*>(OCR_MALLOC(slots * sizeof(GrowFrame)));
        return stack && seen && (frames || !growing);
    }
    ~Scratch() {
        OCR_FREE(stack);
        OCR_FREE(seen);
        OCR_FREE(frames);
    }
};

}  // namespace

// Also used on half-built arrays: the array is allocated zeroed, so sides not yet filled have null
// lists.
void article_free_links(BlockLinks* links, int n) {
    if (!links) return;
    for (int i = 0; i < n; ++i)
        for (BlockLink* list : links[i].list) OCR_FREE(list);
    OCR_FREE(links);
}

int article_build_links(const ArticleBlock* blocks, int n, BlockLinks** links) {
    *links = nullptr;
    if (n <= 0) return 0;
    // Block coordinates serve as positions in `best`, so it must cover the largest one: a page
    // whose blocks reach x2 = 1999 needs 2000 entries.
    int extent = 1;
    for (int i = 0; i < n; ++i) extent = std::max({extent, blocks[i].x2 + 1, blocks[i].y2 + 1});
    auto* out = static_cast<BlockLinks*>(OCR_CALLOC(static_cast<size_t>(n), sizeof(BlockLinks)));
    auto* best = static_cast<int32_t*>(OCR_MALLOC(static_cast<size_t>(extent) * sizeof(int32_t)));
    auto* mark = static_cast<uint8_t*>(OCR_CALLOC(static_cast<size_t>(n), 1));
    int rc = out && best && mark ? 0 : 1;
    for (int i = 0; i < n && !rc; ++i) {
        out[i].index = i;
        for (int side = 0; side < 4 && !rc; ++side) rc = SideLinks(blocks, n, i, side, best, mark, out[i]);
    }
    OCR_FREE(best);
    OCR_FREE(mark);
    // A failure on one side of one block discards the whole set, and the caller's pointer stays
    // null.
    if (rc) {
        article_free_links(out, n);
        return 1;
    }
    *links = out;
    return 0;
}

int article_cut_links(const ArticleBlock* blocks, BlockLinks* links, int n, int limit) {
    Scratch s;
    if (!s.Make(n, false)) return 1;
    for (int i = 0; i < n; ++i) {
        // Rules keep their links live, which JoinRuleLeft relies on when it goes from a rule to
        // the text on its left.
        if (IsRule(blocks[i])) continue;
        BlockLinks& l = links[i];
        for (int side : {int{kSideLeft}, int{kSideRight}}) {
            CutLong(l, side, limit);
            const int rule = FindVerticalRule(blocks, links, n, i, side, limit, s.stack, s.seen);
            if (rule < 0) continue;
            const ArticleBlock& v = blocks[rule];
            for (int k = 0; k < l.count[side]; ++k) {
                const ArticleBlock& o = blocks[l.list[side][k].index];
                // Beyond means on the far side of the rule as seen from block i. With a rule at x
                // 300-304 and block i to its right, a left neighbour ending at x = 290 is beyond
                // and loses its link if it shares rows with the rule. One wholly above or below
                // the rule keeps it.
                const bool beyond = side == kSideLeft ? o.x2 <= v.x1 : o.x1 >= v.x2;
                if (o.kind == kArticleVRule || (beyond && OverlapsRows(o, v))) l.list[side][k].state = -1;
            }
        }
        for (int side : {int{kSideBelow}, int{kSideAbove}}) {
            CutLong(l, side, limit);
            int rule = -1;
            // Unlike the search for vertical rules, this looks only at direct neighbours, and only
            // at links still live after the length cut, so a horizontal rule too far away
            // separates nothing.
            for (int k = 0; k < l.count[side] && rule < 0; ++k)
                if (!l.list[side][k].state && blocks[l.list[side][k].index].kind == kArticleHRule)
                    rule = l.list[side][k].index;
            if (rule < 0) continue;
            const ArticleBlock& r = blocks[rule];
            for (int k = 0; k < l.count[side]; ++k) {
                const ArticleBlock& o = blocks[l.list[side][k].index];
                const bool beyond = side == kSideBelow ? o.y1 >= r.y2 : o.y2 <= r.y1;
                // Links to horizontal rules are cut too, so a rule does not become a stepping
                // stone. A block past the rule's line but outside its columns stays linked.
                if (o.kind == kArticleHRule || (beyond && OverlapsColumns(o, r))) l.list[side][k].state = -1;
            }
        }
    }
    return 0;
}

int article_label_and_grow(ArticleBlock* blocks, BlockLinks* links, int n, FILE* trace) {
    // A block starts with its own index as label. A title that still has it when its turn comes
    // has not been joined to an earlier article.
    for (int i = 0; i < n; ++i) blocks[i].label = i;
    Scratch s;
    if (!s.Make(n, true)) return 1;
    Grower g{blocks, links, n, trace, s.stack, s.seen, s.frames};
    // Titles grow in index order, so when two could reach each other the lower index goes first.
    for (int t = 0; t < n; ++t) {
        if (blocks[t].kind != kArticleTitle || blocks[t].label != t) continue;
        g.Grow(t);
        g.JoinRuleLeft(t);
    }
    return 0;
}


int article_collect(const ArticleBlock* blocks, int n, OcrBlockResult* result, ArticleSet* set) {
    set->count = 0;
    set->articles = nullptr;
    int titles = 0;
    // A title absorbed by another one carries a foreign label and is not counted; it appears in
    // the title list of the article that took it.
    for (int t = 0; t < n; ++t) titles += blocks[t].kind == kArticleTitle && blocks[t].label == t;
    if (!titles) return 0;
    auto* arts = static_cast<Article*>(OCR_CALLOC(static_cast<size_t>(titles), sizeof(Article)));
    if (!arts) return 1;
    // The set is filled in before the lists are made, so that the failure path below can release
    // everything through the free function.
    set->articles = arts;
    set->count = titles;
    int a = 0;
    for (int t = 0; t < n; ++t) {
        if (blocks[t].kind != kArticleTitle || blocks[t].label != t) continue;
        Article& art = arts[a++];
        // Ties a block kind to its count and list in the article, so one loop serves the four
        // kinds. Blocks of other kinds, such as rules, go into no list.
        struct Slot {
            uint16_t kind;
            int32_t* count;
            OcrBlockResult*** list;
        } slots[] = {{kArticleTitle, &art.title_count, &art.titles},
                     {kArticleText, &art.text_count, &art.texts},
                     {kArticleFigure, &art.figure_count, &art.figures},
                     {kArticleTable, &art.table_count, &art.tables}};
        for (Slot& s : slots) {
            int c = 0;
            for (int i = 0; i < n; ++i) c += blocks[i].label == t && blocks[i].kind == s.kind;
            *s.count = 0;
            if (!c) continue;
            *s.list = static_cast<OcrBlockResult**>(OCR_CALLOC(static_cast<size_t>(c), sizeof(OcrBlockResult*)));
            if (!*s.list) {
                // The null first argument keeps the block array, which still belongs to the caller
                // here.
                yobl_ocr_segment_article_free(nullptr, set);
                return 1;
            }
            // The count doubles as the write position and ends at c again. The entries are
            // pointers into `result`, in index order, not copies.
            for (int i = 0; i < n; ++i)
                if (blocks[i].label == t && blocks[i].kind == s.kind) (*s.list)[(*s.count)++] = &result[i];
        }
    }
    return 0;
}

namespace {

// Accepts full success, or a status whose low 16 bits equal the given code whatever its upper half
// says: 0x20003 passes for code 3.
bool LowIs(uint32_t rc, uint32_t code) { return rc == 0 || (rc & 0xFFFF) == code; }

// The figure's text read as a title: characters of average score 500 or
// more and average height at least three character heights.
uint32_t FigureIsTitle(OcrBitImage image, const ArticleBlock& b, int height, bool* title) {
    *title = false;
    // `image` is a by-value copy, so narrowing its region to the figure leaves the caller's image
    // unchanged.
    image.region_start = b.x1 | static_cast<uint32_t>(b.y1) << 16;
    image.region_end = b.x2 | static_cast<uint32_t>(b.y2) << 16;
    OcrTextCounts counts{};
    const uint32_t rc = figure_text_recognize(image, 2, 0x1FFFF, 0, nullptr, &counts, 1);
    if (!LowIs(rc, 3)) return rc;
    // The order matters: recognition fills the counts, the counts size the arrays, and only then
    // is the pending result fetched into them.
    OcrResultSet set{};
    if (!alloc_result_arrays(counts, &set)) return kOcrStatusNoMemory;
    const uint32_t fetched = take_pending_result(&set);
    if (!LowIs(fetched, 3)) {
        free_result_buffers(&set, nullptr);
        return fetched;
    }
    int64_t score = 0, heights = 0, count = 0;
    for (uint32_t i = 0; i < set.char_count; ++i) {
        const OcrCharResult& c = set.chars[i];
        const uint16_t code = c.candidates[0].code;
        // Line, cell and block ends and codes from 0xFFFD up are not real characters and would
        // distort both averages.
        if (code == kOcrCodeLineEnd || code == kOcrCodeCellEnd || code == kOcrCodeBlockEnd || code >= 0xFFFD)
            continue;
        score += c.confidence;
        heights += c.box.y2 - c.box.y1 + 1;
        ++count;
    }
    // Released before the verdict, which needs only the sums. With height 20, an average score of
    // 600 and an average height of 62 make a title, since 62 >= 60; the integer division turns an
    // average of 59.9 into 59, which does not.
    free_result_buffers(&set, nullptr);
    // Without a character height (a page without components) there is
    // nothing to compare with: no title.
    *title = height > 0 && count && score / count >= 500 && heights / count >= 3 * height;
    return 0;
}

// A text block of large components: those wholly inside it and more than
// half a character height in both extents are on average taller than 1.5 H.
bool TextIsTitle(const ArticleBlock& b, const LabelRect* rects, int count, int height) {
    // Without a character height (a page without components) every
    // component would pass for large: no title.
    if (height <= 0) return false;
    int64_t sum = 0, n = 0;
    for (int i = 0; i < count; ++i) {
        const LabelRect& r = rects[i];
        if (r.x1 < b.x1 || r.y1 < b.y1 || r.x2 > b.x2 || r.y2 > b.y2) continue;
        // Leaves out small marks that would pull the average down. With height 20, a component 10
        // pixels or less in either direction is skipped, and the average of the rest must exceed
        // 30.
        if (r.x2 - r.x1 + 1 <= height / 2 || r.y2 - r.y1 + 1 <= height / 2) continue;
        sum += r.y2 - r.y1 + 1;
        ++n;
    }
    // Testing n first avoids a division by zero when no component qualifies. Both sides are whole
    // numbers: height 15 gives a threshold of 22, so an average of 23 passes.
    return n && static_cast<int64_t>(height * 1.5) < sum / n;
}

FILE* OpenTrace() {
    const int fd = open("trace.txt", O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return nullptr;
    FILE* f = fdopen(fd, "w");
    // fdopen takes over the descriptor when it succeeds, so it is closed here only on failure.
    if (!f) close(fd);
    return f;
}

// Holds what one segmentation call acquires, so that its many early returns need no cleanup of
// their own. `n` must be the length of `links`, because the destructor uses it to free the lists.
struct Call {
    RecognitionWork* work = nullptr;
    FILE* trace = nullptr;
    LabelRect* rects = nullptr;
    uint16_t* histogram = nullptr;
    OcrResultSet set{};
    ArticleBlock* copy = nullptr;
    BlockLinks* links = nullptr;
    int n = 0;
    ~Call() {
        article_free_links(links, n);
        OCR_FREE(copy);
        free_result_buffers(&set, nullptr);
        OCR_FREE(histogram);
        OCR_FREE(rects);
        if (trace) std::fclose(trace);
        if (work) global_data_free_work(work);
    }
};

}  // namespace

OCR_EXPORT uint32_t yobl_ocr_segment_article(OcrBitImage image, OcrBlockResult** blocks, uint32_t* block_count,
                                             ArticleSet* articles) {
    if (!blocks || !block_count || !articles) return kOcrCatArgs | 2;
    Call c;
    c.work = global_data_create_work();
    if (!c.work) return kOcrStatusNoMemory;
    // The trace goes to the working folder; a trace that cannot be made
    // does not stop the segmentation. A link planted at the name is not
    // followed, so no other file is truncated.
    c.trace = OpenTrace();

    // The character height: the dominant height of the page's components.
    const int row_bytes = static_cast<int>(image.resolution_rowbytes >> 16);
    const int rows = static_cast<int16_t>(image.rows & 0xFFFF);
    uint16_t rect_count = 0;
    int rc = clabel_label_window(&c.rects, &rect_count, image.pixels, row_bytes * 8, rows, row_bytes, nullptr,
                                 nullptr, nullptr);
    if (rc == 8) rc = 0, rect_count = 0;  // a blank page
    if (rc) return static_cast<uint32_t>(rc);
    // Stays 0 on a page without components. Both title tests then answer no and the link limit
    // becomes 0.
    int height = 0;
    if (rect_count) {
        uint16_t largest = 0, peak = 0, lower = 0, upper = 0;
        // The histogram is stored in the call record, so it is released even when a later step
        // returns early.
        if ((rc = size_histogram_rects(c.rects, rect_count, &c.histogram, &largest, &peak, kHistogramHeights)))
            return static_cast<uint32_t>(rc);
        int error = 0;
        height = histogram_dominant_size(c.histogram, largest, peak, &lower, &upper, &error);
        if (error) return 1;
    }

    OcrTextCounts counts{};
    // Segmentation reports its counts first; the arrays are made to that size before the pending
    // result is taken, so these calls cannot be reordered.
    const uint32_t seg = ocr_segment_blocks(image, 4, &counts, 0);
    if (!LowIs(seg, 8)) return seg;
    if (!alloc_result_arrays(counts, &c.set)) return kOcrStatusNoMemory;
    const uint32_t fetched = take_pending_result(&c.set);
    if (!LowIs(fetched, 3)) return fetched;

    c.n = static_cast<int>(c.set.block_count);
    if (c.n) {
        c.copy = static_cast<ArticleBlock*>(OCR_MALLOC(static_cast<size_t>(c.n) * sizeof(ArticleBlock)));
        if (!c.copy) return kOcrStatusNoMemory;
        // Kinds are changed only in this copy. The returned array keeps the kinds segmentation
        // gave, so a figure judged to be a title is listed under titles while its own record still
        // says figure.
        for (int i = 0; i < c.n; ++i) {
            const OcrBlockResult& r = c.set.blocks[i];
            c.copy[i] = ArticleBlock{r.kind, r.box.x1, r.box.y1, r.box.x2, r.box.y2, 0};
        }
    }
    for (int i = 0; i < c.n; ++i) {
        ArticleBlock& b = c.copy[i];
        TraceBlock(c.trace, "", i, b);
        if (b.kind != kArticleText) continue;
        // Width over height, with both ends included. A text block 10 wide and 300 high gives
        // 0.033 and becomes a vertical rule; 900 by 30 gives 30 and becomes a horizontal one.
        const double ratio = static_cast<double>(b.x2 - b.x1 + 1) / (b.y2 - b.y1 + 1);
        if (ratio < 0.05)
            b.kind = kArticleVRule;
        else if (ratio > 20)
            b.kind = kArticleHRule;
    }
    // Runs after the rules have been picked out, so a thin block is no longer of kind text and
    // cannot be taken for a title.
    for (int i = 0; i < c.n; ++i) {
        ArticleBlock& b = c.copy[i];
        if (b.kind == kArticleFigure) {
            bool title = false;
            if (const uint32_t frc = FigureIsTitle(image, b, height, &title)) return frc;
            if (title) {
                b.kind = kArticleTitle;
                TraceBlock(c.trace, "TITLE by figure:", i, b);
            }
        } else if (b.kind == kArticleText && TextIsTitle(b, c.rects, rect_count, height)) {
            b.kind = kArticleTitle;
            TraceBlock(c.trace, "TITLE by size:", i, b);
        }
    }
    // The kinds must be final by now, because cutting and growing both act on them.
    if (article_build_links(c.copy, c.n, &c.links)) return 1;
    // Blocks further apart than about ten character heights do not join directly: height 20 gives
    // a limit of 200. With height 0 the links of non-rule blocks are all cut, since distances
    // start at 1.
    if (article_cut_links(c.copy, c.links, c.n, 10 * height)) return 1;
    if (article_label_and_grow(c.copy, c.links, c.n, c.trace)) return 1;
    // Collected into a local set first; the caller's three outputs are written only once nothing
    // can fail any more.
    ArticleSet out{};
    if (article_collect(c.copy, c.n, c.set.blocks, &out)) return 1;
    *articles = out;
    *blocks = c.set.blocks;
    *block_count = static_cast<uint32_t>(c.n);
    // The block array now belongs to the caller. Clearing the pointer keeps the destructor from
    // freeing it, which would leave the article lists pointing at released memory.
    c.set.blocks = nullptr;
    return 0;
}

// Takes back what the segmentation export handed out. Either argument may be null, and
// article_collect uses this to drop a partly built set while keeping the blocks.
OCR_EXPORT uint32_t yobl_ocr_segment_article_free(OcrBlockResult* blocks, ArticleSet* articles) {
    OCR_FREE(blocks);
    if (!articles) return 0;
    for (int32_t a = 0; a < articles->count && articles->articles; ++a) {
        Article& art = articles->articles[a];
        // Frees the pointer lists only; the blocks they point to belong to the array released
        // above.
        OCR_FREE(art.titles), OCR_FREE(art.texts), OCR_FREE(art.figures), OCR_FREE(art.tables);
        art = Article{};
    }
    OCR_FREE(articles->articles);
    // Leaves an empty set behind, so a second call with the same set finds no articles to free.
    // The caller's block pointer is not reset, as it was passed by value.
    articles->articles = nullptr;
    articles->count = 0;
    return 0;
}
