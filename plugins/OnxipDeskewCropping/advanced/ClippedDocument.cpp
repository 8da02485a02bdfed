#include "plugins/OnxipDeskewCropping/advanced/ClippedDocument.h"

#include "plugins/OnxipDeskewCropping/advanced/LineGeometry.h"
#include "plugins/OnxipDeskewCropping/advanced/PageSides.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace advanced {

namespace {

constexpr int kBright = 128;          // paper against the dark backing
constexpr double kTouching = 0.10;    // share of a border's samples on paper that makes it touched
constexpr double kFitTolerance = 3.0; // pixels off a side's first fit that a point may lie
constexpr double kSameSkew = 0.6 * 3.14159265358979323846 / 180;  // sides whose skews differ more disagree

// Pixel access over plain rows: the grey level (colour: green).
struct Pixels {
    const uint8_t* data;
    size_t step;
    int channels;
    int32_t width, height;
    int Level(int32_t x, int32_t y) const { return data[static_cast<size_t>(y) * step + size_t(x) * channels + (channels == 3)]; }
    // Paper at (x, y) and the next two pixels in direction (dx, dy).
    bool Paper(int32_t x, int32_t y, int32_t dx, int32_t dy) const {
        for (int i = 0; i < 3; ++i) {
            const int32_t px = x + i * dx, py = y + i * dy;
            if (px < 0 || py < 0 || px >= width || py >= height || Level(px, py) < kBright) return false;
        }
        return true;
    }
};

struct Point {
    double x, y;
};

// The first paper pixel met from the border inward along a row (dx) or a
// column (dy): -1 when there is none, 0 when the paper reaches the border.
int32_t FirstPaper(const Pixels& p, int32_t x, int32_t y, int32_t dx, int32_t dy, int32_t length) {
    for (int32_t i = 0; i < length; ++i)
        if (p.Paper(x + i * dx, y + i * dy, dx, dy)) return i;
    return -1;
}

// A side fitted as position = a * along + b (column by row for the left and
// right sides, row by column for the top and bottom), with its points.
struct SideFit {
    bool ok = false;
    double a = 0, b = 0;
    size_t points = 0;
};

bool FitOnce(const std::vector<Point>& pts, SideFit& fit) {
    double n = 0, sa = 0, sp = 0, saa = 0, sap = 0;
    for (const Point& q : pts) n += 1, sa += q.x, sp += q.y, saa += q.x * q.x, sap += q.x * q.y;
    const double d = n * saa - sa * sa;
    if (n < 2 || std::fabs(d) < 1e-9) return false;
    fit.a = (n * sap - sa * sp) / d;
    fit.b = (sp - fit.a * sa) / n;
    return true;
}

// The line through two points of a side that most of its points lie near:
// the straight side itself, whatever else the border scan met (the next
// side past a corner inside the image, text near the edge, a torn corner).
// The points come in order along the side; each candidate joins a point to
// the one half the side further on.
bool FitRobust(const std::vector<Point>& pts, SideFit& fit) {
    const size_t n = pts.size(), half = n / 2;
    size_t best = 0;
    for (size_t i = 0; i + half < n; ++i) {
        const Point& p = pts[i];
        const Point& q = pts[i + half];
        if (q.x - p.x < 1e-9) continue;
        const double a = (q.y - p.y) / (q.x - p.x), b = p.y - a * p.x;
        size_t inliers = 0;
        for (const Point& r : pts) inliers += std::fabs(r.y - (a * r.x + b)) <= kFitTolerance;
        if (inliers > best) best = inliers, fit.a = a, fit.b = b;
    }
    return best >= 2;
}

// pts hold (along, position). A side needs points over 20 mm.
SideFit FitSide(std::vector<Point> pts, double pixelsPerMm) {
    SideFit fit;
    if (pts.size() < 8 || !FitRobust(pts, fit)) return SideFit{};
    // Refit to the points near that line.
    std::vector<Point> near;
    for (const Point& q : pts)
        if (std::fabs(q.y - (fit.a * q.x + fit.b)) <= kFitTolerance) near.push_back(q);
    if (near.size() < 8 || !FitOnce(near, fit)) return SideFit{};
    const auto [lo, hi] = std::minmax_element(near.begin(), near.end(), [](const Point& l, const Point& r) { return l.x < r.x; });
    if (hi->x - lo->x < 20 * pixelsPerMm) return SideFit{};
    fit.ok = true;
    fit.points = near.size();
    return fit;
}

}  // namespace

