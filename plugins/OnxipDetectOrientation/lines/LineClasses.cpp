// Line classification and voting: the best candidate lines are cut out of
// the full-resolution page again, described by their feature vector and
// classified with the line-direction model; the lines then vote for a class
// and, for the model's special classes, for a slot that joins the line's
// orientation with the class's parity.
#include "plugins/OnxipDetectOrientation/decision/Stages.h"
#include "plugins/OnxipDetectOrientation/lines/LineClasses.h"
#include "plugins/OnxipDetectOrientation/model/ModelFiles.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <new>

namespace orient::lines {

namespace {

// Candidates past the tenth never vote. One skipped for a missing crop or a zero score still uses
// up its place.
constexpr int32_t kVotedLines = 10;

float Sigmoid(float z) { return 1.0f / (1.0f + std::exp(-z)); }

// The first of the largest outputs (the running maximum starts at -10^6).
int32_t LargestOutput(const float* outputs, int32_t count) {
    // If no output exceeds the starting maximum, for instance because all are NaN or count is 0,
    // the answer is class 0.
    int32_t best = 0;
    float top = -1e6f;
    for (int32_t c = 0; c < count; ++c)
        if (outputs[c] > top) {
            top = outputs[c];
            best = c;
        }
    return best;
}

size_t Size(int64_t v) { return static_cast<size_t>(std::max<int64_t>(v, 0)); }

// True when the model's arrays hold what its classifier reads.
bool ModelFits(const LineDirectionModel& m) {
    // Held in 64 bits so that the size products below do not overflow as 32-bit products could.
    const int64_t D = m.input_dims, Dc = m.class_input_dims, C = m.class_count;
    // classify_feature_vector reads exactly D values from the features, so the extractor's length
    // has to equal D.
    if (D <= 0 || Dc <= 0 || C <= 0 || m.feature_length() != D) return false;
    // The projection takes D values to Dc; its matrix is stored as Dc rows of D values, with one
    // mean per input value.
    if (m.projection_flag > 0 &&
        (m.projection_dims != Dc || m.projection_mean.size() < Size(D) || m.projection_matrix.size() < Size(Dc * D)))
        return false;
    // Without a projection the classifier reads the features directly, so both lengths must agree.
    if (m.projection_flag <= 0 && Dc != D) return false;
    switch (m.classifier_type) {
        case 0:
            return m.prototypes_per_class >= 0 && m.prototypes.size() >= Size(C * m.prototypes_per_class * Dc);
        case 1:
            // Each class has Dc weights followed by one bias, hence Dc + 1.
            return m.logistic_weights.size() >= Size(C * (Dc + 1));
        case 2: {
            const size_t L = m.layer_sizes.size();
            // Weights are indexed by the layer they lead into, so entry 0 must exist but is not
            // checked further. Sizes 100, 30, 4 need 30 * 101 = 3030 values in entry 1 and 4 * 31
            // = 124 in entry 2. The last layer must have C units because its results go into
            // class_outputs.
            if (L < 2 || m.layer_sizes.front() != Dc || m.layer_sizes.back() != C || m.layer_weights.size() < L)
                return false;
            for (size_t i = 1; i < L; ++i)
                if (m.layer_sizes[i] <= 0 ||
                    m.layer_weights[i].size() < Size(int64_t{m.layer_sizes[i]} * (m.layer_sizes[i - 1] + 1)))
                    return false;
            return true;
        }
        // An unknown type passes because it reads no arrays; classify_feature_vector answers it
        // with class 0.
        default:
            return true;
    }
}

}  // namespace

// Compares squared distances, which rank prototypes as the true distances would without needing a
// root. On a tie the earlier prototype, and so the lower class, is kept; with no prototypes the
// result is -1.
int32_t classify_nearest_prototype(const float* v, const LineDirectionModel& m) {
    const int32_t Dc = m.class_input_dims, K = m.prototypes_per_class;
    float best = 1e10f;
    int32_t cls = -1;
    for (int32_t c = 0; c < m.class_count; ++c)
        for (int32_t i = 0; i < K; ++i) {
            // Prototypes are stored class by class, K to a class: with K = 3, prototype 1 of class
            // 2 is row 7.
            const float* p = m.prototypes.data() + (static_cast<size_t>(c) * K + i) * static_cast<size_t>(Dc);
            float d = 0;
            for (int32_t k = 0; k < Dc; ++k) {
                const float e = v[k] - p[k];
                d += e * e;
            }
            if (d < best) {
                best = d;
                cls = c;
            }
        }
    return cls;
}

// Scores each class on its own with a sigmoid, so the outputs need not add up to 1. It writes
// class_outputs in the shared model, so callers must hold scratch_lock, as classify_feature_vector
// does.
int32_t classify_logistic(const float* v, LineDirectionModel& m) {
    const int32_t Dc = m.class_input_dims;
    m.class_outputs.resize(static_cast<size_t>(m.class_count));
    for (int32_t c = 0; c < m.class_count; ++c) {
        const float* w = m.logistic_weights.data() + static_cast<size_t>(c) * (static_cast<size_t>(Dc) + 1);
        float z = w[Dc];
        for (int32_t k = 0; k < Dc; ++k) z += w[k] * v[k];
        m.class_outputs[static_cast<size_t>(c)] = Sigmoid(z);
    }
    return LargestOutput(m.class_outputs.data(), m.class_count);
}

void mlp_forward(const float* v, LineDirectionModel& m) {
    const size_t L = m.layer_sizes.size();
    // The outer list only grows, so buffers from earlier calls are reused.
    if (m.layer_outputs.size() < L) m.layer_outputs.resize(L);
    m.class_outputs.resize(static_cast<size_t>(m.class_count));
    const float* in = v;
    for (size_t i = 1; i < L; ++i) {
        const int32_t units = m.layer_sizes[i], inputs = m.layer_sizes[i - 1];
        float* out = m.class_outputs.data();
        // Each hidden layer has its own buffer, so a layer never overwrites the input it is still
        // reading; the last layer writes class_outputs.
        if (i + 1 < L) {
            m.layer_outputs[i].resize(static_cast<size_t>(units));
            out = m.layer_outputs[i].data();
        }
        const float* w = m.layer_weights[i].data();
        for (int32_t j = 0; j < units; ++j, w += inputs + 1) {
            float z = w[inputs];
            for (int32_t k = 0; k < inputs; ++k) z += w[k] * in[k];
            out[j] = 1.0f / (std::exp(-z) + 1.0f);
        }
        in = out;
    }
}

int32_t classify_mlp(const float* v, LineDirectionModel& m) {
    mlp_forward(v, m);
    return LargestOutput(m.class_outputs.data(), m.class_count);
}

int32_t classify_feature_vector(const float* features, LineDirectionModel& m) {
    if (!ModelFits(m)) return kClassFailed;
    const int32_t D = m.input_dims, P = m.projection_dims;
    float* projected = nullptr;
    const float* v = features;
    if (m.projection_flag > 0) {
        // This buffer belongs to the call, not to the model, so the projection can run before the
        // lock is taken.
        projected = static_cast<float*>(std::malloc(static_cast<size_t>(P) * sizeof(float)));
        if (!projected) return kClassFailed;
        for (int32_t i = 0; i < P; ++i) {
            const float* row = m.projection_matrix.data() + static_cast<size_t>(i) * static_cast<size_t>(D);
            float s = 0;
            for (int32_t j = 0; j < D; ++j) s += (features[j] - m.projection_mean[static_cast<size_t>(j)]) * row[j];
            projected[i] = s;
        }
        v = projected;
    }
    int32_t cls = 0;
    try {
        // The classifiers write into the shared model's work buffers.
        const std::lock_guard<std::mutex> hold(m.scratch_lock);
        switch (m.classifier_type) {
            case 0: cls = classify_nearest_prototype(v, m); break;
            case 1: cls = classify_logistic(v, m); break;
            case 2: cls = classify_mlp(v, m); break;
            default: cls = 0; break;
        }
    } catch (const std::bad_alloc&) {
        // Resizing the work buffers can throw; catching it here lets the projected vector still be
        // freed below.
        cls = kClassFailed;
    }
    std::free(projected);
    return cls;
}

int32_t classify_line_image(const uint8_t* image, int32_t width, int32_t height, LineDirectionModel& m) {
    float* v = extract_line_features(image, width, height, m);
    if (!v) return kClassFailed;
    const int32_t cls = classify_feature_vector(v, m);
    std::free(v);
    return cls;
}

// Box fields are reduced-page pixels with inclusive edges. For kind 0, s = 4 and rows 10 to 15
// give top 4 * 9 = 36 and bottom 4 * 16 = 64, before the page limits apply.
bool text_line_region(int32_t s, int32_t W, int32_t H, const TextLineBox& box, Region* r) {
    const int32_t* f = box.field;
    const int32_t kind = f[TextLineBox::kKind];
    if (kind == 0) {
        *r = {s * f[0], std::max(0, s * (f[1] - 1)), s * f[2], std::min(H - 1, s * (f[3] + 1))};
    } else if (kind == 1) {
        *r = {std::max(0, s * (f[0] - 1)), s * f[1], std::min(W - 1, s * (f[2] + 1)), s * f[3]};
    } else {
        return false;
    }
    // A box that leaves the page is cut to it; one with nothing left fails.
    r->left = std::max(r->left, 0);
    r->top = std::max(r->top, 0);
    r->right = std::min(r->right, W - 1);
    r->bottom = std::min(r->bottom, H - 1);
    return r->left <= r->right && r->top <= r->bottom;
}

// Expects a region already inside the page, as text_line_region leaves it, because no bounds are
// checked here. The caller frees the result; for a turned line, width and height come back
// swapped.
uint8_t* extract_line_image(int32_t orientation, const Region& r, const uint8_t* page, int32_t W, int32_t* width,
                            int32_t* height) {
    const int32_t bw = r.right - r.left + 1, bh = r.bottom - r.top + 1;
    auto* image = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(bw) * static_cast<size_t>(bh)));
    if (!image) return nullptr;
    if (orientation == 0) {
        for (int32_t y = 0; y < bh; ++y)
            std::copy_n(page + static_cast<size_t>(r.top + y) * W + r.left, bw, image + static_cast<size_t>(y) * bw);
        *width = bw;
        *height = bh;
    } else {
        // The line turned to run left to right: row k is page column
        // left + k read from the box's bottom row up.
        for (int32_t j = 0; j < bh; ++j) {
            // With a box 30 wide and 200 high the image is 200 wide and 30 high. Page pixel (left
            // + 2, bottom - 5) has k = 2 and j = 5 and lands at index 2 * 200 + 5 = 405.
            const uint8_t* src = page + static_cast<size_t>(r.bottom - j) * W + r.left;
            for (int32_t k = 0; k < bw; ++k) image[static_cast<size_t>(k) * bh + j] = src[k];
        }
        *width = bh;
        *height = bw;
    }
    return image;
}

