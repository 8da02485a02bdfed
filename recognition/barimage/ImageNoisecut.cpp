// Removal of small 8-connected black components of 1-bit images.
#include <algorithm>
#include <new>
#include <numeric>
#include <vector>

#include "recognition/barimage/BitKernels.h"
#include "recognition/barimage/ImpException.h"
#include "recognition/barimage/ImpImage.h"

using barimage::loadWord;

namespace {

constexpr const char* kUnit = "imp_image_iprs";

struct Run {
    LONG y;
    LONG x0, x1;  // inclusive
    int label;
};

struct CompBox {
    LONG left, top, right, bottom;
};

int findRoot(std::vector<int>& parent, int a) {
    while (parent[a] != a) {
        parent[a] = parent[parent[a]];
        a = parent[a];
    }
    return a;
}

// Appends the black runs of one row inside columns left .. right.
void rowRuns(const unsigned char* row, LONG y, LONG left, LONG right, std::vector<Run>& runs) {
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
        runs.push_back(Run{y, start, x - 1, 0});
    }
}

}  // namespace

CImpImage& CImpImage::Noisecut(int sx, int sy, const RECT* rect) {
    if (data == nullptr) ImpRaise(IMP_E_PARAM, __LINE__, kUnit);
    RECT rc;
    if (const LONG status = checkRect(this, rect, &rc); status != 0)
        ImpRaise(static_cast<DWORD>(status), __LINE__, kUnit);
    if (sx < 0 || sy < 0) ImpRaise(IMP_E_PARAM, __LINE__, kUnit);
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

    std::vector<Run> runs;
    std::vector<int> parent;
    try {
        std::vector<size_t> rowStart;
        rowStart.reserve(static_cast<size_t>(sb - st + 2));
        for (LONG y = st; y <= sb; ++y) {
            rowStart.push_back(runs.size());
            rowRuns(lp(y), y, sl, std::min(sr, xsize - 1), runs);
        }
        rowStart.push_back(runs.size());

        parent.resize(runs.size());
        std::iota(parent.begin(), parent.end(), 0);
        // Runs of consecutive rows join when they overlap or touch diagonally.
        for (size_t r = 1; r + 1 < rowStart.size(); ++r) {
            size_t a = rowStart[r - 1];
            const size_t aEnd = rowStart[r];
            for (size_t b = rowStart[r]; b < rowStart[r + 1]; ++b) {
                while (a < aEnd && runs[a].x1 < runs[b].x0 - 1) ++a;
                for (size_t k = a; k < aEnd && runs[k].x0 <= runs[b].x1 + 1; ++k) {
                    const int ra = findRoot(parent, static_cast<int>(k)), rb = findRoot(parent, static_cast<int>(b));
                    if (ra != rb) parent[std::max(ra, rb)] = std::min(ra, rb);
                }
            }
        }

        std::vector<CompBox> boxes(runs.size(), CompBox{0, 0, -1, -1});
        for (size_t i = 0; i < runs.size(); ++i) {
            const int root = findRoot(parent, static_cast<int>(i));
            runs[i].label = root;
            CompBox& b = boxes[static_cast<size_t>(root)];
            if (b.right < b.left) {
                b = CompBox{runs[i].x0, runs[i].y, runs[i].x1, runs[i].y};
            } else {
                b.left = std::min(b.left, runs[i].x0);
                b.right = std::max(b.right, runs[i].x1);
                b.top = std::min(b.top, runs[i].y);
                b.bottom = std::max(b.bottom, runs[i].y);
            }
        }

        bool standAlone = false;
        for (const Run& run : runs) {
            const CompBox& b = boxes[static_cast<size_t>(run.label)];
            const bool small = b.right - b.left + 1 <= sx && b.bottom - b.top + 1 <= sy;
            const bool meets = b.right >= left && b.left <= right && b.bottom >= rc.top && b.top <= rc.bottom;
            if (!small || !meets) continue;
            if (!standAlone) {
                StandAlone(this);
                standAlone = true;
            }
            unsigned char* row = lp(run.y);
            for (LONG x = run.x0; x <= run.x1; ++x) barimage::clearBit(row, x);
        }
    } catch (const std::bad_alloc&) {
        ImpRaise(IMP_E_NOMEMORY, __LINE__, kUnit);
    }
    return *this;
}

CImpImage& CImpImage::Noisecut(int n, const RECT* rect) {
    return Noisecut(n, n, rect);
}
