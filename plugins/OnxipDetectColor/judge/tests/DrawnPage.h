// Pages drawn for the depth judgement's tests and benchmark: a white
// 24-bit page (R, G, B) with boxes, gradients and text strokes placed in
// millimetres, and its grey companion by the pipeline's weights.
#pragma once

#include "imaging/include/Tz4ImageInfo.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace drawn {

class Page {
public:
    Page(double widthMm, double heightMm, int32_t dpi)
        : dpi_(dpi), w_(Px(widthMm)), h_(Px(heightMm)), px_(static_cast<size_t>(w_) * h_ * 3, 255) {}

    int32_t Px(double mm) const { return static_cast<int32_t>(mm * dpi_ / 25.4); }
    int32_t width() const { return w_; }
    int32_t height() const { return h_; }
    int32_t dpi() const { return dpi_; }
    std::vector<uint8_t>& pixels() { return px_; }

    // A box of one colour, in pixels or millimetres.
    void BoxPx(int32_t x, int32_t y, int32_t w, int32_t h, uint8_t r, uint8_t g, uint8_t b) {
        for (int32_t j = y; j < y + h && j < h_; ++j)
            for (int32_t i = x; i < x + w && i < w_; ++i) {
                uint8_t* p = &px_[(static_cast<size_t>(j) * w_ + i) * 3];
                p[0] = r, p[1] = g, p[2] = b;
            }
    }
    void Box(double x, double y, double w, double h, uint8_t r, uint8_t g, uint8_t b) {
        BoxPx(Px(x), Px(y), Px(w), Px(h), r, g, b);
    }
    void Grey(double x, double y, double w, double h, uint8_t v) { Box(x, y, w, h, v, v, v); }

    // A grey ramp from left (from) to right (to).
    void Gradient(double x, double y, double w, double h, int32_t from, int32_t to) {
        const int32_t x0 = Px(x), n = Px(w);
        for (int32_t i = 0; i < n; ++i) {
            const auto v = static_cast<uint8_t>(from + (to - from) * i / (n > 1 ? n - 1 : 1));
            BoxPx(x0 + i, Px(y), 1, Px(h), v, v, v);
        }
    }

    // Lines of black text: strokes 0.25 mm wide and 2.5 mm tall, 1.5 mm
    // apart, with a bar across every third character, lines 6 mm apart.
    void Text(double x, double y, double w, int32_t lines) {
        const int32_t stroke = std::max(1, Px(0.25)), tall = Px(2.5);
        for (int32_t l = 0; l < lines; ++l) {
            const int32_t top = Px(y + 6.0 * l);
            int32_t k = 0;
            for (int32_t i = Px(x); i + stroke < Px(x + w); i += Px(1.5), ++k) {
                BoxPx(i, top, stroke, tall, 0, 0, 0);
                if (k % 3 == 0) BoxPx(i, top + tall / 2, Px(1.5), stroke, 0, 0, 0);
            }
        }
    }

    Tz4ImageInfo Colour() {
        return {px_.data(), 24, 0, w_, h_, w_ * 3, static_cast<int32_t>(px_.size()), dpi_, dpi_, 0, 0, w_ - 1,
                h_ - 1};
    }

    // The grey image as the pipeline core makes it: (77 R + 150 G + 29 B) >> 8.
    Tz4ImageInfo MakeGrey(std::vector<uint8_t>& grey) const {
        grey.resize(static_cast<size_t>(w_) * h_);
        for (size_t i = 0; i < grey.size(); ++i) {
            const uint8_t* p = &px_[i * 3];
            grey[i] = static_cast<uint8_t>((77 * p[0] + 150 * p[1] + 29 * p[2]) >> 8);
        }
        return {grey.data(), 8, 0, w_, h_, w_, static_cast<int32_t>(grey.size()), dpi_, dpi_, 0, 0, w_ - 1, h_ - 1};
    }

private:
    int32_t dpi_, w_, h_;
    std::vector<uint8_t> px_;
};

}  // namespace drawn
