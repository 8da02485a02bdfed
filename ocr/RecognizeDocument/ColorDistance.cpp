/*
 * Converts RGB to hue, chroma and luma and decides whether two colours are near. The kinds of both
 * colours and the mode select a threshold class, and may also re-weight chroma or reduce luma
 * before the distance is taken. The distance is therefore comparable only between calls that take
 * the same path.
 */
#include "ocr/RecognizeDocument/ColorDistance.h"

#include <cmath>
#include <cstdlib>

namespace {

struct ThresholdRow {
    int thresholdClass;
    float threshold;
};
// Classes not listed, such as 7, get the default 0.162. The test allows 1.25 times the value, so
// class 131 accepts distances below 0.025.
constexpr ThresholdRow kThresholds[] = {{1, 0.08f},  {2, 0.114f},  {3, 0.115f}, {4, 0.3f},    {132, 0.3f}, {5, 0.15f},
                                        {14, 0.02f}, {131, 0.02f}, {128, 0.0f}, {129, 0.1f},  {130, 0.11f},
                                        {133, 0.05f}};
constexpr float kDefaultThreshold = 0.162f;

bool IsLineOrChar(int kind) { return kind == 2 || kind == 3; }

}  // namespace

void rgb_to_luma_chroma(float r, float g, float b, float* hue, float* chroma, float* luma) {
    const float y = 0.299f * r + 0.587f * g + 0.114f * b;
    const float x = r - y;
    const float v = b - y;
    *luma = y;
    *chroma = std::sqrt(x * x + v * v) / 0.893305f;
    *hue = (y == 0.0f || y == 1.0f) ? 0.0f : static_cast<float>(std::atan2(v, x) * 57.29577951308232 + 180.0);
}

ColorHcl color_hcl_from_rgb(uint8_t red, uint8_t green, uint8_t blue) {
    ColorHcl c{red, green, blue, 0, 0, 0};
    rgb_to_luma_chroma(red / 255.0f, green / 255.0f, blue / 255.0f, &c.hue, &c.chroma, &c.luma);
    return c;
}

// An S-curve around pivot d: chroma 0 gives 0, chroma d about 0.5 and chroma 1 nearly 1. At luma
// 0.5 a chroma of 0.05 becomes about 0.6, while at luma 0.99 it almost vanishes.
float chroma_weight(float, float c, float l) {
    float d;
    if ((l >= 0.0f && l <= 0.015f) || (l >= 0.985f && l <= 1.0f)) d = 1.0f;
    else if (l >= 0.1536f && l <= 0.985f) d = 0.01f;
    else d = 0.25f - 1.5625f * l;
    const float x = c <= d ? (c - d) / d : (c - d) / (1.0f - d);
    const float e = std::exp(10.0f);
    return (e - 1.0f) / (e + 1.0f) * (1.0f / (1.0f + std::exp(-10.0f * x)) - 1.0f / (e + 1.0f));
}

float color_threshold(int thresholdClass) {
    for (const ThresholdRow& row : kThresholds)
        if (row.thresholdClass == thresholdClass) return row.threshold;
    return kDefaultThreshold;
}

int color_distance(const ColorHcl& a, int kindA, const ColorHcl& b, int kindB, int mode, float* distance) {
    float ca = a.chroma, cb = b.chroma, la = a.luma, lb = b.luma;
    const auto sameKind = [&] {
        if (kindA == 1 && mode != 13) {
            const float dh = std::fabs(a.hue - b.hue);
            // Hue difference wraps around, so 350 and 10 are 20 degrees apart.
            const bool trusted = ca >= 0.01f && cb >= 0.01f && la < 0.9f && lb < 0.9f && std::fmin(dh, 360.0f - dh) <= 45.0f;
            if (!trusted) {
                ca = chroma_weight(a.hue, a.chroma, a.luma);
                cb = chroma_weight(b.hue, b.chroma, b.luma);
            }
        }
        return kindA;
    };
    int t;
    if (mode == 131) {
        if (kindA == 3) t = kindB == 129 ? 129 : kindB == 130 ? 130 : 131;
        else if (kindA == 2) t = kindB == 130 ? 130 : 131;
        else t = 131;
    } else if (mode == 128) {
        t = 128;
    } else if (mode == 7) {
        // Line or character pairs are tested before equal kinds here: 2 with 2 gives class 5, but
        // class 2 in the branch below.
        t = IsLineOrChar(kindA) && IsLineOrChar(kindB) ? 5 : kindA == kindB ? sameKind() : 7;
    } else {
        t = kindA == kindB ? sameKind() : IsLineOrChar(kindA) && IsLineOrChar(kindB) ? 5 : 7;
    }
    const float threshold = color_threshold(t);
    if (t == 129 || t == 130) {
        la /= 3.0f;
        lb /= 3.0f;
    }
    const float dl = la - lb;
    const float d = static_cast<float>(
        std::sqrt(std::fmax(0.0f, ca * ca + cb * cb - 2.0f * ca * cb * std::cos((a.hue - b.hue) / 180.0f * 3.1415927f) + dl * dl)));
    if (distance) *distance = d;
    // Class 128 only measures, so callers must read the distance.
    if (t == 128) return 0;
    return 1.25f * threshold > d ? 1 : 0;
}
