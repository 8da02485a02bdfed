#include "recognition/barreader/PatchCodeReader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace barreader {

namespace {

struct Run {
    int32_t begin, end;  // positions along the line, end exclusive
};

// Bar geometry in tenths of a millimetre.
constexpr int32_t kMinBar = 5, kMaxBar = 120, kMinGap = 5, kMaxGap = 120, kQuiet = 30;
constexpr int32_t kLineStep = 5;       // scan lines every 0.5 mm
constexpr int32_t kMinCoverage = 100;  // bars at least 10 mm long
// A wide bar is at least this many tenths of the narrow one's width.
constexpr int32_t kWideRatio = 16;

int32_t ToPixels(int32_t tenthsMm, int32_t dpi) { return std::max(1, (tenthsMm * dpi + 127) / 254); }

inline bool Black(const MonoView& v, int32_t x, int32_t y) {
    return (v.data[static_cast<size_t>(y) * v.bytesPerLine + (x >> 3)] >> (7 - (x & 7))) & 1;
}

// The black runs of row y between left and right, in increasing x.
void RowRuns(const MonoView& v, int32_t y, std::vector<Run>* runs) {
    runs->clear();
    const uint8_t* row = v.data + static_cast<size_t>(y) * v.bytesPerLine;
    int32_t x = v.left;
    while (x <= v.right) {
        // Whole white bytes are skipped at once.
        if ((x & 7) == 0 && x + 7 <= v.right && row[x >> 3] == 0) {
            x += 8;
            continue;
        }
        if (!((row[x >> 3] >> (7 - (x & 7))) & 1)) {
            ++x;
            continue;
        }
        const int32_t begin = x;
        while (x <= v.right && ((row[x >> 3] >> (7 - (x & 7))) & 1)) ++x;
        runs->push_back({begin, x});
    }
}

// The black runs of column x between top and bottom, in increasing y.
void ColumnRuns(const MonoView& v, int32_t x, std::vector<Run>* runs) {
    runs->clear();
    int32_t y = v.top;
    while (y <= v.bottom) {
        if (!Black(v, x, y)) {
            ++y;
            continue;
        }
        const int32_t begin = y;
        while (y <= v.bottom && Black(v, x, y)) ++y;
        runs->push_back({begin, y});
    }
}

// The code of four bars by their widths, 0 when they match no pattern.
char Classify(const std::array<int32_t, 4>& widths) {
    const auto [mn, mx] = std::minmax_element(widths.begin(), widths.end());
    if (*mx * 10 < *mn * kWideRatio) return 0;  // all alike: no patch code has that
    const int32_t split = (*mn + *mx) / 2;
    char bars[5] = {};
    for (int i = 0; i < 4; ++i) bars[i] = widths[i] > split ? 'W' : 'N';
    for (const PatchPattern& p : kPatchPatterns)
        if (std::memcmp(p.bars, bars, 4) == 0) return p.code;
    return 0;
}

struct LineHit {
    char code;
    int32_t line, begin, end;
};

}  // namespace

PatchCodeHit ReadPatchCode(const MonoView& v, PatchDirection direction) {
    PatchCodeHit hit;
    if (!v.data || v.dpi <= 0 || v.left > v.right || v.top > v.bottom) return hit;
    const int32_t minBar = ToPixels(kMinBar, v.dpi), maxBar = ToPixels(kMaxBar, v.dpi);
    const int32_t minGap = ToPixels(kMinGap, v.dpi), maxGap = ToPixels(kMaxGap, v.dpi);
    const int32_t quiet = ToPixels(kQuiet, v.dpi), step = ToPixels(kLineStep, v.dpi);
    const bool acrossRows = direction == PatchDirection::Upright || direction == PatchDirection::Turned180;
    // Page turned 180 or 270 degrees: the bars come in falling positions.
    const bool reversed = direction == PatchDirection::Turned180 || direction == PatchDirection::Turned270;
    const int32_t lineFirst = acrossRows ? v.top : v.left, lineLast = acrossRows ? v.bottom : v.right;
    const int32_t posFirst = acrossRows ? v.left : v.top, posLast = acrossRows ? v.right : v.bottom;

    std::vector<Run> runs;
    std::vector<LineHit> hits;
    for (int32_t line = lineFirst; line <= lineLast; line += step) {
        if (acrossRows) RowRuns(v, line, &runs);
        else ColumnRuns(v, line, &runs);
        if (runs.size() < 4) continue;
        if (reversed) {
            // Mirror the positions so that reading order is increasing order.
            for (Run& r : runs) r = {posLast + posFirst + 1 - r.end, posLast + posFirst + 1 - r.begin};
            std::reverse(runs.begin(), runs.end());
        }
        for (size_t i = 0; i + 4 <= runs.size(); ++i) {
            // The four bars stand apart from other marks (the area's ends count as quiet).
            const bool quietBefore = i == 0 || runs[i].begin - runs[i - 1].end >= quiet;
            const bool quietAfter = i + 4 == runs.size() || runs[i + 4].begin - runs[i + 3].end >= quiet;
            if (!quietBefore || !quietAfter) continue;
            std::array<int32_t, 4> widths{};
            bool ok = true;
            for (size_t k = 0; k < 4 && ok; ++k) {
                widths[k] = runs[i + k].end - runs[i + k].begin;
                ok = widths[k] >= minBar && widths[k] <= maxBar;
                if (ok && k > 0) {
                    const int32_t gap = runs[i + k].begin - runs[i + k - 1].end;
                    ok = gap >= minGap && gap <= maxGap;
                }
            }
            if (!ok) continue;
            if (const char code = Classify(widths)) {
                int32_t begin = runs[i].begin, end = runs[i + 3].end - 1;
                if (reversed) {
                    const int32_t b = posLast + posFirst - end, e = posLast + posFirst - begin;
                    begin = b;
                    end = e;
                }
                hits.push_back({code, line, begin, end});
                break;
            }
        }
    }
    // The code with the most lines wins when its bars are long enough.
    char best = 0;
    int32_t bestCount = 0;
    for (const PatchPattern& p : kPatchPatterns) {
        const auto n = static_cast<int32_t>(
            std::count_if(hits.begin(), hits.end(), [&](const LineHit& h) { return h.code == p.code; }));
        if (n > bestCount) {
            best = p.code;
            bestCount = n;
        }
    }
    if (!best || (bestCount - 1) * step + 1 < ToPixels(kMinCoverage, v.dpi)) return hit;
    int32_t lineMin = lineLast, lineMax = lineFirst, posMin = posLast, posMax = posFirst;
    for (const LineHit& h : hits) {
        if (h.code != best) continue;
        lineMin = std::min(lineMin, h.line);
        lineMax = std::max(lineMax, h.line);
        posMin = std::min(posMin, h.begin);
        posMax = std::max(posMax, h.end);
    }
    hit.code = best;
    if (acrossRows) {
        hit.left = posMin, hit.right = posMax, hit.top = lineMin, hit.bottom = lineMax;
    } else {
        hit.left = lineMin, hit.right = lineMax, hit.top = posMin, hit.bottom = posMax;
    }
    return hit;
}

}  // namespace barreader
