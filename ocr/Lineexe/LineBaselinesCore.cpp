#include "ocr/Lineexe/LineBaselinesCore.h"

#include "ocr/Lineexe/CandidatePostCheck.h"
#include "ocr/Lineexe/Checkchar.h"
#include "ocr/Lineexe/Checkchar2.h"
#include "ocr/Lineexe/GapThreshold.h"
#include "ocr/Lineexe/JoinedLetters.h"
#include "ocr/Lineexe/OverhangSplit.h"
#include "ocr/base/OcrStatus.h"
#include "ocr/base/LineRecords.h"
#include "ocr/base/TextLineNode.h"
#include "ocr/base/GlobalData.h"
#include "ocr/base/TrackedAlloc.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <climits>
#include <cstring>
#include <cstdlib>
#include <vector>

namespace baseline_core {
namespace {

constexpr int kTopSet = 1, kBottomSet = 2;

bool LineBaselinesCoreIn(int v, int lo, int hi) { return v >= lo && v <= hi; }

// Which fit sets a character with this code and box joins.
int Sets(const Rules& r, int mode, uint16_t code, int width, int height) {
    if (mode == 0) {
        const uint8_t k = r.letter_class(code);
        const bool digit = r.digit_class(code, width, height) == 9;
        int sets = 0;
        if (k == 5 || k == 9 || k == 21 || k == 25 || digit) sets |= kTopSet;
        if (LineBaselinesCoreIn(k, 1, 4) || LineBaselinesCoreIn(k, 17, 20) || k == 9 || k == 25 || digit) sets |= kBottomSet;
        return sets;
    }
    if (mode == 1) {
        const uint8_t k = checkchar2_kana_class(code);
        return k == 9 || k == 25 ? kTopSet | kBottomSet : 0;
    }
    return r.digit_class(code, width, height) == 153 ? kTopSet | kBottomSet : 0;
}

// The sums of one fit set (single precision) and its horizontal extent.
struct SetSums {
    float sx = 0, sy = 0, sxx = 0, sxy = 0;
    int n = 0;
    int left = 0, right = 0;  // of the first and the last contributing character
    void add(int x, int y, int l, int rgt) {
        const float fx = static_cast<float>(x), fy = static_cast<float>(y);
        sx += fx, sy += fy, sxx += fx * fx, sxy += fx * fy;
        if (n == 0) left = l;
        right = rgt;
        ++n;
    }
};

// The sums of both sets of one line, and the line's own slope fit.
struct LineFit {
    SetSums top, bottom;
    float slope = 0;
    bool has_top = false, has_bottom = false;
    int extent = 0;  // from the first box's left edge to the last one's right edge
};

// Adds a set's sums to the slope totals and marks it when it has two points.
void AddSet(const SetSums& s, float* totals, bool* mark) {
    if (s.n < 2) return;
    const float n = static_cast<float>(s.n);
    totals[0] += s.sxx, totals[1] += s.sxy;
    totals[2] += s.sx * s.sx / n, totals[3] += s.sx * s.sy / n;
    *mark = true;
}

// The slope of the totals; false when there is none (all centres equal).
// A level line (numerator 0) has slope 0 and keeps its marks.
bool Slope(const float* totals, float* slope) {
    const float num = totals[1] - totals[3], den = totals[0] - totals[2];
    *slope = 0;
    if (den == 0) return false;
    *slope = num / den;
    return true;
}

const CandidatePair& Head(const TextLineNode& line, int k) { return line.cands[k].pairs[0]; }
bool Usable(const TextLineNode& line, int k) { return Head(line, k).dist < 1000; }

int Truncate(float v) { return static_cast<int>(v); }

}  // namespace

int fit_lines(const Rules& r, TextLineNode* lines, LineBaseline* records, int count, int mode) {
    if (r.letters_only && mode != 0) return 14;
    if (count <= 0) return 0;
    auto* fits = static_cast<LineFit*>(OCR_CALLOC(static_cast<size_t>(count), sizeof(LineFit)));
    if (!fits) return 1;
    const float factor = mode == 0 ? 0.04f : 0.5f;
    int i = 0;
    for (TextLineNode* line = lines; line && i < count; line = line->next, ++i) {
        LineFit& f = fits[i];
        f = LineFit{};
        if (!line->cands || line->count <= 0) continue;
        for (int k = 0; k < line->count; ++k) {
            if (!Usable(*line, k)) continue;
            const CharBoxNode& c = line->chars[k];
            const int sets = Sets(r, mode, Head(*line, k).code, c.width, c.height);
            const int x = c.x + c.width / 2, right = c.x + c.width - 1;
            if (sets & kTopSet) f.top.add(x, c.y, c.x, right);
            if (sets & kBottomSet) f.bottom.add(x, c.y + c.height, c.x, right);
        }
        float totals[4] = {0, 0, 0, 0};
        AddSet(f.top, totals, &f.has_top);
        AddSet(f.bottom, totals, &f.has_bottom);
        const CharBoxNode& first = line->chars[0];
        const CharBoxNode& last = line->chars[line->count - 1];
        f.extent = last.x + last.width - 1 - first.x;
        const float limit = static_cast<float>(f.extent) * factor;
        if (f.has_top && static_cast<float>(f.top.right - f.top.left) < limit) f.has_top = false;
        if (f.has_bottom && static_cast<float>(f.bottom.right - f.bottom.left) < limit) f.has_bottom = false;
        if (!Slope(totals, &f.slope)) f.has_top = f.has_bottom = false;
    }
    const int used = i;
    const uint8_t written_mode = r.letters_only ? 0 : static_cast<uint8_t>(mode);
    // The lines' extents: a line of a word or two (a paragraph's last line)
    // fits its slope to a few boxes, and a g read as a digit there, its tail
    // taken for a foot, tilts it steeply (Comfortaa at 11 pt: "pages." alone
    // on its line, slope -0.16), which the mean over the page's lines passed
    // on to every line (-0.006: the long lines' baselines 6-7 pixels low at
    // their start and high at their end, and their u read y, p read P). The
    // common slope is the mean over the lines at least a quarter as long as
    // the longest marked one; a page of short lines keeps them all.
    int widest = 0;
    for (i = 0; i < used; ++i)
        if (fits[i].has_top || fits[i].has_bottom) widest = std::max(widest, fits[i].extent);
    float slope_sum = 0;
    int marked = 0;
    for (i = 0; i < used; ++i) {
        LineBaseline& b = records[i];
        b.slope = fits[i].slope;
        b.has_top = b.has_bottom = 0;
        b.mode = written_mode;
        if ((fits[i].has_top || fits[i].has_bottom) && fits[i].extent * 4 >= widest)
            slope_sum += fits[i].slope, ++marked;
    }
    if (marked == 0) {
        OCR_FREE(fits);
        return 0;
    }
    const float slope = slope_sum / static_cast<float>(marked);
    i = 0;
    for (TextLineNode* line = lines; line && i < used; line = line->next, ++i) {
        LineBaseline& b = records[i];
        const LineFit& f = fits[i];
        b.slope = slope;
        // Without two points a line passes through its extreme character.
        // A mark under half the line's tallest box tells neither edge: a
        // short last line of a face whose kana read far from the templates
        // ("ださい。" in cwTeX Ming at 12 pt, the stop the one character read
        // under 1,000) framed every box to the stop's height, and the stop
        // read as a circle in its own frame. Such a line keeps its frames.
        int top_k = -1, bottom_k = -1, tallest = 0;
        for (int k = 0; line->cands && k < line->count; ++k) {
            tallest = std::max<int>(tallest, line->chars[k].height);
            if (!Usable(*line, k)) continue;
            const CharBoxNode& c = line->chars[k];
            if (top_k < 0 || c.y < line->chars[top_k].y) top_k = k;
            if (bottom_k < 0 || c.y + c.height > line->chars[bottom_k].y + line->chars[bottom_k].height) bottom_k = k;
        }
        const auto small_mark = [&](int k) { return k >= 0 && 2 * line->chars[k].height < tallest; };
        if ((f.top.n < 2 && small_mark(top_k)) || (f.bottom.n < 2 && small_mark(bottom_k))) continue;
        if (f.top.n >= 2) {
            b.top_intercept = (f.top.sy - slope * f.top.sx) / static_cast<float>(f.top.n);
        } else if (top_k >= 0) {
            const CharBoxNode& c = line->chars[top_k];
            b.top_intercept = static_cast<float>(c.y) - slope * static_cast<float>(c.x + c.width - 1);
        } else {
            continue;  // a line without usable characters has nothing to pass through
        }
        if (f.bottom.n >= 2) {
            b.bottom_intercept = (f.bottom.sy - slope * f.bottom.sx) / static_cast<float>(f.bottom.n);
        } else {
            const CharBoxNode& c = line->chars[bottom_k];
            b.bottom_intercept = static_cast<float>(c.y + c.height - 1) - slope * static_cast<float>(c.x + c.width - 1);
        }
        b.has_top = b.has_bottom = 1;
    }
    OCR_FREE(fits);
    return 0;
}

int fit_list(const Rules& r, EvalCharNode* first, LineBaseline* record, int count, int mode) {
    if (r.letters_only && mode != 0) return 14;
    auto* fits = static_cast<LineFit*>(OCR_CALLOC(static_cast<size_t>(std::max(count, 1)), sizeof(LineFit)));
    if (!fits) return 1;
    LineFit& f = fits[0];
    f = LineFit{};
    const float factor = mode == 0 || r.letters_only ? 0.04f : 0.25f;
    const EvalCharNode* last = first;
    for (const EvalCharNode* c = first; c; c = c->next) {
        last = c;
        if (!c->cands || c->cands[0].dist >= 1000) continue;
        const int sets = Sets(r, mode, c->cands[0].code, c->x2 - c->x1 + 1, c->y2 - c->y1 + 1);
        const int x = c->x1 + (c->x2 - c->x1 + 1) / 2;
        if (sets & kTopSet) f.top.add(x, c->y1, c->x2, c->x2);
        if (sets & kBottomSet) f.bottom.add(x, c->y2 + 1, c->x2, c->x2);
    }
    float totals[4] = {0, 0, 0, 0};
    AddSet(f.top, totals, &f.has_top);
    AddSet(f.bottom, totals, &f.has_bottom);
    if (first) {
        const float limit = static_cast<float>(last->x2 - first->x2) * factor;
        if (f.has_top && static_cast<float>(f.top.right - f.top.left) < limit) f.has_top = false;
        if (f.has_bottom && static_cast<float>(f.bottom.right - f.bottom.left) < limit) f.has_bottom = false;
    }
    record->has_top = f.has_top ? 1 : 0;
    record->has_bottom = f.has_bottom ? 1 : 0;
    if (f.has_top || f.has_bottom) {
        Slope(totals, &record->slope);
        if (f.top.n >= 2) record->top_intercept = (f.top.sy - record->slope * f.top.sx) / static_cast<float>(f.top.n);
        if (f.bottom.n >= 2)
            record->bottom_intercept = (f.bottom.sy - record->slope * f.bottom.sx) / static_cast<float>(f.bottom.n);
        record->mode = r.letters_only ? 0 : static_cast<uint8_t>(mode);
    }
    OCR_FREE(fits);
    return 0;
}

int extend_frames(const Rules& r, TextLineNode* lines, const LineBaseline* records, int image_height, int mode) {
    int i = 0;
    for (TextLineNode* line = lines; line; line = line->next, ++i) {
        const LineBaseline& b = records[i];
        // A line of one box has no baselines but its own edges: its frame
        // stays as the recogniser set it (a mark alone on its line takes
        // the page's character size there).
        if (!line->cands || (!b.has_top && !b.has_bottom) || line->count < 2) continue;
        for (int k = 0; k < line->count; ++k) {
            const bool symbol = r.symbol(Head(*line, k).code);
            if (symbol != (mode == 0)) continue;
            CharBoxNode& c = line->chars[k];
            const float x = static_cast<float>(c.x + c.width / 2);
            if (b.has_top)
                c.fy1 = static_cast<int16_t>(std::max(0, std::min<int>(c.y, Truncate(b.slope * x + b.top_intercept))));
            if (b.has_bottom)
                c.fy2 = static_cast<int16_t>(std::min(
                    image_height - 1, std::max(c.y + c.height - 1, Truncate(b.slope * x + b.bottom_intercept))));
        }
    }
    return 0;
}

int extend_list_frames(const Rules& r, EvalCharNode* first, const LineBaseline* record, int mode) {
    for (EvalCharNode* c = first; c; c = c->next) {
        if (!c->cands || r.symbol(c->cands[0].code) != (mode == 0)) continue;
        const float x = static_cast<float>(c->x1 + (c->x2 - c->x1 + 1) / 2);
        if (record->has_top)
            c->fy1 = static_cast<int16_t>(std::min<int>(c->y1, Truncate(record->slope * x + record->top_intercept)));
        if (record->has_bottom)
            c->fy2 = static_cast<int16_t>(std::max<int>(c->y2, Truncate(record->slope * x + record->bottom_intercept)));
    }
    return 0;
}

int height_above_baseline(const CharBoxNode& c, float slope, float bottom_intercept) {
    int h = Truncate(slope * static_cast<float>(c.x + c.width / 2) + bottom_intercept) - c.y + 1;
    h = std::min<int>(h, c.height);
    return h > 0 && h < c.height ? h : -1;
}

// True when the heights at or below t and those above it both occur and the
// lower ones' mean is at most 0.85 of the upper ones'.
bool HeightClassesApart(const int* h, int max_height, int t) {
    double n0 = 0, s0 = 0, n1 = 0, s1 = 0;
    for (int i = 0; i <= max_height; ++i) {
        if (i <= t) n0 += h[i], s0 += static_cast<double>(i) * h[i];
        else n1 += h[i], s1 += static_cast<double>(i) * h[i];
    }
    return n0 > 0 && n1 > 0 && s0 / n0 <= 0.85 * (s1 / n1);
}

// True when the heights at or below t lie within a pixel of the lowest, and
// those above it start three pixels or more over the highest of them.
bool TightClassesApart(const int* h, int max_height, int t) {
    int lo = -1, top = -1, above = -1;
    for (int i = 0; i <= max_height; ++i) {
        if (!h[i]) continue;
        if (i <= t) {
            if (lo < 0) lo = i;
            top = i;
        } else if (above < 0) {
            above = i;
        }
    }
    return lo >= 0 && above >= 0 && top - lo <= 1 && above - top >= 3;
}

// True when more of the line's letters of full height and tall digits (as
// the x-height threshold counts them) are at most t high than above it.
bool TallBelow(const Rules& r, const TextLineNode& line, int t) {
    int below = 0, above = 0;
    for (int k = 0; k < line.count; ++k) {
        if (!Usable(line, k)) continue;
        const uint16_t code = Head(line, k).code;
        const uint8_t cls = r.letter_class(code);
        if (!r.tall_digit(code) && cls != 9 && cls != 25) continue;
        if (line.chars[k].height <= t) ++below;
        else ++above;
    }
    return below > above;
}

int otsu(const int* histogram, int length, int count, int* index) {
    *index = 0;
    if (length <= 0 || count <= 0) return 0;
    auto* p = static_cast<float*>(OCR_MALLOC(sizeof(float) * static_cast<size_t>(length)));
    if (!p) return 1;
    float mean = 0;
    for (int i = 0; i < length; ++i) {
        p[i] = static_cast<float>(histogram[i]) / static_cast<float>(count);
        mean += static_cast<float>(i) * p[i];
    }
    float omega = 0, mu = 0, best = 0;
    for (int t = 0; t < length; ++t) {
        omega += p[t];
        mu += static_cast<float>(t) * p[t];
        const float spread = omega * (1 - omega);
        const float d = mean * omega - mu;
        const float variance = spread < 0.00001f ? 0.0f : d * d / spread;
        if (variance > best) best = variance, *index = t;
    }
    OCR_FREE(p);
    return 0;
}

int xheight_threshold(const Rules& r, const TextLineNode* line, float slope, float bottom_intercept, uint32_t flags,
                      int* threshold, int mode, bool any_distance, bool* both_classes, bool without_pairs) {
    if (both_classes) *both_classes = false;
    if (r.letters_only && mode != 0) return 14;
    *threshold = 0;
    if (!line->cands || line->count <= 0) return 0;
    const bool has_bottom = (flags & 0xFF) != 0;
    if (mode != 0) {
        // Kana: the height of the centre above the frame's bottom.
        int lowest = INT_MAX, c = 0;
        bool tall = false;
        for (int k = 0; k < line->count; ++k) {
            if (!Usable(*line, k)) continue;
            const CharBoxNode& ch = line->chars[k];
            const uint16_t code = Head(*line, k).code;
            const uint8_t kana = checkchar2_kana_class(code);
            const bool square = mode == 1 ? (kana == 9 || kana == 25) : r.kanji(code);
            const int v = ch.fy2 - ch.height / 2 - ch.y;
            if (square && v >= 0) tall = true, lowest = std::min(lowest, v);
            if (LineBaselinesCoreIn(kana, 1, 4) || LineBaselinesCoreIn(kana, 17, 20)) ++c;
        }
        if (c > 0 && tall) *threshold = static_cast<int>(static_cast<float>(lowest) * 0.9f);
        return 0;
    }
    const int max_height = checkchar_line_max_height(line);
    auto* h = static_cast<int*>(OCR_CALLOC(static_cast<size_t>(max_height) + 1, sizeof(int)));
    if (!h) return 1;
    int n = 0, c = 0, jq = 0, jg = 0, jy = 0;
    float ambiguous = 0, sum_q = 0, sum_g = 0, sum_y = 0;
    bool tall = false, xheight = false;
    for (int k = 0; k < line->count; ++k) {
        if (!any_distance && !Usable(*line, k)) continue;
        const CharBoxNode& ch = line->chars[k];
        const uint16_t code = Head(*line, k).code;
        const uint8_t cls = r.letter_class(code);
        const int height = ch.height;
        if (cls == 5 || cls == 21) {
            sum_q += static_cast<float>(height), ++jq;
        } else if (cls == 6 || cls == 22) {
            sum_g += static_cast<float>(height), ++jg;
        } else if (cls == 7 || cls == 23) {
            sum_y += static_cast<float>(height), ++jy;
        } else if (r.tall_digit(code) || cls == 9 || cls == 25) {
            ++h[height], ++n, tall = true;
        } else if (cls == 3 || cls == 19) {
            ++h[height], ++n, xheight = true;
        } else if (cls == 1 || cls == 2 || cls == 17 || cls == 18) {
            ++h[height], ++n, ambiguous += static_cast<float>(height), ++c;
        } else if ((cls == 8 || cls == 24) && has_bottom) {
            const int above = height_above_baseline(ch, slope, bottom_intercept);
            if (above > 0) ++h[above], ++n, ambiguous += static_cast<float>(above), ++c;
        }
    }
    int status = 0;
    if (c > 0 || (without_pairs && xheight)) {
        int lo = 0, hi = 0;
        for (int i = 0; i <= max_height; ++i)
            if (h[i]) {
                lo = i;
                break;
            }
        for (int i = max_height; i >= 0; --i)
            if (h[i]) {
                hi = i;
                break;
            }
        bool decided = false;
        if (tall && xheight) {
            status = otsu(h, max_height + 1, n, threshold);
            decided = true;
            if (both_classes) *both_classes = true;
            // Otsu's split falls on the top of the lower class, so where
            // the heights leave a gap over it, the round small letters
            // that overshoot the flat ones by a pixel and were not counted
            // (read less well) passed it and took the capital's case
            // (DejaVu Serif Bold at 12 pt: n, r, u 27 pixels, capitals 36-39,
            // the threshold 27, and o, c, s of 28 read "InvOiCe", "MOSt",
            // "CuStOmerS"). A pixel of the gap is theirs; every height
            // counted keeps its class.
            if (!status && *threshold + 2 <= max_height && !h[*threshold + 1] && !h[*threshold + 2]) ++*threshold;
        } else if (static_cast<float>(lo) <= 0.85f * static_cast<float>(hi)) {
            // Heights spread this wide without x-height letters seen are two
            // classes only where Otsu's split leaves them apart: a line of
            // capitals of an informal face (Humor Sans at 10 pt: 23-29
            // pixels, a few of 31) spans the 0.8 as well, and the split made
            // small letters of half its S, V, W and X. The x-height letters of
            // the Latin faces are at most 0.8 of the tall ones, so the lower
            // class's mean must be at most 0.85 of the upper's.
            // Nor where the letters of full height fall below the split
            // (Humor Sans at 10 pt: its C of 31 pixels against capitals of
            // 23-28, so that in a line of capitals with many C the two
            // classes passed for apart and the split made small letters of
            // its O, S and U): a line whose small letters are split off has
            // its capitals and ascenders above the threshold.
            // A monospaced face's x-height stands at 0.82 of its capitals
            // (Cousine and Liberation Mono at 10 pt: u and s 23 pixels, A
            // and t 28), so a paragraph's last line "August." with no
            // x-height letter outside the case pairs took every letter as
            // tall and read "AUgUSt.". Spread up to 0.85, the heights are
            // two classes where each is tight and a gap parts them
            // (TightClassesApart); an informal face's capitals spread
            // over every height between (Humor Sans).
            status = otsu(h, max_height + 1, n, threshold);
            decided = status != 0 ||
                      (HeightClassesApart(h, max_height, *threshold) && !TallBelow(r, *line, *threshold) &&
                       (static_cast<float>(lo) <= 0.8f * static_cast<float>(hi) ||
                        TightClassesApart(h, max_height, *threshold)));
            if (!decided) *threshold = 0;
        }
        if (decided) {
            // Otsu's threshold (or its failure) stands.
        } else if (tall) {
            *threshold = lo - 1;
        } else if (xheight) {
            // A pixel over the highest of them: a round letter read less
            // well (not counted) overshoots the letters read well by a pixel
            // at the larger sizes, while a capital stands at least a fifth
            // taller (FreeMono Bold at 12 pt: a line whose letters read well,
            // a, e, o, s and u among them, stood 23 pixels high read its c of
            // 24 as C, "you Could", "one Colour").
            *threshold = hi + 1;
            // A line of x-height letters alone with none of the case pairs
            // has no case to decide by it: its letters are small.
            if (c == 0 && both_classes) *both_classes = true;
        } else if (jq || jg || jy) {
            const float d = jy ? sum_y / static_cast<float>(jy) : jg ? sum_g / static_cast<float>(jg)
                                                                     : sum_q / static_cast<float>(jq);
            const float mean = ambiguous / static_cast<float>(c);
            *threshold = d - 0.03f * d < mean && mean < d + 0.03f * d ? lo - 1 : hi;
        }
    }
    OCR_FREE(h);
    return status;
}

uint16_t case_decide(int threshold, int value, uint16_t code, int letter_class, const RecognitionWork* work,
                     const CasePair* full_pairs) {
    const uint32_t mask = work && work->global ? work->global->category_word : 0;
    const bool half = letter_class == 1 || letter_class == 2 || letter_class == 8;
    const bool full = letter_class == 17 || letter_class == 18 || letter_class == 24;
    if (!half && !full) return code;
    const CasePair* rows = half ? case_pairs_half : full_pairs;
    const uint32_t upper = half ? CAT_HALF_UPPER : CAT_FULL_UPPER, lower = half ? CAT_HALF_LOWER : CAT_FULL_LOWER;
    for (int i = 0; i < 9; ++i) {
        if (value > threshold && code == rows[i].small) return (mask & upper) ? rows[i].capital : code;
        if (value <= threshold && code == rows[i].capital) return (mask & lower) ? rows[i].small : code;
    }
    return code;
}

namespace {

// The half-width ideographic full stop (Shift_JIS ｡), which a rough face's
// small o reads as.
constexpr uint16_t kHalfWidthStop = 0xA1;
// Marks a geometric face's o and c read as (Shift_JIS ○ ◎ ◯ 〇 ⊂).
constexpr uint16_t kRingMark = 0x819B, kDoubleRingMark = 0x819D, kLargeRingMark = 0x81FC, kIdeographicZero = 0x815A,
                   kSubsetMark = 0x81BC;
bool NumberWordEnds(const TextLineNode& line, int left, int word_gap, int digit_width);
bool RoundMark(uint16_t c) {
    return c == kRingMark || c == kDoubleRingMark || c == kLargeRingMark || c == kIdeographicZero || c == kSubsetMark;
}

bool HalfLetter(uint16_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool HalfDigit(uint16_t c) { return c >= '0' && c <= '9'; }

// The letter where the category word takes its case, else the code read.
uint16_t allowed_letter(uint32_t mask, uint16_t letter, uint16_t code) {
    return (mask & (letter >= 'a' ? CAT_HALF_LOWER : CAT_HALF_UPPER)) ? letter : code;
}

// Box k reaches below the foot of the box before or after it in its word
// (a gap under the word-gap threshold) by a quarter of the x-height
// threshold t.
bool DescendsBelowANeighbour(const TextLineNode& line, int k, int t, int word_gap) {
    const CharBoxNode& c = line.chars[k];
    const int foot = c.y + c.height;
    for (const int n : {k - 1, k + 1}) {
        if (n < 0 || n >= line.count) continue;
        const CharBoxNode& o = line.chars[n];
        const int gap = n < k ? c.x - (o.x + o.width) : o.x - (c.x + c.width);
        if (gap < word_gap && (foot - (o.y + o.height)) * 4 >= t) return true;
    }
    return false;
}

bool SmallVowel(uint16_t c) { return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u' || c == 'y'; }

bool NumberWordEnds(const TextLineNode& line, int left, int word_gap, int digit_width);

// Whether the small letters after box k (a stroke read I at a word's start),
// as `letter_at` takes them, up to the word's end or its first box of
// another kind, make one of the few words of prose that begin with a capital
// I and a small vowel: the names Ian, Iain, Iago, Iona, Iowa, Iota and the
// words Ion, Ions, Ionic, Iodine. Any other such word is an l's.
template <class LetterAt>
bool WordOfIAndAVowel(const TextLineNode& line, int k, int word_gap, const LetterAt& letter_at) {
    static constexpr const char* kWords[] = {"an", "ain", "ago", "ona", "owa", "ota", "on", "ons", "onic", "odine"};
    char rest[8] = {};
    int size = 0;
    for (int n = k + 1; n < line.count; ++n) {
        const CharBoxNode& a = line.chars[n - 1];
        if (line.chars[n].x - (a.x + a.width) >= word_gap) break;
        const uint16_t l = letter_at(n);
        if (l < 'a' || l > 'z') break;
        if (size == 6) return false;
        rest[size++] = static_cast<char>(l);
    }
    for (const char* w : kWords)
        if (std::strcmp(rest, w) == 0) return true;
    return false;
}

// A 0, a bar | or a capital I read among letters. The classifier cannot
// tell 0 from o and O, nor a bar or I from l, in the faces whose o is narrow
// and whose l is a plain stroke (condensed and light sans faces: "0f",
// "0nly", "|icense", "c|aims", "Iicense"), and a word of letters has no 0 or
// bar. A 0 or | with a letter of the same word beside it (the gap to it under
// the line's word-gap threshold, box to box) and no digit so beside it is
// taken as the letter: the 0 as O above the line's x-height threshold and o
// at or below it; the bar as l after a small letter, or after a capital
// when a small letter follows, and at a word's start as l before a small
// vowel (license, law, library against If, In, It), else as I. A capital I
// at a word's start before a small vowel is l in the same way when the
// classifier puts l close behind it (within 1.2 times its distance: Klee
// One's l at 10 pt reads I at 281 and l at 326, 1.16; a word of prose
// begins with l and a small vowel far more often than with I and one).
// The same holds for the other shapes a word of letters shares with digits
// and brackets, where the word itself decides:
// - an l in a word of capitals is I (the sans faces' I and l are one stroke
//   of nearly one height, and a word of capitals reads "THlS", "lN"): a
//   capital on both sides, or a capital after it at the word's start, or
//   two capitals before it at the word's end (so that the name "Al" stays),
//   no small letter in the word's run of letters, and I close behind l among
//   the classifier's candidates (within 1.6 times its distance);
// - a 9 after a small letter, before a small letter or at the word's end,
//   is g (the single-storey g of the monospaced faces: "desi9ned",
//   "followin9"; "9am" and "9th" keep their digit at the word's start), and
//   so is a 9 with a letter beside it that reaches below the baseline by a
//   fifth of its height or more (or below a neighbour's foot), its part
//   above no taller than 1.2 times the x-height threshold (`above`, -1
//   without a baseline): a g's tail, where a 9 stands on the baseline at a
//   digit's height. A 9, 3 or 8 so with an l read 1 or another such g beside
//   it is g too ("91ass", "su99est"). Such a g may start its word
//   ("9ive", "9et") or follow an r whose margin in a monospaced cell passes
//   the word-gap threshold ("pro9ram");
// - a 1 between small letters is the first i or l of its candidates
//   ("str1butlon");
// - an L after a small letter, or before one in a line whose l reads so, is
//   l where l is close behind it among the candidates (an informal face's l
//   with a foot: "heLd"; see the case below);
// - an opening bracket no taller than the x-height with a letter beside it
//   is c (a condensed face's narrow c: "Mar(h"; a bracket spans the line's
//   ascenders and descenders), where it is at least 0.6 of the threshold.
// Latin lines only: beyond the pass's own rule, which changes only the case
// of the case pairs' letters, and kept out of Japanese lines and columns.
// With `either_width` (a Latin line of a page read with Japanese scripts
// beside Latin letters, whose candidates hold both widths of a letter) a
// letter's full-width twin among the candidates counts as the letter where
// the classifier is asked how close it is: Liberation Sans Bold's l at 11 pt
// reads I at 294, Ｉ, ｌ at 427 (1.45) and l only at 484.
// `capital_height` and `ascender_height` are the line's heights of flat
// capitals and of ascenders (StrokeHeights, 0 where too few were read).
uint16_t LetterAmongLetters(const TextLineNode& line, int k, int t, int word_gap, uint32_t mask, int above,
                            bool either_width, bool l_reads_capital, const uint16_t* read, int capital_height,
                            int ascender_height) {
    const CandidatePair* list = line.cands[k].pairs;
    const uint16_t code = list[0].code;
    if (code != '0' && code != '|' && code != 'I' && code != 'l' && code != 'L' && code != '9' && code != '1' &&
        code != '(' && code != '3' && code != '8' && !RoundMark(code))
        return code;
    // The box of the same word `side` boxes away (-1 before, 1 after, -2 two
    // before), -1 where the word ends first.
    auto in_word = [&](int side) {
        const int step = side < 0 ? -1 : 1;
        for (int from = k, n = k + step;; from = n, n += step) {
            if (n < 0 || n >= line.count) return -1;
            const CharBoxNode& a = line.chars[step < 0 ? n : from];
            const CharBoxNode& b = line.chars[step < 0 ? from : n];
            if (b.x - (a.x + a.width) >= word_gap) return -1;
            if (n == k + side) return n;
        }
    };
    // A bar beside a ring read 0 or as a ring mark (〇 ○ ◎ ◯) with o or O
    // close behind among its candidates (within 1.6 times its distance,
    // twice for 〇 as the ring rule below asks), in a word that goes on
    // past the rings with a small letter and holds no other digit: an o of
    // a light or narrow rounded face reads so, and its l a bar (Dosis at 9
    // and 14 pt: "co|our", "|00k", the o as 0 at 375 and o at 387;
    // Quicksand Light at 9-14 pt: "|ongest" before 〇 at 326, O at 355).
    // The ring is decided after the bar, as o by its letters, so the bar
    // kept itself beside a digit. Its neighbour counts as the o it is.
    // A number's 1 read as a bar stands beside its 0 at a word's end, or
    // before other digits.
    int nb = in_word(-1);
    const int na = in_word(1);
    // A figure after an f: the f's hook reaches over the word gap, and a
    // number's word ends there at half the threshold (NumberWordEnds). An
    // old-style 3 reaches below the baseline as a g does, and "of 3.5" read
    // "ofg.5", "of 31 March" "ofg1" (EB Garamond at 10 pt).
    const bool figure_of_a_g = code == '3' || code == '8' || code == '9';
    if (figure_of_a_g && k > 0 && nb == k - 1 && line.cands[nb].pairs[0].code == 'f' &&
        NumberWordEnds(line, nb, word_gap, 0))
        nb = -1;
    auto case_pair = [](uint16_t l) {
        for (const CasePair& r : case_pairs_half)
            if (l == r.small || l == r.capital) return true;
        return false;
    };
    auto ring_of_o = [&](int n) {
        if (n < 0) return false;
        const CandidatePair* ring = line.cands[n].pairs;
        if (ring[0].code != '0' && (!RoundMark(ring[0].code) || ring[0].code == kSubsetMark)) return false;
        const int percent = ring[0].code == kIdeographicZero && !either_width ? 200 : 160;
        for (int j = 1; j < kLineCandidates && ring[j].code; ++j)
            if (ring[j].code == 'o' || ring[j].code == 'O')
                return static_cast<int>(ring[j].dist) * 100 <= static_cast<int>(ring[0].dist) * percent;
        return false;
    };
    bool o_before = false, o_after = false;
    if (code == '|' && (ring_of_o(nb) || ring_of_o(na))) {
        bool digits = false, goes_on[2] = {false, false};
        for (int side = -1; side <= 1; side += 2) {
            int m = side;
            while (ring_of_o(in_word(m))) m += side;
            const int n = in_word(m);
            const uint16_t nc = n < 0 ? 0 : line.cands[n].pairs[0].code;
            goes_on[side > 0] =
                m != side && HalfLetter(nc) && (case_pair(nc) ? line.chars[n].height <= t : nc >= 'a');
            for (int w = n; w >= 0 && !digits; m += side, w = in_word(m))
                digits = HalfDigit(line.cands[w].pairs[0].code);
        }
        o_before = !digits && goes_on[0];
        o_after = !digits && goes_on[1];
    }
    // A word of letters, plain strokes and 0s alone, with a small letter
    // other than a stroke among them and no other digit: a condensed sans's
    // o is as narrow as its 0 and its l a bare stroke read |, so "lo" reads
    // "|0" and "look" "|00k" (Roboto Condensed, DejaVu Sans Condensed, Open
    // Sans Condensed Light at 12 pt). Each kept the other: the 0 was a digit
    // beside the bar, and the bar no letter beside the 0. In such a word a 0
    // counts as the O or o it is below (by its height), for itself and for
    // the boxes beside it.
    auto word_of_letters = [&]() {
        bool small_letter = false;
        for (int side = -1; side <= 1; side += 2)
            for (int m = side < 0 ? 0 : 1;; m += side) {
                const int n = m == 0 ? k : in_word(m);
                if (n < 0) break;
                const uint16_t nc = line.cands[n].pairs[0].code;
                if (!HalfLetter(nc) && nc != '0' && nc != '|') return false;
                small_letter = small_letter || (nc >= 'a' && nc <= 'z' && nc != 'l');
            }
        return small_letter;
    };
    const bool zeros_are_letters = word_of_letters();
    // A ring of half the x-height threshold or more read as the half-width
    // ideographic full stop counts as the o it is: a rough face's small o
    // reads so until a later check takes it back by its letters (Breip at 10
    // and 12 pt: "roIlers", "coIour", whose l had no letter before it and
    // kept the I it was read as), and a full stop is a dot.
    // A q no taller than the x-height threshold (a round letter's overshoot
    // allowed) counts as the a the pass makes of it after this box: a
    // geometric face's single-storey a reads q, and the l before it had no
    // vowel after it (League Spartan Bold at 10 pt: "Iqte" for "late"); a
    // q's tail takes its box well past the threshold.
    auto letter_at = [&](int n) -> uint16_t {
        const uint16_t nc = n < 0 ? 0 : line.cands[n].pairs[0].code;
        if (nc == kHalfWidthStop && 2 * line.chars[n].height >= t) return 'o';
        if (nc == 'q' && (mask & CAT_HALF_LOWER) && line.chars[n].height <= t + std::max(1, t / 10)) return 'a';
        if ((o_before && n == nb) || (o_after && n == na)) return 'o';
        if (nc == '0' && zeros_are_letters) return line.chars[n].height > t ? 'O' : 'o';
        // A half-width katakana mark where the page reads no katakana is
        // dropped from the candidates when the result is made, so its box is
        // the letter behind it: a condensed light face's r reads as the
        // half-width corner bracket ｢ first, r next (Open Sans Condensed
        // Light at 12 pt: ｢ at 884, r at 959), and "rollers" read "r011ers",
        // the run of 0 and 1s after it having no letter before it.
        if (nc >= 0xA1 && nc <= 0xDF && !(mask & CAT_HALF_KATAKANA)) {
            const CandidatePair* l = line.cands[n].pairs;
            int j = 1;
            while (j < kLineCandidates && l[j].code >= 0xA1 && l[j].code <= 0xDF) ++j;
            return j < kLineCandidates && HalfLetter(l[j].code) ? l[j].code : 0;
        }
        return HalfLetter(nc) ? nc : 0;
    };
    const CharBoxNode& c = line.chars[k];
    // A run of two or more 1s and 0s within a word, a letter before it and a
    // small letter after it, is the letters l and o of those shapes: a
    // monospaced face draws its l with a foot serif and a flag at its top,
    // as its 1 (Cousine and Linux Libertine Mono at 10 and 12 pt: "ro11ers",
    // "I11ing", "fo110w"), and each 1 of "ll" had a digit beside it, which
    // kept the digit. A run at a word's start or end keeps its digits
    // ("10th", "A11"), and so does a word with another digit. A 0 of the run
    // is O above the x-height threshold and o at or below it, as below.
    // The run is taken from the codes as read before this pass (`read`): the
    // run's boxes are decided alike, and one the pass has already taken for a
    // letter still belongs to the run of the boxes after it (else the second
    // 1 of "ll" stood alone after an l and went to the rule of one 1 between
    // small letters below: "Holiister").
    if (code == '1' || code == '0') {
        auto zero_or_one = [&](int n) { return n >= 0 && (read[n] == '1' || read[n] == '0'); };
        int first = 0, last = 0;
        while (zero_or_one(in_word(first - 1))) --first;
        while (zero_or_one(in_word(last + 1))) ++last;
        const int lead = in_word(first - 1), tail = in_word(last + 1);
        // So is a run at a word's start that begins with 0: no number starts
        // with 0 before small letters, while "10th", "10am" and "10ngest"
        // stay alike ("M. 01sen" in Cousine, Go Mono, Roboto Condensed).
        const bool zero_first = lead < 0 && read[first == 0 ? k : in_word(first)] == '0';
        // And so is one whose 0s all stand at or below the x-height threshold:
        // a figure 0 is as tall as the other digits, an o is not (Cousine,
        // Liberation Mono at 10 and 12 pt: "10ngest", "100k" for "look").
        bool small_zeros = lead < 0;
        bool any_zero = false;
        for (int m = first; m <= last && small_zeros; ++m) {
            const int n = m == 0 ? k : in_word(m);
            if (read[n] != '0') continue;
            any_zero = true;
            small_zeros = line.chars[n].height <= t;
        }
        small_zeros = small_zeros && any_zero;
        if (last > first && (letter_at(lead) || zero_first || small_zeros) && letter_at(tail) >= 'a') {
            bool digits = false;
            for (int side = -1; side <= 1 && !digits; side += 2)
                for (int m = side < 0 ? first - 1 : last + 1;; m += side) {
                    const int n = in_word(m);
                    if (n < 0) break;
                    if (HalfDigit(line.cands[n].pairs[0].code)) digits = true;
                }
            if (!digits) {
                if (code == '0') return allowed_letter(mask, c.height > t ? 'O' : 'o', code);
                // The l where the classifier has it among its candidates
                // (a stroke read 1 carries no dot), else the i; but a run of
                // just two 1s is "ll" where i is among them: a bold
                // monospaced l reads 1 and then I, i, ] and L, no l among
                // them (Cousine Bold at 12 pt: "Aiien", "Iiiingworth"), and
                // a word of prose doubles l far more often than i.
                bool ones = last == first + 1;
                for (int m = first; m <= last && ones; ++m) ones = read[m == 0 ? k : in_word(m)] == '1';
                for (const uint16_t letter : {uint16_t{'l'}, uint16_t{'i'}})
                    for (int j = 1; j < kLineCandidates && list[j].code; ++j)
                        if (list[j].code == letter) return allowed_letter(mask, ones ? 'l' : letter, code);
                return code;
            }
        }
    }
    auto allowed = [&](uint16_t letter) {
        return (mask & (letter >= 'a' ? CAT_HALF_LOWER : CAT_HALF_UPPER)) ? letter : code;
    };
    // The case a letter beside takes in this pass: the letters of the case
    // pairs (c o s v w x z p u) by their height against the threshold, as
    // the pass decides them after this box, the others as read.
    auto capital = [&](int n) {
        const uint16_t l = letter_at(n);
        if (!l) return false;
        return case_pair(l) ? line.chars[n].height > t : l <= 'Z';
    };
    auto small = [&](int n) {
        const uint16_t l = letter_at(n);
        if (!l) return false;
        return case_pair(l) ? line.chars[n].height <= t : l >= 'a';
    };
    const uint16_t before = letter_at(nb), after = letter_at(na);
    // A small vowel after the box, an O or U among them where the pass will
    // make it small by its height: a rounded bold face's o reads O until
    // then, and the l before it, the same stroke as its I, was kept I as if
    // no vowel followed (Quicksand Bold at 10 pt: "Iongest", "Iook").
    const bool vowel_after = SmallVowel(after) || ((after == 'O' || after == 'U') && small(na));
    const bool small_after = after >= 'a' && after <= 'z';
    // Whether `other` is among the later candidates within `percent` of the
    // first one's distance (its first occurrence decides, in either width
    // with `either_width`).
    auto near_candidate = [&](uint16_t other, int percent) {
        const uint16_t twin = !either_width || !HalfLetter(other) ? uint16_t{0}
                              : other >= 'a' ? static_cast<uint16_t>(0x8281 + (other - 'a'))
                                             : static_cast<uint16_t>(0x8260 + (other - 'A'));
        for (int j = 1; j < kLineCandidates && list[j].code; ++j)
            if (list[j].code == other || (twin && list[j].code == twin))
                return static_cast<int>(list[j].dist) * 100 <= static_cast<int>(list[0].dist) * percent;
        return false;
    };
    // A g's bowl over its tail: the box's part above the baseline no taller
    // than the x-height threshold, a round bowl's overshoot allowed (up to
    // 1.2 times it), and the box reaching below the baseline by a fifth of
    // its height or below the foot of a box beside it in its word by a
    // quarter of the threshold. A line of many g read as digits has its
    // baseline fitted through their tails as through a digit's foot
    // (Comfortaa at 10 pt: nine g in a line of 60 boxes set it 2 pixels
    // low, the g's tail 6 pixels of 32 below it), where its neighbours'
    // feet stay on the baseline.
    const bool g_tail = above > 0 && above * 5 <= t * 6 &&
                        ((c.height - above) * 5 >= c.height || DescendsBelowANeighbour(line, k, t, word_gap));
    // Another g of the word read as the same digit: a box of the code read
    // here, of this box's height and top within a pixel (the tailed box
    // itself; a lining figure stands taller, on the baseline).
    auto g_twin = [&](int n) {
        if (n < 0 || !g_tail || line.cands[n].pairs[0].code != code) return false;
        const CharBoxNode& o = line.chars[n];
        return std::abs(o.y - c.y) <= 1 && std::abs(o.height - c.height) <= 1;
    };
    // A g of a rounded or geometric face reads 9, 3 or 8 (its bowl over a
    // tail), and the letter beside it may read as a digit too: the l of
    // "glass" as 1 ("91ass", "31ass"), the second g of "gg" as the same
    // digit. The digit beside it kept both. Neither is a figure: the g's box
    // has the tail above, where a lining figure stands on the baseline at a
    // digit's height; an l read 1 beside it stands above the g's top by a
    // quarter of the threshold, where an old-style 1 beside an old-style 9
    // is of the x-height as well; the other g is of the g's height and top.
    // Only with a small letter after the g and l ("glass") or before them
    // ("ugly"), or before the two g ("egg", "logged": old-style figures
    // misread as letters stand before a number's 99, "I99os"), and no other
    // digit in the word.
    if ((code == '9' || code == '3' || code == '8') && na >= 0 && g_tail) {
        const uint16_t next = line.cands[na].pairs[0].code;
        const CharBoxNode& n = line.chars[na];
        const bool l_stroke = next == '1' && n.height > t && 4 * (c.y - n.y) >= t;
        const bool twin = g_twin(na);
        const int far = in_word(2);
        const bool letters = twin ? small(nb) : small(far) || small(nb);
        bool digits = false;
        for (int side = -1; side <= 1 && !digits; side += 2)
            for (int m = side;; m += side) {
                const int w = in_word(m);
                if (w < 0) break;
                if (w != na && !g_twin(w) && HalfDigit(line.cands[w].pairs[0].code)) digits = true;
            }
        if ((l_stroke || twin) && letters && !digits)
            return (mask & CAT_HALF_LOWER) ? uint16_t{'g'} : code;
    }
    // A ring mark's neighbour read 1 with l among its candidates and a small
    // letter past it (or the word's end past it and a small letter on the
    // ring's other side) is the l it is decided as after the ring: a
    // monospaced o reads 〇 before its O and o (Nimbus Mono PS at 12 pt: 〇
    // at 447, O at 530, o at 749) and the l beside it 1, so that the ring
    // kept its mark beside a digit and a later step made it O ("COlston",
    // "BristOl", "BOlton").
    auto l_past_ring = [&](int n, int side) {
        if (!RoundMark(code) || line.cands[n].pairs[0].code != '1') return false;
        bool l_among = false;
        for (int j = 1; j < kLineCandidates && line.cands[n].pairs[j].code && !l_among; ++j)
            l_among = line.cands[n].pairs[j].code == 'l';
        if (!l_among) return false;
        const int past = in_word(2 * side);
        return past >= 0 ? letter_at(past) >= 'a' : letter_at(in_word(-side)) >= 'a';
    };
    const bool digit_beside =
        !zeros_are_letters &&
        ((nb >= 0 && !o_before && HalfDigit(line.cands[nb].pairs[0].code) && !l_past_ring(nb, -1)) ||
         (na >= 0 && !o_after && HalfDigit(line.cands[na].pairs[0].code) && !l_past_ring(na, 1)));
    // An ideographic zero over the x-height threshold in a run of them that
    // a digit of its word ends, or a number's comma, full stop or colon
    // after a digit, is a 0 of the number: a light rounded face's 0 reads 〇
    // first (Eurofurence Light at 10 pt: 〇 at 1,439, O next at 1,568), and
    // a later step made it O ("2O26", "5O,OOO", "11:OO").
    // A Latin line holds no kanji numeral; a word of capitals read so
    // ("BOOK") has no digit beside its run. The digit before a colon is
    // measured as a number's (NumberWordEnds): a thin face's colon stands
    // apart from its figures by more than the word gap (M+ 1 Thin at 10 pt:
    // 14 pixels, the threshold 12; "11:OO").
    if (code == kIdeographicZero && !either_width && c.height > t && (mask & CAT_HALF_DIGIT)) {
        auto zero = [&](int n) {
            return n >= 0 && line.cands[n].pairs[0].code == kIdeographicZero && line.chars[n].height > t;
        };
        auto digit = [&](int n) { return n >= 0 && HalfDigit(line.cands[n].pairs[0].code); };
        for (int side = -1; side <= 1; side += 2) {
            int m = side;
            while (zero(in_word(m))) m += side;
            const int n = in_word(m);
            if (digit(n)) return '0';
            const uint16_t mark = n < 0 ? 0 : line.cands[n].pairs[0].code;
            if ((mark == ',' || mark == '.' || mark == ':') && digit(in_word(m + side))) return '0';
            const int p = n < 0 ? -1 : n + side;
            if (mark == ':' && p >= 0 && p < line.count && digit(p) &&
                !NumberWordEnds(line, side < 0 ? p : n, word_gap, 0))
                return '0';
        }
    }
    if (digit_beside) return code;
    switch (code) {
        case 'I': {
            // A stroke taller than the line's capitals is no capital I,
            // though a pixel is too little for the strokes' height rule: a
            // bold sans draws I and l as one stroke, and the classifier
            // keeps them further apart than in its regular weight (DejaVu
            // Sans Bold at 10 pt: the l of "late", "last", "letters" 32
            // pixels, capitals 31, ascenders 32, I at 313 and l at 442, 1.41;
            // Roboto Bold at 12 pt 37 against 36, 1.22). Then l within 1.6
            // times, as among a word's letters below; within twice where it
            // stands at the ascenders' height as well, a heavier weight
            // keeping the two further apart still (League Spartan ExtraBold
            // at 12 pt: 34 pixels, capitals 33, I at 755 and l at 1,241,
            // 1.64: "deIay", "Iook"). Not after an f: its hook over a serif
            // I lifts the I's box to the ascenders (DejaVu Serif at 10 pt,
            // "fIa" read "fla").
            const bool over_capitals = capital_height > 0 && c.height > capital_height;
            const bool at_ascenders =
                over_capitals && ascender_height > 0 && c.height >= ascender_height && before != 'f';
            // Within a word, after a small letter or between a capital and a
            // small letter, a capital I is l where the classifier finds the
            // two strokes alike (l within 1.6 times its distance, as for the
            // l of a word of capitals below): a geometric face's l is a plain
            // stroke as tall as its capitals (League Spartan at 10 pt:
            // "resuIts", "JuIy", "PIease"), and no word of prose has a capital
            // there.
            if ((before >= 'a' || (before && small_after)) && near_candidate('l', at_ascenders ? 200 : 160))
                return allowed('l');
            if (before || !vowel_after) return code;
            // At a word's start before a small vowel, l within 1.2 times
            // (see above), 1.6 and twice over the capitals as within a word.
            // Where the line's ascenders stand at its capitals' height the
            // height tells nothing either way and the word decides: a
            // heavy geometric sans draws I and l as one stroke of one height
            // (Manrope Bold and ExtraBold at 10 pt: l, capitals and
            // ascenders 30 pixels, I at 207 and l at 286, 1.38), and prose
            // begins a word with l and a small vowel far more often than
            // with I and one ("late", "look" against "Ian"). Then l within
            // 1.6 times as well.
            const bool heights_alike = capital_height > 0 && ascender_height > 0 &&
                                       ascender_height == capital_height && c.height >= capital_height;
            // And where the word with I is none of the few that begin with I
            // and a small vowel (Ian, Iowa, Ion and the like), the word
            // decides as well, whatever the heights: a heavy geometric sans
            // whose l stands a hair under its capitals, the ascenders barely
            // over them, reads its l as I at 1.4 to 1.6 times (League Spartan
            // Bold cut so at 10 pt: l 27 pixels, capitals 28, ascenders 29, I
            // and l 1.41: "Iate", "Iook"), and "Iate" is no word. Then l
            // within twice.
            const int within = at_ascenders || !WordOfIAndAVowel(line, k, word_gap, letter_at) ? 200
                               : over_capitals || heights_alike                                 ? 160
                                                                                                : 120;
            return near_candidate('l', within) ? allowed('l') : code;
        }
        case 'L': {
            // An L after a small letter of its word is l where the
            // classifier puts l close behind it (within twice its distance):
            // an informal monospaced face draws its l with a foot turned to
            // the right, an L's bar (monofur at 10 and 12 pt reads its l L at
            // 1,020-1,438 and l at 1.62-1.78 times that: "heLd", "pLease"; a
            // p reaching below the baseline counts as small). A capital L
            // reads far closer (monofur 266-312, l at 7.6 times; Carlito at 12
            // pt 1.88 times), no word of prose has a capital after a small
            // letter, and a word of capitals ("URL", "LLC") keeps its L.
            // Before a small letter (after the run of Ls it begins), after a
            // capital or at a word's start ("ALLen", "Looked" against
            // "Leeds"), only in a line whose l reads so after a small letter
            // (`l_reads_capital`): Open Sans Condensed Light at 10 pt reads
            // the capital of "Ledger" with l within 1.75 times. A box as wide
            // as it is high is no l (Manrope at 12 pt read "M. Lyle" as "ML"
            // and y, its L at 1,760, l at 1.38 times that).
            if (c.width >= c.height) return code;
            if (!near_candidate('l', 200)) return code;
            const auto small_or_p = [&](int n) { return small(n) || letter_at(n) == 'p'; };
            int last = 0;
            while (letter_at(in_word(last + 1)) == 'L') ++last;
            const bool small_tail = small(in_word(last + 1));
            if (small_or_p(nb) || (small_tail && l_reads_capital)) return allowed('l');
            return code;
        }
        case 'l': {
            // At a word's start before a small consonant but l and y, an l
            // is I where the classifier finds the two strokes alike (as in
            // a word of capitals below): "It", "If", "In", "Invoice" read
            // "lt", "lf", "ln", "lnvoice" in the sans and informal faces
            // (Klee One's I reads l at 277 and I at 346), and a word of
            // prose begins with l before a vowel, l or y.
            // The word's start plainly: the line's first box, a box before
            // that is no letter (an opening quote), or a gap before it of
            // 1.5 times the word-gap threshold (a wide gap between the two
            // l of "calls" passed the threshold).
            if (!before && small_after && !SmallVowel(after) && after != 'l') {
                const bool start = k == 0 || !HalfLetter(line.cands[k - 1].pairs[0].code) ||
                                   2 * int64_t{c.x - (line.chars[k - 1].x + line.chars[k - 1].width)} >=
                                       3 * int64_t{word_gap};
                return start && near_candidate('I', 160) ? allowed('I') : code;
            }
            if (!(capital(na) ? !before || capital(nb) : !after && capital(nb) && capital(in_word(-2))))
                return code;
            // Only in a word of capitals: every letter of the word's run of
            // letters is a capital or another such l ("OlB" in a word with
            // small letters keeps its l).
            for (int side = -1; side <= 1; side += 2)
                for (int m = side;; m += side) {
                    const int n = in_word(m);
                    if (n < 0 || !letter_at(n)) break;
                    if (!capital(n) && letter_at(n) != 'l') return code;
                }
            // And only where the classifier finds the two strokes alike (I
            // within 1.6 times l's distance; the sans faces 1.25-1.36, DejaVu
            // Serif's l 2.3): a serif face's l and I differ, and its l among
            // capitals is an l.
            return near_candidate('I', 160) ? allowed('I') : code;
        }
        case '9': {
            // The word's end: the line's end, a word gap, or a stop, comma,
            // colon, closing bracket or quote ("19%" read "l9%" keeps its 9).
            bool end = small(na) || na < 0;
            if (!end) {
                const uint16_t n = line.cands[na].pairs[0].code;
                end = n == '.' || n == ',' || n == ';' || n == ':' || n == '!' || n == '?' || n == ')' ||
                      n == '\'' || n == '"';
            }
            // A word with a digit other than 1 and 9 in it is a number of
            // old-style figures, whose 0 reads o beside the 9 ("1,906" read
            // "1,go6"); a word's other g read 9 and its l read 1 are no
            // digits of it ("li9htin9").
            for (int side = -1; side <= 1; side += 2)
                for (int m = side;; m += side) {
                    const int n = in_word(m);
                    if (n < 0) break;
                    const uint16_t d = line.cands[n].pairs[0].code;
                    if (HalfDigit(d) && d != '1' && d != '9') return code;
                }
            if (small(nb) && end) return allowed('g');
            // The tail as above (the bowl's overshoot allowed: Comfortaa at
            // 10 pt stands the g of "gauge" 26 pixels above a baseline fitted
            // low, against a threshold of 24: "9auge"). A capital J after it
            // is no letter of its word: an old-style face's J hooks its tail
            // under the figure before it, box to box within the word gap
            // (EB Garamond 08 at 11 and 12 pt: "Tuesday, 9 June" read
            // "g June"), and no word holds "gJ".
            return g_tail && (before || (after && after != 'J')) ? allowed('g') : code;
        }
        case '3':
        case '8': {
            // The same tail in a rounded face whose single-storey g reads 3
            // or 8 (its bowl over a tail curled back to the left), between
            // two letters, or beside one with g close behind among the
            // candidates (within 1.3 times; "3rd" in old-style figures keeps
            // its digit, which no g follows among them). Its
            // round bowl may pass the x-height threshold by its overshoot
            // (19 pixels against 18): up to 1.2 times it, where a digit
            // stands about 1.4 times as tall.
            // So is one after two small letters at the word's end, as the
            // 9's rule above takes it (Eurofurence at 11 pt: "meetin8",
            // "outstandin8.", g nowhere close among the candidates), in a
            // word without another digit (old-style figures: "Q-3391" read
            // "Qr3 391"); after one small letter that starts the word too
            // (Eurofurence at 12 pt: "93 k3"), where no capital stands before
            // it ("Qr3").
            const bool tail = g_tail;
            bool end = na < 0;
            if (!end && !after) {
                const uint16_t n = line.cands[na].pairs[0].code;
                end = n == '.' || n == ',' || n == ';' || n == ':' || n == '!' || n == '?' || n == ')' ||
                      n == '\'' || n == '"';
            }
            // A word with another digit in it is a number of old-style
            // figures, whose 3 reaches below the baseline too ("3o3"); the
            // word's other g read so are none ("3ivin3", "lu33a3e").
            bool digits = false;
            for (int side = -1; side <= 1 && !digits; side += 2)
                for (int m = side;; m += side) {
                    const int n = in_word(m);
                    if (n < 0) break;
                    if (!g_twin(n) && HalfDigit(line.cands[n].pairs[0].code)) digits = true;
                }
            // And one at a word's start before three small letters and no
            // digit (Eurofurence at 12 pt: "3ently", g nowhere among the
            // candidates), where an old-style 3 before small letters is of
            // an ordinal or a unit ("3rd", "3am", "3kg").
            const auto small_or_g = [&](int n) { return small(n) || g_twin(n); };
            const bool leads = !before && small(na) && small_or_g(in_word(2)) && small_or_g(in_word(3));
            return tail && ((before && after) || (small(nb) && (small(in_word(-2)) || in_word(-2) < 0) && end && !digits) ||
                            (leads && !digits) || ((before || after) && near_candidate('g', 130)))
                       ? allowed('g')
                       : code;
        }
        case '1':
            // So is a 1 between a capital and a small letter, or at a word's
            // start before a small vowel and a small letter, the first l of
            // its candidates: a slab serif's l carries a flag at its top like
            // a 1 (Roboto Slab at 10 pt, Charis SIL at 11 pt: "P1ease",
            // "1ate", "1amp"); "1st" keeps its digit, and a digit beside it
            // made a number above. Where l is not among them, the l still
            // where three small letters follow: a bold monospaced face's l
            // with its flag and foot serif reads 1 at 553 and then I, i, ]
            // and L, its 1 (three pixels shorter) at 890 (Cousine Bold at 12
            // pt: "1ate", "1etters", "P1ease"), and no number runs into a
            // word of three letters ("1am", "1st" keep their digit).
            if ((capital(nb) && small(na)) || (nb < 0 && SmallVowel(after) && small(na) && small(in_word(2)))) {
                for (int j = 1; j < kLineCandidates && list[j].code; ++j)
                    if (list[j].code == 'l') return allowed('l');
                return small(in_word(2)) && small(in_word(3)) ? allowed('l') : code;
            }
            if (!small(nb) || !small(na)) return code;
            for (int j = 1; j < kLineCandidates && list[j].code; ++j)
                if (list[j].code == 'i' || list[j].code == 'l') return allowed(list[j].code);
            return code;
        case '(':
            // At least 0.6 of the threshold: a stroke of a double quote read
            // as a bracket is shorter.
            return (before || after) && c.height <= t && c.height * 5 >= t * 3 ? allowed('c') : code;
        case kRingMark:
        case kDoubleRingMark:
        case kLargeRingMark:
        case kIdeographicZero:
        case kSubsetMark: {
            // A ring or a subset sign beside a letter of its word is an o or
            // a c where the classifier puts the letter close behind it
            // (within 1.6 times its distance, either case): a geometric
            // face's o is a circle, bold a thick one, and its c an open arc
            // (League Spartan Bold at 10 pt reads the o of "Marlow" ◎ at
            // 1,174 and o at 1,280, Quicksand the O of "Optics" ○ at 329 and
            // O at 401, Eurofurence at 12 pt ○ at 251 and O at 380, League
            // Spartan Light the c ⊂ at 924 and c at 964).
            // No word of letters holds such a mark; a digit beside it keeps
            // it (above). The case by the height, a round letter's overshoot
            // allowed as for the g's bowl above (up to 1.2 times the
            // threshold: the bold o stands 19 pixels against 18), and the
            // pass's own rule of case pairs not asked again (see
            // case_by_xheight).
            const uint16_t o = code == kSubsetMark ? 'c' : 'o';
            const uint16_t capital_o = static_cast<uint16_t>(o - 'a' + 'A');
            // An ideographic zero with O or o within twice its distance: the
            // same light face's o reads 〇 at 815, O at 1,331 (1.63), and a
            // later step made it O whatever its height ("InvOice", "Of").
            // An l read 1 beside it counts as the letter (above: "the old
            // radiators" read "the Old radiators").
            if (!before && !after && !(nb >= 0 && l_past_ring(nb, -1)) && !(na >= 0 && l_past_ring(na, 1)))
                return code;
            const int near = code == kIdeographicZero && !either_width ? 200 : 160;
            if (!near_candidate(o, near) && !near_candidate(capital_o, near)) return code;
            return allowed(c.height * 5 > t * 6 ? capital_o : o);
        }
        default:
            break;
    }
    // A 0 at a word's start before an apostrophe and a capital is the O of
    // a name ("0'Connell"): no number is written so.
    if (code == '0' && nb < 0 && na >= 0 && line.cands[na].pairs[0].code == '\'' && capital(in_word(2)) &&
        c.height > t)
        return allowed('O');
    if (!before && !after) return code;
    if (code == '0') return allowed(c.height > t ? 'O' : 'o');
    if (before >= 'a' && before <= 'z') return allowed('l');
    if (before) return allowed(small_after ? 'l' : 'I');
    return allowed(SmallVowel(after) ? 'l' : 'I');
}

// The median width of a line's boxes read as digits other than 1, 0 where
// it has none.
int LinesDigitWidth(const TextLineNode& line) {
    constexpr int kBins = 128;
    int bins[kBins] = {};
    int n = 0;
    for (int k = 0; k < line.count; ++k) {
        const uint16_t c = line.cands[k].pairs[0].code;
        if (!HalfDigit(c) || c == '1') continue;
        ++bins[std::clamp(static_cast<int>(line.chars[k].width), 0, kBins - 1)];
        ++n;
    }
    for (int w = 0, seen = 0; w < kBins && n; ++w)
        if ((seen += bins[w]) * 2 > n) return w;
    return 0;
}

// Whether the gap between boxes `left` and left + 1 of a line ends a word
// of figures: the line's word-gap threshold `word_gap` passed. A colon's
// side bearings take half a word gap more than a letter's: the colon of a
// time stands as far from its digits ("11:OO", Gentium Plus at 10 pt: 6
// pixels, the threshold 6). After a box read f half the threshold ends the
// word, as the space's measure takes it: the f's hook reaches over the
// gap (EB Garamond at 10 pt: "of 2025" 5 pixels box to box, the threshold
// 7, "2o2J"; "of I4 March"), and no number is written after an f.
// With `digit_width` (the line's width of its digits other than 1, 0 where
// it has none) a 1 is measured with its box widened about its centre to
// that width, as the word spaces measure digits: a tabular face sets its
// narrow 1 in a digit's advance, and its margins passed the threshold
// (Open Sans Condensed Light at 10 and 12 pt: the 1 of "10,110" 9 pixels
// wide and 9 from the 0, the threshold 7), so the 0 after it, read O at 499
// with 0 at 537, stood in a word of its own and stayed a letter ("1 O,11 O").
// So is any digit narrower than that width: an old-style 3 or 8 is set in
// a figure's advance too (EB Garamond at 10 pt: the 8 of "0821" 14 pixels
// wide and 5 from the 0 before it, the threshold 5, "o821"; "3o May").
// Not beside a letter other than a ring read O or o.
bool NumberWordEnds(const TextLineNode& line, int left, int word_gap, int digit_width) {
    const CharBoxNode &a = line.chars[left], &b = line.chars[left + 1];
    const uint16_t before = line.cands[left].pairs[0].code, after = line.cands[left + 1].pairs[0].code;
    const bool colon = before == ':' || after == ':';
    // Not beside a letter but a ring read O or o: a letter before a number
    // ("EUR 1,150") keeps its word gap to the 1 (Breip's wide 0 sets a digit
    // width of 36 pixels at 12 pt).
    auto letter = [](uint16_t code) { return HalfLetter(code) && code != 'O' && code != 'o'; };
    const bool widen = !letter(before) && !letter(after);
    auto margin = [&](uint16_t code, const CharBoxNode& box) {
        return widen && HalfDigit(code) ? std::max(0, (digit_width - box.width) / 2) : 0;
    };
    // The line's threshold is INT_MAX where it has none: reckon in 64 bits.
    const int64_t gap = b.x - (a.x + a.width) - margin(before, a) - margin(after, b);
    if (before == 'f' && 2 * (gap + 1) > int64_t{word_gap}) return true;
    // A number's comma and full stop before a figure take a quarter of the
    // threshold more: on a line of tight word gaps the mark's side bearing
    // reached it (EB Garamond at 10 pt: "10,000" 5 pixels from the comma to
    // the old-style 0, the threshold 5; "10,ooo").
    const bool number_stop = (before == ',' || before == '.') && (HalfDigit(after) || after == 'o' || after == 'O');
    if (number_stop) return 4 * gap >= 5 * int64_t{word_gap};
    return 2 * gap >= (colon ? 3 : 2) * int64_t{word_gap};
}

// A stroke read as a bar, l or I in a word of digits is the digit 1: the
// word (its boxes apart by less than the line's word-gap threshold, box to
// box) holds a digit and, but for such strokes and rings, only digits and
// the marks of numbers (. , - / % : $ and brackets). A handwriting face's 1
// is a plain stroke (Breip: "|4 March", "|.4.", "|9%"), and a number has no
// letter in it. The 1 must be among the stroke's candidates. So is a ring
// read O or o the digit 0, taller than the x-height threshold `t` and with 0
// among its candidates: a rounded face's 0 is as round as its O ("$65.OO",
// "Oll3" in Eurofurence, "$65.oo" in Monofur), while a small o beside a
// misread letter stays ("1o" for "to"). Old-style figures read as letters
// too: their 0 is a ring of the x-height (o), their 5 and 9 reach below the
// baseline (J, g; EB Garamond: "2o26", "$1,284.Jo", "1,go6"). A small ring
// is 0 where the word holds a digit other than 1 (a misread letter beside
// it is a stroke read 1 more often than any other digit); so is a J or g
// reaching a sixth of its height below the baseline (`above`: its height
// above it, -1 without a baseline) 5 or 9, and where that digit is not
// among its candidates (the old-style 5 reads J, ";", "3"; a ring read o,
// the ring mark and O) the word holds two digits. The word may hold a
// quote: the old-style 1 reads one ("o4'2") until StrokeOnTheBaseline takes
// it in its turn. Latin lines only, as the rules of LetterAmongLetters.
uint16_t DigitAmongDigits(const TextLineNode& line, int k, int t, int word_gap, uint32_t mask, int above,
                          int digit_width) {
    const CandidatePair* list = line.cands[k].pairs;
    const uint16_t code = list[0].code;
    auto stroke = [](uint16_t c) { return c == '|' || c == 'l' || c == 'I'; };
    auto ring = [](uint16_t c) { return c == 'O' || c == 'o'; };
    auto figure = [](uint16_t c) { return c == 'J' || c == 'g'; };
    if (!(stroke(code) || ring(code) || figure(code)) || !(mask & CAT_HALF_DIGIT)) return code;
    const int height = line.chars[k].height;
    if (figure(code) && (above <= 0 || (height - above) * 6 < height)) return code;
    const uint16_t digit_code = stroke(code) ? '1' : ring(code) ? '0' : code == 'J' ? '5' : '9';
    const bool needs_figure = figure(code) || (ring(code) && height <= t);
    bool one = false;
    for (int j = 1; j < kLineCandidates && list[j].code && !one; ++j) one = list[j].code == digit_code;
    if (!one && stroke(code)) return code;
    int digits = 0;
    bool digit = false, other_digit = false;
    for (int step = -1; step <= 1; step += 2)
        for (int from = k, n = k + step, joined = 0; n >= 0 && n < line.count; from = n, n += step) {
            if (NumberWordEnds(line, step < 0 ? n : from, word_gap, digit_width)) break;
            const uint16_t c = line.cands[n].pairs[0].code;
            if (HalfDigit(c)) {
                digit = true;
                other_digit = other_digit || c != '1';
                ++digits;
            } else if (c == ';' && step > 0 &&
                       (n + 1 == line.count || NumberWordEnds(line, n, word_gap, digit_width))) {
                // The sentence's semicolon after the number ("in 2o24;").
                break;
            } else if (!stroke(c) && !ring(c) && !figure(c) && c != '\'' && c != '.' && c != ',' && c != '-' &&
                       c != '/' && c != '%' && c != ':' && c != '(' && c != ')' && c != '$') {
                // Letters past a hyphen or slash after digits are the
                // prefix of a reference, not of the number ("FL-2026/O371":
                // the ring after the slash read O in five designs).
                if (joined && digits) break;
                return code;
            }
            if (c == '-' || c == '/') ++joined;
            // A currency sign begins its amount: the word before it is not
            // the number's ("of $I,284.Jo", the f's hook within a word gap).
            if (step < 0 && c == '$') break;
        }
    if (!one && digits < 2) return code;
    return digit && (other_digit || !needs_figure) ? digit_code : code;
}

// The stem of an i whose dot went to the f before it: a face whose f's hook
// reaches over the next letter joins the i's dot to the hook, so the f's box
// holds the dot and the i is left a bare stroke of the x-height, read l, I,
// 1, a bar or a quote ("flrst", "off'ce"). A stroke read so, right after a
// box read f that reaches over it, standing on the baseline and no taller
// than the x-height threshold `t` (at least 0.6 of it), is i: an l rises
// above the x-height, a quote stands clear of the baseline. Latin lines
// only, as the rules of LetterAmongLetters.
bool StemUnderAnF(const TextLineNode& line, int k, int t, const LineBaseline& b, uint32_t mask) {
    const uint16_t code = line.cands[k].pairs[0].code;
    if (k == 0 || !b.has_bottom || !(mask & CAT_HALF_LOWER)) return false;
    if (code != 'l' && code != 'I' && code != '1' && code != '|' && code != '\'' && code != '`') return false;
    const CharBoxNode &f = line.chars[k - 1], &c = line.chars[k];
    if (line.cands[k - 1].pairs[0].code != 'f' || f.x + f.width <= c.x) return false;
    if (c.height > t || c.height * 5 < t * 3) return false;
    const int base = Truncate(b.slope * static_cast<float>(c.x + c.width / 2) + b.bottom_intercept);
    return std::abs(c.y + c.height - 1 - base) * 6 <= c.height;
}

// A bare stroke of the x-height between two small letters of its word, read
// l, I, 1 or a bar, is the stem of an i whose dot the line's path left
// apart: standing on the baseline and no taller than the x-height threshold
// `t` (at least 0.6 of it), where an l rises above the x-height and I, 1 and
// a bar stand at the capitals' height (Manrope at 10 pt: the i of "Bright"
// 21 pixels high against an l of 29, read l at 176 and i only at 1,188,
// "Brghtwater"). The letters beside it small (a letter of the case pairs by
// its height) and apart by less than the line's word-gap threshold. Latin lines only, as the rules of
// LetterAmongLetters.
bool StemOfTheXHeight(const TextLineNode& line, int k, int t, int word_gap, const LineBaseline& b, uint32_t mask) {
    const uint16_t code = line.cands[k].pairs[0].code;
    if (k == 0 || k + 1 >= line.count || !b.has_bottom || !(mask & CAT_HALF_LOWER)) return false;
    if (code != 'l' && code != 'I' && code != '1' && code != '|') return false;
    const CharBoxNode &p = line.chars[k - 1], &c = line.chars[k], &n = line.chars[k + 1];
    // A letter of the case pairs (c o s v w x z p u) small by its height, as
    // the pass decides it after this box; the others as read.
    auto small = [&](const CharBoxNode& box, uint16_t v) {
        if (!HalfLetter(v)) return false;
        for (const CasePair& r : case_pairs_half)
            if (v == r.small || v == r.capital) return box.height <= t;
        return v >= 'a';
    };
    if (!small(p, line.cands[k - 1].pairs[0].code) || !small(n, line.cands[k + 1].pairs[0].code)) return false;
    if (c.x - (p.x + p.width) >= word_gap || n.x - (c.x + c.width) >= word_gap) return false;
    if (c.height > t || c.height * 5 < t * 3) return false;
    const int base = Truncate(b.slope * static_cast<float>(c.x + c.width / 2) + b.bottom_intercept);
    return std::abs(c.y + c.height - 1 - base) * 6 <= c.height;
}

// An i without its dot (a box read i, or a bare stroke of the x-height the
// rules above made i), between two letters of its word, is an r whose arm the
// cut between it and the next letter gave to that letter: a book face's r
// reaches the next letter's serif at 10 and 11 pt, the two one component
// ("ry" of DejaVu Serif Condensed at 11 pt: the r's box holds its stem and
// half its arm, read I with r at 1,635 among its candidates, "deliveiy";
// Gentium, Gentium Book Plus, Accanthis No3 alike). A box no taller than the
// x-height threshold `t` (at least 0.6 of it) with no box above it, r among
// its candidates: an i's dot stands above the x-height, in its box or in one
// of its own over it. Not after an f or a box reaching over it, whose hook
// takes the dot of the i after it. Latin lines only, as the rules of
// LetterAmongLetters.
bool ArmlessRBetweenLetters(const TextLineNode& line, int k, int t, int word_gap, uint32_t mask) {
    const CandidatePair* list = line.cands[k].pairs;
    if (k == 0 || k + 1 >= line.count || !(mask & CAT_HALF_LOWER)) return false;
    const CharBoxNode &p = line.chars[k - 1], &c = line.chars[k], &n = line.chars[k + 1];
    if (c.height > t || c.height * 5 < t * 3) return false;
    if (!HalfLetter(line.cands[k - 1].pairs[0].code) || !HalfLetter(line.cands[k + 1].pairs[0].code)) return false;
    if (line.cands[k - 1].pairs[0].code == 'f' || p.x + p.width > c.x) return false;
    if (c.x - (p.x + p.width) >= word_gap || n.x - (c.x + c.width) >= word_gap) return false;
    for (int m = 0; m < line.count; ++m) {
        const CharBoxNode& o = line.chars[m];
        if (m != k && o.x < c.x + c.width && o.x + o.width > c.x && o.y + o.height <= c.y) return false;
    }
    for (int j = 1; j < kLineCandidates && list[j].code; ++j)
        if (list[j].code == 'r') return true;
    return false;
}

// An S or s read right before a digit of its word (the gap under the line's
// word-gap threshold), reaching above and below that digit and a sixth
// taller than it, is the dollar sign where $ is among its candidates: a
// face whose $ is an S with short strokes at its top and foot (Manrope at
// 10 pt: S at 844, $ at 1,078, 38 pixels against digits of 30-31) read
// "S289.00"; an S of a reference ("BS1") stands no taller than the digits.
// Latin lines only, as the rules of LetterAmongLetters.
uint16_t DollarBeforeDigits(const TextLineNode& line, int k, int word_gap, uint32_t mask) {
    const CandidatePair* list = line.cands[k].pairs;
    const uint16_t code = list[0].code;
    if ((code != 'S' && code != 's') || k + 1 >= line.count || !(mask & CAT_HALF_SYMBOL)) return code;
    const CharBoxNode &c = line.chars[k], &d = line.chars[k + 1];
    const uint16_t next = line.cands[k + 1].pairs[0].code;
    if (next < '0' || next > '9' || d.x - (c.x + c.width) >= word_gap) return code;
    if (c.y >= d.y || c.y + c.height <= d.y + d.height || 6 * c.height < 7 * d.height) return code;
    for (int q = 1; q < kLineCandidates && list[q].code; ++q)
        if (list[q].code == '$') return '$';
    return code;
}

// A plain stroke read I, l or |.
bool StrokeCode(uint16_t c) { return c == 'I' || c == 'l' || c == '|'; }

// A stroke read as a single quote but standing on the baseline, at least 0.6
// of the x-height threshold `t` tall: a quote stands clear of the baseline,
// at the line's top. An old-style 1 is such a stroke of the x-height (EB
// Garamond at 12 pt: "'" at 508, I at 584, 1 behind), which the classifier
// reads as a quote once it is read at the size of the line's letters rather
// than at a bracket's ("(o''3)"). It takes the 1 among its candidates where
// a digit is beside it ("J82'3" for a job number), else the first stroke (I,
// l, 1 or a bar), which the rules of digits and letters then weigh by its
// word; 0 when the rule does not apply. Latin lines only, as
// the rules of LetterAmongLetters.
uint16_t StrokeOnTheBaseline(const TextLineNode& line, int k, int t, const LineBaseline& b) {
    const CandidatePair* list = line.cands[k].pairs;
    if ((list[0].code != '\'' && list[0].code != ',') || !b.has_bottom) return 0;
    const CharBoxNode& c = line.chars[k];
    if (c.height * 5 < t * 3) return 0;
    // A comma no taller than the x-height (a round letter's overshoot
    // allowed) standing on the baseline: a comma hangs from it, and one taller
    // is a figure's ring on a tail (FigureReadAsAComma).
    if (list[0].code == ',' && c.height > t + std::max(1, t / 10)) return 0;
    const int base = Truncate(b.slope * static_cast<float>(c.x + c.width / 2) + b.bottom_intercept);
    if (std::abs(c.y + c.height - 1 - base) * 6 > c.height) return 0;
    // Beside a digit the 1 among them, else the first of them.
    const auto digit = [&](int n) {
        const uint16_t d = n >= 0 && n < line.count ? line.cands[n].pairs[0].code : 0;
        return d >= '0' && d <= '9';
    };
    uint16_t stroke = 0;
    for (int q = 1; q < kLineCandidates && list[q].code; ++q) {
        const uint16_t v = list[q].code;
        if (v != 'I' && v != 'l' && v != '1' && v != '|') continue;
        if (v == '1' && (digit(k - 1) || digit(k + 1))) return v;
        if (!stroke) stroke = v;
    }
    return stroke;
}

// A box read as a double quote (either width, or the double prime) whose
// foot stands on the baseline, at least 0.6 of the x-height threshold `t`
// tall, with a letter beside it in its word (a gap under `word_gap`): a
// quote stands clear of the baseline at the line's top. A handwriting
// face's w, its strokes apart or barely touching, reads as one (Breip at 10
// pt: a w of 32 by 14 pixels on the baseline, " at 2,998 and w at 3,598;
// "c"\" for "own"). It takes the first small letter among its candidates
// (the quote stands at the x-height); 0 where the rule does not apply or
// none is there. Latin lines only, as the rules
// of LetterAmongLetters.
uint16_t QuoteOnTheBaseline(const TextLineNode& line, int k, int t, int word_gap, const LineBaseline& b) {
    const CandidatePair* list = line.cands[k].pairs;
    const uint16_t code = list[0].code;
    if ((code != '"' && code != 0x8167 && code != 0x8168 && code != 0x818D) || !b.has_bottom) return 0;
    const CharBoxNode& c = line.chars[k];
    if (c.height * 5 < t * 3) return 0;
    const int base = Truncate(b.slope * static_cast<float>(c.x + c.width / 2) + b.bottom_intercept);
    if (std::abs(c.y + c.height - 1 - base) * 6 > c.height) return 0;
    bool beside = false;
    if (k > 0 && HalfLetter(line.cands[k - 1].pairs[0].code)) {
        const CharBoxNode& p = line.chars[k - 1];
        beside = c.x - (p.x + p.width) < word_gap;
    }
    if (k + 1 < line.count && HalfLetter(line.cands[k + 1].pairs[0].code)) {
        const CharBoxNode& n = line.chars[k + 1];
        beside = beside || n.x - (c.x + c.width) < word_gap;
    }
    if (!beside) return 0;
    for (int q = 1; q < kLineCandidates && list[q].code; ++q)
        if (list[q].code >= 'a' && list[q].code <= 'z') return list[q].code;
    return 0;
}

// The baseline of a line that reads as Latin text on a page read with
// Japanese scripts beside Latin letters, where the fit found none: the fit
// takes only characters read well (distance under 1000), and a company name
// in a bold geometric face reads its small letters at 1,000-2,600 (League
// Spartan Bold at 10 pt: in "Brightwater Supplies" its B alone), so the
// rules below that ask for the baseline (a p or y reaching below it, a q
// standing on it) never ran. Through the bottoms of the letters that stand
// on the baseline, whatever their distance, at the slope the fit gave the
// page; false where there are fewer than two of them or they span less than
// the fit's share of the line.
// With `letters` only the letters of the set take part (no digit: a g read
// 9 or 3 stands its tail where a digit's foot would be).
bool LatinBaselineOfAnyDistance(const Rules& r, const TextLineNode& line, LineBaseline* b, bool letters = false) {
    if (!line.cands || line.count < 2) return false;
    SetSums s;
    for (int k = 0; k < line.count; ++k) {
        const CharBoxNode& c = line.chars[k];
        const uint16_t code = Head(line, k).code;
        if ((Sets(r, 0, code, c.width, c.height) & kBottomSet) && (!letters || HalfLetter(code)))
            s.add(c.x + c.width / 2, c.y + c.height, c.x, c.x + c.width - 1);
    }
    const CharBoxNode& first = line.chars[0];
    const CharBoxNode& last = line.chars[line.count - 1];
    const float limit = static_cast<float>(last.x + last.width - 1 - first.x) * 0.04f;
    if (s.n < 2 || static_cast<float>(s.right - s.left) < limit) return false;
    b->bottom_intercept = (s.sy - b->slope * s.sx) / static_cast<float>(s.n);
    b->has_bottom = 1;
    return true;
}

// Whether fewer than two boxes read well belong to the fit's bottom set (the
// fit then laid the line's bottom line through its lowest box).
bool FewerThanTwoOnTheBaseline(const Rules& r, const TextLineNode& line) {
    int n = 0;
    for (int k = 0; line.cands && k < line.count && n < 2; ++k) {
        const CharBoxNode& c = line.chars[k];
        if (Usable(line, k) && (Sets(r, 0, Head(line, k).code, c.width, c.height) & kBottomSet)) ++n;
    }
    return n < 2;
}

// Whether the fit's bottom set holds a box read as a digit that reaches
// below the foot of a letter of the set beside it in its word (a gap under
// `word_gap`) by a fifth of its height: a g read as its digit, the tail's
// foot taken for the digit's.
bool DigitTailInTheFit(const Rules& r, const TextLineNode& line, int word_gap) {
    auto on_the_baseline = [&](int k) {
        const CharBoxNode& c = line.chars[k];
        return (Sets(r, 0, Head(line, k).code, c.width, c.height) & kBottomSet) != 0;
    };
    for (int k = 0; line.cands && k < line.count; ++k) {
        if (!Usable(line, k) || !HalfDigit(Head(line, k).code) || !on_the_baseline(k)) continue;
        const CharBoxNode& c = line.chars[k];
        for (const int n : {k - 1, k + 1}) {
            if (n < 0 || n >= line.count || !HalfLetter(Head(line, n).code) || !on_the_baseline(n)) continue;
            const CharBoxNode& o = line.chars[n];
            const int gap = n < k ? c.x - (o.x + o.width) : o.x - (c.x + c.width);
            if (gap < word_gap && (c.y + c.height - (o.y + o.height)) * 5 >= c.height) return true;
        }
    }
    return false;
}

// Whether a letter (its half-width code or its full-width twin) is among the
// candidates after the first.
bool AmongLaterCandidates(const CandidatePair* list, uint16_t half, uint16_t full) {
    for (int j = 1; j < kLineCandidates && list[j].code; ++j)
        if (list[j].code == half || list[j].code == full) return true;
    return false;
}

// A mark read as a grave or acute accent, a single or double quote or the
// half-width ideographic comma whose top is under the
// x-height threshold `t` and whose foot reaches the baseline (within an
// eighth of `t` above it) or below it is a comma, whatever its candidates: a
// quote stands clear of the baseline at the line's top, its foot near the
// x-height, and a comma hangs from the baseline. A rounded bold face's comma
// is a slanted tear that the classifier takes for ` first (Eurofurence Bold
// at 10 pt: ` at 1,473, the comma at 1,525, 7 by 10 pixels, 4 under the
// baseline), and the symbol rules keep a narrow ` as it is ("rollers`",
// "48`730"). A coding monospace's short comma is a wedge like its quote that
// hangs little below the baseline or not at all (M PLUS 1 Code at 10 pt with
// its quote's wedge drawn for the comma, its foot on the baseline: read '
// with no comma among its candidates, "March' which"). monofur's comma at 12
// pt reads the half-width ideographic comma first and ` next, which the
// Latin page then took ("Hallworth`"). A coding face's long comma slanted
// almost wholly under the baseline reads " (its box as wide as a double
// quote's two strokes: "rollers\" the"), or at 11 and 12 pt the full-width
// acute accent, which the Latin result drops for the code behind it (" or o,
// "Hartley\"thank", "tray o and"); the full-width grave likewise. Such a
// mark hangs at least half its height under the baseline: a small full
// stop reads the accent too, and stays a stop ("7,50,"). Latin lines only,
// as the rules of LetterAmongLetters.
bool CommaUnderTheBaseline(const TextLineNode& line, int k, int t, const LineBaseline& b) {
    const CandidatePair* list = line.cands[k].pairs;
    const uint16_t code = list[0].code;
    const bool mark = code == '`' || code == '\'' || code == 0xA4;
    const bool hanging = code == '"' || code == 0x814C || code == 0x814D;
    if ((!mark && !hanging) || !b.has_bottom) return false;
    const CharBoxNode& c = line.chars[k];
    const int base = Truncate(b.slope * static_cast<float>(c.x + c.width / 2) + b.bottom_intercept);
    const int below = c.y + c.height - 1 - base;
    if (hanging) return base - c.y < t && below * 2 >= c.height;
    return base - c.y < t && below * 8 >= -t;
}

// A box read g or 9 that sits on the baseline and reaches under it, its top
// no higher over the baseline than half the x-height threshold `t`, is a
// comma: a typewriter face's comma is a big ball on the baseline with a
// tail (at 10 pt 10 by 15 pixels, 8 over the baseline), read g after a
// letter and 9 after a figure ("Hartleyg", "39250.00"). A g's bowl and a
// 9's ring stand to the x-height or the figures' height. Latin lines only.
bool BallCommaOnTheBaseline(const TextLineNode& line, int k, int t, const LineBaseline& b) {
    const uint16_t code = line.cands[k].pairs[0].code;
    if ((code != 'g' && code != '9') || !b.has_bottom) return false;
    const CharBoxNode& c = line.chars[k];
    const int base = Truncate(b.slope * static_cast<float>(c.x + c.width / 2) + b.bottom_intercept);
    const int above = base - c.y, below = c.y + c.height - 1 - base;
    return above > 0 && 2 * above <= t && below >= std::max(2, c.height / 4);
}

// A figure read as a comma: a box read ',' (or read 1 with the comma next
// among its candidates, as the symbol rules make a tall comma after a
// digit) that stands taller than the x-height threshold `t` and is at least
// half as wide as it is tall is no comma (a comma hangs from the baseline
// under the x-height), nor a bare stroke: it takes the first digit other
// than 1 among its candidates where that lies within a quarter of the first
// distance. A rounded bold face's 9 is a ring on a curved tail, the
// classifier's comma drawn large (Comfortaa Bold at 10 pt: 20 by 33 pixels,
// the comma at 1,390, 9 at 1,548): "1,,06", "Tuesday, , June", "0161 416".
// 0 when the rule does not apply. Latin lines only, as the rules of
// LetterAmongLetters.
uint16_t FigureReadAsAComma(const TextLineNode& line, int k, int t) {
    const CandidatePair* list = line.cands[k].pairs;
    const bool comma = list[0].code == ',' || (list[0].code == '1' && list[1].code == ',');
    if (!comma) return 0;
    const CharBoxNode& c = line.chars[k];
    if (c.height <= t || c.width * 2 < c.height) return 0;
    for (int q = 1; q < kLineCandidates && list[q].code; ++q) {
        const uint16_t v = list[q].code;
        if (v < '0' || v > '9' || v == '1') continue;
        return list[q].dist * 4 <= list[0].dist * 5 ? v : 0;
    }
    return 0;
}

// Whether the line holds an L right after a small letter of its word (the
// gap under the line's word-gap threshold) with l within twice its distance
// among its candidates: a face whose l reads L (see LetterAmongLetters).
bool LReadsCapital(const TextLineNode& line, int word_gap) {
    for (int k = 1; k < line.count; ++k) {
        const CandidatePair* list = line.cands[k].pairs;
        const uint16_t before = line.cands[k - 1].pairs[0].code;
        if (list[0].code != 'L' || before < 'a' || before > 'z') continue;
        if (line.chars[k].x - (line.chars[k - 1].x + line.chars[k - 1].width) >= word_gap) continue;
        for (int j = 1; j < kLineCandidates && list[j].code; ++j)
            if (list[j].code == 'l') {
                if (list[j].dist <= 2 * static_cast<int>(list[0].dist)) return true;
                break;
            }
    }
    return false;
}

// The heights a line's strokes are weighed against: its capitals' and its
// ascenders' (the median box height of the flat-topped capitals E F H K L N
// T Z B D P R M X and of b d h k as read), each pooled over the lines of one
// x-height (the median height of a c e m n o r s u v w x z, within a pixel),
// so that a line with one capital or none takes its neighbours'.
struct StrokeHeights {
    int xheight = 0, capital = 0, ascender = 0;
};

constexpr int kHeightBins = 256;

bool FlatCapital(uint16_t c) {
    return c == 'E' || c == 'F' || c == 'H' || c == 'K' || c == 'L' || c == 'N' || c == 'T' || c == 'Z' ||
           c == 'B' || c == 'D' || c == 'P' || c == 'R' || c == 'M' || c == 'X';
}
bool Ascender(uint16_t c) { return c == 'b' || c == 'd' || c == 'h' || c == 'k'; }
bool XHeightLetter(uint16_t c) {
    return c == 'a' || c == 'c' || c == 'e' || c == 'm' || c == 'n' || c == 'o' || c == 'r' || c == 's' ||
           c == 'u' || c == 'v' || c == 'w' || c == 'x' || c == 'z';
}

// The median of a histogram of `n` entries, 0 where it has fewer than `least`.
int MedianOf(const int* bins, int n, int least) {
    if (n < least) return 0;
    for (int h = 0, seen = 0; h < kHeightBins; ++h)
        if ((seen += bins[h]) * 2 > n) return h;
    return 0;
}

// Fills one StrokeHeights a line (0 where too few letters were read: three
// capitals and five ascenders pooled, five letters of the x-height a line).
// The capitals and ascenders are counted by x-height, one histogram pair for
// each x-height the lines show (a region holds few).
void LinesStrokeHeights(const TextLineNode* lines, std::vector<StrokeHeights>* out) {
    out->clear();
    std::vector<int> keys;        // the x-heights seen
    std::vector<int> caps, ascs;  // kHeightBins counts a key
    for (const TextLineNode* line = lines; line; line = line->next) {
        int xh[kHeightBins] = {};
        int n = 0;
        for (int k = 0; k < line->count; ++k) {
            const int h = line->chars[k].height;
            if (h > 0 && h < kHeightBins && XHeightLetter(line->cands[k].pairs[0].code)) ++xh[h], ++n;
        }
        StrokeHeights s;
        s.xheight = MedianOf(xh, n, 5);
        out->push_back(s);
        if (!s.xheight) continue;
        size_t key = 0;
        while (key < keys.size() && keys[key] != s.xheight) ++key;
        if (key == keys.size()) {
            keys.push_back(s.xheight);
            caps.resize(caps.size() + kHeightBins);
            ascs.resize(ascs.size() + kHeightBins);
        }
        int* cap = caps.data() + key * kHeightBins;
        int* asc = ascs.data() + key * kHeightBins;
        for (int k = 0; k < line->count; ++k) {
            const int h = line->chars[k].height;
            if (h <= 0 || h >= kHeightBins) continue;
            const uint16_t c = line->cands[k].pairs[0].code;
            if (FlatCapital(c)) ++cap[h];
            else if (Ascender(c)) ++asc[h];
        }
    }
    // Each x-height's pooled medians, over the keys within a pixel of it.
    std::vector<StrokeHeights> pooled(keys.size());
    for (size_t key = 0; key < keys.size(); ++key) {
        int cap[kHeightBins] = {}, asc[kHeightBins] = {};
        int nc = 0, na = 0;
        for (size_t other = 0; other < keys.size(); ++other) {
            if (std::abs(keys[other] - keys[key]) > 1) continue;
            const int* c = caps.data() + other * kHeightBins;
            const int* a = ascs.data() + other * kHeightBins;
            for (int h = 0; h < kHeightBins; ++h) cap[h] += c[h], asc[h] += a[h], nc += c[h], na += a[h];
        }
        pooled[key].capital = MedianOf(cap, nc, 3);
        pooled[key].ascender = MedianOf(asc, na, 5);
    }
    for (StrokeHeights& s : *out) {
        if (!s.xheight) continue;
        size_t key = 0;
        while (keys[key] != s.xheight) ++key;
        s.capital = pooled[key].capital;
        s.ascender = pooled[key].ascender;
    }
}

// A plain stroke read I, l or | among letters, decided by its height where
// the line's ascenders stand two pixels or more above its capitals: nearer
// the ascenders it is l, nearer the capitals I (halfway: as read). A humanist
// sans face draws its I and l as one stroke, the l taller (Linux Biolinum at
// 12 pt: capitals 32 pixels, ascenders 36; Cantarell, Carlito, Go, Dosis 2-4
// more), and the classifier cannot tell them apart ("IIlness", "AII",
// "you'II", "lNV"). The stroke stands on the baseline (a bar reaching below
// it is none of them) and has a letter, a stroke or an apostrophe beside it
// in its word (a lone stroke, a 1 in "page l of l" read so, is left), and no
// digit (a stroke in a number is its 1, see DigitAmongDigits). So is a 1 of
// the ascenders' height in a word of letters whose only digits are 1s: a
// monospaced face's l has a flag and a foot serif as its 1, which stands at
// the capitals' height (Cousine at 10 pt: 28 pixels, its l 31; "A11",
// "you'11"), so a 1 as tall as the capitals keeps its digit ("A11" as a
// reference). Returns 0 where the height tells nothing (see StrokeRun), the
// code read where it agrees or where the classifier keeps the two apart;
// `verdict` is the letter the height gives a stroke read I, l or | (0 where
// it gives none), which the rules of a stroke's place in its word do not
// overturn where it agrees with the code read (Linux Biolinum and Carlito at
// 10 pt: the I of "Iona" and "Ian" at the capitals' height, l close behind
// it among the candidates, was made l before a small vowel).
// Latin lines only, as the rules of LetterAmongLetters.
uint16_t StrokeByItsHeight(const TextLineNode& line, int k, int word_gap, const StrokeHeights& s,
                           const LineBaseline& b, uint32_t mask, uint16_t* verdict) {
    *verdict = 0;
    const uint16_t code = line.cands[k].pairs[0].code;
    if (code != 'I' && code != 'l' && code != '|' && code != '1') return 0;
    if (!s.capital || !s.ascender || s.ascender - s.capital < 2 || !b.has_bottom) return 0;
    const CharBoxNode& c = line.chars[k];
    const int base = Truncate(b.slope * static_cast<float>(c.x + c.width / 2) + b.bottom_intercept);
    if (std::abs(c.y + c.height - base) > 2) return 0;
    if (c.height < s.capital - 1 || c.height > s.ascender + 1) return 0;
    if (code == '1') {
        if (c.height < s.ascender - 1) return 0;
        bool letter = false;
        for (const int step : {-1, 1})
            for (int from = k, n = k + step; n >= 0 && n < line.count; from = n, n += step) {
                const CharBoxNode& a = line.chars[step < 0 ? n : from];
                const CharBoxNode& z = line.chars[step < 0 ? from : n];
                if (z.x - (a.x + a.width) >= word_gap) break;
                const uint16_t nc = line.cands[n].pairs[0].code;
                if (HalfDigit(nc) && nc != '1') return 0;
                if (HalfLetter(nc)) letter = true;
            }
        return letter ? allowed_letter(mask, 'l', code) : 0;
    }
    bool beside = false;
    for (const int n : {k - 1, k + 1}) {
        if (n < 0 || n >= line.count) continue;
        const CharBoxNode& a = line.chars[n < k ? n : k];
        const CharBoxNode& z = line.chars[n < k ? k : n];
        if (z.x - (a.x + a.width) >= word_gap) continue;
        const uint16_t nc = line.cands[n].pairs[0].code;
        if (HalfDigit(nc)) return 0;
        if (HalfLetter(nc) || nc == '|' || nc == '\'') beside = true;
    }
    if (!beside) return 0;
    const int twice = 2 * c.height, middle = s.capital + s.ascender;
    const uint16_t letter = twice > middle ? 'l' : twice < middle ? 'I' : 0;
    *verdict = letter;
    if (letter == 0 || letter == code) return letter;
    // Only where the classifier finds the two strokes alike (the other within
    // 1.6 times the distance of the one read, as for the l of a word of
    // capitals; a bar's candidates hold it at all): a serif I is no stroke
    // of an l, and its box may carry the end of an f's hook over it ("fI"
    // in DejaVu Serif at 12 pt stood as tall as the ascenders).
    // A stroke read I that stands at the ascenders' height, within a pixel
    // of it and three pixels or more over the capitals, with no f before it
    // in its word, is l where l is within twice the distance: a bold
    // humanist sans draws the two as one stroke, so the classifier's gap
    // between them says little, and at one size it may read every l I far
    // closer (Linux Biolinum Bold at 11 pt: l of 33 pixels, capitals 30,
    // ascenders 34; I at 371, l at 727: "wiII", "BristoI"). The f's hook
    // over a serif I lifts its box to the ascenders too; it reaches over it
    // from the f's box.
    const bool ascender_stroke = code == 'I' && letter == 'l' && c.height >= s.ascender - 1 &&
                                 c.height >= s.capital + 3 &&
                                 !(k > 0 && line.cands[k - 1].pairs[0].code == 'f' &&
                                   c.x - (line.chars[k - 1].x + line.chars[k - 1].width) < word_gap);
    const int within = ascender_stroke ? 20 : 16;
    const CandidatePair* list = line.cands[k].pairs;
    for (int j = 1; j < kLineCandidates && list[j].code; ++j)
        if (list[j].code == letter)
            return code == '|' || static_cast<int>(list[j].dist) * 10 <= static_cast<int>(list[0].dist) * within
                       ? allowed_letter(mask, letter, code)
                       : code;
    return code;
}

// A run of two or more plain strokes read I, l or | in a word, where the
// stroke's height does not tell I from l (StrokeByItsHeight: a face whose
// ascenders stand no more than a pixel over its capitals, Manrope, Roboto
// Condensed at 12 pt, Eurofurence, or a stroke halfway between the two),
// decided by its place in the word: at the word's start before a small
// letter it is I and then l ("Illness", "Illing" read "lllness", "IIling";
// no word of prose starts with ll), after a capital to the word's end or a
// small letter l ("All", "Allen" read "AII"; in a word of Roman numerals,
// all its letters I V X L C D M, it is I: "VII", "XII" read "Vll"), and after
// an apostrophe to the word's end l ("you'II"), and alone as its word I
// ("II", "III"). The run is taken from the
// codes as read before the pass (`read`), so its boxes are decided alike.
// Latin lines only, as the rules of LetterAmongLetters.
uint16_t StrokeRun(const TextLineNode& line, int k, int word_gap, const uint16_t* read, uint32_t mask) {
    const uint16_t code = line.cands[k].pairs[0].code;
    auto stroke = [](uint16_t c) { return c == 'I' || c == 'l' || c == '|'; };
    if (!stroke(code) || !stroke(read[k])) return code;
    // The neighbour of box n on `step`'s side within the word, or -1.
    auto next = [&](int n, int step) {
        const int m = n + step;
        if (m < 0 || m >= line.count) return -1;
        const CharBoxNode& a = line.chars[step < 0 ? m : n];
        const CharBoxNode& z = line.chars[step < 0 ? n : m];
        return z.x - (a.x + a.width) >= word_gap ? -1 : m;
    };
    int first = k, last = k;
    for (int n = next(first, -1); n >= 0 && stroke(read[n]); n = next(first, -1)) first = n;
    for (int n = next(last, 1); n >= 0 && stroke(read[n]); n = next(last, 1)) last = n;
    if (last == first) return code;
    const int lead = next(first, -1), tail = next(last, 1);
    const uint16_t before = lead < 0 ? 0 : read[lead], after = tail < 0 ? 0 : read[tail];
    const bool small_after = after >= 'a' && after <= 'z';
    if (HalfDigit(before) || HalfDigit(after)) return code;
    if (lead < 0) {
        // A run that is the whole word, a mark after it or none, is a Roman
        // numeral: no word of prose is "ll" or "lll" ("volume III" read
        // "lll" in DejaVu Sans and Sans Condensed, Dosis, Liberation Sans
        // Narrow, Manrope, M PLUS 2 and Roboto Condensed at 10 or 12 pt).
        if (!small_after) return HalfLetter(after) ? code : allowed_letter(mask, 'I', code);
        return allowed_letter(mask, k == first ? 'I' : 'l', code);
    }
    if (before >= 'A' && before <= 'Z') {
        if (after && !small_after && HalfLetter(after)) return code;
        bool roman = true;
        for (int n = first; n >= 0 && roman; n = next(n, -1)) {
            const uint16_t c = n >= first && n <= last ? 'I' : read[n];
            if (!HalfLetter(c)) break;
            roman = c == 'I' || c == 'V' || c == 'X' || c == 'L' || c == 'C' || c == 'D' || c == 'M';
        }
        for (int n = last; n >= 0 && roman; n = next(n, 1)) {
            const uint16_t c = n <= last ? 'I' : read[n];
            if (!HalfLetter(c)) break;
            roman = c == 'I' || c == 'V' || c == 'X' || c == 'L' || c == 'C' || c == 'D' || c == 'M';
        }
        return allowed_letter(mask, roman ? 'I' : 'l', code);
    }
    if (before == '\'' && !HalfLetter(after) && lead > 0 && HalfLetter(read[lead - 1]))
        return allowed_letter(mask, 'l', code);
    return code;
}

// A figure of a face whose figures stand lower than its capitals, read as a
// letter in a word that holds no digit read so: an old-style 1 is a stroke
// of the x-height, its 0 a ring of the x-height and its 5 and 9 reach below
// the baseline from the x-height (EB Garamond at 10 pt: "II:oo", "I.J%",
// "$Jo,ooo", "from I June"), and a face of three-quarter figures has a 1
// shorter than its capitals and ascenders (Accanthis: 26 pixels against 29
// and 32, "pages l", "lO"). Such a short stroke (clearly lower than the
// line's capitals `s`, at least 0.6 of `t`), standing on the baseline
// with 1 among its candidates, is no l and no I: it is 1 where its word
// (see NumberWordEnds) holds nothing but such figures, rings with 0 among
// their candidates, digits and the marks of numbers (. , : / - % $ and
// brackets). A ring there is 0 beside a figure other than a ring. A J or g
// whose part above the baseline stands at the x-height (the threshold `t`
// and a round letter's overshoot), clearly lower than the capitals, and
// which reaches a sixth of its height below it is 5 or 9:
// the J alone too ("J pm": a capital J rises to the capitals, a j has its
// dot), the g, whose shape is the letter's as much as the 9's ("go"), only
// beside a short stroke, a digit or such a J. A 9 read so, its place the
// g's, is kept 9 in such a word. A dollar or percent sign in the word makes
// it a number as a figure does ("$Joo", "go%", "o%": no word of letters
// holds one). A word of letters is left.
// Returns the digit, or 0 where the rule does not apply. Latin lines only,
// as the rules of LetterAmongLetters.
uint16_t FigureInAWordOfFigures(const TextLineNode& line, int k, int t, int word_gap, const StrokeHeights& s,
                                const LineBaseline& b, uint32_t mask, int digit_width) {
    if (!(mask & CAT_HALF_DIGIT) || !b.has_bottom) return 0;
    auto among = [&](int n, uint16_t digit) {
        const CandidatePair* list = line.cands[n].pairs;
        for (int j = 1; j < kLineCandidates && list[j].code; ++j)
            if (list[j].code == digit) return true;
        return false;
    };
    // Whether `other` is among box n's later candidates within `percent` of
    // the first distance.
    auto near = [&](int n, uint16_t other, int percent) {
        const CandidatePair* list = line.cands[n].pairs;
        for (int j = 1; j < kLineCandidates && list[j].code; ++j)
            if (list[j].code == other)
                return static_cast<int>(list[j].dist) * 100 <= static_cast<int>(list[0].dist) * percent;
        return false;
    };
    // 1 for a short stroke, 2 for a ring, 3 for a descending J, 4 for a
    // digit, 5 for a mark of numbers, 6 for a descending g (which tells
    // nothing of its word), 0 for anything else.
    // Clearly lower than the line's capitals (a tenth of their height, two
    // pixels at least), by the heights the line's letters give: the x-height
    // threshold of a line of few small round letters may stand at the
    // capitals (Gentium Plus at 10 pt: 26 pixels, the capitals 26, the
    // capital J of "Mr. J." 27 above the baseline). Without the capitals'
    // height, no taller than the x-height and a round letter's overshoot;
    // a line of too few letters to give its x-height takes the threshold
    // `t` for it (EB Garamond at 12 pt: a paragraph's last line "April at
    // 11:15." read "II:IJ.", its strokes 21 pixels high, the threshold 22)
    // where it holds a small letter: a line of capitals alone has them at
    // the threshold, and a table cell's "UNIT" read "UN1T" (URW Gothic at
    // 200 dpi).
    const bool small_letter = [&] {
        if (s.capital || s.xheight) return false;
        for (int n = 0; n < line.count; ++n)
            if (const uint16_t c = line.cands[n].pairs[0].code; c >= 'a' && c <= 'z') return true;
        return false;
    }();
    auto low = [&](int h) {
        if (s.capital) return h + std::max(2, s.capital / 10) <= s.capital && (!s.ascender || h < s.ascender);
        const int xheight = s.xheight ? s.xheight : small_letter ? t : 0;
        return xheight > 0 && h <= xheight + std::max(1, xheight / 10);
    };
    auto kind = [&](int n) {
        // A box after k not yet through the pass: a quote on the baseline
        // as the stroke it is taken for (the old-style 1 reads one).
        uint16_t c = line.cands[n].pairs[0].code;
        if (n > k && (c == '\'' || c == ','))
            if (const uint16_t stroke = StrokeOnTheBaseline(line, n, t, b)) c = stroke;
        const CharBoxNode& box = line.chars[n];
        if (HalfDigit(c)) return 4;
        if (c == 'I' || c == 'l' || c == '|') {
            const int base = Truncate(b.slope * static_cast<float>(box.x + box.width / 2) + b.bottom_intercept);
            if (std::abs(box.y + box.height - 1 - base) * 6 > box.height || box.height * 5 < t * 3) return 0;
            return low(box.height) && among(n, '1') ? 1 : 0;
        }
        // A ring whose candidates hold no 0 at all (EB Garamond 08 at 10 pt:
        // the 0 after the 5 of "50,000", read o alone with marks after it) is
        // one where the word holds a figure read as a digit or a number's
        // comma, full stop or colon between its boxes (below).
        if (c == 'o' || c == 'O') return among(n, '0') ? 2 : 7;
        if (c == 'J' || c == 'g') {
            const int up = height_above_baseline(box, b.slope, b.bottom_intercept);
            if (up <= 0 || up > t + std::max(1, t / 10) || !low(up) || (box.height - up) * 6 < box.height) return 0;
            return c == 'J' ? 3 : 6;
        }
        // A semicolon ending the word is the sentence's, after the number
        // ("at 8:30;", "in 2024;").
        const bool number_mark = c == '.' || c == ',' || c == ':' || c == '/' || c == '-' || c == '%' || c == '$' ||
                                 c == '(' || c == ')' ||
                                 (c == ';' && (n + 1 == line.count || NumberWordEnds(line, n, word_gap, digit_width)));
        return number_mark ? 5 : 0;
    };
    const int own = kind(k);
    // A 9 read right reaching below the baseline from the x-height is such
    // a figure too, kept a digit where its word is one of figures: the g
    // rules of LetterAmongLetters took it for g before the old-style 0 and
    // 1 after it were read as digits (EB Garamond: "ISO 9001" read "g001").
    const bool old_style_nine = own == 4 && line.cands[k].pairs[0].code == '9' && [&] {
        const CharBoxNode& box = line.chars[k];
        const int up = height_above_baseline(box, b.slope, b.bottom_intercept);
        return up > 0 && up <= t + std::max(1, t / 10) && low(up) && (box.height - up) * 6 >= box.height;
    }();
    if (own < 1 || (own == 4 && !old_style_nine) || own == 5) return 0;
    // A 9 read so, g not close behind it among its candidates (within 1.4
    // times its distance), before rings that hold 0 among theirs is the 9 of
    // a number: "900" and "90 days" read "goo" and "go days" (EB Garamond at
    // 10-12 pt: 9 at 1,106, g at 2,519), the g rules of LetterAmongLetters
    // taking the rings after it for letters. No bare ring counts (below).
    const bool plain_nine = old_style_nine && !near(k, 'g', 140);
    int evidence = 0;  // short strokes, descending figures and digits besides box k
    int rings = 0;
    bool bare_ring = own == 7, digit = own == 4, sign = false;
    int first = k, last = k;
    for (int step = -1; step <= 1; step += 2)
        for (int from = k, n = k + step; n >= 0 && n < line.count; from = n, n += step) {
            if (NumberWordEnds(line, step < 0 ? n : from, word_gap, digit_width)) break;
            const int v = kind(n);
            if (v == 0) return 0;
            (step < 0 ? first : last) = n;
            bare_ring = bare_ring || v == 7;
            digit = digit || v == 4;
            const uint16_t c = line.cands[n].pairs[0].code;
            sign = sign || c == '$' || c == '%';
            if (v == 2 || v == 7) ++rings;
            else if (v != 5 && v != 6) ++evidence;
        }
    if (bare_ring && !digit && !sign) {
        bool inner_mark = false;
        for (int n = first; n < last && !inner_mark; ++n) {
            const uint16_t c = line.cands[n].pairs[0].code;
            inner_mark = c == ',' || c == '.' || c == ':';
        }
        if (!inner_mark) return 0;
    }
    switch (own) {
        case 1:
            return '1';
        case 2:
        case 7:
            return evidence || sign ? '0' : 0;
        case 3:
            return '5';
        default:
            return evidence || sign || (plain_nine && rings && !bare_ring) ? '9' : 0;
    }
}

// Whether box k of the line ends a sentence: a full stop, question or
// exclamation mark, with a closing quote or bracket after it.
bool EndsSentence(const TextLineNode& line, int k) {
    auto closing = [](uint16_t c) { return c == '"' || c == '\'' || c == ')'; };
    while (k > 0 && closing(line.cands[k].pairs[0].code)) --k;
    const uint16_t stop = k >= 0 ? line.cands[k].pairs[0].code : 0;
    return stop == '.' || stop == '?' || stop == '!';
}

// A plain stroke read l, | or I that is a capital I by its place in the
// text, where its height does not make it l (StrokeByItsHeight): 'I' where
// it is, else 0.
// - A stroke standing alone, no box of its word beside it, before a word
//   that begins with a letter, after a letter, a mark of punctuation or
//   nothing, is the pronoun I ("and l said", "9 March: "| think"; no word
//   of prose is l or a bar), or an I whose gap to the capital after it
//   passed the line's word-gap threshold (a plain I sits in wide margins:
//   Cantarell at 10 pt, "lNV-20261204" with 8 pixels to the N, the
//   threshold 8). A digit beside it, across the gaps, keeps it (a litre
//   after a number, "page 1 of 1" in a face whose 1 is a plain stroke).
// - A stroke at a sentence's start (the line's first box after a line that
//   ends a sentence, or the region's first line; or after a full stop,
//   question or exclamation mark, with a closing quote or bracket between)
//   before a small letter is I: a sentence starts with a capital ("lan
//   agreed", "ln total", "lnvoice").
// Only where the classifier finds the two strokes alike (I within 1.6 times
// the distance of the one read, as for the l of a word of capitals), the
// stroke stands on the baseline, and where the line's ascenders stand two
// pixels or more over its capitals, the stroke is nearer the capitals.
// `sentence_start` tells whether the line's first box starts a sentence.
// Latin lines only, as the rules of LetterAmongLetters.
uint16_t CapitalStroke(const TextLineNode& line, int k, int word_gap, const StrokeHeights& s, const LineBaseline& b,
                       bool sentence_start, uint32_t mask) {
    const CandidatePair* list = line.cands[k].pairs;
    const uint16_t code = list[0].code;
    if (code != 'I' && code != 'l' && code != '|') return 0;
    if (!(mask & CAT_HALF_UPPER) || !b.has_bottom) return 0;
    const CharBoxNode& c = line.chars[k];
    const int base = Truncate(b.slope * static_cast<float>(c.x + c.width / 2) + b.bottom_intercept);
    if (std::abs(c.y + c.height - base) > 2) return 0;
    if (s.capital && s.ascender && s.ascender - s.capital >= 2 && 2 * c.height > s.capital + s.ascender) return 0;
    if (code != 'I') {
        bool near = false;
        for (int j = 1; j < kLineCandidates && list[j].code && !near; ++j)
            if (list[j].code == 'I') near = static_cast<int>(list[j].dist) * 10 <= static_cast<int>(list[0].dist) * 16;
        if (!near) return 0;
    }
    const auto gap_before = [&](int n) {  // the gap between boxes n - 1 and n
        return line.chars[n].x - (line.chars[n - 1].x + line.chars[n - 1].width);
    };
    const uint16_t prior = k > 0 ? line.cands[k - 1].pairs[0].code : 0;
    const uint16_t next = k + 1 < line.count ? line.cands[k + 1].pairs[0].code : 0;
    // Apart from its neighbours by 1.5 times the word-gap threshold: a
    // plain l's wide margins pass the threshold within a word (Manrope at
    // 10 pt: "pul l", "stil l", "l ike").
    const auto apart = [&](int n) { return 2 * int64_t{gap_before(n)} >= 3 * int64_t{word_gap}; };
    // An opening quote or bracket before it counts as the word's start.
    const bool opening = prior == '"' || prior == '\'' || prior == '(';
    const bool alone_before = k == 0 || apart(k) || (opening && (k == 1 || apart(k - 1)));
    const bool alone_after = k + 1 >= line.count || apart(k + 1);
    if (!alone_before) return 0;
    // Before a run of capitals, whatever the gap to it ("lNV-20261204").
    if (next >= 'A' && next <= 'Z') {
        for (int n = k + 1; n < line.count && (n == k + 1 || gap_before(n) < word_gap); ++n) {
            const uint16_t v = line.cands[n].pairs[0].code;
            if (!HalfLetter(v)) break;
            if (v >= 'a') return 0;
        }
        return 'I';
    }
    if (alone_after) {
        // The word after: letters, and no digit to its end.
        if (!HalfLetter(next) || HalfDigit(prior)) return 0;
        for (int n = k + 1; n < line.count && (n == k + 1 || gap_before(n) < word_gap); ++n)
            if (HalfDigit(line.cands[n].pairs[0].code)) return 0;
        return 'I';
    }
    if (!(next >= 'a' && next <= 'z') || next == 'l') return 0;
    if (k == 0) return sentence_start ? 'I' : 0;
    return EndsSentence(line, k - 1) ? 'I' : 0;
}

// A closing bracket standing on the baseline, taller than the x-height
// threshold `t` and no taller than the line's capitals and ascenders (a
// tenth over them, a pixel at least), at a word's start before a small
// letter, is J where J is among its candidates: a heavy geometric face's J
// is a stem with a short foot hooked to the left along the baseline, which
// the classifier takes for the half-width corner bracket (League Spartan Bold
// with such a J at 10 pt: 12 by 28 pixels beside capitals of 27, the bracket
// at 862-1,066, "]" at 1,670, J at 2,149), and the bracket's removal on a
// Latin page left "]une" or "1une". A square bracket reaches below the
// baseline and over the capitals, and closes a word rather than opening one
// ("[A]", "(see 3]"). The foot of the small letter after it stands for the
// baseline: a line of few letters with brackets, j and y in it had its
// baseline fitted 8 pixels under the letters' feet. Where the line has too
// few capitals and ascenders to measure, 1.6 times the threshold stands for
// their height (that J at 10 and 11 pt: 28 and 30 pixels against thresholds
// of 20 and 21, the face's square bracket 38 and 42). Latin lines only, as
// the rules of LetterAmongLetters.
uint16_t JReadAsABracket(const TextLineNode& line, int k, int t, int word_gap, const StrokeHeights& s, uint32_t mask,
                         const uint16_t* read) {
    const CandidatePair* list = line.cands[k].pairs;
    const uint16_t code = list[0].code;
    if (code != ']' && code != 0x816E && code != 0xA3 && code != 0x8176) return code;  // ] ］ ｣ 」
    if (!(mask & CAT_HALF_UPPER) || k + 1 >= line.count) return code;
    // At a word's start (an opening quote or bracket before it counts as
    // one), before a small letter of its word: one read small, or a letter
    // of the x-height read as a capital that the case step below makes
    // small ("]Une" before it).
    const auto gap_before = [&](int n) { return line.chars[n].x - (line.chars[n - 1].x + line.chars[n - 1].width); };
    const uint16_t prior = k > 0 ? read[k - 1] : 0;
    const bool opening = prior == '"' || prior == '\'' || prior == '(';
    if (k > 0 && gap_before(k) < word_gap && !(opening && (k == 1 || gap_before(k - 1) >= word_gap))) return code;
    const CharBoxNode &c = line.chars[k], &d = line.chars[k + 1];
    const uint16_t next = read[k + 1];
    const bool small = (next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z' && d.height <= t);
    if (!small || gap_before(k + 1) >= word_gap) return code;
    const int top = std::max(s.capital, s.ascender);
    const bool capital_height = top > 0 ? c.height <= top + std::max(1, top / 10) : c.height * 5 <= t * 8;
    const int foot = c.y + c.height, base = d.y + d.height;
    if (std::abs(foot - base) > std::max(1, t / 10) || c.height <= t || !capital_height) return code;
    return AmongLaterCandidates(list, 'J', 0x8269) ? uint16_t{'J'} : code;
}

// A plain stroke an old-style 1 reads as: I, l or | of either width, or a
// square bracket of either width (EB Garamond's 1 reads "]" or "］", no 1
// among its candidates; EB Garamond 08's "Ｉ").
bool FigureStroke(uint16_t c) {
    return c == 'I' || c == 'l' || c == '|' || c == 0x8268 || c == 0x828C || c == 0x8162 || c == ']' || c == '[' ||
           c == 0x816D || c == 0x816E;
}

// A full-width digit (the forms' pages read figures in either width).
bool FullDigit(uint16_t c) { return c >= 0x824F && c <= 0x8258; }

// What a descending old-style 5 reads as: J, $ or a semicolon of either
// width, or the integral sign (EB Garamond 08 at 10 pt: "2○23-○∫-26", J
// close behind it); or a 1, l or a quote with the semicolon among its
// first four candidates (at 12 pt: "2021-07-10" for "2025-07-10", the 5
// read "1" at 2,429, "’", "," and ";" behind it). The box's place decides
// it (a 1 stands on the baseline, a quote over it).
bool FiveReading(const CandidatePair* list) {
    const uint16_t c = list[0].code;
    if (c == 'J' || c == 0x8269 || c == '$' || c == 0x8190 || c == ';' || c == 0x8147 || c == 0x81E7) return true;
    if (c != '1' && c != 'l' && c != '\'' && c != 0x8166) return false;
    for (int j = 1; j < 4 && j < kLineCandidates && list[j].code; ++j)
        if (list[j].code == ';' || list[j].code == 0x8147) return true;
    return false;
}

// A ring read as a letter o, O or full-width ｏ, a white circle or the
// ideographic zero, with a zero of any width among its candidates (or the
// ideographic zero read first): an old-style 0 as round and as wide as the
// face's o reads "○" on the forms' pages, "ｏ", "〇" and "°" behind it and no
// 0 among its ten candidates (EB Garamond 08 at 10 pt: "2○24-○9-27"). A
// full-width Ｏ is a label's capital ("ＯRDER" stands beside its number).
bool RingWithAZero(const CandidatePair* list) {
    const uint16_t c = list[0].code;
    if (c == 0x815A) return true;
    if (c != 'o' && c != 'O' && c != 0x828F && c != 0x819B) return false;
    for (int j = 1; j < kLineCandidates && list[j].code; ++j)
        if (list[j].code == '0' || list[j].code == 0x824F || list[j].code == 0x815A) return true;
    return false;
}

// A value of old-style figures that all descend ("553", "57" in EB Garamond
// at 10 pt) has no figure on the baseline to measure by: where its 5s read
// J, $ or a semicolon, either width, beside a 3, 4, 5, 7 or 9 read so
// whose top and bottom they share (within a tenth of its height) and no
// further from it than 0.4 of that height, in a word of such boxes alone
// (and the commas or points between them), they are 5s ("JJ3" read "3").
// A capital J stands taller than such a figure's part over the baseline,
// and a lining 5 reads as a digit.
void FivesBesideDescendingFigures(TextLineNode* line, Promote promote) {
    const int count = line->count;
    const auto code = [&](int k) { return line->cands[k].pairs[0].code; };
    const auto descender = [](uint16_t c) { return c == '3' || c == '4' || c == '5' || c == '7' || c == '9'; };
    const auto five = [&](int k) { return FiveReading(line->cands[k].pairs); };
    // A thousands' separator between them, either width ("4,99J" for
    // "4,995" in EB Garamond 08 at 10 pt).
    const auto separator = [](uint16_t c) { return c == ',' || c == '.' || c == 0x8143 || c == 0x8144; };
    for (int first = 0; first < count;) {
        const CharBoxNode& head = line->chars[first];
        const int h = head.height, slack = std::max(1, h / 10), spacing = std::max(2, 2 * h / 5);
        int last = first;
        bool word = descender(code(first)) || five(first), digit = descender(code(first));
        while (last + 1 < count) {
            const CharBoxNode& a = line->chars[last];
            const CharBoxNode& z = line->chars[last + 1];
            if (z.x - (a.x + a.width) > spacing) break;
            ++last;
            const uint16_t c = code(last);
            digit = digit || descender(c);
            if (separator(c) && last + 1 < count) continue;
            word = word && (descender(c) || five(last)) && std::abs(z.y - head.y) <= slack &&
                   std::abs(z.y + z.height - head.y - h) <= slack && 2 * z.width >= h / 2;
        }
        if (word && digit && last > first)
            for (int k = first; k <= last; ++k)
                if (five(k)) promote(line->cands[k].pairs, kLineCandidates, '5');
        first = last + 1;
    }
}

// Old-style figures read as marks, letters or kanji among figures, on a
// page read with Japanese scripts beside Latin letters (the forms' pages).
// EB Garamond Bold at 10 pt reads its descending 5 "J", "$", "＄", ";" or
// "；" (no 5 among the ten candidates at times) and its 4 "+" or "斗", so
// that a value lost the figure ("5,346,J25", "$97,989", "斗,98斗"); at
// 12 pt a 0 on a line of its own reads "o" and a date's 1s "I" ("59o22",
// "2o2o-I2-2I"). The rules above do not reach them: a line of figures
// alone has no letters to give the case pass a threshold, and the line's
// fit runs through the descending figures (3, 4, 5, 7 and 9 reach a third
// of the x-height below the baseline), so the heights are taken here from
// the figures themselves: the baseline from the bottoms of the 0, 1, 2, 6
// and 8 read so and the rings read o or O with 0 among their candidates
// (the median), the figures' x-height from the heights of the 0, 1 and 2
// and the parts over the baseline of the descending figures read as
// digits (the median). The face draws old-style figures where a 3, 4, 5, 7
// or 9 read so reaches a sixth of its height below that baseline or a 6 or
// 8 stands a quarter taller than the x-height; a lining face's figures
// stand on one baseline, as tall as its capitals, and are left.
// - A box read as one of those marks or letters, or "+" or "＋", or as a
//   kanji with "+" among its candidates, whose top stands at the figures'
//   x-height (within a round figure's overshoot, at least 0.8 of it over
//   the baseline), reaching a sixth of its height below the baseline and
//   as wide as half the x-height (a semicolon is narrower), beside a digit,
//   a mark of numbers, a ring or stroke as below or another such box within
//   the x-height's spacing, is 5 (4 where read as a plus sign or the kanji:
//   a plus sign is centred on the x-height, over the baseline).
// - In a word of figures (its boxes apart by no more than 0.4 of the
//   x-height) holding a digit and nothing but digits, marks of numbers and
//   such figures, a ring read o or O with 0 among its candidates and a
//   plain stroke read I, l or | (the classifier may hold no 1 for it), of
//   the figures' x-height and standing on the baseline, are 0 and 1; so is
//   a stroke read "," with the stroke among its candidates ("9183701,5"
//   at 10 pt: a comma stands no higher than half the x-height).
// A plain stroke of the figures' height reads "]" as well, a descending 3
// "}" (the 3 among its candidates), a hyphen "~" and a comma "'" (their
// mark among the candidates); full-width digits count as digits, and a
// short stroke gives the baseline where no other figure stands on it.
void DescendingFiguresAmongFigures(TextLineNode* line, uint32_t mask, Promote promote) {
    if (!(mask & CAT_HALF_DIGIT) || !line->cands || line->count < 2) return;
    constexpr int kMost = 64;
    int bottoms[kMost], shorts[kMost], nb = 0, ns = 0, tall = 0;
    const int count = line->count;
    int tallest = 0;
    int tallest_digit = 0;
    for (int k = 0; k < count; ++k) {
        tallest = std::max(tallest, static_cast<int>(line->chars[k].height));
        const uint16_t c = line->cands[k].pairs[0].code;
        if (HalfDigit(c) || FullDigit(c))
            tallest_digit = std::max(tallest_digit, static_cast<int>(line->chars[k].height));
    }
    for (int k = 0; k < count; ++k) {
        const CandidatePair* list = line->cands[k].pairs;
        const uint16_t c = list[0].code;
        const CharBoxNode& box = line->chars[k];
        // A 5 read as a 1 reaches under the baseline: no figure to measure by.
        if (FiveReading(list)) continue;
        const bool ring_zero = RingWithAZero(list);
        // A plain stroke no taller than three quarters of the line's tallest
        // box is an old-style 1 (a capital I or a small l stands as tall as
        // the figures that rise over the x-height): "57,175" in EB Garamond
        // at 10 pt read "J7,I7J", its 7s descending and no other figure on
        // the baseline.
        const bool short_stroke = FigureStroke(c) && 4 * box.height <= 3 * tallest;
        // A digit under 0.6 of the line's tallest digit is a mark misread (a
        // comma read "1" after the 3 of "3,578" set the baseline at its foot
        // and the x-height at its height).
        if (HalfDigit(c) && 5 * box.height < 3 * tallest_digit) continue;
        if ((c == '0' || c == '1' || c == '2' || c == '6' || c == '8' || ring_zero || short_stroke) && nb < kMost)
            bottoms[nb++] = box.y + box.height;
        if ((c == '0' || c == '1' || c == '2' || ring_zero || short_stroke) && ns < kMost) shorts[ns++] = box.height;
        if (c == '6' || c == '8') tall = std::max(tall, static_cast<int>(box.height));
    }
    // A value set after its label on one line may hold no figure standing
    // on the baseline ("TOTAL 744" in EB Garamond Bold at 12 pt: the 7 and
    // both 4s descend, the 4s read "+"): the baseline is then taken from the
    // bottoms of the Latin letters, of either width, that stand on it (no J
    // or Q, no small letter with a descender), and only the plus signs are
    // read as 4s by it. The 5 read as a letter or mark and the rings and
    // strokes read 0 and 1 keep the figures' own baseline: taken from the
    // letters, they cost EB Garamond 08 at 10 pt two values of the second
    // tree ("4055" read "4", "15053" read "5053").
    const bool from_letters = nb == 0;
    if (from_letters) FivesBesideDescendingFigures(line, promote);
    if (from_letters)
        for (int k = 0; k < count && nb < kMost; ++k) {
            uint16_t c = line->cands[k].pairs[0].code;
            if (c >= 0x8260 && c <= 0x8279) c = static_cast<uint16_t>('A' + (c - 0x8260));
            if (c >= 0x8281 && c <= 0x829A) c = static_cast<uint16_t>('a' + (c - 0x8281));
            const bool capital = c >= 'A' && c <= 'Z' && c != 'J' && c != 'Q';
            const bool small =
                c >= 'a' && c <= 'z' && c != 'f' && c != 'g' && c != 'j' && c != 'p' && c != 'q' && c != 'y';
            if (capital || small) bottoms[nb++] = line->chars[k].y + line->chars[k].height;
        }
    if (nb < 1) return;
    std::nth_element(bottoms, bottoms + nb / 2, bottoms + nb);
    const int base = bottoms[nb / 2];
    const auto descends = [&](const CharBoxNode& box) { return (box.y + box.height - base) * 6 >= box.height; };
    // The descending figures' parts over the baseline stand at the x-height.
    for (int k = 0; k < count && ns < kMost; ++k) {
        const uint16_t c = line->cands[k].pairs[0].code;
        const CharBoxNode& box = line->chars[k];
        if ((c == '3' || c == '4' || c == '5' || c == '7' || c == '9') && descends(box)) shorts[ns++] = base - box.y;
    }
    // A number of 5s, 6s and 8s alone ("558" read "JJ8") has no figure of
    // the x-height read so: the 5s read as letters or marks give it, where
    // a 6 or 8 on the baseline stands a quarter taller than their part over
    // it (a capital J stands as tall as the 6 and 8).
    if (ns == 0 && tall > 0)
        for (int k = 0; k < count && ns < kMost; ++k) {
            const CharBoxNode& box = line->chars[k];
            const int up = base - box.y;
            if (FiveReading(line->cands[k].pairs) && up > 0 && 5 * up <= 4 * tall && descends(box)) shorts[ns++] = up;
        }
    if (ns < 1) return;
    std::nth_element(shorts, shorts + ns / 2, shorts + ns);
    const int xheight = shorts[ns / 2];
    if (xheight <= 0) return;
    bool old_style = 4 * tall >= 5 * xheight;
    for (int k = 0; k < count && !old_style; ++k) {
        const uint16_t c = line->cands[k].pairs[0].code;
        if (c == '3' || c == '4' || c == '5' || c == '7' || c == '9') old_style = descends(line->chars[k]);
    }
    const int overshoot = std::max(1, xheight / 10);
    // The digit a box stands for, or 0.
    const auto figure = [&](int k) -> uint16_t {
        const uint16_t c = line->cands[k].pairs[0].code;
        const bool five = FiveReading(line->cands[k].pairs);
        bool four = c == '+' || c == 0x817B;  // + or ＋
        if (c >= 0x889F && c <= 0x9872)
            for (int j = 1; j < kLineCandidates && line->cands[k].pairs[j].code && !four; ++j)
                four = line->cands[k].pairs[j].code == '+';
        // A descending 3 read as a closing brace, either width, with the 3
        // among its candidates ("8o},143" for "803,143").
        bool three = false;
        if (c == '}' || c == 0x8170)
            for (int j = 1; j < kLineCandidates && line->cands[k].pairs[j].code && !three; ++j)
                three = line->cands[k].pairs[j].code == '3';
        if ((!five && !four && !three) || (from_letters && !four)) return 0;
        const CharBoxNode& box = line->chars[k];
        const int up = base - box.y;
        if (up > xheight + overshoot || 5 * up < 4 * xheight || !descends(box) || 2 * box.width < xheight) return 0;
        return five ? '5' : four ? '4' : '3';
    };
    // A line whose only descending figures are misread ("IJ2" for "152",
    // "2O2.O-O}-O}" for "2020-03-03") is told old-style by those boxes: a
    // box of the figures' x-height reaching a sixth of its height below
    // their baseline.
    for (int k = 0; k < count && !old_style; ++k) old_style = figure(k) != 0;
    // A date of 0s, 1s and 2s alone ("2○2〇-I2-21") is told by its zeros: a
    // round ring as wide as it is tall, of the figures' x-height and on
    // their baseline (a lining 0 is an oval clearly taller than it is wide).
    for (int k = 0; k < count && !old_style; ++k) {
        const CharBoxNode& box = line->chars[k];
        old_style = RingWithAZero(line->cands[k].pairs) && 10 * box.width >= 9 * box.height &&
                    box.height <= xheight + overshoot && 5 * box.height >= 4 * xheight &&
                    std::abs(box.y + box.height - base) <= overshoot;
    }
    if (!old_style) return;
    // A date's or a number's mark misread inside a word of figures: a
    // hyphen read as a tilde or a low line (a flat box in the x-height's
    // middle, the hyphen among its candidates: "07~2264~6633" at 12 pt,
    // EB Garamond 08's "○I_4223-2897" at 10 pt) and a comma
    // read as a quote (its foot under the baseline, the comma among its
    // candidates: "357'304").
    const auto mark_figure = [&](int k) -> uint16_t {
        const CandidatePair* list = line->cands[k].pairs;
        const uint16_t c = list[0].code;
        if (c != '~' && c != '_' && c != '\'') return 0;
        const uint16_t want = c == '\'' ? ',' : '-';
        bool held = false;
        for (int j = 1; j < kLineCandidates && list[j].code && !held; ++j)
            held = list[j].code == want || (want == ',' && list[j].code == 0x8143);
        if (!held) return 0;
        const CharBoxNode& box = line->chars[k];
        if (want == '-') {
            const int top = base - box.y, bottom = base - (box.y + box.height);
            return 4 * box.height <= xheight && 5 * bottom >= xheight && 5 * top <= 4 * xheight ? '-' : 0;
        }
        return box.y + box.height > base && 2 * (base - box.y) <= xheight ? ',' : 0;
    };
    const auto number_part = [&](int n) {
        const uint16_t c = line->cands[n].pairs[0].code;
        // The hyphen of a date reads in full width at times, or as the
        // prolonged sound mark (ｰ, ー).
        const bool mark = c == ',' || c == '.' || c == '-' || c == '/' || c == ':' || c == 0x00B0 || c == 0x815B ||
                          c == 0x815D || c == 0x817C || c == 0x8143 || c == 0x8144 || c == 0x815E || c == 0x8146;
        return HalfDigit(c) || FullDigit(c) || mark || figure(n) != 0 || mark_figure(n) != 0;
    };
    // A ring or a plain stroke of the figures' x-height, standing on the
    // baseline, in a word of figures: its 0 and its 1.
    const auto short_figure = [&](int k) -> uint16_t {
        const CandidatePair* list = line->cands[k].pairs;
        const uint16_t c = list[0].code;
        const bool ring = RingWithAZero(list), comma = c == ',';
        if (from_letters || (!ring && !comma && !FigureStroke(c))) return 0;
        const CharBoxNode& box = line->chars[k];
        if (box.height > xheight + overshoot || 5 * box.height < 4 * xheight) return 0;
        if (std::abs(box.y + box.height - base) > overshoot) return 0;
        if (ring) return '0';
        if (!comma) return '1';
        for (int j = 1; j < kLineCandidates && list[j].code; ++j) {
            const uint16_t other = list[j].code;
            if (other == 'I' || other == 'l' || other == '|' || other == '1') return '1';
        }
        return 0;
    };
    for (int k = 0; k < count; ++k) {
        const uint16_t digit = figure(k);
        if (!digit) continue;
        bool beside = false;
        for (const int n : {k - 1, k + 1}) {
            if (n < 0 || n >= count) continue;
            const CharBoxNode& a = line->chars[n < k ? n : k];
            const CharBoxNode& z = line->chars[n < k ? k : n];
            if (z.x - (a.x + a.width) <= xheight && (number_part(n) || short_figure(n))) beside = true;
        }
        if (beside) promote(line->cands[k].pairs, kLineCandidates, digit);
    }
    // A figure's foot parted from it, a speck on the baseline no taller
    // than a third of the x-height touching a digit (EB Garamond at 12 pt:
    // the end of a 2's base read "´" in "2020-01-28"), is no break in a word
    // of figures: with it the date's rings and strokes stayed "o" and "I".
    const auto foot = [&](int k) {
        const CharBoxNode& box = line->chars[k];
        if (HalfDigit(line->cands[k].pairs[0].code) || 3 * box.height > xheight ||
            std::abs(box.y + box.height - base) > overshoot)
            return false;
        for (const int n : {k - 1, k + 1}) {
            if (n < 0 || n >= count || !HalfDigit(line->cands[n].pairs[0].code)) continue;
            const CharBoxNode& a = line->chars[n < k ? n : k];
            const CharBoxNode& z = line->chars[n < k ? k : n];
            if (z.x - (a.x + a.width) <= 1) return true;
        }
        return false;
    };
    const int spacing = std::max(2, 2 * xheight / 5);
    for (int first = 0; first < count;) {
        int last = first;
        while (last + 1 < count &&
               line->chars[last + 1].x - (line->chars[last].x + line->chars[last].width) <= spacing)
            ++last;
        bool digit = false, figures = true;
        for (int k = first; k <= last && figures; ++k) {
            digit = digit || HalfDigit(line->cands[k].pairs[0].code) || FullDigit(line->cands[k].pairs[0].code);
            figures = number_part(k) || short_figure(k) != 0 || foot(k);
        }
        if (digit && figures)
            for (int k = first; k <= last; ++k) {
                if (const uint16_t d = short_figure(k))
                    promote(line->cands[k].pairs, kLineCandidates, d);
                else if (const uint16_t m = mark_figure(k))
                    promote(line->cands[k].pairs, kLineCandidates, m);
            }
        first = last + 1;
    }
}

// A ring read between two Latin capitals of its word, on a page read with
// Japanese scripts beside Latin letters, is the capital O: a geometric
// sans's O is a circle and reads ○ or ◯ first in a word of capitals
// (Quicksand at 11 pt in a form's cells: "C○DE", "N○TE", "T○TAL", O and Ｏ
// behind it among the candidates), and no word of Latin letters holds such
// a mark. Its neighbours stand apart from it by less than half its height
// and are as tall as it within a fifth (a capital O stands at the capitals'
// height); a ring mark beside capitals with a space between keeps its code.
// The line need not read as Latin text: a word of four capitals with its O
// read so has three letters. Returns the letter, 0 where the rule does not
// apply.
uint16_t RingBetweenCapitals(const TextLineNode& line, int k, uint32_t mask) {
    const uint16_t code = line.cands[k].pairs[0].code;
    if (code == kSubsetMark || !RoundMark(code) || k == 0 || k + 1 >= line.count) return 0;
    const CharBoxNode& c = line.chars[k];
    bool full = true;
    for (const int n : {k - 1, k + 1}) {
        const uint16_t v = line.cands[n].pairs[0].code;
        const bool half_capital = v >= 'A' && v <= 'Z', full_capital = v >= 0x8260 && v <= 0x8279;
        if (!half_capital && !full_capital) return 0;
        full = full && full_capital;
        const CharBoxNode& o = line.chars[n];
        const int gap = n < k ? c.x - (o.x + o.width) : o.x - (c.x + c.width);
        if (2 * gap >= c.height || 5 * std::abs(o.height - c.height) > c.height) return 0;
    }
    // The width of its neighbours where both are full-width and the
    // category word takes it, else half-width.
    const uint16_t letter = full && (mask & CAT_FULL_UPPER) ? 0x826E : (mask & CAT_HALF_UPPER) ? 'O' : 0;
    if (!letter) return 0;
    const CandidatePair* list = line.cands[k].pairs;
    for (int j = 1; j < kLineCandidates && list[j].code; ++j)
        if (list[j].code == 'O' || list[j].code == 0x826E) return letter;
    return 0;
}

}  // namespace

int case_by_xheight(const Rules& r, TextLineNode* lines, const LineBaseline* records, int mode,
                    RecognitionWork* work, Promote promote) {
    if (!promote) promote = checkchar2_put_code_in_front;
    const uint32_t mask = work && work->global ? work->global->category_word : 0;
    const bool latin_page = !r.letters_only && overhang_split_applies(mask);
    // A page read with Japanese scripts beside Latin letters (the forms'
    // pages) holds lines of Latin text as well: a company name in a bold
    // sans face whose l is a bare stroke read I ("SuppIies", "beIow"), a
    // monospaced O read 0 ("Marlow 0ptics"). Its lines that read as Latin
    // text take the Latin rules too; lines of Japanese keep the pass's own.
    const bool mixed_page = !r.letters_only && latin_beside_japanese(mask);
    int i = 0;
    std::vector<uint16_t> read;
    std::vector<StrokeHeights> heights;
    if (latin_page || mixed_page) LinesStrokeHeights(lines, &heights);
    // The word-gap thresholds of a Latin page's lines, a short line's raised
    // to its region's as the word spaces take them: Otsu's split of the few
    // gaps of a paragraph's last line of one word finds two classes in its
    // letter gaps (Eurofurence at 10 pt: "Manager" 1, 4, 3, 3, 1 and 3
    // pixels, the threshold 1), so that every box stood as a word of its own
    // and no rule below saw a letter beside the g read 3 ("Mana3er",
    // "a3ain").
    std::vector<int> word_gaps, gap_counts;
    if (latin_page) {
        for (const TextLineNode* line = lines; line; line = line->next) {
            int word_gap = INT_MAX;
            if (line_word_gap_threshold(line, &word_gap) != REC_OK) return 1;
            word_gaps.push_back(word_gap);
            gap_counts.push_back(line->chars ? line_gap_count(*line) : 0);
        }
        raise_short_line_word_gaps(word_gaps, gap_counts);
    }
    const TextLineNode* previous = nullptr;
    for (TextLineNode* line = lines; line; line = line->next, ++i) {
        // The region's first line and a line after one that ends a sentence
        // start with one.
        const bool sentence_start = !previous || (previous->count > 0 && EndsSentence(*previous, previous->count - 1));
        previous = line;
        LineBaseline b = records[i];
        // Old-style figures misread, by the figures' own heights, before the
        // threshold (a line of figures alone has none).
        if (mixed_page) DescendingFiguresAmongFigures(line, mask, promote);
        if (mixed_page && line->cands && line->chars)
            for (int k = 0; k < line->count; ++k)
                if (const uint16_t o = RingBetweenCapitals(*line, k, mask))
                    promote(line->cands[k].pairs, kLineCandidates, o);
        const bool mixed_latin = mixed_page && line_reads_as_latin_text(*line);
        const bool latin = latin_page || mixed_latin;
        int t = 0;
        int status = xheight_threshold(r, line, b.slope, b.bottom_intercept, b.has_bottom, &t, mode);
        if (status) return status;
        // A Latin line whose letters read poorly (a company name in a bold
        // geometric face at 10 pt, its small letters at distances of
        // 1,000-2,600) had no baseline and often no threshold (no letter of
        // the case pairs read well), so that no rule below ran on it
        // ("EastfieIdInstruments" kept its I). Its baseline through the
        // letters standing on it whatever their distance, and where the
        // letters read well gave no threshold, the threshold of all of
        // them; a threshold the fit gave stays.
        if (mixed_latin && !b.has_bottom) LatinBaselineOfAnyDistance(r, *line, &b);
        // A line with fewer than two boxes read well that stand on the
        // baseline had its bottom line laid through the box reaching lowest,
        // which in a line of a word or two is a letter's descender (EB
        // Garamond at 10 pt: "pages." alone on its line, through the foot of
        // its p, so that the p stood on the baseline at a capital's height
        // and read P; Eurofurence at 10 pt "pa3es."). On a Latin page its
        // bottom line passes through the feet of its letters that stand on
        // the baseline, whatever their distance, where there are two of them.
        // So does a line whose fit took a g read 9, 3 or 8 for a digit
        // standing on the baseline: its tail's foot pulled the line down
        // (Comfortaa at 12 pt: "again." alone on its line, the baseline 5-6
        // pixels under its letters, so that its dotless i stood off it and
        // kept the l it read as: "agaln").
        if (latin_page && !mixed_latin && b.has_bottom &&
            (FewerThanTwoOnTheBaseline(r, *line) || DigitTailInTheFit(r, *line, word_gaps[static_cast<size_t>(i)])))
            LatinBaselineOfAnyDistance(r, *line, &b, true);
        if (mixed_latin && t == 0 &&
            (status = xheight_threshold(r, line, b.slope, b.bottom_intercept, b.has_bottom, &t, mode, true)))
            return status;
        // So on a Latin page: a bold geometric face reads its round letters
        // of the case pairs poorly at some sizes (League Spartan Bold at 11
        // pt: c, o, s, p at distances over 1,000 in nine lines of 15), and
        // its lines had no threshold, so that their l kept the I it reads
        // as ("heId", "gentIy", "Iast") and their p the P ("Pages"), while
        // the lines beside them were read right. There the threshold of all
        // the line's letters, only where they show letters of full height
        // and of the x-height both: a line of capitals or small capitals
        // (Humor Sans) has no x-height letters to split off.
        // A line without a letter of the case pairs has no threshold in the
        // pass's own step, which has no case to change there; but the rules
        // of the Latin letters below need one, and a paragraph's last line
        // of a word or two often holds none of c o s v w x z p u
        // (Comfortaa and Eurofurence at 10-12 pt: "Mana9er.", "a3reed.",
        // "lar9er"; League Spartan "agaIn.", Quicksand "|arger"). Such a line
        // is split by the heights of its letters of full height and of the
        // x-height as well, and one of x-height letters alone takes their
        // greatest height, as the pass's own step takes it for a line of them.
        if (latin_page && !mixed_latin && t == 0) {
            bool both = false;
            int any = 0;
            if ((status = xheight_threshold(r, line, b.slope, b.bottom_intercept, b.has_bottom, &any, mode, true,
                                            &both, true)))
                return status;
            if (both) t = any;
        }
        if (t == 0) continue;
        int word_gap = INT_MAX;
        if (latin_page) word_gap = word_gaps[static_cast<size_t>(i)];
        else if (latin && line_word_gap_threshold(line, &word_gap) != REC_OK) return 1;
        const int tallest = mixed_latin ? checkchar_line_max_height(line) : 0;
        const bool l_reads_capital = latin && LReadsCapital(*line, word_gap);
        const int digit_width = latin ? LinesDigitWidth(*line) : 0;
        // The first codes as read, before this pass changes any of the line
        // (a quote on the baseline as the stroke it is taken for below).
        if (latin) {
            read.resize(static_cast<size_t>(line->count));
            for (int k = 0; k < line->count; ++k) read[static_cast<size_t>(k)] = line->cands[k].pairs[0].code;
        }
        for (int k = 0; k < line->count; ++k) {
            if (latin) {
                CandidatePair* list = line->cands[k].pairs;
                if (const uint16_t stroke = StrokeOnTheBaseline(*line, k, t, b)) {
                    promote(list, kLineCandidates, stroke);
                    read[static_cast<size_t>(k)] = stroke;
                }
                if (const uint16_t letter = QuoteOnTheBaseline(*line, k, t, word_gap, b)) {
                    promote(list, kLineCandidates, letter);
                    read[static_cast<size_t>(k)] = letter;
                }
                if (CommaUnderTheBaseline(*line, k, t, b) || BallCommaOnTheBaseline(*line, k, t, b)) {
                    promote(list, kLineCandidates, ',');
                    read[static_cast<size_t>(k)] = ',';
                }
                if (const uint16_t figure = FigureReadAsAComma(*line, k, t)) {
                    promote(list, kLineCandidates, figure);
                    read[static_cast<size_t>(k)] = figure;
                }
                const int above =
                    b.has_bottom ? height_above_baseline(line->chars[k], b.slope, b.bottom_intercept) : -1;
                // A plain stroke by its height, else a run of them by its
                // place in the word, else the rules of letters and digits.
                // A capital I by its place in the text, else the height's
                // verdict where it agrees with the code read, stands.
                const StrokeHeights& heights_here = heights[static_cast<size_t>(i)];
                uint16_t verdict = 0;
                const uint16_t by_height = StrokeByItsHeight(*line, k, word_gap, heights_here, b, mask, &verdict);
                uint16_t stroke =
                    by_height != 0 ? by_height : StrokeRun(*line, k, word_gap, read.data(), mask);
                if (stroke == list[0].code && verdict != 'l')
                    if (const uint16_t capital =
                            CapitalStroke(*line, k, word_gap, heights_here, b, sentence_start, mask))
                        stroke = capital, verdict = capital;
                const uint16_t figure =
                    FigureInAWordOfFigures(*line, k, t, word_gap, heights_here, b, mask, digit_width);
                uint16_t letter =
                    figure                                            ? figure
                    : stroke != list[0].code || verdict == list[0].code ? stroke
                    : StemUnderAnF(*line, k, t, b, mask) || StemOfTheXHeight(*line, k, t, word_gap, b, mask)
                        ? 'i'
                        : LetterAmongLetters(*line, k, t, word_gap, mask, above, mixed_latin, l_reads_capital,
                                             read.data(), heights_here.capital, heights_here.ascender);
                if (letter == list[0].code) letter = DigitAmongDigits(*line, k, t, word_gap, mask, above, digit_width);
                // A stroke the rules of strokes made another stroke letter
                // is still the 1 of a number where its word is one: a run
                // of two strokes before a time's colon reads as a Roman
                // numeral to the run's rules, which end the word at the
                // colon (Breip at 11 pt: "II:00", "II:30"). The word is
                // measured from the ink of the 1s made so, not widened to a
                // digit's advance: the widened 1 reached the o of "to".
                else if (StrokeCode(letter) && StrokeCode(list[0].code) &&
                         DigitAmongDigits(*line, k, t, word_gap, mask, above, 0) == '1')
                    letter = '1';
                if (letter == 'i' && ArmlessRBetweenLetters(*line, k, t, word_gap, mask)) letter = 'r';
                if (letter == list[0].code) letter = DollarBeforeDigits(*line, k, word_gap, mask);
                if (letter == list[0].code)
                    letter = JReadAsABracket(*line, k, t, word_gap, heights_here, mask, read.data());
                // A Y reaching below the baseline with its upper part no
                // taller than the x-height is a y (Breip's y reads Y:
                // "bY", "Yolr"); the capital stands on the baseline. So is
                // a U or u (a rounded face's y, a u with a tail, reads U:
                // "Uour"); neither reaches below the baseline.
                if ((letter == 'Y' || letter == 'U' || letter == 'u') && b.has_bottom && (mask & CAT_HALF_LOWER)) {
                    const CharBoxNode& c = line->chars[k];
                    const int above = height_above_baseline(c, b.slope, b.bottom_intercept);
                    if (above > 0 && above <= t && (c.height - above) * 5 >= c.height) letter = 'y';
                }
                // A p or P reaching below the baseline by a fifth of its
                // height is p, whatever its bowl's height: a rounded face's
                // bowl passes the x-height threshold by its overshoot (24
                // pixels against 23 in Comfortaa at 10 pt), and the pass
                // below made it P ("Pay"); the capital stands on the baseline.
                // So is one read in full width on a page read with Japanese
                // scripts beside Latin letters, as ｐ: DejaVu Serif Bold at
                // 10 pt reads the first p of "Supplies" ｐ, and the pass below
                // made it Ｐ by its height ("BrightwaterSuPplies"); it keeps
                // its width.
                const CharBoxNode& c = line->chars[k];
                const bool full_width_p = letter == 0x8290 || letter == 0x826F;  // ｐ, Ｐ
                const bool descends = (letter == 'p' || letter == 'P' || full_width_p) && above > 0 &&
                                      (c.height - above) * 5 >= c.height &&
                                      (mask & (full_width_p ? CAT_FULL_LOWER : CAT_HALF_LOWER));
                if (descends) letter = full_width_p ? 0x8290 : 'p';
                // An O reaching a twelfth of its height (3 pixels at least)
                // below the baseline is Q where Q is among its candidates
                // within a quarter of the first distance: a Q whose tail is
                // a short stroke through the foot of its ring (Dosis at 12
                // pt: 21 by 42 pixels, 4 under the baseline, O at 1,515, Q at
                // 1,533) read O; an O overshoots the baseline by a pixel.
                const int under = c.height - above;
                if (letter == 'O' && above > 0 && under >= 3 && under * 12 >= c.height && (mask & CAT_HALF_UPPER)) {
                    for (int q = 1; q < kLineCandidates && list[q].code; ++q)
                        if (list[q].code == 'Q') {
                            if (list[q].dist * 4 <= list[0].dist * 5) letter = 'Q';
                            break;
                        }
                }
                // A D no taller than the x-height threshold (a round
                // letter's overshoot allowed) that stands on the baseline is
                // the o where o, O or 0 is among its candidates within half
                // the first distance again: a condensed heavy face's o, its
                // sides straight and its corners nearly square, reads D (21
                // by 29 pixels at 12 pt beside capitals of 36, D at 1,643, O
                // at 1,680; squarer, D at 1,629, n at 1,817, 0 at 2,262:
                // "nDte", "TDtal"); D has no small form of its shape, so
                // none stands at the x-height.
                const int round_over = std::max(1, t / 10);
                if (letter == 'D' && b.has_bottom && (mask & CAT_HALF_LOWER) && c.height <= t + round_over &&
                    std::abs(c.y + c.height - Truncate(b.slope * static_cast<float>(c.x + c.width / 2) +
                                                       b.bottom_intercept)) <= round_over) {
                    for (int q = 1; q < kLineCandidates && list[q].code; ++q)
                        if (list[q].code == 'o' || list[q].code == 'O' || list[q].code == '0') {
                            if (list[q].dist * 2 <= list[0].dist * 3) letter = 'o';
                            break;
                        }
                }
                // A q standing on the baseline, not reaching a fifth of its
                // height below it as a q's tail does, is a where a is among
                // its candidates: a geometric face's single-storey a is a
                // bowl and a stem (League Spartan Bold at 10 pt reads it q at
                // 2,478, ｑ, ａ at 2,723: "Brightwqter", "Mqrlow"). So is one
                // no taller than the x-height threshold (a round letter's
                // overshoot allowed, a tenth of it, a pixel at least)
                // whatever its candidates: a q's tail takes its box well
                // past it, and the heavier weight reads its a q at 3,015
                // with no a among the ten (League Spartan ExtraBold at 11
                // pt: "wqs", "qnd q new pqd").
                const bool of_the_x_height = c.height <= t + std::max(1, t / 10);
                if (letter == 'q' && b.has_bottom && (mask & CAT_HALF_LOWER) &&
                    (of_the_x_height || AmongLaterCandidates(list, 'a', 0x8281))) {
                    const int base = Truncate(b.slope * static_cast<float>(c.x + c.width / 2) + b.bottom_intercept);
                    if ((c.y + c.height - 1 - base) * 5 < c.height) letter = 'a';
                }
                // An i reaching a quarter of the x-height threshold below the
                // baseline and below the foot of a letter beside it in its
                // word is j where j is among its candidates: a j whose tail
                // is a straight stroke under its dot, without a hook
                // (Accanthis, Roboto Condensed at 10 pt: 5-7 pixels wide, 7-9
                // below the baseline, the threshold 20-24; i at 684, j at
                // 1,202), read i ("iust", "adiust"); an i stands on the
                // baseline. The neighbour's foot guards a line whose baseline
                // was fitted askew (EB Garamond's old-style figures at 12 pt:
                // "in" stood 13 pixels over it).
                if (letter == 'i' && above > 0 && (c.height - above) * 4 >= t && (mask & CAT_HALF_LOWER) &&
                    AmongLaterCandidates(list, 'j', 0x828A) && DescendsBelowANeighbour(*line, k, t, word_gap))
                    letter = 'j';
                const uint16_t read = list[0].code;
                if (letter != read) promote(list, kLineCandidates, letter);
                if (descends) continue;
                if (RoundMark(read) && letter != read) continue;
            }
            CharBoxNode& c = line->chars[k];
            CandidatePair* list = line->cands[k].pairs;
            const uint8_t cls = r.letter_class(list[0].code);
            uint16_t code = list[0].code;
            if (cls == 1 || cls == 2 || cls == 17 || cls == 18) {
                code = case_decide(t, c.height, code, cls, work, r.full_case_pairs);
                // In a Latin line of a page read with Japanese scripts beside
                // Latin letters a letter read small keeps its case over the
                // threshold by a round letter's overshoot (a tenth of the
                // threshold, at least a pixel): where the letters read well
                // that set the threshold are flat-topped (League Spartan Bold
                // at 12 pt: m and r of 21 pixels), the c and s of 22 were
                // made capitals ("Optics" read "OptiCS"). Only where the
                // line's tallest box stands a quarter above that (capitals
                // stand half as high again as the x-height; a word of
                // capitals sets the threshold just under its height); one
                // read as a capital is decided as before.
                const int overshoot = t + std::max(1, t / 10);
                if (mixed_latin && code != list[0].code && c.height > t && c.height <= overshoot &&
                    4 * tallest >= 5 * overshoot)
                    code = list[0].code;
            } else if ((cls == 8 || cls == 24) && b.has_bottom) {
                const int h = height_above_baseline(c, b.slope, b.bottom_intercept);
                if (h > 0) code = case_decide(t, h, code, cls, work, r.full_case_pairs);
            }
            if (code != list[0].code) promote(list, kLineCandidates, code);
        }
    }
    return 0;
}

}  // namespace baseline_core
