// Line character scoring: each candidate line is cut out of the grey page,
// resampled to 18 rows, and the text-window cascade slides along it; the
// mean window output, the windows above 0.5, the window count and the mean
// window contrast go into the line's box.
#include "plugins/OnxipDetectOrientation/lines/LineScoring.h"

#include "plugins/OnxipDetectOrientation/decision/Stages.h"
#include "plugins/OnxipDetectOrientation/model/ModelFiles.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>

namespace orient::lines {

namespace {

constexpr int32_t kRows = 18;

}  // namespace

bool cascade_fits(const TextCascadeModel& m) {
    const int32_t Ww = m.window_width, Hw = m.window_height;
    // Every window lies in rows 2..Hw+1 of the 18 and needs half a window
    // of stride.
    if (Ww < 2 || Hw < 1 || Hw + 1 > kRows - 1) return false;
    for (const CascadeStage& s : m.stages) {
        if (s.features.size() > 4) return false;
        // In 64 bits: the fields come from the file and may be near the
        // 32-bit limit.
        for (const CascadeFeature& f : s.features)
            if (f.x < 0 || f.y < 0 || f.width <= 0 || f.height <= 0 || int64_t{f.x} + f.width > Ww ||
                int64_t{f.y} + f.height > Hw || f.image_index < 0 || f.image_index > 3)
                return false;
        const auto nodes = static_cast<int32_t>(s.nodes.size()), leaves = static_cast<int32_t>(s.leaf_values.size());
        if (nodes == 0 && leaves == 0) return false;
        for (const CascadeNode& n : s.nodes) {
            if (n.feature_index < 0 || n.feature_index >= static_cast<int32_t>(s.features.size())) return false;
            for (int32_t link : {n.below, n.above})
                if (link >= nodes || (link < 0 && -link >= leaves)) return false;
        }
    }
    return true;
}

float normalize_line_height(const PageBox& box, const uint8_t* page, uint8_t** out, int32_t* length,
                            int32_t* rows, int32_t W, int32_t H, int32_t direction) {
    if (direction != 0 && direction != 1) return -1.0f;
    const int32_t t = direction == 0 ? box.bottom - box.top + 1 : box.right - box.left + 1;
    const int32_t along = direction == 0 ? box.right - box.left + 1 : box.bottom - box.top + 1;
    if (t <= 0 || along <= 0 || W < 2 || H < 2) return -1.0f;
    const float scale = 18.0f / static_cast<float>(t);
    const auto N = static_cast<int32_t>(static_cast<float>(along) * scale);
    const float s = 1.0f / scale;
    auto* image = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(std::max(N, 1)) * kRows));
    if (!image) return -1.0f;
    const float xmax = static_cast<float>(W - 2), ymax = static_cast<float>(H - 2);
    // The positions along the line are the same in every row: their whole
    // and fractional parts are taken once (the same floats as per pixel).
    std::unique_ptr<int32_t[]> alongWhole(new (std::nothrow) int32_t[static_cast<size_t>(std::max(N, 1))]);
    std::unique_ptr<float[]> alongPart(new (std::nothrow) float[static_cast<size_t>(std::max(N, 1))]);
    if (!alongWhole || !alongPart) {
        std::free(image);
        return -1.0f;
    }
    {
        float a = static_cast<float>(direction == 0 ? box.left : box.bottom);
        for (int32_t j = 0; j < N; ++j) {
            const float v = std::clamp(a, 0.0f, direction == 0 ? xmax : ymax);
            alongWhole[static_cast<size_t>(j)] = static_cast<int32_t>(v);
            alongPart[static_cast<size_t>(j)] = v - static_cast<float>(static_cast<int32_t>(v));
            if (direction == 0) a += s;
            else a -= s;
        }
    }
    const size_t w = static_cast<size_t>(W);
    auto sample = [&](const uint8_t* p, float fx, float fy) {
        const float w00 = (1 - fx) * (1 - fy), w10 = fx * (1 - fy), w01 = (1 - fx) * fy, w11 = fx * fy;
        const float v = w00 * p[0] + w10 * p[1] + w01 * p[w] + w11 * p[w + 1];
        return static_cast<uint8_t>(static_cast<int32_t>(v / (w00 + w10 + w01 + w11)));
    };
    float across = static_cast<float>(direction == 0 ? box.top : box.left);
    for (int32_t k = 0; k < kRows; ++k, across += s) {
        uint8_t* row = image + static_cast<size_t>(k) * N;
        const float c = std::clamp(across, 0.0f, direction == 0 ? ymax : xmax);
        const int32_t cw = static_cast<int32_t>(c);
        const float cf = c - static_cast<float>(cw);
        if (direction == 0) {
            const uint8_t* line = page + static_cast<size_t>(cw) * w;
            for (int32_t j = 0; j < N; ++j)
                row[j] = sample(line + alongWhole[static_cast<size_t>(j)], alongPart[static_cast<size_t>(j)], cf);
        } else {
            // Turned a quarter turn clockwise: the bottom of the line first.
            for (int32_t j = 0; j < N; ++j)
                row[j] = sample(page + static_cast<size_t>(alongWhole[static_cast<size_t>(j)]) * w + cw, cf,
                                alongPart[static_cast<size_t>(j)]);
        }
    }
    *out = image;
    *length = N;
    *rows = kRows;
    return scale;
}

