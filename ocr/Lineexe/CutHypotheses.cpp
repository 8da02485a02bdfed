#include "ocr/Lineexe/CutHypotheses.h"

#include "ocr/Lineexe/CharClassify.h"
#include "ocr/Lineexe/CharFeatures.h"
#include "ocr/Lineexe/Checkchar.h"
#include "ocr/Lineexe/OverhangSplit.h"
#include "ocr/base/GlobalData.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/CharConfidence.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

bool CloseToSize(int extent, int a, int height, int width) {
    const int lower = -(7 * a / 40), upper = a / 8;
    const int diff = extent - a;
    if (!(lower < diff && diff < upper)) return false;
    const float ratio = width ? static_cast<float>(height) / static_cast<float>(width) : 0.0f;
    return 0.8f < ratio && ratio < 1.2f;
}

int Right(const CharBoxNode& b) { return b.x + b.width - 1; }
int Bottom(const CharBoxNode& b) { return b.y + b.height - 1; }

constexpr int kDoubleSlots = 2 * HYP_CANDIDATES;

// The distance past which a small box's best mark is a poor match (a real
// full stop, comma or quote of a handwriting face reads at 850-1750).
constexpr int kPoorMarkReading = 1200;

bool LetterOrDigit(uint16_t c) {
    if (c < 0x80) return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    return (c >= 0x824F && c <= 0x8258) || (c >= 0x8260 && c <= 0x8279) || (c >= 0x8281 && c <= 0x829A);
}

// The size a Latin line's boxes are read at. The classifier reads a box no
// larger than half of it as a mark, kept small in its frame, and a line's
// greatest height is its tallest box: a bracket or a dollar sign stands
// about a fifth of the body taller than the ascenders, and in a face of
// small x-height and long ascenders (League Spartan at 12 pt: a, o and e 22
// pixels, ascenders 35, brackets 45) its x-height letters fell just under
// the half and read as marks in a small frame ("remqins Outstqnding"), where
// the same letters read right in the lines without a bracket. The lower
// quartile of the heights of the line's boxes taller than 0.4 of its
// greatest height stands for those letters (half or more of a line's
// letters; a line of figures and amounts has fewer of them, but still a
// quarter). The size is 1.8 times it, but no more than the greatest height
// and no less than 0.8 of it: the letters stay above the half, the full
// stops, commas, hyphens and the strokes of quotes below it (a line of
// quoted capitals, whose quotes' strokes the quartile took, read them as
// strokes: "|'NOTEI'"). And only where the greatest height stands a
// quarter or more above the median of the line's boxes above 0.6 of it (its
// capitals, ascenders and digits): a bracket or dollar sign, not a tall
// letter; Breip's f, 35 pixels among capitals and ascenders of 29-31, and
// its small letters of 16-19 were read as marks, as its training samples
// were. Latin lines only; a departure from the line recogniser's steps, which read
// at the line's greatest height.
int LatinReadingSize(const TextLineNode& line, int h) {
    constexpr int kBins = 256;
    if (h >= kBins || line.count <= 0 || !line.chars) return h;
    uint16_t bins[kBins] = {};
    int n = 0, tall = 0;
    for (int k = 0; k < line.count; ++k) {
        const int height = line.chars[k].height;
        if (height * 5 <= h * 2 || height >= kBins) continue;
        ++bins[height];
        ++n;
        if (height * 5 > h * 3) ++tall;
    }
    if (n == 0) return h;
    // The lower quartile of the boxes above 0.4 of h, and the median of
    // those above 0.6 of it.
    int quartile = 0, median = 0;
    for (int seen = 0; quartile < kBins; ++quartile) {
        seen += bins[quartile];
        if (4 * seen >= n) break;
    }
    for (int seen = 0, from = h * 3 / 5 + 1; median < kBins; ++median) {
        if (median >= from) seen += bins[median];
        if (2 * seen >= tall && seen > 0) break;
    }
    if (tall == 0 || 4 * h < 5 * median) return h;
    return std::max(h * 4 / 5, std::min(h, quartile * 9 / 5));
}

