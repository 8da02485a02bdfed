// Small model files in the formats of "lang_model.dat" and "model.dat",
// written by the tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace orient_test {

struct Words {
    std::string bytes;
    Words& I(int32_t v) {
        bytes.append(reinterpret_cast<const char*>(&v), 4);
        return *this;
    }
    Words& F(float v) {
        bytes.append(reinterpret_cast<const char*>(&v), 4);
        return *this;
    }
    Words& Fs(size_t n, float start) {
        for (size_t i = 0; i < n; ++i) F(start + static_cast<float>(i));
        return *this;
    }
};

// A line-direction model: D features, C classes, the classifier type, the
// projection flag (P outputs when >= 0) and for type 2 its layer sizes. Its
// configuration asks for the row profile (type 1) of at most 12 bands, as
// many as fit D; the other words hold their own numbers.
inline std::string LangModel(int32_t D, int32_t C, int32_t type, int32_t projectionFlag, int32_t P = 0,
                             std::vector<int32_t> layers = {}) {
    Words w;
    for (int32_t i = 0; i < 18; ++i) w.I(i == 2 ? D : i == 12 ? (D < 12 ? D : 12) : i);
    const int32_t seen = projectionFlag > 0 ? P : D;
    w.I(D).I(seen).I(type).I(C).I(projectionFlag);
    if (projectionFlag >= 0) w.I(P).Fs(static_cast<size_t>(D), 0.5f).Fs(static_cast<size_t>(P * D), 1.0f);
    if (type == 2) {
        if (layers.empty()) layers = {seen, C};
        w.I(static_cast<int32_t>(layers.size()));
        for (int32_t s : layers) w.I(s);
        for (size_t i = 1; i < layers.size(); ++i)
            w.Fs(static_cast<size_t>(layers[i] * (layers[i - 1] + 1)), static_cast<float>(i));
    } else if (type == 1) {
        w.Fs(static_cast<size_t>(C * (seen + 1)), 2.0f);  // per class: weights, bias
    } else if (type == 0) {
        w.I(3).Fs(static_cast<size_t>(C * 3 * seen), 4.0f);  // three prototypes per class
    }
    return w.bytes;
}

// A cascade of the stages given as their node lists {feature, threshold,
// below, above}; each stage has two features and three leaves.
struct NodeSpec {
    int32_t feature;
    float threshold;
    int32_t below, above;
};
inline std::string CascadeModel(int32_t window_w, int32_t window_h, const std::vector<std::vector<NodeSpec>>& stages) {
    Words w;
    w.I(window_w).I(window_h).I(0).I(static_cast<int32_t>(stages.size()));
    for (const auto& nodes : stages) {
        w.I(0).I(2);
        for (int32_t f = 0; f < 2; ++f) {
            w.I(0).I(0).I(f).I(1).I(4).I(5).I(0);  // rectangle x, y, width, height
            w.I(2).I(0);                          // count C = 2
            w.I(0).I(f % 4).I(0).I(0);           // image index
            w.I(7).I(8).I(9).I(10);               // the two arrays
        }
        w.I(static_cast<int32_t>(nodes.size()));
        for (const NodeSpec& n : nodes) w.I(n.feature).F(n.threshold).I(n.below).I(n.above);
        w.I(4).F(0.0f).F(0.25f).F(0.5f).F(0.75f);  // leaf values
        w.I(0).F(0.1f).I(0).I(0).I(0).I(0);       // stage threshold 0.1
        w.F(0.9f).I(0).F(-1.0f).I(0);             // pass output, reject output
    }
    return w.bytes;
}

}  // namespace orient_test