void build_integral_images(uint32_t* sum, const uint8_t* image, int32_t columns, int32_t rows, uint32_t* squares) {
    // Unsigned so that long lines wrap instead of overflowing; the window
    // differences come out right either way.
    for (int32_t y = 0; y < rows; ++y) {
        uint32_t rs = 0, rq = 0;
        const uint8_t* p = image + static_cast<size_t>(y) * columns;
        uint32_t* S = sum + static_cast<size_t>(y) * columns;
        uint32_t* Q = squares + static_cast<size_t>(y) * columns;
        for (int32_t x = 0; x < columns; ++x) {
            rs += p[x];
            rq += static_cast<uint32_t>(p[x]) * p[x];
            S[x] = rs + (y ? S[x - columns] : 0u);
            Q[x] = rq + (y ? Q[x - columns] : 0u);
        }
    }
}

void build_gradient_channels(float* const channels[4], const uint8_t* image, int32_t c, int32_t r) {
    const size_t n = static_cast<size_t>(c) * r;
    if (n == 0) return;
    float* __restrict c0 = channels[0];
    float* __restrict c1 = channels[1];
    float* __restrict c2 = channels[2];
    float* __restrict c3 = channels[3];
    // Only the first row and column are read before they are written.
    for (float* C : {c0, c1, c2, c3}) {
        std::fill(C, C + c, 0.0f);
        for (int32_t y = 1; y < r; ++y) C[static_cast<size_t>(y) * c] = 0.0f;
    }
    // Each pixel's parts: the horizontal and the vertical one (what the
    // larger of |gx| and |gy| exceeds the smaller by, 0 for the other) and
    // the diagonal one, 1.414 times the smaller, in channel 1 or 3 (0 when
    // either is 0), taken from a table of its single-precision values; and
    // the four running sums side by side, each formed as up + left - up-left
    // + the part, with the left sums kept in registers.
    static constexpr auto kDiagonal = [] {
        std::array<float, 1021> t{};  // |gx|, |gy| <= 4 x 255
        for (size_t m = 0; m < t.size(); ++m) t[m] = static_cast<float>(1.414 * static_cast<double>(m));
        return t;
    }();
    for (int32_t y = 1; y <= r - 2; ++y) {
        const uint8_t* up = image + static_cast<size_t>(y - 1) * c;
        const uint8_t* mid = up + c;
        const uint8_t* dn = mid + c;
        const size_t row = static_cast<size_t>(y) * c, prev = row - c;
        float l0 = 0.0f, l1 = 0.0f, l2 = 0.0f, l3 = 0.0f;
        for (int32_t x = 1; x <= c - 2; ++x) {
            const int32_t gx = 2 * (mid[x + 1] - mid[x - 1]) + up[x + 1] + dn[x + 1] - up[x - 1] - dn[x - 1];
            const int32_t gy = 2 * (up[x] - dn[x]) + up[x - 1] + up[x + 1] - dn[x - 1] - dn[x + 1];
            const int32_t ax = std::abs(gx), ay = std::abs(gy);
            const int32_t h = std::max(ax - ay, 0), v = std::max(ay - ax, 0);
            const float d = kDiagonal[static_cast<size_t>(std::min(ax, ay))];
            const bool rising = (gx > 0) == (gy > 0);
            const size_t i = row + static_cast<size_t>(x), j = prev + static_cast<size_t>(x);
            l0 = c0[j] + l0 - c0[j - 1] + static_cast<float>(h);
            l1 = c1[j] + l1 - c1[j - 1] + (rising ? d : 0.0f);
            l2 = c2[j] + l2 - c2[j - 1] + static_cast<float>(v);
            l3 = c3[j] + l3 - c3[j - 1] + (rising ? 0.0f : d);
            c0[i] = l0;
            c1[i] = l1;
            c2[i] = l2;
            c3[i] = l3;
        }
    }
    for (float* C : {c0, c1, c2, c3}) {
        // (the last row is a copy of the one before as a whole)
        if (c >= 2)
            for (int32_t y = 0; y < (r >= 2 ? r - 1 : r); ++y)
                C[static_cast<size_t>(y) * c + c - 1] = C[static_cast<size_t>(y) * c + c - 2];
        if (r >= 2) std::copy_n(C + static_cast<size_t>(r - 2) * c, c, C + static_cast<size_t>(r - 1) * c);
    }
}