// The height a Latin line's cells are framed, judged small and read
// against where its tallest boxes stand apart from the rest of the line.
// A handwriting face's f (dkg handwriting at 10 pt: 79 pixels, from above
// its ascenders to below its descenders) is nearly twice its capitals and
// ascenders (40-43) and five times its o and n (15): framed at the f's
// height every o and n of the line fell under 0.35 of its frame, was read
// among the marks alone and came back a full stop or a quote ("Harb.ur",
// ".ff'`e "), where the lines without an f read them right. Where the
// greatest height is more than 1.5 times the 85th percentile of the line's
// box heights (its capitals, ascenders and digits), the line's height is
// the greatest height among the boxes no taller than 1.1 times that
// percentile. A bracket or a dollar sign, 1.2-1.3 times the ascenders,
// keeps the greatest height. Lines of fewer than four boxes keep it too. A
// departure from the line recogniser's steps, which frame every cell at
// the line's greatest height.
int LatinLineHeight(const TextLineNode& line, int h) {
    constexpr int kBins = 256;
    if (h >= kBins || line.count < 4 || !line.chars) return h;
    uint16_t bins[kBins] = {};
    for (int k = 0; k < line.count; ++k) ++bins[std::min<int>(line.chars[k].height, kBins - 1)];
    int p = 0;
    for (int seen = 0; p < kBins; ++p) {
        seen += bins[p];
        if (100 * seen >= 85 * line.count) break;
    }
    if (2 * h <= 3 * p) return h;
    int middle = 0;
    for (int k = 0; k < line.count; ++k) {
        const int height = line.chars[k].height;
        if (10 * height <= 11 * p) middle = std::max(middle, height);
    }
    return middle > 0 ? middle : h;
}

// A heavy comma or full stop of a line with Latin letters: a box whose top
// lies in the lower half of its frame, no wider and no taller than half the
// reading size. An extra-bold face's comma passes the small marks' third
// (Cantarell ExtraBold at 10 pt: 9 by 13 pixels below the digits of a
// 29-pixel line) and, read among every class, came back "D" or "Û" with no
// mark among its candidates, cutting a sum at its first comma. A letter or
// digit stands higher, and the comma's tail reaches two pixels or more below
// the boxes on either side of it, which a small letter of a handwriting-like
// face, as low and as small, does not.
bool LowHeavyMark(const CutHypothesis& hyp, const TextLineNode& line, const int16_t frame[4], int h) {
    const int w = hyp.x2 - hyp.x1 + 1, bh = hyp.y2 - hyp.y1 + 1;
    if (2 * w > h || 2 * bh > h || 2 * hyp.y1 < frame[1] + frame[3]) return false;
    if (hyp.first <= 0 || hyp.last + 1 >= line.count || !line.chars) return false;
    const CharBoxNode& before = line.chars[hyp.first - 1];
    const CharBoxNode& after = line.chars[hyp.last + 1];
    return hyp.y2 >= before.y + before.height + 1 && hyp.y2 >= after.y + after.height + 1;
}

}  // namespace

int hyp_single_boxes(CutHypothesis* hyps, const CharBoxNode* first, int capacity) {
    int k = 0;
    for (const CharBoxNode* b = first; b && k < capacity; b = b->next, ++k) {
        CutHypothesis& h = hyps[k];
        h.first = h.last = static_cast<int16_t>(k);
        h.x1 = b->x;
        h.y1 = b->y;
        h.x2 = static_cast<int16_t>(Right(*b));
        h.y2 = static_cast<int16_t>(Bottom(*b));
    }
    return k;
}

bool box_is_full_size_v(const CharBoxNode& box, uint16_t a) { return CloseToSize(box.height, a, box.height, box.width); }

bool box_is_full_size_h(const CharBoxNode& box, uint16_t a, const RecognitionWork* work) {
    if (work->global->dictionary_flags & kOptWideMerge) return 2 * box.width > 3 * a;
    return CloseToSize(box.width, a, box.height, box.width);
}

