// The orientation trial: the candidate lines, best first, are recognised in
// their turned views until five trials are recorded; each pair of opposite
// readings becomes one score per view, each accepted trial votes for its
// best view, and the votes give the page's direction with a confidence and
// a difference rate.
#include "plugins/OnxipDetectOrientation/lines/DirectionTrials.h"

#include "plugins/OnxipDetectOrientation/decision/Stages.h"
#include "plugins/OnxipDetectOrientation/lines/ConfidenceCombination.h"
#include "plugins/OnxipDetectOrientation/lines/LineStages.h"
#include "plugins/OnxipDetectOrientation/ocr/OcrBinding.h"

#include <algorithm>
#include <new>
#include <vector>

namespace orient {

namespace {

constexpr float kDirectionTrialsNotEvaluated = 10000.0f;
constexpr int32_t kMaxTrials = 5;

// The four result sets of one candidate, freed when it is left.
struct Readings {
    OcrResultSet set[4] = {};
    ~Readings() {
        for (OcrResultSet& s : set) free_result_set(&s);
    }
};

}  // namespace

void rank_direction_scores(const float scores[4], int32_t* best, int32_t* second, float* margin) {
    float s[4];
    int32_t v[4];
    for (int32_t i = 0; i < 4; ++i) {
        s[i] = scores[i];
        v[i] = i;
    }
    for (int32_t i = 0; i < 4; ++i)
        for (int32_t j = i + 1; j < 4; ++j)
            if (s[j] < s[i]) {
                std::swap(s[i], s[j]);
                std::swap(v[i], v[j]);
            }
    if (s[0] == 0) {
        *margin = 0;
        return;
    }
    *best = v[0];
    *second = v[1];
    *margin = (s[1] - s[0]) / s[0];
}

int32_t is_striped_line(int32_t direction, const TextLineBox& box, int32_t factor, const uint8_t* page, int32_t W) {
    if (direction != 0 && direction != 1) return 0;
    const int32_t L = factor * box.field[0], T = factor * box.field[1], R = factor * box.field[2],
                  B = factor * box.field[3];
    if (L < 0 || T < 0 || R < L || B < T || R >= W) return 0;
    const int32_t N = direction == 0 ? R - L + 1 : B - T + 1, rows = direction == 0 ? B - T + 1 : R - L + 1;
    try {
        const size_t n = static_cast<size_t>(N) * rows;
        std::vector<uint8_t> crop(n), bin(n);
        if (direction == 0) {
            for (int32_t y = 0; y < rows; ++y)
                std::copy_n(page + static_cast<size_t>(T + y) * W + L, N, crop.data() + static_cast<size_t>(y) * N);
        } else {
            for (int32_t k = 0; k < rows; ++k)
                for (int32_t j = 0; j < N; ++j)
                    crop[static_cast<size_t>(k) * N + j] = page[static_cast<size_t>(B - j) * W + L + k];
        }
        lines::binarize_fisher(bin.data(), crop.data(), N, rows);
        std::vector<int32_t> hl(n, 0), vl(n, 0);
        for (int32_t y = 0; y < rows; ++y) {
            const uint8_t* r = bin.data() + static_cast<size_t>(y) * N;
            int32_t* h = hl.data() + static_cast<size_t>(y) * N;
            for (int32_t x = 1; x < N;) {
                if (r[x] != 0 && r[x - 1] == 0) {
                    int32_t e = x;
                    while (e < N && r[e] != 0) ++e;
                    std::fill(h + x, h + e, e - x);
                    x = e;
                } else {
                    ++x;
                }
            }
        }
        for (int32_t x = 0; x < N; ++x)
            for (int32_t y = 0; y < rows;) {
                if (bin[static_cast<size_t>(y) * N + x] == 0) {
                    ++y;
                    continue;
                }
                int32_t e = y;
                while (e < rows && bin[static_cast<size_t>(e) * N + x] != 0) ++e;
                for (int32_t t = y; t < e; ++t) vl[static_cast<size_t>(t) * N + x] = e - y;
                y = e;
            }
        int64_t q = 0, sum = 0;
        for (size_t i = 0; i < n; ++i)
            if (hl[i] > 0 && vl[i] > 0 && hl[i] <= 5) {
                ++q;
                sum += vl[i] / hl[i];
            }
        const int64_t mean = q > 0 ? sum / q : 0;
        return mean > 12 && q > 12 * static_cast<int64_t>(N) ? 1 : 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

namespace {

// Clears a ruled line that runs along the candidate at the edge of its
// crop A (W x H): the rows at the top or bottom (the columns at the left or
// right of a vertical line) where the ink covers seven tenths of the line's
// length, within the outer quarter of the ink's extent, with the rows
// next to them that cover six tenths, and everything beyond them to the
// crop's edge. A cell's rule under its words (solid or dashed) touches the
// letters, so it is part of their components and the speck removal keeps
// it; read turned, the rule's pieces are characters as well, and the two
// views of a form's cell differed by a tenth or more in favour of the wrong
// one. Words alone do not cover that much of a line's length in one row. On
// a turned page the rule turns with the words, so every view loses it alike.
// ink is the caller's profile buffer.
void ClearEdgeRules(uint8_t* A, int32_t W, int32_t H, bool vertical, std::vector<int32_t>& ink) {
    const int32_t across = vertical ? W : H, along = vertical ? H : W;
    ink.assign(static_cast<size_t>(across), 0);
    for (int32_t y = 0; y < H; ++y) {
        const uint8_t* row = A + static_cast<size_t>(y) * W;
        if (vertical) {
            for (int32_t x = 0; x < W; ++x) ink[static_cast<size_t>(x)] += row[x] == 0;
        } else {
            int32_t n = 0;
            for (int32_t x = 0; x < W; ++x) n += row[x] == 0;
            ink[static_cast<size_t>(y)] = n;
        }
    }
    auto covers = [&](int32_t v, int32_t tenths) { return ink[static_cast<size_t>(v)] * 10 >= along * tenths; };
    // The ink's extent by the rows that hold a tenth of the length (a rule
    // across the line, the cell's side, runs on beyond the words).
    int32_t lo = 0, hi = across - 1;
    while (lo <= hi && !covers(lo, 1)) ++lo;
    while (hi >= lo && !covers(hi, 1)) --hi;
    if (hi - lo < 8) return;
    const int32_t quarter = (hi - lo + 1) / 4;
    auto clear = [&](int32_t from, int32_t to) {  // positions from..to inclusive
        for (int32_t v = from; v <= to; ++v) {
            if (vertical)
                for (int32_t y = 0; y < H; ++y) A[static_cast<size_t>(y) * W + v] = 255;
            else
                std::fill_n(A + static_cast<size_t>(v) * W, W, 255);
        }
    };
    // The far edge: the innermost rule position of the outer quarter.
    for (int32_t v = hi - quarter; v <= hi; ++v) {
        if (!covers(v, 7)) continue;
        while (v - 1 > hi - quarter && covers(v - 1, 6)) --v;
        clear(v, across - 1);
        break;
    }
    // The near edge.
    for (int32_t v = lo + quarter; v >= lo; --v) {
        if (!covers(v, 7)) continue;
        while (v + 1 < lo + quarter && covers(v + 1, 6)) ++v;
        clear(0, v);
        break;
    }
}

// The view of A (W x H) turned by index v into out.
void BuildView(const uint8_t* A, int32_t W, int32_t H, int32_t v, uint8_t* out) {
    if (v == 0) {
        std::copy_n(A, static_cast<size_t>(W) * H, out);
    } else if (v == 2) {
        const size_t n = static_cast<size_t>(W) * H;
        for (size_t i = 0; i < n; ++i) out[i] = A[n - 1 - i];
    } else if (v == 1) {  // H columns x W rows: view[r][c] = A[H-1-c][r]
        for (int32_t r = 0; r < W; ++r)
            for (int32_t c = 0; c < H; ++c) out[static_cast<size_t>(r) * H + c] = A[static_cast<size_t>(H - 1 - c) * W + r];
    } else {  // view[r][c] = A[c][W-1-r]
        for (int32_t r = 0; r < W; ++r)
            for (int32_t c = 0; c < H; ++c) out[static_cast<size_t>(r) * H + c] = A[static_cast<size_t>(c) * W + W - 1 - r];
    }
}

struct Tally {
    int32_t votes[4] = {}, strong[4] = {};
    // The leader and the runner-up among the other views with a vote (-1: none).
    void Leaders(int32_t* top, int32_t* second) const {
        *top = 0;
        for (int32_t v = 1; v < 4; ++v)
            if (votes[v] > votes[*top]) *top = v;
        *second = -1;
        for (int32_t v = 0; v < 4; ++v)
            if (v != *top && votes[v] > 0 && (*second < 0 || votes[v] > votes[*second])) *second = v;
    }
};

int32_t FirstOf(const float s[4], float value) {
    for (int32_t v = 0; v < 4; ++v)
        if (s[v] == value) return v;
    return 0;
}

}  // namespace

int32_t run_direction_trials(TextLineBox* boxes, LineCrop** crops, const uint8_t* page, int32_t width,
                             int32_t factor, int32_t n, int32_t* remaining, int32_t lineClass,
                             const OcrEngineBinding* engine, int32_t* direction, int32_t* confidence, float* diffRate,
                             int32_t* trials) {
    *direction = -1;
    *trials = 0;
    Tally tally;
    float rel[4] = {0, 0, 0, 0};
    float recorded[kMaxTrials][4];
    try {
        std::vector<uint8_t> A, views[4];
        std::vector<int32_t> map, boxesOf, counts, profile;
        for (int32_t i = 0; i < n && *trials < kMaxTrials; ++i) {
            LineCrop* crop = crops[i];
            if (!crop) continue;
            const int32_t kind = boxes[i].field[TextLineBox::kKind];
            if (is_striped_line(kind, boxes[i], factor, page, width) == 1) crop->score = 0;
            if (!(crop->score > 0) || !crop->binary || crop->width <= 0 || crop->height <= 0) continue;
            // A: the crop with a white border.
            const int32_t W = crop->width + 2, H = crop->height + 2;
            const size_t size = static_cast<size_t>(W) * H;
            A.assign(size, 255);
            for (int32_t y = 0; y < crop->height; ++y)
                std::copy_n(crop->binary + static_cast<size_t>(y) * crop->width, crop->width,
                            A.data() + static_cast<size_t>(y + 1) * W + 1);
            map.resize(size);  // every label written by the labelling
            // The labelling whitens the border, which A has already.
            const int32_t components = lines::label_components(W, H, A.data(), map.data(), &counts);
            if (components == 0) {
                --*remaining;
                continue;
            }
            boxesOf.assign(static_cast<size_t>(components) * 4, 0);
            lines::label_boxes(components, H, W, map.data(), boxesOf.data());
            const int32_t half = std::max(W, H) / 2, m = std::min(W, H);
            bool tooLarge = false;
            for (int32_t c = 0; c < components && !tooLarge; ++c) {
                const int32_t* b = &boxesOf[static_cast<size_t>(c) * 4];
                const int32_t bw = b[2] - b[0] + 1, bh = b[3] - b[1] + 1;
                tooLarge = bw > half || bh > half || bw >= 4 * m || bh >= 4 * m;
            }
            if (tooLarge) {
                --*remaining;
                continue;
            }
            // Specks: the first gap in the small sizes that is wide enough.
            int32_t hist[42] = {};
            for (int32_t c = 1; c <= components && c < static_cast<int32_t>(counts.size()); ++c)
                if (counts[static_cast<size_t>(c)] < 42) ++hist[counts[static_cast<size_t>(c)]];
            for (int32_t v = 1; v <= 20; ++v) {
                if (hist[v] != 0 || hist[v - 1] == 0) continue;
                int32_t u = v + 1;
                while (u <= 40 && hist[u] == 0) ++u;
                if (v > u - v + 1) continue;
                for (int32_t c = 1; c <= components; ++c) {
                    if (counts[static_cast<size_t>(c)] > v) continue;
                    const int32_t* b = &boxesOf[static_cast<size_t>(c - 1) * 4];
                    for (int32_t y = b[1]; y <= b[3]; ++y)
                        std::fill_n(A.data() + static_cast<size_t>(y) * W + b[0], b[2] - b[0] + 1, 255);
                }
                break;
            }
            ClearEdgeRules(A.data(), W, H, crop->vertical != 0, profile);
            const int32_t sheared = lines::correct_line_slant(A.data(), W, H, kind);
            if (sheared < 0) return kTrialNoMemory;
            for (int32_t v = 0; v < 4; ++v) {
                views[v].resize(size);
                BuildView(A.data(), W, H, v, views[v].data());
            }
            // The pairs: a horizontal candidate reads across in views 0 and 2.
            float scores[4] = {kDirectionTrialsNotEvaluated, kDirectionTrialsNotEvaluated, kDirectionTrialsNotEvaluated, kDirectionTrialsNotEvaluated};
            int32_t flags[4] = {-1, -1, -1, -1};
            int32_t recognised[4] = {0, 0, 0, 0}, combined[2] = {0, 0};
            Readings readings;
            const bool vertical = crop->vertical != 0;
            auto runPair = [&](int32_t pair, int32_t mode, int32_t lineLength) {
                const int32_t a = pair, b = pair + 2;
                const int32_t vw = pair == 0 ? W : H, vh = pair == 0 ? H : W;
                recognised[a] = ocr_recognize_grayimage(engine, views[a].data(), vw, vh, mode, &readings.set[a]);
                if (recognised[a] != 0) return;
                recognised[b] = ocr_recognize_grayimage(engine, views[b].data(), vw, vh, mode, &readings.set[b]);
                if (recognised[b] != 0) return;
                combined[pair] = avg_conf_combine_DP_v2(readings.set[a], readings.set[b], vw, vh, lineClass,
                                                        lineLength, pair, scores, flags);
            };
            const int32_t firstPair = vertical ? 1 : 0;
            runPair(firstPair, 0, vertical ? H : W);
            int32_t best = 0, second = 0;
            float x = 0;
            rank_direction_scores(scores, &best, &second, &x);
            if (x < 0.1f && flags[firstPair] == 0 && flags[firstPair + 2] == 0) {
                runPair(1 - firstPair, 1, vertical ? H : W);
                rank_direction_scores(scores, &best, &second, &x);
            }
            bool record = sheared == 1;
            if (!record) {
                const bool failed = recognised[0] || recognised[1] || recognised[2] || recognised[3];
                if (failed || combined[best % 2] != 0) continue;
                const bool unevaluated = std::all_of(scores, scores + 4, [](float s) { return s == kDirectionTrialsNotEvaluated; });
                const bool strayRunner = (!vertical && best % 2 == 0 && second != (best + 2) % 4) ||
                                         (vertical && best % 2 == 1 && second != (best + 2) % 4);
                if (strayRunner || unevaluated) {
                    --*remaining;
                    continue;
                }
            }
            std::copy_n(scores, 4, recorded[*trials]);
            ++*trials;
            ++tally.votes[best];
            if (x > 0.1f) ++tally.strong[best];
            int32_t top = 0, runner = -1;
            tally.Leaders(&top, &runner);
            const int32_t tc = tally.votes[top], sc = runner < 0 ? 0 : tally.votes[runner];
            if (tc - sc >= 2 ||
                (tc - sc == 1 && tc >= 2 && tally.strong[top] > 0 && (runner < 0 || tally.strong[runner] == 0)))
                break;
            const float mn = *std::min_element(scores, scores + 4);
            const int32_t k = FirstOf(scores, mn);
            float r = kDirectionTrialsNotEvaluated * 10;
            for (int32_t v = 0; v < 4; ++v)
                if (v != k) r = std::min(r, scores[v]);
            rel[k] += (r - mn) / mn;
        }
    } catch (const std::bad_alloc&) {
        return kTrialNoMemory;
    }
    int32_t top = 0, runner = -1;
    tally.Leaders(&top, &runner);
    if (tally.votes[top] == 0) return kTrialNoVote;
    int32_t d = top;
    if (runner >= 0 && tally.votes[runner] == tally.votes[top] && rel[runner] >= rel[top]) d = runner;
    float best = kDirectionTrialsNotEvaluated, rate = 0;
    for (int32_t t = 0; t < *trials; ++t) {
        const float* s = recorded[t];
        const float mn = *std::min_element(s, s + 4);
        if (mn != s[d]) continue;
        best = std::min(best, mn);
        const int32_t k = FirstOf(s, mn);
        rate = std::max(rate, (s[(k + 2) % 4] - mn) / mn);
    }
    *direction = d;
    *confidence = static_cast<int32_t>(best);
    *diffRate = rate;
    return 0;
}

}  // namespace orient