float evaluate_cascade_stage(const float* const channels[4], const CascadeStage& stage,
                             const FeatureOffsets* offsets, int32_t origin, float sigma) {
    float values[4] = {0, 0, 0, 0};
    for (size_t f = 0; f < stage.features.size(); ++f) {
        const FeatureOffsets& o = offsets[f];
        const float* C = channels[o.channel] + origin;
        values[f] = (C[o.br] + C[o.tl] - C[o.tr] - C[o.bl]) / o.area / sigma;
    }
    return cascade_stage_output(stage, values);
}

bool classify_line_windows(const TextCascadeModel& m, const uint8_t* image, int32_t N, int32_t rows,
                           std::vector<WindowRecord>* windows, int32_t* count, float* contrast) {
    windows->clear();
    *count = 0;
    *contrast = 0;
    const int32_t Ww = m.window_width, Hw = m.window_height;
    const int32_t half = Ww / 2, last = N - Ww - 1;
    if (last / half + 2 <= 0 || last < 0) return true;
    try {
        std::vector<FeatureOffsets> offsets;
        offsets.reserve(m.stages.size() * 4);
        for (const CascadeStage& s : m.stages)
            for (const CascadeFeature& f : s.features) {
                const int32_t tl = f.x + N * f.y;
                offsets.push_back({tl, tl + f.width, tl + N * f.height, tl + f.width + N * f.height, f.image_index,
                                   static_cast<float>(f.width * f.height)});
            }
        const size_t n = static_cast<size_t>(N) * rows;
        // Not cleared: both builders write every element.
        std::unique_ptr<uint32_t[]> S(new uint32_t[n]), Q(new uint32_t[n]);
        std::unique_ptr<float[]> planes(new float[n * 4]);
        float* const channels[4] = {planes.get(), planes.get() + n, planes.get() + 2 * n, planes.get() + 3 * n};
        build_integral_images(S.get(), image, N, rows, Q.get());
        build_gradient_channels(channels, image, N, rows);
        const double area = static_cast<double>(Ww) * Hw;
        auto box = [&](const uint32_t* T, int32_t u) {
            const size_t r1 = static_cast<size_t>(1) * N, rb = static_cast<size_t>(1 + Hw) * N;
            return static_cast<int32_t>(T[rb + u + Ww] - T[rb + u] - T[r1 + u + Ww] + T[r1 + u]);
        };
        float sigmaSum = 0;
        int32_t counted = 0;
        for (int32_t u = 0;; u = std::min(u + half, last)) {
            // The variance from the exact sums: with the mean rounded down
            // first, plain paper of a fractional mean would look like
            // contrast of up to 2 x mean.
            const double sum = box(S.get(), u), squares = box(Q.get(), u);
            const auto var = static_cast<float>((squares - sum * sum / area) / area);
            float output = 0.0f;
            if (!(var < 100.0f)) {
                const float sigma = std::sqrt(var);
                sigmaSum += sigma;
                ++counted;
                const int32_t origin = N + u;
                float total = 0;
                output = m.stages.empty() ? 0.0f : m.stages.back().pass_output;
                const FeatureOffsets* o = offsets.data();
                for (const CascadeStage& s : m.stages) {
                    total += evaluate_cascade_stage(channels, s, o, origin, sigma);
                    o += s.features.size();
                    if (s.stage_threshold > total) {
                        output = s.reject_output;
                        break;
                    }
                }
            }
            windows->push_back({u, u + Ww, 1, Hw + 1, output});
            if (u == last) break;
        }
        *count = static_cast<int32_t>(windows->size());
        *contrast = counted ? sigmaSum / static_cast<float>(counted) : 0.0f;
        return true;
    } catch (const std::bad_alloc&) {
        windows->clear();
        *count = 0;
        *contrast = 0;
        return false;
    }
}