int kdseg_merge_hypotheses(CutHypothesis* out, const CharBoxNode* first, int vertical, uint16_t size_h,
                           uint16_t size_v, int singles, int32_t* status, RecognitionWork* work, uint16_t reach) {
    int n = 0;
    for (const CharBoxNode* b = first; b; b = b->next) ++n;
    if (n == 0) return 0;
    // The full-size flags and the boxes in next order, in one block.
    const size_t bytes = static_cast<size_t>(n) * (sizeof(const CharBoxNode*) + 1);
    auto* block = static_cast<uint8_t*>(OCR_MALLOC(bytes));
    if (!block) {
        *status = REC_NO_MEMORY;
        return 0;
    }
    auto** boxes = reinterpret_cast<const CharBoxNode**>(block);
    uint8_t* full = block + static_cast<size_t>(n) * sizeof(const CharBoxNode*);
    const uint16_t a = vertical ? size_v : size_h;
    int k = 0;
    for (const CharBoxNode* b = first; b; b = b->next, ++k) {
        boxes[k] = b;
        full[k] = vertical ? box_is_full_size_v(*b, a) : box_is_full_size_h(*b, a, work);
    }
    const bool wide = (work->global->dictionary_flags & kOptWideMerge) != 0;
    const auto limit_of = [&](uint16_t size) {
        return vertical ? static_cast<uint16_t>(size * 5) / 4 : static_cast<uint16_t>(size * (wide ? 8 : 6)) / 4;
    };
    const int limit = limit_of(a);
    // The pieces of one cut box abut: such a run may reach as far as
    // `reach` allows; boxes with white between them keep the limit.
    const int piece_limit = reach ? std::max(limit, limit_of(reach)) : limit;

    // Kanji whose left radical stands apart (the dot of 忄 in some faces)
    // leave a full-size box beside a sliver; in horizontal text that may
    // read kanji, a run of slivers also takes the full-size box after it.
    const bool radicals = !vertical && (work->global->category_word & CAT_KANJI) != 0;
    auto radical_before = [&](int i, int j) {
        return radicals && Right(*boxes[j - 1]) - boxes[i]->x + 1 <= a / 4 &&
               boxes[j]->x - Right(*boxes[j - 1]) - 1 <= a / 10;
    };
    // In a column the same holds for the strokes on top of a kanji: the bar
    // and dot of 言 or 六 stand apart above the rest (IPA Gothic's 訂 at 10
    // pt: a bar 13 by 2 pixels touching the rest, 37 by 34), and with no
    // merge of the two the bar read 一 before the kanji.
    const bool caps = vertical && (work->global->category_word & CAT_KANJI) != 0;
    auto cap_before = [&](int i, int j) {
        return caps && Bottom(*boxes[j - 1]) - boxes[i]->y + 1 <= a / 4 &&
               boxes[j]->y - Bottom(*boxes[j - 1]) - 1 <= a / 10;
    };

    // And for the legs under a kanji's box: the 八 under 貝 of 質, 費 or 買
    // stands a pixel row below the body in light gothic faces (Noto Sans CJK
    // JP Light at 12 pt: the body of 費 44 by 39, full-size in a column 46
    // wide, the legs 44 by 6 a row under it), and with no merge of the two
    // the body read 曹 before an arc. A flat piece (at most a fifth of the
    // size along the column, at least three times as wide, at least 0.6 of
    // the kanji's width and within its box across, a tenth of the size either
    // side) at most a sixteenth of the size under a full-size box joins it
    // where the two together make a square of the size. A real 一 or the column's ー stands half a cell
    // from the kanji before it, or is no flat piece.
    auto legs_after = [&](int i) {
        if (!caps || i + 1 >= n || full[i + 1]) return false;
        const CharBoxNode &s = *boxes[i], &p = *boxes[i + 1];
        const int joined_w = std::max(Right(s), Right(p)) - std::min(s.x, p.x) + 1;
        const int joined_h = Bottom(p) - s.y + 1;
        return 5 * p.height <= a && p.width >= 3 * p.height && 10 * p.width >= 6 * s.width && p.x >= s.x - a / 10 &&
               Right(p) <= Right(s) + a / 10 && p.y > Bottom(s) && 16 * (p.y - Bottom(s) - 1) <= a &&
               CloseToSize(joined_h, a, joined_h, joined_w);
    };

    // A piece of a sound mark that stands apart from its kana (one stroke of
    // ゛ in Konatu) is a small box high beside a full-size one; in
    // horizontal text the pair is one hypothesis too, which the path takes
    // where the kana alone reads voiced already.
    auto mark_piece_after = [&](int i) {
        if (vertical || i + 1 >= n || full[i + 1]) return false;
        const CharBoxNode &s = *boxes[i], &p = *boxes[i + 1];
        return 4 * p.width <= a && 4 * p.height <= a && 2 * p.y <= 2 * s.y + s.height &&
               p.x - Right(s) - 1 <= a / 10 && Right(p) - s.x <= limit;
    };

    // A percent sign whose slash is as wide as a letter: the slash is a
    // full-size box with a ring apart at either end (Manrope at 12 pt: a
    // slash 37 pixels square, rings of 18), or the slash and its upper ring
    // are one full-size box with the lower ring apart (Manrope at 10 pt,
    // Nimbus Sans at 12); no full-size box merged, so the pieces were read
    // ("1.5O/O", "1.5>O", "1.5YO"). In Latin lines a round box that shares
    // columns with the full-size box, 0.35 to 0.6 of its height (a stop or
    // comma is less, an o beside a kerned capital more), its centre in the
    // upper (lower) half and its far edge within a quarter of the height
    // of that end, is a ring of it: the ring before the slash starts a run
    // through the slash to the lower ring, and a slash with its upper ring
    // merges with the lower ring alone.
    const bool latin = !vertical && overhang_split_applies(work->global->category_word);
    auto ring_at_end = [&](int s, int r, bool upper) {
        if (!latin || r < 0 || r >= n || full[r]) return false;
        const CharBoxNode &slash = *boxes[s], &ring = *boxes[r];
        if (ring.x > Right(slash) || Right(ring) < slash.x) return false;
        if (10 * ring.height > 6 * slash.height || 20 * ring.height < 7 * slash.height) return false;
        if (10 * ring.width < 7 * ring.height || 5 * ring.width > 7 * ring.height) return false;
        const int middle2 = 2 * slash.y + slash.height - 1, centre2 = 2 * ring.y + ring.height - 1;
        return upper ? centre2 < middle2 && 4 * (ring.y - slash.y) <= slash.height
                     : centre2 > middle2 && 4 * (Bottom(slash) - Bottom(ring)) <= slash.height;
    };

    int written = 0;
    for (int i = 0; i < n; ++i) {
        if (full[i] && !mark_piece_after(i) && ring_at_end(i, i + 1, false) && !ring_at_end(i, i - 1, true)) {
            if (singles + written >= MAX_CUT_HYPOTHESES) {
                OCR_FREE(block);
                *status = REC_LIMIT;
                return 0;
            }
            const CharBoxNode &s = *boxes[i], &r = *boxes[i + 1];
            CutHypothesis& h = out[written++];
            h.first = static_cast<int16_t>(i);
            h.last = static_cast<int16_t>(i + 1);
            h.x1 = static_cast<int16_t>(std::min(s.x, r.x));
            h.y1 = static_cast<int16_t>(std::min(s.y, r.y));
            h.x2 = static_cast<int16_t>(std::max(Right(s), Right(r)));
            h.y2 = static_cast<int16_t>(std::max(Bottom(s), Bottom(r)));
            continue;
        }
        if (full[i]) {
            if (!mark_piece_after(i) && !legs_after(i)) continue;
            if (singles + written >= MAX_CUT_HYPOTHESES) {
                OCR_FREE(block);
                *status = REC_LIMIT;
                return 0;
            }
            const CharBoxNode &s = *boxes[i], &p = *boxes[i + 1];
            CutHypothesis& h = out[written++];
            h.first = static_cast<int16_t>(i);
            h.last = static_cast<int16_t>(i + 1);
            h.x1 = vertical ? std::min(s.x, p.x) : s.x;
            h.y1 = static_cast<int16_t>(std::min(s.y, p.y));
            h.x2 = static_cast<int16_t>(vertical ? std::max(Right(s), Right(p)) : Right(p));
            h.y2 = static_cast<int16_t>(std::max(Bottom(s), Bottom(p)));
            continue;
        }
        const CharBoxNode& start = *boxes[i];
        int c = start.x, d = start.y, bottom = Bottom(start), right = Right(start);
        bool abutting = true;
        // A slash after its upper ring, the ring starting the run.
        const auto slash_after_ring = [&](int j) { return j == i + 1 && ring_at_end(j, i, true); };
        for (int j = i + 1; j < n && (!full[j] || radical_before(i, j) || cap_before(i, j) || slash_after_ring(j));
             ++j) {
            if (singles + written >= MAX_CUT_HYPOTHESES) {
                OCR_FREE(block);
                *status = REC_LIMIT;
                return 0;
            }
            const CharBoxNode& box = *boxes[j];
            int x1, y1, x2, y2;
            if (!vertical) {
                bottom = std::max(bottom, Bottom(box));
                d = std::min<int>(d, box.y);
                x1 = c, y1 = d, x2 = Right(box), y2 = bottom;
                if (j > i + 1 && slash_after_ring(j - 1)) x2 = std::max(x2, Right(*boxes[j - 1]));
            } else {
                right = std::max(right, Right(box));
                c = std::min<int>(c, box.x);
                x1 = c, y1 = d, x2 = right, y2 = Bottom(box);
            }
            abutting = abutting && !vertical && box.x <= Right(*boxes[j - 1]) + 1;
            if ((vertical ? y2 - y1 : x2 - x1) > (abutting ? piece_limit : limit)) break;
            CutHypothesis& h = out[written++];
            h.first = static_cast<int16_t>(i);
            h.last = static_cast<int16_t>(j);
            h.x1 = static_cast<int16_t>(x1);
            h.y1 = static_cast<int16_t>(y1);
            h.x2 = static_cast<int16_t>(x2);
            h.y2 = static_cast<int16_t>(y2);
            if (full[j] && !(slash_after_ring(j) && ring_at_end(j, j + 1, false))) break;
            if (j > i + 1 && full[j - 1] && slash_after_ring(j - 1)) break;
        }
    }
    OCR_FREE(block);
    return written;
}

