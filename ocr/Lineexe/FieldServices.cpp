#include "ocr/Lineexe/FieldServices.h"

#include "ocr/base/TrackedAlloc.h"

#include <algorithm>
#include <cstring>

namespace {

// Steps of the direction codes 1 to 4 (index 0 unused).
constexpr int kStepX[5] = {0, 1, 1, 0, -1};
constexpr int kStepY[5] = {0, 0, -1, -1, -1};

int FieldServicesWrap(int v, int n) {
    v %= n;
    return v < 0 ? v + n : v;
}

// The rows of the image around the band's middle row, as they were before
// the band was erased: the whole image when the windows reach that far.
struct SavedRows {
    uint8_t* rows = nullptr;
    int row_bytes = 0, height = 0, count = 0, reach = 0, middle = 0;
    bool Black(int x, int dy) const {
        const int r = count == height ? FieldServicesWrap(middle + dy, height) : dy + reach;
        const int xx = FieldServicesWrap(x, row_bytes * 8);
        return (rows[static_cast<size_t>(r) * static_cast<size_t>(row_bytes) + static_cast<size_t>(xx >> 3)] &
                (0x80u >> (xx & 7))) != 0;
    }
};

}  // namespace

int ep_restore_strokes(int line_direction, uint8_t* pixels, int, int row_bytes, int height, int x0, int y0, int x1,
                       int y1, const int32_t* lanes) {
    if (!pixels || !lanes || row_bytes <= 0 || height <= 0) return 0;
    const int required = lanes[0] + lanes[1] + 1;
    if (required < 2) return 0;
    if (x0 < 0 || x1 >= row_bytes * 8) return 0;
    y0 = std::max(y0, 0), y1 = std::min(y1, height - 1);
    if (x0 > x1 || y0 > y1) return 1;
    const int perpendicular = line_direction == kEraseHorizontal ? kEraseVertical : kEraseHorizontal;
    int reach = 1;
    for (int i = 0; i < 6; ++i) reach = std::max(reach, lanes[i] < 0 ? 0 : lanes[i]);
    reach = std::max(reach, std::max(lanes[2], lanes[3]) + 1);
    SavedRows saved;
    saved.row_bytes = row_bytes, saved.height = height, saved.reach = reach, saved.middle = (y0 + y1) / 2;
    saved.count = 2 * static_cast<long long>(reach) + 1 >= height ? height : 2 * reach + 1;
    const size_t bytes = static_cast<size_t>(saved.count) * static_cast<size_t>(row_bytes);
    const int columns = x1 - x0 + 1;
    saved.rows = static_cast<uint8_t*>(OCR_MALLOC(bytes));
    auto* marks = static_cast<uint8_t*>(OCR_CALLOC(static_cast<size_t>(columns), 1));
    if (!saved.rows || !marks) {
        OCR_FREE(saved.rows);
        OCR_FREE(marks);
        return 0;
    }
    const int ym = saved.middle;
    if (saved.count == height) {
        std::memcpy(saved.rows, pixels, bytes);
    } else {
        for (int k = 0; k < saved.count; ++k)
            std::memcpy(saved.rows + static_cast<size_t>(k) * static_cast<size_t>(row_bytes),
                        pixels + static_cast<size_t>(FieldServicesWrap(ym - reach + k, height)) *
                                     static_cast<size_t>(row_bytes),
                        static_cast<size_t>(row_bytes));
    }
    auto walk = [&](int x, int d, int steps, int sign) {
        int n = 0;
        for (int s = 1; s <= steps; ++s, ++n)
            if (!saved.Black(x + sign * s * kStepX[d], sign * s * kStepY[d])) break;
        return n;
    };
    for (int x = x0; x <= x1; ++x) {
        const size_t byte = static_cast<size_t>(x >> 3);
        const uint8_t keep = static_cast<uint8_t>(~(0x80u >> (x & 7)));
        for (int y = y0; y <= y1; ++y) pixels[static_cast<size_t>(y) * static_cast<size_t>(row_bytes) + byte] &= keep;
        int run[5] = {0, 0, 0, 0, 0};
        const int start = saved.Black(x, 0) ? 1 : 0;
        for (int d = 1; d <= 4; ++d) {
            if (d == line_direction) continue;
            for (int lane = 0; lane < 3; ++lane)
                run[d] = std::max(run[d], start + walk(x, d, lanes[2 * lane], 1) + walk(x, d, lanes[2 * lane + 1], -1));
        }
        uint8_t mark = 0;
        if (run[perpendicular] >= required) {
            mark = static_cast<uint8_t>(perpendicular);
        } else {
            int best = perpendicular;
            for (int d = 1; d <= 4; ++d)
                if (run[d] > run[best] && run[2] != run[4]) best = d;
            if (run[best] >= required) mark = static_cast<uint8_t>(best);
        }
        marks[x - x0] = mark;
    }
    // A lone mark of another direction between two agreeing neighbours takes
    // theirs; between two that differ it is dropped.
    for (int i = 1; i + 1 < columns; ++i) {
        const uint8_t m = marks[i];
        if (m == marks[i - 1] || m == marks[i + 1] || m == perpendicular) continue;
        marks[i] = marks[i - 1] == marks[i + 1] ? marks[i - 1] : 0;
    }
    const int forward = lanes[2] + 1, backward = lanes[3] + 1;
    for (int i = 1; i + 1 < columns; ++i) {
        const int d = marks[i];
        if (!d) continue;
        const int x = x0 + i;
        auto put = [&](int s) {
            const int px = x + s * kStepX[d], dy = s * kStepY[d], py = ym + dy;
            if (px < x0 || px > x1 || py < y0 || py > y1 || !saved.Black(px, dy)) return;
            pixels[static_cast<size_t>(py) * static_cast<size_t>(row_bytes) + static_cast<size_t>(px >> 3)] |=
                static_cast<uint8_t>(0x80u >> (px & 7));
        };
        put(0);
        for (int s = 1; s <= forward; ++s) put(s);
        for (int s = 1; s <= backward; ++s) put(-s);
    }
    OCR_FREE(saved.rows);
    OCR_FREE(marks);
    return 1;
}