int32_t score_candidate_lines(const TextCascadeModel* m, TextLineBox* const* lines, int32_t count,
                              const uint8_t* page, int32_t W, int32_t H, int32_t b, int32_t direction) {
    if ((direction != 0 && direction != 1) || !m || !page || !cascade_fits(*m)) return -1;
    std::vector<WindowRecord> windows;
    for (int32_t i = 0; i < count; ++i) {
        TextLineBox& line = *lines[i];
        PageBox box{b * line.field[0], b * line.field[1], b * line.field[2], b * line.field[3]};
        if (direction == 0) {
            const int32_t q = (box.bottom - box.top + 1) / 4;
            box.top = std::max(box.top - q, 0);
            box.bottom = std::min(box.bottom + q, H - 1);
        } else {
            const int32_t q = (box.right - box.left + 1) / 4;
            box.left = std::max(box.left - q, 0);
            box.right = std::min(box.right + q, W - 1);
        }
        // A box that leaves the page is cut to it.
        box.left = std::max(box.left, 0);
        box.top = std::max(box.top, 0);
        box.right = std::min(box.right, W - 1);
        box.bottom = std::min(box.bottom, H - 1);
        uint8_t* image = nullptr;
        int32_t N = 0, rows = 0;
        if (normalize_line_height(box, page, &image, &N, &rows, W, H, direction) < 0) return -1;
        int32_t n = 0;
        float contrast = 0;
        classify_line_windows(*m, image, N, rows, &windows, &n, &contrast);
        float sum = 0;
        int32_t above = 0;
        for (const WindowRecord& w : windows) {
            sum += w.output;
            above += w.output > 0.5f;
        }
        line.SetFloat(TextLineBox::kMeanOutput, n ? sum / static_cast<float>(n) : 0.0f);
        line.SetFloat(TextLineBox::kAboveHalf, static_cast<float>(above));
        line.field[TextLineBox::kWindows] = n;
        line.SetFloat(TextLineBox::kContrast, contrast);
        std::free(image);
    }
    return 0;
}

}  // namespace orient::lines

namespace orient {

int32_t score_candidate_lines(const TextCascadeModel* cascade, std::vector<TextLineBox>* candidates,
                              const uint8_t* page, int32_t width, int32_t height, int32_t factor, int32_t direction) {
    try {
        std::vector<TextLineBox*> refs;
        for (TextLineBox& b : *candidates) refs.push_back(&b);
        return lines::score_candidate_lines(cascade, refs.data(), static_cast<int32_t>(refs.size()), page, width,
                                            height, factor, direction);
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

}  // namespace orient
