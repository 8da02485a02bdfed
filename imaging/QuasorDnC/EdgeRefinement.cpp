// Moves every edge of the document box to where the paper begins, seen from
// outside: scan lines parallel to the edge sweep from the image border
// towards the opposite edge until a run of them all show paper.
#include "imaging/QuasorDnC/DnC.h"

#include "platform/config/Ini.h"

#include <cmath>

namespace dnc {

namespace {

// An edge is placed this many scan lines past the line before the run:
// three lines inside the paper. For steep edges a scan line is a step of
// intercept apart, so the inset is counted in steps too.
constexpr int64_t kInset = 4;

// The run of paper scan lines; Step() says when the run is long enough.
class Sweep {
public:
    Sweep(int32_t needed) : needed_(needed) {}
    // True when the sweep stops on this scan line.
    bool Step(int64_t count) {
        if (count == 0 || count < (previous_ >> 1))
            run_ = 0;
        else
            ++run_;
        previous_ = count;
        return run_ == needed_;
    }
    int32_t Run() const { return run_; }

private:
    int32_t needed_;
    int32_t run_ = 0;
    int64_t previous_ = 0;
};

struct Image {
    const uint8_t* px;
    int32_t w, h;
    uint32_t level;

    int64_t CountRow(int32_t row) const {
        const uint8_t* p = px + static_cast<size_t>(row) * w;
        int64_t c = 0;
        for (int32_t x = 0; x < w; ++x) c += p[x] > level;
        return c;
    }
    int64_t CountColumn(int32_t x) const {
        int64_t c = 0;
        for (int32_t r = 0; r < h; ++r) c += px[static_cast<size_t>(r) * w + x] > level;
        return c;
    }
    // Pixels brighter than the level on the line Y = a x + s.
    int64_t CountLine(double a, int64_t s) const {
        int64_t c = 0;
        if (std::fabs(a) > 1.0) {
            for (int32_t r = 0; r < h; ++r) {
                const double xf = (-r - static_cast<double>(s)) / a;
                if (!(xf > -1.0 && xf < w)) continue;
                const int32_t x = static_cast<int32_t>(xf);
                if (x >= 0 && x < w) c += px[static_cast<size_t>(r) * w + x] > level;
            }
        } else {
            for (int32_t x = 0; x < w; ++x) {
                const double yf = x * a + static_cast<double>(s);
                if (!(yf < 1.0 && yf > -static_cast<double>(h) - 1.0)) continue;
                const int32_t row = -static_cast<int32_t>(yf);
                if (row >= 0 && row < h) c += px[static_cast<size_t>(row) * w + x] > level;
            }
        }
        return c;
    }
};

int32_t Trunc(double v) { return onxdc::TruncateToInt(v); }

void RefineTopBottom(const Image& img, int32_t needed, DnCLine& top, DnCLine& bottom) {
    const int32_t h = img.h;
    if (Trunc(bottom.b) < 0) {
        Sweep sweep(needed);
        for (int32_t row = 0; -row > Trunc(bottom.b) && row < h; ++row)
            if (sweep.Step(img.CountRow(row))) {
                top.b = -row - 4 + sweep.Run();
                break;
            }
    }
    Sweep sweep(needed);
    for (int32_t row = h - 1; -row < Trunc(top.b) && row >= 0; --row)
        if (sweep.Step(img.CountRow(row))) {
            bottom.b = -row - sweep.Run() + 4;
            break;
        }
}

void RefineLeftRight(const Image& img, int32_t needed, DnCLine& left, DnCLine& right) {
    const int32_t w = img.w;
    if (Trunc(right.c) > 0) {
        Sweep sweep(needed);
        for (int32_t x = 0; x < Trunc(right.c) && x < w; ++x)
            if (sweep.Step(img.CountColumn(x))) {
                left.c = x - sweep.Run() + 4;
                break;
            }
    }
    Sweep sweep(needed);
    for (int32_t x = w - 1; x > Trunc(left.c) && x >= 0; --x)
        if (sweep.Step(img.CountColumn(x))) {
            right.c = x + sweep.Run() - 4;
            break;
        }
}

// A pair of parallel sloped edges: the upper one from above, the lower one
// from below.
void RefineSlopedPair(const Image& img, int32_t needed, DnCLine& first, DnCLine& second) {
    DnCLine& up = first.b > second.b ? first : second;
    DnCLine& down = first.b > second.b ? second : first;
    const int32_t w = img.w, h = img.h;
    {
        const double a = up.a;
        const int64_t step = std::max<int64_t>(static_cast<int64_t>(std::fabs(a)), 1);
        Sweep sweep(needed);
        for (int64_t s = a > 0 ? 0 : static_cast<int64_t>(-(w - 1) * a); s > Trunc(down.b); s -= step)
            if (sweep.Step(img.CountLine(a, s))) {
                up.b = static_cast<double>(s + step * sweep.Run() - kInset * step);
                break;
            }
    }
    {
        const double a = down.a;
        const int64_t step = std::max<int64_t>(static_cast<int64_t>(std::fabs(a)), 1);
        Sweep sweep(needed);
        const int64_t start = a < 0 ? 1 - h : 1 - static_cast<int64_t>((w - 1) * a) - h;
        for (int64_t s = start; s < Trunc(up.b); s += step)
            if (sweep.Step(img.CountLine(a, s))) {
                down.b = static_cast<double>(s - step * sweep.Run() + kInset * step);
                break;
            }
    }
}

bool SameKind(const DnCLine& l0, const DnCLine& l) {
    if (l0.vertical) return l.vertical != 0;
    if (l0.a == 0.0) return l.vertical == 0;
    if (l0.a < 0) return !l.vertical && l.a < 0;
    return !l.vertical && l.a > 0;
}

}  // namespace

RefineSettings ReadRefineSettings() {
    RefineSettings s;
    const std::string path = MakeModulePath("QuasorDnC.ini");
    if (path.empty()) return s;
    s.searchLevel = plat::GetPrivateProfileIntA("Common", "SearchLevel", 21, path.c_str());
    s.searchLength = plat::GetPrivateProfileIntA("Common", "SearchLength", 100, path.c_str());
    return s;
}

void RefineEdges(const uint8_t* detection, const DnCImageInfo& info, DnCLine lines[4],
                 const RefineSettings& settings) {
    // Roles: line 0, its partner, then the other two in index order.
    const int32_t partner = SameKind(lines[0], lines[1]) ? 1 : SameKind(lines[0], lines[2]) ? 2 : 3;
    DnCLine ordered[4] = {lines[0], lines[partner]};
    for (int32_t k = 1, n = 2; k <= 3; ++k)
        if (k != partner) ordered[n++] = lines[k];

    const Image img{detection, static_cast<int32_t>(info.width), static_cast<int32_t>(info.height),
                    settings.searchLevel};
    const int32_t needed = static_cast<int32_t>(info.resX * (settings.searchLength / 100.0) / 25.4);
    const DnCLine& l0 = ordered[0];
    if (l0.vertical || l0.a == 0.0) {
        const auto horizontal = [&](DnCLine& p, DnCLine& q) {
            if (p.b >= q.b) RefineTopBottom(img, needed, p, q);
            else RefineTopBottom(img, needed, q, p);
        };
        const auto vertical = [&](DnCLine& p, DnCLine& q) {
            if (p.c <= q.c) RefineLeftRight(img, needed, p, q);
            else RefineLeftRight(img, needed, q, p);
        };
        const bool pairHorizontal = !l0.vertical;
        for (int32_t pass = 0; pass < 2; ++pass) {
            DnCLine& p = ordered[2 * pass];
            DnCLine& q = ordered[2 * pass + 1];
            if ((pass == 0) == pairHorizontal) horizontal(p, q);
            else vertical(p, q);
        }
    } else {
        RefineSlopedPair(img, needed, ordered[0], ordered[1]);
        RefineSlopedPair(img, needed, ordered[2], ordered[3]);
    }
    for (int32_t k = 0; k < 4; ++k) lines[k] = ordered[k];
}

}  // namespace dnc