int32_t classify_text_line(int32_t s, const uint8_t* page, int32_t W, int32_t H, LineDirectionModel& m,
                           const TextLineBox& box, int32_t* cls) {
    Region r{};
    if (!text_line_region(s, W, H, box, &r)) return -1;
    int32_t w = 0, h = 0;
    uint8_t* image = extract_line_image(box.field[TextLineBox::kKind], r, page, W, &w, &h);
    if (!image) return -1;
    const int32_t c = classify_line_image(image, w, h, m);
    std::free(image);
    // Only kClassFailed counts as failure. Class -1, no prototype near enough, passes as a result,
    // and the vote then skips that line.
    if (c == kClassFailed) return -1;
    *cls = c;
    return 0;
}

}  // namespace orient::lines

namespace orient {

int32_t vote_line_classes(LineDirectionModel* model, const uint8_t* page, int32_t W, int32_t H,
                          TextLineBox* candidates, LineCrop** crops, int32_t count, int32_t s, int32_t d,
                          int32_t* lineClass, int32_t* slot) {
    if (!model || !page || model->class_count <= 0) return -1;
    const int32_t C = model->class_count;
    std::vector<int32_t> counter;
    try {
        // Four slots per class in one flat array: class 3 with slot 2 is entry 14, and 14 / 4 and
        // 14 % 4 give the pair back.
        counter.assign(static_cast<size_t>(C) * 4, 0);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    const int32_t n = std::min(count, lines::kVotedLines);
    for (int32_t i = 0; i < n; ++i) {
        if (!crops[i] || crops[i]->score == 0) continue;
        TextLineBox& box = candidates[i];
        int32_t f = -1;
        // A line that cannot be classified ends the whole vote, unlike a skipped one.
        if (lines::classify_text_line(s, page, W, H, *model, box, &f) != 0) return -1;
        *lineClass = f;
        // A class outside the range would index past the counters.
        if (f < 0 || f >= C) continue;
        // The last d classes are the special ones. With C = 8 and d = 4, a kind 0 line of class 4
        // votes slot 2 and of class 5 slot 0; a line of another kind votes slot 3 for class 4 and
        // slot 1 for class 5. Ordinary classes always use slot 0.
        const bool special = f >= C - d, odd = f % 2 == 1;
        int32_t v = 0;
        if (box.field[TextLineBox::kKind] == 0) v = special && !odd ? 2 : 0;
        else v = !special ? 0 : odd ? 1 : 3;
        ++counter[static_cast<size_t>(f) * 4 + static_cast<size_t>(v)];
        box.field[TextLineBox::kClass] = f;
        box.field[TextLineBox::kVote] = v;
    }
    // The strict comparison gives a tie to the lowest entry, so the lower class and then the lower
    // slot win. Without votes the winner stays -1 and the class becomes 0.
    int32_t winner = -1, top = 0;
    for (int32_t i = 0; i < C * 4; ++i)
        if (counter[static_cast<size_t>(i)] > top) {
            top = counter[static_cast<size_t>(i)];
            winner = i;
        }
    *lineClass = winner < 0 ? 0 : winner / 4;
    // The slot is written only for a special class; otherwise the caller's value stays as it was.
    if (*lineClass >= C - d) *slot = winner < 0 ? -1 : winner % 4;
    return -1;
}

}  // namespace orient