bool FindClippedDocument(const OnxipImageInfo& image, DocLine rectangle[4], double* angle) {
    if (!image.data || (image.bitsPerPixel != 8 && image.bitsPerPixel != 24) || image.width < 16 || image.height < 16)
        return false;
    const Pixels p{static_cast<const uint8_t*>(image.data), image.bytesPerLine, image.bitsPerPixel / 8,
                   static_cast<int32_t>(image.width), static_cast<int32_t>(image.height)};
    const double pixelsPerMm = std::max(1.0, image.dpi / 25.4);
    const int32_t step = std::max<int32_t>(1, static_cast<int32_t>(pixelsPerMm));
    const int32_t w = p.width, h = p.height;

    // Edge points from each border inward, as (along, position); paper that
    // reaches the border gives visible points of the document instead.
    std::vector<Point> sides[4];
    std::vector<Point> visible;  // (column, row) of paper on the border
    int touched[4] = {}, samples[4] = {};
    for (int32_t y = 0; y < h; y += step) {
        const int32_t l = FirstPaper(p, 0, y, 1, 0, w);
        if (l < 0) continue;
        const int32_t r = FirstPaper(p, w - 1, y, -1, 0, w);
        ++samples[kLeft], ++samples[kRight];
        if (l == 0) ++touched[kLeft], visible.push_back({0.0, double(y)});
        else sides[kLeft].push_back({double(y), double(l)});
        if (r == 0) ++touched[kRight], visible.push_back({double(w - 1), double(y)});
        else sides[kRight].push_back({double(y), double(w - 1 - r)});
    }
    for (int32_t x = 0; x < w; x += step) {
        const int32_t t = FirstPaper(p, x, 0, 0, 1, h);
        if (t < 0) continue;
        const int32_t b = FirstPaper(p, x, h - 1, 0, -1, h);
        ++samples[kTop], ++samples[kBottom];
        if (t == 0) ++touched[kTop], visible.push_back({double(x), 0.0});
        else sides[kTop].push_back({double(x), double(t)});
        if (b == 0) ++touched[kBottom], visible.push_back({double(x), double(h - 1)});
        else sides[kBottom].push_back({double(x), double(h - 1 - b)});
    }
    bool touches = false;
    for (int s = 0; s < 4; ++s)
        touches = touches || (samples[s] > 0 && touched[s] >= std::max(3.0, kTouching * (s == kLeft || s == kRight ? h : w) / step));
    if (!touches) return false;

    // The sides inside the image and the skew they agree on: clockwise on
    // the page is a positive angle.
    SideFit fits[4];
    double sum = 0, weight = 0;
    double firstSkew = 0;
    bool any = false;
    for (int s = 0; s < 4; ++s) {
        fits[s] = FitSide(sides[s], pixelsPerMm);
        if (!fits[s].ok) continue;
        const double skew = (s == kLeft || s == kRight) ? -std::atan(fits[s].a) : std::atan(fits[s].a);
        if (any && std::fabs(skew - firstSkew) > kSameSkew) {
            fits[s].ok = false;  // a side that disagrees is no straight side of this document
            continue;
        }
        if (!any) firstSkew = skew, any = true;
        sum += skew * fits[s].points;
        weight += fits[s].points;
    }
    if (!any) return false;
    const double a = sum / weight, c = std::cos(a), sn = std::sin(a);

    // Bounds in the straightened frame (u along the width, v along the
    // length): a fitted side by its points, a side outside the image by the
    // document's farthest visible point.
    auto u = [&](double x, double y) { return x * c + y * sn; };
    auto v = [&](double x, double y) { return y * c - x * sn; };
    auto median = [](std::vector<double>& values) {
        std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
        return values[values.size() / 2];
    };
    double bound[4];
    for (int s = 0; s < 4; ++s) {
        const bool across = s == kLeft || s == kRight;
        std::vector<double> values;
        if (fits[s].ok) {
            for (const Point& q : sides[s]) {
                const double x = across ? q.y : q.x, y = across ? q.x : q.y;
                const double expected = fits[s].a * q.x + fits[s].b;
                if (std::fabs(q.y - expected) <= kFitTolerance) values.push_back(across ? u(x, y) : v(x, y));
            }
            bound[s] = median(values);
            continue;
        }
        for (const Point& q : visible) values.push_back(across ? u(q.x, q.y) : v(q.x, q.y));
        for (int o = 0; o < 4; ++o)
            for (const Point& q : sides[o]) {
                const bool oAcross = o == kLeft || o == kRight;
                const double x = oAcross ? q.y : q.x, y = oAcross ? q.x : q.y;
                values.push_back(across ? u(x, y) : v(x, y));
            }
        if (values.empty()) return false;
        const bool nearSide = s == kLeft || s == kTop;
        bound[s] = nearSide ? *std::min_element(values.begin(), values.end())
                            : *std::max_element(values.begin(), values.end());
    }
    if (bound[kRight] - bound[kLeft] < 20 * pixelsPerMm || bound[kBottom] - bound[kTop] < 20 * pixelsPerMm)
        return false;

    // The corners back in image pixels, and the sides through them.
    auto corner = [&](double uu, double vv, int32_t& x, int32_t& y) {
        x = RoundAway(uu * c - vv * sn);
        y = RoundAway(uu * sn + vv * c);
    };
    int32_t tlx, tly, blx, bly, brx, bry, trx, try_;
    corner(bound[kLeft], bound[kTop], tlx, tly);
    corner(bound[kLeft], bound[kBottom], blx, bly);
    corner(bound[kRight], bound[kBottom], brx, bry);
    corner(bound[kRight], bound[kTop], trx, try_);
    rectangle[kLeft] = LineFromPoints(tlx, tly, blx, bly);
    rectangle[kBottom] = LineFromPoints(blx, bly, brx, bry);
    rectangle[kRight] = LineFromPoints(trx, try_, brx, bry);
    rectangle[kTop] = LineFromPoints(tlx, tly, trx, try_);
    *angle = a;
    return true;
}

