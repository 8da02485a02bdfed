#include "tools/gammaedit/GammaCurve.h"

#include <algorithm>
#include <cmath>

namespace gammaedit {

GammaText ComputeGammaCurve(const std::string& text, bool reverse, GammaPattern& pattern) {
    if (text.empty()) return GammaText::Empty;
    std::string kept;
    bool dot = false;
    for (char c : text.substr(0, 9)) {
        if (c == ' ') continue;
        if (c == '.' && !dot) dot = true;
        else if (c < '0' || c > '9') return GammaText::Rejected;
        kept += c;
    }
    if (kept.empty()) return GammaText::Ignored;
    // Decimal, whatever the locale's separator.
    double g = 0, scale = 1;
    bool fraction = false;
    for (char c : kept) {
        if (c == '.') {
            fraction = true;
            continue;
        }
        if (fraction) g += (c - '0') * (scale /= 10);
        else g = g * 10 + (c - '0');
    }
    if (g == 0) return GammaText::Rejected;
    for (int i = 0; i < 256; ++i) {
        const int e = static_cast<int>(std::pow(i * 0.00392156862745098, g) * 255 + 0.5);
        pattern[i] = reverse ? 255 - e : e;
    }
    return GammaText::Computed;
}

void SmoothGammaCurve(GammaPattern& pattern) {
    GammaPattern previous;
    for (int pass = 0; pass < 11; ++pass) {
        previous = pattern;
        for (int a = 1; a <= 254; ++a) {
            const int h = std::min({5, a, 255 - a});
            int sum = 0;
            for (int k = a - h; k <= a + h; ++k) sum += previous[k];
            pattern[a] = static_cast<int>(static_cast<double>(sum) / (2 * h + 1) + 0.5);
        }
    }
}

bool GammaStroke::Move(int x, int y, GammaPattern& p) {
    int px = x - kPlotLeft, py = kPlotBottom - y;
    if (px < -15 || px > 270 || py < -15 || py > 270) return false;
    px = std::clamp(px, 0, 255);
    py = std::clamp(py, 0, 255);
    p[px] = py;
    if (lastX_ < 0) {
        lastX_ = px;
        lastY_ = py;
    }
    const int f = std::min(px, lastX_), g = std::max(px, lastX_), n = g - f;
    if (n > 1) {
        for (int m = 1; m < n; ++m)
            p[f + m] = static_cast<int>(static_cast<double>(p[g] - p[f]) / n * m + 0.5) + p[f];
    }
    from_ = f;
    to_ = g;
    lastX_ = px;
    lastY_ = py;
    return true;
}

}  // namespace gammaedit