int ep_redraw_line_points(uint8_t* pixels, int width, int row_bytes, int height, int crossing_count,
                          const LineExtent* crossings, int exclusion_count, const LineExclusion* exclusions,
                          const LinePointRecord* lines, int index) {
    if (!pixels || !lines || index < 0 || row_bytes <= 0 || height <= 0) return 0;
    if (crossing_count > 0 && !crossings) return 0;
    if (exclusion_count > 0 && !exclusions) return 0;
    const LinePointRecord& line = lines[index];
    const int cut = (line.y2 - line.y1 + 1 + 1) / 3;
    const int mid_lo = line.y1 + cut, mid_hi = line.y2 - cut;
    auto inside_middle = [&](const LineExtent& c) {
        const int centre = (c.start + c.end) / 2;
        return centre >= mid_lo && centre <= mid_hi;
    };
    const bool by_crossing = line.mode == 2 || line.mode == 3, by_exclusion = line.mode == 1 || line.mode == 3;
    for (int p = 0; p < line.point_count; ++p) {
        const LinePoint& pt = line.points[p];
        bool hidden = false;
        for (int c = 0; by_crossing && !hidden && c < crossing_count; ++c)
            hidden = !inside_middle(crossings[c]) && pt.y >= crossings[c].start - 1 && pt.y <= crossings[c].end + 1;
        for (int e = 0; by_exclusion && !hidden && e < exclusion_count; ++e)
            hidden = exclusions[e].id > 0 && pt.x >= exclusions[e].start - 1 && pt.x <= exclusions[e].end + 1;
        if (hidden) continue;
        if (pt.x < 0 || pt.y < 0 || pt.x >= row_bytes * 8 || pt.y >= height) return 0;
        pixels[static_cast<size_t>(pt.y) * static_cast<size_t>(row_bytes) + static_cast<size_t>(pt.x >> 3)] |=
            static_cast<uint8_t>(0x80u >> (pt.x & 7));
    }
    for (int c = 0; c < crossing_count; ++c) {
        if (!inside_middle(crossings[c])) continue;
        const int b = std::max(3, crossings[c].end - crossings[c].start + 1);
        const int32_t lanes[6] = {1, 2 * b - 1, b, b, 2 * b - 1, 1};
        if (!ep_restore_strokes(kEraseHorizontal, pixels, width, row_bytes, height, line.x1,
                                crossings[c].start - 1, line.x2, crossings[c].end + 1, lanes))
            return 0;
    }
    return 1;
}