void WhiteOutsideInput(OnxipImageInfo* output, const OnxipImageInfo& input, double xShift, double yShift,
                       double angle) {
    if (!output || !output->data) return;
    const int channels = output->bitsPerPixel / 8;
    if (channels != 1 && channels != 3) return;
    const double c = std::cos(angle), s = std::sin(angle);
    const double maxX = static_cast<double>(input.width) - 1, maxY = static_cast<double>(input.height) - 1;
    auto* rows = static_cast<uint8_t*>(output->data);
    for (uint32_t oy = 0; oy < output->height; ++oy) {
        // Source of (ox, oy): column = k0 + ox c, row = k1 + ox s.
        const double v = oy - yShift, u0 = -xShift;
        const double col0 = u0 * c - v * s, row0 = u0 * s + v * c;
        double lo = 0, hi = static_cast<double>(output->width) - 1;
        auto clip = [&](double start, double slope, double max) {
            if (std::fabs(slope) < 1e-12) {
                if (start < 1.0 || start > max - 1.0) hi = lo - 1;
                return;
            }
            // A pixel whose source lies within a pixel of the input's edge
            // blends with what lies beyond it: whited too.
            double a = (1.0 - start) / slope, b = (max - 1.0 - start) / slope;
            if (a > b) std::swap(a, b);
            lo = std::max(lo, a);
            hi = std::min(hi, b);
        };
        clip(col0, c, maxX);
        clip(row0, s, maxY);
        uint8_t* row = rows + static_cast<size_t>(oy) * output->bytesPerLine;
        const size_t width = output->width;
        const size_t first = hi < lo ? width : static_cast<size_t>(std::clamp(std::ceil(lo), 0.0, double(width)));
        const size_t last = hi < lo ? width : static_cast<size_t>(std::clamp(std::floor(hi) + 1, 0.0, double(width)));
        std::memset(row, 0xFF, first * channels);
        if (last < width) std::memset(row + last * channels, 0xFF, (width - last) * channels);
        if (hi < lo) std::memset(row, 0xFF, width * channels);
    }
}

}  // namespace advanced
