// Removal of small 8-connected black components of 1-bit images.
#include <algorithm>
#include <new>
#include <vector>

#include "recognition/barimage/BitKernels.h"
#include "recognition/barimage/ImpException.h"
#include "recognition/barimage/ImpImage.h"

using barimage::loadWord;

namespace {

constexpr const char* kImageNoisecutUnit = "imp_image_iprs";

struct Run {
    LONG x0, x1;  // inclusive
    int comp;
};

// A component while the scan passes over it. Its runs are held only while
// its box is still small enough to be removed; a component that outgrows
// sx or sy keeps its box alone and is never removed.
struct Component {
    int parent;
    LONG left, top, right, bottom;
    LONG lastRow;
    bool big;
    std::vector<std::pair<LONG, Run>> runs;  // (y, run)
};

// Appends the black runs of one row inside columns left .. right.
void rowRuns(const unsigned char* row, LONG left, LONG right, std::vector<Run>& runs) {
    LONG x = left;
    while (x <= right) {
        // Skip white a word at a time where possible.
        if ((x & 31) == 0 && x + 31 <= right && loadWord(row + x / 8) == 0) {
            x += 32;
            continue;
        }
        if (!barimage::testBit(row, x)) {
            ++x;
            continue;
        }
        const LONG start = x;
        while (x <= right && barimage::testBit(row, x)) ++x;
        runs.push_back(Run{start, x - 1, -1});
    }
}

// Components of the black runs of a scan area, joined row by row with
// 8-connectivity; each is judged as soon as a row holds no run of it.
class ComponentScan {
public:
    ComponentScan(int sx, int sy) : sx_(sx), sy_(sy) {}

    template <typename Judge>
    void addRow(LONG y, std::vector<Run>& cur, Judge&& judge) {
        size_t a = 0;
        for (Run& c : cur) {
            while (a < prev_.size() && prev_[a].x1 < c.x0 - 1) ++a;
            for (size_t k = a; k < prev_.size() && prev_[k].x0 <= c.x1 + 1; ++k)
                c.comp = c.comp < 0 ? find(prev_[k].comp) : join(c.comp, find(prev_[k].comp));
            if (c.comp < 0) c.comp = create(y);
            add(c.comp, y, c);
        }
        // Components of the previous row that this row did not continue are
        // complete.
        for (const Run& r : prev_) {
            const int root = find(r.comp);
            if (comps_[root].lastRow == y - 1) finish(root, judge);
        }
        prev_.swap(cur);
        if (comps_.size() > 4 * prev_.size() + 1024) compact();
    }

    template <typename Judge>
    void end(Judge&& judge) {
        for (const Run& r : prev_) {
            const int root = find(r.comp);
            if (comps_[root].lastRow != kJudged) finish(root, judge);
        }
        prev_.clear();
    }

private:
    static constexpr LONG kJudged = -2;

    int find(int c) {
        while (comps_[c].parent != c) {
            comps_[c].parent = comps_[comps_[c].parent].parent;
            c = comps_[c].parent;
        }
        return c;
    }

    int create(LONG y) {
        comps_.push_back(Component{static_cast<int>(comps_.size()), 0, y, -1, y, y, false, {}});
        return comps_.back().parent;
    }

    int join(int a, int b) {
        a = find(a), b = find(b);
        if (a == b) return a;
        Component& ca = comps_[a];
        Component& cb = comps_[b];
        if (ca.runs.size() < cb.runs.size()) ca.runs.swap(cb.runs);
        ca.runs.insert(ca.runs.end(), cb.runs.begin(), cb.runs.end());
        std::vector<std::pair<LONG, Run>>().swap(cb.runs);
        ca.left = std::min(ca.left, cb.left);
        ca.right = std::max(ca.right, cb.right);
        ca.top = std::min(ca.top, cb.top);
        ca.bottom = std::max(ca.bottom, cb.bottom);
        ca.lastRow = std::max(ca.lastRow, cb.lastRow);
        ca.big = ca.big || cb.big;
        cb.parent = a;
        outgrow(ca);
        return a;
    }