void hyp_frame(const CutHypothesis& hyp, const TextLineNode& line, int a, int16_t frame[4], bool overlapping) {
    const bool vertical = line.dir == kVerticalLine;
    // Along the line: x for horizontal lines, y for vertical ones; across: the other.
    auto alongLo = [&](const CharBoxNode& b) -> int { return vertical ? b.y : b.x; };
    auto alongHi = [&](const CharBoxNode& b) -> int { return vertical ? Bottom(b) : Right(b); };
    auto acrossLo = [&](const CharBoxNode& b) -> int { return vertical ? b.x : b.y; };
    auto acrossHi = [&](const CharBoxNode& b) -> int { return vertical ? Right(b) : Bottom(b); };
    const CharBoxNode* boxes = line.chars;
    const int lineLo = vertical ? line.x1 : line.y1, lineHi = vertical ? line.x2 : line.y2;

    int q1 = lineLo, q2 = lineHi, e = lineHi - lineLo + 1;
    if (a < e) {
        int g = acrossLo(boxes[hyp.first]), h = acrossHi(boxes[hyp.first]);
        for (int k = hyp.first + 1; k <= hyp.last; ++k) {
            g = std::min(g, acrossLo(boxes[k]));
            h = std::max(h, acrossHi(boxes[k]));
        }
        e = h - g + 1;
        if (e < a) {
            const int above = g - lineLo, below = lineHi - h;
            q1 = g - (a - e) * above / (above + below);
            q2 = h + below * (a - e) / (above + below);
            e = q2 - q1 + 1;
        } else {
            q1 = g;
            q2 = h;
        }
    }

    const int f = alongLo(boxes[hyp.first]), g = alongHi(boxes[hyp.last]), h = g - f + 1;
    int l = hyp.first > 0 ? alongHi(boxes[hyp.first - 1]) : (h < e ? g - e : f);
    l = std::max(l, 0);
    int m = hyp.last + 1 < line.count ? alongLo(boxes[hyp.last + 1]) : (h < e ? f + e : g);
    if (overlapping) l = std::min(l, f - 1), m = std::max(m, g + 1);
    int p1 = f, p2 = g;
    if (h < e) {
        const int o = m - l - 1;
        if (e < o) {
            p1 = f - (f - l - 1) * (e - h) / (o - h);
            p2 = g + (m - g - 1) * (e - h) / (o - h);
        } else {
            p1 = l + 1;
            p2 = m - 1;
        }
    }
    if (vertical) {
        frame[0] = static_cast<int16_t>(q1), frame[1] = static_cast<int16_t>(p1);
        frame[2] = static_cast<int16_t>(q2), frame[3] = static_cast<int16_t>(p2);
    } else {
        frame[0] = static_cast<int16_t>(p1), frame[1] = static_cast<int16_t>(q1);
        frame[2] = static_cast<int16_t>(p2), frame[3] = static_cast<int16_t>(q2);
    }
}