    void add(int root, LONG y, const Run& r) {
        Component& c = comps_[root];
        if (c.right < c.left) {
            c.left = r.x0, c.right = r.x1;
        } else {
            c.left = std::min(c.left, r.x0);
            c.right = std::max(c.right, r.x1);
        }
        c.bottom = std::max(c.bottom, y);
        c.lastRow = y;
        if (!c.big) c.runs.emplace_back(y, r);
        outgrow(c);
    }

    // A component wider than sx or higher than sy can never be removed: its
    // runs are let go.
    void outgrow(Component& c) {
        if (c.big || (c.right - c.left + 1 <= sx_ && c.bottom - c.top + 1 <= sy_)) return;
        c.big = true;
        std::vector<std::pair<LONG, Run>>().swap(c.runs);
    }

    template <typename Judge>
    void finish(int root, Judge&& judge) {
        Component& c = comps_[root];
        if (!c.big) judge(c);
        c.lastRow = kJudged;
        std::vector<std::pair<LONG, Run>>().swap(c.runs);
    }

    // Keeps only the components of the last row's runs, renumbered, so that
    // memory follows the components in reach rather than the page.
    void compact() {
        std::vector<Component> live;
        std::vector<int> id(comps_.size(), -1);
        for (Run& r : prev_) {
            const int root = find(r.comp);
            if (id[root] < 0) {
                id[root] = static_cast<int>(live.size());
                live.push_back(std::move(comps_[root]));
                live.back().parent = id[root];
            }
            r.comp = id[root];
        }
        comps_.swap(live);
    }

    int sx_, sy_;
    std::vector<Component> comps_;
    std::vector<Run> prev_;
};

}  // namespace

CImpImage& CImpImage::Noisecut(int sx, int sy, const RECT* rect) {
    if (data == nullptr) ImpRaise(IMP_E_PARAM, __LINE__, kImageNoisecutUnit);
    RECT rc;
    if (const LONG status = checkRect(this, rect, &rc); status != 0)
        ImpRaise(static_cast<DWORD>(status), __LINE__, kImageNoisecutUnit);
    if (sx < 0 || sy < 0) ImpRaise(IMP_E_PARAM, __LINE__, kImageNoisecutUnit);
    if (sx == 0 || sy == 0) return *this;

    // The rectangle is widened to whole 32-pixel word columns; the scan area
    // reaches far enough around it that components crossing its edge are seen
    // whole.
    const LONG left = rc.left / 32 * 32;
    const LONG right = rc.right / 32 * 32 + 31;
    LONG sl = 0, st = 0, sr = xsize - 1, sb = ysize - 1;
    if (!(left == 0 && rc.top == 0 && right == xsize - 1 && rc.bottom == ysize - 1)) {
        const LONG reach = 32 * (sx / 32) + 32;
        sl = std::max(LONG{0}, left - reach);
        sr = std::min(xsize - 1, right + reach);
        st = std::max(LONG{0}, rc.top - sy);
        sb = std::min(ysize - 1, rc.bottom + static_cast<LONG>(sy));
    }

    bool standAlone = false;
    const auto judge = [&](const Component& c) {
        const bool meets = c.right >= left && c.left <= right && c.bottom >= rc.top && c.top <= rc.bottom;
        if (!meets) return;
        if (!standAlone) {
            StandAlone(this);
            standAlone = true;
        }
        for (const auto& [y, run] : c.runs) barimage::FillBits(lp(y), run.x0, run.x1, false);
    };
    try {
        ComponentScan scan(sx, sy);
        std::vector<Run> cur;
        for (LONG y = st; y <= sb; ++y) {
            cur.clear();
            rowRuns(lp(y), sl, sr, cur);
            scan.addRow(y, cur, judge);
        }
        scan.end(judge);
    } catch (const std::bad_alloc&) {
        ImpRaise(IMP_E_NOMEMORY, __LINE__, kImageNoisecutUnit);
    }
    return *this;
}

CImpImage& CImpImage::Noisecut(int n, const RECT* rect) {
    return Noisecut(n, n, rect);
}