int hyp_candidate_order(const void* a, const void* b) {
    const auto* x = static_cast<const CandidatePair*>(a);
    const auto* y = static_cast<const CandidatePair*>(b);
    if (x->dist != y->dist) return x->dist < y->dist ? -1 : 1;
    return x->code < y->code ? -1 : x->code > y->code ? 1 : 0;
}

int32_t hyp_classify(CutHypothesis* first, int count, CandidatePair* slots, const TextLineNode& line, int ncand,
                     const uint8_t* image, uint16_t width, int char_size, int h, const CodeFilter* filter,
                     RecognitionWork* work, const OverhangPieces* pieces) {
    GlobalData* g = work->global;
    const bool twoPass = (g->dictionary_flags & kOptWideMerge) != 0;
    if (overhang_split_applies(g->category_word)) h = LatinLineHeight(line, h);
    const int read_size = overhang_split_applies(g->category_word) ? LatinReadingSize(line, h) : h;
    for (int j = 0; j < count; ++j) {
        CutHypothesis& hyp = first[j];
        hyp.cands = slots + static_cast<size_t>(j) * HYP_CANDIDATES;
        int16_t frame[4];
        hyp_frame(hyp, line, h, frame, pieces && pieces->count);
        hyp.fx1 = frame[0], hyp.fy1 = frame[1], hyp.fx2 = frame[2], hyp.fy2 = frame[3];
        const int16_t box[4] = {hyp.x1, hyp.y1, hyp.x2, hyp.y2};
        // What the classifier reads: the page, or the piece's own image.
        const OverhangPiece* piece = pieces && hyp.first == hyp.last ? pieces->of(hyp.first) : nullptr;
        const uint8_t* pixels = piece ? pieces->bits + piece->offset : image;
        const uint16_t pixels_width = piece ? static_cast<uint16_t>(piece->width) : width;
        const int16_t piece_box[4] = {0, 0, static_cast<int16_t>(piece ? piece->width - 1 : 0),
                                      static_cast<int16_t>(piece ? piece->height - 1 : 0)};
        const int16_t* read_box = piece ? piece_box : box;

        // A small mark keeps only the symbol and half-width katakana classes it may belong to;
        // a heavy comma or stop of a line with Latin letters the symbol classes alone.
        const uint32_t saved = g->category_word;
        constexpr uint32_t kMarkClasses = 0x0040 | 0x0400 | 0x1000;
        constexpr uint32_t kSymbolClasses = CAT_FULL_SYMBOL | CAT_HALF_SYMBOL;
        const bool latin_line = overhang_split_applies(saved);
        const bool small = checkchar_box_relation(box, frame, 0, h, 0.35f) == 1;
        const bool heavy = !small && (latin_line || latin_beside_japanese(saved)) &&
                           LowHeavyMark(hyp, line, frame, h) && (saved & kSymbolClasses);
        const bool reduced = heavy || (small && (saved & kMarkClasses));
        if (reduced) g->category_word = saved & (heavy ? kSymbolClasses : kMarkClasses);

        int32_t status = 0, method = 0;
        if (!twoPass) {
            hyp.score = classify_char_box(read_box, hyp.cands, line.dir, pixels, pixels_width, ncand, char_size, read_size, &status, filter,
                                          0, &method, nullptr, work, latin_line);
        } else {
            auto* temp = static_cast<CandidatePair*>(OCR_CALLOC(kDoubleSlots, sizeof(CandidatePair)));
            if (!temp) {
                g->category_word = saved;
                return REC_NO_MEMORY;
            }
            const uint16_t firstScore = classify_char_box(read_box, temp, line.dir, pixels, pixels_width, ncand, char_size, read_size,
                                                          &status, nullptr, 0, &method, nullptr, work, latin_line);
            bool merged = false;
            if (status == 0 && method != kNormNoAlternative) {
                const float confidence = char_confidence_from_distance(reinterpret_cast<const uint16_t*>(temp));
                if (static_cast<int>(confidence * 1000) <= 800) {
                    const uint16_t secondScore = classify_char_box(read_box, temp + HYP_CANDIDATES, line.dir, pixels,
                                                                   pixels_width,
                                                                   ncand, char_size, read_size, &status, nullptr, 1, &method,
                                                                   nullptr, work, latin_line);
                    if (status == 0) {
                        hyp.score = std::min(firstScore, secondScore);
                        std::qsort(temp, kDoubleSlots, sizeof(CandidatePair), hyp_candidate_order);
                        int copied = 0;
                        for (int i = 0; i < kDoubleSlots && copied < HYP_CANDIDATES; ++i)
                            if (temp[i].code && temp[i].dist) hyp.cands[copied++] = temp[i];
                        merged = true;
                    }
                }
            }
            if (status == 0 && !merged) {
                hyp.score = firstScore;
                std::memcpy(hyp.cands, temp, sizeof(CandidatePair) * HYP_CANDIDATES);
            }
            OCR_FREE(temp);
        }
        if (reduced) g->category_word = saved;
        // A face of small x-height under tall ascenders and long descenders
        // (dkg Handwriting: o and n 15-18 pixels in frames of 60-70) has its
        // small letters under the marks' share of the frame, and among the
        // marks alone they read as full stops, rings and quotes ("t. the",
        // ".n 18", "the \"ew"). A Latin line's small box whose best mark is a
        // poor match is read among every class as well, and takes that
        // reading where a letter or digit leads it, clearly nearer; a real
        // mark, which no letter beats, keeps its reading.
        if (status == 0 && small && reduced && latin_line && hyp.score > kPoorMarkReading) {
            CandidatePair all[HYP_CANDIDATES] = {};
            const uint16_t d = classify_char_box(read_box, all, line.dir, pixels, pixels_width, ncand, char_size,
                                                 read_size, &status, filter, 0, &method, nullptr, work, latin_line);
            if (status != 0) return status;
            if (LetterOrDigit(all[0].code) && 10 * d < 9 * hyp.score) {
                std::memcpy(hyp.cands, all, sizeof(all));
                hyp.score = d;
            }
        }
        if (status != 0) return status;
    }
    return REC_OK;
}
